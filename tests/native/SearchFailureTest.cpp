// A search whose helper thread cannot start, or runs out of memory, throws that on the thread
// that called it, with every thread it started joined; the next run is whole again.
#include "FailingThreads.h"
#include "GeneratedJobs.h"
#include "optimizer/JobFill.h"
#include "optimizer/Search.h"
#include "optimizer/SearchThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <new>
#include <string>
#include <system_error>
#include <vector>

namespace {

using namespace lumisect;
using namespace lumisect::test;

// Puts the failing hooks in for the test's scope.
class Failures {
public:
    Failures(int nStart, int nBody) {
        g_nStarts = 0;
        g_nBodies = 0;
        g_nFailingStart = nStart;
        g_nFailingBody = nBody;
        SearchThreads::SetHooks(&FailingStart, &FailingBody);
    }
    ~Failures() { SearchThreads::SetHooks(nullptr, nullptr); }
    Failures(const Failures&) = delete;
    Failures& operator=(const Failures&) = delete;
};

struct Job {
    CuttingJob job;
    OptimizerState state;
};

// The mixed parts of the generated jobs without a saw: enough for the parallel stages and
// for a fewest-panes run whose first plan is above its lower bound.
Job MixedJob() {
    const GeneratedJob mixed = test::MixedJob(0);
    Job made;
    FillJob(mixed.rows, JobSettings{mixed.mainWidth, mixed.mainHeight, {mixed.saw}}, made.job,
            made.state);
    return made;
}

OptimizerParameters OnThreeThreads(SearchMode mode) {
    OptimizerParameters parameters;
    parameters.threads = 3;
    parameters.mode = mode;
    parameters.iterationLimit = 200;
    return parameters;
}

struct Counts {
    int starts = 0;
    int bodies = 0;
};

// A run without failures: its plan count, and how many threads it started.
Counts CleanRun(SearchMode mode) {
    const Failures none(-1, -1);
    Job job = MixedJob();
    SolutionList solutions;
    EXPECT_EQ(Optimize(job.job, job.state, solutions, OnThreeThreads(mode)).outcome,
              OptimizerOutcome::Completed);
    EXPECT_FALSE(solutions.empty());
    return {g_nStarts.load(), g_nBodies.load()};
}

TEST(SearchFailure, ThreadThatCannotStartOrRunsOutOfMemoryIsThrownToTheCaller) {
    for (const SearchMode mode : {SearchMode::Exact, SearchMode::FewestPanes}) {
        const bool fewest = mode == SearchMode::FewestPanes;
        SCOPED_TRACE(fewest ? "fewest panes" : "exact");
        const Counts clean = CleanRun(mode);
        // The exact search starts a group per parallel stage; the fewest-panes search its
        // first plan's packers, the exact search's thread and the improvers.
        ASSERT_GE(clean.starts, fewest ? 5 : 3);
        ASSERT_EQ(clean.bodies, clean.starts);
        for (int n = 0; n < clean.starts; ++n) {
            SCOPED_TRACE("thread " + std::to_string(n));
            {
                const Failures failures(n, -1);
                Job job = MixedJob();
                SolutionList solutions;
                EXPECT_THROW(Optimize(job.job, job.state, solutions, OnThreeThreads(mode)),
                             std::system_error);
            }
            {
                const Failures failures(-1, n);
                Job job = MixedJob();
                SolutionList solutions;
                EXPECT_THROW(Optimize(job.job, job.state, solutions, OnThreeThreads(mode)),
                             std::bad_alloc);
            }
        }
        // Nothing of the failed runs is left behind.
        EXPECT_EQ(CleanRun(mode).starts, clean.starts);
    }
}

} // namespace
