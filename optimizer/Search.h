// What a front end needs of the searches: which one to run, how, and how it ended.
//
// Optimize runs the staged exact search (optimizer/exact/) or the fewest-panes search
// (optimizer/fewest/) on a filled job; this header pulls in neither of them. A stock of
// several kinds or a limited quantity, and the fewest-panes mode on trimmed sheets, take the
// least-cost search (optimizer/fewest/LeastCost.h), which the fewest-panes mode names too.
#pragma once

#include "optimizer/CuttingJob.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace lumisect {

enum class OptimizerOutcome {
    Completed,    // the list holds the equally best plans, best first
    Stopped,      // a stop was requested; no stage was frozen or recorded after it
    TooManyPanes, // some stage cannot be completed within 255 main panes; the list is empty
};

// Counters of one run, for progress displays and benchmarks.
struct SearchStatistics {
    std::uint64_t searchCalls = 0;       // calls of SearchPlacements
    std::uint64_t storedSolutions = 0;   // plans copied into the list
    std::uint64_t rankedLeaves = 0;      // leaves of the best class ranked against the kept plans
    std::vector<std::size_t> stageSizes; // parts per stage, intermediate stages first
    std::uint64_t subtreesGivenAway = 0; // by a thread to idle ones, when searching on several
    std::uint64_t tasksCutShort = 0;     // ended by a thread whose leaves outgrew its share
    std::uint64_t repeatedLeaves = 0;    // not passed on: the same scrap areas as the leaf before
    std::uint64_t stagesInOrder = 0;  // stages that went on one task at a time (SequentialSwitch)
    std::uint64_t tasksSortedOut = 0; // kept only the leaves that change what a stage keeps
    std::uint64_t tasksSearchedAgain = 0; // their leaves sorted out against an outdated kept plan
    std::uint64_t situationsSkipped = 0;  // searched before, and no leaf below could count
    std::uint64_t situationsSkippedAsKept = 0; // searched before, and nothing below replaced
                                               // a plan kept with the same scrap areas
};

// Live figures of a running search, read by a progress display on another thread.
struct SearchProgress {
    std::atomic<std::uint64_t> searchCalls{0}; // published in steps of a few ten thousand
    std::atomic<int> stage{0};                 // the stage being solved, from 1
    std::atomic<int> stageCount{0};
    std::atomic<int> bestPanes{0};  // of the best plan of the stage so far; 0 before the first
    std::atomic<int> bestScraps{0}; // its significant scraps
    // The fewest-panes search only: its lower bound and when its best plan was found.
    std::atomic<int> lowerBound{0};
    std::atomic<std::int64_t> bestFoundMilliseconds{0};
    // The least-cost search only: the cost of its best plan (0 before the first) and the
    // proven lower bound on the cost.
    std::atomic<double> bestCost{0};
    std::atomic<double> costLowerBound{0};
};

// When a stage searched on several threads goes on one task at a time in depth-first order:
// once one thread has searched at least `fromNodes` nodes and more than `leavesPerNode` of
// them were leaves of the best class that had to be kept for the replay in order.
struct SequentialSwitch {
    double leavesPerNode = 0.02;
    std::uint64_t fromNodes = std::uint64_t{1} << 20;
};

// How the search uses its table of situations. The broken variants exist for the tests that
// show the cross-check against the plain search notices a rule that does not hold.
enum class SituationRule : std::uint8_t {
    Off,
    On,
    BrokenWithoutScrapOrder, // equal scraps in another order count as the same situation
    BrokenWithoutBound,      // a situation searched before is skipped whatever its leaves are
    BrokenWithoutAsideAreas, // the areas no remaining part fits are left out of what a
                             // subtree that replaced nothing was met with
};

// Text of the failure when a job does not fit into 255 main panes.
inline constexpr const char* kTooManyPanesText = "The parts do not fit into 255 main panes";

// Which search a calculation runs.
enum class SearchMode {
    Exact,       // the staged depth-first search: every best plan of its branching rule
    FewestPanes, // the whole list at once, anytime: the best plan found within the limits; on
                 // a stock list the plan of least cost
};

// The memory limit of the plans of a run, unless the caller gives another.
inline constexpr std::size_t kDefaultMemoryLimit = std::size_t{512} << 20;

