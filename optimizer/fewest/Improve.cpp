/*
 * Improves one plan step by step on the calling thread and records each plan that beats the best
 * so far. A step proposes a candidate, either from the goal of one pane fewer or by emptying a few
 * panes and packing their parts again, and one acceptance test decides whether it becomes the
 * current plan. The working state is local to the call; what threads tell each other goes through
 * SharedRun: step counts, the published best, the end of the run and the lowest step that reached
 * the bound.
 */
#include "optimizer/fewest/Improve.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace lumisect::fewest {
namespace {

// Progress counters are published every so many steps.
constexpr std::uint64_t kPublishEvery = 64;
// Filling panes one at a time in a recreate: the tries per pane, and the share of recreates
// that fill new panes so.
constexpr int kRecreateTries = 8;
constexpr double kPaneFillShare = 0.5;
// The share of the steps that go to the search for one pane fewer.
constexpr double kGoalShare = 0.5;

} // namespace

// The list comes back in ascending step order, so the caller can walk it from the back and stop at
// the first entry no later than boundStep. It is empty when nothing beat the first plan.
std::vector<Improvement> CImprover::Improve(const Layout& first, std::uint64_t seed,
                                            SharedRun& run) const {
    CRandom random(seed);
    std::vector<Improvement> improvements;
    Layout current = first;
    double currentConcentration = current.Concentration();
    Solution best = ToSolution(first);
    std::uint64_t unpublished = 0;
    Goal goal;
    bool goalActive = false;
    for (std::uint64_t step = 1;; ++step) {
        // A thread goes on up to and including boundStep after another has reached the bound
        // there. With the bound reached at step 500, a thread at step 320 still runs 321 to 500,
        // so which plans count does not depend on which thread was faster.
        if ((run.iterationLimit != 0 && step > run.iterationLimit) ||
            step > run.boundStep.load(std::memory_order_relaxed) || Ended(run)) {
            break;
        }
        if (++unpublished == kPublishEvery) {
            run.steps.fetch_add(unpublished, std::memory_order_relaxed);
            if (run.progress != nullptr) {
                run.progress->searchCalls.store(run.steps.load(std::memory_order_relaxed),
                                                std::memory_order_relaxed);
            }
            unpublished = 0;
        }
        if (!goalActive && current.panes.size() > static_cast<std::size_t>(run.lowerBound)) {
            goal = m_onePaneFewer.StartGoal(current, random);
            goalActive = true;
        }
        Layout candidate;
        if (goalActive && random.Unit() < kGoalShare) {
            // The goal outlives the step: false leaves it in place for a later goal step, and only
            // a finished candidate goes on to the acceptance test.
            if (!m_onePaneFewer.GoalStep(goal, random, candidate)) {
                continue;
            }
            goalActive = false;
        } else {
            candidate = Recreate(current, random, run);
            if (Ended(run)) {
                // It may have ended before every part was on a pane again.
                break;
            }
        }
        // This also drops layouts that lack parts, since FillPanes stops early once the panes
        // exceed kMaxPanes.
        if (candidate.panes.size() > kMaxPanes) {
            continue;
        }
        const double concentration = candidate.Concentration();
        const bool fewer = candidate.panes.size() < current.panes.size();
        // At an equal pane count an equal concentration is accepted too, so the current plan can
        // move sideways without becoming a new best.
        if (!fewer && (candidate.panes.size() > current.panes.size() ||
                       concentration < currentConcentration)) {
            continue;
        }
        current = std::move(candidate);
        currentConcentration = concentration;
        // A plan with fewer panes, or one whose emptiest pane holds less than the goal
        // leaves over, is where the search for one pane fewer starts again.
        if (fewer || (goalActive && EmptiestUse(current) < goal.leftoverArea)) {
            goalActive = false;
        }
        if (current.panes.size() > static_cast<std::size_t>(PanesOfPlan(best))) {
            continue;
        }
        Solution solution = ToSolution(current);
        if (!m_job.Better(solution, best)) {
            continue;
        }
        best = solution;
        const double seconds = std::chrono::duration<double>(Clock::now() - run.start).count();
        const int panes = PanesOfPlan(best);
        Publish(run, panes, SignificantScraps(best, m_job.threshold), seconds);
        improvements.push_back(Improvement{step, seconds, std::move(solution)});
        if (panes <= run.lowerBound) {
            // Lowers boundStep to this step unless it is already lower; a failed exchange reloads
            // earliest. If it holds 900 and this thread is at 500, it becomes 500, and a thread
            // arriving with 700 leaves it alone.
            std::uint64_t earliest = run.boundStep.load();
            while (step < earliest && !run.boundStep.compare_exchange_weak(earliest, step)) {
            }
            break;
        }
    }
    // Adds the steps since the last full batch: after 150 steps, 128 were added in the loop and 22
    // remain.
    run.steps.fetch_add(unpublished, std::memory_order_relaxed);
    return improvements;
}

