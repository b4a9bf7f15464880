/*
 * Turns the arguments of one run into an exit status: ParseArguments fills an Options, Solve
 * builds a CuttingJob from it and from the input files, RunWatched lets the search fill the
 * solution list, and the plans then go out as files, JSON or a summary. Solve returns at the first
 * step that fails, mostly through Fail, which prints the reason and hands the status back. The
 * results go to stdout through one OutputWriter, whose Finish has the last word on whether they
 * arrived. Warnings, errors and the live progress line go to stderr, so JSON on stdout is never
 * mixed with them.
 */
#include "cli/CommandLine.h"

#include "cli/CliReport.h"
#include "partlist/PartListCells.h"
#include "partlist/PartListCsv.h"
#include "partlist/StockFile.h"
#ifdef LUMISECT_HAVE_EXPORT
#include "export/PlanExport.h"
#endif
#include "measure/DimensionText.h"
#include "optimizer/JobFill.h"
#include "optimizer/PlanCheck.h"
#include "optimizer/SearchThreads.h"
#include "optimizer/TimeLimit.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace lumisect {
namespace {

// The numbers are visible to whoever starts the program, and the last paragraph of kUsage spells
// them out, so a change here needs the same change there. 0 is left for success.
constexpr int kExitJobFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitStopped = 3;
constexpr int kExitUnsound = 4;
constexpr int kExitUnplaced = 5;
constexpr int kExitCannotWrite = 6;

// The main pane a file without a readable main pane line falls back to, as in the program.
constexpr float kDefaultMainWidth = 1000;
// With the width above, this is also the pane of a CSV file read without --pane, the 1000 x 1000
// that kUsage promises.
constexpr float kDefaultMainHeight = 1000;

// The defaults and limits named in this text are typed in by hand. The 512 megabytes of
// --memory-limit, for one, is not derived from kDefaultMemoryLimit, so the text has to be changed
// along with the constants.
constexpr const char* kUsage =
    "Usage: lumisect-cli solve FILE [--saw WIDTH] [--threads N] [--json] [--progress]\n"
    "                          [--time-limit SECONDS] [--mode ranked|fewest-panes]\n"
    "                          [--seed N] [--iterations N] [--check]\n"
    "                          [--details] [--pdf FILE] [--svg DIR] [--fractional]\n"
    "                          [--pane WIDTH HEIGHT] [--memory-limit MB]\n"
    "                          [--stock STOCK] [--keep-offcuts W H] [--offcuts-out FILE]\n"
    "                          [--stages N] [--first-cut vertical|horizontal|any]\n"
    "                          [--trim-cut] [--strip-width MIN MAX]\n"
    "                          [--min-cut-distance D] [--min-waste D] [--sheets-in-order]\n"
    "       lumisect-cli --help\n"
    "\n"
    "Reads a part list file (first line \"lumisect definition file\", then the main pane\n"
    "\"WIDTH HEIGHT\", then one part a line \"WIDTH HEIGHT FLAG\", FLAG 1 if the part may be\n"
    "turned), runs the same calculation as the Calculate command and prints the best plans:\n"
    "those with the fewest main panes and then the fewest significant scraps.\n"
    "A FILE ending in .csv is read as a spreadsheet's part list: a header row naming the\n"
    "columns width, height and, if wanted, quantity and rotation (yes or no).\n"
    "\n"
    "  --pane WIDTH HEIGHT\n"
    "                 the main pane (a CSV file has none; without it 1000 x 1000, raised to\n"
    "                 the largest part); for CSV files only, a part list file has its own\n"
    "  --stock STOCK  cut the parts from the sheets of a stock file (first line \"lumisect\n"
    "                 stock file\", then a kind a line: width, height, quantity or -, cost,\n"
    "                 offcut 0 or 1, the trims left, right, top and bottom, then its id) or\n"
    "                 of a CSV file with the columns Id, Width, Height, Quantity, Cost,\n"
    "                 Offcut, TrimLeft, TrimRight, TrimTop, TrimBottom (a blank quantity is\n"
    "                 unlimited, a blank cost the sheet's area, 0 for an offcut); it\n"
    "                 replaces the main pane, and a part list's own stock lines. With\n"
    "                 several kinds or a limited quantity the least-cost mode runs\n"
    "  --keep-offcuts W H\n"
    "                 every leftover at least W x H (either way round) is a new offcut,\n"
    "                 listed with the plan; plans of equal cost with fewer, larger offcuts\n"
    "                 come first\n"
    "  --offcuts-out FILE\n"
    "                 write the best plan's new offcuts as a stock file (offcuts, quantity\n"
    "                 1, cost 0) that a later job can read with --stock\n"
    "  --stages N     a cutting table's rules, each off unless given: cut in at most N\n"
    "                 stages (2, 3 or more; 0 for any number): stage 1 cuts the whole sheet\n"
    "                 into strips, stage 2 each strip across, stage 3 each of those pieces\n"
    "  --first-cut vertical|horizontal|any\n"
    "                 the direction of stage 1 on every sheet (any: either, sheet by sheet)\n"
    "  --trim-cut     one cut more after the last stage, which only separates one part\n"
    "                 from waste\n"
    "  --strip-width MIN MAX\n"
    "                 a strip of stage 1 at least MIN wide unless it is waste, at most MAX\n"
    "                 unless it is the last sheet's residual (MAX 0 for no limit)\n"
    "  --min-cut-distance D\n"
    "                 two consecutive cuts of stage 2 at least D apart, unless the piece\n"
    "                 between them is waste\n"
    "  --min-waste D  every piece of waste at least D wide and high (the minimum break-off\n"
    "                 width)\n"
    "  --sheets-in-order\n"
    "                 cut the sheets in the stock's order, every one whole but the last, whose\n"
    "                 part beyond its last stage-1 cut is a residual that costs nothing\n"
    "                 With any of these, flaws in the stock file or stacks in the part list,\n"
    "                 the least-cost mode runs and the ranked mode cannot be asked for; every\n"
    "                 plan carries its own cut tree (its stages in --details and --json)\n"
    "  --saw WIDTH    width lost at every cut (default 0)\n"
    "  --threads N    search on N threads, at most as many as the hardware runs at once\n"
    "                 (the default); 1 searches on one thread alone; the ranked mode's plans\n"
    "                 are the same for every N\n"
    "  --json         print every plan as JSON instead of a readable summary of the best one\n"
    "  --progress     show a live line on stderr (the stage, nodes searched, the best panes\n"
    "                 and significant scraps so far, the time); on by default when stderr\n"
    "                 is a terminal\n"
    "  --time-limit SECONDS\n"
    "                 stop the search after that time; no plan is reported then in ranked\n"
    "                 mode, the best plan so far in fewest-panes mode. A limit above 1e9\n"
    "                 seconds (some 31 years) counts as 1e9\n"
    "  --mode MODE    ranked (the default): the staged search, which ranks every equally good\n"
    "                 plan it finds and prints them all; its pane count is not proven the\n"
    "                 least, and on long lists fewest-panes often needs fewer (exact, its\n"
    "                 earlier name, is still read);\n"
    "                 fewest-panes: the whole list at once, improving one plan until the\n"
    "                 time limit (10 seconds unless given), the iteration limit, or a plan\n"
    "                 whose pane count a lower bound proves optimal; with a stock list it is\n"
    "                 the least-cost mode (least-cost is its other name): it chooses the\n"
    "                 kind of every sheet and keeps to the quantities, and the ranked mode\n"
    "                 cannot be asked for\n"
    "  --memory-limit MB\n"
    "                 the most memory a ranked run may take, in megabytes (default 512):\n"
    "                 the equally good plans take what the search's own budgets leave; a\n"
    "                 list that reaches it keeps the plans that rank first, and a note on\n"
    "                 stderr (and in the summary) says so\n"
    "  --seed N       the fewest-panes mode's random choices (default 1)\n"
    "  --iterations N the fewest-panes mode's improvement steps per thread; with a seed the\n"
    "                 plan is then the same on every run with as many threads\n"
    "  --check        check every plan printed (all with --json, else the best) with the\n"
    "                 plan checker; an unsound plan is named on stderr and nothing printed\n"
    "  --details      add the cut trees and the yield figures: to the JSON of every plan\n"
    "                 (after the keys it has without), to the summary of the best plan\n"
    "  --pdf FILE     write the best plan as a PDF: each main pane on a page of its own,\n"
    "                 drawn to scale with its parts, scraps and numbered cuts, then the part\n"
    "                 table and the totals\n"
    "  --svg DIR      write the same drawing of each main pane as DIR/pane-1.svg, ..., and\n"
    "                 remove the pane-N.svg files of an earlier plan with more panes (other\n"
    "                 files stay)\n"
    "                 Both: each file is written under a name of its own beside it and takes\n"
    "                 its place only when whole: a failed write leaves the earlier file, if\n"
    "                 any, as it was. A FILE that is a device (/dev/stdout) is written\n"
    "                 directly.\n"
    "  --fractional   read and show the sizes in fractional inches (12\" 3/4) as the program\n"
    "                 does in that display format, not as decimal numbers\n"
    "\n"
    "Exit status: 0 on success, 1 when the file cannot be read or the job cannot be solved,\n"
    "2 on a usage error, 3 when the time limit stopped the search, 4 when --check finds a plan\n"
    "unsound, 5 when the stock runs out before every part is placed (the plan is printed, the\n"
    "parts left out named), 6 when the output, the PDF, an SVG file or the offcut file cannot\n"
    "be written.\n";

// What the arguments ask for. The initial values are a run with no options at all, and an option
// given twice keeps its last value, since ParseArguments simply assigns again.
struct Options {
    std::string file;
    float sawWidth = 0;
    // One thread for each that the hardware runs at once; ParseArguments never lets --threads
    // raise it above that.
    unsigned threads = HardwareThreads();
    bool json = false;
    bool progress = false;
    // In the ranked mode RunWatched enforces this from outside the search; the fewest-panes mode
    // gets it with its SearchRun and keeps to it itself.
    double timeLimit = 0; // seconds; 0 for none
    // Exact is the value behind the mode that the command line calls ranked.
    SearchMode mode = SearchMode::Exact;
    std::uint64_t seed = 1;
    std::uint64_t iterations = 0;                  // 0 for no limit
    // Given in megabytes on the command line but held in bytes from ParseArguments on.
    std::size_t memoryLimit = kDefaultMemoryLimit; // bytes
    bool check = false;                            // run the plan checker on every plan printed
    bool details = false;                          // the cut trees and figures too
    std::string pdfFile;   // where to write the best plan's PDF; empty for none
    std::string svgFolder; // where to write its panes' SVG; empty for none
    DimensionFormat format = DimensionFormat::Decimal;
    // A flag of its own, because ParseArguments has to refuse --pane for a part list file, and
    // ReadCsvJob has to choose between these sides and the default pane.
    bool paneGiven = false; // --pane: the main pane below, not the file's
    float paneWidth = 0;
    float paneHeight = 0;
    // Tells a ranked mode that was asked for from one that is only the default. For a job the
    // ranked mode cannot handle, Solve refuses the first and quietly switches the second to the
    // least-cost search.
    bool modeGiven = false; // --mode was given
    std::string stockFile;  // --stock; empty for the main pane or the file's own stock
    OffcutSize keepOffcuts; // --keep-offcuts; 0 x 0 for none
    std::string offcutsOut; // --offcuts-out; empty for none
    // Filled by ParseTableRule and passed on to the job in its settings; whether the job then has
    // table rules decides in Solve which search may run.
    TableRules table;       // --stages and the other rules of the cutting table
};

#ifdef LUMISECT_HAVE_EXPORT
// A constant next to the conditional include, so that ParseArguments can refuse --pdf and --svg
// with a message of their own instead of calling them unknown options.
constexpr bool kExportBuiltIn = true;
#else
constexpr bool kExportBuiltIn = false;
#endif

// A main pane side as --pane gives it: a decimal number above 0, held as a float.
bool ParsePaneSide(std::string_view text, float& side) {
    const ScannedNumber<double> scanned = ScanDouble(text);
    side = static_cast<float>(scanned.value);
    // The whole text must be the number, so "12x" and an empty text fail. The range is tested
    // after the narrowing to float: 1e39 is a fine double but infinite as a float, and 1e-60
    // becomes 0, so both are refused. The side is written even when the result is false, so a
    // caller must not use it then. The sides of --keep-offcuts are read here as well.
    return scanned.length != 0 && scanned.length == text.size() && std::isfinite(side) && side > 0;
}

// A memory limit of more megabytes than this is no limit (a million gigabytes).
constexpr std::uint64_t kMostMegabytes = std::uint64_t{1} << 30;

// This text and the next are what RunCommandLine prints for the two kinds of exception it catches.
constexpr const char* kNotEnoughMemoryText = "there is not enough memory";
constexpr const char* kCannotStartThreadText = "a thread of the search cannot be started";

// Reads a whole decimal number from 0 up; false if the text is something else.
bool ParseCount(std::string_view text, std::uint64_t& value) {
    // For an unsigned type from_chars takes neither a sign nor leading blanks, so "-1", "+5" and "
    // 5" all fail. "12x" stops before the x, which the comparison of the end catches, and a number
    // above 64 bits comes back as an error code. The value stays as it was when the text holds no
    // number or too large a one.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// A rule's length as its option gives it: a decimal number of 0 or more, held as a float.
bool ParseRuleLength(std::string_view text, float& length) {
    const ScannedNumber<double> scanned = ScanDouble(text);
    // Without the addition a -0 would pass the test for 0 or more below and keep its sign.
    length = static_cast<float>(scanned.value) + 0.0f; // -0 is 0
    // Unlike ParsePaneSide this accepts 0, which is how a rule's length says that the rule is off.
    // The test is on the float again, so a number too large for a float is refused.
    return scanned.length != 0 && scanned.length == text.size() && std::isfinite(length) &&
           length >= 0;
}

// Reads the option of a cutting table's rule at argv[i], moving i past its values; false when
// the option is none of them, else the usage error or empty.
bool ParseTableRule(int argc, char** argv, int& i, TableRules& table, std::string& error) {
    // True means only that the option was recognised, so a bad value also returns true, with the
    // error set; the caller has to look at both. A table field may already hold the refused value
    // by then, which does no harm as long as the caller gives up on an error.
    const std::string_view arg = argv[i];
    if (arg == "--trim-cut") {
        table.trimCut = true;
    } else if (arg == "--sheets-in-order") {
        table.stockInOrder = true;
    } else if (arg == "--stages") {
        // The value is looked for before i moves, so that argv is not read past its end. The
        // options with two values test i + 2 in the same way.
        if (i + 1 >= argc) {
            error = "--stages needs a count";
            return true;
        }
        const std::string_view text = argv[++i];
        std::uint64_t stages = 0;
        // The comparison is made in 64 bits, before the cast to int further down: 4294967298 would
        // turn into 2 if it were cast first. 1 is refused by name because ParseCount accepts it,
        // while 0 passes and means any number of stages.
        if (!ParseCount(text, stages) || stages == 1 ||
            stages > static_cast<std::uint64_t>(kMaxStages)) {
            error = "the stage count must be a whole number from 2 to " +
                    std::to_string(kMaxStages) + ", or 0 for any number: " + std::string(text);
            return true;
        }
        table.stages = static_cast<int>(stages);
    } else if (arg == "--first-cut") {
        if (i + 1 >= argc) {
            error = "--first-cut needs vertical, horizontal or any";
            return true;
        }
        const std::string_view text = argv[++i];
        if (text == "vertical") {
            table.firstCut = FirstCut::Vertical;
        } else if (text == "horizontal") {
            table.firstCut = FirstCut::Horizontal;
        } else if (text == "any") {
            table.firstCut = FirstCut::Any;
        } else {
            error = "the first cut must be vertical, horizontal or any: " + std::string(text);
        }
    } else if (arg == "--strip-width") {
        if (i + 2 >= argc) {
            error = "--strip-width needs the least and the largest width";
            return true;
        }
        const std::string_view least = argv[++i];
        const std::string_view largest = argv[++i];
        // The largest width is compared with the least only when it is above 0, because 0 stands
        // for no limit. So "100 0" is accepted, "100 100" too, and "100 50" is refused.
        if (!ParseRuleLength(least, table.stripMin) || !ParseRuleLength(largest, table.stripMax) ||
            (table.stripMax > 0 && table.stripMax < table.stripMin)) {
            error = "the strip widths must be two numbers of 0 or more, the largest not below "
                    "the least (0 for no largest): " +
                    std::string(least) + " " + std::string(largest);
        }
    } else if (arg == "--min-cut-distance" || arg == "--min-waste") {
        if (i + 1 >= argc) {
            error = std::string(arg) + " needs a length";
            return true;
        }
        const std::string_view text = argv[++i];
        // Both options take a single length under the same rules, so the reference picks the field
        // and the rest of the branch is shared.
        float& length = arg == "--min-waste" ? table.minWaste : table.minCutDistance;
        if (!ParseRuleLength(text, length)) {
            error = std::string(arg == "--min-waste" ? "the least waste"
                                                     : "the least distance between cuts") +
                    " must be a number of 0 or more: " + std::string(text);
        }
    } else {
        // Reached only when the argument is none of the rules, with i and the table untouched, so
        // that ParseArguments can go on to test it against its remaining options.
        return false;
    }
    return true;
}

// The text with its control characters written out ("\n", "\x1b"), so that a message that
// names a file keeps to one line whatever the name holds.
std::string Escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // A plain char may be signed, and then the bytes of a UTF-8 name would be negative and
        // count as less than 0x20. Taken as unsigned they are 0x80 or more and pass through
        // unchanged.
        const auto code = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (code < 0x20 || code == 0x7f) {
            // Room enough: the codes that get here are below 0x80, so the text is a backslash, an
            // x, two digits and the closing null.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(code));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

// One line on stderr.
int Fail(int code, const std::string& message) {
    // The whole message is escaped here, so callers put file names into it as they are; escaping
    // them beforehand would write their control characters out too early. The code is handed back
    // so that a caller can print and leave in one return statement.
    std::fprintf(stderr, "lumisect-cli: %s\n", Escaped(message).c_str());
    return code;
}

// Writes to stdout, every piece checked, and keeps why the first failed write failed.
class OutputWriter {
public:
    bool Write(std::string_view text) {
        // After one failure nothing more is written, so the output does not go on with a gap in
        // it, and the reason kept is the first one.
        if (!m_failure.empty()) {
            return false;
        }
        // Cleared first because a failed write need not set errno; Failed would otherwise report
        // an error left over from some earlier call.
        errno = 0;
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) {
            Failed();
            return false;
        }
        return true;
    }
    // Flushes what the stream still holds; 0, or the exit status after the message.
    int Finish() {
        errno = 0;
        // A write may only have reached the stream's buffer, so a full disk can show up as late as
        // this flush. That is why every way of printing has to end with Finish, and why its
        // result, not that of Write, decides the exit status.
        if (m_failure.empty() && (std::fflush(stdout) != 0 || std::ferror(stdout) != 0)) {
            Failed();
        }
        return m_failure.empty() ? 0
                                 : Fail(kExitCannotWrite, "cannot write the output: " + m_failure);
    }

private:
    // Has to run right after the failed call, before anything else changes errno. The fixed text
    // covers an errno of 0, so that m_failure is not left empty after a failure.
    void Failed() { m_failure = errno != 0 ? std::strerror(errno) : "the write failed"; }
    // Empty as long as nothing has failed; Write and Finish use that as their test.
    std::string m_failure;
};

// Returns an empty string on success, else the usage error.
std::string ParseArguments(int argc, char** argv, Options& options) {
    // The count is tested first, so argv[1] is read only when it exists. A request for help does
    // not get this far, as RunCommandLine answers it before parsing.
    if (argc < 2 || std::string_view(argv[1]) != "solve") {
        return "expected the command 'solve' (see --help)";
    }
    // Each branch that takes a value moves i onto it, so the loop's own step goes on to the next
    // option. A value is taken whatever it looks like, even when it starts with a dash, and it is
    // then up to the branch to refuse it.
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--json") {
            options.json = true;
        } else if (arg == "--progress") {
            options.progress = true;
        } else if (arg == "--check") {
            options.check = true;
        } else if (arg == "--details") {
            options.details = true;
        } else if (arg == "--fractional") {
            options.format = DimensionFormat::Fractional;
        } else if (arg == "--pdf" || arg == "--svg") {
            // Tested before the value is looked at, so a build without the export says so even
            // when the file name is missing as well.
            if (!kExportBuiltIn) {
                return std::string(arg) +
                       " is not built in: this lumisect-cli was built without cairo";
            }
            // An empty name is refused here because an empty pdfFile or svgFolder means that none
            // was asked for, and the option would be dropped without a word.
            if (i + 1 >= argc || std::string_view(argv[i + 1]).empty()) {
                return std::string(arg) + (arg == "--pdf" ? " needs a file" : " needs a folder");
            }
            (arg == "--pdf" ? options.pdfFile : options.svgFolder) = argv[++i];
        } else if (arg == "--time-limit") {
            if (i + 1 >= argc) {
                return "--time-limit needs a number of seconds";
            }
            const std::string_view text = argv[++i];
            double seconds = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
            // from_chars also reads "inf" and "nan". A nan would slip through the comparison with
            // 0, so the test for a finite number has to stand beside it.
            if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(seconds) ||
                seconds <= 0) {
                return "the time limit must be a number of seconds above 0: " + std::string(text);
            }
            options.timeLimit = seconds;
        } else if (arg == "--mode") {
            if (i + 1 >= argc) {
                return "--mode needs ranked, fewest-panes or least-cost";
            }
            const std::string_view text = argv[++i];
            // "exact" is the mode's earlier name, still read.
            if (text == "ranked" || text == "exact") {
                options.mode = SearchMode::Exact;
            } else if (text == "fewest-panes" || text == "least-cost") {
                options.mode = SearchMode::FewestPanes;
            } else {
                return "the mode must be ranked, fewest-panes or least-cost: " + std::string(text);
            }
            // Set for ranked too, although that is the default, since Solve has to know that it
            // was asked for.
            options.modeGiven = true;
        } else if (arg == "--seed" || arg == "--iterations") {
            if (i + 1 >= argc) {
                return std::string(arg) + " needs a whole number";
            }
            const std::string_view text = argv[++i];
            std::uint64_t value = 0;
            // 0 is a seed like any other, but as an iteration count it would mean no limit in
            // Options, so it is refused there.
            if (!ParseCount(text, value) || (arg == "--iterations" && value == 0)) {
                return std::string(arg == "--seed"
                                       ? "the seed must be a whole number of 0 or more: "
                                       : "the iteration count must be a whole number "
                                         "above 0: ") +
                       std::string(text);
            }
            (arg == "--seed" ? options.seed : options.iterations) = value;
        } else if (arg == "--memory-limit") {
            if (i + 1 >= argc) {
                return "--memory-limit needs a number of megabytes";
            }
            const std::string_view text = argv[++i];
            std::uint64_t megabytes = 0;
            if (!ParseCount(text, megabytes) || megabytes == 0 || megabytes > kMostMegabytes) {
                return "the memory limit must be a whole number of megabytes from 1 to " +
                       std::to_string(kMostMegabytes) + ": " + std::string(text);
            }
            // The upper bound tested above keeps the result at 2 to the 50th or less, which a
            // 64-bit size holds without overflow. For example, 512 megabytes become 536870912
            // bytes.
            options.memoryLimit = static_cast<std::size_t>(megabytes) << 20;
        } else if (arg == "--stock" || arg == "--offcuts-out") {
            if (i + 1 >= argc) {
                return std::string(arg) + " needs a file";
            }
            (arg == "--stock" ? options.stockFile : options.offcutsOut) = argv[++i];
        } else if (arg == "--keep-offcuts") {
            if (i + 2 >= argc) {
                return "--keep-offcuts needs a width and a height";
            }
            const std::string_view width = argv[++i];
            const std::string_view height = argv[++i];
            // Both sides must be above 0, so the 0 x 0 that stands for keeping nothing can only be
            // the default, not something given.
            if (!ParsePaneSide(width, options.keepOffcuts.width) ||
                !ParsePaneSide(height, options.keepOffcuts.height)) {
                return "the least offcut must be two numbers above 0: " + std::string(width) + " " +
                       std::string(height);
            }
        } else if (arg == "--pane") {
            if (i + 2 >= argc) {
                return "--pane needs a width and a height";
            }
            const std::string_view width = argv[++i];
            const std::string_view height = argv[++i];
            if (!ParsePaneSide(width, options.paneWidth) ||
                !ParsePaneSide(height, options.paneHeight)) {
                return "the main pane must be two numbers above 0: " + std::string(width) + " " +
                       std::string(height);
            }
            // Set only once both sides have been read, so the flag implies two finite sides above
            // 0.
            options.paneGiven = true;
        } else if (arg == "--saw") {
            if (i + 1 >= argc) {
                return "--saw needs a width";
            }
            const std::string_view text = argv[++i];
            // Read as the saw width field is: the decimal conversion, then held as a float, so
            // that a width too small for a float is 0 as there.
            const ScannedNumber<double> scanned = ScanDouble(text);
            const auto saw = static_cast<float>(scanned.value);
            if (scanned.length == 0 || scanned.length != text.size() || !std::isfinite(saw) ||
                saw < 0) {
                return "the saw width must be a number of 0 or more: " + std::string(text);
            }
            options.sawWidth = saw + 0.0f; // -0 is 0
        } else if (std::string error; ParseTableRule(argc, argv, i, options.table, error)) {
            // ParseTableRule has recognised the option and moved i past its values. An empty error
            // means that the rule is stored and the loop can go on.
            if (!error.empty()) {
                return error;
            }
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
            // A count above what the hardware runs at once is lowered without a message: --threads
            // 64 on a machine with 8 gives 8. A fewest-panes plan repeated with a seed therefore
            // depends on the machine as well as on the number given.
            options.threads = std::min(threads, HardwareThreads());
        } else if (!arg.empty() && arg.front() == '-') {
            // This comes after all the known options, and it means that a part list whose name
            // starts with a dash has to be given with a path, such as "./-list.txt".
            return "unknown option " + std::string(arg);
        } else if (options.file.empty()) {
            // An empty argument also ends up here and leaves the name empty, so the test after the
            // loop reports it as no file given.
            options.file = arg;
        } else {
            return "more than one file given";
        }
    }
    if (options.file.empty()) {
        return "no part list file given";
    }
    // Options may come in any order, before or after the file, so whatever depends on two of them
    // is tested only when all have been read.
    if (options.paneGiven && !IsCsvPath(options.file)) {
        return "--pane is for CSV files: a part list file has its own main pane";
    }
    if (!options.offcutsOut.empty() && !options.keepOffcuts.KeepsAny()) {
        return "--offcuts-out needs --keep-offcuts: without a least size no leftover is kept";
    }
    return {};
}

