// Runs the real lumisect-cli binary and checks what it prints and how it exits; the watch of
// the time limit runs in this process around searches of the test's own.
#include "cli/CliReport.h"
#include "cli/CommandLine.h"
#include "partlist/CellText.h"
#include "partlist/PartListCells.h"
#include "partlist/StockFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The exit code starts at -1, which no normal exit gives, so a run that could not be started does
// not pass for one that succeeded.
struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Binary mode keeps the line ends as they are, which the byte comparisons with the fixtures need.
// A file that cannot be opened gives an empty text, not an error.
std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The shell runs `before` first: commands that set up the run's limits.
CliRun RunCli(const std::string& arguments, const std::string& before = {}) {
    const std::filesystem::path errFile =
        std::filesystem::temp_directory_path() /
        ("lumisect-cli-test-" + std::to_string(::getpid()) + ".err");
    const std::string command =
        before + std::string(LUMISECT_CLI) + " " + arguments + " 2>" + errFile.string();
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

// A part list file of the test's own, removed with the object.
class TemporaryFile {
public:
    // The process id and a running count make up the name, so several objects in one test, and
    // several test processes, each get a file of their own.
    explicit TemporaryFile(const std::string& text)
        : m_path(std::filesystem::temp_directory_path() /
                 ("lumisect-cli-test-" + std::to_string(::getpid()) + "-" +
                  std::to_string(s_nCount++) + ".txt")) {
        // The stream is a temporary that closes at the end of this statement, so the whole text is
        // on disk before the program is started.
        std::ofstream(m_path, std::ios::binary) << text;
    }
    ~TemporaryFile() {
        // With an error code remove does not throw, as a destructor must not; a file that is
        // already gone is no failure.
        std::error_code error;
        std::filesystem::remove(m_path, error);
    }
    // A copy would share the path, and the first of the two to go would remove the file under the
    // other.
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    std::string Path() const { return m_path.string(); }

private:
    static inline int s_nCount = 0;
    std::filesystem::path m_path;
};

// The peak memory in KiB of a run of lumisect-cli, its output thrown away.
long PeakKiB(std::vector<std::string> arguments) {
    // The program's name goes in first, as argv[0]. This must come before the pointers are taken
    // below, since inserting moves the strings.
    arguments.insert(arguments.begin(), LUMISECT_CLI);
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    // The child is started with fork instead of through RunCli because wait4 gives the memory use
    // of just this process, with no shell in between.
    const pid_t child = ::fork();
    if (child == 0) {
        // The child sends both outputs away and becomes lumisect-cli. If execv fails it goes on to
        // _exit, which leaves out the exit handlers and stream buffers copied from the test; the
        // code 127 then makes the parent report a failure.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execv(LUMISECT_CLI, argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    // The order matters: the status holds something only once wait4 has returned this child, and
    // the exit code counts only after a normal exit. Each condition guards the next.
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "lumisect-cli did not run to its end";
        return -1;
    }
    // Linux gives ru_maxrss in KiB, the unit the callers count in.
    return usage.ru_maxrss;
}

// What the program's Calculate computes for a file, without a window, in decimal format: Open
// writes "%g" texts into the main pane fields and the list's cells, and Calculate reads them
// back, fills the job and runs the search.
std::string CalculateAsTheProgram(const std::string& file, float sawWidth) {
    using namespace lumisect;
    const PartListReadResult read = ReadPartListFile(file, 1000, 1000);
    std::vector<PartCells> cells;
    for (const PartListEntry& part : read.content.parts) {
        cells.push_back({DimensionCellText(part.width, DimensionFormat::Decimal),
                         DimensionCellText(part.height, DimensionFormat::Decimal),
                         std::string(RotationCellText(part.rotationAllowed))});
    }
    const std::vector<PartRow> rows = ReadPartRows(cells, DimensionFormat::Decimal);
    const JobSettings settings{
        static_cast<float>(ParseDecimal(FormatDecimal(read.content.mainWidth))),
        static_cast<float>(ParseDecimal(FormatDecimal(read.content.mainHeight))),
        {sawWidth}};
    CuttingJob job;
    OptimizerState state;
    EXPECT_EQ(FillJob(rows, settings, job, state).status, FillStatus::Filled);
    SolutionList solutions;
    EXPECT_EQ(Optimize(job, state, solutions).outcome, OptimizerOutcome::Completed);
    return FormatJson({job, state, solutions});
}

// 50 + 0 + 50 is exactly the pane's width of 100, so a part that ends on the edge must count as
// fitting and no scrap remains.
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

// With the saw the two parts need 50 + 1 + 50 = 101 of 100, so the second goes to a new pane. Each
// pane keeps a scrap from x 51 to 100, and 49 x 50 gives the area 2450.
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
    // The search for the orders starts here because the list of parts, printed earlier, holds the
    // same "order" texts.
    const std::size_t placements = run.out.find("\"placements\"");
    ASSERT_NE(placements, std::string::npos);
    const std::size_t firstSmall = run.out.find("\"order\": 11,", placements);
    const std::size_t lastLarge = run.out.find("\"order\": 23,", placements);
    ASSERT_NE(firstSmall, std::string::npos);
    // lastLarge needs no check of its own: if it is not found it is npos, the largest value, and
    // the comparison fails.
    EXPECT_LT(lastLarge, firstSmall) << "the frozen plan's placements come first";
}

// The golden job: what the program's Calculate shows for this file with saw width 4 is
// compared with the same JSON in the window tests.
TEST(Cli, RoadJobPrintsItsGoldenPlans) {
    const CliRun run = RunCli("solve " + Fixture("road-job.txt") + " --saw 4 --json");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.out == Slurp(Fixture("road-job.json")))
        << "lumisect-cli no longer prints tests/fixtures/road-job.json:\n"
        << run.out;
}

// Sizes of seven significant digits: the program shows them with six, and calculates what it
// shows. Two parts of 50.00001 fill a main pane of 100.00001 then.
TEST(Cli, CalculatesTheSizesTheProgramShows) {
    const std::string file = Fixture("seven-digits.txt");
    const CliRun run = RunCli("solve " + file + " --json");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string program = CalculateAsTheProgram(file, 0);
    // Checked in two ways: against the steps of the program run in this process, and below against
    // a stored file. A change that alters both calculations alike still shows in the file.
    EXPECT_EQ(run.out, program);
    EXPECT_NE(program.find("\"mainWidth\": 100, \"mainHeight\": 100,"), std::string::npos);
    EXPECT_NE(program.find("\"paneCount\": 1,"), std::string::npos) << program;
    // The window tests compare the program's own Calculate with this file.
    EXPECT_TRUE(run.out == Slurp(Fixture("seven-digits.json")))
        << "lumisect-cli no longer prints tests/fixtures/seven-digits.json:\n"
        << run.out;

    const CliRun road = RunCli("solve " + Fixture("road-job.txt") + " --saw 4 --json");
    EXPECT_EQ(road.out, CalculateAsTheProgram(Fixture("road-job.txt"), 4));
}

