// The cutting rules dialog's logic that needs no window: the table rules read from the texts
// and choices of its fields, checked, and the texts a set of rules shows in them.
#pragma once

#include "measure/DimensionText.h"
#include "optimizer/CuttingJob.h"

#include <array>
#include <string>

namespace lumisect {

// The choices of the stages box: any number, at most 2, at most 3.
inline constexpr std::array<const char*, 3> kStageChoices{"Any", "2", "3"};
// The choices of the first cut box, in FirstCut's order.
inline constexpr std::array<const char*, 3> kFirstCutChoices{"Either", "Vertical", "Horizontal"};

// The fields of the dialog as they stand: the boxes' selections (an index into the choices
// above) and the lengths as typed, blank for 0 (no such rule).
struct RulesEntryTexts {
    int stages = 0;
    int firstCut = 0;
    bool trimCut = false;
    std::string stripMin;
    std::string stripMax;
    std::string minCutDistance;
    std::string minWaste;
    bool stockInOrder = false;
};

// Which length field a refused entry is wrong in, so that the dialog can put the focus there.
enum class RulesEntryField { None, StripMin, StripMax, MinCutDistance, MinWaste };

struct RulesEntryCheck {
    RulesEntryField field = RulesEntryField::None;
    std::string message; // empty when the rules were read
};

// Reads the rules of the fields, each length in the display format (in the fractional one a
// plain decimal number is taken too): a length must be a number of 0 or more, and a strip's
// greatest width not less than its least. A refusal names the field and why.
RulesEntryCheck ReadRulesEntry(const RulesEntryTexts& texts, DimensionFormat format,
                               TableRules& rules);

// What the fields show of the rules: each length in the display format, blank when 0.
RulesEntryTexts RulesEntryOf(const TableRules& rules, DimensionFormat format);

// The stage count of a stages box selection, and back (a count the box does not offer shows
// as "Any").
int StagesOfChoice(int nChoice);
int ChoiceOfStages(int stages);

} // namespace lumisect
