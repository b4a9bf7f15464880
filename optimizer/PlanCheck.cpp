#include "optimizer/PlanCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>
#include <utility>
#include <map>
#include <vector>

namespace lumisect {
namespace {

// Float care. Positions and sizes are floats; a search adds them in double and keeps the sum
// as a float, so an edge it computes is the float nearest to the true sum. A part's far edge
// here is computed the same way (its near edge plus its extent, rounded once), but a search
// may round a sum of three (near edge, saw, extent) where this check rounds two sums of two,
// and it decides whether a part fits on the free extent rounded to a float, which may round
// up. Either puts an edge one float step away from where this check puts it, never more. So
// where two edges must meet, or one must not pass another, one float step of difference is
// allowed and no more; nothing else is rounded or allowed. A saw narrower than one float step
// at the pane's size cannot be told from none.

float ToFloat(double value) {
    return static_cast<float>(value);
}

// a <= b, or a is the float right after b.
bool AtMost(float a, float b) {
    return a <= b || std::nextafter(b, std::numeric_limits<float>::infinity()) == a;
}

// The same edge, up to one float step.
bool Meet(float a, float b) {
    return AtMost(a, b) && AtMost(b, a);
}

struct Rect {
    float top = 0;
    float left = 0;
    float right = 0;
    float bottom = 0;
};

enum class Axis { X, Y };

float Near(const Rect& r, Axis axis) {
    return axis == Axis::X ? r.left : r.top;
}
float Far(const Rect& r, Axis axis) {
    return axis == Axis::X ? r.right : r.bottom;
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string Describe(const Rect& r) {
    return "x " + Number(r.left) + " to " + Number(r.right) + ", y " + Number(r.top) + " to " +
           Number(r.bottom);
}

// A part or a scrap on one pane.
struct Piece {
    Rect rect;
    int order = 0;      // the part's order number; 0 for a scrap
    std::size_t scrap = 0; // the scrap's index in the plan's list
    std::string Name() const {
        return order != 0 ? "part " + std::to_string(order)
                          : "scrap " + std::to_string(scrap + 1) + " (" + Describe(rect) + ")";
    }
};

bool Disjoint(const Rect& a, const Rect& b) {
    return AtMost(a.right, b.left) || AtMost(b.right, a.left) || AtMost(a.bottom, b.top) ||
           AtMost(b.bottom, a.top);
}

PlanCheck Fault(PlanFault fault, std::string reason) {
    return PlanCheck{fault, std::move(reason)};
}

// A through cut of a piece: the pieces on its near side, at most `far` along the axis, and the
// rest, from `kerfEnd` on.
struct Cut {
    bool found = false;
    float far = 0;
    float kerfEnd = 0;
    std::vector<std::size_t> nearSide;
    std::vector<std::size_t> farSide;
};

class PaneCheck {
public:
    PaneCheck(int pane, float sawWidth, const std::vector<Piece>& pieces)
        : m_nPane(pane), m_fSaw(sawWidth), m_pieces(pieces) {}

    // Whether `region`, holding `inside`, can be cut into exactly those pieces.
    PlanCheck Cuttable(const Rect& region, const std::vector<std::size_t>& inside) const {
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
    using Key = std::pair<std::array<float, 4>, std::vector<std::size_t>>;

    // A cut along the far edge of all the pieces of a piece trims it: what lies beyond is
    // lost to the saw if it is no wider than the saw, and is a scrap otherwise.
    PlanCheck Trimmed(Rect region, const std::vector<std::size_t>& inside) const {
        for (const Axis axis : {Axis::X, Axis::Y}) {
            std::size_t farthest = inside.front();
            for (const std::size_t k : inside) {
                if (Far(m_pieces[k].rect, axis) > Far(m_pieces[farthest].rect, axis)) {
                    farthest = k;
                }
            }
            const float far = Far(m_pieces[farthest].rect, axis);
            float& edge = axis == Axis::X ? region.right : region.bottom;
            if (!AtMost(edge, KerfEnd(far))) {
                Rect strip = region;
                (axis == Axis::X ? strip.left : strip.top) = far;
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

    PlanCheck Divided(const Rect& region, const std::vector<std::size_t>& inside) const {
        // Where a piece can be divided both ways, either way may be the one that works (a
        // part that ends short of a cut made before in the other direction looks like a
        // leftover from this side), so the second is tried when the first fails.
        PlanCheck first;
        bool tried = false;
        std::string closeGap;
        for (const Axis axis : {Axis::X, Axis::Y}) {
            const Cut cut = FindCut(inside, axis, closeGap);
            if (!cut.found) {
                continue;
            }
            PlanCheck result = Divide(region, cut, axis);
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
        if (!closeGap.empty()) {
            return Fault(PlanFault::SawMissing, Prefix() + closeGap);
        }
        return Fault(PlanFault::NotGuillotine,
                     Prefix() + "the pieces in " + Describe(region) + " (" +
                         std::to_string(inside.size()) +
                         " of them) cannot be divided by a through cut");
    }

    std::string Prefix() const { return "pane " + std::to_string(m_nPane) + ": "; }

    float KerfEnd(float edge) const {
        return ToFloat(static_cast<double>(edge) + static_cast<double>(m_fSaw));
    }

    // The first line across the whole piece along `axis` with the saw width between the
    // pieces on either side. When there is none, `closeGap` tells of the first line that has
    // the pieces apart but too close.
    Cut FindCut(const std::vector<std::size_t>& inside, Axis axis, std::string& closeGap) const {
        std::vector<std::size_t> sorted = inside;
        std::stable_sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) {
            return Near(m_pieces[a].rect, axis) < Near(m_pieces[b].rect, axis);
        });
        Cut cut;
        std::size_t farthest = sorted.front();
        for (std::size_t k = 0; k + 1 < sorted.size(); ++k) {
            if (Far(m_pieces[sorted[k]].rect, axis) > Far(m_pieces[farthest].rect, axis)) {
                farthest = sorted[k];
            }
            const float far = Far(m_pieces[farthest].rect, axis);
            const Piece& next = m_pieces[sorted[k + 1]];
            const float nextNear = Near(next.rect, axis);
            if (!AtMost(far, nextNear)) {
                continue;
            }
            if (!AtMost(KerfEnd(far), nextNear)) {
                if (closeGap.empty()) {
                    closeGap = "less than the saw width between " + m_pieces[farthest].Name() +
                               " and " + next.Name();
                }
                continue;
            }
            cut.found = true;
            cut.far = far;
            cut.kerfEnd = KerfEnd(far);
            cut.nearSide.assign(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(k + 1));
            cut.farSide.assign(sorted.begin() + static_cast<std::ptrdiff_t>(k + 1), sorted.end());
            return cut;
        }
        return cut;
    }

    PlanCheck Divide(const Rect& region, const Cut& cut, Axis axis) const {
        Rect nearPart = region;
        Rect farPart = region;
        if (axis == Axis::X) {
            nearPart.right = cut.far;
            farPart.left = cut.kerfEnd;
        } else {
            nearPart.bottom = cut.far;
            farPart.top = cut.kerfEnd;
        }
        PlanCheck result = Cuttable(nearPart, cut.nearSide);
        return result.Sound() ? Cuttable(farPart, cut.farSide) : result;
    }

    // A piece alone in what the cuts left, trimmed to its far edges: it must start at the
    // near corner, where the saw of the cut before it ended.
    PlanCheck Leaf(const Rect& region, const Piece& piece) const {
        if (Meet(piece.rect.top, region.top) && Meet(piece.rect.left, region.left)) {
            return {};
        }
        return Fault(PlanFault::ScrapMissing, Prefix() + "the cuts leave " + Describe(region) +
                                                  ", larger than " + piece.Name() +
                                                  " in it, and the rest is not listed");
    }

    int m_nPane;
    float m_fSaw;
    const std::vector<Piece>& m_pieces;
    mutable std::map<Key, PlanCheck> m_failed;
};

} // namespace

PlanCheck CheckPlan(const CuttingJob& job, const Solution& plan) {
    const std::size_t partCount = job.PartCount();

    // Pane numbers: 1 to the last pane with a part, each with a part.
    int lastPane = 0;
    for (const Placement& p : plan.placements) {
        lastPane = std::max(lastPane, static_cast<int>(p.pane));
    }
    std::vector<bool> paneHasPart(static_cast<std::size_t>(lastPane) + 1, false);
    for (const Placement& p : plan.placements) {
        if (p.pane == 0) {
            return Fault(PlanFault::PaneNumber, "part " + std::to_string(p.order) + " is on pane 0");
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
                                                    std::to_string(pane) +
                                                    ", which holds no part");
        }
    }

    // Every part once, turned only where it may turn.
    std::vector<int> placed(partCount, 0);
    for (const Placement& p : plan.placements) {
        if (p.order < 1 || static_cast<std::size_t>(p.order) > partCount) {
            return Fault(PlanFault::UnknownPart, "pane " + std::to_string(p.pane) +
                                                     ": the job has no part " +
                                                     std::to_string(p.order));
        }
        const auto index = static_cast<std::size_t>(p.order - 1);
        if (++placed[index] == 2) {
            return Fault(PlanFault::PartTwice, "part " + std::to_string(p.order) +
                                                   " is placed more than once");
        }
        if (p.asEntered == 0 && job.PartOf(p.order).rotationAllowed == 0) {
            return Fault(PlanFault::TurnedNotAllowed,
                         "pane " + std::to_string(p.pane) + ": part " + std::to_string(p.order) +
                             " is turned, though it may not turn");
        }
    }
    for (std::size_t k = 0; k < partCount; ++k) {
        if (placed[k] == 0) {
            return Fault(PlanFault::PartMissing, "part " + std::to_string(k + 1) + " is not placed");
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
                             Describe({s.top, s.left, s.right, s.bottom}) +
                             ") has no positive area");
        }
        if (s.area != RectangleArea(s.top, s.left, s.right, s.bottom)) {
            return Fault(PlanFault::ScrapArea, "pane " + std::to_string(s.pane) + ": " + name +
                                                   " gives its area as " + Number(s.area) +
                                                   ", its edges make " +
                                                   Number(RectangleArea(s.top, s.left, s.right,
                                                                        s.bottom)));
        }
        if (k > 0 && s.area < plan.scraps[k - 1].area) {
            return Fault(PlanFault::ScrapsNotSorted, name + " is smaller than scrap " +
                                                         std::to_string(k) +
                                                         ": the scraps are not by ascending area");
        }
    }

    // Pane by pane: inside, apart, and cut by through cuts.
    for (int pane = 1; pane <= lastPane; ++pane) {
        const StockKind& stock = job.StockOfPane(plan, pane);
        const Rect paneRect{0, 0, stock.width, stock.height};
        std::vector<Piece> pieces;
        for (const Placement& p : plan.placements) {
            if (p.pane != pane) {
                continue;
            }
            const PlacedSize size = PlacedSizeOf(job, p);
            const double dx = size.dx;
            const double dy = size.dy;
            pieces.push_back(Piece{{p.top, p.left, ToFloat(p.left + dx), ToFloat(p.top + dy)},
                                   p.order,
                                   0});
        }
        for (std::size_t k = 0; k < plan.scraps.size(); ++k) {
            const Scrap& s = plan.scraps[k];
            if (s.pane == pane) {
                pieces.push_back(Piece{{s.top, s.left, s.right, s.bottom}, 0, k});
            }
        }
        const std::string prefix = "pane " + std::to_string(pane) + ": ";
        for (const Piece& piece : pieces) {
            const Rect& r = piece.rect;
            const bool inside = r.left >= 0 && r.top >= 0 && AtMost(r.right, paneRect.right) &&
                                AtMost(r.bottom, paneRect.bottom) && r.right >= r.left &&
                                r.bottom >= r.top;
            if (!inside) {
                return Fault(PlanFault::OutsidePane, prefix + piece.Name() + " (" + Describe(r) +
                                                         ") is not inside the main pane");
            }
        }
        for (std::size_t a = 0; a < pieces.size(); ++a) {
            for (std::size_t b = a + 1; b < pieces.size(); ++b) {
                if (!Disjoint(pieces[a].rect, pieces[b].rect)) {
                    return Fault(PlanFault::Overlap, prefix + pieces[a].Name() + " overlaps " +
                                                         pieces[b].Name());
                }
            }
        }
        std::vector<std::size_t> all(pieces.size());
        std::iota(all.begin(), all.end(), std::size_t{0});
        PlanCheck result = PaneCheck(pane, job.SawWidth(), pieces).Cuttable(paneRect, all);
        if (!result.Sound()) {
            return result;
        }
    }
    return {};
}

} // namespace lumisect
