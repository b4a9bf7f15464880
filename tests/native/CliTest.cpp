// Runs the real lumisect-cli binary and checks what it prints and how it exits.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

CliRun RunCli(const std::string& arguments) {
    const std::filesystem::path errFile =
        std::filesystem::temp_directory_path() /
        ("lumisect-cli-test-" + std::to_string(::getpid()) + ".err");
    const std::string command =
        std::string(LUMISECT_CLI) + " " + arguments + " 2>" + errFile.string();
    CliRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot start " << command;
        return run;
    }
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.out.append(buffer, got);
    }
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = Slurp(errFile);
    std::filesystem::remove(errFile);
    return run;
}

std::string Fixture(const char* name) {
    return std::string(LUMISECT_FIXTURES) + "/" + name;
}

TEST(Cli, TwoHalvesWithoutSawFillOnePane) {
    const CliRun run = RunCli("solve " + Fixture("two-halves.txt") + " --json");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              R"({
  "mainWidth": 100, "mainHeight": 50, "sawWidth": 0,
  "parts": [ {"order": 1, "width": 50, "height": 50, "rotationAllowed": false}, {"order": 2, "width": 50, "height": 50, "rotationAllowed": false} ],
  "paneCount": 1, "solutionCount": 1,
  "solutions": [
    { "scraps":     [],
      "placements": [ {"top": 0, "left": 0, "order": 1, "pane": 1, "asEntered": true}, {"top": 0, "left": 50, "order": 2, "pane": 1, "asEntered": true} ] }
  ]
}
)");
}

TEST(Cli, SawWidthOfOneNeedsASecondPane) {
    const CliRun run = RunCli("solve " + Fixture("two-halves.txt") + " --saw 1 --json");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out,
              R"({
  "mainWidth": 100, "mainHeight": 50, "sawWidth": 1,
  "parts": [ {"order": 1, "width": 50, "height": 50, "rotationAllowed": false}, {"order": 2, "width": 50, "height": 50, "rotationAllowed": false} ],
  "paneCount": 2, "solutionCount": 1,
  "solutions": [
    { "scraps":     [ {"top": 0, "left": 51, "right": 100, "bottom": 50, "area": 2450, "pane": 1}, {"top": 0, "left": 51, "right": 100, "bottom": 50, "area": 2450, "pane": 2} ],
      "placements": [ {"top": 0, "left": 0, "order": 1, "pane": 1, "asEntered": true}, {"top": 0, "left": 0, "order": 2, "pane": 2, "asEntered": true} ] }
  ]
}
)");
}

TEST(Cli, LaterStageFillsTheFrozenPanes) {
    // 16 long parts make an intermediate stage of 16 panes; the 7 small ones (orders 11 to 17)
    // go into its scraps.
    const CliRun run = RunCli("solve " + Fixture("frozen-stage.txt") + " --json");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("\"paneCount\": 16,"), std::string::npos);
    const std::size_t placements = run.out.find("\"placements\"");
    ASSERT_NE(placements, std::string::npos);
    const std::size_t firstSmall = run.out.find("\"order\": 11,", placements);
    const std::size_t lastLarge = run.out.find("\"order\": 23,", placements);
    ASSERT_NE(firstSmall, std::string::npos);
    EXPECT_LT(lastLarge, firstSmall) << "the frozen plan's placements come first";
}

// The golden job: what the program's Calculate shows for this file with saw width 4 is
// compared with the same JSON in the window tests.
TEST(Cli, RoadJobPrintsItsGoldenPlans) {
    const CliRun run = RunCli("solve " + Fixture("road-job.txt") + " --saw 4 --json");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.out == Slurp(Fixture("road-job.json")))
        << "lumisect-cli no longer prints tests/fixtures/road-job.json:\n" << run.out;
}

