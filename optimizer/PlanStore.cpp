/*
 * Keeps plans in rank order and finds the place of a new one without comparing it with each of
 * them. Locate searches groups, then blocks, then plans, and its index is meant for Insert, which
 * appends the plan's data to the shared arrays and splits blocks and groups that grow too large.
 * PopBack removes the last-ranked plan but leaves its data behind until CompactIfWasteful rewrites
 * the arrays. A plan keeps its number in m_plans while stored, so blocks and bounds stay valid
 * through a compaction.
 */
#include "optimizer/PlanStore.h"

#include <algorithm>
#include <stdexcept>

namespace lumisect {
namespace {

// Blocks split once they grow past this; small enough that inserting into one is cheap,
// large enough that passing over them makes the ranking short.
constexpr std::size_t kMaxBlockSize = 128;
// Groups split once they hold more blocks than this.
constexpr std::size_t kMaxGroupBlocks = 16;
// Removed plans' lists are dropped from the shared arrays once they outweigh the live ones.
constexpr std::size_t kCompactionSlack = 1 << 16;

} // namespace

// Areas are matched by index from the start of both lists, not from their ends: candidate {1, 5,
// 9} against stored {4} compares 1 with 4 and gives After. Against {3, 5, 9} the 9s and 5s tie,
// and 1 < 3 gives After.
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
        if (j == 0) {
            return PlanRank::Duplicate;
        }
    }
}

