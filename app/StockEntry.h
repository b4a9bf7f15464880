// The stock dialog's logic that needs no window: a kind read from the texts of its entry
// fields, a kind's cells in the list, and what the program says of the parts a plan leaves
// out.
#pragma once

#include "optimizer/CuttingJob.h"

#include <array>
#include <span>
#include <string>

namespace lumisect {

// The texts of the stock dialog's entry fields, as typed.
struct StockEntryTexts {
    std::string id;
    std::string width;
    std::string height;
    std::string quantity; // blank or "-": unlimited
    std::string cost;     // blank: the sheet's area, 0 for an offcut
    bool offcut = false;
    std::string trimLeft; // blank: 0
    std::string trimRight;
    std::string trimTop;
    std::string trimBottom;
};

// Which field a refused entry is wrong in, so that the dialog can put the focus there.
enum class StockEntryField {
    None,
    Id,
    Width,
    Height,
    Quantity,
    Cost,
    TrimLeft,
    TrimRight,
    TrimTop,
    TrimBottom,
    Flaws, // the kind's list of flaws
    FlawLeft,
    FlawTop,
    FlawWidth,
    FlawHeight
};

struct StockEntryCheck {
    StockEntryField field = StockEntryField::None;
    std::string message; // empty when the kind was read
};

// Reads the kind of the texts, checked as the stock readers check a kind's row: a refusal
// names the field and why ("The width of the stock kind is not a number above 0").
StockEntryCheck ReadStockEntry(const StockEntryTexts& texts, StockKind& kind);

// The texts a kind shows in its entry fields: the quantity blank when unlimited, a cost that
// is the default one blank.
StockEntryTexts StockEntryOf(const StockKind& kind);

// The texts of the flaw fields: a flaw's left and top edge in the sheet's coordinates (trims
// included), its width and its height.
struct FlawEntryTexts {
    std::string left;
    std::string top;
    std::string width;
    std::string height;
};

// Reads a flaw of the fields for a sheet of the kind, checked as the stock files check a flaw:
// a refusal names the field and why ("The flaw lies outside the sheet of the stock kind").
StockEntryCheck ReadFlawEntry(const FlawEntryTexts& texts, const StockKind& sheet, Flaw& flaw);

// A flaw's cells in the flaw list: left, top, width and height, as the stock files write them.
std::array<std::string, 4> FlawCells(const Flaw& flaw);

// The kind's flaws checked against its sheet, as a kind with its flaws is added or replaced:
// "Flaw 2 of the stock kind lies outside its sheet".
StockEntryCheck CheckKindFlaws(const StockKind& kind);

// The columns of the stock list.
inline constexpr int kStockColumnCount = 7;
inline constexpr std::array<const char*, kStockColumnCount> kStockColumnNames{
    "Id", "Width", "Height", "Quantity", "Cost", "Offcut", "Trims"};
// The cells of a kind's row: the cost a plain number, "unlimited" quantity, "Yes"/"No" offcut, the
// trims left, right, top and bottom ("15 15 10 10"), or "none".
std::array<std::string, kStockColumnCount> StockCells(const StockKind& kind);

// Whether a plan of this stock is the least-cost search's: several kinds, or one of a limited
// quantity. A list without kinds is the main pane, the ranked search's own.
bool StockNeedsLeastCost(std::span<const StockKind> stock);

// The note after a run whose plan leaves parts out, by their order numbers (at most the first
// twenty named): "The stock is not enough for every part: 2 parts could not be placed (parts 4
// and 7). Add stock and calculate again to place them."
std::string UnplacedPartsText(std::span<const std::int16_t> orders);

} // namespace lumisect
