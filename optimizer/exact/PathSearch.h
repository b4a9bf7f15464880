// The depth-first search below one node.
//
// The search loads the remaining parts and the open scraps once (Recount) and then works on a
// compact copy of them: the parts as a bit set, the scraps in a pool where each one notes
// which parts fit it upright and turned, and the scraps' order as a list of pool handles with
// their areas. Scraps that no remaining part fits are set aside from that order and come back
// only for a leaf. The placements are pushed onto the path's list and popped again.
//
// Each node branches on one pair only: the first open scrap (ascending area) that holds any
// remaining part, and the first remaining part (descending area) that fits it, in up to four
// branches: upright vertical-first, upright horizontal-first, turned vertical-first, turned
// horizontal-first. When nothing fits, a new main pane is opened if the pane bound admits it.
//
// With a table of situations (SearchSettings::situations), a node with a few parts left looks
// its situation up first and is skipped when a subtree searched before in the same situation
// shows that nothing below it can count or change what the sink keeps (see SituationTable.h).
//
// What happens at a leaf, and which subtrees cannot matter, is the sink's business:
//   bool AdmitsPane(int pane) const;                 may a path open main pane number `pane`?
//   bool LeavesCannotCount(int panes, int lowest) const;  no leaf with at least `panes` panes
//                                                    and at least `lowest` significant scraps
//                                                    can count
//   void Leaf(int significant, const LeafScraps& scraps);
//                                                    every part of the stage is placed;
//                                                    scraps() gives the open scraps by
//                                                    ascending area
// A sink that also has `bool KnowsKept(KeptView&) const` tells, where it knows it, the plan it
// keeps, so that subtrees that replaced nothing may be skipped (see SituationTable.h).
// A sink that also has `void AtNode(PathSearch&)` is called at every node before it is searched
// and may give away the branches not tried yet on the path (see GiveAway), which the search
// then keeps track of.
#pragma once

#include "optimizer/CuttingJob.h"
#include "optimizer/exact/PlanStore.h"
#include "optimizer/exact/SituationTable.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <concepts>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