// "12,345,678"
std::string Grouped(std::uint64_t n) {
    const std::string digits = std::to_string(n);
    std::string grouped;
    // A comma goes in where the digits still to come are a multiple of three. Of the eight digits
    // of 12345678 that is so at i = 2, with six left, and at i = 5, with three left. The test for
    // i above 0 keeps "123" from starting with a comma.
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped += ',';
        }
        grouped += digits[i];
    }
    return grouped;
}

std::string ScrapCount(int scraps) {
    return std::to_string(scraps) + (scraps == 1 ? " significant scrap" : " significant scraps");
}

// "best 5 panes (lower bound 4, found at 0.31 s)"
std::string FewestPanesProgress(const SearchProgress& progress) {
    // The counters are loaded one at a time while the search may be changing them, so one line can
    // mix values of slightly different moments. That is good enough for a display, but nothing
    // should be decided from it.
    std::string line = Grouped(progress.searchCalls.load()) + " steps, best ";
    const int panes = progress.bestPanes.load();
    // 0 panes stands for no plan yet; the bound and the time are left out then, as they would
    // describe a plan that does not exist.
    if (panes == 0) {
        return line + "none yet";
    }
    char found[96];
    std::snprintf(found, sizeof found, "%d %s (lower bound %d, found at %.2f s)", panes,
                  panes == 1 ? "pane" : "panes", progress.lowerBound.load(),
                  static_cast<double>(progress.bestFoundMilliseconds.load()) / 1000);
    // The time is kept in milliseconds and shown in seconds, so 310 appears as 0.31 s.
    return line + found;
}