PlanRank PlanStore::Compare(std::span<const Scrap> scraps, const Plan& plan) const {
    // The stored plan's count and largest scrap settle most comparisons without its list.
    if (plan.scrapCount == 0) {
        return PlanRank::After;
    }
    if (plan.scrapCount > scraps.size()) {
        return PlanRank::Before;
    }
    std::size_t j = plan.scrapCount - 1;
    if (scraps[j].area < plan.largestArea) {
        return PlanRank::After;
    }
    if (scraps[j].area > plan.largestArea) {
        return PlanRank::Before;
    }
    // largestArea is the area at stored[scrapCount - 1], which has just tied, so the loop starts
    // one index lower.
    const double* stored = m_areas.data() + plan.scrapOffset;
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

// Equal areas give false, so in AddBound the plan noted first stays.
bool PlanStore::RanksLower(const Plan& a, const Plan& b) const {
    // Plans of one scrap count: the first difference from the largest scrap down decides.
    const double* first = m_areas.data() + a.scrapOffset;
    const double* second = m_areas.data() + b.scrapOffset;
    for (std::size_t j = a.scrapCount; j-- > 0;) {
        if (first[j] != second[j]) {
            return first[j] < second[j];
        }
    }
    return false;
}

// One plan can stand for its whole scrap count because the same candidate indexes are compared
// each time: with {3, 7} noted, candidate {2, 7} ties on 7 and ranks after it by 2 < 3, and so
// also ranks after {5, 7}.
bool PlanStore::PassesOver(const Bounds& bounds, std::span<const Scrap> scraps) const {
    if (bounds.tooManyCounts) {
        return false;
    }
    // Plans without scraps are not in the bounds: every plan ranks after them.
    for (std::uint8_t i = 0; i < bounds.boundCount; ++i) {
        const CountBound& bound = bounds.bounds[i];
        // Compare would answer Before here. The check also keeps the index below in range;
        // scrapCount is at least 1, since AddBound skips plans without scraps.
        if (bound.scrapCount > scraps.size()) {
            return false;
        }
        const double area = scraps[bound.scrapCount - 1].area;
        // Only a tie on the largest area needs the full comparison. A Duplicate stops the pass
        // too, so that Locate can report it.
        if (area > bound.largestArea ||
            (area == bound.largestArea && Compare(scraps, m_plans[bound.plan]) != PlanRank::After)) {
            return false;
        }
    }
    return true;
}

// index counts the plans ranked ahead so far and firstBlock follows the group's start in m_blocks,
// so both must advance with each group passed. If the candidate ranks after every plan, the index
// is the store's size.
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
        firstBlock += group.blockCount;
    }
    return Position{index, false};
}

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
    // A seventh scrap count finds no room. The flag stops PassesOver from skipping plans that no
    // bound covers, and it stays set until the bounds are recomputed.
    if (bounds.boundCount == kBoundsPerBlock) {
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

void PlanStore::RecomputeBounds(Group& group, std::size_t firstBlock) const {
    // A group's bound plans are the lowest-ranking of its blocks' bound plans.
    group.boundCount = 0;
    group.tooManyCounts = false;
    group.planCount = 0;
    for (std::size_t b = firstBlock; b < firstBlock + group.blockCount; ++b) {
        const Block& block = m_blocks[b];
        group.planCount += block.plans.size();
        // Such a block has bounds for only some of its counts, so the group's would be incomplete
        // too.
        group.tooManyCounts = group.tooManyCounts || block.tooManyCounts;
        for (std::uint8_t i = 0; i < block.boundCount; ++i) {
            AddBound(group, block.bounds[i].plan);
        }
    }
}

// The scraps must be in ascending area, as the last is taken for the largest, and the index should
// come from Locate on the unchanged store. Neither span may point into this store's own arrays,
// because appending can move them.
void PlanStore::Insert(std::size_t index, std::span<const Scrap> scraps,
                       std::span<const Placement> placements) {
    Plan plan;
    plan.scrapOffset = static_cast<std::uint32_t>(m_scraps.size());
    plan.scrapCount = static_cast<std::uint32_t>(scraps.size());
    plan.placementOffset = static_cast<std::uint32_t>(m_placements.size());
    plan.placementCount = static_cast<std::uint32_t>(placements.size());
    plan.largestArea = scraps.empty() ? 0.0 : scraps.back().area;
    m_scraps.insert(m_scraps.end(), scraps.begin(), scraps.end());
    for (const Scrap& scrap : scraps) {
        m_areas.push_back(scrap.area);
    }
    m_placements.insert(m_placements.end(), placements.begin(), placements.end());

    std::uint32_t number = 0;
    if (m_freePlans.empty()) {
        number = static_cast<std::uint32_t>(m_plans.size());
        m_plans.push_back(plan);
    } else {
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
    // An index on a boundary stays with the earlier group: with groups of 100 and 50 plans, index
    // 100 goes to the end of the first and index 120 becomes offset 20 in the second.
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

    // 129 plans split into 64 and 65. The group's bounds stay valid, as it still holds the same
    // plans. Inserting the upper half can move the blocks, so the block reference must not be used
    // after that.
    if (block.plans.size() > kMaxBlockSize) {
        Block upper;
        const auto half = static_cast<std::ptrdiff_t>(block.plans.size() / 2);
        upper.plans.assign(block.plans.begin() + half, block.plans.end());
        block.plans.erase(block.plans.begin() + half, block.plans.end());
        RecomputeBounds(block);
        RecomputeBounds(upper);
        m_blocks.insert(m_blocks.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(upper));
        ++group.blockCount;
        // 17 blocks split into 9 and 8. Both block counts must be set before the bounds are
        // recomputed, which uses them to find each half's blocks.
        if (group.blockCount > kMaxGroupBlocks) {
            Group second;
            second.blockCount = group.blockCount / 2;
            group.blockCount -= second.blockCount;
            RecomputeBounds(group, firstBlock);
            RecomputeBounds(second, firstBlock + group.blockCount);
            m_groups.insert(m_groups.begin() + static_cast<std::ptrdiff_t>(g) + 1, second);
        }
    }
}

void PlanStore::PopBack() {
    if (m_nSize == 0) {
        return;
    }
    Block& block = m_blocks.back();
    const std::uint32_t number = block.plans.back();
    block.plans.pop_back();
    --m_nSize;
    m_nDeadScraps += m_plans[number].scrapCount;
    m_nDeadPlacements += m_plans[number].placementCount;
    m_freePlans.push_back(number);
    // Bounds change only when the plan was one of theirs.
    const auto notes = [number](const Bounds& bounds) {
        return std::any_of(bounds.bounds.begin(), bounds.bounds.begin() + bounds.boundCount,
                           [number](const CountBound& bound) { return bound.plan == number; });
    };
    Group& group = m_groups.back();
    // An emptied block or group must go at once, because the next PopBack takes the last plan of
    // the last block.
    if (block.plans.empty()) {
        m_blocks.pop_back();
        --group.blockCount;
    } else if (notes(block)) {
        RecomputeBounds(block);
    }
    if (group.blockCount == 0) {
        m_groups.pop_back();
    } else if (notes(group)) {
        // The last group's blocks are the tail of m_blocks, which gives its first block.
        // Recomputing also recounts planCount, so only the other branch decrements it.
        RecomputeBounds(group, m_blocks.size() - group.blockCount);
    } else {
        --group.planCount;
    }
    CompactIfWasteful();
}

void PlanStore::CompactIfWasteful() {
    const std::size_t liveScraps = m_scraps.size() - m_nDeadScraps;
    // Both limits must be reached: 70000 dead scraps beside 100000 live ones stay, while 100000
    // beside 70000 are dropped.
    if (m_nDeadScraps < kCompactionSlack || m_nDeadScraps < liveScraps) {
        return;
    }
    std::vector<Scrap> scraps;
    std::vector<Placement> placements;
    scraps.reserve(liveScraps);
    placements.reserve(m_placements.size() - m_nDeadPlacements);
    for (const Block& block : m_blocks) {
        for (const std::uint32_t number : block.plans) {
            Plan& plan = m_plans[number];
            // The old places must be read before the offsets are overwritten with the new ones.
            const auto scrapsFrom = m_scraps.begin() + plan.scrapOffset;
            const auto placementsFrom = m_placements.begin() + plan.placementOffset;
            plan.scrapOffset = static_cast<std::uint32_t>(scraps.size());
            plan.placementOffset = static_cast<std::uint32_t>(placements.size());
            scraps.insert(scraps.end(), scrapsFrom, scrapsFrom + plan.scrapCount);
            placements.insert(placements.end(), placementsFrom,
                              placementsFrom + plan.placementCount);
        }
    }
    m_scraps = std::move(scraps);
    // m_areas must keep the same indexes as m_scraps, since one scrapOffset serves both.
    m_areas.clear();
    for (const Scrap& scrap : m_scraps) {
        m_areas.push_back(scrap.area);
    }
    m_placements = std::move(placements);
    m_nDeadScraps = 0;
    m_nDeadPlacements = 0;
}

void PlanStore::Clear() {
    m_scraps.clear();
    m_areas.clear();
    m_placements.clear();
    m_plans.clear();
    m_freePlans.clear();
    m_blocks.clear();
    m_groups.clear();
    m_nSize = 0;
    m_nDeadScraps = 0;
    m_nDeadPlacements = 0;
}

// Takes whole blocks off the index until it falls inside one: with blocks of 64 and 65 plans,
// index 70 is offset 6 in the second.
const PlanStore::Plan& PlanStore::PlanAt(std::size_t index) const {
    for (const Block& block : m_blocks) {
        if (index < block.plans.size()) {
            return m_plans[block.plans[index]];
        }
        index -= block.plans.size();
    }
    throw std::out_of_range("no plan at this index");
}

// The view points into the shared array, so it must not be kept across an Insert, PopBack, Clear
// or Assign.
std::span<const Scrap> PlanStore::Scraps(std::size_t index) const {
    const Plan& plan = PlanAt(index);
    return std::span(m_scraps).subspan(plan.scrapOffset, plan.scrapCount);
}

std::span<const Placement> PlanStore::Placements(std::size_t index) const {
    const Plan& plan = PlanAt(index);
    return std::span(m_placements).subspan(plan.placementOffset, plan.placementCount);
}

void PlanStore::CopyTo(SolutionList& solutions) const {
    solutions.clear();
    solutions.reserve(m_nSize);
    for (const Block& block : m_blocks) {
        for (const std::uint32_t number : block.plans) {
            const Plan& plan = m_plans[number];
            const auto scraps = m_scraps.begin() + plan.scrapOffset;
            const auto placements = m_placements.begin() + plan.placementOffset;
            solutions.push_back(
                Solution{std::vector<Scrap>(scraps, scraps + plan.scrapCount),
                         std::vector<Placement>(placements, placements + plan.placementCount)});
        }
    }
}

// The list's order is taken as the rank order without comparing, so it must already be ranked for
// Locate to work afterwards.
void PlanStore::Assign(const SolutionList& solutions) {
    Clear();
    for (const Solution& solution : solutions) {
        Insert(m_nSize, solution.scraps, solution.placements);
    }
}

} // namespace lumisect