namespace lumisect {

// The lists of one search path. The parts and scraps are where Recount reads the search's
// start from; the placements and the pane count change on the way down and are restored
// exactly on the way back.
struct SearchPath {
    const std::vector<Part>* remainingParts = nullptr;
    const std::vector<Scrap>* openScraps = nullptr;
    std::vector<Placement>* placements = nullptr;
    std::uint8_t* panesUsed = nullptr;
};

struct SearchSettings {
    float mainWidth = 0;
    float mainHeight = 0;
    float sawWidth = 0;
    float scrapThreshold = 0;
    const std::atomic<bool>* stopRequest = nullptr;
    std::atomic<std::uint64_t>* publishedCalls = nullptr; // a progress display's counter
    // Whether subtrees in a situation searched before are skipped (see SituationTable.h).
    SituationRule situations = SituationRule::Off;
    unsigned situationBuckets = 15; // the log2 of the table's buckets
    SituationTable* sharedSituations = nullptr; // the table of a stage's threads, else its own
    // Nodes after which the search ends as on a stop request; 0 for no limit.
    std::uint64_t nodeLimit = 0;
};

inline float ToFloat(double value) {
    return static_cast<float>(value);
}

inline float FreeExtent(float from, float to) {
    return ToFloat(static_cast<double>(to) - static_cast<double>(from));
}

// The pair a node branches on, and which of its four branches apply.
struct BranchChoice {
    bool found = false; // false: no remaining part fits any open scrap
    std::uint16_t scrapIndex = 0;
    std::uint16_t partIndex = 0;
    bool upright = false; // the part fits as entered: branches 0 and 1
    bool turned = false;  // the part may turn and fits turned: branches 2 and 3
};

// A node on the path from where the search started that branches: its pair and the branch
// being searched. Branches after it that were given away are left to someone else.
struct PathFrame {
    BranchChoice choice;
    std::uint8_t branch = 0;
    bool givenAway = false;
};

// The open scraps at a leaf, put together only when a sink asks for them; valid during the
// sink's Leaf call. RankAgainst(stored) is ComparePlans(scraps(), stored), reading the scraps
// only as far as the comparison needs.
class LeafScraps {
public:
    template <typename Search>
    explicit LeafScraps(Search& search)
        : m_search(&search),
          m_get([](void* s) { return static_cast<Search*>(s)->OpenScraps(); }),
          m_rank([](void* s, std::span<const Scrap> stored) {
              return static_cast<Search*>(s)->RankAgainst(stored);
          }) {}
    std::span<const Scrap> operator()() const { return m_get(m_search); }
    PlanRank RankAgainst(std::span<const Scrap> stored) const { return m_rank(m_search, stored); }

private:
    void* m_search;
    std::span<const Scrap> (*m_get)(void*);
    PlanRank (*m_rank)(void*, std::span<const Scrap>);
};

// The remaining parts of a search as a set: bit k stands for the part at index k of the list
// the search started from (descending area), so the lowest bit set is the largest part.
using PartMask = std::uint64_t;
// The most parts one search takes. The staged optimizer never gives it more than 25.
inline constexpr std::size_t kMaxSearchParts = 64;

// What a placement changed, for its undo.
struct PlacementUndo {
    std::uint32_t poolSize = 0; // the scrap pool before the pieces were added
    std::uint16_t scrapIndex = 0;
    std::uint16_t scrap = 0; // the pool handle of the scrap the part went into
    std::uint16_t smallerAt = 0;
    std::uint16_t largerAt = 0;
    std::uint8_t part = 0;
    std::uint8_t smallerKept = 0; // see PathSearch::kInOrder and kSetAside
    std::uint8_t largerKept = 0;
    int significantBefore = 0;
    double partAreaBefore = 0;
};

template <typename Sink> class PathSearch {
    static constexpr bool kTracksPath = requires(Sink& sink, PathSearch& search) {
        sink.AtNode(search);
    };
    static constexpr bool kTellsKept = requires(const Sink& sink, KeptView& view) {
        { sink.KnowsKept(view) } -> std::same_as<bool>;
    };

public:
    PathSearch(const SearchSettings& settings, const SearchPath& path, Sink& sink)
        : m_settings(settings), m_path(path), m_sink(sink),
          m_dThreshold(static_cast<double>(settings.scrapThreshold)) {
        if constexpr (kTracksPath) {
            m_frames.reserve(path.remainingParts->size() + 1);
        }
    }

    // Loads the path's remaining parts and open scraps; the search then carries its figures
    // along. Throws std::length_error for more than kMaxSearchParts parts.
    void Recount() {
        const std::vector<Part>& parts = *m_path.remainingParts;
        if (parts.size() > kMaxSearchParts) {
            throw std::length_error("a search takes at most 64 parts");
        }
        m_nParts = static_cast<int>(parts.size());
        m_dPartArea = 0;
        for (std::size_t k = 0; k < parts.size(); ++k) {
            m_parts[k] = parts[k];
            m_partArea[k] = PartArea(parts[k]);
            m_dPartArea += m_partArea[k];
        }
        m_remaining = parts.size() == kMaxSearchParts ? ~PartMask{0}
                                                      : (PartMask{1} << parts.size()) - 1;
        // Every piece lies inside the scrap it was cut from, so the parts still to place need
        // as much area as they cover in the scraps that can take them, and no piece is wider
        // or higher than its scrap, so it fits no part its scrap did not fit; but only when
        // every size is positive and finite and the saw takes something or nothing. The edges
        // are floats, so each placement may gain a few of their last bits of area: the margin
        // allows far more than that.
        const bool regular =
            std::all_of(parts.begin(), parts.end(),
                        [](const Part& part) {
                            return IsPositive(part.width) && IsPositive(part.height);
                        }) &&
            IsPositive(m_settings.mainWidth) && IsPositive(m_settings.mainHeight) &&
            m_settings.sawWidth >= 0 && std::isfinite(m_settings.sawWidth);
        const double longest = std::max(m_settings.mainWidth, m_settings.mainHeight);
        m_dAreaMarginPerPart = regular ? longest * longest * 1e-5 : -1;
        m_bPiecesNest = regular;
        m_dClearingFactor = regular ? ClearingFactor() : 0;
        m_dPaneArea = static_cast<double>(m_settings.mainWidth) * m_settings.mainHeight;

        const std::vector<Scrap>& scraps = *m_path.openScraps;
        const std::size_t capacity = scraps.size() + 2 * parts.size() + kMaxPanes + 1;
        m_pool.clear();
        m_pool.reserve(capacity);
        m_order.clear();
        m_order.reserve(capacity);
        m_leafScraps.resize(std::max(m_leafScraps.size(), capacity));
        m_setAside.clear();
        m_setAside.reserve(capacity);
        m_nAsideAreas = 0;
        m_sortedAside.reserve(capacity);
        m_startAside.clear();
        // Scraps that no remaining part fits stay as they are down to every leaf, so they are
        // set aside, out of the order the search reads at every node, and come back in at the
        // leaves. The order they come back in is by area and then by age (the handle), which
        // is the order of the list only when it starts sorted and no scrap is larger than a
        // pane (a pane's scrap is appended at the end).
        m_bSetsAside =
            regular && std::is_sorted(scraps.begin(), scraps.end(),
                                      [](const Scrap& a, const Scrap& b) {
                                          return a.area < b.area;
                                      }) &&
            std::all_of(scraps.begin(), scraps.end(),
                        [this](const Scrap& scrap) { return scrap.area <= m_dPaneArea; });
        m_nSignificant = 0;
        for (const Scrap& scrap : scraps) {
            Keep(AddToPool(scrap, m_remaining));
            m_nSignificant += IsSignificant(scrap) ? 1 : 0;
        }
        PrepareSituations(regular);
    }
    bool Stopped() const { return m_bStopped; }
    std::uint64_t Calls() const { return m_nCalls; }

    bool IsSignificant(const Scrap& scrap) const {
        return scrap.area > m_dThreshold;
    }

    // The open scraps, as the scraps of a plan, against a kept plan's (see ComparePlans): from
    // the kept plan's last index down, with the open scraps taken from the largest down.
    PlanRank RankAgainst(std::span<const Scrap> stored) {
        const std::size_t count = m_order.size() + m_setAside.size() + m_startAside.size();
        if (stored.empty()) {
            return PlanRank::After;
        }
        if (stored.size() > count) {
            return PlanRank::Before;
        }
        SortSetAside();
        // The three lists from their ends; among equal areas any order gives the same areas.
        const OrderEntry* begins[3] = {m_order.data(), m_sortedAside.data(), m_startAside.data()};
        const OrderEntry* ends[3] = {m_order.data() + m_order.size(),
                                     m_sortedAside.data() + m_sortedAside.size(),
                                     m_startAside.data() + m_startAside.size()};
        const auto nextLargest = [&begins, &ends]() {
            int from = -1;
            for (int k = 0; k < 3; ++k) {
                if (ends[k] != begins[k] && (from < 0 || ends[k][-1].area > ends[from][-1].area)) {
                    from = k;
                }
            }
            return (--ends[from])->area;
        };
        for (std::size_t above = count - stored.size(); above > 0; --above) {
            nextLargest();
        }
        for (std::size_t j = stored.size(); j-- > 0;) {
            const double area = nextLargest();
            if (area != stored[j].area) {
                return area > stored[j].area ? PlanRank::Before : PlanRank::After;
            }
        }
        return PlanRank::Duplicate;
    }

    // The open scraps by ascending area, valid until the search goes on.
    std::span<const Scrap> OpenScraps() {
        Scrap* out = m_leafScraps.data();
        SortSetAside();
        // The three lists merged, each by area and then age.
        const OrderEntry* lists[3][2] = {
            {m_order.data(), m_order.data() + m_order.size()},
            {m_sortedAside.data(), m_sortedAside.data() + m_sortedAside.size()},
            {m_startAside.data(), m_startAside.data() + m_startAside.size()}};
        for (;;) {
            const OrderEntry* next = nullptr;
            int from = -1;
            for (int k = 0; k < 3; ++k) {
                const OrderEntry* head = lists[k][0];
                if (head != lists[k][1] &&
                    (next == nullptr || head->area < next->area ||
                     (head->area == next->area && head->handle < next->handle))) {
                    next = head;
                    from = k;
                }
            }
            if (next == nullptr) {
                return std::span<const Scrap>(m_leafScraps.data(), out);
            }
            ++lists[from][0];
            *out++ = m_pool[next->handle].scrap;
        }
    }

    // Ends the search as a stop request does, for whoever gave the rest of it away; Resume
    // lets the next search run.
    void Abandon() {
        m_bStopped = true;
        ++m_nCuts;
    }
    void Resume() {
        m_bStopped = false;
        m_frames.clear();
    }
    // Hands the branches not tried yet on the path to `take(frames, depth, branch)`, in
    // depth-first order of their subtrees, and leaves them out of this search: with `all`
    // every one of them (the deepest first), else only those of the shallowest node that has
    // any. `frames` are the branching nodes from where the search started; the branch lies
    // below frames[0..depth) at frames[depth]. False when there was none.
    template <typename Take> bool GiveAway(bool all, Take&& take) {
        bool gave = false;
        const std::size_t count = m_frames.size();
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t depth = all ? count - 1 - k : k;
            PathFrame& frame = m_frames[depth];
            if (frame.givenAway) {
                continue;
            }
            for (int branch = frame.branch + 1; branch < 4; ++branch) {
                if (Applies(frame.choice, branch)) {
                    take(std::span<const PathFrame>(m_frames), depth,
                         static_cast<std::uint8_t>(branch));
                    frame.givenAway = true;
                }
            }
            if (frame.givenAway) {
                ++m_nCuts;
                gave = true;
                if (!all) {
                    break;
                }
            }
        }
        return gave;
    }

