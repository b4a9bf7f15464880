/*
 * Converts table rules to field texts and back, with 0 standing for a rule that is off and shown
 * as a blank field. Reading trims each length, tries it as a plain decimal and, in the fractional
 * format, then as inches. The strip widths are compared once all lengths are known, and the
 * caller's rules are replaced only after every check has passed. The first refusal ends the
 * reading with its field and message.
 */
#include "app/RulesEntry.h"

#include "partlist/CsvRows.h"

#include <cctype>
#include <cmath>
#include <optional>
#include <string_view>

namespace lumisect {

namespace {

using csv::Trimmed;

// A decimal number and nothing else: all of the text is the number.
std::optional<float> WholeDecimal(std::string_view text) {
    const ScannedNumber<float> scanned = ScanFloat(text);
    // A length of 0 means no number was found; a shorter one than the text means something follows
    // it, so 12x is refused rather than read as 12.
    if (scanned.length == 0 || scanned.length != text.size()) {
        return std::nullopt;
    }
    return scanned.value;
}

// Counts the digits from a position on, 0 at the end of the text. The cast is needed because
// isdigit is undefined for negative char values.
std::size_t Digits(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) != 0) {
        ++end;
    }
    return end - at;
}

// The fractional-inch form as the program writes it: whole inches and the inch sign, then
// perhaps a blank and n/d with d not 0 (12" 3/4).
bool IsFractionText(std::string_view text) {
    // For 12" 3/4 the position moves from 0 to the inch sign at 2, the numerator at 4, the slash
    // at 5 and the denominator at 6, which must end the text.
    std::size_t at = Digits(text, 0);
    if (at == 0 || at >= text.size() || text[at] != '"') {
        return false;
    }
    ++at;
    if (at == text.size()) {
        return true;
    }
    const std::size_t blanks = text.find_first_not_of(' ', at);
    // At least one blank must part the inch sign from the fraction, so 12"3/4 is refused.
    if (blanks == at || blanks == std::string_view::npos) {
        return false;
    }
    at = blanks;
    const std::size_t numerator = Digits(text, at);
    at += numerator;
    if (numerator == 0 || at >= text.size() || text[at] != '/') {
        return false;
    }
    ++at;
    const std::size_t denominator = Digits(text, at);
    if (denominator == 0 || at + denominator != text.size()) {
        return false;
    }
    // A denominator of zeros only, as in 3/0 or 3/00, is refused here, before ParseFraction sees
    // the text.
    return text.substr(at).find_first_not_of('0') != std::string_view::npos;
}

// A length of 0 or more in the display format; blank is 0.
std::optional<float> ReadLength(std::string_view typed, DimensionFormat format) {
    const std::string_view text = Trimmed(typed);
    if (text.empty()) {
        return 0.0f;
    }
    std::optional<float> value = WholeDecimal(text);
    if (!value && format == DimensionFormat::Fractional && IsFractionText(text)) {
        value = static_cast<float>(ParseFraction(text));
    }
    // Infinity and NaN are refused along with negative numbers, so the later comparison of strip
    // widths works on finite values.
    if (!value || !std::isfinite(*value) || *value < 0) {
        return std::nullopt;
    }
    return *value;
}

std::string LengthText(float value, DimensionFormat format) {
    return value == 0 ? std::string() : FormatDimension(static_cast<double>(value), format);
}

} // namespace

// Choices 0, 1 and 2 give 0, 2 and 3 stages; any other index, such as -1 for no selection, also
// gives 0, any number.
int StagesOfChoice(int nChoice) {
    return nChoice == 1 ? 2 : nChoice == 2 ? 3 : 0;
}

int ChoiceOfStages(int stages) {
    return stages == 2 ? 1 : stages == 3 ? 2 : 0;
}

RulesEntryCheck ReadRulesEntry(const RulesEntryTexts& texts, DimensionFormat format,
                               TableRules& rules) {
    struct Length {
        const std::string& text;
        RulesEntryField field;
        const char* message;
    };
    // The order of this table sets which wrong field is reported first and also the indexes into
    // values below: 0 and 1 are the strip widths, 2 the cut distance, 3 the break-off width. A
    // reordering must change both.
    const Length lengths[] = {
        {texts.stripMin, RulesEntryField::StripMin,
         "The least strip width must be a number of 0 or more"},
        {texts.stripMax, RulesEntryField::StripMax,
         "The greatest strip width must be a number of 0 or more"},
        {texts.minCutDistance, RulesEntryField::MinCutDistance,
         "The least distance between cuts must be a number of 0 or more"},
        {texts.minWaste, RulesEntryField::MinWaste,
         "The minimum break-off width must be a number of 0 or more"},
    };
    float values[std::size(lengths)]{};
    for (std::size_t i = 0; i < std::size(lengths); ++i) {
        const std::optional<float> value = ReadLength(lengths[i].text, format);
        if (!value) {
            return {lengths[i].field, lengths[i].message};
        }
        values[i] = *value;
    }
    // A greatest width of 0 sets no upper limit, so 50 with 0 passes, as does 50 with 50, while 50
    // with 40 is refused.
    if (values[1] != 0 && values[1] < values[0]) {
        return {RulesEntryField::StripMax,
                "The greatest strip width must not be less than the least one"};
    }
    TableRules read;
    read.stages = StagesOfChoice(texts.stages);
    read.firstCut = texts.firstCut == 1   ? FirstCut::Vertical
                    : texts.firstCut == 2 ? FirstCut::Horizontal
                                          : FirstCut::Any;
    read.trimCut = texts.trimCut;
    read.stripMin = values[0];
    read.stripMax = values[1];
    read.minCutDistance = values[2];
    read.minWaste = values[3];
    read.stockInOrder = texts.stockInOrder;
    rules = read;
    return {};
}

RulesEntryTexts RulesEntryOf(const TableRules& rules, DimensionFormat format) {
    RulesEntryTexts texts;
    texts.stages = ChoiceOfStages(rules.stages);
    // The enum's number is used as the box index, so FirstCut must keep the order of
    // kFirstCutChoices; ReadRulesEntry likewise takes 1 as Vertical and 2 as Horizontal.
    texts.firstCut = static_cast<int>(rules.firstCut);
    texts.trimCut = rules.trimCut;
    texts.stripMin = LengthText(rules.stripMin, format);
    texts.stripMax = LengthText(rules.stripMax, format);
    texts.minCutDistance = LengthText(rules.minCutDistance, format);
    texts.minWaste = LengthText(rules.minWaste, format);
    texts.stockInOrder = rules.stockInOrder;
    return texts;
}

} // namespace lumisect