TEST(Cli, ThreadCountDoesNotChangeTheOutput) {
    const std::string job =
        "solve " + std::string(LUMISECT_BENCH_JOBS) + "/many-equal-plans-16.txt";
    const CliRun one = RunCli(job + " --saw 4 --json --threads 1");
    const CliRun several = RunCli(job + " --saw 4 --json --threads 5");
    ASSERT_EQ(one.exitCode, 0) << one.err;
    EXPECT_NE(one.out.find("\"solutionCount\": 32767,"), std::string::npos);
    EXPECT_TRUE(one.out == several.out) << "the JSON differs between 1 and 5 threads";
}

TEST(Cli, TimeLimitStopsEveryThreadAtOnce) {
    // The job (100 parts) takes minutes on every thread; each of them stops at the limit.
    const auto start = std::chrono::steady_clock::now();
    const CliRun run =
        RunCli("solve " + Fixture("long-job.txt") + " --saw 4 --threads 4 --time-limit 0.3");
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_LT(elapsed, std::chrono::seconds(3));
}

TEST(Cli, ProgressLineNamesTheStageAndTheBestSoFar) {
    const CliRun run = RunCli("solve " + std::string(LUMISECT_BENCH_JOBS) +
                              "/many-equal-plans-16.txt --saw 4 --threads 2 --progress");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.err.find("stage 1 of 1, "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("best 1 pane with 2 significant scraps"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("32767 equally good plans"), std::string::npos);
}

TEST(Cli, SummaryNamesPanesPartsAndScraps) {
    const CliRun run = RunCli("solve " + Fixture("two-halves.txt") + " --saw 1");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("2 main panes"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("part 2: 50 x 50 at x 0, y 0"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("scrap 49 x 50 at x 51, y 0 (significant)"), std::string::npos)
        << run.out;
}

TEST(Cli, HelpDescribesTheCommand) {
    const CliRun run = RunCli("--help");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("lumisect-cli solve FILE [--saw WIDTH] [--threads N] [--json]"),
              std::string::npos);
    EXPECT_NE(run.out.find("--time-limit SECONDS"), std::string::npos);
}

struct FailureCase {
    const char* name;
    std::string arguments;
    int exitCode;
    const char* message; // found in the one line on stderr
};

class CliFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CliFailure, PrintsOneLineOnStderrAndNothingOnStdout) {
    const FailureCase& t = GetParam();
    const CliRun run = RunCli(t.arguments);
    EXPECT_EQ(run.exitCode, t.exitCode);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(t.message), std::string::npos) << run.err;
    ASSERT_FALSE(run.err.empty());
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Errors, CliFailure,
    ::testing::Values(
        FailureCase{"MissingFile", "solve " + Fixture("missing.txt"), 1, "Cannot Open file"},
        FailureCase{"WrongHeader", "solve " + Fixture("wrong-header.txt"), 1,
                    "The sofware doesn't rcognize the file's format"},
        FailureCase{"NoPartFitsThePane", "solve " + Fixture("no-parts.txt"), 1,
                    "the part list is empty"},
        FailureCase{"MoreThan255Panes", "solve " + Fixture("too-many-panes.txt") + " --json", 1,
                    "The parts do not fit into 255 main panes"},
        FailureCase{"NoCommand", "", 2, "solve"},
        FailureCase{"NoFile", "solve --json", 2, "no part list file"},
        FailureCase{"SawNotANumber", "solve " + Fixture("two-halves.txt") + " --saw 4mm", 2,
                    "saw width"},
        FailureCase{"NegativeSaw", "solve " + Fixture("two-halves.txt") + " --saw -1", 2,
                    "saw width"},
        FailureCase{"NoThreads", "solve " + Fixture("two-halves.txt") + " --threads 0", 2,
                    "thread count"},
        FailureCase{"TimeLimitReached",
                    "solve " + std::string(LUMISECT_BENCH_JOBS) +
                        "/many-equal-plans-16.txt --saw 4 --threads 1 --time-limit 0.05",
                    3, "stopped at the time limit; no plan is reported"},
        FailureCase{"TimeLimitNotANumber",
                    "solve " + Fixture("two-halves.txt") + " --time-limit soon", 2, "time limit"},
        FailureCase{"UnknownOption", "solve " + Fixture("two-halves.txt") + " --fast", 2,
                    "unknown option --fast"}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