    // The branching nodes from where the search started to the node being searched.
    std::span<const PathFrame> Frames() const { return m_frames; }

    // Leaves the branches after the one being searched at frames[depth] to someone else, as
    // GiveAway does, without handing them over.
    void LeaveBranchesAfter(std::size_t depth) {
        m_frames[depth].givenAway = true;
        ++m_nCuts;
    }

    // Whether GiveAway would find a branch.
    bool HasUntried() const {
        for (const PathFrame& frame : m_frames) {
            for (int branch = frame.branch + 1; !frame.givenAway && branch < 4; ++branch) {
                if (Applies(frame.choice, branch)) {
                    return true;
                }
            }
        }
        return false;
    }

    // One node and everything below it.
    void Search() {
        if (!EnterNode()) {
            return;
        }
        if (m_remaining == 0) {
            m_bound.Note(*m_path.panesUsed, m_nSignificant);
            m_sink.Leaf(m_nSignificant, LeafScraps(*this));
            return;
        }
        if (m_pTable != nullptr && m_nParts >= kLeastPartsForSituations) {
            SearchSituation();
            return;
        }
        SearchBranches();
    }

    // Subtrees skipped because their situation was searched before and no leaf below could
    // count, or none could replace the plan kept.
    std::uint64_t SkippedSituations() const { return m_nSkipped; }
    std::uint64_t SkippedAsKept() const { return m_nSkippedAsKept; }

private:
    // Below this many remaining parts a subtree is searched sooner than its situation is
    // looked up.
    static constexpr int kLeastPartsForSituations = 3;

