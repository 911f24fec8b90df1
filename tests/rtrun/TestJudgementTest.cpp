// The judgement of a failure and of a time on synthetic histories.
#include "rtrun/history/HistoryStore.h"
#include "rtrun/history/TestJudgement.h"
#include <gtest/gtest.h>

namespace {

using rtrun::PastResult;
using rtrun::Verdict;

// Earlier results, newest first, from a string: P passed, F failed, C crashed,
// T timed out, I interrupted, N not run. Run i is called "r<i>", newest highest.
std::vector<PastResult> past(const std::string& marks) {
    std::vector<PastResult> results;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        PastResult result;
        const char mark = marks[i];
        result.verdict = mark == 'P' ? Verdict::ePassed : mark == 'F' ? Verdict::eFailed : mark == 'C' ? Verdict::eCrashed
                         : mark == 'T' ? Verdict::eTimedOut : mark == 'I' ? Verdict::eInterrupted : Verdict::eNotRun;
        result.run = "r" + std::to_string(marks.size() - i);
        results.push_back(result);
    }
    // A failing result carries the run its failures began in, as a recording writes it.
    for (std::size_t i = results.size(); i-- > 0;) {
        if (!rtrun::isFailing(results[i].verdict)) continue;
        std::size_t older = i + 1;
        while (older < results.size() && !rtrun::isFailing(results[older].verdict) &&
               results[older].verdict != Verdict::ePassed)
            ++older;
        const bool continues = older < results.size() && rtrun::isFailing(results[older].verdict);
        results[i].failingSince = continues ? results[older].failingSince : results[i].run;
        results[i].failingRuns = continues ? results[older].failingRuns + 1 : 1;
    }
    return results;
}

std::string judged(const std::string& marks) { return rtrun::judgeFailure(past(marks), "now").note(); }

TEST(TestJudgement, FailuresAreNewFailingSinceOrFlaky) {
    EXPECT_EQ(judged(""), "(new)");                      // no history
    EXPECT_EQ(judged("PPPP"), "(new)");                  // passed last time
    EXPECT_EQ(judged("IINP"), "(new)");                  // interrupted and unrun results say nothing
    EXPECT_EQ(judged("FP"), "(failing since r2, 2 runs)");
    EXPECT_EQ(judged("CTFPPP"), "(failing since r4, 4 runs)");  // crashes and time-outs are failures too
    EXPECT_EQ(judged("FIFP"), "(failing since r2, 3 runs)");    // an interrupted run does not break the run of failures
    EXPECT_EQ(judged("FFFFFFFFFFFFFFFFFFFFFFFFFFFFF"), "(failing since r1, 30 runs)");  // beyond the window too
    // Two changes between passing and failing, this failure included, make it flaky.
    EXPECT_EQ(judged("PF"), "(flaky: failed 2 of the last 3)");
    EXPECT_EQ(judged("FPF"), "(flaky: failed 3 of the last 4)");
    EXPECT_EQ(judged("PPPPPF"), "(flaky: failed 2 of the last 7)");
    // Only the last 20 results count: changes further back are forgotten.
    EXPECT_EQ(judged("FFFFFFFFFFFFFFFFFFPFP"), "(failing since r4, 19 runs)");
    EXPECT_EQ(judged("FFFFFFFFFFFFFFFFFPFP"), "(flaky: failed 19 of the last 20)");
}

TEST(TestJudgement, SlowerIsASecondOrMoreAndTwiceTheMedian) {
    double median = 0;
    EXPECT_TRUE(rtrun::isSlower(1.0, {0.1, 0.5, 0.2}, median));
    EXPECT_DOUBLE_EQ(median, 0.2);
    EXPECT_FALSE(rtrun::isSlower(0.99, {0.01}, median));           // under a second: never
    EXPECT_FALSE(rtrun::isSlower(3.0, {}, median));                // nothing to compare with
    EXPECT_TRUE(rtrun::isSlower(3.0, {1.0, 2.0, 1.0, 1.5}, median));  // median of an even count: 1.25
    EXPECT_DOUBLE_EQ(median, 1.25);
    EXPECT_FALSE(rtrun::isSlower(3.0, {1.0, 2.0, 1.6, 1.5}, median));  // median 1.55: not twice
}

TEST(TestJudgement, ServerAddressesAreShownWithoutTheirPassword) {
    EXPECT_EQ(rtrun::shownLocation("postgresql://ci:s3cret@db.example:5432/rt"), "postgresql://ci@db.example:5432/rt");
    EXPECT_EQ(rtrun::shownLocation("postgres://ci@db/rt?password=s3cret&sslmode=require"), "postgres://ci@db/rt");
    EXPECT_EQ(rtrun::shownLocation("postgresql:///rt?host=/tmp/pg"), "postgresql:///rt?host=/tmp/pg");
    EXPECT_EQ(rtrun::shownLocation("/var/rt/a:b@c.sqlite"), "/var/rt/a:b@c.sqlite");
}

} // namespace
