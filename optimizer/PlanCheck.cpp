#include "optimizer/PlanCheck.h"

#include "optimizer/ThroughCuts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <utility>
#include <vector>

namespace lumisect {
namespace {

// Edges are compared, and cuts found, by the pane's cutting rules (ThroughCuts.h), the same
// the cut tree keeps: with their one tolerance, and nothing else rounded or allowed.

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string Describe(const CutRect& r) {
    return "x " + Number(r.left) + " to " + Number(r.right) + ", y " + Number(r.top) + " to " +
           Number(r.bottom);
}

// A part or a scrap on one pane.
struct Piece {
    CutRect rect;
    int order = 0;         // the part's order number; 0 for a scrap
    std::size_t scrap = 0; // the scrap's index in the plan's list
    std::string Name() const {
        return order != 0 ? "part " + std::to_string(order)
                          : "scrap " + std::to_string(scrap + 1) + " (" + Describe(rect) + ")";
    }
};

PlanCheck Fault(PlanFault fault, std::string reason) {
    return PlanCheck{fault, std::move(reason)};
}

class PaneCheck {
public:
    PaneCheck(int pane, const CutRules& rules, const std::vector<Piece>& pieces)
        : m_nPane(pane), m_rules(rules), m_pieces(pieces) {
        for (const Piece& piece : pieces) {
            m_rects.push_back(piece.rect);
        }
    }

    // Whether `region`, holding `inside`, can be cut into exactly those pieces.
    PlanCheck Cuttable(const CutRect& region, const std::vector<std::size_t>& inside) const {
        // A piece and the pieces in it always come out the same, so one that failed once
        // fails again: without this, a faulty grid of parts would be tried in every order of
        // its cuts.
        Key key{{region.top, region.left, region.right, region.bottom}, inside};
        std::sort(key.second.begin(), key.second.end());
        if (const auto known = m_failed.find(key); known != m_failed.end()) {
            return known->second;
        }
        PlanCheck result = Trimmed(region, inside);
        if (!result.Sound()) {
            m_failed.emplace(std::move(key), result);
        }
        return result;
    }

private:
    using Key = std::pair<std::array<double, 4>, std::vector<std::size_t>>;

    // A cut along the far edge of all the pieces of a piece trims it: what lies beyond is
    // lost to the saw if it is no wider than the saw, and is a scrap otherwise.
    PlanCheck Trimmed(CutRect region, const std::vector<std::size_t>& inside) const {
        for (const CutDirection d : {CutDirection::Vertical, CutDirection::Horizontal}) {
            std::size_t farthest = inside.front();
            for (const std::size_t k : inside) {
                if (FarEdge(m_pieces[k].rect, d) > FarEdge(m_pieces[farthest].rect, d)) {
                    farthest = k;
                }
            }
            const double far = FarEdge(m_pieces[farthest].rect, d);
            const bool vertical = d == CutDirection::Vertical;
            double& edge = vertical ? region.right : region.bottom;
            if (!m_rules.LostToSaw(edge - far)) {
                CutRect strip = region;
                (vertical ? strip.left : strip.top) = far;
                return Fault(PlanFault::ScrapMissing,
                             Prefix() + "the cuts leave " + Describe(strip) + " beyond " +
                                 m_pieces[farthest].Name() +
                                 ", wider than the saw, and it is not listed as a scrap");
            }
            edge = far;
        }
        if (inside.size() == 1) {
            return Leaf(region, m_pieces[inside.front()]);
        }
        return Divided(region, inside);
    }

    PlanCheck Divided(const CutRect& region, const std::vector<std::size_t>& inside) const {
        // Where a piece can be divided both ways, either way may be the one that works (a
        // part that ends short of a cut made before in the other direction looks like a
        // leftover from this side), so the second is tried when the first fails.
        PlanCheck first;
        bool tried = false;
        for (const CutDirection d : {CutDirection::Vertical, CutDirection::Horizontal}) {
            const std::vector<double> cuts = m_rules.CutsThrough(region, m_rects, inside, d);
            if (cuts.empty()) {
                continue;
            }
            PlanCheck result = Divide(region, inside, cuts.front(), d);
            if (result.Sound()) {
                return result;
            }
            if (!tried) {
                first = std::move(result);
                tried = true;
            }
        }
        if (tried) {
            return first;
        }
        for (const CutDirection d : {CutDirection::Vertical, CutDirection::Horizontal}) {
            if (const auto close = m_rules.CloserThanTheSaw(m_rects, inside, d)) {
                return Fault(PlanFault::SawMissing, Prefix() + "less than the saw width between " +
                                                        m_pieces[close->first].Name() + " and " +
                                                        m_pieces[close->second].Name());
            }
        }
        return Fault(PlanFault::NotGuillotine, Prefix() + "the pieces in " + Describe(region) +
                                                   " (" + std::to_string(inside.size()) +
                                                   " of them) cannot be divided by a through cut");
    }