TEST(Cli, SawWidthIsReadAsTheSawWidthFieldReadsIt) {
    // The decimal conversion held as a float: a width too small for a float is 0, and so is
    // -0, which prints as 0.
    const struct {
        // 1e-50 is below the smallest float and becomes 0. Near 0.5 floats are about 0.00000006
        // apart, so 0.5000001 lands on the neighbour that prints as 0.500000119.
        const char* text;
        const char* printed;
    } cases[] = {{"-0", "\"sawWidth\": 0,"},
                 {"1e-50", "\"sawWidth\": 0,"},
                 {"0.5000001", "\"sawWidth\": 0.500000119,"},
                 {"4", "\"sawWidth\": 4,"}};
    for (const auto& c : cases) {
        const CliRun run =
            RunCli("solve " + Fixture("two-halves.txt") + " --saw " + c.text + " --json");
        EXPECT_EQ(run.exitCode, 0) << c.text << ": " << run.err;
        EXPECT_NE(run.out.find(c.printed), std::string::npos) << c.text << ":\n" << run.out;
    }
    // The summary formats the saw width on its own path, so the missing minus sign is checked
    // there too.
    const CliRun summary = RunCli("solve " + Fixture("two-halves.txt") + " --saw -0");
    EXPECT_NE(summary.out.find("saw width 0, 2 parts\n"), std::string::npos) << summary.out;
}

TEST(Cli, ThreadsBeyondTheHardwareAreNotStarted) {
    // A thousand threads would take tens of megabytes more for a job of a few milliseconds.
    const std::string job = std::string(LUMISECT_BENCH_JOBS) + "/fixed-24-small.txt";
    const long usual = PeakKiB({"solve", job, "--saw", "4"});
    const long many = PeakKiB({"solve", job, "--saw", "4", "--threads", "1024"});
    // The margin is 16 MiB, given in KiB. It absorbs the ordinary difference between two runs,
    // while the cost of a thousand threads would exceed it.
    EXPECT_LT(many, usual + 16 * 1024) << "KiB with 1024 threads against " << usual;
}

// The two texts are compared byte for byte, so even the order of the plans must not depend on
// which thread finds them first.
TEST(Cli, ThreadCountDoesNotChangeTheOutput) {
    const std::string job =
        "solve " + std::string(LUMISECT_BENCH_JOBS) + "/many-equal-plans-16.txt";
    const CliRun one = RunCli(job + " --saw 4 --json --threads 1");
    const CliRun several = RunCli(job + " --saw 4 --json --threads 5");
    ASSERT_EQ(one.exitCode, 0) << one.err;
    // The count makes sure that the job really has a great many equal plans; with a single plan
    // the comparison would say little about the threads.
    EXPECT_NE(one.out.find("\"solutionCount\": 32767,"), std::string::npos);
    EXPECT_TRUE(one.out == several.out) << "the JSON differs between 1 and 5 threads";
}

// The list of a job with more equal plans than a small memory limit holds is the first plans of
// the whole list, with a note on stderr (and in the summary); without it there is no note.
TEST(Cli, MemoryLimitKeepsTheFirstPlansAndSaysSo) {
    const std::string job =
        "solve " + std::string(LUMISECT_BENCH_JOBS) + "/many-equal-plans-16.txt --saw 4";
    const CliRun all = RunCli(job + " --json");
    ASSERT_EQ(all.exitCode, 0) << all.err;
    EXPECT_EQ(all.err, "");
    for (const char* threads : {"1", "3"}) {
        const CliRun capped = RunCli(job + " --json --memory-limit 1 --threads " + threads);
        ASSERT_EQ(capped.exitCode, 0) << capped.err;
        const std::string prefix = "lumisect-cli: " + std::string(LUMISECT_BENCH_JOBS) +
                                   "/many-equal-plans-16.txt: only the first ";
        ASSERT_EQ(capped.err.rfind(prefix, 0), 0u) << capped.err;
        const int kept = std::atoi(capped.err.c_str() + prefix.size());
        EXPECT_GT(kept, 1);
        EXPECT_LT(kept, 32767);
        EXPECT_EQ(capped.err, prefix + std::to_string(kept) +
                                  " of the equally good plans are kept: more would take more "
                                  "than 1 MB of memory (see --memory-limit)\n");
        EXPECT_NE(capped.out.find("\"solutionCount\": " + std::to_string(kept) + ","),
                  std::string::npos);
        // Its plans, up to the end of the last, open the whole list's.
        const std::size_t from = capped.out.find("\"solutions\": [");
        const std::size_t to = capped.out.rfind(" }\n  ]\n}\n");
        ASSERT_NE(from, std::string::npos);
        ASSERT_NE(to, std::string::npos);
        const std::string plans = capped.out.substr(from, to + 2 - from);
        EXPECT_EQ(all.out.compare(all.out.find("\"solutions\": ["), plans.size(), plans), 0)
            << threads << " threads";
        EXPECT_EQ(all.out.substr(all.out.find("\"solutions\": [") + plans.size(), 2), ",\n");
    }
    const CliRun summary = RunCli(job + " --memory-limit 1");
    ASSERT_EQ(summary.exitCode, 0) << summary.err;
    EXPECT_NE(summary.out.find("\nNote: only the first "), std::string::npos);
    EXPECT_EQ(RunCli(job + " --memory-limit 0").exitCode, 2);
}

// The program's search run again and again, each time on a fresh copy of the filled state:
// it searches on every thread it was given until the process ends, however fast one run of
// it is. (No job can be relied on to take minutes: a faster machine or search ends it.)
lumisect::OptimizerResult EndlessSearch(const lumisect::CuttingJob& job,
                                        lumisect::OptimizerState& state, lumisect::SolutionList&,
                                        const lumisect::OptimizerParameters& parameters) {
    for (;;) {
        lumisect::OptimizerState runState = state;
        lumisect::SolutionList solutions;
        lumisect::Optimize(job, runState, solutions, parameters);
    }
}

// The time limit ends the run with its message and status 3 at once, on one thread or on
// several that are all searching, and no plan is printed.
TEST(CliDeathTest, TimeLimitEndsASearchOnEveryThreadAtOnce) {
    const std::string file = Fixture("long-job.txt");
    for (const char* threads : {"1", "4"}) {
        SCOPED_TRACE(std::string("--threads ") + threads);
        const TemporaryFile out("");
        std::string arguments[] = {"lumisect-cli", "solve", file,     "--saw",        "4",
                                   "--threads",    threads, "--json", "--time-limit", "0.3"};
        char* argv[std::size(arguments)];
        for (std::size_t i = 0; i < std::size(arguments); ++i) {
            argv[i] = arguments[i].data();
        }
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EXIT(
            {
                if (std::freopen(out.Path().c_str(), "w", stdout) == nullptr) {
                    std::_Exit(20);
                }
                std::exit(lumisect::RunCommandLine(static_cast<int>(std::size(argv)), argv,
                                                   &EndlessSearch));
            },
            testing::ExitedWithCode(3),
            "^[^\n]*long-job\\.txt: stopped at the time limit; no plan is reported\n$");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
        EXPECT_EQ(Slurp(out.Path()), "");
    }
}