// Draws the progress over the line drawn before: the carriage return goes back to its start, and
// the escape sequence clears what a longer earlier text would leave at its end. No newline is
// written, so whoever prints to stderr next has to clear the line first, as RunWatched does. The
// clock counts minutes without turning them into hours: 125 seconds are 02:05 and 3725 seconds are
// 62:05.
void ShowProgress(const SearchProgress& progress, std::chrono::steady_clock::duration elapsed,
                  SearchMode mode = SearchMode::Exact) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    if (mode == SearchMode::FewestPanes) {
        char clock[32];
        std::snprintf(clock, sizeof clock, ", %02lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
        const std::string line = "fewest panes, " + FewestPanesProgress(progress) + clock;
        std::fprintf(stderr, "\r%s\x1b[K", line.c_str());
        std::fflush(stderr);
        return;
    }
    std::string line = "stage " + std::to_string(progress.stage.load()) + " of " +
                       std::to_string(progress.stageCount.load()) + ", " +
                       Grouped(progress.searchCalls.load()) + " nodes, best ";
    const int panes = progress.bestPanes.load();
    // As in the fewest-panes line, 0 panes means that no plan has been found yet, and the scrap
    // count is not shown then.
    line += panes == 0 ? std::string("none yet")
                       : std::to_string(panes) + (panes == 1 ? " pane with " : " panes with ") +
                             ScrapCount(progress.bestScraps.load());
    char clock[32];
    std::snprintf(clock, sizeof clock, ", %02lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    line += clock;
    std::fprintf(stderr, "\r%s\x1b[K", line.c_str());
    std::fflush(stderr);
}

// Used both by EndStopped and by Solve, so a run that is cut off and one that ends just too late
// give the same message and status.
int ReportStopped(const Options& options) {
    return Fail(kExitStopped, options.file + ": stopped at the time limit; no plan is reported");
}

// Ends the process at once, with the search still running.
[[noreturn]] void EndStopped(const Options& options) {
    // _Exit is not bound to write out buffered streams, so stdout is flushed by hand before it.
    std::fflush(stdout);
    // A normal return or std::exit would destroy objects that the search thread is still using.
    // _Exit runs no destructors and no exit handlers, so the thread just ends with the process.
    std::_Exit(ReportStopped(options));
}

// Runs the search on a thread of its own, so that this one can show its progress and stop it
// at the time limit. A search that ends after the limit was stopped, whatever it came to: the
// limit decides, not when this thread happened to look.
// The fewest-panes mode keeps its time limit itself and reports its best plan at it.
OptimizerResult RunWatched(const SearchFunction& search, const Options& options,
                           const CuttingJob& job, OptimizerState& state, SolutionList& solutions) {
    using Clock = std::chrono::steady_clock;
    // A terminal on stderr turns the display on by itself; with stderr sent to a file it takes
    // --progress.
    const bool showProgress = options.progress || ::isatty(STDERR_FILENO) == 1;
    const bool fewest = options.mode == SearchMode::FewestPanes;
    // Only the ranked mode is cut off from here. Doing the same to the fewest-panes mode would
    // throw away the best plan it reports at its limit.
    const bool limited = options.timeLimit > 0 && !fewest;
    SearchRun run;
    run.mode = options.mode;
    run.threads = options.threads;
    run.memoryLimit = options.memoryLimit;
    run.timeLimit = options.timeLimit;
    run.iterationLimit = options.iterations;
    run.seed = options.seed;
    // With nothing to show and no limit to enforce the search runs on this thread, without a
    // watcher and without a progress object. From here on at least one of showProgress and limited
    // is true, and the wait below counts on that.
    if (!showProgress && !limited) {
        return RunSearch(search, run, job, state, solutions);
    }
    // All that the search thread refers to is declared before the worker, so it is destroyed after
    // it, also when this function is left by an exception.
    SearchProgress progress;
    run.progress = &progress;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    Clock::time_point endedAt;
    // Replaced by end when the search hands over a result; until then it says that there is none
    // to report.
    OptimizerResult outcome{OptimizerOutcome::Stopped, {}};

    const Clock::time_point start = Clock::now();
    // Worked out even when no limit applies, but looked at only when limited is true.
    const Clock::time_point deadline = TimeLimitDeadline(start, options.timeLimit);
    // The watch ends when the search does: with its result, or when it threw (the group ends
    // the watch then).
    const auto end = [&](OptimizerResult* result) {
        // Taken before the lock, so that time spent waiting for the mutex is not held against the
        // search when its end is compared with the deadline.
        const Clock::time_point now = Clock::now();
        {
            const std::lock_guard lock(mutex);
            if (result != nullptr) {
                outcome = std::move(*result);
            }
            // Written under the same lock as done, so the watching thread sees the result and the
            // time as soon as it sees the flag.
            endedAt = now;
            done = true;
        }
        // Sent after the lock is released, so that the thread it wakes does not at once have to
        // wait for the mutex.
        ended.notify_one();
    };
    SearchThreads worker([&] { end(nullptr); });
    worker.Start([&] {
        OptimizerResult result = RunSearch(search, run, job, state, solutions);
        end(&result);
    });
    constexpr auto kShowEvery = std::chrono::milliseconds(100);
    Clock::time_point nextShow = start + kShowEvery;
    {
        std::unique_lock lock(mutex);
        // The flag is tested under the lock before every wait, so a search that ends before the
        // first wait is not missed, and a wake-up without cause only goes round once more.
        while (!done) {
            // Sleeps until the next thing there is to do. Without a limit that is the next
            // display, with both it is the earlier of the two, and with a limit alone it is the
            // deadline, so a silent run is not woken ten times a second.
            ended.wait_until(lock, !limited       ? nextShow
                                   : showProgress ? std::min(nextShow, deadline)
                                                  : deadline);
            // A finished search leaves here even if the deadline has passed in the meantime;
            // whether it was in time is decided after the loop from endedAt.
            if (done) {
                break;
            }
            const Clock::time_point now = Clock::now();
            if (limited && now >= deadline) {
                // Time is up, and nothing the search might still bring is reported. A
                // parallel search would take tens of milliseconds more to give back what it
                // holds (hundreds of megabytes): the process ends without waiting for it.
                if (showProgress) {
                    // Clears the live line, so that the message does not start in the middle of
                    // it.
                    std::fputs("\r\x1b[K", stderr);
                }
                // Does not return. The mutex is still held, so a search that finishes at this very
                // moment waits in end and can no longer change the outcome.
                EndStopped(options);
            }
            if (showProgress && now >= nextShow) {
                // Writing to a terminal can be slow, and with the lock released a search that ends
                // meanwhile can record its result without waiting. The loop tests done again
                // before it sleeps, so that end is not overlooked.
                lock.unlock();
                ShowProgress(progress, now - start, options.mode);
                lock.lock();
                // Counted from this moment rather than from the display that was due, so a slow
                // terminal delays the next line instead of causing a burst of late ones.
                nextShow = now + kShowEvery;
            }
        }
    }
    // The solutions and the state are filled on the other thread, so the caller may read them only
    // after this.
    worker.Join();
    if (showProgress) {
        // The line as the search left it, so that a log of a short run has it too; a
        // terminal then clears it.
        ShowProgress(progress, endedAt - start, options.mode);
        std::fputs("\r\x1b[K", stderr);
    }
    // With a limit of 5 seconds, a search that ended at 5.001 may have set done before this thread
    // woke at 5.002. The loop then took the ordinary way out, and the result is turned into a
    // stopped one here. One that ended exactly on the deadline still counts.
    if (limited && endedAt > deadline) {
        outcome.outcome = OptimizerOutcome::Stopped;
    }
    return outcome;
}

// Writes the PDF and the SVG files asked for, of the best plan; the error text, or empty.
std::string Export([[maybe_unused]] const Options& options,
                   [[maybe_unused]] const CalculationReport& report,
                   [[maybe_unused]] const WorkedPlan* pBest) {
#ifdef LUMISECT_HAVE_EXPORT
    // Solve works the plan out only when the list has one, so a pBest that is not null also means
    // that the front of the list read below exists.
    if (pBest == nullptr || (options.pdfFile.empty() && options.svgFolder.empty())) {
        return {};
    }
    const ExportedPlan exported{report.job, report.solutions.front(), options.format, pBest};
    if (!options.pdfFile.empty()) {
        // The PDF comes first, and if it fails the SVG files are not attempted.
        std::string failed = WritePlanPdf(exported, options.pdfFile);
        if (!failed.empty()) {
            return failed;
        }
    }
    if (!options.svgFolder.empty()) {
        return WritePaneSvgs(exported, options.svgFolder);
    }
#endif
    return {};
}

// A CSV file read as the program's Open reads it, its parts under the main pane given (the
// job raises it to the largest part); the rows left out are named on stderr.
PartListReadResult ReadCsvJob(const Options& options, std::string& error) {
    const CsvReadResult csv = ReadPartListCsvFile(options.file);
    if (csv.error != PartListError::None) {
        // The CSV reader has a message of its own, so it is passed back beside the code; Solve
        // falls back on the general text of the code only when this is empty.
        error = CsvErrorMessage(csv);
        return {csv.error, {}};
    }
    const std::string skipped = CsvSkippedMessage(csv);
    if (!skipped.empty()) {
        // The rows left out do not stop the run. The notice goes to stderr, so the JSON on stdout
        // is not disturbed.
        std::fprintf(stderr, "lumisect-cli: %s: %s\n", Escaped(options.file).c_str(),
                     skipped.c_str());
    }
    // Only the pane and the parts are set and the rest keeps its defaults, so the stock for a CSV
    // job comes from --stock.
    PartListReadResult read;
    read.content.mainWidth = options.paneGiven ? options.paneWidth : kDefaultMainWidth;
    read.content.mainHeight = options.paneGiven ? options.paneHeight : kDefaultMainHeight;
    read.content.parts = csv.parts;
    return read;
}

// The new offcuts of a plan as a stock list a later job reads: offcuts, one of each, free.
std::vector<StockKind> OffcutStock(const CuttingJob& job, const Solution& plan) {
    std::vector<StockKind> kinds;
    std::size_t number = 0;
    for (const NewOffcut& offcut : NewOffcutsOf(job, plan)) {
        StockKind kind;
        // Raised before use, so the ids count from 1, in the order in which NewOffcutsOf gives the
        // offcuts.
        kind.id = NewOffcutId(++number);
        kind.width = offcut.width;
        kind.height = offcut.height;
        // The offcuts are not gathered by size: two of the same size become two kinds with one
        // sheet each, and each keeps an id of its own.
        kind.quantity = 1;
        kind.cost = 0;
        kind.offcut = true;
        kinds.push_back(kind);
    }
    return kinds;
}

// Carries out one calculation from reading the files to printing the plans and returns the exit
// status. The order matters: the job is filled before the mode is settled, because only the job
// tells whether it has table rules or a limited stock, and the plans are checked before anything
// is written. The PDF, SVG and offcut files come before the printed output, so when one of them
// fails nothing appears on stdout. May throw for lack of memory or of threads, which
// RunCommandLine turns into a message.
int Solve(const SearchFunction& search, const Options& options) {
    std::string error;
    const PartListReadResult read =
        IsCsvPath(options.file)
            ? ReadCsvJob(options, error)
            : ReadPartListFile(options.file, kDefaultMainWidth, kDefaultMainHeight);
    if (read.error != PartListError::None) {
        // ReadCsvJob has filled the error already; for a part list file only the code is known.
        if (error.empty()) {
            error = PartListErrorText(read.error);
        }
        return Fail(kExitJobFailed, options.file + ": " + error);
    }
    if (read.content.parts.empty()) {
        return Fail(kExitJobFailed, options.file + ": the part list is empty");
    }
    if (read.stacksLeftOut.count > 0) {
        std::fprintf(stderr, "lumisect-cli: %s: %s\n", Escaped(options.file).c_str(),
                     StackLeftOutMessage(read.stacksLeftOut).c_str());
    }

    // As Calculate after Open in decimal format: the sizes are those the fields and cells
    // show, "%g" texts of six significant digits.
    // With --fractional, as after Open in fractional format: the fractional-inch texts.
    const ShownPartList shown = ShowPartList(read.content, options.format);
    // Left empty when neither --stock nor the part list brings any stock; the main pane is then
    // what the parts are cut from.
    std::vector<StockKind> stock;
    if (!options.stockFile.empty()) {
        const StockReadResult stockRead = ReadStockFile(options.stockFile);
        if (stockRead.error != PartListError::None) {
            return Fail(kExitJobFailed,
                        options.stockFile + ": " + std::string(StockErrorMessage(stockRead)));
        }
        const std::string skipped = StockSkippedMessage(stockRead);
        if (!skipped.empty()) {
            std::fprintf(stderr, "lumisect-cli: %s: %s\n", Escaped(options.stockFile).c_str(),
                         skipped.c_str());
        }
        // Refused rather than passed on, because an empty list would quietly mean cutting from the
        // main pane instead of the stock that was asked for.
        if (stockRead.kinds.empty()) {
            return Fail(kExitJobFailed, options.stockFile + ": the stock list is empty");
        }
        stock = stockRead.kinds;
    } else {
        // Told only in this branch: with --stock the part list's own stock lines are not used, so
        // it does not matter which of them were left out.
        if (read.stockLeftOut.count > 0) {
            std::fprintf(stderr, "lumisect-cli: %s: %s\n", Escaped(options.file).c_str(),
                         StockLeftOutMessage(read.stockLeftOut).c_str());
        }
        stock = read.content.stock;
    }
    CuttingJob job;
    OptimizerState state;
    JobSettings settings{
        shown.mainWidth, shown.mainHeight, {options.sawWidth, options.keepOffcuts, options.table}};
    settings.stock = std::move(stock);
    const FillResult fill = FillJob(shown.rows, settings, job, state);
    // Handled apart from the other refusals because its text gives the limit, kMaxParts.
    if (fill.status == FillStatus::TooManyParts) {
        return Fail(kExitJobFailed,
                    options.file + ": more than " + std::to_string(kMaxParts) + " parts");
    }
    if (fill.status != FillStatus::Filled) {
        return Fail(kExitJobFailed, options.file + ": " + FillRefusalMessage(fill));
    }

    // Several kinds or a limited quantity: only the least-cost search chooses the sheets; a
    // cutting table's rules and stacks are kept by the least-cost search alone.
    Options run = options;
    // Tested before the kinds of stock, so a job with both table rules and a limited stock gets
    // the message about its rules.
    if (job.HasTableRules()) {
        if (options.modeGiven && options.mode == SearchMode::Exact) {
            return Fail(kExitUsage,
                        options.file + ": the ranked mode knows no cutting table's rules; this "
                                       "job has them (stages, strips, distances, waste, sheets "
                                       "in order, stacks or flaws): use --mode least-cost or leave "
                                       "--mode out");
        }
        // The switch also changes what --time-limit does: RunWatched no longer cuts the search
        // off, and the best plan found by then is reported.
        run.mode = SearchMode::FewestPanes;
    } else if (!job.HasOneUnlimitedKind()) {
        if (options.modeGiven && options.mode == SearchMode::Exact) {
            return Fail(kExitUsage, options.file +
                                        ": the ranked mode cuts one kind of sheet in unlimited "
                                        "supply; this stock has several kinds or a limited "
                                        "quantity: use --mode least-cost or leave --mode out");
        }
        run.mode = SearchMode::FewestPanes;
    }
    SolutionList solutions;
    const OptimizerResult result = RunWatched(search, run, job, state, solutions);
    const OptimizerOutcome outcome = result.outcome;
    if (outcome == OptimizerOutcome::Stopped) {
        return ReportStopped(options);
    }
    if (outcome != OptimizerOutcome::Completed) {
        return Fail(kExitJobFailed, options.file + ": " + kTooManyPanesText);
    }

    // Done before any file or output is written, so an unsound plan leaves no trace but the
    // message. Plan 1, the one that goes into the PDF, SVG and offcut files, is among those
    // checked in either form.
    if (options.check) {
        // The summary prints the best plan only, JSON every plan.
        const std::size_t printed =
            options.json ? solutions.size() : std::min<std::size_t>(1, solutions.size());
        for (std::size_t i = 0; i < printed; ++i) {
            // Stops at the first unsound plan and names it by its place in the list, counted from
            // 1.
            const PlanCheck verdict = CheckPlan(job, solutions[i]);
            if (!verdict.Sound()) {
                return Fail(kExitUnsound, options.file + ": plan " + std::to_string(i + 1) +
                                              " is unsound: " + verdict.reason);
            }
        }
    }
    // Holds references only, so job, state and solutions have to stay in place and unchanged until
    // the last output is written.
    const CalculationReport report{job, state, solutions};
    // The best plan's cut trees and figures, worked out once for the exports and the summary.
    std::optional<WorkedPlan> best;
    // JSON with details does not need this, since WriteJson works out the figures of each plan as
    // it gets to it. The test for an empty list comes first because front may not be called on
    // one.
    if (!solutions.empty() && (!options.pdfFile.empty() || !options.svgFolder.empty() ||
                               (options.details && !options.json))) {
        best.emplace(job, solutions.front(), options.format);
    }
    // Points into best, which lives until Solve returns; null when nobody needs the plan worked
    // out, or when there is none.
    const WorkedPlan* pBest = best ? &*best : nullptr;
    const std::string exportFailed = Export(options, report, pBest);
    if (!exportFailed.empty()) {
        return Fail(kExitCannotWrite, exportFailed);
    }
    // Without a plan no offcut file is written, and one from an earlier run is not touched from
    // here.
    if (!options.offcutsOut.empty() && !solutions.empty()) {
        if (WriteStockFile(options.offcutsOut, OffcutStock(job, solutions.front())) !=
            PartListError::None) {
            return Fail(kExitCannotWrite, "cannot write " + options.offcutsOut);
        }
    }
    // The plan is printed all the same; the status and a line on stderr say what is missing.
    const auto finish = [&](OutputWriter& output) {
        // A failed write outranks missing parts, since the plan has then not arrived. The parts
        // are named after the flush, so on a shared terminal the line follows the plan. Only the
        // best plan is looked at, also when JSON prints them all.
        const int status = output.Finish();
        if (status != 0 || solutions.empty() || solutions.front().unplaced.empty()) {
            return status;
        }
        const std::vector<std::int16_t>& unplaced = solutions.front().unplaced;
        std::string parts;
        // The list is built with separators between the numbers only, so two parts read "2 parts
        // are not placed (3, 7)".
        for (const std::int16_t order : unplaced) {
            if (!parts.empty()) {
                parts += ", ";
            }
            parts += std::to_string(order);
        }
        return Fail(kExitUnplaced, options.file +
                                       ": the stock runs out: " + std::to_string(unplaced.size()) +
                                       (unplaced.size() == 1 ? " part is" : " parts are") +
                                       " not placed (" + parts + ")");
    };
    const ReportOptions reportOptions{options.details, options.format};
    std::string note;
    if (result.plansCappedByMemory) {
        // The program's sentence, as a line of this one: "only the first ... (see ...)".
        note = PlansCappedText(solutions.size(), options.memoryLimit);
        // Adapts a full sentence to stand after a prefix: the first letter becomes small, and the
        // last character, the closing stop, gives way to a blank before the hint. The text must
        // therefore not be empty and must end in a character that can go. The cast is needed
        // because tolower is undefined for negative values.
        note.front() = static_cast<char>(std::tolower(static_cast<unsigned char>(note.front())));
        note.back() = ' ';
        note += "(see --memory-limit)";
        std::fprintf(stderr, "lumisect-cli: %s: %s\n", options.file.c_str(), note.c_str());
    }
    OutputWriter output;
    if (options.json) {
        // The returned false is not needed: the writer remembers why a piece failed, and Finish
        // reports it. Refusing the piece is what makes WriteJson stop early.
        WriteJson(report, reportOptions,
                  [&](std::string_view piece) { return output.Write(piece); });
        return finish(output);
    }
    // With a null pBest and details wanted, FormatSummary would work the plan out itself; handing
    // it over saves doing that twice.
    std::string text = FormatSummary(report, reportOptions, pBest);
    // Tests run.mode, so a search that Solve switched to is named in the summary even though
    // --mode was not given. A ranked run adds no such line.
    if ((job.HasStockList() || job.HasTableRules()) && run.mode == SearchMode::FewestPanes) {
        // One plain unlimited kind runs the fewest-panes search, whose bound is in sheets.
        const std::string bound = result.costLowerBound > 0
                                      ? FormatGeneral(result.costLowerBound, 12)
                                      : std::to_string(result.lowerBound) +
                                            (result.lowerBound == 1 ? " sheet" : " sheets");
        text += "Mode: least cost; " + std::to_string(state.bestPaneCount) +
                (state.bestPaneCount == 1 ? " sheet, cost " : " sheets, cost ") +
                FormatGeneral(solutions.empty() ? 0 : PlanCost(job, solutions.front()), 12) +
                (result.provenOptimal ? ", proven optimal (lower bound "
                                      : ", not proven optimal (lower bound ") +
                bound + ")\n";
    } else if (run.mode == SearchMode::FewestPanes) {
        text += "Mode: fewest panes; " + std::to_string(state.bestPaneCount) +
                (state.bestPaneCount == 1 ? " pane, " : " panes, ") +
                (result.provenOptimal ? "proven optimal (lower bound "
                                      : "not proven optimal (lower bound ") +
                std::to_string(result.lowerBound) + ")\n";
    }
    // With --json the note appears on stderr alone, as the JSON is finished before this point.
    if (!note.empty()) {
        text += "Note: " + note + "\n";
    }
    // As with the JSON, a failure here is kept by the writer and turned into the exit status by
    // finish.
    output.Write(text);
    return finish(output);
}

} // namespace