    // A node whose situation may be in the table: skipped when its bound says no leaf below
    // can count, else searched and, when searched to the end, its bound kept.
    void SearchSituation() {
        const SituationRule rule = m_settings.situations;
        const SituationTable::Key key = Situation();
        if (const std::optional<SituationTable::Known> known = m_pTable->Find(key)) {
            if (rule == SituationRule::BrokenWithoutBound || CannotCount(known->bound)) {
                ++m_nSkipped;
                m_bound.Note(known->bound);
                return;
            }
        }
        // What the leaves below do to the plan kept depends on their areas too, so the areas
        // set aside and the kept plan make a situation of their own for that.
        KeptView kept;
        const bool knowsKept = KnowsKept(kept);
        SituationTable::Key keptKey;
        if (knowsKept) {
            SituationHasher hasher;
            hasher.Add(key.first);
            hasher.Add(key.second);
            hasher.Add(rule == SituationRule::BrokenWithoutAsideAreas ? 0 : m_nAsideAreas);
            hasher.Add(kept.fingerprint);
            keptKey = hasher.Result();
            if (const std::optional<SituationTable::Known> known = m_pTable->Find(keptKey);
                known && known->replacedNothing) {
                ++m_nSkippedAsKept;
                m_bound.Note(known->bound);
                return;
            }
        }
        const LeafBound outer = m_bound;
        m_bound = LeafBound{};
        const std::uint64_t cutsBefore = m_nCuts;
        const std::uint64_t callsBefore = m_nCalls;
        SearchBranches();
        // A subtree left in part to others, or stopped, may have leaves nobody saw here.
        if (!m_bStopped && m_nCuts == cutsBefore) {
            const std::uint64_t work = m_nCalls - callsBefore;
            m_pTable->Store(key, SituationTable::Known{m_bound, false}, work);
            KeptView after;
            if (knowsKept && KnowsKept(after) && after.changes == kept.changes) {
                m_pTable->Store(keptKey, SituationTable::Known{m_bound, true}, work);
            }
        }
        const LeafBound inner = m_bound;
        m_bound = outer;
        m_bound.Note(inner);
    }

    bool KnowsKept(KeptView& view) const {
        if constexpr (kTellsKept) {
            return m_sink.KnowsKept(view);
        } else {
            return false;
        }
    }

    // Whether no leaf of the bound can count by the sink's rules: none with its panes and
    // significant scraps, nor any with more panes.
    bool CannotCount(const LeafBound& bound) const {
        if (!m_sink.AdmitsPane(bound.panes)) {
            return true;
        }
        return m_sink.LeavesCannotCount(bound.panes, bound.significant) &&
               (!m_sink.AdmitsPane(bound.panes + 1) ||
                m_sink.LeavesCannotCount(bound.panes + 1, 0));
    }

    // The situation of the node (see SituationTable.h): the search's start, the remaining
    // parts, the panes used, the significant scraps and the scraps of the order, by their
    // sizes when those decide everything below, else by their edges.
    SituationTable::Key Situation() const {
        SituationHasher hasher;
        hasher.Add(m_startKey.first);
        hasher.Add(m_startKey.second);
        hasher.Add(m_remaining);
        hasher.Add(*m_path.panesUsed | static_cast<std::uint64_t>(m_nSignificant) << 8);
        std::uint64_t unordered = 0;
        for (const OrderEntry& entry : m_order) {
            const Scrap& scrap = m_pool[entry.handle].scrap;
            const std::uint64_t sizes =
                Word(FreeExtent(scrap.left, scrap.right), FreeExtent(scrap.top, scrap.bottom));
            if (m_settings.situations == SituationRule::BrokenWithoutScrapOrder) {
                unordered += (sizes + 0x9E3779B97F4A7C15ull) * 0xBF58476D1CE4E5B9ull;
            } else if (m_bSizesDecide) {
                hasher.Add(sizes);
            } else {
                hasher.Add(Word(scrap.top, scrap.left));
                hasher.Add(Word(scrap.right, scrap.bottom));
            }
        }
        hasher.Add(unordered);
        return hasher.Result();
    }

    // Two floats bit for bit, as one word for a hash.
    static std::uint64_t Word(float low, float high) {
        return std::bit_cast<std::uint32_t>(low) |
               static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(high)) << 32;
    }

    // Sets up the table for the start Recount loaded: emptied when the start is another.
    void PrepareSituations(bool regular) {
        if (m_settings.situations == SituationRule::Off) {
            return;
        }
        SituationHasher start;
        const std::vector<Part>& parts = *m_path.remainingParts;
        for (const Part& part : parts) {
            start.Add(Word(part.width, part.height));
            start.Add(static_cast<std::uint64_t>(part.rotationAllowed));
        }
        for (const Scrap& scrap : *m_path.openScraps) {
            start.Add(Word(scrap.top, scrap.left));
            start.Add(Word(scrap.right, scrap.bottom));
        }
        start.Add(*m_path.panesUsed);
        const SituationTable::Key key = start.Result();
        if (m_settings.sharedSituations != nullptr) {
            m_pTable = m_settings.sharedSituations;
        } else {
            if (!m_table) {
                m_table = std::make_unique<SituationTable>(m_settings.situationBuckets);
            }
            m_pTable = m_table.get();
        }
        m_pTable->Start(key);
        m_startKey = key;
        m_bound = LeafBound{};

        // The edges of every piece are sums and differences of the sizes, the saw width and
        // the start's edges. When all of these are multiples of 1/256 below 2^15, every such
        // edge is exact in a float, so a piece's sizes follow from its scrap's sizes alone.
        float largest = std::max(m_settings.mainWidth, m_settings.mainHeight);
        for (const Part& part : parts) {
            largest = std::max({largest, part.width, part.height});
        }
        const double limit = std::ldexp(1.0, 15);
        const auto onGrid = [limit](float value) {
            const double scaled = static_cast<double>(value) * 256;
            return value >= 0 && value < limit && scaled == std::floor(scaled);
        };
        bool grid = regular && 2.0 * largest + m_settings.sawWidth < limit &&
                    onGrid(m_settings.mainWidth) && onGrid(m_settings.mainHeight) &&
                    onGrid(m_settings.sawWidth);
        for (const Part& part : parts) {
            grid = grid && onGrid(part.width) && onGrid(part.height);
        }
        for (const Scrap& scrap : *m_path.openScraps) {
            grid = grid && onGrid(scrap.top) && onGrid(scrap.left) && onGrid(scrap.right) &&
                   onGrid(scrap.bottom);
        }
        m_bSizesDecide = grid;
    }

    // The rest of Search: the branches of the node, or a new pane.
    void SearchBranches() {
        const BranchChoice choice = Choose(true);
        if (!choice.found) {
            if (!CanOpenPane()) {
                // Every leaf below needs another pane, or Choose found none below can count.
                if (m_bPruned) {
                    m_bound.Note(m_pruneBound);
                } else {
                    m_bound.Note(*m_path.panesUsed + 1, 0);
                }
                return;
            }
            OpenPane();
            Search();
            ClosePane();
            return;
        }
        if constexpr (kTracksPath) {
            const std::size_t depth = m_frames.size();
            m_frames.push_back(PathFrame{choice, 0, false});
            for (int branch = 0; branch < 4; ++branch) {
                if (Applies(choice, branch)) {
                    m_frames[depth].branch = static_cast<std::uint8_t>(branch);
                    Place(choice, branch);
                    if (m_bStopped || m_frames[depth].givenAway) {
                        break;
                    }
                }
            }
            m_frames.pop_back();
        } else {
            for (int branch = 0; branch < 4; ++branch) {
                if (Applies(choice, branch)) {
                    Place(choice, branch);
                    if (m_bStopped) {
                        return;
                    }
                }
            }
        }
    }

