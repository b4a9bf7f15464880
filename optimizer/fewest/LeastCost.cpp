#include "optimizer/fewest/LeastCost.h"

#include "optimizer/SearchThreads.h"
#include "optimizer/TimeLimit.h"
#include "optimizer/fewest/Packer.h"
#include "optimizer/fewest/SharedRun.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace lumisect::fewest {
namespace {

// The improvement steps publish their count every so many steps.
constexpr std::uint64_t kPublishEvery = 64;
// The noise on the parts' order when panes are built again.
constexpr double kOrderNoise = 0.3;
// The noise on a kind's cost per area when panes are built again.
constexpr double kKindNoise = 0.1;
// The share of steps that try to put the parts of the panes taken off onto one cheaper sheet,
// and the orders each kind is tried in.
constexpr double kMergeShare = 0.25;
constexpr int kMergeTries = 4;
// The most panes one step takes the parts off.
constexpr std::size_t kMostRuined = 3;
// Costs this close (relative) are one cost.
constexpr double kCostTolerance = 1e-9;

// A kind as the search takes it: where its usable area lies, what it costs, how many there
// are (kUnlimited: no end).
struct Kind {
    Rect usable;
    double cost = 0;
    int quantity = kUnlimited;
    double area = 0;
};

// A pane of a least-cost plan: its kind and what is on it.
struct KindPane {
    std::uint16_t kind = 0;
    Pane pane;
};

// A plan being improved: its panes, the items left out, and its figures.
struct Plan {
    std::vector<KindPane> panes;
    std::vector<Item> unplaced;
    double cost = 0;
    double unplacedArea = 0;
    double Concentration() const {
        double sum = 0;
        for (const KindPane& p : panes) {
            sum += p.pane.used * p.pane.used;
        }
        return sum;
    }
};

bool CostBelow(double a, double b) {
    return a < b - kCostTolerance * std::max(1.0, std::abs(b));
}

class CLeastCost {
public:
    CLeastCost(const CuttingJob& job, std::vector<Item> items)
        : m_job(job), m_packer(job, job.SawWidth()), m_items(std::move(items)) {
        for (const StockKind& stock : job.Stock()) {
            const UsableArea u = UsableAreaOf(stock);
            Kind kind;
            kind.usable = Rect{u.top, u.left, u.right, u.bottom};
            kind.cost = stock.cost;
            kind.quantity = stock.quantity;
            kind.area = static_cast<double>(u.Width()) * u.Height();
            m_kinds.push_back(kind);
        }
        m_threshold = job.ScrapThreshold();
        for (const Item& item : m_items) {
            m_byOrder.resize(
                std::max<std::size_t>(m_byOrder.size(), static_cast<std::size_t>(item.order)));
            m_byOrder[static_cast<std::size_t>(item.order - 1)] = item;
        }
    }

    const std::vector<Item>& Items() const { return m_items; }

