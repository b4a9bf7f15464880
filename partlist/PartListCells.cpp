/*
 * Takes a part list between the numbers of a job or file and the texts its cells show, and words
 * the reasons why a job was refused. ReadPartRows goes from cell texts to rows, and PartListOfRows
 * from rows to the content of a file. ShowPartList sends each size through its text and back, so
 * that its rows hold the sizes a reader of the screen would get. FillRefusalMessage picks the
 * sentence by the result's status and hands stock faults and invalid rules to the two functions
 * after it.
 */
#include "partlist/PartListCells.h"

#include "measure/FractionFields.h"
#include "partlist/CellText.h"

namespace lumisect {

// A read keeps one part more than the list and the job can take, so that both see a list
// that is too long.
static_assert(kKeptParts == static_cast<std::size_t>(kMaxListRows) + 1);
static_assert(kKeptParts == static_cast<std::size_t>(kMaxParts) + 1);

std::vector<PartRow> ReadPartRows(std::span<const PartCells> cells, DimensionFormat format) {
    std::vector<PartRow> rows;
    rows.reserve(cells.size());
    for (const PartCells& row : cells) {
        // Rows keep the order of the cells, since a row's position is its order number. The
        // reading gives a double, which is narrowed to the float that rows hold.
        rows.push_back(PartRow{static_cast<float>(ReadDimensionCell(row.width, format)),
                               static_cast<float>(ReadDimensionCell(row.height, format)),
                               IsRotationAllowedText(row.rotation), row.stack});
    }
    return rows;
}

namespace {

// A part's side shown in its Width or Height cell and read back.
float ShownPartSide(float value, DimensionFormat format) {
    // In decimal format 1234.567 becomes the text 1234.57, and 1234.57 is the size that comes
    // back.
    return static_cast<float>(ReadDimensionCell(DimensionCellText(value, format), format));
}

// A main pane side shown in its field and read back: the decimal field holds the "%g" text,
// the fraction control the three fields of the fractional-inch value.
float ShownMainPaneSide(float value, DimensionFormat format) {
    if (format == DimensionFormat::Decimal) {
        return static_cast<float>(ParseDecimal(FormatDecimal(static_cast<double>(value))));
    }
    const FractionFieldTexts texts = FractionFieldTextsOf(static_cast<double>(value));
    return static_cast<float>(FractionFieldsValue(texts.whole, texts.numerator, texts.denominator));
}

} // namespace

ShownPartList ShowPartList(const PartListContent& content, DimensionFormat format) {
    ShownPartList shown;
    shown.mainWidth = ShownMainPaneSide(content.mainWidth, format);
    shown.mainHeight = ShownMainPaneSide(content.mainHeight, format);
    shown.rows.reserve(content.parts.size());
    for (const PartListEntry& part : content.parts) {
        // The flag and the stack are copied without a detour through text: "Yes" and "No" read
        // back as the flag they came from, and the stack has no cell.
        shown.rows.push_back(PartRow{ShownPartSide(part.width, format),
                                     ShownPartSide(part.height, format), part.rotationAllowed,
                                     part.stack});
    }
    return shown;
}

// The statuses with a sentence of their own return early. Whatever is left is worded as a side
// that is 0 or too small, so a new status needs its branch before that part, or its message will
// speak of a width or height.
std::string FillRefusalMessage(const FillResult& result) {
    if (result.status == FillStatus::StockRefused) {
        return StockRefusalMessage(result.kind, result.stockFault);
    }
    if (result.status == FillStatus::PartFitsNoStock) {
        return "Part " + std::to_string(result.part) +
               " is larger than the usable area of every stock kind, " +
               (result.partMayTurn ? "turned or not" : "and it may not be turned");
    }
    if (result.status == FillStatus::RuleNotValid) {
        return TableRuleRefusalMessage(result.rule);
    }
    if (result.status == FillStatus::PartBreaksRule) {
        const std::string part = "Part " + std::to_string(result.part);
        const char* ways = result.partMayTurn ? "turned or not" : "and it may not be turned";
        // The flaws sentence comes first because it has no limit to quote; the two below it print
        // ruleLimit.
        if (result.rule == TableRule::Flaws) {
            return part + " finds no place clear of the flaws on any sheet, " + ways;
        }
        if (result.rule == TableRule::MinCutDistance) {
            return part + " is less than the least distance between stage-2 cuts of " +
                   FormatDecimal(result.ruleLimit) +
                   " across them, and in 2 stages without a trimming cut it is the piece "
                   "between two of them, " +
                   ways;
        }
        // Reached for every rule not handled above. Another rule that a part can break needs its
        // own branch, or it will be reported as a strip width.
        return part + " is wider than the largest strip width of " +
               FormatDecimal(result.ruleLimit) + ", " + ways;
    }
    std::string text = result.widthRefused ? "The width of part " : "The height of part ";
    text += std::to_string(result.part);
    if (result.status == FillStatus::SideNotAboveZero) {
        return text + " shows as 0 in this display format: a part must be larger than 0";
    }
    // Six digits rounded up, so that the size the message names is one that is taken.
    return text + " is too small for a main pane of " + FormatDecimal(result.mainWidth) + " x " +
           FormatDecimal(result.mainHeight) + ": each side must be at least " +
           FormatDecimal(result.leastSide * (1 + 1e-5));
}

std::string TableRuleRefusalMessage(TableRule rule) {
    // The switch has no default label, so that a compiler can warn when a new rule gets no case
    // here.
    switch (rule) {
    case TableRule::Stages:
        return "The cut stages must be 2 or more, up to " + std::to_string(kMaxStages) +
               ", or 0 for any number";
    case TableRule::StripWidth:
        return "The strip widths must be 0 or more, and the largest not below the least";
    case TableRule::MinCutDistance:
        return "The distance between cuts must be 0 or more";
    case TableRule::MinWaste:
        return "The least waste must be 0 or more";
    // These two have no sentence here and give an empty text. A part that meets flaws is worded in
    // FillRefusalMessage, which has the part's number.
    case TableRule::Flaws:
    case TableRule::None:
        break;
    }
    return {};
}

std::string StockRefusalMessage(std::size_t kind, StockFault fault) {
    const std::string name = "stock kind " + std::to_string(kind);
    switch (fault) {
    case StockFault::SizeNotAboveZero:
        return "The width or height of " + name + " is not above 0";
    case StockFault::TrimNotValid:
        return "A trim of " + name + " is below 0";
    case StockFault::TrimLeavesNoArea:
        return "The trims of " + name + " leave no area to cut parts from";
    case StockFault::QuantityNotValid:
        return "The quantity of " + name + " is below 0";
    case StockFault::CostNotValid:
        return "The cost of " + name + " is below 0";
    // This fault concerns the list as a whole, so the kind's number is left out of the sentence.
    case StockFault::TooManyKinds:
        return "The stock list has more than " + std::to_string(kMaxStockKinds) + " kinds";
    case StockFault::None:
        break;
    }
    return {};
}

PartListContent PartListOfRows(float mainWidth, float mainHeight, std::span<const PartRow> rows) {
    PartListContent content;
    content.mainWidth = mainWidth;
    content.mainHeight = mainHeight;
    content.parts.reserve(rows.size());
    // Equal rows stay separate entries: merging them would lose their places in the list.
    for (const PartRow& row : rows) {
        content.parts.push_back(
            PartListEntry{row.width, row.height, row.rotationAllowed, row.stack});
    }
    return content;
}

} // namespace lumisect