public:
    // What comes after a leaf below this node, in depth-first order: `path` leads from here to
    // the leaf, a branch number for each node that branches. The leaf and everything before
    // it are left out, and so are the branches after path[i] where `givenAway[i]` is set.
    void SearchAfter(std::span<const std::uint8_t> path, std::span<const std::uint8_t> givenAway) {
        if (path.empty() || !EnterNode() || m_remaining == 0) {
            return;
        }
        const BranchChoice choice = Choose(true);
        if (!choice.found) {
            if (CanOpenPane()) {
                OpenPane();
                SearchAfter(path, givenAway);
                ClosePane();
            }
            return;
        }
        const std::size_t depth = m_frames.size();
        m_frames.push_back(PathFrame{choice, path[0], givenAway[0] != 0});
        if (Applies(choice, path[0])) {
            const PlacementUndo undo =
                Apply(choice.scrapIndex, choice.partIndex, path[0] % 2 == 0, path[0] < 2);
            const std::uint8_t panesUsed = *m_path.panesUsed;
            SearchAfter(path.subspan(1), givenAway.subspan(1));
            *m_path.panesUsed = panesUsed;
            Undo(undo);
        }
        for (int branch = path[0] + 1; branch < 4; ++branch) {
            if (m_bStopped || m_frames[depth].givenAway) {
                break;
            }
            if (Applies(choice, branch)) {
                m_frames[depth].branch = static_cast<std::uint8_t>(branch);
                Place(choice, branch);
            }
        }
        m_frames.pop_back();
    }

    // The pair to branch on; with `prune`, also nothing when the sink says no leaf below can
    // count (then `found` is false and no pane may be opened either: see CanOpenPane).
    BranchChoice Choose(bool prune) {
        m_bPruned = false;
        // While looking for the pair, pass over the scraps that no remaining part fits: they
        // stay as they are down to every leaf, so a significant one is never used up. The area
        // of the others is all the parts still to place can cover in the open scraps.
        const PartMask remaining = m_remaining;
        double liveArea = 0;
        // The significant scraps that the remaining parts might use up so far that no piece
        // of them stays significant, the smallest first (see ClearingFactor).
        int cleared = 0;
        double clearingArea = 0;
        bool clearing = true;
        BranchChoice choice;
        for (std::size_t s = 0; s < m_order.size(); ++s) {
            const OrderEntry& entry = m_order[s];
            const PartMask fits = entry.fits & remaining;
            const bool significant = entry.area > m_dThreshold;
            if (fits == 0) {
                continue;
            }
            if (!choice.found) {
                const int part = std::countr_zero(fits);
                choice.found = true;
                choice.scrapIndex = static_cast<std::uint16_t>(s);
                choice.partIndex = static_cast<std::uint16_t>(part);
                const PoolScrap& scrap = m_pool[entry.handle];
                choice.upright = ((scrap.upright >> part) & 1) != 0;
                choice.turned = ((scrap.turned >> part) & 1) != 0;
                if (!prune) {
                    return choice;
                }
            }
            if (significant && clearing) {
                const double need = (entry.area - m_dThreshold) * m_dClearingFactor;
                clearing = cleared < m_nParts && clearingArea + need <= m_dPartArea;
                // Only the parts that fit it can go into a scrap.
                if (clearing && (need <= 0 || AreaOf(fits) >= need)) {
                    ++cleared;
                    clearingArea += need;
                }
            }
            liveArea += entry.area;
        }
        if (prune) {
            // Parts that the open scraps cannot hold need further panes.
            int leastPanes = *m_path.panesUsed;
            const double missing =
                m_dPartArea - (liveArea + m_dAreaMarginPerPart * m_nParts);
            if (m_dAreaMarginPerPart >= 0 && missing > 0) {
                const double panes = std::ceil(missing / m_dPaneArea);
                leastPanes += panes < kMaxPanes ? std::max(1, static_cast<int>(panes)) : kMaxPanes;
                if (!m_sink.AdmitsPane(leastPanes)) {
                    m_bPruned = true;
                    m_pruneBound = LeafBound{leastPanes, 0};
                    return {};
                }
            }
            // Every significant scrap that is not used up leaves at least one significant piece.
            const int lowestCount = m_nSignificant - cleared;
            if (m_sink.LeavesCannotCount(leastPanes, lowestCount)) {
                m_bPruned = true;
                m_pruneBound = LeafBound{leastPanes, lowestCount};
                return {};
            }
        }
        return choice;
    }

    static bool Applies(const BranchChoice& choice, int branch) {
        return branch < 2 ? choice.upright : choice.turned;
    }

    // A new main pane, unless that makes more panes than the best plan (with as many panes
    // as the best the search goes on, so that equal plans are still found) or the last
    // Choose found that nothing below can count.
    bool CanOpenPane() const { return !m_bPruned && m_sink.AdmitsPane(*m_path.panesUsed + 1); }

    void OpenPane() {
        const std::uint8_t pane = ++*m_path.panesUsed;
        const float width = m_settings.mainWidth;
        const float height = m_settings.mainHeight;
        const Scrap scrap{0, 0, width, height, RectangleArea(0, 0, width, height), pane};
        InsertEntry(m_order, m_order.size(), AddToPool(scrap, m_remaining));
        m_nSignificant += IsSignificant(scrap) ? 1 : 0;
    }

    // The pane's scrap goes; panesUsed is put back by whoever remembered it.
    void ClosePane() {
        m_nSignificant -= m_order.back().area > m_dThreshold ? 1 : 0;
        m_order.pop_back();
        m_pool.pop_back();
    }

    // Branch 0 to 3 of the choice: place, search below, undo.
    void Place(const BranchChoice& choice, int branch) {
        const PlacementUndo undo =
            Apply(choice.scrapIndex, choice.partIndex, branch % 2 == 0, branch < 2);
        const std::uint8_t panesUsed = *m_path.panesUsed;
        Search();
        *m_path.panesUsed = panesUsed;
        Undo(undo);
    }

    // The part (a bit of the remaining set) into the scrap at scrapIndex of the order.
    PlacementUndo Apply(std::uint16_t scrapIndex, std::uint16_t partIndex, bool verticalFirst,
                        bool asEntered) {
        PlacementUndo undo;
        undo.poolSize = static_cast<std::uint32_t>(m_pool.size());
        undo.scrapIndex = scrapIndex;
        undo.scrap = static_cast<std::uint16_t>(m_order[scrapIndex].handle);
        undo.part = static_cast<std::uint8_t>(partIndex);
        undo.significantBefore = m_nSignificant;
        undo.partAreaBefore = m_dPartArea;
        const PoolScrap& entry = m_pool[undo.scrap];
        const Scrap r = entry.scrap;
        const Part& p = m_parts[partIndex];
        const PlacedSize size = PlacedSizeOf(p.width, p.height, asEntered);
        const double dx = size.dx;
        const double dy = size.dy;
        const double saw = m_settings.sawWidth;
        const double top = r.top;
        const double left = r.left;

        // Vertical-first cuts along the part's right edge through the whole scrap first (the
        // right piece is full height); horizontal-first along its bottom edge (the lower
        // piece is full width). Edges are computed in double and kept as floats.
        Scrap rightPiece{r.top,   ToFloat((left + saw) + dx),
                         r.right, verticalFirst ? r.bottom : ToFloat(top + dy),
                         0,       r.pane};
        rightPiece.area =
            RectangleArea(rightPiece.top, rightPiece.left, rightPiece.right, rightPiece.bottom);
        Scrap lowerPiece{ToFloat((top + saw) + dy),
                         r.left,
                         verticalFirst ? ToFloat(left + dx) : r.right,
                         r.bottom,
                         0,
                         r.pane};
        lowerPiece.area =
            RectangleArea(lowerPiece.top, lowerPiece.left, lowerPiece.right, lowerPiece.bottom);

        m_path.placements->push_back(Placement{r.top, r.left, p.order, r.pane,
                                               static_cast<std::uint8_t>(asEntered ? 1 : 0)});
        m_remaining &= ~(PartMask{1} << partIndex);
        --m_nParts;
        m_dPartArea = m_nParts == 0 ? 0.0 : m_dPartArea - m_partArea[partIndex];
        // A piece fits only parts its scrap fitted, when pieces nest in their scraps.
        const PartMask candidates =
            m_bPiecesNest ? (entry.upright | entry.turned) & m_remaining : m_remaining;
        m_order.erase(m_order.begin() + scrapIndex);
        m_nSignificant -= IsSignificant(r) ? 1 : 0;

        // The smaller piece goes in first (the lower one on equal areas). The larger one then
        // lands behind it, so the smaller piece's position stays valid for the undo.
        const bool rightIsSmaller = rightPiece.area < lowerPiece.area;
        InsertScrap(rightIsSmaller ? rightPiece : lowerPiece, candidates, undo.smallerAt,
                    undo.smallerKept);
        InsertScrap(rightIsSmaller ? lowerPiece : rightPiece, candidates, undo.largerAt,
                    undo.largerKept);
        return undo;
    }

    void Undo(const PlacementUndo& undo) {
        m_path.placements->pop_back();
        TakeBack(undo.largerKept, undo.largerAt);
        TakeBack(undo.smallerKept, undo.smallerAt);
        InsertEntry(m_order, undo.scrapIndex, undo.scrap);
        m_pool.resize(undo.poolSize);
        m_remaining |= PartMask{1} << undo.part;
        ++m_nParts;
        m_nSignificant = undo.significantBefore;
        m_dPartArea = undo.partAreaBefore;
    }

