/*
 * Reads part lists from CSV text and writes them back. ReadPartListCsvFile opens the file,
 * ReadPartListCsv guards against exceptions, and ReadRows fills a single CsvReadResult with the
 * parts, the rows left out, the unknown columns and the file's style. A bad row is left out and
 * counted while reading goes on; a header without Width and Height, or an exception, ends the read
 * with an error. The message functions word that result, and its style can be given to
 * FormatPartListCsv to keep the separator and decimal mark. CsvColumnsNotKept runs the header part
 * alone.
 */
#include "partlist/PartListCsv.h"

#include "measure/DimensionText.h"
#include "partlist/CsvRows.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <istream>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>

namespace lumisect {

using namespace csv;

namespace {

// A quantity: a whole number of 1 or more, 1 for an empty cell. One beyond any count is
// held as the largest count, which is past any list anyway.
std::optional<std::uint64_t> ReadQuantity(std::string_view field) {
    // A file without a quantity column comes here too, as FieldAt gives an empty field for it, so
    // each of its rows is one part.
    if (field.empty()) {
        return 1;
    }
    // from_chars takes no plus sign, so one is removed first. A lone "+" is empty after that and
    // is refused by the next test.
    if (field.front() == '+') {
        field.remove_prefix(1);
    }
    if (field.empty() || field.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    std::uint64_t quantity = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), quantity);
    // The text is digits only by now, so out of range can only mean too large.
    if (ec == std::errc::result_out_of_range) {
        return UINT64_MAX;
    }
    if (ec != std::errc() || end != field.data() + field.size() || quantity == 0) {
        return std::nullopt;
    }
    return quantity;
}

// The texts are literals, so the views that CsvSkippedMessage stores in its rows stay valid.
std::string_view ProblemText(CsvRowProblem problem) {
    switch (problem) {
    case CsvRowProblem::TooLong:
        return "the row is too long";
    case CsvRowProblem::BadWidth:
        return "the width is not a number above 0";
    case CsvRowProblem::BadHeight:
        return "the height is not a number above 0";
    case CsvRowProblem::BadQuantity:
        return "the quantity is not a whole number of 1 or more";
    case CsvRowProblem::BadRotation:
        return "the rotation is not yes or no";
    case CsvRowProblem::BadStack:
        return "the stack is not a whole number of 0 or more";
    case CsvRowProblem::BadSequence:
        return "the sequence is not a whole number of 0 or more";
    case CsvRowProblem::NoStack:
        return "the sequence has no stack";
    }
    return "";
}

// The header row, and unless headerOnly the rows after it.
void ReadRows(RowReader& reader, CsvReadResult& result, bool headerOnly) {
    HeaderRow header;
    if (!ReadHeaderRow(reader, header)) {
        result.error = PartListError::WrongFormat;
        result.headerTooLong = header.tooLong;
        return;
    }
    // The order here fixes the indexes used below: columns[0] is the width, 1 the height, 2 the
    // quantity, 3 the rotation, 4 the stack and 5 the sequence. Reordering the names without the
    // indexes would read the wrong cells.
    static constexpr std::string_view kNames[] = {"width",    "height", "quantity",
                                                  "rotation", "stack",  "sequence"};
    const std::vector<std::size_t> columns =
        MatchColumns(header.fields, kNames, result.otherColumns);
    const char separator = header.separator;
    result.style.separator = separator;
    // Width and height must be there. Any other missing column reads as empty cells: quantity 1,
    // no turning, no stack.
    if (columns[0] == kNoColumn || columns[1] == kNoColumn) {
        result.error = PartListError::WrongFormat;
        return;
    }
    if (headerOnly) {
        return;
    }
    DecimalMarks marks;
    std::optional<RawRow> row;
    std::vector<std::string> fields;

    const auto skip = [&](std::size_t line, CsvRowProblem problem) {
        // The list of named rows is bounded, the count is not, so that a file full of bad rows
        // costs little memory and the message can still give the total.
        if (result.skipped.size() < kNamedSkippedRows) {
            result.skipped.push_back({line, problem});
        }
        ++result.skippedCount;
    };
    // A list past kKeptParts is too long already: what follows is never used, nor read.
    while (result.parts.size() < kKeptParts && (row = reader.Next())) {
        if (row->tooLong) {
            skip(row->line, CsvRowProblem::TooLong);
            continue;
        }
        fields = SplitFields(row->text, separator);
        // Blank lines and rows of bare separators are passed over without being counted as left
        // out.
        if (IsEmptyRow(fields)) {
            continue;
        }
        // The cells are checked in a fixed order and the first fault ends the row, so skippedCount
        // counts rows, not faults: a row with a bad width and a bad height is reported for its
        // width.
        const std::optional<float> width = ReadSize(FieldAt(fields, columns[0]), separator, marks);
        if (!width) {
            skip(row->line, CsvRowProblem::BadWidth);
            continue;
        }
        const std::optional<float> height = ReadSize(FieldAt(fields, columns[1]), separator, marks);
        if (!height) {
            skip(row->line, CsvRowProblem::BadHeight);
            continue;
        }
        const std::optional<std::uint64_t> quantity = ReadQuantity(FieldAt(fields, columns[2]));
        if (!quantity) {
            skip(row->line, CsvRowProblem::BadQuantity);
            continue;
        }
        const std::optional<bool> rotation = ReadYesNo(FieldAt(fields, columns[3]));
        if (!rotation) {
            skip(row->line, CsvRowProblem::BadRotation);
            continue;
        }
        StackPlace stack;
        const std::string_view stackField = FieldAt(fields, columns[4]);
        const std::string_view sequenceField = FieldAt(fields, columns[5]);
        if (!stackField.empty()) {
            const std::optional<int> number = ReadStackNumber(stackField);
            if (!number) {
                skip(row->line, CsvRowProblem::BadStack);
                continue;
            }
            stack.stack = *number;
        }
        if (!sequenceField.empty()) {
            const std::optional<int> sequence = ReadStackNumber(sequenceField);
            // The sequence is read before the stack is asked for, so an unreadable sequence is
            // reported as such even in a row without a stack.
            if (!sequence) {
                skip(row->line, CsvRowProblem::BadSequence);
                continue;
            }
            if (!stack.InStack()) {
                skip(row->line, CsvRowProblem::NoStack);
                continue;
            }
            stack.sequence = *sequence;
        }
        // The loop's condition leaves room for at least one part. With kKeptParts at 32768 and
        // 32760 parts held, a quantity of 100 adds 8. The smaller value is taken in 64 bits before
        // the cast, so a huge quantity is not cut to a wrong small one where size_t has 32 bits.
        const std::size_t room = kKeptParts - result.parts.size();
        const auto copies = static_cast<std::size_t>(std::min<std::uint64_t>(*quantity, room));
        result.parts.insert(result.parts.end(), copies,
                            PartListEntry{*width, *height, *rotation, stack});
    }
    // Set after the loop, because both depend on the rows read: the reader may reach its limit in
    // any of them, and marks gathers from each size.
    result.stoppedAtLength = reader.StoppedAtLength();
    result.style.decimalMark = DecimalMarkOf(separator, marks);
}

} // namespace