TEST(Cli, HugeTimeLimitIsAVeryLongOne) {
    // Limits whose nanoseconds no clock counts to: the fewest-panes run still makes its 128
    // steps (the job stays a pane above its bound), and the exact search gives its plans.
    const std::string job = "solve " + Fixture("long-job.txt") + " --saw 4 --threads 1";
    for (const char* limit : {"9.3e9", "1e300"}) {
        const CliRun fewest = RunCli(job + " --mode fewest-panes --iterations 128 --progress" +
                                     " --time-limit " + limit);
        EXPECT_EQ(fewest.exitCode, 0) << limit << ": " << fewest.err;
        EXPECT_NE(fewest.err.find("fewest panes, 128 steps"), std::string::npos)
            << limit << ": " << fewest.err;
        const CliRun exact =
            RunCli("solve " + Fixture("two-halves.txt") + " --json --time-limit " + limit);
        EXPECT_EQ(exact.exitCode, 0) << limit << ": " << exact.err;
        EXPECT_EQ(exact.out, RunCli("solve " + Fixture("two-halves.txt") + " --json").out);
    }
}

TEST(Cli, ProgressLineNamesTheStageAndTheBestSoFar) {
    // Progress goes to stderr, so the summary on stdout is still there to be checked after it.
    const CliRun run = RunCli("solve " + std::string(LUMISECT_BENCH_JOBS) +
                              "/many-equal-plans-16.txt --saw 4 --threads 2 --progress");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.err.find("stage 1 of 1, "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("best 1 pane with 2 significant scraps"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("32767 equally good plans"), std::string::npos);
}

// A search that ignores the stop request and ends only after the limit: its plan came too
// late, and the run ends at the limit.
TEST(CliDeathTest, SearchEndingAfterTheLimitReportsNoPlan) {
    // The parameters have no name here and are not handed on, so Optimize runs with its defaults
    // and learns nothing of the stop request. The sleep of 300 ms then carries the search well
    // past the limit of 50 ms.
    const auto late = [](const lumisect::CuttingJob& job, lumisect::OptimizerState& state,
                         lumisect::SolutionList& solutions, const lumisect::OptimizerParameters&) {
        const lumisect::OptimizerResult result = lumisect::Optimize(job, state, solutions);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return result;
    };
    std::string file = Fixture("two-halves.txt");
    std::string arguments[] = {"lumisect-cli", "solve", file, "--json", "--time-limit", "0.05"};
    // The pointers lead into the strings above, which must outlive the calls and must not be
    // reassigned without renewing the pointer.
    char* argv[] = {arguments[0].data(), arguments[1].data(), arguments[2].data(),
                    arguments[3].data(), arguments[4].data(), arguments[5].data()};
    // EXPECT_EXIT runs the statement in a child process, so the run may end the whole process at
    // the limit and the test still sees its exit code and its stderr.
    EXPECT_EXIT(std::exit(lumisect::RunCommandLine(6, argv, late)), testing::ExitedWithCode(3),
                "stopped at the time limit; no plan is reported");
    // Well within its limit the same search reports its plan.
    arguments[5] = "30";
    // The assignment may have moved the string's text, so the pointer is taken again.
    argv[5] = arguments[5].data();
    // A return value of 0 is turned into 10, so the test passes when RunCommandLine has returned
    // success, and not when the process has ended with 0 in some other way.
    EXPECT_EXIT(std::exit(lumisect::RunCommandLine(6, argv, late) == 0 ? 10 : 11),
                testing::ExitedWithCode(10), "");
}

// --check leaves the output as it is when every plan printed is sound: all with --json, the
// best one in the summary.
TEST(Cli, CheckKeepsTheOutputOfSoundPlans) {
    // The first two cases print and check every plan as JSON; the last one goes through the
    // summary, where the best plan alone is checked.
    for (const std::string& arguments :
         {"solve " + Fixture("road-job.txt") + " --saw 4 --json",
          "solve " + std::string(LUMISECT_BENCH_JOBS) + "/many-equal-plans-16.txt --saw 4 --json",
          "solve " + Fixture("frozen-stage.txt")}) {
        const CliRun plain = RunCli(arguments);
        const CliRun checked = RunCli(arguments + " --check");
        ASSERT_EQ(plain.exitCode, 0) << arguments << ": " << plain.err;
        EXPECT_EQ(checked.exitCode, 0) << arguments << ": " << checked.err;
        EXPECT_EQ(checked.err, "") << arguments;
        EXPECT_TRUE(checked.out == plain.out) << arguments << ": the output differs with --check";
    }
}

// A stock file replaces the main pane: the plans lie inside its trims, and the JSON lists the
// stock after the plans and, in each plan, its panes' kinds, its cost, the parts it leaves
// out and its new offcuts. A part list file's own stock lines do the same without --stock.
TEST(Cli, AStockListReplacesTheMainPaneAndItsTrimsAreKept) {
    const std::string placements =
        R"("placements": [ {"top": 5, "left": 10, "order": 1, "pane": 1, "asEntered": true}, )"
        R"({"top": 55, "left": 10, "order": 2, "pane": 1, "asEntered": true} ],)"
        "\n      \"paneStock\": [ 0 ], \"cost\": 600000, \"unplaced\": [],"
        "\n      \"offcuts\": [] }";
    const std::string stock =
        "\n  \"stock\": [ {\"id\": \"Float 4 mm\", \"width\": 1000, \"height\": 600, "
        "\"quantity\": null, \"cost\": 600000, \"offcut\": false, \"trimLeft\": 10, "
        "\"trimRight\": 20, \"trimTop\": 5, \"trimBottom\": 15} ]\n}\n";
    const CliRun given = RunCli("solve " + Fixture("two-halves.txt") + " --json --stock " +
                                Fixture("stock-trimmed.txt"));
    ASSERT_EQ(given.exitCode, 0) << given.err;
    EXPECT_NE(given.out.find(placements), std::string::npos) << given.out;
    EXPECT_TRUE(given.out.ends_with(stock)) << given.out;

    const TemporaryFile own("lumisect definition file\r\n100 50\r\n50 50 0\r\n50 50 0\r\n"
                            "stock 1000 600 - 600000 0 10 20 5 15 Float 4 mm\r\n");
    const CliRun inFile = RunCli("solve " + own.Path() + " --json");
    ASSERT_EQ(inFile.exitCode, 0) << inFile.err;
    EXPECT_EQ(inFile.out, given.out);
}

// A glazier's stock: an offcut of cost 0 is cut before the jumbo sheet, a trimmed sheet's plans
// pass the checker, and a stock that runs out still prints the plan, names the parts left
// out and ends with status 5.
TEST(Cli, OffcutsComeFirstTrimsAreKeptAndAStockThatRunsOutSaysSo) {
    const CliRun offcut = RunCli("solve " + Fixture("offcut-first.txt") + " --check --stock " +
                                 Fixture("stock-jumbo-and-offcut.txt"));
    ASSERT_EQ(offcut.exitCode, 0) << offcut.err;
    EXPECT_NE(offcut.out.find("Cost 1000000\n  Pane 1: O-1, 600 x 500\n    part 1: 500 x 400"),
              std::string::npos)
        << offcut.out;
    EXPECT_NE(offcut.out.find("Pane 2: Jumbo, 1000 x 1000\n    part 2: 900 x 900"),
              std::string::npos)
        << offcut.out;

    const CliRun trimmed = RunCli("solve " + Fixture("two-halves.txt") +
                                  " --json --check --stock " + Fixture("stock-trimmed.txt"));
    EXPECT_EQ(trimmed.exitCode, 0) << trimmed.err;

    const TemporaryFile parts("lumisect definition file\r\n100 100\r\n60 60 0\r\n60 60 0\r\n");
    const CliRun spent =
        RunCli("solve " + parts.Path() + " --check --stock " + Fixture("stock-one-sheet.txt"));
    EXPECT_EQ(spent.exitCode, 5) << spent.err;
    EXPECT_NE(spent.err.find(": the stock runs out: 1 part is not placed ("), std::string::npos)
        << spent.err;
    EXPECT_NE(spent.out.find("  not placed, the stock runs out: "), std::string::npos) << spent.out;
}

// The stacks and flaws of the files reach the job: the parts come off in their stack's order
// (the staged search places them in that order), none covers the flaw, and the checker, which
// checks both against the job, passes the plan.
TEST(Cli, StacksAndFlawsOfTheFilesAreTheJobs) {
    const TemporaryFile parts("lumisect definition file\r\n100 100\r\n40 40 0\r\n40 40 0\r\n"
                              "stock 100 100 - 10000 0 0 0 0 0 J\r\nflaw 0 0 5 5\r\n"
                              "stack 1 0 2\r\nstack 2 0 1\r\n");
    const CliRun run = RunCli("solve " + parts.Path() + " --check --details");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::size_t second = run.out.find("    part 2: 40 x 40 at ");
    const std::size_t first = run.out.find("    part 1: 40 x 40 at ");
    ASSERT_NE(second, std::string::npos) << run.out;
    EXPECT_LT(second, first) << run.out;
    EXPECT_EQ(run.out.find("40 x 40 at x 0, y 0\n"), std::string::npos) << run.out;
}

// The new offcuts of the best plan go into a stock file that the next job reads: offcuts,
// one each, free, so that the next plan cuts them first.
TEST(Cli, NewOffcutsAreWrittenAsAStockFileTheNextJobReads) {
    const TemporaryFile offcuts("");
    const CliRun run =
        RunCli("solve " + Fixture("two-halves.txt") + " --stock " + Fixture("stock-trimmed.txt") +
               " --keep-offcuts 100 100" + " --offcuts-out " + offcuts.Path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("keep offcut O1: 920 x 580 on pane 1 at x 60, y 5"), std::string::npos)
        << run.out;
    const lumisect::StockReadResult read = lumisect::ReadStockFile(offcuts.Path());
    ASSERT_EQ(read.error, lumisect::PartListError::None);
    ASSERT_EQ(read.kinds.size(), 1u);
    EXPECT_EQ(read.kinds[0].id, "O1");
    EXPECT_EQ(read.kinds[0].width, 920);
    EXPECT_EQ(read.kinds[0].height, 580);
    EXPECT_EQ(read.kinds[0].quantity, 1);
    EXPECT_EQ(read.kinds[0].cost, 0);
    EXPECT_TRUE(read.kinds[0].offcut);

    const CliRun next = RunCli("solve " + Fixture("two-halves.txt") + " --stock " + offcuts.Path());
    ASSERT_EQ(next.exitCode, 0) << next.err;
    EXPECT_NE(next.out.find("Cost 0\n  Pane 1: O1, 920 x 580\n"), std::string::npos) << next.out;
}

// A search whose second plan places its first part twice: --check names that plan and its
// fault, and without --json (only the best plan printed) the plan is not looked at.
TEST(CliDeathTest, CheckNamesTheUnsoundPlan) {
    const auto faulty = [](const lumisect::CuttingJob& job, lumisect::OptimizerState& state,
                           lumisect::SolutionList& solutions,
                           const lumisect::OptimizerParameters& parameters) {
        const lumisect::OptimizerResult result =
            lumisect::Optimize(job, state, solutions, parameters);
        if (solutions.size() >= 2) {
            std::vector<lumisect::Placement>& placements = solutions[1].placements;
            placements.back() = placements.front();
        }
        return result;
    };
    std::string file = std::string(LUMISECT_BENCH_JOBS) + "/many-equal-plans-16.txt";
    std::string arguments[] = {"lumisect-cli", "solve", file, "--saw", "4", "--check", "--json"};
    char* argv[] = {arguments[0].data(), arguments[1].data(), arguments[2].data(),
                    arguments[3].data(), arguments[4].data(), arguments[5].data(),
                    arguments[6].data()};
    EXPECT_EXIT(
        std::exit(lumisect::RunCommandLine(7, argv, faulty)), testing::ExitedWithCode(4),
        "many-equal-plans-16.txt: plan 2 is unsound: part [0-9]+ is placed more than once\n$");
    EXPECT_EXIT(std::exit(lumisect::RunCommandLine(6, argv, faulty) == 0 ? 10 : 11),
                testing::ExitedWithCode(10), "");
}

TEST(Cli, SummaryNamesPanesPartsAndScraps) {
    const CliRun run = RunCli("solve " + Fixture("two-halves.txt") + " --saw 1");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("2 main panes"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("part 2: 50 x 50 at x 0, y 0"), std::string::npos) << run.out;
    // The part and the saw take 50 + 1, so the scrap begins at x 51 and is 49 wide.
    EXPECT_NE(run.out.find("scrap 49 x 50 at x 51, y 0 (significant)"), std::string::npos)
        << run.out;
}

TEST(Cli, SummaryOfOnePartSaysPart) {
    const TemporaryFile file("lumisect definition file\n100 100\n50 100 0\n");
    const CliRun run = RunCli("solve " + file.Path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The text before "Plan 1" is compared whole, which pins the singular of part, plan, pane and
    // scrap. The scrap of 50 x 100 has an area of 5000, above the 1000 that makes it significant.
    EXPECT_EQ(run.out.substr(0, run.out.find("Plan 1")),
              "Main pane 100 x 100, saw width 0, 1 part\n"
              "1 plan with 1 main pane and 1 significant scrap (area above 1000)\n");
}

// Each line of the text that holds none of the words.
std::string WithoutLines(const std::string& text, const std::vector<std::string>& words) {
    // getline drops the line feed and each kept line gets one back, so a text that ends in a line
    // feed comes out unchanged apart from the dropped lines.
    std::istringstream lines(text);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        bool drop = false;
        for (const std::string& word : words) {
            // One matching word is enough, and a later word that does not match cannot bring the
            // line back.
            drop = drop || line.find(word) != std::string::npos;
        }
        if (!drop) {
            kept += line + "\n";
        }
    }
    return kept;
}

TEST(Cli, DetailsAddTheCutsAndFiguresToTheSummary) {
    // Two parts side by side and a strip below: a cut through the pane at y 60, then one at
    // x 50 through the upper strip.
    const TemporaryFile file("lumisect definition file\n100 100\n50 60 0\n48 60 0\n");
    const CliRun plain = RunCli("solve " + file.Path() + " --saw 2");
    const CliRun detailed = RunCli("solve " + file.Path() + " --saw 2 --details");
    ASSERT_EQ(detailed.exitCode, 0) << detailed.err;
    // The widths 50 + 2 + 48 fill the pane. The cuts are 100 and 60 long, 160 together. Below y 60
    // and the saw's 2 a strip of 38 x 100 is left, the scrap of 3800. The parts cover 3000 + 2880
    // = 5880 of 10000, a yield of 58.8% and a waste of 4120, in which the 320 lost to the saw are
    // included.
    for (const char* line : {"    cut 1 (level 1): horizontal at y 60, x 0 to 100\n",
                             "    cut 2 (level 2): vertical at x 50, y 0 to 60\n",
                             "    yield 58.8%, 2 cuts 160 long, largest scrap 3800, 1 "
                             "significant scrap\n",
                             "Plan 1: yield 58.8%, 2 cuts 160 long, largest scrap 3800, 1 "
                             "significant scrap; parts 5880 of 10000, waste 4120\n"}) {
        EXPECT_NE(detailed.out.find(line), std::string::npos) << line << detailed.out;
    }
    // Without those lines it is the plain summary.
    EXPECT_EQ(WithoutLines(detailed.out, {"    cut ", "    yield ", "Plan 1: "}), plain.out);
}

TEST(Cli, DetailsJsonStartsWithThePlainBytes) {
    const std::string plain = Slurp(Fixture("road-job.json"));
    const CliRun run = RunCli("solve " + Fixture("road-job.txt") + " --saw 4 --json --details");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The details go in before the closing brace of the whole object, so both texts must agree up
    // to the last brace of the plain one.
    const std::size_t brace = plain.rfind('}');
    EXPECT_TRUE(run.out.compare(0, brace, plain, 0, brace) == 0) << run.out.substr(0, brace);
    EXPECT_EQ(run.out.substr(brace, 16), "  , \"details\": [");
    // The seven characters are the end of the details list and the outer brace, each on its own
    // line, so nothing follows the object.
    EXPECT_EQ(run.out.substr(run.out.size() - 7), "\n  ]\n}\n");
}

TEST(Cli, FractionalReadsAndShowsTheSizesInInches) {
    // As the program in fractional format: 10.01 shows as 10", and is calculated so.
    const TemporaryFile file("lumisect definition file\n48 36.5\n12.75 10.01 0\n");
    const CliRun run = RunCli("solve " + file.Path() + " --fractional --details");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Main pane 48\" x 36\" 1/2, saw width 0\", 1 part\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("part 1: 12\" 3/4 x 10\" at x 0\", y 0\"\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("cut 2 (level 2): horizontal at y 10\", x 0\" to 12\" 3/4\n"),
              std::string::npos)
        << run.out;
    // An area is no length: the threshold stays a decimal number.
    EXPECT_NE(run.out.find("(area above 25.5)"), std::string::npos) << run.out;
}