// Answers a request for help before anything is parsed, wherever it stands, so "solve --pdf
// --help" prints the help as well and mistakes in the other arguments do not matter. The help goes
// through OutputWriter like any result, so a failed write of it gives status 6. Otherwise it
// parses and solves, and turns running out of memory or threads into status 1. The search is
// passed in, so this code is not tied to one implementation of it.
int RunCommandLine(int argc, char** argv, const SearchFunction& search) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h") {
            OutputWriter output;
            output.Write(kUsage);
            return output.Finish();
        }
    }
    // Declared outside the try block, so the handlers can still name the file if parsing got as
    // far as reading it.
    Options options;
    // What a run can fail of: memory, or the threads its search starts. The message names
    // the file once it is known.
    const auto failed = [&](const char* text) {
        // Before the file is known the message is the bare text, without a colon after an empty
        // name.
        return Fail(kExitJobFailed, options.file.empty() ? text : options.file + ": " + text);
    };
    try {
        const std::string error = ParseArguments(argc, argv, options);
        if (!error.empty()) {
            return Fail(kExitUsage, error);
        }
        return Solve(search, options);
    } catch (const std::bad_alloc&) {
        // By now the objects of Solve have been destroyed and their memory given back, which
        // leaves room to put the message together.
        return failed(kNotEnoughMemoryText);
    } catch (const std::system_error&) {
        return failed(kCannotStartThreadText);
    }
}

} // namespace lumisect
