// A search that cannot start a thread, or runs out of memory on one, ends lumisect-cli with
// one line that says so and status 1, on its own thread and on the one that watches it.
#include "FailingThreads.h"
#include "cli/CommandLine.h"
#include "optimizer/SearchThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <system_error>
#include <vector>

namespace {

using namespace lumisect::test;

// Runs lumisect-cli with the arguments in this process, its output thrown away, the start or
// body given failing.
int RunFailing(std::vector<std::string> arguments, int nStart, int nBody) {
    g_nFailingStart = nStart;
    g_nFailingBody = nBody;
    lumisect::SearchThreads::SetHooks(&FailingStart, &FailingBody);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) {
        return 20;
    }
    arguments.insert(arguments.begin(), {"lumisect-cli", "solve"});
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    return lumisect::RunCommandLine(static_cast<int>(argv.size()), argv.data(),
                                    &lumisect::Optimize);
}

TEST(CliDeathTest, SearchThatFailsOfThreadsOrMemoryEndsWithOneLine) {
    const std::string file = std::string(LUMISECT_FIXTURES) + "/road-job.txt";
    const std::string noThread =
        "^[^\n]*lumisect-cli: [^\n]*road-job\\.txt: a thread of the search cannot be started\n$";
    const std::string noMemory =
        "^[^\n]*lumisect-cli: [^\n]*road-job\\.txt: there is not enough memory\n$";
    struct Case {
        std::vector<std::string> arguments;
        int nStart;
        int nBody;
        const std::string& message;
    };
    const std::vector<std::string> exact = {file, "--saw", "4", "--threads", "2", "--json"};
    const std::vector<std::string> watched = {file, "--saw",  "4",         "--threads",
                                              "2",  "--json", "--progress"};
    const std::vector<std::string> fewest = {
        file, "--saw", "4", "--threads", "2", "--mode", "fewest-panes", "--iterations", "50"};
    const Case cases[] = {
        {exact, 1, -1, noThread},   // the second worker of a parallel stage
        {exact, -1, 1, noMemory},   // in that worker
        {watched, 0, -1, noThread}, // the thread the search runs on while it is watched
        {watched, -1, 0, noMemory}, // on that thread
        {watched, -1, 2, noMemory}, // in a worker of the watched search
        {fewest, 0, -1, noThread},  // the second packer of the first plan
        {fewest, -1, 0, noMemory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back() + ", start " + std::to_string(c.nStart) + ", body " +
                     std::to_string(c.nBody));
        EXPECT_EXIT(std::exit(RunFailing(c.arguments, c.nStart, c.nBody)),
                    testing::ExitedWithCode(1), c.message);
    }
    // Without a failure the same runs end well.
    for (const auto* arguments : {&exact, &watched, &fewest}) {
        EXPECT_EXIT(std::exit(RunFailing(*arguments, -1, -1) == 0 ? 10 : 11),
                    testing::ExitedWithCode(10), "");
    }
}

} // namespace