// Output that cannot be written is an error: on a device that is always full, and on a file
// that reaches the size limit a full file system would set (SIGXFSZ ignored, so that the
// write fails with EFBIG as on a full disk instead of ending the process). Each time one line
// on stderr and exit status 6.
TEST(Cli, OutputThatCannotBeWrittenIsAnError) {
    const std::string road = "solve " + Fixture("road-job.txt") + " --saw 4";
    const std::string many =
        "solve " + std::string(LUMISECT_BENCH_JOBS) + "/many-equal-plans-16.txt --saw 4";
    const std::filesystem::path limited =
        std::filesystem::temp_directory_path() /
        ("lumisect-cli-test-" + std::to_string(::getpid()) + ".limited");
    // One block of 512 bytes, less than any of these outputs.
    const std::string fsizeLimit = "trap '' XFSZ; ulimit -f 1; ";
    for (const std::string& arguments :
         {road + " --json", road, road + " --json --details", road + " --details",
          std::string("--help"), many + " --json", many + " --json --details"}) {
        for (const bool device : {true, false}) {
            const CliRun run = device ? RunCli(arguments + " >/dev/full")
                                      : RunCli(arguments + " >" + limited.string(), fsizeLimit);
            const std::string where = arguments + (device ? " >/dev/full" : " >FILE of 512 bytes");
            EXPECT_EQ(run.exitCode, 6) << where << ": " << run.err;
            EXPECT_NE(run.err.find("lumisect-cli: cannot write the output: "), std::string::npos)
                << where << ": " << run.err;
            EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << where << ": " << run.err;
        }
    }
    std::filesystem::remove(limited);
    // The same outputs where they can be written end well.
    EXPECT_EQ(RunCli(road + " --json >/dev/null").exitCode, 0);
}