    // Packs the items onto new panes one at a time, each of the kind that holds its trial
    // filling for the least cost per area; `left` counts the sheets of each kind still in
    // stock. What no kind in stock holds, or what comes after the 255th pane, is left out.
    void BuildPanes(Plan& plan, std::vector<Item> items, std::vector<int>& left, PackRule rule,
                    CRandom* random) const {
        while (!items.empty()) {
            if (plan.panes.size() >= static_cast<std::size_t>(kMaxPanes)) {
                break;
            }
            int bestKind = -1;
            double bestRatio = 0;
            double bestCost = 0;
            Pane bestPane;
            std::vector<Item> bestRest;
            int closeKind = -1;
            Pane closePane;
            double leastRatio = std::numeric_limits<double>::max();
            for (std::size_t k = 0; k < m_kinds.size(); ++k) {
                if (left[k] == 0) {
                    continue;
                }
                Pane trial = NewPane(m_kinds[k]);
                std::vector<Item> rest;
                for (const Item& item : items) {
                    if (!Insert(trial, item, rule)) {
                        rest.push_back(item);
                    }
                }
                if (trial.placed.empty()) {
                    continue;
                }
                leastRatio = std::min(leastRatio, m_kinds[k].cost / trial.used);
                if (rest.empty() &&
                    (closeKind < 0 ||
                     m_kinds[k].cost < m_kinds[static_cast<std::size_t>(closeKind)].cost)) {
                    closeKind = static_cast<int>(k);
                    closePane = trial;
                }
                // The area held with a trace of the whole sheet, so that of two kinds that
                // cost nothing the larger one comes first.
                double ratio = m_kinds[k].cost / trial.used;
                if (random != nullptr) {
                    ratio *= 1 + kKindNoise * (2 * random->Unit() - 1);
                }
                if (bestKind < 0 || ratio < bestRatio ||
                    (ratio == bestRatio && m_kinds[k].cost < bestCost)) {
                    bestKind = static_cast<int>(k);
                    bestRatio = ratio;
                    bestCost = m_kinds[k].cost;
                    bestPane = std::move(trial);
                    bestRest = std::move(rest);
                }
            }
            if (bestKind < 0) {
                break;
            }
            // A kind that holds everything left ends the plan: taken when it costs no more
            // than the kind chosen with the rest at the least cost per area any pane held.
            if (!bestRest.empty() && closeKind >= 0 &&
                m_kinds[static_cast<std::size_t>(closeKind)].cost <=
                    bestCost + AreaOf(bestRest) * leastRatio) {
                bestKind = closeKind;
                bestCost = m_kinds[static_cast<std::size_t>(closeKind)].cost;
                bestPane = std::move(closePane);
                bestRest.clear();
            }
            if (left[static_cast<std::size_t>(bestKind)] != kUnlimited) {
                --left[static_cast<std::size_t>(bestKind)];
            }
            plan.cost += m_kinds[static_cast<std::size_t>(bestKind)].cost;
            plan.panes.push_back(
                KindPane{static_cast<std::uint16_t>(bestKind), std::move(bestPane)});
            items = std::move(bestRest);
        }
        for (const Item& item : items) {
            plan.unplaced.push_back(item);
            plan.unplacedArea += item.area;
        }
    }

    // The first plan: the best of building panes in every order and rule.
    Plan Construct(SharedRun* run) const {
        Plan best;
        bool any = false;
        for (std::size_t key = 0; key < static_cast<std::size_t>(OrderKey::Count); ++key) {
            for (std::size_t r = 0; r < kPackRules; ++r) {
                if (any && run != nullptr && Ended(*run)) {
                    return best;
                }
                std::vector<Item> items = m_items;
                SortItems(items, static_cast<OrderKey>(key), 0, nullptr);
                std::vector<int> left = Quantities();
                Plan plan;
                BuildPanes(plan, std::move(items), left, PackRuleOf(r), nullptr);
                if (!any || Better(plan, best)) {
                    best = std::move(plan);
                    any = true;
                }
            }
        }
        return best;
    }

    // One step: the parts of a few panes, and those left out, packed again.
    Plan Recreate(const Plan& current, CRandom& random) const {
        Plan plan;
        std::vector<Item> items = current.unplaced;
        const std::size_t panes = current.panes.size();
        std::vector<bool> ruined(panes, false);
        if (panes > 0) {
            const std::size_t count = 1 + random.Below(std::min(kMostRuined, panes));
            // The first by a tournament of the dearest per area held, the others at random.
            std::size_t first = random.Below(panes);
            for (int t = 0; t < 2; ++t) {
                const std::size_t other = random.Below(panes);
                if (Dearness(current.panes[other]) > Dearness(current.panes[first])) {
                    first = other;
                }
            }
            ruined[first] = true;
            for (std::size_t n = 1; n < count; ++n) {
                // Another pane than those taken off so far.
                std::size_t other = random.Below(panes - n);
                for (std::size_t p = 0; p < panes; ++p) {
                    if (!ruined[p] && other-- == 0) {
                        ruined[p] = true;
                        break;
                    }
                }
            }
        }
        std::vector<int> left = Quantities();
        for (std::size_t p = 0; p < panes; ++p) {
            const KindPane& kp = current.panes[p];
            if (ruined[p]) {
                for (const Placement& placement : kp.pane.placed) {
                    items.push_back(ItemOf(placement.order));
                }
                continue;
            }
            plan.panes.push_back(kp);
            plan.cost += m_kinds[kp.kind].cost;
            if (left[kp.kind] != kUnlimited) {
                --left[kp.kind];
            }
        }
        // Now and then the parts of the panes taken off go onto one sheet of a kind that costs
        // less than those panes did together, when some order packs them all onto it.
        if (random.Unit() < kMergeShare && current.unplaced.empty() &&
            Merge(plan, items, left, current.cost - plan.cost, random)) {
            return plan;
        }
        const PackRule rule = RandomPackRule(random);
        SortItems(items,
                  static_cast<OrderKey>(random.Below(static_cast<std::size_t>(OrderKey::Count))),
                  kOrderNoise, &random);
        // Into the free rectangles the panes kept have, then onto new panes.
        std::vector<Item> rest;
        for (const Item& item : items) {
            if (!InsertKept(plan, item, rule)) {
                rest.push_back(item);
            }
        }
        BuildPanes(plan, std::move(rest), left, rule, &random);
        return plan;
    }

