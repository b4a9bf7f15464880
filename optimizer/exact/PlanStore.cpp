/*
 * Keeps a ranked list of plans, each made of scraps and placements, packed into a few common
 * arrays instead of one pair of vectors per plan. Share sets the lists that plans may refer to and
 * empties the store, so it has to come before the plans it should serve. Locate finds where a
 * candidate ranks and whether it is there already, and Insert takes such an index and stores only
 * what differs from the shared lists. Blocks hold plan numbers in ranking order, and groups cover
 * consecutive blocks; the bounds of both let Locate pass over many plans at once. Scraps,
 * Placements and CopyTo put the full lists together again.
 */
#include "optimizer/exact/PlanStore.h"

#include <algorithm>
#include <bit>
#include <stdexcept>
#include <utility>

namespace lumisect {
namespace {

// Blocks split once they grow past this; small enough that inserting into one is cheap,
// large enough that passing over them makes the ranking short.
constexpr std::size_t kMaxBlockSize = 128;
// Groups split once they hold more blocks than this.
constexpr std::size_t kMaxGroupBlocks = 16;
// Removed plans' lists are dropped from the shared arrays once they outweigh the live ones.
constexpr std::size_t kCompactionSlack = 1 << 16;
// What the heap adds to each block it gives out, about, and what an entry of the index of the
// shared scraps takes with its node.
constexpr std::size_t kAllocationOverhead = 16;
constexpr std::size_t kIndexEntryBytes = 48;

// Two scraps or placements are the same when every field has the same bits, so that a list
// put together from shared ones prints as the one stored.
bool Same(const Scrap& a, const Scrap& b) {
    // Bits are compared because == would let -0.0 match 0.0, and the list put together later would
    // then come back with the other sign.
    return std::bit_cast<std::uint32_t>(a.top) == std::bit_cast<std::uint32_t>(b.top) &&
           std::bit_cast<std::uint32_t>(a.left) == std::bit_cast<std::uint32_t>(b.left) &&
           std::bit_cast<std::uint32_t>(a.right) == std::bit_cast<std::uint32_t>(b.right) &&
           std::bit_cast<std::uint32_t>(a.bottom) == std::bit_cast<std::uint32_t>(b.bottom) &&
           std::bit_cast<std::uint64_t>(a.area) == std::bit_cast<std::uint64_t>(b.area) &&
           a.pane == b.pane;
}

bool Same(const Placement& a, const Placement& b) {
    return std::bit_cast<std::uint32_t>(a.top) == std::bit_cast<std::uint32_t>(b.top) &&
           std::bit_cast<std::uint32_t>(a.left) == std::bit_cast<std::uint32_t>(b.left) &&
           a.order == b.order && a.pane == b.pane && a.asEntered == b.asEntered;
}

// Covers the same fields and the same bits as Same, so scraps that are the same have equal hashes.
// A field added to one has to be added to the other, or FindShared would miss matches.
std::uint64_t HashOf(const Scrap& scrap) {
    std::uint64_t hash = scrap.pane;
    for (const std::uint64_t word :
         {std::uint64_t{std::bit_cast<std::uint32_t>(scrap.top)} << 32 |
              std::bit_cast<std::uint32_t>(scrap.left),
          std::uint64_t{std::bit_cast<std::uint32_t>(scrap.right)} << 32 |
              std::bit_cast<std::uint32_t>(scrap.bottom),
          std::bit_cast<std::uint64_t>(scrap.area)}) {
        hash = (hash ^ word) * 0x9E3779B97F4A7C15u;
        // Multiplying carries differences only towards the high bits; the shift brings them back
        // down before the next word is mixed in.
        hash ^= hash >> 29;
    }
    return hash;
}

} // namespace

// A plan's scrap areas from the largest (the last) down, a run at a time.
class PlanStore::AreasFromTop {
public:
    // Starts one past the plan's last run and one past its own areas, so Next steps back before it
    // reads. A plan without runs is a single stretch of its own and is loaded here at once; Next
    // must not be called for it. The pointers go straight into the store's arrays, so the walk
    // must end before the store changes.
    AreasFromTop(const PlanStore& store, const Plan& plan)
        : m_shared(store.m_sharedAreas.data()),
          m_run(store.m_runs.data() + plan.runOffset + plan.runCount),
          m_ownEnd(store.m_areas.data() + plan.scrapOffset + plan.ownScrapCount) {
        if (plan.runCount == 0) {
            m_areas = store.m_areas.data() + plan.scrapOffset;
            m_left = plan.scrapCount;
        }
    }

