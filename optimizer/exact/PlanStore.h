// The equally good plans of a running search, in rank order.
//
// A job can keep tens of thousands of plans, and every new plan is ranked against the kept
// ones in list order. The store keeps every plan's scraps and placements in shared arrays
// (the scrap areas once more on their own, for ranking) and the rank order in blocks of plan
// numbers, and the blocks in groups. Each block and group notes, for each scrap count of its
// plans, the plan that every other plan of that count ranks after: a new plan that ranks
// after it ranks after all of them, so when it does so for every count the block or group is
// passed over without reading its plans, and otherwise the new plan's place is in it.
//
// The plans of a staged search's last stage all start from the frozen plan of the stages
// before: they keep most of its scraps and all of its placements. Those lists are held once,
// as the shared lists, and each plan keeps only what is its own: its placements after the
// shared ones, and its scraps as runs, each a run of the shared scraps or of its own. So the
// store grows with the last stage, not with the whole job.
#pragma once

#include "optimizer/CuttingJob.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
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
    // Removes every plan; the shared lists stay.
    void Clear();

    // Removes every plan and shares these lists from now on: the scraps and placements that
    // the plans to come start from. Any plan may differ from them in any way.
    void Share(std::span<const Scrap> scraps, std::span<const Placement> placements);

    // A plan's lists. Those of a plan that shares some of them are put together in a buffer
    // of the store, which the next call of the same function overwrites.
    std::span<const Scrap> Scraps(std::size_t index) const;
    std::span<const Placement> Placements(std::size_t index) const;

    // What the plans take: the store's bytes, counted from the lists it holds (the spare
    // room of its arrays aside), and the bytes that CopyTo would allocate for them.
    std::size_t Bytes() const;
    std::size_t ListBytes() const { return m_nListBytes; }
    // The same for one plan more.
    static std::size_t ListBytes(std::size_t scraps, std::size_t placements);

    // The plans as a solution list, best first, and back. CopyTo gives up when a stop
    // request is set, with the list as it was, and returns false then.
    bool CopyTo(SolutionList& solutions, const std::atomic<bool>* stopRequest = nullptr) const;
    void Assign(const SolutionList& solutions);

private:
    struct Plan {
        std::uint32_t scrapOffset = 0; // its own scraps in m_scraps and m_areas
        std::uint32_t ownScrapCount = 0;
        std::uint32_t scrapCount = 0;       // of its whole list
        std::uint32_t runOffset = 0;        // in m_runs
        std::uint32_t runCount = 0;         // 0: the whole list is its own
        std::uint32_t sharedPlacements = 0; // its first placements are this many shared ones
        std::uint32_t placementOffset = 0;  // its own placements after them, in m_placements
        std::uint32_t placementCount = 0;
        double largestArea = 0; // area of the last scrap, 0 without scraps
    };
    // Scraps of a plan's list, in its order: shared ones from `shared` on, or, as kOwnRun,
    // the plan's next own ones.
    struct Run {
        std::uint32_t shared = 0;
        std::uint32_t count = 0;
    };
    static constexpr std::uint32_t kOwnRun = 0xFFFFFFFF;
    class AreasFromTop;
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
    // Appends a new plan's scraps to m_scraps and m_runs; its runs start at firstRun.
    void AppendRuns(std::span<const Scrap> scraps, std::size_t firstRun);
    void AppendScraps(const Plan& plan, std::vector<Scrap>& into) const;
    void AppendPlacements(const Plan& plan, std::vector<Placement>& into) const;
    // Where this scrap is among the shared ones, from `from` on; kOwnRun if it is not.
    std::uint32_t FindShared(const Scrap& scrap, std::uint32_t from) const;
    static std::size_t StoreBytes(const Plan& plan);

    std::vector<Scrap> m_sharedScraps;
    std::vector<double> m_sharedAreas;
    std::vector<Placement> m_sharedPlacements;
    std::unordered_map<std::uint64_t, std::uint32_t> m_sharedIndex; // by a scrap's hash
    std::vector<Scrap> m_scraps;
    std::vector<double> m_areas; // m_scraps' areas
    std::vector<Run> m_runs;
    std::vector<Placement> m_placements;
    std::vector<Plan> m_plans;
    std::vector<std::uint32_t> m_freePlans; // numbers of removed plans, for reuse
    std::vector<Block> m_blocks;
    std::vector<Group> m_groups; // m_blocks in runs, in order
    std::size_t m_nSize = 0;
    std::size_t m_nDeadScraps = 0;     // scraps of removed plans still in m_scraps
    std::size_t m_nDeadPlacements = 0; // the same for placements
    std::size_t m_nDeadRuns = 0;
    std::size_t m_nPlanBytes = 0; // StoreBytes of the plans held
    std::size_t m_nListBytes = 0;
    mutable std::vector<Scrap> m_scrapBuffer;
    mutable std::vector<Placement> m_placementBuffer;
};

} // namespace lumisect