    std::string Prefix() const { return "pane " + std::to_string(m_nPane) + ": "; }

    // Divides the piece by the cut at `position`: the pieces on its near side end at it, the
    // others start where its saw ends.
    PlanCheck Divide(const CutRect& region, const std::vector<std::size_t>& inside, double position,
                     CutDirection d) const {
        std::vector<std::size_t> nearSide;
        std::vector<std::size_t> farSide;
        for (const std::size_t k : inside) {
            (m_rules.AtMost(FarEdge(m_pieces[k].rect, d), position) ? nearSide : farSide)
                .push_back(k);
        }
        CutRect nearPart = region;
        CutRect farPart = region;
        const double kerfEnd = m_rules.KerfEnd(position, FarEdge(region, d));
        if (d == CutDirection::Vertical) {
            nearPart.right = position;
            farPart.left = kerfEnd;
        } else {
            nearPart.bottom = position;
            farPart.top = kerfEnd;
        }
        // The first cut goes before every piece: what it cuts off is no piece of the plan.
        if (nearSide.empty()) {
            return Fault(PlanFault::ScrapMissing, Prefix() + "the cuts leave " +
                                                      Describe(nearPart) + " before " +
                                                      m_pieces[farSide.front()].Name() +
                                                      ", and it is not listed as a scrap");
        }
        PlanCheck result = Cuttable(nearPart, nearSide);
        return result.Sound() ? Cuttable(farPart, farSide) : result;
    }

    // A piece alone in what the cuts left, trimmed to its far edges: it must start at the
    // near corner, where the saw of the cut before it ended.
    PlanCheck Leaf(const CutRect& region, const Piece& piece) const {
        if (m_rules.Meet(piece.rect.top, region.top) &&
            m_rules.Meet(piece.rect.left, region.left)) {
            return {};
        }
        return Fault(PlanFault::ScrapMissing, Prefix() + "the cuts leave " + Describe(region) +
                                                  ", larger than " + piece.Name() +
                                                  " in it, and the rest is not listed");
    }