    // The areas left in the run at hand, the next one down at Areas()[Left() - 1]; call Next
    // first when none are left.
    std::size_t Left() const { return m_left; }
    const double* Areas() const { return m_areas; }
    // Where the next area down is among the shared ones; kOwnRun when it is the plan's own.
    std::uint32_t SharedAt() const {
        // The next area down is the last of those left: a run at shared place 10 with 4 areas left
        // gives 13, and after Take(2) it gives 11.
        return m_sharedRun ? m_run->shared + static_cast<std::uint32_t>(m_left) - 1 : kOwnRun;
    }
    void Take(std::size_t count) { m_left -= count; }
    // On to the run below.
    void Next() {
        --m_run;
        m_sharedRun = m_run->shared != kOwnRun;
        if (m_sharedRun) {
            m_areas = m_shared + m_run->shared;
        } else {
            // A plan's own areas lie together in list order without gaps for the shared ones, so
            // walking down means stepping back by the count of each own run met.
            m_ownEnd -= m_run->count;
            m_areas = m_ownEnd;
        }
        m_left = m_run->count;
    }

private:
    const double* m_shared;
    const Run* m_run;
    const double* m_ownEnd;
    const double* m_areas = nullptr;
    std::size_t m_left = 0;
    bool m_sharedRun = false;
};

// Ranks by areas from the stored plan's largest scrap down, with both lists expected in ascending
// order of area. Places are matched from the front of the lists: candidate {1, 4, 9} against
// stored {2, 4} compares 4 with 4, then 1 with 2, and gives After without looking at the 9. A
// candidate with fewer scraps than the stored plan gives Before, and one that matches at every
// stored place is a Duplicate even if it has more scraps.
PlanRank ComparePlans(std::span<const Scrap> candidate, std::span<const Scrap> stored) {
    if (stored.empty()) {
        return PlanRank::After;
    }
    for (std::size_t j = stored.size() - 1;; --j) {
        if (j >= candidate.size()) {
            return PlanRank::Before;
        }
        if (candidate[j].area > stored[j].area) {
            return PlanRank::Before;
        }
        if (candidate[j].area < stored[j].area) {
            return PlanRank::After;
        }
        // The end is tested here and not in the loop head because j is unsigned and would wrap
        // below zero.
        if (j == 0) {
            return PlanRank::Duplicate;
        }
    }
}

// Gives the answer ComparePlans would give for the plan's full list, without building that list.
// The two have to be changed together.
PlanRank PlanStore::Compare(std::span<const Scrap> scraps, const Plan& plan) const {
    // The stored plan's count and largest scrap settle most comparisons without its list.
    if (plan.scrapCount == 0) {
        return PlanRank::After;
    }
    if (plan.scrapCount > scraps.size()) {
        return PlanRank::Before;
    }
    // The stored largest is set against the candidate's scrap at the same place, not against the
    // candidate's own largest: for a stored plan of 2 scraps that is scraps[1], however many
    // follow it.
    std::size_t j = plan.scrapCount - 1;
    if (scraps[j].area < plan.largestArea) {
        return PlanRank::After;
    }
    if (scraps[j].area > plan.largestArea) {
        return PlanRank::Before;
    }
    if (plan.runCount == 0) {
        const double* stored = m_areas.data() + plan.scrapOffset;
        // The place just compared is skipped, since j is lowered before its first use. A plan of
        // one scrap goes straight to Duplicate.
        while (j-- > 0) {
            if (scraps[j].area > stored[j]) {
                return PlanRank::Before;
            }
            if (scraps[j].area < stored[j]) {
                return PlanRank::After;
            }
        }
        return PlanRank::Duplicate;
    }
    // The largest is compared again, with the rest of its run.
    AreasFromTop stored(*this, plan);
    // The counts of a plan's runs add up to its scrapCount, so this loop ends exactly when the
    // runs are used up and Next never steps below the first one.
    for (std::size_t at = plan.scrapCount; at > 0;) {
        if (stored.Left() == 0) {
            stored.Next();
        }
        const double* areas = stored.Areas();
        for (std::size_t k = stored.Left(); k-- > 0;) {
            --at;
            if (scraps[at].area > areas[k]) {
                return PlanRank::Before;
            }
            if (scraps[at].area < areas[k]) {
                return PlanRank::After;
            }
        }
        stored.Take(stored.Left());
    }
    return PlanRank::Duplicate;
}

// True when a has the smaller area at the first difference; equal lists give false. Both plans
// must have the same scrapCount, because only a's is used to bound the walk. AddBound sees to that
// before it calls.
bool PlanStore::RanksLower(const Plan& a, const Plan& b) const {
    // Plans of one scrap count: the first difference from the largest scrap down decides.
    if (a.runCount == 0 && b.runCount == 0) {
        const double* first = m_areas.data() + a.scrapOffset;
        const double* second = m_areas.data() + b.scrapOffset;
        for (std::size_t j = a.scrapCount; j-- > 0;) {
            if (first[j] != second[j]) {
                return first[j] < second[j];
            }
        }
        return false;
    }
    AreasFromTop first(*this, a);
    AreasFromTop second(*this, b);
    for (std::size_t left = a.scrapCount; left > 0;) {
        if (first.Left() == 0) {
            first.Next();
        }
        if (second.Left() == 0) {
            second.Next();
        }
        // The two plans may be cut into runs differently, so each step covers only what both have
        // left. With 4 left in a run at shared place 10 and 2 left in a run at 12, both stand at
        // 13, so the 2 areas at 13 and 12 are skipped without being read; the first plan keeps 2
        // for the next step.
        const std::size_t count = std::min(first.Left(), second.Left());
        // The same shared scraps on both sides are the same areas.
        if (first.SharedAt() == kOwnRun || first.SharedAt() != second.SharedAt()) {
            const double* x = first.Areas() + first.Left();
            const double* y = second.Areas() + second.Left();
            for (std::size_t k = 1; k <= count; ++k) {
                if (*(x - k) != *(y - k)) {
                    return *(x - k) < *(y - k);
                }
            }
        }
        first.Take(count);
        second.Take(count);
        left -= count;
    }
    return false;
}

// True only when the candidate is certain to rank After every plan the bounds cover. For each
// scrap count it is enough to rank After the lowest-ranking plan of that count, since the others
// of the count have an equal or larger area at the first difference. A false answer only means
// that the plans have to be looked at more closely.
bool PlanStore::PassesOver(const Bounds& bounds, std::span<const Scrap> scraps) const {
    // Some scrap counts have no bound here, so nothing can be said about their plans.
    if (bounds.tooManyCounts) {
        return false;
    }
    // Plans without scraps are not in the bounds: every plan ranks after them.
    for (std::uint8_t i = 0; i < bounds.boundCount; ++i) {
        const CountBound& bound = bounds.bounds[i];
        if (bound.scrapCount > scraps.size()) {
            return false;
        }
        const double area = scraps[bound.scrapCount - 1].area;
        // With a bound of 5, an area of 4 settles the matter as After and one of 6 stops the pass.
        // Only an equal 5 needs the smaller scraps, and so the full comparison with the bound
        // plan.
        if (area > bound.largestArea ||
            (area == bound.largestArea && Compare(scraps, m_plans[bound.plan]) != PlanRank::After)) {
            return false;
        }
    }
    return true;
}

// Finds the first plan, in stored order, that the candidate does not rank After. Groups and blocks
// are passed over only when each of their plans would have answered After, so the result is that
// of comparing with one plan after another. If no plan stops the search, the index is the number
// of plans.
PlanStore::Position PlanStore::Locate(std::span<const Scrap> scraps) const {
    std::size_t index = 0;
    std::size_t firstBlock = 0;
    for (const Group& group : m_groups) {
        if (PassesOver(group, scraps)) {
            index += group.planCount;
            firstBlock += group.blockCount;
            continue;
        }
        for (std::size_t b = firstBlock; b < firstBlock + group.blockCount; ++b) {
            const Block& block = m_blocks[b];
            if (PassesOver(block, scraps)) {
                index += block.plans.size();
                continue;
            }
            for (const std::uint32_t number : block.plans) {
                const PlanRank rank = Compare(scraps, m_plans[number]);
                if (rank != PlanRank::After) {
                    return Position{index, rank == PlanRank::Duplicate};
                }
                ++index;
            }
        }
        // Reached when the group could not be passed over as a whole but none of its plans stopped
        // the search; index has already been raised block by block.
        firstBlock += group.blockCount;
    }
    return Position{index, false};
}

// Keeps one bound for each scrap count, naming the lowest-ranking plan of that count. It can only
// add or lower a bound; after a plan has been taken out, RecomputeBounds is needed.
void PlanStore::AddBound(Bounds& bounds, std::uint32_t number) const {
    const Plan& plan = m_plans[number];
    if (plan.scrapCount == 0 || bounds.tooManyCounts) {
        return;
    }
    for (std::uint8_t i = 0; i < bounds.boundCount; ++i) {
        CountBound& bound = bounds.bounds[i];
        if (bound.scrapCount == plan.scrapCount) {
            if (RanksLower(plan, m_plans[bound.plan])) {
                bound.plan = number;
                bound.largestArea = plan.largestArea;
            }
            return;
        }
    }
    if (bounds.boundCount == kBoundsPerBlock) {
        // Once set, this stays until the bounds are recomputed, and until then PassesOver refuses
        // the whole block or group. That costs time but cannot give a wrong place.
        bounds.tooManyCounts = true;
        return;
    }
    bounds.bounds[bounds.boundCount++] = CountBound{plan.scrapCount, number, plan.largestArea};
}

void PlanStore::RecomputeBounds(Block& block) const {
    block.boundCount = 0;
    block.tooManyCounts = false;
    for (const std::uint32_t number : block.plans) {
        AddBound(block, number);
    }
}

// Reads the blocks' bounds rather than their plans, so those must be up to date first. It also
// counts the group's plans afresh, and callers must not adjust planCount again.
void PlanStore::RecomputeBounds(Group& group, std::size_t firstBlock) const {
    // A group's bound plans are the lowest-ranking of its blocks' bound plans.
    group.boundCount = 0;
    group.tooManyCounts = false;
    group.planCount = 0;
    for (std::size_t b = firstBlock; b < firstBlock + group.blockCount; ++b) {
        const Block& block = m_blocks[b];
        group.planCount += block.plans.size();
        // A block that gave up on its bounds may hold plans its bounds do not speak for, so its
        // group cannot vouch for them either.
        group.tooManyCounts = group.tooManyCounts || block.tooManyCounts;
        for (std::uint8_t i = 0; i < block.boundCount; ++i) {
            AddBound(group, block.bounds[i].plan);
        }
    }
}

// The scraps as runs of shared and own ones; the shared ones stay in their order in a plan's
// list, so each is looked for after the one before.
void PlanStore::AppendRuns(std::span<const Scrap> scraps, std::size_t firstRun) {
    // With shared scraps S0 to S3, the list S0, S1, X, S3 becomes the runs {0, 2}, {kOwnRun, 1},
    // {3, 1}, and only X goes into m_scraps.
    std::uint32_t next = 0;
    for (const Scrap& scrap : scraps) {
        const std::uint32_t at = FindShared(scrap, next);
        // The test against firstRun keeps a plan from lengthening the last run of the plan stored
        // before it. A shared run grows only when the scrap found is the one right after its end,
        // and kOwnRun is ruled out before the sum because it is a marker and not a place.
        const bool extends = m_runs.size() > firstRun &&
                             (at == kOwnRun ? m_runs.back().shared == kOwnRun
                                            : m_runs.back().shared != kOwnRun &&
                                                  m_runs.back().shared + m_runs.back().count == at);
        if (extends) {
            ++m_runs.back().count;
        } else {
            m_runs.push_back(Run{at, 1});
        }
        if (at == kOwnRun) {
            m_scraps.push_back(scrap);
            m_areas.push_back(scrap.area);
        } else {
            next = at + 1;
        }
    }
}

// Stores the lists and puts the plan at the index, moving later plans up by one. The place is not
// checked against the ranking; that is left to the caller. The spans must not point into the
// store, whose arrays can move while they are being appended to.
void PlanStore::Insert(std::size_t index, std::span<const Scrap> scraps,
                       std::span<const Placement> placements) {
    Plan plan;
    plan.scrapOffset = static_cast<std::uint32_t>(m_scraps.size());
    plan.scrapCount = static_cast<std::uint32_t>(scraps.size());
    plan.runOffset = static_cast<std::uint32_t>(m_runs.size());
    plan.largestArea = scraps.empty() ? 0.0 : scraps.back().area;
    if (m_sharedScraps.empty()) {
        m_scraps.insert(m_scraps.end(), scraps.begin(), scraps.end());
        for (const Scrap& scrap : scraps) {
            m_areas.push_back(scrap.area);
        }
    } else {
        AppendRuns(scraps, plan.runOffset);
    }
    plan.ownScrapCount = static_cast<std::uint32_t>(m_scraps.size()) - plan.scrapOffset;
    if (plan.ownScrapCount == plan.scrapCount) {
        // From here on a runCount of zero means that the whole list lies in one piece at
        // scrapOffset. Compare, RanksLower, AppendScraps and Scraps take their direct path on
        // that.
        m_runs.resize(plan.runOffset); // all its own: no runs needed
    }
    plan.runCount = static_cast<std::uint32_t>(m_runs.size()) - plan.runOffset;
    // Placements are shared only as a common beginning. With P0, P1, P2 shared, the list P0, P1, Q
    // keeps a count of 2 and stores Q; whatever follows the first difference is stored, even if it
    // matches again later.
    const auto shared = static_cast<std::size_t>(
        std::mismatch(placements.begin(), placements.end(), m_sharedPlacements.begin(),
                      m_sharedPlacements.end(),
                      [](const Placement& a, const Placement& b) { return Same(a, b); })
            .first -
        placements.begin());
    plan.sharedPlacements = static_cast<std::uint32_t>(shared);
    plan.placementOffset = static_cast<std::uint32_t>(m_placements.size());
    plan.placementCount = static_cast<std::uint32_t>(placements.size() - shared);
    m_placements.insert(m_placements.end(),
                        placements.begin() + static_cast<std::ptrdiff_t>(shared), placements.end());
    m_nPlanBytes += StoreBytes(plan);
    m_nListBytes += ListBytes(scraps.size(), placements.size());

    std::uint32_t number = 0;
    if (m_freePlans.empty()) {
        number = static_cast<std::uint32_t>(m_plans.size());
        m_plans.push_back(plan);
    } else {
        // A freed number can be used again because PopBack has already recomputed any bounds that
        // named it.
        number = m_freePlans.back();
        m_freePlans.pop_back();
        m_plans[number] = plan;
    }

    if (m_blocks.empty()) {
        m_blocks.emplace_back();
        m_groups.push_back(Group{});
        m_groups.back().blockCount = 1;
    }
    // The group and the block that hold the index; an index at the end goes to the last.
    std::size_t g = 0;
    std::size_t firstBlock = 0;
    std::size_t offset = index;
    // An index equal to planCount stays in this group, at its end. With groups of 100 and 50
    // plans, index 100 is appended to the first, and 120 becomes offset 20 in the second.
    while (g + 1 < m_groups.size() && offset > m_groups[g].planCount) {
        offset -= m_groups[g].planCount;
        firstBlock += m_groups[g].blockCount;
        ++g;
    }
    Group& group = m_groups[g];
    std::size_t b = firstBlock;
    while (b + 1 < firstBlock + group.blockCount && offset > m_blocks[b].plans.size()) {
        offset -= m_blocks[b].plans.size();
        ++b;
    }
    if (offset > m_blocks[b].plans.size()) {
        offset = m_blocks[b].plans.size();
    }
    Block& block = m_blocks[b];
    block.plans.insert(block.plans.begin() + static_cast<std::ptrdiff_t>(offset), number);
    AddBound(block, number);
    AddBound(group, number);
    ++group.planCount;
    ++m_nSize;

    if (block.plans.size() > kMaxBlockSize) {
        // 129 plans split into 64 that stay and 65 that move up. The group still has the same
        // plans, so its bounds and planCount hold; only its blockCount changes.
        Block upper;
        const auto half = static_cast<std::ptrdiff_t>(block.plans.size() / 2);
        upper.plans.assign(block.plans.begin() + half, block.plans.end());
        block.plans.erase(block.plans.begin() + half, block.plans.end());
        RecomputeBounds(block);
        RecomputeBounds(upper);
        m_blocks.insert(m_blocks.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(upper));
        ++group.blockCount;
        if (group.blockCount > kMaxGroupBlocks) {
            // 17 blocks become groups of 9 and 8. The new block has to be in m_blocks by now,
            // because both recomputations read the blocks by position.
            Group second;
            second.blockCount = group.blockCount / 2;
            group.blockCount -= second.blockCount;
            RecomputeBounds(group, firstBlock);
            RecomputeBounds(second, firstBlock + group.blockCount);
            m_groups.insert(m_groups.begin() + static_cast<std::ptrdiff_t>(g) + 1, second);
        }
    }
}

// Removes the last plan in the ranking, or does nothing when the store is empty. Its list entries
// stay in the arrays and are only counted as dead until CompactIfWasteful drops them.
void PlanStore::PopBack() {
    if (m_nSize == 0) {
        return;
    }
    Block& block = m_blocks.back();
    const std::uint32_t number = block.plans.back();
    block.plans.pop_back();
    --m_nSize;
    const Plan& plan = m_plans[number];
    m_nDeadScraps += plan.ownScrapCount;
    m_nDeadPlacements += plan.placementCount;
    m_nDeadRuns += plan.runCount;
    m_nPlanBytes -= StoreBytes(plan);
    m_nListBytes -= ListBytes(plan.scrapCount, plan.sharedPlacements + plan.placementCount);
    m_freePlans.push_back(number);
    // Bounds change only when the plan was one of theirs.
    const auto notes = [number](const Bounds& bounds) {
        return std::any_of(bounds.bounds.begin(), bounds.bounds.begin() + bounds.boundCount,
                           [number](const CountBound& bound) { return bound.plan == number; });
    };
    Group& group = m_groups.back();
    // An emptied block is removed at once, and likewise its group below, so the last block has a
    // plan whenever m_nSize is above zero; the back() calls above rely on it.
    if (block.plans.empty()) {
        m_blocks.pop_back();
        --group.blockCount;
    } else if (notes(block)) {
        RecomputeBounds(block);
    }
    if (group.blockCount == 0) {
        m_groups.pop_back();
    } else if (notes(group)) {
        // The last group's blocks are the last blockCount ones. This call counts planCount afresh,
        // which is why only the other branch lowers it.
        RecomputeBounds(group, m_blocks.size() - group.blockCount);
    } else {
        --group.planCount;
    }
    CompactIfWasteful();
}

// Dead entries must reach the slack and also be at least as many as the live ones: 70000 dead of
// 130000 triggers it, 70000 dead of 200000 does not. One wasteful array is enough to have all of
// them rewritten.
void PlanStore::CompactIfWasteful() {
    const auto wasteful = [](std::size_t dead, std::size_t all) {
        return dead >= kCompactionSlack && dead >= all - dead;
    };
    if (!wasteful(m_nDeadScraps, m_scraps.size()) &&
        !wasteful(m_nDeadPlacements, m_placements.size()) &&
        !wasteful(m_nDeadRuns, m_runs.size())) {
        return;
    }
    std::vector<Scrap> scraps;
    std::vector<Run> runs;
    std::vector<Placement> placements;
    scraps.reserve(m_scraps.size() - m_nDeadScraps);
    runs.reserve(m_runs.size() - m_nDeadRuns);
    placements.reserve(m_placements.size() - m_nDeadPlacements);
    // Only plans still in a block are copied, with their offsets moved to the new arrays. Plan
    // numbers do not change, so blocks and bounds stay valid. Freed plans keep outdated offsets,
    // which Insert overwrites before the number is used again.
    for (const Block& block : m_blocks) {
        for (const std::uint32_t number : block.plans) {
            Plan& plan = m_plans[number];
            const auto scrapsFrom = m_scraps.begin() + plan.scrapOffset;
            const auto runsFrom = m_runs.begin() + plan.runOffset;
            const auto placementsFrom = m_placements.begin() + plan.placementOffset;
            plan.scrapOffset = static_cast<std::uint32_t>(scraps.size());
            plan.runOffset = static_cast<std::uint32_t>(runs.size());
            plan.placementOffset = static_cast<std::uint32_t>(placements.size());
            scraps.insert(scraps.end(), scrapsFrom, scrapsFrom + plan.ownScrapCount);
            runs.insert(runs.end(), runsFrom, runsFrom + plan.runCount);
            placements.insert(placements.end(), placementsFrom,
                              placementsFrom + plan.placementCount);
        }
    }
    m_scraps = std::move(scraps);
    // m_areas runs parallel to m_scraps, one area for each scrap at the same place, and plans use
    // the same offset for both.
    m_areas.clear();
    for (const Scrap& scrap : m_scraps) {
        m_areas.push_back(scrap.area);
    }
    m_runs = std::move(runs);
    m_placements = std::move(placements);
    m_nDeadScraps = 0;
    m_nDeadPlacements = 0;
    m_nDeadRuns = 0;
}

// Empties the plans but keeps the shared lists, so plans inserted afterwards are still stored
// against them.
void PlanStore::Clear() {
    m_scraps.clear();
    m_areas.clear();
    m_runs.clear();
    m_placements.clear();
    m_plans.clear();
    m_freePlans.clear();
    m_blocks.clear();
    m_groups.clear();
    m_nSize = 0;
    m_nDeadScraps = 0;
    m_nDeadPlacements = 0;
    m_nDeadRuns = 0;
    m_nPlanBytes = 0;
    m_nListBytes = 0;
}

void PlanStore::Share(std::span<const Scrap> scraps, std::span<const Placement> placements) {
    // Stored runs and sharedPlacements counts refer to the old shared lists and would mean other
    // scraps and placements once these are replaced.
    Clear();
    m_sharedScraps.assign(scraps.begin(), scraps.end());
    m_sharedAreas.clear();
    m_sharedIndex.clear();
    m_sharedIndex.reserve(scraps.size());
    for (std::size_t i = 0; i < scraps.size(); ++i) {
        m_sharedAreas.push_back(scraps[i].area);
        // A scrap that is there twice is found at its first place.
        m_sharedIndex.emplace(HashOf(scraps[i]), static_cast<std::uint32_t>(i));
    }
    m_sharedPlacements.assign(placements.begin(), placements.end());
}

// Gives a place at or after from where the shared list has the same scrap, or kOwnRun. A miss
// costs only space, since the scrap is then stored as the plan's own: this happens to a repeated
// scrap whose first place is behind from, unless the repeat is right at from.
std::uint32_t PlanStore::FindShared(const Scrap& scrap, std::uint32_t from) const {
    if (from < m_sharedScraps.size() && Same(scrap, m_sharedScraps[from])) {
        return from; // the common case: the shared scrap after the one before
    }
    if (m_sharedScraps.empty()) {
        return kOwnRun;
    }
    const auto found = m_sharedIndex.find(HashOf(scrap));
    // Different scraps can have the same hash, so the fields are compared before the place is
    // used.
    if (found == m_sharedIndex.end() || found->second < from ||
        !Same(scrap, m_sharedScraps[found->second])) {
        return kOwnRun;
    }
    return found->second;
}

// Depends only on counts fixed at insertion, so PopBack subtracts exactly what Insert added, even
// if the arrays were compacted in between. The extra 32-bit number is the plan's entry in its
// block, and the double is the scrap's entry in m_areas.
std::size_t PlanStore::StoreBytes(const Plan& plan) {
    return sizeof(Plan) + sizeof(std::uint32_t) +
           plan.ownScrapCount * (sizeof(Scrap) + sizeof(double)) + plan.runCount * sizeof(Run) +
           plan.placementCount * sizeof(Placement);
}

// What the same plan would take as a Solution with two vectors of its own, each with the heap's
// overhead.
std::size_t PlanStore::ListBytes(std::size_t scraps, std::size_t placements) {
    return sizeof(Solution) + scraps * sizeof(Scrap) + placements * sizeof(Placement) +
           2 * kAllocationOverhead;
}

// Counts the plans still in the ranking and the shared lists. Entries of removed plans that await
// compaction are left out.
std::size_t PlanStore::Bytes() const {
    return m_nPlanBytes + m_sharedScraps.size() * (sizeof(Scrap) + sizeof(double)) +
           m_sharedIndex.size() * kIndexEntryBytes + m_sharedPlacements.size() * sizeof(Placement);
}

// Walks the blocks and takes off their sizes: with blocks of 64 and 65 plans, index 70 is entry 6
// of the second. An index at or past the end throws.
const PlanStore::Plan& PlanStore::PlanAt(std::size_t index) const {
    for (const Block& block : m_blocks) {
        if (index < block.plans.size()) {
            return m_plans[block.plans[index]];
        }
        index -= block.plans.size();
    }
    throw std::out_of_range("no plan at this index");
}

void PlanStore::AppendScraps(const Plan& plan, std::vector<Scrap>& into) const {
    const auto own = m_scraps.begin() + plan.scrapOffset;
    if (plan.runCount == 0) {
        into.insert(into.end(), own, own + plan.ownScrapCount);
        return;
    }
    // Own scraps of all the plan's runs lie one after another, so ownAt moves on only at own runs,
    // while shared runs carry their place with them.
    std::size_t ownAt = 0;
    for (std::size_t r = plan.runOffset; r < plan.runOffset + plan.runCount; ++r) {
        const Run& run = m_runs[r];
        if (run.shared == kOwnRun) {
            into.insert(into.end(), own + static_cast<std::ptrdiff_t>(ownAt),
                        own + static_cast<std::ptrdiff_t>(ownAt + run.count));
            ownAt += run.count;
        } else {
            const auto shared = m_sharedScraps.begin() + run.shared;
            into.insert(into.end(), shared, shared + run.count);
        }
    }
}

void PlanStore::AppendPlacements(const Plan& plan, std::vector<Placement>& into) const {
    into.insert(into.end(), m_sharedPlacements.begin(),
                m_sharedPlacements.begin() + plan.sharedPlacements);
    const auto own = m_placements.begin() + plan.placementOffset;
    into.insert(into.end(), own, own + plan.placementCount);
}

// A plan without runs is viewed in place; otherwise the list is built in a buffer that the next
// such call overwrites. The view is therefore good only until then or until the store changes, and
// calls from several threads at once would write to the same buffer although the method is const.
std::span<const Scrap> PlanStore::Scraps(std::size_t index) const {
    const Plan& plan = PlanAt(index);
    if (plan.runCount == 0) {
        return std::span(m_scraps).subspan(plan.scrapOffset, plan.scrapCount);
    }
    m_scrapBuffer.clear();
    AppendScraps(plan, m_scrapBuffer);
    return m_scrapBuffer;
}

std::span<const Placement> PlanStore::Placements(std::size_t index) const {
    const Plan& plan = PlanAt(index);
    // With nothing shared the stored part is the whole list and can be viewed in place; otherwise
    // the buffer is used, with the same limits as in Scraps.
    if (plan.sharedPlacements == 0) {
        return std::span(m_placements).subspan(plan.placementOffset, plan.placementCount);
    }
    m_placementBuffer.clear();
    AppendPlacements(plan, m_placementBuffer);
    return m_placementBuffer;
}

// Writes the plans out in ranking order. Returns false when a stop was seen, which is checked
// before each plan; a null stopRequest means it runs to the end.
bool PlanStore::CopyTo(SolutionList& solutions, const std::atomic<bool>* stopRequest) const {
    // Built aside, so that a stop leaves the list as it was.
    SolutionList copy;
    copy.reserve(m_nSize);
    for (const Block& block : m_blocks) {
        for (const std::uint32_t number : block.plans) {
            // Relaxed order is enough because the flag alone is read and no other data depends on
            // it.
            if (stopRequest != nullptr && stopRequest->load(std::memory_order_relaxed)) {
                return false;
            }
            const Plan& plan = m_plans[number];
            Solution& solution = copy.emplace_back();
            solution.scraps.reserve(plan.scrapCount);
            AppendScraps(plan, solution.scraps);
            solution.placements.reserve(plan.sharedPlacements + plan.placementCount);
            AppendPlacements(plan, solution.placements);
        }
    }
    solutions.swap(copy);
    return true;
}

// Replaces the plans with the given ones in their given order, each appended at the end. Nothing
// is ranked or checked for duplicates here, so the list should already be in ranking order for
// Locate to give meaningful places.
void PlanStore::Assign(const SolutionList& solutions) {
    Clear();
    for (const Solution& solution : solutions) {
        Insert(m_nSize, solution.scraps, solution.placements);
    }
}

} // namespace lumisect
