// lumisect-cli: the optimizer from the command line, with the program's own file rules.
#include "app/PartListFile.h"
#include "cli/CliReport.h"
#include "optimizer/JobFill.h"
#include "optimizer/Optimizer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace lumisect;

constexpr int kExitJobFailed = 1;
constexpr int kExitUsage = 2;

// The main pane a file without a readable main pane line falls back to, as in the program.
constexpr float kDefaultMainWidth = 1000;
constexpr float kDefaultMainHeight = 1000;

constexpr const char* kUsage =
    "Usage: lumisect-cli solve FILE [--saw WIDTH] [--threads N] [--json]\n"
    "       lumisect-cli --help\n"
    "\n"
    "Reads a part list file (first line \"lumisect definition file\", then the main pane\n"
    "\"WIDTH HEIGHT\", then one part a line \"WIDTH HEIGHT FLAG\", FLAG 1 if the part may be\n"
    "turned), runs the same calculation as the Calculate command and prints the best plans:\n"
    "those with the fewest main panes and then the fewest significant scraps.\n"
    "\n"
    "  --saw WIDTH    width lost at every cut (default 0)\n"
    "  --threads N    search on N threads (default: every hardware thread); 1 searches on one\n"
    "                 thread alone; the plans are the same for every N\n"
    "  --json         print every plan as JSON instead of a readable summary of the best one\n"
    "\n"
    "Exit status: 0 on success, 1 when the file cannot be read or the job cannot be solved,\n"
    "2 on a usage error.\n";

struct Options {
    std::string file;
    float sawWidth = 0;
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    bool json = false;
};

int Fail(int code, const std::string& message) {
    std::fprintf(stderr, "lumisect-cli: %s\n", message.c_str());
    return code;
}

// Returns an empty string on success, else the usage error.
std::string ParseArguments(int argc, char** argv, Options& options) {
    if (argc < 2 || std::string_view(argv[1]) != "solve") {
        return "expected the command 'solve' (see --help)";
    }
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--json") {
            options.json = true;
        } else if (arg == "--saw") {
            if (i + 1 >= argc) {
                return "--saw needs a width";
            }
            const std::string_view text = argv[++i];
            float saw = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), saw);
            if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(saw) ||
                saw < 0) {
                return "the saw width must be a number of 0 or more: " + std::string(text);
            }
            options.sawWidth = saw;
        } else if (arg == "--threads") {
            if (i + 1 >= argc) {
                return "--threads needs a count";
            }
            const std::string_view text = argv[++i];
            unsigned threads = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), threads);
            if (ec != std::errc() || end != text.data() + text.size() || threads == 0 ||
                threads > 1024) {
                return "the thread count must be a whole number from 1 to 1024: " +
                       std::string(text);
            }
            options.threads = threads;
        } else if (!arg.empty() && arg.front() == '-') {
            return "unknown option " + std::string(arg);
        } else if (options.file.empty()) {
            options.file = arg;
        } else {
            return "more than one file given";
        }
    }
    if (options.file.empty()) {
        return "no part list file given";
    }
    return {};
}

int Solve(const Options& options) {
    const PartListReadResult read =
        ReadPartListFile(options.file, kDefaultMainWidth, kDefaultMainHeight);
    if (read.error != PartListError::None) {
        return Fail(kExitJobFailed,
                    options.file + ": " + std::string(PartListErrorText(read.error)));
    }
    if (read.content.parts.empty()) {
        return Fail(kExitJobFailed, options.file + ": the part list is empty");
    }

    std::vector<PartRow> rows;
    rows.reserve(read.content.parts.size());
    for (const PartListEntry& entry : read.content.parts) {
        rows.push_back(PartRow{entry.width, entry.height, entry.rotationAllowed ? "Yes" : "No"});
    }
    CuttingJob job;
    job.mainWidth = read.content.mainWidth;
    job.mainHeight = read.content.mainHeight;
    OptimizerState state;
    if (FillJob(rows, options.sawWidth, job, state).status != FillStatus::Filled) {
        return Fail(kExitJobFailed,
                    options.file + ": more than " + std::to_string(kMaxParts) + " parts");
    }
    const std::vector<Part> partsInListOrder = state.allParts;

    SolutionList solutions;
    Optimizer optimizer(job, state, solutions);
    optimizer.SetThreadCount(options.threads);
    optimizer.SortPartsByArea();
    if (optimizer.RunOptimizer() != OptimizerOutcome::Completed) {
        return Fail(kExitJobFailed, options.file + ": " + kTooManyPanesText);
    }

    const CalculationReport report{job, state, solutions, partsInListOrder};
    const std::string text = options.json ? FormatJson(report) : FormatSummary(report);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : Fail(kExitJobFailed, "cannot write the output");
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    Options options;
    const std::string error = ParseArguments(argc, argv, options);
    if (!error.empty()) {
        return Fail(kExitUsage, error);
    }
    return Solve(options);
}
