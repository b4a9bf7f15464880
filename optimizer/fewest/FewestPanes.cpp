#include "optimizer/fewest/FewestPanes.h"

#include "optimizer/SearchThreads.h"
#include "optimizer/TimeLimit.h"
#include "optimizer/fewest/Improve.h"
#include "optimizer/fewest/LowerBounds.h"
#include "optimizer/fewest/Packer.h"
#include "optimizer/fewest/SharedRun.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace lumisect::fewest {
namespace {

// Filling panes one at a time for the first plan: the tries per pane and the fixed seed.
constexpr int kConstructTries = 64;
constexpr std::uint64_t kConstructSeed = 0x5EED;
// The first plan's filling of panes one at a time rates about tries x parts^2 / 4 free
// rectangles; its tries come down so that it rates no more than this many.
constexpr double kConstructFillWork = double{1 << 24};
// The first plan's packings look at the stop and the clock every so many parts.
constexpr std::size_t kConstructCheckEvery = 256;
// The exact search runs beside the improvements on a thread of its own, up to this many
// nodes; its best plan, when it ends within them, is one more candidate, so that a plan of
// this search never has more panes than the exact search's.
constexpr std::uint64_t kExactNodeBudget = std::uint64_t{1} << 23;

// The best of the greedy packings in every order and rule, packed on the threads given,
// and of filling panes one at a time; none when every packing needs more than 255 panes.
// The first packing always comes to its end, so that there is a plan; a stop or the time
// limit ends the others, and the best plan packed so far is the first plan. Without one
// the plan is the same for every count of threads.
std::optional<Layout> Construct(const PackingJob& job, const CImprover& improver, SharedRun& run,
                                unsigned threads, std::uint32_t& packings) {
    packings = 0;
    constexpr std::size_t kPackings = static_cast<std::size_t>(OrderKey::Count) * kPackRules;
    // The best packing so far, the earliest among equals whichever thread ends first.
    std::mutex bestMutex;
    Layout best;
    Solution bestSolution;
    std::size_t bestPacking = 0;
    bool any = false;
    std::atomic<std::size_t> next{0};
    const auto pack = [&] {
        for (std::size_t k = next++; k < kPackings; k = next++) {
            if (k != 0 && Ended(run)) {
                return;
            }
            std::vector<Item> items = job.items;
            SortItems(items, static_cast<OrderKey>(k / kPackRules), 0, nullptr);
            const PackRule rule = PackRuleOf(k % kPackRules);
            // A packing meets about as many free rectangles as it has parts.
            Layout layout;
            std::optional<CFreeIndex> index;
            if (items.size() * items.size() >= job.gridFrom) {
                index.emplace(layout, rule, job.shortestSide, job.paneWidth, job.paneHeight);
            }
            // A packing past 255 panes cannot be numbered: it goes on no further.
            bool ended = false;
            for (std::size_t i = 0; i < items.size() && !ended; ++i) {
                ended = (k != 0 && i % kConstructCheckEvery == 0 && Ended(run)) ||
                        layout.panes.size() > kMaxPanes;
                if (!ended) {
                    job.packer.Insert(layout, items[i], rule, index ? &*index : nullptr);
                }
            }
            if (ended || layout.panes.size() > kMaxPanes) {
                continue;
            }
            Solution solution = ToSolution(layout);
            const std::lock_guard lock(bestMutex);
            ++packings;
            if (!any || job.Better(solution, bestSolution) ||
                (k < bestPacking && !job.Better(bestSolution, solution))) {
                any = true;
                best = std::move(layout);
                bestSolution = std::move(solution);
                bestPacking = k;
            }
        }
    };
    {
        SearchThreads helpers([&run] { run.timeUp = true; });
        for (unsigned t = 1; t < std::min<std::size_t>(threads, kPackings); ++t) {
            helpers.Start(pack);
        }
        pack();
        helpers.Join();
    }
    if (Ended(run)) {
        return any ? std::optional<Layout>(std::move(best)) : std::nullopt;
    }
    // Filling a pane tries every item left on it, so the tries come down on long lists.
    const double parts = static_cast<double>(job.items.size());
    const int tries = static_cast<int>(
        std::min<double>(kConstructTries, kConstructFillWork / (parts * parts / 4)));
    CRandom random(kConstructSeed);
    Layout layout;
    if (tries > 0 && improver.FillPanes(layout, job.items, tries, random, &run) &&
        layout.panes.size() <= kMaxPanes) {
        ++packings;
        Solution solution = ToSolution(layout);
        if (!any || job.Better(solution, bestSolution)) {
            any = true;
            best = std::move(layout);
        }
    }
    return any ? std::optional<Layout>(std::move(best)) : std::nullopt;
}

} // namespace
} // namespace lumisect::fewest