// How a calculation runs. The defaults are a run on the calling thread alone that keeps every
// plan, cannot be stopped and shows no progress; Calculate and the command line name the
// threads, a stop request and, for a progress display, the live figures.
struct OptimizerParameters {
    // Threads that search a stage together; 1 searches on the calling thread alone, 0 counts
    // as 1. The plans are the same for every count.
    unsigned threads = 1;
    // The most plans kept, taken into 1..kMaxSolutions; tests lower it to see a full list.
    std::size_t solutionLimit = kMaxSolutions;
    // Bytes the whole run may take. The search's own budgets come first: its table of
    // situations and, on several threads, twice bufferLimit for the leaves held back; the
    // equally good plans, in the search's store and in the list once they are written into
    // it, take the rest, and at least a quarter of the limit (see PlansMemory). A list that
    // reaches its share keeps the plans that rank first and takes no more: as a full list, it
    // takes a plan only in place of its last one, and a better plan still clears it. The
    // result says so. At least one plan is always kept.
    std::size_t memoryLimit = kDefaultMemoryLimit;
    // Bytes of leaves that finished subtrees may hold back together until they are replayed in
    // order; each running thread holds back at most its share of it besides.
    std::size_t bufferLimit = std::size_t{64} << 20;
    // When a stage on several threads goes on in order; tests lower it to force the switch.
    SequentialSwitch sequentialSwitch;
    // Whether a subtree is skipped when its situation was searched before and none of its
    // leaves can count; tests turn it off or break it on purpose.
    SituationRule situations = SituationRule::On;
    // Read at every node; once it is set the search unwinds, restoring the lists, and records
    // nothing more.
    const std::atomic<bool>* stopRequest = nullptr;
    // Nodes of the exact search after which it stops as on a stop request; 0 for no limit.
    // On one thread a run stops at the same node every time.
    std::uint64_t nodeLimit = 0;
    // Where the run publishes its live figures, for a display on another thread.
    SearchProgress* progress = nullptr;

    // The search to run; the members below apply to the fewest-panes search only.
    SearchMode mode = SearchMode::Exact;
    // Seeds the random choices; with the same seed and an iteration limit the plan is the same
    // on every run with as many threads.
    std::uint64_t seed = 1;
    // Improvement steps per thread; 0 for no limit.
    std::uint64_t iterationLimit = 0;
    // Seconds from the start after which the best plan so far is the result; 0 for none. A
    // run with neither limit ends at a plan the lower bound proves best, or at a stop.
    double timeLimit = 0;
    // The fewest-panes search looks free rectangles up in a grid (and the pieces of a pane's
    // cuts by their corners) once a look at every one for every part would take this many
    // looks: the places such looks find, found sooner. Tests move it to compare the two.
    std::size_t freeGridFrom = std::size_t{1} << 18;
};

// How a calculation ended, with its counters.
struct OptimizerResult {
    OptimizerOutcome outcome = OptimizerOutcome::Completed;
    SearchStatistics statistics;
    // A completed run of the staged search: the list holds fewer of the equally good plans
    // than the search found, as the memory limit kept it short.
    bool plansCappedByMemory = false;
    // The fewest-panes search only: the proven lower bound on the panes, whether the plan
    // meets it, when the plan was found, and the improvement steps of all threads.
    int lowerBound = 0;
    bool provenOptimal = false;
    double secondsToBest = 0;
    std::uint64_t iterations = 0;
    // The fewest-panes search only: how many greedy packings the first plan was chosen from,
    // fewer when a stop or the time limit came while they were made.
    std::uint32_t firstPlanPackings = 0;
    // The least-cost search only (several kinds, limited quantities or trims): the cost of the
    // plan's stock and the proven lower bound on it; provenOptimal then says the plan meets
    // it, and lowerBound is 0.
    double cost = 0;
    double costLowerBound = 0;
};

// A whole calculation on a job and state that FillJob filled: sorts the parts by descending
// area and runs the search of the parameters' mode. The exact search leaves the plans, best
// first, in the list, their panes and count in the state's bestPaneCount and solutionCount; a
// stopped run leaves the list as it was, one that needs more than 255 panes leaves it empty.
// The fewest-panes search leaves its one plan (see OptimizeFewestPanes), the least-cost search
// its one plan with the parts the stock cannot hold (see OptimizeLeastCost). A job with a
// cutting table's rules (CuttingJob::HasTableRules) takes the search of staged plans whatever
// the mode, and leaves its one plan with its own cut tree (see OptimizeStaged).
OptimizerResult Optimize(const CuttingJob& job, OptimizerState& state, SolutionList& solutions,
                         const OptimizerParameters& parameters = {});

// The bytes of a run's memory limit that its equally good plans may take.
std::size_t PlansMemory(const OptimizerParameters& parameters);

// The note on a list that the memory limit kept short: "Only the first 9118 of the equally good
// plans are kept: more would take more than 512 MB of memory."
std::string PlansCappedText(std::size_t plansKept, std::size_t memoryLimit);

// Every thread the hardware runs at once, at least 1: more only wait for each other.
unsigned HardwareThreads();

// Destroys every stored plan and empties the list.
void ClearSolutions(SolutionList& solutions);

// Moves a plan's pieces by dx and dy, its scraps' areas worked out again from their edges and
// the list kept by ascending area: a plan of a sheet's usable area moved onto the sheet.
void MoveOntoSheet(Solution& plan, float dx, float dy);

// Sorts the state's allParts by descending area, parts of equal area in their list order: the
// first step of either search.
void SortPartsByArea(OptimizerState& state);

} // namespace lumisect
