#!/bin/sh
# One shard of a suite as one task of a Slurm job array: task I of an array
# 0-(N-1) runs every N-th test from the I-th into
# $KXRT_RESULT_DIR/shard-I-of-N/. Every argument goes to rtrun:
#
#   sbatch --array=0-3 --export=ALL,KXRT_RESULT_DIR=$PWD/nightly \
#          rt-shard.sbatch --suite "$PWD/suite" nightly.rt
#   rtrun --suite suite --merge nightly/merged nightly/shard-*-of-4
#
# rtrun is taken from PATH, or from $RTRUN.
#SBATCH --job-name=rt-shards
#SBATCH --ntasks=1

if [ -z "${SLURM_ARRAY_TASK_ID:-}" ] || [ -z "${SLURM_ARRAY_TASK_COUNT:-}" ]; then
    echo "rt-shard.sbatch: run it as a job array: sbatch --array=0-(N-1) rt-shard.sbatch ..." >&2
    exit 2
fi
"${RTRUN:-rtrun}" --shard "$SLURM_ARRAY_TASK_ID/$SLURM_ARRAY_TASK_COUNT" "$@"
status=$?
# A failed test (status 1) is the merged report's verdict to give; the task
# fails only when its shard could not run.
[ "$status" -le 1 ] || exit "$status"
