// The depth-first search below one node, on lists that are changed and restored in place.
//
// Each node branches on one pair only: the first open scrap (ascending area) that holds any
// remaining part, and the first remaining part (descending area) that fits it, in up to four
// branches: upright vertical-first, upright horizontal-first, turned vertical-first, turned
// horizontal-first. When nothing fits, a new main pane is opened if the pane bound admits it.
//
// What happens at a leaf, and which subtrees cannot matter, is the sink's business:
//   bool AdmitsPane(int pane) const;                 may a path open main pane number `pane`?
//   bool MayPrune(int panes) const;                  might LeavesCannotCount say yes at all?
//   bool LeavesCannotCount(int panes, int lowest) const;  no leaf with `panes` panes and at least
//                                                    `lowest` significant scraps can count
//   void Leaf(int significant);                      every part of the stage is placed
// A sink that also has `void AtNode(PathSearch&)` is called at every node before it is searched
// and may give away the branches not tried yet on the path (see GiveAway), which the search
// then keeps track of.
#pragma once

#include "optimizer/CuttingJob.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

namespace lumisect {

// The lists of one search path. The search changes them on the way down and restores them
// exactly on the way back.
struct SearchPath {
    std::vector<Part>* remainingParts = nullptr;
    std::vector<Scrap>* openScraps = nullptr;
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

// Figures of the remaining parts that the search carries from node to node.
struct PartBounds {
    float narrowest = 0; // the least extent along x any remaining part can take
    float lowest = 0;    // the same along y
    double area = 0;     // the area of all of them
};

// What a placement changed, for its undo.
struct PlacementUndo {
    Scrap scrap;
    Part part;
    std::uint16_t scrapIndex = 0;
    std::uint16_t partIndex = 0;
    std::size_t smallerAt = 0;
    std::size_t largerAt = 0;
    bool smallerIn = false;
    bool largerIn = false;
    int significantBefore = 0;
    PartBounds partsBefore;
};

template <typename Sink> class PathSearch {
    static constexpr bool kTracksPath = requires(Sink& sink, PathSearch& search) {
        sink.AtNode(search);
    };

public:
    PathSearch(const SearchSettings& settings, const SearchPath& path, Sink& sink)
        : m_settings(settings), m_path(path), m_sink(sink),
          m_dThreshold(static_cast<double>(settings.scrapThreshold)) {
        if constexpr (kTracksPath) {
            m_frames.reserve(path.remainingParts->size() + 1);
        }
    }

    // Counts the significant open scraps and measures the remaining parts afresh; the search
    // then carries the figures along.
    void Recount() {
        m_nSignificant =
            static_cast<int>(std::count_if(m_path.openScraps->begin(), m_path.openScraps->end(),
                                           [this](const Scrap& s) { return IsSignificant(s); }));
        m_parts = MeasureParts(*m_path.remainingParts);
        // Every piece lies inside the scrap it was cut from, so the parts still to place need
        // as much area as they cover in the scraps that can take them, but only when every
        // size is positive and finite and the saw takes something or nothing. The edges are
        // floats, so each placement may gain a few of their last bits of area: the margin
        // allows far more than that.
        const bool regular = std::all_of(m_path.remainingParts->begin(),
                                         m_path.remainingParts->end(), [](const Part& part) {
                                             return IsPositive(part.width) &&
                                                    IsPositive(part.height);
                                         }) &&
                             IsPositive(m_settings.mainWidth) && IsPositive(m_settings.mainHeight) &&
                             m_settings.sawWidth >= 0 && std::isfinite(m_settings.sawWidth);
        const double longest = std::max(m_settings.mainWidth, m_settings.mainHeight);
        m_dAreaMarginPerPart = regular ? longest * longest * 1e-5 : -1;
    }
    int Significant() const { return m_nSignificant; }
    bool Stopped() const { return m_bStopped; }
    std::uint64_t Calls() const { return m_nCalls; }

    bool IsSignificant(const Scrap& scrap) const {
        return scrap.area > m_dThreshold;
    }

    // Ends the search as a stop request does, for whoever gave the rest of it away; Resume
    // lets the next search run.
    void Abandon() { m_bStopped = true; }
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
        if (m_path.remainingParts->empty()) {
            m_sink.Leaf(m_nSignificant);
            return;
        }
        const BranchChoice choice = Choose(true);
        if (!choice.found) {
            if (!CanOpenPane()) {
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

    // What comes after a leaf below this node, in depth-first order: `path` leads from here to
    // the leaf, a branch number for each node that branches. The leaf and everything before
    // it are left out, and so are the branches after path[i] where `givenAway[i]` is set.
    void SearchAfter(std::span<const std::uint8_t> path, std::span<const std::uint8_t> givenAway) {
        if (path.empty() || !EnterNode() || m_path.remainingParts->empty()) {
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
        const std::vector<Part>& parts = *m_path.remainingParts;
        const std::vector<Scrap>& scraps = *m_path.openScraps;
        // No part fits a scrap narrower or lower than every part's shortest possible extent,
        // so such scraps are passed over without trying each part.
        const float narrowest = m_parts.narrowest;
        const float lowest = m_parts.lowest;
        // While looking for the pair, count the significant scraps that no remaining part fits
        // when the sink may cut the node off: they stay as they are down to every leaf. The
        // area of the others is all the parts still to place can cover when no further pane
        // may be opened.
        const bool countDead = prune && m_sink.MayPrune(*m_path.panesUsed);
        int deadSignificant = 0;
        double liveArea = 0;
        BranchChoice choice;
        for (std::size_t s = 0; s < scraps.size(); ++s) {
            const Scrap& scrap = scraps[s];
            const float freeWidth = FreeExtent(scrap.left, scrap.right);
            const float freeHeight = FreeExtent(scrap.top, scrap.bottom);
            bool dead = freeWidth < narrowest || freeHeight < lowest;
            if (!dead && !choice.found) {
                dead = !FindPart(parts, freeWidth, freeHeight, choice);
                if (!dead) {
                    choice.scrapIndex = static_cast<std::uint16_t>(s);
                    if (!countDead) {
                        return choice;
                    }
                }
            }
            if (dead && IsSignificant(scrap)) {
                ++deadSignificant;
            }
            liveArea += dead ? 0.0 : scrap.area;
        }
        if (countDead) {
            if (m_dAreaMarginPerPart >= 0 && !m_sink.AdmitsPane(*m_path.panesUsed + 1) &&
                m_parts.area >
                    liveArea + m_dAreaMarginPerPart * static_cast<double>(parts.size())) {
                m_bPruned = true;
                return {};
            }
            // Each part still to place takes away at most one scrap that is not dead.
            const int liveSignificant = m_nSignificant - deadSignificant;
            const int placements = static_cast<int>(parts.size());
            const int lowestCount = deadSignificant + std::max(0, liveSignificant - placements);
            if (m_sink.LeavesCannotCount(*m_path.panesUsed, lowestCount)) {
                m_bPruned = true;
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
        m_path.openScraps->push_back(scrap);
        m_nSignificant += IsSignificant(scrap) ? 1 : 0;
    }

    // The pane's scrap goes; panesUsed is put back by whoever remembered it.
    void ClosePane() {
        m_nSignificant -= IsSignificant(m_path.openScraps->back()) ? 1 : 0;
        m_path.openScraps->pop_back();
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

    PlacementUndo Apply(std::uint16_t scrapIndex, std::uint16_t partIndex, bool verticalFirst,
                        bool asEntered) {
        std::vector<Scrap>& scraps = *m_path.openScraps;
        std::vector<Part>& parts = *m_path.remainingParts;
        PlacementUndo undo;
        undo.scrap = scraps[scrapIndex];
        undo.part = parts[partIndex];
        undo.scrapIndex = scrapIndex;
        undo.partIndex = partIndex;
        undo.significantBefore = m_nSignificant;
        undo.partsBefore = m_parts;
        const Scrap& r = undo.scrap;
        const Part& p = undo.part;
        const double dx = asEntered ? p.width : p.height;
        const double dy = asEntered ? p.height : p.width;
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
        parts.erase(parts.begin() + partIndex);
        m_parts.area = (parts.empty() ? 0.0 : m_parts.area - PartArea(p));
        if (ShortestAlongX(p) == m_parts.narrowest || ShortestAlongY(p) == m_parts.lowest) {
            const PartBounds measured = MeasureParts(parts);
            m_parts.narrowest = measured.narrowest;
            m_parts.lowest = measured.lowest;
        }
        scraps.erase(scraps.begin() + scrapIndex);
        m_nSignificant -= IsSignificant(r) ? 1 : 0;

        // The smaller piece goes in first (the lower one on equal areas). The larger one then
        // lands behind it, so the smaller piece's position stays valid for the undo.
        const bool rightIsSmaller = rightPiece.area < lowerPiece.area;
        InsertScrap(rightIsSmaller ? rightPiece : lowerPiece, undo.smallerAt, undo.smallerIn);
        InsertScrap(rightIsSmaller ? lowerPiece : rightPiece, undo.largerAt, undo.largerIn);
        return undo;
    }

    void Undo(const PlacementUndo& undo) {
        std::vector<Scrap>& scraps = *m_path.openScraps;
        m_path.remainingParts->insert(m_path.remainingParts->begin() + undo.partIndex, undo.part);
        m_path.placements->pop_back();
        if (undo.largerIn) {
            scraps.erase(scraps.begin() + static_cast<std::ptrdiff_t>(undo.largerAt));
        }
        if (undo.smallerIn) {
            scraps.erase(scraps.begin() + static_cast<std::ptrdiff_t>(undo.smallerAt));
        }
        scraps.insert(scraps.begin() + undo.scrapIndex, undo.scrap);
        m_nSignificant = undo.significantBefore;
        m_parts = undo.partsBefore;
    }

private:
    static bool IsPositive(float value) { return value > 0 && std::isfinite(value); }
    static double PartArea(const Part& part) {
        return static_cast<double>(part.width) * static_cast<double>(part.height);
    }
    static float ShortestAlongX(const Part& part) {
        return part.rotationAllowed ? std::min(part.width, part.height) : part.width;
    }
    static float ShortestAlongY(const Part& part) {
        return part.rotationAllowed ? std::min(part.width, part.height) : part.height;
    }
    static PartBounds MeasureParts(const std::vector<Part>& parts) {
        PartBounds bounds{std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::infinity(), 0};
        for (const Part& part : parts) {
            bounds.narrowest = std::min(bounds.narrowest, ShortestAlongX(part));
            bounds.lowest = std::min(bounds.lowest, ShortestAlongY(part));
            bounds.area += PartArea(part);
        }
        return bounds;
    }

    // Counts the call and tells whether the node is to be searched: not after a stop request.
    bool EnterNode() {
        // The shared counter is touched once in many calls, so that threads do not contend.
        constexpr std::uint64_t kPublishEvery = 1 << 16;
        if ((++m_nCalls & (kPublishEvery - 1)) == 0 && m_settings.publishedCalls != nullptr) {
            m_settings.publishedCalls->fetch_add(kPublishEvery, std::memory_order_relaxed);
        }
        if (m_settings.stopRequest != nullptr &&
            m_settings.stopRequest->load(std::memory_order_relaxed)) {
            m_bStopped = true;
            return false;
        }
        if constexpr (kTracksPath) {
            m_sink.AtNode(*this);
        }
        return true;
    }

    // The first part, largest first, that fits the free extents, upright or turned.
    static bool FindPart(const std::vector<Part>& parts, float freeWidth, float freeHeight,
                         BranchChoice& choice) {
        for (std::size_t p = 0; p < parts.size(); ++p) {
            const Part& part = parts[p];
            choice.upright = part.width <= freeWidth && part.height <= freeHeight;
            choice.turned =
                part.rotationAllowed && part.height <= freeWidth && part.width <= freeHeight;
            if (choice.upright || choice.turned) {
                choice.found = true;
                choice.partIndex = static_cast<std::uint16_t>(p);
                return true;
            }
        }
        return false;
    }

    void InsertScrap(const Scrap& scrap, std::size_t& position, bool& inserted) {
        inserted = scrap.area > 0;
        if (!inserted) {
            return;
        }
        // Before the first entry of strictly greater area: a new piece stands after its equals.
        std::vector<Scrap>& scraps = *m_path.openScraps;
        const auto at = std::upper_bound(scraps.begin(), scraps.end(), scrap.area,
                                         [](double area, const Scrap& s) { return area < s.area; });
        position = static_cast<std::size_t>(at - scraps.begin());
        scraps.insert(at, scrap);
        m_nSignificant += IsSignificant(scrap) ? 1 : 0;
    }

    SearchSettings m_settings;
    SearchPath m_path;
    Sink& m_sink;
    double m_dThreshold; // the settings' threshold, once converted
    int m_nSignificant = 0;
    PartBounds m_parts;
    double m_dAreaMarginPerPart = -1; // below 0: the area bound does not hold for this job
    bool m_bStopped = false;
    bool m_bPruned = false;
    std::uint64_t m_nCalls = 0;
    std::vector<PathFrame> m_frames; // the branching nodes of the path, for GiveAway
};

} // namespace lumisect