CsvReadResult ReadPartListCsv(std::istream& in) {
    CsvReadResult result;
    try {
        RowReader reader(in);
        ReadRows(reader, result, false);
    } catch (const std::bad_alloc&) {
        // Both handlers return a fresh result, so the parts gathered before the failure are
        // dropped. This one has to stand before the catch-all, which would take it as a read
        // error.
        return {PartListError::NoMemory, false, {}, 0, {}, false, {}, {}};
    } catch (...) {
        // A file stream throws when its read fails: never the rows read so far as the file.
        return {PartListError::CannotRead, false, {}, 0, {}, false, {}, {}};
    }
    return result;
}

CsvReadResult ReadPartListCsvFile(const std::filesystem::path& path) {
    std::error_code error;
    // On some platforms a stream opens a directory and fails only when reading, so directories are
    // turned away first. The error_code form does not throw; a query that fails counts as no
    // directory, and the open below decides.
    if (std::filesystem::is_directory(path, error)) {
        return {PartListError::CannotOpen, false, {}, 0, {}, false, {}, {}};
    }
    // Binary mode leaves CR LF pairs as they are in the file, so the reader's length limit counts
    // the file's own bytes.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {PartListError::CannotOpen, false, {}, 0, {}, false, {}, {}};
    }
    return ReadPartListCsv(in);
}