    // Puts every item onto one new pane of the cheapest kind in stock that costs less than
    // `below` and holds them all in one of a few random orders and rules; false when none does.
    bool Merge(Plan& plan, const std::vector<Item>& items, std::vector<int>& left, double below,
               CRandom& random) const {
        const double area = AreaOf(items);
        std::vector<std::size_t> kinds;
        for (std::size_t k = 0; k < m_kinds.size(); ++k) {
            if (left[k] != 0 && CostBelow(m_kinds[k].cost, below) && m_kinds[k].area >= area) {
                kinds.push_back(k);
            }
        }
        std::stable_sort(kinds.begin(), kinds.end(), [&](std::size_t a, std::size_t b) {
            return m_kinds[a].cost < m_kinds[b].cost;
        });
        for (const std::size_t k : kinds) {
            for (int attempt = 0; attempt < kMergeTries; ++attempt) {
                std::vector<Item> order = items;
                SortItems(
                    order,
                    static_cast<OrderKey>(random.Below(static_cast<std::size_t>(OrderKey::Count))),
                    attempt == 0 ? 0 : kOrderNoise, &random);
                const PackRule rule = RandomPackRule(random);
                Pane pane = NewPane(m_kinds[k]);
                bool all = true;
                for (const Item& item : order) {
                    if (!Insert(pane, item, rule)) {
                        all = false;
                        break;
                    }
                }
                if (all) {
                    if (left[k] != kUnlimited) {
                        --left[k];
                    }
                    plan.cost += m_kinds[k].cost;
                    plan.panes.push_back(KindPane{static_cast<std::uint16_t>(k), std::move(pane)});
                    return true;
                }
            }
        }
        return false;
    }

    // Whether plan a ranks before plan b: more part area placed, then less cost, then the
    // plans' own ranking (see the header).
    bool Better(const Plan& a, const Plan& b) const {
        if (a.unplacedArea != b.unplacedArea) {
            return a.unplacedArea < b.unplacedArea;
        }
        if (CostBelow(a.cost, b.cost) || CostBelow(b.cost, a.cost)) {
            return a.cost < b.cost;
        }
        return BetterSolution(ToPlanSolution(a), ToPlanSolution(b));
    }

    // The same for plans of equal placed area and cost, in the program's model: the larger
    // area kept as new offcuts, in fewer of them, then the ranking of every search.
    bool BetterSolution(const Solution& a, const Solution& b) const {
        if (m_job.Rules().keepOffcuts.KeepsAny()) {
            const auto kept = [&](const Solution& plan, double& area) {
                const std::vector<NewOffcut> offcuts = NewOffcutsOf(m_job, plan);
                area = 0;
                for (const NewOffcut& o : offcuts) {
                    area += static_cast<double>(o.width) * o.height;
                }
                return offcuts.size();
            };
            double areaA = 0;
            double areaB = 0;
            const std::size_t countA = kept(a, areaA);
            const std::size_t countB = kept(b, areaB);
            if (areaA != areaB) {
                return areaA > areaB;
            }
            if (countA != countB) {
                return countA < countB;
            }
        }
        return RanksBefore(a, b, m_threshold);
    }