// The default search is the ranked one; "exact", its earlier name, still selects it.
TEST(Cli, RankedIsTheDefaultModeAndExactItsEarlierName) {
    const std::string road = "solve " + Fixture("road-job.txt") + " --saw 4 --json";
    const std::string golden = Slurp(Fixture("road-job.json"));
    for (const char* mode : {" --mode ranked", " --mode exact"}) {
        const CliRun run = RunCli(road + mode);
        EXPECT_EQ(run.exitCode, 0) << mode << ": " << run.err;
        EXPECT_TRUE(run.out == golden) << mode << ": not the default plans";
    }
    const std::string help = RunCli("--help").out;
    EXPECT_NE(help.find("[--mode ranked|fewest-panes]"), std::string::npos) << help;
    EXPECT_NE(help.find("--mode MODE    ranked (the default): the staged search, which ranks"),
              std::string::npos)
        << help;
    EXPECT_EQ(help.find("exact mode"), std::string::npos) << help;
}

// Parts a ten-thousandth apart beside one a float step wider leave a scrap one step wide:
// the plans are sound, and every pane of them is cut by through cuts.
TEST(Cli, AScrapOneFloatStepWideLeavesThePlanCuttable) {
    TemporaryFile file("lumisect definition file\n1000 1000\n968.696 604.574 1\n"
                       "28.2813 28.2815 1\n28.2813 28.2814 0\n28.2814 150.443 0\n"
                       "28.2813 28.2813 1\n28.2813 28.2816 1\n");
    for (const char* options : {" --check", " --json --check"}) {
        const CliRun run = RunCli("solve " + file.Path() + options);
        EXPECT_EQ(run.exitCode, 0) << options << ": " << run.err;
        EXPECT_EQ(run.err, "") << options;
    }
    const CliRun details = RunCli("solve " + file.Path() + " --details");
    ASSERT_EQ(details.exitCode, 0) << details.err;
    EXPECT_NE(details.out.find("scrap 6.10352e-05 x 454.131"), std::string::npos) << details.out;
    EXPECT_EQ(details.out.find("no through cuts free its pieces"), std::string::npos)
        << details.out;
}

TEST(Cli, TheLeastPartSideIsPlannedSoundly) {
    // The size that the message names is taken; in decimal display a hundredth is one.
    TemporaryFile file(
        "lumisect definition file\n1000 1000\n500 500 0\n0.000476842 0.000476842 0\n");
    for (const std::string& arguments : {"solve " + file.Path() + " --json --check",
                                         "solve " + Fixture("hundredths.txt") + " --check"}) {
        const CliRun run = RunCli(arguments);
        EXPECT_EQ(run.exitCode, 0) << arguments << ": " << run.err;
        EXPECT_EQ(run.err, "") << arguments;
    }
}