std::vector<std::string> CsvColumnsNotKept(const std::filesystem::path& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {};
    }
    CsvReadResult result;
    try {
        RowReader reader(in);
        ReadRows(reader, result, true);
    } catch (...) {
        // A file that cannot be read has no columns to name.
        return {};
    }
    // The error in result is not looked at: the names are gathered before the check for Width and
    // Height, so they are given even for a header that lacks those.
    return result.otherColumns;
}

bool IsCsvPath(const std::filesystem::path& path) {
    const std::filesystem::path extension = path.extension();
    // Just the last extension counts, in any case: Parts.CSV is one, parts.csv.bak is not.
    return Lowered(extension.string()) == ".csv";
}

std::string_view CsvHeaderMessage() {
    return "The file's first row must name its Width and Height columns";
}

std::string_view CsvErrorMessage(const CsvReadResult& result) {
    static_assert(kLongestCsvRow == 4096, "the message names the longest row");
    if (result.error != PartListError::WrongFormat) {
        return PartListErrorText(result.error);
    }
    // A first row that is too long and one that is missing or lacks a column carry the same error;
    // the flag tells them apart.
    return result.headerTooLong ? "The file's first row is too long: a row may have at most 4096 "
                                  "characters"
                                : CsvHeaderMessage();
}

std::string CsvColumnsLostQuestion(std::string_view fileName,
                                   std::span<const std::string> columns) {
    std::string question(fileName);
    question += " has columns that Lumisect does not keep: ";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        question += i == 0 ? "" : ", ";
        question += columns[i];
    }
    question += ". Save anyway?";
    return question;
}

std::string CsvSkippedMessage(const CsvReadResult& result) {
    std::vector<LeftOutRow> named;
    for (const CsvSkippedRow& skipped : result.skipped) {
        named.push_back({skipped.line, ProblemText(skipped.problem)});
    }
    std::string message;
    AppendRowsLeftOut(message, result.skippedCount, named);
    if (result.stoppedAtLength) {
        AppendStoppedAtLength(message);
    }
    // Each line was added with its line feed, and the last one is dropped for display. An empty
    // message means there is nothing to report, and pop_back must not be called on it.
    if (!message.empty()) {
        message.pop_back();
    }
    return message;
}

std::string FormatPartListCsv(std::span<const PartListEntry> parts, CsvStyle style) {
    const char separator = style.separator;
    // A decimal comma only where commas do not separate the fields.
    const char decimalMark = separator == ',' ? '.' : style.decimalMark;
    const auto number = [decimalMark](float value) {
        std::string text = FormatDecimal(value);
        std::replace(text.begin(), text.end(), '.', decimalMark);
        return text;
    };
    // A list without stacks is written as it always was.
    const bool bStacks = HasStacks(parts);
    std::string text;
    for (const char* name : {"Width", "Height", "Quantity", "Rotation", "Stack", "Sequence"}) {
        if (!text.empty()) {
            text += separator;
        }
        text += name;
        // Without stacks the header ends after four names, matching the four fields each row gets
        // below; both places must follow bStacks together.
        if (!bStacks && std::string_view(name) == "Rotation") {
            break;
        }
    }
    text += "\r\n";
    for (const PartListEntry& part : parts) {
        text += number(part.width);
        text += separator;
        text += number(part.height);
        text += separator;
        // Copies were spread out when read, so a row read with quantity 3 is written as three rows
        // of 1.
        text += '1';
        text += separator;
        text += part.rotationAllowed ? "yes" : "no";
        if (bStacks) {
            text += separator;
            if (part.stack.InStack()) {
                text += std::to_string(part.stack.stack);
                text += separator;
                text += std::to_string(part.stack.sequence);
            } else {
                // With the separator written above, this gives a part outside any stack two empty
                // fields, so its row still has six.
                text += separator;
            }
        }
        text += "\r\n";
    }
    return text;
}

PartListError WritePartListCsvFile(const std::filesystem::path& path,
                                   std::span<const PartListEntry> parts, CsvStyle style) {
    // The whole text is built before the file is touched, so running out of memory while
    // formatting leaves an existing file as it was.
    return WritePartListText(path, FormatPartListCsv(parts, style));
}

} // namespace lumisect