    // The plan in the program's model: panes numbered in their order with their kinds, the
    // scraps by ascending area, the parts left out by order.
    Solution ToPlanSolution(const Plan& plan) const {
        Layout layout;
        layout.panes.reserve(plan.panes.size());
        bool firstKindOnly = true;
        for (const KindPane& kp : plan.panes) {
            layout.panes.push_back(kp.pane);
            firstKindOnly = firstKindOnly && kp.kind == 0;
        }
        Solution solution = ToSolution(layout);
        if (!firstKindOnly) {
            for (const KindPane& kp : plan.panes) {
                solution.paneStock.push_back(kp.kind);
            }
        }
        for (const Item& item : plan.unplaced) {
            solution.unplaced.push_back(item.order);
        }
        std::sort(solution.unplaced.begin(), solution.unplaced.end());
        return solution;
    }

    static double AreaOf(const std::vector<Item>& items) {
        double area = 0;
        for (const Item& item : items) {
            area += item.area;
        }
        return area;
    }

    int Significant(const Solution& solution) const {
        return SignificantScraps(solution, m_threshold);
    }

    std::vector<int> Quantities() const {
        std::vector<int> left;
        for (const Kind& kind : m_kinds) {
            left.push_back(kind.quantity);
        }
        return left;
    }

private:
    Pane NewPane(const Kind& kind) const {
        Pane pane;
        pane.free.push_back(kind.usable);
        return pane;
    }

    const Item& ItemOf(std::int16_t order) const {
        return m_byOrder[static_cast<std::size_t>(order - 1)];
    }

    double Dearness(const KindPane& kp) const {
        return m_kinds[kp.kind].cost / std::max(kp.pane.used, 1e-300);
    }

    // Puts the item into the pane's free rectangle the rule rates best; false when none holds it.
    bool Insert(Pane& pane, const Item& item, PackRule rule) const {
        CPacker::Fit best;
        if (!CPacker::FindFit(pane, item, rule, best)) {
            return false;
        }
        m_packer.Place(pane, best.rect, item, best.asEntered, rule);
        return true;
    }

    // Puts the item into the best free rectangle of the plan's panes; false when none holds it.
    bool InsertKept(Plan& plan, const Item& item, PackRule rule) const {
        CPacker::Fit best;
        int bestPane = -1;
        for (std::size_t p = 0; p < plan.panes.size(); ++p) {
            if (CPacker::FindFit(plan.panes[p].pane, item, rule, best)) {
                bestPane = static_cast<int>(p);
            }
        }
        if (bestPane < 0) {
            return false;
        }
        m_packer.Place(plan.panes[static_cast<std::size_t>(bestPane)].pane, best.rect, item,
                       best.asEntered, rule);
        return true;
    }

