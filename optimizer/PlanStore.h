// The equally good plans of a running search, in rank order.
//
// A job can keep tens of thousands of plans, and every new plan is ranked against the kept
// ones in list order. The store keeps every plan's scraps and placements in shared arrays
// (the scrap areas once more on their own, for ranking) and the rank order in blocks of plan
// numbers, and the blocks in groups. Each block and group notes, for each scrap count of its
// plans, the plan that every other plan of that count ranks after: a new plan that ranks
// after it ranks after all of them, so when it does so for every count the block or group is
// passed over without reading its plans, and otherwise the new plan's place is in it.
#pragma once

#include "optimizer/CuttingJob.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace lumisect {

enum class PlanRank { Before, After, Duplicate };

// Where a plan with the scraps `candidate` (ascending area) stands against a stored plan with
// the scraps `stored`. The plan whose largest scraps are bigger ranks first; the comparison
// walks down from the stored plan's last index, and a stored plan without scraps is passed.
PlanRank ComparePlans(std::span<const Scrap> candidate, std::span<const Scrap> stored);

class PlanStore {
public:
    struct Position {
        std::size_t index = 0;  // where the plan goes: before the first plan it does not rank after
        bool duplicate = false; // the plan at index has the same scrap areas
    };

    std::size_t Size() const { return m_nSize; }

    // The position of a new plan by the rank rules: the same as comparing it with every
    // stored plan in order with ComparePlans.
    Position Locate(std::span<const Scrap> scraps) const;

    void Insert(std::size_t index, std::span<const Scrap> scraps,
                std::span<const Placement> placements);
    void PopBack();
    void Clear();

    std::span<const Scrap> Scraps(std::size_t index) const;
    std::span<const Placement> Placements(std::size_t index) const;

    // The plans as a solution list, best first, and back.
    void CopyTo(SolutionList& solutions) const;
    void Assign(const SolutionList& solutions);

private:
    struct Plan {
        std::uint32_t scrapOffset = 0;
        std::uint32_t scrapCount = 0;
        std::uint32_t placementOffset = 0;
        std::uint32_t placementCount = 0;
        double largestArea = 0; // area of the last scrap, 0 without scraps
    };
    // Among a block's plans with this many scraps, the one whose scrap areas, compared from
    // the largest down, are the smallest: a plan ranks after each plan of this count exactly
    // when it ranks after this one.
    struct CountBound {
        std::uint32_t scrapCount = 0;
        std::uint32_t plan = 0;
        double largestArea = 0; // that plan's
    };
    static constexpr std::size_t kBoundsPerBlock = 6;
    // The bounds of a run of plans.
    struct Bounds {
        std::array<CountBound, kBoundsPerBlock> bounds{};
        std::uint8_t boundCount = 0;
        bool tooManyCounts = false; // more scrap counts than bounds: always look inside
    };
    struct Block : Bounds {
        std::vector<std::uint32_t> plans; // plan numbers in rank order
    };
    // A run of neighbouring blocks, passed over as a whole in the same way.
    struct Group : Bounds {
        std::size_t blockCount = 0;
        std::size_t planCount = 0;
    };

    void AddBound(Bounds& bounds, std::uint32_t number) const;
    void RecomputeBounds(Block& block) const;
    void RecomputeBounds(Group& group, std::size_t firstBlock) const;
    bool PassesOver(const Bounds& bounds, std::span<const Scrap> scraps) const;
    PlanRank Compare(std::span<const Scrap> scraps, const Plan& plan) const;
    bool RanksLower(const Plan& a, const Plan& b) const;
    const Plan& PlanAt(std::size_t index) const;
    void CompactIfWasteful();

    std::vector<Scrap> m_scraps;
    std::vector<double> m_areas; // m_scraps' areas
    std::vector<Placement> m_placements;
    std::vector<Plan> m_plans;
    std::vector<std::uint32_t> m_freePlans; // numbers of removed plans, for reuse
    std::vector<Block> m_blocks;
    std::vector<Group> m_groups; // m_blocks in runs, in order
    std::size_t m_nSize = 0;
    std::size_t m_nDeadScraps = 0;     // scraps of removed plans still in m_scraps
    std::size_t m_nDeadPlacements = 0; // the same for placements
};

} // namespace lumisect