TEST(Cli, HelpDescribesTheCommand) {
    for (const char* arguments : {"--help", "solve --help", "solve file.txt -h"}) {
        const CliRun run = RunCli(arguments);
        EXPECT_EQ(run.exitCode, 0) << arguments;
        EXPECT_EQ(run.err, "") << arguments;
        EXPECT_NE(run.out.find("lumisect-cli solve FILE [--saw WIDTH] [--threads N] [--json]"),
                  std::string::npos)
            << arguments;
        EXPECT_NE(run.out.find("--time-limit SECONDS"), std::string::npos) << arguments;
        EXPECT_NE(run.out.find("at most as many as the hardware runs at once"), std::string::npos)
            << arguments;
        for (const char* rule : {"--stages N", "--first-cut vertical|horizontal|any", "--trim-cut",
                                 "--strip-width MIN MAX", "--min-cut-distance D", "--min-waste D",
                                 "--sheets-in-order"}) {
            EXPECT_NE(run.out.find(rule), std::string::npos) << arguments << ": " << rule;
        }
    }
}

TEST(Cli, ReadsCsvFilesUnderTheMainPaneGiven) {
    // The road job as a spreadsheet writes it: semicolons, a decimal comma, other columns.
    const CliRun csv =
        RunCli("solve " + Fixture("road-job.csv") + " --pane 3210 2250 --saw 4 --json");
    EXPECT_EQ(csv.exitCode, 0) << csv.err;
    EXPECT_EQ(csv.err, "");
    EXPECT_TRUE(csv.out == Slurp(Fixture("road-job.json"))) << csv.out;

    std::filesystem::path file = std::filesystem::temp_directory_path() /
                                 ("lumisect-cli-" + std::to_string(::getpid()) + ".csv");
    std::ofstream(file, std::ios::binary) << "width,height,quantity\n50,50,2\n60,x,1\n";
    // Without --pane the main pane is 1000 x 1000, raised to the largest part.
    const CliRun bad = RunCli("solve " + file.string() + " --json");
    EXPECT_EQ(bad.exitCode, 0);
    EXPECT_EQ(bad.err, "lumisect-cli: " + file.string() +
                           ": 1 row of the file was left out:\n"
                           "line 3: the height is not a number above 0\n");
    std::filesystem::path same = file;
    same.replace_extension(".txt");
    std::ofstream(same, std::ios::binary)
        << "lumisect definition file\n1000 1000\n50 50 0\n50 50 0\n";
    EXPECT_EQ(bad.out, RunCli("solve " + same.string() + " --json").out);
    std::filesystem::remove(same);

    const std::pair<std::string, std::string> failures[] = {
        {"solve " + file.string() + " --pane 100", "--pane needs a width and a height"},
        {"solve " + file.string() + " --pane 100 0", "the main pane must be two numbers above 0"},
        {"solve " + Fixture("two-halves.txt") + " --pane 100 50", "--pane is for CSV files"},
    };
    for (const auto& [arguments, message] : failures) {
        const CliRun run = RunCli(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments;
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    }
    std::ofstream(file, std::ios::binary) << "50,50\n";
    const CliRun noHeader = RunCli("solve " + file.string());
    EXPECT_EQ(noHeader.exitCode, 1);
    EXPECT_NE(noHeader.err.find("first row must name its Width and Height columns"),
              std::string::npos)
        << noHeader.err;
    std::filesystem::remove(file);
}

// The fewest-panes mode's line of the summary, with --seed and --iterations passed on to the
// search: on the twelve parts seed 5 finds two panes within 10 steps, seed 1 not (it does
// without a limit of steps); the nine squares need three panes, one above their bound, for
// every seed. A plan at its bound ends the run at once, without any limit given.
struct FewestPanesCase {
    const char* name;
    std::string arguments;
    const char* modeLine;
};

class CliFewestPanes : public ::testing::TestWithParam<FewestPanesCase> {};

TEST_P(CliFewestPanes, SummarySaysWhetherThePlanIsProvenOptimal) {
    const FewestPanesCase& t = GetParam();
    const CliRun run = RunCli("solve " + t.arguments + " --mode fewest-panes --check");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::size_t line = run.out.find("\nMode: fewest panes; ");
    ASSERT_NE(line, std::string::npos) << run.out;
    EXPECT_EQ(run.out.substr(line + 1), t.modeLine);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, CliFewestPanes,
    ::testing::Values(
        FewestPanesCase{"AtTheBoundAtOnce", Fixture("two-halves.txt"),
                        "Mode: fewest panes; 1 pane, proven optimal (lower bound 1)\n"},
        FewestPanesCase{"SeedThatReachesTheBound",
                        Fixture("twelve-turnable.txt") +
                            " --saw 1 --threads 1 --seed 5 --iterations 10",
                        "Mode: fewest panes; 2 panes, proven optimal (lower bound 2)\n"},
        FewestPanesCase{"SeedThatDoesNotWithinItsSteps",
                        Fixture("twelve-turnable.txt") +
                            " --saw 1 --threads 1 --seed 1 --iterations 10",
                        "Mode: fewest panes; 3 panes, not proven optimal (lower bound 2)\n"},
        FewestPanesCase{"SeedZero",
                        Fixture("twelve-turnable.txt") +
                            " --saw 1 --threads 1 --seed 0 --iterations 10",
                        "Mode: fewest panes; 3 panes, not proven optimal (lower bound 2)\n"},
        FewestPanesCase{"BoundOutOfReach",
                        Fixture("nine-squares.txt") + " --threads 2 --iterations 50 --seed 3",
                        "Mode: fewest panes; 3 panes, not proven optimal (lower bound 2)\n"}),
    [](const auto& param) { return std::string(param.param.name); });

struct FailureCase {
    const char* name;
    std::string arguments;
    int exitCode;
    const char* message; // found in the one line on stderr
};

class CliFailure : public ::testing::TestWithParam<FailureCase> {};

// Nothing may appear on stdout when a run fails, so a caller that reads the output cannot take
// part of a plan for a result.
TEST_P(CliFailure, PrintsOneLineOnStderrAndNothingOnStdout) {
    const FailureCase& t = GetParam();
    const CliRun run = RunCli(t.arguments);
    EXPECT_EQ(run.exitCode, t.exitCode);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(t.message), std::string::npos) << run.err;
    // This has to stop the test: for an empty text size() - 1 wraps round to npos, which find
    // returns as well, and the check for one line would pass.
    ASSERT_FALSE(run.err.empty());
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Errors, CliFailure,
    ::testing::Values(
        FailureCase{"MissingFile", "solve " + Fixture("missing.txt"), 1, "Cannot Open file"},
        // The shell passes the line break and the escape character on; the message writes
        // them out.
        FailureCase{"FileNameWithControlCharacters", "solve '" + Fixture("two\nlines\x1b.txt'"), 1,
                    "two\\nlines\\x1b.txt: Cannot Open file"},
        FailureCase{"WrongHeader", "solve " + Fixture("wrong-header.txt"), 1,
                    "The sofware doesn't rcognize the file's format"},
        FailureCase{"EndlessDevice", "solve /dev/zero", 1,
                    "The sofware doesn't rcognize the file's format"},
        FailureCase{"NoPartFitsThePane", "solve " + Fixture("no-parts.txt"), 1,
                    "the part list is empty"},
        FailureCase{"MoreThan255Panes", "solve " + Fixture("too-many-panes.txt") + " --json", 1,
                    "The parts do not fit into 255 main panes"},
        // Sizes the search's floats cannot place soundly on the main pane, and sizes that the
        // display format shows as 0.
        FailureCase{"PartBelowTheResolution", "solve " + Fixture("below-resolution.txt"), 1,
                    "below-resolution.txt: The width of part 2 is too small for a main pane of "
                    "1000 x 1000: each side must be at least 0.000476842"},
        FailureCase{"HeightFarBelowTheResolution",
                    "solve " + Fixture("below-resolution-tiny.txt") + " --json", 1,
                    "The height of part 2 is too small for a main pane of 1000 x 1000"},
        FailureCase{"PartShownAsZero", "solve " + Fixture("hundredths.txt") + " --fractional", 1,
                    "The width of part 1 shows as 0 in this display format: a part must be "
                    "larger than 0"},
        FailureCase{"NoCommand", "", 2, "solve"},
        FailureCase{"NoFile", "solve --json", 2, "no part list file"},
        FailureCase{"SawNotANumber", "solve " + Fixture("two-halves.txt") + " --saw 4mm", 2,
                    "saw width"},
        FailureCase{"NegativeSaw", "solve " + Fixture("two-halves.txt") + " --saw -1", 2,
                    "saw width"},
        FailureCase{"NoThreads", "solve " + Fixture("two-halves.txt") + " --threads 0", 2,
                    "thread count"},
        FailureCase{"TimeLimitNotANumber",
                    "solve " + Fixture("two-halves.txt") + " --time-limit soon", 2, "time limit"},
        FailureCase{"UnknownMode", "solve " + Fixture("two-halves.txt") + " --mode best", 2,
                    "the mode must be ranked, fewest-panes or least-cost: best"},
        FailureCase{"MoreThan255PanesFewestPanes",
                    "solve " + Fixture("too-many-panes.txt") + " --mode fewest-panes", 1,
                    "too-many-panes.txt: The parts do not fit into 255 main panes"},
        FailureCase{"ModeMissing", "solve " + Fixture("two-halves.txt") + " --mode", 2,
                    "--mode needs ranked, fewest-panes or least-cost"},
        FailureCase{"ModeInCapitals", "solve " + Fixture("two-halves.txt") + " --mode Fewest-Panes",
                    2, "the mode must be ranked, fewest-panes or least-cost: Fewest-Panes"},
        FailureCase{"SeedMissing", "solve " + Fixture("two-halves.txt") + " --seed", 2,
                    "--seed needs a whole number"},
        FailureCase{"NegativeSeed", "solve " + Fixture("two-halves.txt") + " --seed -1", 2,
                    "the seed must be a whole number of 0 or more: -1"},
        FailureCase{"SeedBeyond64Bits",
                    "solve " + Fixture("two-halves.txt") + " --seed 18446744073709551616", 2,
                    "the seed must be a whole number of 0 or more: 18446744073709551616"},
        FailureCase{"IterationsMissing", "solve " + Fixture("two-halves.txt") + " --iterations", 2,
                    "--iterations needs a whole number"},
        FailureCase{"NoIterations", "solve " + Fixture("two-halves.txt") + " --iterations 0", 2,
                    "the iteration count must be a whole number above 0: 0"},
        FailureCase{"IterationsWithAUnit",
                    "solve " + Fixture("two-halves.txt") + " --iterations 10k", 2,
                    "the iteration count must be a whole number above 0: 10k"},
        FailureCase{"UnknownOption", "solve " + Fixture("two-halves.txt") + " --fast", 2,
                    "unknown option --fast"},
        // The stock: a file that cannot be read, a part no sheet holds, the ranked mode asked
        // for a stock of several kinds, offcuts written without a least size.
        FailureCase{"StockMissing",
                    "solve " + Fixture("two-halves.txt") + " --stock " + Fixture("missing.txt"), 1,
                    "missing.txt: Cannot Open file"},
        FailureCase{
            "PartFitsNoStock",
            "solve " + Fixture("two-halves.txt") + " --stock " + Fixture("stock-too-small.txt"), 1,
            "two-halves.txt: Part 1 is larger than the usable area of every stock kind, "
            "and it may not be turned"},
        FailureCase{"RankedWithSeveralKinds",
                    "solve " + Fixture("two-halves.txt") + " --mode ranked --stock " +
                        Fixture("stock-offcut-and-jumbo.txt"),
                    2, "the ranked mode cuts one kind of sheet in unlimited supply"},
        FailureCase{"OffcutsOutWithoutASize",
                    "solve " + Fixture("two-halves.txt") + " --offcuts-out /tmp/o.txt", 2,
                    "--offcuts-out needs --keep-offcuts"},
        FailureCase{"NoOffcutSize", "solve " + Fixture("two-halves.txt") + " --keep-offcuts 0 5", 2,
                    "the least offcut must be two numbers above 0: 0 5"}),
    [](const auto& param) { return std::string(param.param.name); });