namespace lumisect {

OptimizerResult OptimizeFewestPanes(const CuttingJob& job, OptimizerState& state,
                                    SolutionList& solutions,
                                    const OptimizerParameters& parameters) {
    using namespace fewest;
    OptimizerResult result;
    SharedRun run;
    run.Start(parameters);

    std::vector<Item> items = ItemsByArea(state);
    const PaneLowerBounds bounds = ComputeLowerBounds(state.allParts, job.MainPane().width,
                                                      job.MainPane().height, job.SawWidth());
    run.lowerBound = bounds.best;
    result.lowerBound = bounds.best;
    if (run.progress != nullptr) {
        run.progress->stage = 1;
        run.progress->stageCount = 1;
        run.progress->bestPanes = 0;
        run.progress->lowerBound = bounds.best;
    }

    const PackingJob packing(job, std::move(items), parameters.freeGridFrom);
    const CImprover improver(packing);
    const std::optional<Layout> constructed = Construct(
        packing, improver, run, std::max(1u, parameters.threads), result.firstPlanPackings);
    if (!constructed) {
        // No packing of the first plan stays within the panes a plan can number.
        ClearSolutions(solutions);
        state.solutionCount = 0;
        result.outcome = OptimizerOutcome::TooManyPanes;
        return result;
    }
    const Layout& first = *constructed;
    Solution best = ToSolution(first);
    double bestSeconds = std::chrono::duration<double>(Clock::now() - run.start).count();
    Publish(run, PanesOfPlan(best), packing.Significant(best), bestSeconds);

    // A stop or the time limit during the first plan leaves it as the result.
    if (PanesOfPlan(best) > bounds.best && !Ended(run)) {
        // The exact search's plan, when it ends within its budget (see kExactNodeBudget).
        std::atomic<bool> exactStop{false};
        std::optional<Solution> exactPlan;
        double exactSeconds = 0;
        // A failure of the exact search ends the improvement steps too: the run throws it.
        SearchThreads exact([&] {
            exactStop = true;
            run.timeUp = true;
        });
        exact.Start([&] {
            OptimizerState exactState = state;
            SolutionList plans;
            OptimizerParameters exactParameters; // the exact search, on this thread alone
            exactParameters.stopRequest = &exactStop;
            exactParameters.nodeLimit = kExactNodeBudget;
            if (Optimize(job, exactState, plans, exactParameters).outcome ==
                    OptimizerOutcome::Completed &&
                !plans.empty()) {
                exactSeconds = std::chrono::duration<double>(Clock::now() - run.start).count();
                Publish(run, PanesOfPlan(plans.front()), packing.Significant(plans.front()),
                        exactSeconds);
                exactPlan = std::move(plans.front());
            }
        });

        const unsigned threads = std::max(1u, parameters.threads);
        std::vector<std::vector<Improvement>> found(threads);
        {
            SearchThreads workers([&run] { run.timeUp = true; });
            for (unsigned t = 1; t < threads; ++t) {
                workers.Start([&, t] {
                    found[t] = improver.Improve(first, parameters.seed * 1000003u + t, run);
                });
            }
            found[0] = improver.Improve(first, parameters.seed * 1000003u, run);
            workers.Join();
        }
        // Each thread's best up to the step at which the first reached the bound; the best of
        // them, the lowest thread first among equals.
        const std::uint64_t lastStep = run.boundStep.load();
        for (const std::vector<Improvement>& list : found) {
            for (auto it = list.rbegin(); it != list.rend(); ++it) {
                if (it->step <= lastStep) {
                    if (packing.Better(it->solution, best)) {
                        best = it->solution;
                        bestSeconds = it->seconds;
                    }
                    break;
                }
            }
        }
        // A plan at the bound ends the run at once. A time limit or a stop ends the exact
        // search too; with a budget of steps alone it runs to its end, so that the result is
        // the same on every run.
        const bool atBound = PanesOfPlan(best) <= bounds.best;
        if (atBound || run.limited || (run.stopRequest != nullptr && run.stopRequest->load())) {
            exactStop = true;
        }
        exact.Join();
        if (!atBound && exactPlan && packing.Better(*exactPlan, best)) {
            best = std::move(*exactPlan);
            bestSeconds = exactSeconds;
        }
    }
    result.iterations = run.steps.load();
    result.secondsToBest = bestSeconds;
    result.provenOptimal = PanesOfPlan(best) <= bounds.best;

    state.bestPaneCount = static_cast<std::uint8_t>(PanesOfPlan(best));
    state.bestScrapCount = static_cast<std::int16_t>(packing.Significant(best));
    state.solutionCount = 1;
    ClearSolutions(solutions);
    solutions.push_back(std::move(best));
    result.outcome = OptimizerOutcome::Completed;
    return result;
}

} // namespace lumisect