    int m_nPane;
    const CutRules& m_rules;
    const std::vector<Piece>& m_pieces;
    std::vector<CutRect> m_rects; // the pieces' rectangles, as the rules read them
    mutable std::map<Key, PlanCheck> m_failed;
};

} // namespace

PlanCheck CheckPlan(const CheckedJob& checked, const Solution& plan) {
    const CuttingJob& job = checked.job;
    const std::size_t partCount = std::min(job.partWidths.size(), job.partHeights.size());

    // Pane numbers: 1 to the last pane with a part, each with a part.
    int lastPane = 0;
    for (const Placement& p : plan.placements) {
        lastPane = std::max(lastPane, static_cast<int>(p.pane));
    }
    std::vector<bool> paneHasPart(static_cast<std::size_t>(lastPane) + 1, false);
    for (const Placement& p : plan.placements) {
        if (p.pane == 0) {
            return Fault(PlanFault::PaneNumber,
                         "part " + std::to_string(p.order) + " is on pane 0");
        }
        paneHasPart[p.pane] = true;
    }
    for (int pane = 1; pane <= lastPane; ++pane) {
        if (!paneHasPart[static_cast<std::size_t>(pane)]) {
            return Fault(PlanFault::PaneNumber, "pane " + std::to_string(pane) +
                                                    " holds no part, though pane " +
                                                    std::to_string(lastPane) + " does");
        }
    }
    for (std::size_t k = 0; k < plan.scraps.size(); ++k) {
        const int pane = plan.scraps[k].pane;
        if (pane == 0 || pane > lastPane) {
            return Fault(PlanFault::PaneNumber, "scrap " + std::to_string(k + 1) + " is on pane " +
                                                    std::to_string(pane) + ", which holds no part");
        }
    }

    // Every part once, turned only where it may turn.
    std::vector<std::uint8_t> mayTurn(partCount, 0);
    for (const Part& part : checked.parts) {
        if (part.order >= 1 && static_cast<std::size_t>(part.order) <= partCount) {
            mayTurn[static_cast<std::size_t>(part.order - 1)] = part.rotationAllowed;
        }
    }
    std::vector<int> placed(partCount, 0);
    for (const Placement& p : plan.placements) {
        if (p.order < 1 || static_cast<std::size_t>(p.order) > partCount) {
            return Fault(PlanFault::UnknownPart, "pane " + std::to_string(p.pane) +
                                                     ": the job has no part " +
                                                     std::to_string(p.order));
        }
        const auto index = static_cast<std::size_t>(p.order - 1);
        if (++placed[index] == 2) {
            return Fault(PlanFault::PartTwice,
                         "part " + std::to_string(p.order) + " is placed more than once");
        }
        if (p.asEntered == 0 && mayTurn[index] == 0) {
            return Fault(PlanFault::TurnedNotAllowed, "pane " + std::to_string(p.pane) + ": part " +
                                                          std::to_string(p.order) +
                                                          " is turned, though it may not turn");
        }
    }
    for (std::size_t k = 0; k < partCount; ++k) {
        if (placed[k] == 0) {
            return Fault(PlanFault::PartMissing,
                         "part " + std::to_string(k + 1) + " is not placed");
        }
    }

    // Each scrap's own figures, and the list by ascending area. The area is the model's own
    // product of the float edges in double, so it must be that exactly.
    for (std::size_t k = 0; k < plan.scraps.size(); ++k) {
        const Scrap& s = plan.scraps[k];
        const std::string name = "scrap " + std::to_string(k + 1);
        const bool finite = std::isfinite(s.top) && std::isfinite(s.left) &&
                            std::isfinite(s.right) && std::isfinite(s.bottom);
        if (!finite || !(s.right > s.left) || !(s.bottom > s.top)) {
            return Fault(PlanFault::ScrapNotPositive,
                         "pane " + std::to_string(s.pane) + ": " + name + " (" +
                             Describe({s.left, s.top, s.right, s.bottom}) +
                             ") has no positive area");
        }
        if (s.area != RectangleArea(s.top, s.left, s.right, s.bottom)) {
            return Fault(PlanFault::ScrapArea,
                         "pane " + std::to_string(s.pane) + ": " + name + " gives its area as " +
                             Number(s.area) + ", its edges make " +
                             Number(RectangleArea(s.top, s.left, s.right, s.bottom)));
        }
        if (k > 0 && s.area < plan.scraps[k - 1].area) {
            return Fault(PlanFault::ScrapsNotSorted, name + " is smaller than scrap " +
                                                         std::to_string(k) +
                                                         ": the scraps are not by ascending area");
        }
    }

    // Pane by pane: inside, apart, and cut by through cuts.
    const CutRules rules(job.mainWidth, job.mainHeight, checked.sawWidth);
    const CutRect paneRect = rules.Pane();
    for (int pane = 1; pane <= lastPane; ++pane) {
        std::vector<Piece> pieces;
        for (const Placement& p : plan.placements) {
            if (p.pane != pane) {
                continue;
            }
            const PlacedSize size = PlacedSizeOf(job, p);
            pieces.push_back(Piece{{p.left, p.top, static_cast<double>(p.left) + size.dx,
                                    static_cast<double>(p.top) + size.dy},
                                   p.order,
                                   0});
        }
        for (std::size_t k = 0; k < plan.scraps.size(); ++k) {
            const Scrap& s = plan.scraps[k];
            if (s.pane == pane) {
                pieces.push_back(Piece{{s.left, s.top, s.right, s.bottom}, 0, k});
            }
        }
        const std::string prefix = "pane " + std::to_string(pane) + ": ";
        for (const Piece& piece : pieces) {
            const CutRect& r = piece.rect;
            if (!rules.Inside(r, paneRect) || r.right < r.left || r.bottom < r.top) {
                return Fault(PlanFault::OutsidePane, prefix + piece.Name() + " (" + Describe(r) +
                                                         ") is not inside the main pane");
            }
        }
        for (std::size_t a = 0; a < pieces.size(); ++a) {
            for (std::size_t b = a + 1; b < pieces.size(); ++b) {
                if (!rules.Apart(pieces[a].rect, pieces[b].rect)) {
                    return Fault(PlanFault::Overlap,
                                 prefix + pieces[a].Name() + " overlaps " + pieces[b].Name());
                }
            }
        }
        // A scrap no wider than the tolerance is the rounding of an edge: no cut frees it.
        std::erase_if(pieces, [&](const Piece& piece) {
            return piece.order == 0 && rules.NoPiece(piece.rect);
        });
        std::vector<std::size_t> all(pieces.size());
        std::iota(all.begin(), all.end(), std::size_t{0});
        PlanCheck result = PaneCheck(pane, rules, pieces).Cuttable(paneRect, all);
        if (!result.Sound()) {
            return result;
        }
    }
    return {};
}

} // namespace lumisect
