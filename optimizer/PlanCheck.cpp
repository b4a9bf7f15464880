#include "optimizer/PlanCheck.h"

#include "optimizer/ThroughCuts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace lumisect {
namespace {

// Edges are compared, and the cuts of a pane found, by the pane's cutting rules
// (ThroughCuts.h), which the cut tree keeps too: with their one tolerance, and nothing else
// rounded or allowed.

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

// The fault of a pane that cannot be cut into exactly its pieces, told with their names.
PlanCheck PaneFault(int pane, const CutVerdict& verdict, const std::vector<Piece>& pieces) {
    const std::string prefix = "pane " + std::to_string(pane) + ": ";
    const std::string region = Describe(verdict.region);
    const std::string piece = pieces[verdict.piece].Name();
    switch (verdict.fault) {
    case CutFault::None:
        break;
    case CutFault::CloserThanTheSaw:
        return Fault(PlanFault::SawMissing, prefix + "less than the saw width between " + piece +
                                                " and " + pieces[verdict.other].Name());
    case CutFault::NoThroughCut:
        return Fault(PlanFault::NotGuillotine, prefix + "the pieces in " + region + " (" +
                                                   std::to_string(verdict.count) +
                                                   " of them) cannot be divided by a through cut");
    case CutFault::LeftoverBeyond:
        return Fault(PlanFault::ScrapMissing,
                     prefix + "the cuts leave " + region + " beyond " + piece +
                         ", wider than the saw, and it is not listed as a scrap");
    case CutFault::LeftoverBefore:
        return Fault(PlanFault::ScrapMissing, prefix + "the cuts leave " + region + " before " +
                                                  piece + ", and it is not listed as a scrap");
    case CutFault::LeftoverAround:
        return Fault(PlanFault::ScrapMissing, prefix + "the cuts leave " + region +
                                                  ", larger than " + piece +
                                                  " in it, and the rest is not listed");
    }
    return {};
}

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

    // The panes' kinds: one for every pane or none, each a kind of the job, none cut more
    // often than there are sheets of it.
    if (!plan.paneStock.empty() && plan.paneStock.size() != static_cast<std::size_t>(lastPane)) {
        return Fault(PlanFault::UnknownStock, "the plan names the stock of " +
                                                  std::to_string(plan.paneStock.size()) +
                                                  " panes, and it has " + std::to_string(lastPane));
    }
    std::vector<int> sheetsCut(job.Stock().size(), 0);
    for (std::size_t p = 0; p < plan.paneStock.size(); ++p) {
        if (plan.paneStock[p] >= job.Stock().size()) {
            return Fault(PlanFault::UnknownStock,
                         "pane " + std::to_string(p + 1) + " is cut from stock kind " +
                             std::to_string(plan.paneStock[p] + 1) + ", and the job has " +
                             std::to_string(job.Stock().size()));
        }
        ++sheetsCut[plan.paneStock[p]];
    }
    if (plan.paneStock.empty()) {
        sheetsCut[0] = lastPane;
    }
    for (std::size_t k = 0; k < sheetsCut.size(); ++k) {
        const StockKind& kind = job.Stock()[k];
        if (kind.quantity != kUnlimited && sheetsCut[k] > kind.quantity) {
            const std::string name = kind.id.empty() ? "" : " (" + kind.id + ")";
            return Fault(PlanFault::StockExceeded, "stock kind " + std::to_string(k + 1) + name +
                                                       " is cut " + std::to_string(sheetsCut[k]) +
                                                       " times, and there are " +
                                                       std::to_string(kind.quantity));
        }
    }

    // Every part once, turned only where it may turn.
    std::vector<int> placed(partCount, 0);
    std::vector<bool> leftOut(partCount, false);
    for (const std::int16_t order : plan.unplaced) {
        if (order < 1 || static_cast<std::size_t>(order) > partCount) {
            return Fault(PlanFault::UnknownPart, "the plan leaves out part " +
                                                     std::to_string(order) +
                                                     ", which the job does not have");
        }
        const auto index = static_cast<std::size_t>(order - 1);
        if (leftOut[index]) {
            return Fault(PlanFault::UnplacedTwice,
                         "part " + std::to_string(order) + " is listed as left out more than once");
        }
        leftOut[index] = true;
    }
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
        if (p.asEntered == 0 && job.PartOf(p.order).rotationAllowed == 0) {
            return Fault(PlanFault::TurnedNotAllowed, "pane " + std::to_string(p.pane) + ": part " +
                                                          std::to_string(p.order) +
                                                          " is turned, though it may not turn");
        }
    }
    for (std::size_t k = 0; k < partCount; ++k) {
        if (placed[k] != 0 && leftOut[k]) {
            return Fault(PlanFault::PlacedAndUnplaced,
                         "part " + std::to_string(k + 1) + " is placed and listed as left out");
        }
        if (placed[k] == 0 && !leftOut[k]) {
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
    for (int pane = 1; pane <= lastPane; ++pane) {
        const CutRules rules(job, job.StockOfPane(plan, pane));
        const CutRect paneRect = rules.Pane();
        const CutRect sheetRect = rules.Sheet();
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
            if (!rules.Inside(r, sheetRect) || r.right < r.left || r.bottom < r.top) {
                return Fault(PlanFault::OutsidePane, prefix + piece.Name() + " (" + Describe(r) +
                                                         ") is not inside the main pane");
            }
            if (!rules.Inside(r, paneRect)) {
                return Fault(PlanFault::InTrim, prefix + piece.Name() + " (" + Describe(r) +
                                                    ") lies over the sheet's trimmed edge");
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
        std::erase_if(pieces, [&](const Piece& piece) {
            return piece.order == 0 && rules.NoPiece(piece.rect);
        });
        std::vector<CutRect> rects;
        for (const Piece& piece : pieces) {
            rects.push_back(piece.rect);
        }
        if (const CutVerdict verdict = CutIntoExactly(rules, rects); !verdict.Cuttable()) {
            return PaneFault(pane, verdict, pieces);
        }
    }
    return {};
}

} // namespace lumisect