private:
    // An open scrap with the remaining parts that fit it as entered and turned, of those
    // that remained when it was made.
    struct PoolScrap {
        Scrap scrap;
        PartMask upright = 0;
        PartMask turned = 0;
    };

    // Where InsertScrap put a piece.
    static constexpr std::uint8_t kNotKept = 0; // no area
    static constexpr std::uint8_t kInOrder = 1;
    static constexpr std::uint8_t kSetAside = 2;

    // An open scrap in the order: what the search reads of it at every node, and its handle.
    struct OrderEntry {
        double area = 0;
        PartMask fits = 0; // upright or turned
        std::uint32_t handle = 0;
    };
    // The pool's scrap into a list of entries at `at`, field by field (see AddToPool).
    void InsertEntry(std::vector<OrderEntry>& list, std::size_t at, std::uint16_t handle) {
        const PoolScrap& scrap = m_pool[handle];
        list.emplace_back();
        std::copy_backward(list.begin() + static_cast<std::ptrdiff_t>(at), list.end() - 1,
                           list.end());
        OrderEntry& entry = list[at];
        entry.area = scrap.scrap.area;
        entry.fits = scrap.upright | scrap.turned;
        entry.handle = handle;
    }

    static bool IsPositive(float value) { return value > 0 && std::isfinite(value); }

    // A scrap S leaves no significant piece only if the parts put into it cover at least
    // (area(S) - threshold) times this factor. With m parts in it, S ends as at most m + 1
    // pieces of at most the threshold each, and each placement loses at most K of area to
    // the saw and to the rounding of the edges, so the parts cover at least
    // area(S) - (m + 1) threshold - m K, while each covers at least the smallest one's area a:
    // m <= covered / a. Used when the job is regular (see Recount).
    double ClearingFactor() const {
        double smallest = std::numeric_limits<double>::infinity();
        for (int k = 0; k < m_nParts; ++k) {
            smallest = std::min(smallest, m_partArea[static_cast<std::size_t>(k)]);
        }
        if (m_nParts == 0 || !(smallest > 0)) {
            return 0;
        }
        const double saw = m_settings.sawWidth;
        const double sides = static_cast<double>(m_settings.mainWidth) + m_settings.mainHeight;
        const double lossPerPlacement = saw * sides + saw * saw + m_dAreaMarginPerPart;
        const double factor = 1 / (1 + (lossPerPlacement + m_dThreshold) / smallest);
        return factor * (1 - 1e-9); // a hair lower, against the rounding of this arithmetic
    }
    static double PartArea(const Part& part) {
        return static_cast<double>(part.width) * static_cast<double>(part.height);
    }

    double AreaOf(PartMask parts) const {
        double area = 0;
        for (; parts != 0; parts &= parts - 1) {
            area += m_partArea[static_cast<unsigned>(std::countr_zero(parts))];
        }
        return area;
    }

    // Adds the scrap to the pool with the parts of `candidates` that fit it; its handle.
    std::uint16_t AddToPool(const Scrap& scrap, PartMask candidates) {
        const float freeWidth = FreeExtent(scrap.left, scrap.right);
        const float freeHeight = FreeExtent(scrap.top, scrap.bottom);
        PartMask upright = 0;
        PartMask turned = 0;
        for (PartMask rest = candidates; rest != 0; rest &= rest - 1) {
            const auto k = static_cast<unsigned>(std::countr_zero(rest));
            const Part& part = m_parts[k];
            const PartMask bit = PartMask{1} << k;
            if (part.width <= freeWidth && part.height <= freeHeight) {
                upright |= bit;
            }
            if (part.rotationAllowed && part.height <= freeWidth && part.width <= freeHeight) {
                turned |= bit;
            }
        }
        // Field by field: copying the records whole costs stalls on the stores just made.
        PoolScrap& entry = m_pool.emplace_back();
        entry.scrap.top = scrap.top;
        entry.scrap.left = scrap.left;
        entry.scrap.right = scrap.right;
        entry.scrap.bottom = scrap.bottom;
        entry.scrap.area = scrap.area;
        entry.scrap.pane = scrap.pane;
        entry.upright = upright;
        entry.turned = turned;
        return static_cast<std::uint16_t>(m_pool.size() - 1);
    }

    // Counts the call and tells whether the node is to be searched: not after a stop request.
    bool EnterNode() {
        // The shared counter is touched once in many calls, so that threads do not contend.
        constexpr std::uint64_t kPublishEvery = 1 << 16;
        if ((++m_nCalls & (kPublishEvery - 1)) == 0 && m_settings.publishedCalls != nullptr) {
            m_settings.publishedCalls->fetch_add(kPublishEvery, std::memory_order_relaxed);
        }
        if ((m_settings.stopRequest != nullptr &&
             m_settings.stopRequest->load(std::memory_order_relaxed)) ||
            (m_settings.nodeLimit != 0 && m_nCalls > m_settings.nodeLimit)) {
            m_bStopped = true;
            return false;
        }
        if constexpr (kTracksPath) {
            m_sink.AtNode(*this);
        }
        return true;
    }

    void InsertScrap(const Scrap& scrap, PartMask candidates, std::uint16_t& position,
                     std::uint8_t& kept) {
        if (!(scrap.area > 0)) {
            kept = kNotKept;
            return;
        }
        const std::uint16_t handle = AddToPool(scrap, candidates);
        m_nSignificant += IsSignificant(scrap) ? 1 : 0;
        if (m_bSetsAside && (m_pool[handle].upright | m_pool[handle].turned) == 0) {
            kept = kSetAside;
            SetAside(handle);
            return;
        }
        kept = kInOrder;
        // Before the first entry of strictly greater area: a new piece stands after its equals.
        const std::size_t at = UpperBound(m_order, scrap.area);
        position = static_cast<std::uint16_t>(at);
        InsertEntry(m_order, at, handle);
    }

    // The index of the first entry of a list sorted by area whose area is greater.
    static std::size_t UpperBound(const std::vector<OrderEntry>& list, double area) {
        if (list.size() <= 32) {
            // The entries not above the area are those before it: a count without branches
            // beats a binary search on lists this short.
            std::size_t count = 0;
            for (const OrderEntry& entry : list) {
                count += entry.area <= area ? 1 : 0;
            }
            return count;
        }
        return static_cast<std::size_t>(
            std::upper_bound(list.begin(), list.end(), area,
                             [](double value, const OrderEntry& e) { return value < e.area; }) -
            list.begin());
    }

    // A scrap of the start into the order, or aside when no part fits it.
    void Keep(std::uint16_t handle) {
        if (m_bSetsAside && (m_pool[handle].upright | m_pool[handle].turned) == 0) {
            InsertEntry(m_startAside, m_startAside.size(), handle);
        } else {
            InsertEntry(m_order, m_order.size(), handle);
        }
    }

    // Those set aside on the way are few: sorted by insertion into m_sortedAside, by area and
    // then age (the insertion keeps the pushing order among equals).
    void SortSetAside() {
        m_sortedAside.assign(m_setAside.begin(), m_setAside.end());
        for (std::size_t i = 1; i < m_sortedAside.size(); ++i) {
            const OrderEntry entry = m_sortedAside[i];
            std::size_t j = i;
            for (; j > 0 && m_sortedAside[j - 1].area > entry.area; --j) {
                m_sortedAside[j] = m_sortedAside[j - 1];
            }
            m_sortedAside[j] = entry;
        }
    }

    // Onto the scraps set aside on the way, the youngest last.
    void SetAside(std::uint16_t handle) {
        InsertEntry(m_setAside, m_setAside.size(), handle);
        m_nAsideAreas += AreaWord(m_setAside.back().area);
    }

    // The scraps set aside on the way count in a leaf's areas in any order: their hash is a
    // sum, kept as they come and go.
    static std::uint64_t AreaWord(double area) {
        std::uint64_t word = std::bit_cast<std::uint64_t>(area) + 0x9E3779B97F4A7C15ull;
        word = (word ^ (word >> 30)) * 0xBF58476D1CE4E5B9ull;
        word = (word ^ (word >> 27)) * 0x94D049BB133111EBull;
        return word ^ (word >> 31);
    }

    // Undoes an InsertScrap; the latest first.
    void TakeBack(std::uint8_t kept, std::uint16_t position) {
        if (kept == kInOrder) {
            m_order.erase(m_order.begin() + position);
        } else if (kept == kSetAside) {
            m_nAsideAreas -= AreaWord(m_setAside.back().area);
            m_setAside.pop_back();
        }
    }

    SearchSettings m_settings;
    SearchPath m_path;
    Sink& m_sink;
    double m_dThreshold; // the settings' threshold, once converted
    int m_nSignificant = 0;
    std::array<Part, kMaxSearchParts> m_parts{}; // the parts the search started with
    std::array<double, kMaxSearchParts> m_partArea{};
    PartMask m_remaining = 0;
    int m_nParts = 0;        // remaining parts
    double m_dPartArea = 0;  // their area
    std::vector<PoolScrap> m_pool;        // every open scrap and some that were, by handle
    std::vector<OrderEntry> m_order;      // the open scraps by ascending area
    // Open scraps no remaining part fits, by area and age: those of the start, which stay
    // there all through the search, and those the search set aside.
    std::vector<OrderEntry> m_startAside;
    std::vector<OrderEntry> m_setAside;
    std::vector<OrderEntry> m_sortedAside; // OpenScraps' copy of those, sorted
    bool m_bSetsAside = false;
    std::vector<Scrap> m_leafScraps; // room for OpenScraps' list: as many as the pool may hold
    double m_dAreaMarginPerPart = -1; // below 0: the area bound does not hold for this job
    bool m_bPiecesNest = false;
    double m_dPaneArea = 0;
    double m_dClearingFactor = 0; // 0: any scrap might be used up by a single part
    bool m_bStopped = false;
    bool m_bPruned = false;
    std::uint64_t m_nCalls = 0;
    std::vector<PathFrame> m_frames; // the branching nodes of the path, for GiveAway
    // The situations searched to the end (see SituationTable.h), for the start m_startKey.
    std::unique_ptr<SituationTable> m_table; // its own, when the settings name none
    SituationTable* m_pTable = nullptr;
    SituationTable::Key m_startKey;
    bool m_bSizesDecide = false; // the scraps' sizes decide what follows, not their edges
    LeafBound m_bound;           // of the leaves and cut-offs since the innermost lookup
    LeafBound m_pruneBound;      // of the leaves below the node the last Choose cut off
    std::uint64_t m_nCuts = 0;   // branches left to others, and searches broken off
    std::uint64_t m_nSkipped = 0;
    std::uint64_t m_nSkippedAsKept = 0;
    std::uint64_t m_nAsideAreas = 0; // the hash of the areas of m_setAside, see AreaWord
};

} // namespace lumisect