#ifdef LUMISECT_HAVE_EXPORT
INSTANTIATE_TEST_SUITE_P(
    ExportErrors, CliFailure,
    ::testing::Values(
        FailureCase{"PdfWithoutFile", "solve " + Fixture("two-halves.txt") + " --pdf", 2,
                    "--pdf needs a file"},
        FailureCase{"SvgWithoutFolder", "solve " + Fixture("two-halves.txt") + " --svg", 2,
                    "--svg needs a folder"},
        FailureCase{"SvgFolderIsAFile",
                    "solve " + Fixture("two-halves.txt") + " --svg " + Fixture("two-halves.txt"), 6,
                    "cannot make the folder"}),
    [](const auto& param) { return std::string(param.param.name); });
#else
INSTANTIATE_TEST_SUITE_P(ExportErrors, CliFailure,
                         ::testing::Values(FailureCase{"PdfNotBuiltIn",
                                                       "solve " + Fixture("two-halves.txt") +
                                                           " --pdf plan.pdf",
                                                       2, "--pdf is not built in"}),
                         [](const auto& param) { return std::string(param.param.name); });
#endif

// A stand-in for a search that keeps a cutting table's rules: each part as entered in a strip of
// its own from the left of the first pane, the part at the strip's top and waste below it, and
// the residual beyond the last strip. It makes one plan, and what the plan breaks the checker
// must name.
lumisect::OptimizerResult StripSearch(const lumisect::CuttingJob& job,
                                      lumisect::OptimizerState& state,
                                      lumisect::SolutionList& solutions,
                                      const lumisect::OptimizerParameters&) {
    using namespace lumisect;
    const UsableArea area = UsableAreaOf(job.MainPane());
    Solution plan;
    plan.cutTree.push_back(
        {area.left, area.top, area.right, area.bottom, 0, 1, 0, CutNodeKind::Piece});
    const auto scrap = [&](float left, float top, float right, float bottom) {
        plan.scraps.push_back(
            Scrap{top, left, right, bottom, RectangleArea(top, left, right, bottom), 1});
    };
    float x = area.left;
    for (const Part& part : job.Parts()) {
        plan.placements.push_back(Placement{area.top, x, part.order, 1, 1});
        const float right = x + part.width;
        const float bottom = area.top + part.height;
        if (bottom < area.bottom) {
            plan.cutTree.push_back({x, area.top, right, area.bottom, 0, 1, 1, CutNodeKind::Piece});
            plan.cutTree.push_back(
                {x, area.top, right, bottom, part.order, 1, 2, CutNodeKind::Part});
            plan.cutTree.push_back({x, bottom, right, area.bottom, 0, 1, 2, CutNodeKind::Waste});
            scrap(x, bottom, right, area.bottom);
        } else {
            plan.cutTree.push_back(
                {x, area.top, right, area.bottom, part.order, 1, 1, CutNodeKind::Part});
        }
        x = right + job.SawWidth();
    }
    if (x < area.right) {
        plan.cutTree.push_back(
            {x, area.top, area.right, area.bottom, 0, 1, 1, CutNodeKind::Residual});
        scrap(x, area.top, area.right, area.bottom);
    }
    std::stable_sort(plan.scraps.begin(), plan.scraps.end(),
                     [](const Scrap& a, const Scrap& b) { return a.area < b.area; });
    state.bestPaneCount = 1;
    state.solutionCount = 1;
    state.bestScrapCount = static_cast<std::int16_t>(SignificantScraps(plan, job.ScrapThreshold()));
    solutions = {plan};
    return {};
}