    const CuttingJob& m_job;
    CPacker m_packer;
    std::vector<Item> m_items;
    std::vector<Item> m_byOrder; // the items by their order, read by every thread
    std::vector<Kind> m_kinds;
    float m_threshold = 0;
};

// What one thread found: its best plan, the step and the seconds at which it found it.
struct ThreadBest {
    Plan plan;
    std::uint64_t step = 0;
    double seconds = 0;
};

// Shows the plan as the best so far when it costs less than the one shown (the live figures
// give its panes and significant scraps, and when it was found).
void PublishCost(SharedRun& run, const CLeastCost& search, const Plan& plan, double seconds) {
    if (run.progress == nullptr) {
        return;
    }
    const std::lock_guard lock(run.publishMutex);
    if (run.publishedCost >= 0 && !CostBelow(plan.cost, run.publishedCost)) {
        return;
    }
    run.publishedCost = plan.cost;
    const Solution solution = search.ToPlanSolution(plan);
    run.progress->bestPanes = PanesOfPlan(solution);
    run.progress->bestScraps = search.Significant(solution);
    run.progress->bestFoundMilliseconds = static_cast<std::int64_t>(seconds * 1000);
    run.progress->bestCost = plan.cost;
}

// Improves the first plan by ruin and recreate until a limit, a stop, or a plan at the bound.
ThreadBest Improve(const CLeastCost& search, const Plan& first, std::uint64_t seed, SharedRun& run,
                   double bound, std::atomic<bool>& atBound) {
    CRandom random(seed);
    Plan current = first;
    double currentConcentration = current.Concentration();
    ThreadBest best{first, 0, 0};
    std::uint64_t unpublished = 0;
    for (std::uint64_t step = 1;; ++step) {
        if ((run.iterationLimit != 0 && step > run.iterationLimit) ||
            atBound.load(std::memory_order_relaxed) || Ended(run)) {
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
        Plan candidate = search.Recreate(current, random);
        if (candidate.unplacedArea > current.unplacedArea) {
            continue;
        }
        const bool placesMore = candidate.unplacedArea < current.unplacedArea;
        const double concentration = candidate.Concentration();
        if (!placesMore &&
            (CostBelow(current.cost, candidate.cost) ||
             (!CostBelow(candidate.cost, current.cost) && concentration < currentConcentration))) {
            continue;
        }
        current = std::move(candidate);
        currentConcentration = concentration;
        if (!search.Better(current, best.plan)) {
            continue;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - run.start).count();
        best = ThreadBest{current, step, seconds};
        PublishCost(run, search, best.plan, seconds);
        if (current.unplaced.empty() && !CostBelow(bound, current.cost)) {
            atBound = true;
            break;
        }
    }
    run.steps.fetch_add(unpublished, std::memory_order_relaxed);
    return best;
}

} // namespace
} // namespace lumisect::fewest