// Needs at least one try per pane: with none, no item would leave the list and empty panes would
// be added until the limit.
bool CImprover::FillPanes(Layout& layout, std::vector<Item> items, int tries, CRandom& random,
                          SharedRun* run) const {
    while (!items.empty()) {
        if (run != nullptr && Ended(*run)) {
            return false;
        }
        Pane best;
        for (int t = 0; t < tries; ++t) {
            std::vector<Item> order = items;
            const auto key =
                static_cast<OrderKey>(random.Below(static_cast<std::size_t>(OrderKey::Count)));
            SortItems(order, t == 0 ? OrderKey::Area : key, t == 0 ? 0 : 0.3 * random.Unit(),
                      &random);
            const PackRule rule = RandomPackRule(random);
            Layout filling;
            filling.panes.push_back(m_job.packer.NewPane());
            std::optional<CFreeIndex> index;
            // The free rectangles are taken to be about as many as the items, so 100 items count
            // as 10000 lookups against gridFrom.
            if (order.size() * order.size() >= m_job.gridFrom) {
                index.emplace(filling, rule, m_job.shortestSide, m_job.paneWidth, m_job.paneHeight);
            }
            for (const Item& item : order) {
                m_job.packer.InsertSomewhere(filling, item, rule, false, index ? &*index : nullptr);
            }
            // The strict comparison keeps the earliest try among equally full ones.
            if (filling.panes[0].used > best.used) {
                best = std::move(filling.panes[0]);
            }
        }
        // Orders count from 1, so 5 parts need 6 flags and slot 0 stays unused. The flags must be
        // set before best is moved into the layout.
        std::vector<bool> taken(m_job.byOrder.size() + 1, false);
        for (const Placement& placement : best.placed) {
            taken[static_cast<std::size_t>(placement.order)] = true;
        }
        std::erase_if(
            items, [&](const Item& item) { return taken[static_cast<std::size_t>(item.order)]; });
        layout.panes.push_back(std::move(best));
        // Items may still be left over here although the result is true; callers must check the
        // pane count and discard such a layout.
        if (layout.panes.size() > kMaxPanes) {
            return true;
        }
    }
    return true;
}

// The current plan must have at least one pane, as the draws and paneCount - 1 below rely on it.
Layout CImprover::Recreate(const Layout& current, CRandom& random, SharedRun& run) const {
    Layout layout = current;
    const std::size_t paneCount = layout.panes.size();
    std::vector<std::size_t> chosen;
    if (random.Unit() < 0.5) {
        std::size_t emptiest = 0;
        for (std::size_t p = 1; p < paneCount; ++p) {
            if (layout.panes[p].used < layout.panes[emptiest].used) {
                emptiest = p;
            }
        }
        chosen.push_back(emptiest);
    } else {
        chosen.push_back(random.Below(paneCount));
    }
    // One to three further panes, capped at those that exist so that the loop below can end. With
    // 2 panes and a draw of 3, more is 1 and both are emptied.
    const std::size_t more = std::min<std::size_t>(paneCount - 1, 1 + random.Below(3));
    while (chosen.size() < more + 1) {
        const std::size_t p = random.Below(paneCount);
        if (std::find(chosen.begin(), chosen.end(), p) == chosen.end()) {
            chosen.push_back(p);
        }
    }
    std::vector<Item> items;
    for (const std::size_t p : chosen) {
        for (const Placement& placement : layout.panes[p].placed) {
            items.push_back(m_job.byOrder[static_cast<std::size_t>(placement.order - 1)]);
        }
    }
    std::sort(chosen.begin(), chosen.end());
    // Erasing from the highest index down keeps the remaining indices valid: for panes 2 and 5,
    // erasing 2 first would shift 5 to 4.
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
        layout.panes.erase(layout.panes.begin() + static_cast<std::ptrdiff_t>(*it));
    }
    const auto key = static_cast<OrderKey>(random.Below(static_cast<std::size_t>(OrderKey::Count)));
    SortItems(items, key, 0.3 * random.Unit(), &random);
    const PackRule rule = RandomPackRule(random);
    std::size_t rects = 0;
    for (const Pane& pane : layout.panes) {
        rects += pane.free.size();
    }
    std::optional<CFreeIndex> index;
    // Counted after the erasures, so that only the rectangles the items can really go into weigh
    // in: 30 items and 50 rectangles make 1500.
    if (items.size() * rects >= m_job.gridFrom) {
        index.emplace(layout, rule, m_job.shortestSide, m_job.paneWidth, m_job.paneHeight);
    }
    CFreeIndex* lookup = index ? &*index : nullptr;
    if (random.Unit() < kPaneFillShare) {
        // What fits goes into the panes left, the rest fills new panes one at a time.
        std::vector<Item> rest;
        for (const Item& item : items) {
            if (!m_job.packer.InsertSomewhere(layout, item, rule, false, lookup)) {
                rest.push_back(item);
            }
        }
        // The result can be ignored because Improve asks Ended again and drops a layout cut short.
        FillPanes(layout, std::move(rest), kRecreateTries, random, &run);
        return layout;
    }
    for (const Item& item : items) {
        m_job.packer.Insert(layout, item, rule, lookup);
    }
    return layout;
}

double CImprover::EmptiestUse(const Layout& layout) {
    // A layout without panes yields this maximum, which never counts as emptier than a goal's
    // leftover area.
    double least = std::numeric_limits<double>::max();
    for (const Pane& pane : layout.panes) {
        least = std::min(least, pane.used);
    }
    return least;
}

} // namespace lumisect::fewest