// Runs the command line in a process of its own with StripSearch, expecting the exit status and
// stderr given; its stdout.
std::string RunWithStripSearch(std::vector<std::string> arguments, int exitCode,
                               const std::string& err) {
    const TemporaryFile out("");
    arguments.insert(arguments.begin(), "lumisect-cli");
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    EXPECT_EXIT(
        {
            if (std::freopen(out.Path().c_str(), "w", stdout) == nullptr) {
                std::_Exit(20);
            }
            std::exit(
                lumisect::RunCommandLine(static_cast<int>(argv.size()), argv.data(), &StripSearch));
        },
        testing::ExitedWithCode(exitCode), err);
    return Slurp(out.Path());
}

// Parts of 300 x 200 and 200 x 480 on a pane of 1000 x 500, cut as StripSearch cuts them:
// strips at x 0 and 300, the residual from x 500.
const char* const kStripJob = "lumisect definition file\n1000 500\n300 200 0\n200 480 0\n";

TEST(CliDeathTest, TheRulesOfACuttingTableAreReportedAndChecked) {
    const TemporaryFile file(kStripJob);
    const std::vector<std::string> rules{
        "solve", file.Path(), "--stages",    "2",  "--first-cut",       "vertical", "--strip-width",
        "100",   "600",       "--min-waste", "20", "--sheets-in-order", "--check"};
    std::vector<std::string> json = rules;
    json.push_back("--json");
    const std::string plain = RunWithStripSearch(json, 0, "^$");
    // The document's keys, then the rules; each plan's keys, then its tree.
    EXPECT_NE(plain.find("\n  \"rules\": {\"stages\": 2, \"firstCut\": \"vertical\", "
                         "\"stripMin\": 100, \"stripMax\": 600, \"minWaste\": 20, "
                         "\"sheetsInOrder\": true}\n}\n"),
              std::string::npos)
        << plain;
    EXPECT_NE(plain.find("\"placements\": [ {\"top\": 0, \"left\": 0, \"order\": 1, "),
              std::string::npos);
    EXPECT_NE(
        plain.find("\"asEntered\": true} ],\n      \"cutTree\": [ {\"pane\": 1, \"depth\": 0, "
                   "\"left\": 0, \"top\": 0, \"width\": 1000, \"height\": 500, "
                   "\"kind\": \"piece\"}, {\"pane\": 1, \"depth\": 1, "),
        std::string::npos)
        << plain;
    EXPECT_NE(plain.find("{\"pane\": 1, \"depth\": 2, \"left\": 0, \"top\": 0, "
                         "\"width\": 300, \"height\": 200, \"kind\": \"part\", "
                         "\"order\": 1}"),
              std::string::npos)
        << plain;
    EXPECT_NE(plain.find("\"width\": 500, \"height\": 500, \"kind\": \"residual\"} ] }"),
              std::string::npos)
        << plain;

    std::vector<std::string> details = rules;
    details.push_back("--details");
    const std::string summary = RunWithStripSearch(details, 0, "^$");
    for (const char* line :
         {"Main pane 1000 x 500, saw width 0, 2 parts\nRules: at most 2 stages, the first cut "
          "vertical, strips 100 to 600 wide, waste at least 20, sheets in the stock's order\n",
          "    cut 1 (stage 1): vertical at x 300, y 0 to 500\n",
          "    cut 2 (stage 1): vertical at x 500, y 0 to 500\n",
          "    cut 3 (stage 2): horizontal at y 200, x 0 to 300\n"}) {
        EXPECT_NE(summary.find(line), std::string::npos) << line << summary;
    }

    // A waste of 200 x 20 below the second part, where the least is 30.
    std::vector<std::string> stricter = rules;
    stricter[10] = "30";
    const std::string unsound = RunWithStripSearch(
        stricter, 4,
        "plan 1 is unsound: pane 1: waste at x 300 to 500, y 480 to 500 is 200 x 20, "
        "less than the least waste 30\n$");
    EXPECT_EQ(unsound, "");
}

INSTANTIATE_TEST_SUITE_P(
    RuleErrors, CliFailure,
    ::testing::Values(
        FailureCase{"OneStage", "solve " + Fixture("two-halves.txt") + " --stages 1", 2,
                    "the stage count must be a whole number from 2 to 254, or 0 for any "
                    "number: 1"},
        FailureCase{"FirstCutAskew", "solve " + Fixture("two-halves.txt") + " --first-cut diagonal",
                    2, "the first cut must be vertical, horizontal or any: diagonal"},
        FailureCase{"StripWidthsCrossed",
                    "solve " + Fixture("two-halves.txt") + " --strip-width 200 100", 2,
                    "the strip widths must be two numbers of 0 or more, the largest not below "
                    "the least (0 for no largest): 200 100"},
        FailureCase{"StripWidthMissing",
                    "solve " + Fixture("two-halves.txt") + " --strip-width 200", 2,
                    "--strip-width needs the least and the largest width"},
        FailureCase{"NegativeWaste", "solve " + Fixture("two-halves.txt") + " --min-waste -1", 2,
                    "the least waste must be a number of 0 or more: -1"},
        FailureCase{"CutDistanceNotANumber",
                    "solve " + Fixture("two-halves.txt") + " --min-cut-distance far", 2,
                    "the least distance between cuts must be a number of 0 or more: far"},
        FailureCase{"RankedWithRules",
                    "solve " + Fixture("two-halves.txt") + " --trim-cut --mode ranked", 2,
                    "two-halves.txt: the ranked mode knows no cutting table's rules; this job "
                    "has them"},
        FailureCase{"PartWiderThanEveryStrip",
                    "solve " + Fixture("two-halves.txt") + " --strip-width 10 40", 1,
                    "two-halves.txt: Part 1 is wider than the largest strip width of 40, and it "
                    "may not be turned"}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