namespace lumisect {

double CostLowerBound(const CuttingJob& job) {
    if (job.PartCount() == 0) {
        return 0;
    }
    const double saw = std::max(0.0, static_cast<double>(job.SawWidth()));
    // Every part with the saw width right of and below it lies within a sheet's usable area
    // grown by the saw width on those sides.
    double needed = 0;
    for (const Part& part : job.Parts()) {
        needed += (part.width + saw) * (part.height + saw);
    }
    struct Share {
        double ratio;
        double area;
        int quantity;
    };
    std::vector<Share> shares;
    for (const StockKind& kind : job.Stock()) {
        const UsableArea u = UsableAreaOf(kind);
        const double area = (u.Width() + saw) * (u.Height() + saw);
        if (area > 0) {
            shares.push_back(Share{kind.cost / area, area, kind.quantity});
        }
    }
    std::stable_sort(shares.begin(), shares.end(),
                     [](const Share& a, const Share& b) { return a.ratio < b.ratio; });
    double bound = 0;
    for (const Share& share : shares) {
        if (needed <= 0) {
            break;
        }
        const double take =
            share.quantity == kUnlimited ? needed : std::min(needed, share.area * share.quantity);
        bound += take * share.ratio;
        needed -= take;
    }
    // Each part's area, with its saw, at the least cost per area of the kinds it fits: a
    // sheet costs at least its cost per area times the area of what it holds.
    double byPart = 0;
    for (const Part& part : job.Parts()) {
        double least = std::numeric_limits<double>::max();
        for (const StockKind& kind : job.Stock()) {
            const UsableArea u = UsableAreaOf(kind);
            const double area = (u.Width() + saw) * (u.Height() + saw);
            if (kind.quantity != 0 && area > 0 &&
                FitsKind(kind, part.width, part.height, part.rotationAllowed != 0)) {
                least = std::min(least, kind.cost / area);
            }
        }
        if (least != std::numeric_limits<double>::max()) {
            byPart += (part.width + saw) * (part.height + saw) * least;
        }
    }
    bound = std::max(bound, byPart);
    // One sheet at least, of a kind that holds the largest part.
    const Part* largest = &job.Parts().front();
    for (const Part& part : job.Parts()) {
        if (static_cast<double>(part.width) * part.height >
            static_cast<double>(largest->width) * largest->height) {
            largest = &part;
        }
    }
    double cheapest = std::numeric_limits<double>::max();
    for (const StockKind& kind : job.Stock()) {
        if (kind.quantity != 0 &&
            FitsKind(kind, largest->width, largest->height, largest->rotationAllowed != 0)) {
            cheapest = std::min(cheapest, kind.cost);
        }
    }
    if (cheapest != std::numeric_limits<double>::max()) {
        bound = std::max(bound, cheapest);
    }
    // With one unlimited kind, whole sheets: the area over the sheet's, rounded up.
    if (job.Stock().size() == 1 && job.MainPane().quantity == kUnlimited && !shares.empty()) {
        const double sheets = std::ceil(bound / job.MainPane().cost - 1e-9);
        bound = std::max(bound, sheets * job.MainPane().cost);
    }
    return bound;
}

OptimizerResult OptimizeLeastCost(const CuttingJob& job, OptimizerState& state,
                                  SolutionList& solutions, const OptimizerParameters& parameters) {
    using namespace fewest;
    OptimizerResult result;
    SharedRun run;
    run.Start(parameters);

    std::vector<Item> items = ItemsByArea(state);
    const double bound = CostLowerBound(job);
    result.costLowerBound = bound;
    if (run.progress != nullptr) {
        run.progress->stage = 1;
        run.progress->stageCount = 1;
        run.progress->bestPanes = 0;
        run.progress->lowerBound = 0;
        run.progress->bestCost = 0;
        run.progress->costLowerBound = bound;
    }

    const CLeastCost search(job, std::move(items));
    const Plan first = search.Construct(&run);
    result.firstPlanPackings = static_cast<std::uint32_t>(OrderKey::Count) * kPackRules;
    // Parts left out while a kind in stock would hold them: the 255 panes ran out.
    const auto tooManyPanes = [&](const Plan& plan) {
        if (plan.panes.size() < static_cast<std::size_t>(kMaxPanes)) {
            return false;
        }
        std::vector<int> left = search.Quantities();
        for (const KindPane& kp : plan.panes) {
            if (left[kp.kind] != kUnlimited) {
                --left[kp.kind];
            }
        }
        for (const Item& item : plan.unplaced) {
            for (std::size_t k = 0; k < left.size(); ++k) {
                if (left[k] != 0 &&
                    FitsKind(job.Stock()[k], item.width, item.height, item.turnable)) {
                    return true;
                }
            }
        }
        return false;
    };
    if (tooManyPanes(first)) {
        ClearSolutions(solutions);
        state.solutionCount = 0;
        result.outcome = OptimizerOutcome::TooManyPanes;
        return result;
    }
    Plan best = first;
    double bestSeconds = std::chrono::duration<double>(Clock::now() - run.start).count();
    PublishCost(run, search, first, bestSeconds);
    std::atomic<bool> atBound{first.unplaced.empty() && !CostBelow(bound, first.cost)};
    if (!atBound && !Ended(run)) {
        const unsigned threads = std::max(1u, parameters.threads);
        std::vector<ThreadBest> found(threads);
        {
            SearchThreads workers([&run] { run.timeUp = true; });
            for (unsigned t = 1; t < threads; ++t) {
                workers.Start([&, t] {
                    found[t] =
                        Improve(search, first, parameters.seed * 1000003u + t, run, bound, atBound);
                });
            }
            found[0] = Improve(search, first, parameters.seed * 1000003u, run, bound, atBound);
            workers.Join();
        }
        for (const ThreadBest& thread : found) {
            if (search.Better(thread.plan, best)) {
                best = thread.plan;
                bestSeconds = thread.seconds;
            }
        }
    }
    Solution plan = search.ToPlanSolution(best);
    result.iterations = run.steps.load();
    result.secondsToBest = bestSeconds;
    result.cost = best.cost;
    result.provenOptimal = best.unplaced.empty() && !CostBelow(bound, best.cost);
    const int panes = PanesOfPlan(plan);
    state.bestPaneCount = static_cast<std::uint8_t>(panes);
    state.bestScrapCount = static_cast<std::int16_t>(SignificantScraps(plan, job.ScrapThreshold()));
    state.solutionCount = 1;
    ClearSolutions(solutions);
    solutions.push_back(std::move(plan));
    result.outcome = OptimizerOutcome::Completed;
    return result;
}

} // namespace lumisect
