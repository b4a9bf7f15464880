#include "partlist/PartListFile.h"

#include "measure/DimensionText.h"
#include "partlist/CsvRows.h"
#include "partlist/PartListCsv.h"
#include "partlist/TextLines.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>
#include <istream>
#include <iterator>
#include <new>
#include <optional>
#include <random>
#include <system_error>
#include <utility>

namespace lumisect {

using namespace text;

namespace {

constexpr std::string_view kHeader = "lumisect definition file";
constexpr std::string_view kStockWord = "stock";
constexpr std::string_view kStackWord = "stack";

constexpr bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads a line's numbers one after another as sscanf("%f %f ...") does: each conversion skips
// white space and takes the longest number that stands there, so "1000-800" is two numbers and
// "1000,800" only one.
class LineScanner {
public:
    explicit LineScanner(std::string_view line) : m_rest(line) {}

    // The next number, or false when none can be read there. A value that is not finite
    // counts as unreadable: no size in this file can be infinite or NaN.
    bool ReadFloat(float& value) {
        const ScannedNumber<float> scanned = ScanFloat(m_rest);
        if (scanned.length == 0 || !std::isfinite(scanned.value)) {
            return false;
        }
        value = scanned.value;
        m_rest.remove_prefix(scanned.length);
        return true;
    }

    // The next character that is not white space, or '\0' at the end of the line.
    char ReadCharacter() {
        while (!m_rest.empty() && IsCSpace(m_rest.front())) {
            m_rest.remove_prefix(1);
        }
        return m_rest.empty() ? '\0' : m_rest.front();
    }

private:
    std::string_view m_rest;
};

// The rest of a line that starts with the word (in any case), then a blank or the end of the
// line; none for every other line.
std::optional<std::string_view> AfterWord(std::string_view line, std::string_view word) {
    while (!line.empty() && IsCSpace(line.front())) {
        line.remove_prefix(1);
    }
    if (line.size() < word.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = line[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != word[i]) {
            return std::nullopt;
        }
    }
    line.remove_prefix(word.size());
    if (!line.empty() && line.front() != ' ' && line.front() != '\t') {
        return std::nullopt;
    }
    return line;
}

// The items of a stack line, up to the next blank each.
std::string_view NextItem(std::string_view& rest) {
    while (!rest.empty() && IsCSpace(rest.front())) {
        rest.remove_prefix(1);
    }
    std::size_t length = 0;
    while (length < rest.size() && !IsCSpace(rest[length])) {
        ++length;
    }
    const std::string_view item = rest.substr(0, length);
    rest.remove_prefix(length);
    return item;
}

// A stack line read: the part line it names and the part's place, or the line's problem.
struct StackLine {
    std::size_t line = 0;
    std::size_t partLine = 0; // the part line's number among the file's part lines, from 1
    StackPlace place;
};

std::optional<StackProblem> ReadStackLine(std::string_view rest, StackLine& stack) {
    const std::optional<int> order = ReadStackNumber(NextItem(rest));
    if (!order || *order == 0) {
        return StackProblem::NoSuchPart;
    }
    const std::optional<int> number = ReadStackNumber(NextItem(rest));
    if (!number) {
        return StackProblem::BadStack;
    }
    const std::optional<int> sequence = ReadStackNumber(NextItem(rest));
    if (!sequence) {
        return StackProblem::BadSequence;
    }
    if (!NextItem(rest).empty()) {
        return StackProblem::ExtraItems;
    }
    stack.partLine = static_cast<std::size_t>(*order);
    stack.place = StackPlace{*number, *sequence};
    return std::nullopt;
}

// The lines left out while the lines were read (unreadable), and those left out after (naming
// no part, or one with a stack), in the order of their lines.
void MergeLeftOut(const StackLinesLeftOut& read, const StackLinesLeftOut& given,
                  StackLinesLeftOut& merged) {
    std::vector<StackSkippedLine> named;
    std::merge(read.named.begin(), read.named.end(), given.named.begin(), given.named.end(),
               std::back_inserter(named), [](const StackSkippedLine& a, const StackSkippedLine& b) {
                   return a.line < b.line;
               });
    named.resize(std::min(named.size(), kNamedSkippedRows));
    merged.named = std::move(named);
    merged.count = read.count + given.count;
}

// Each stack line's place given to the part its part line became; a part line that was
// skipped takes its stack line with it. partLines holds each kept part's part line number,
// rising; partLineCount the part lines there were.
void GiveStacks(std::span<const StackLine> stacks, std::span<const std::size_t> partLines,
                std::size_t partLineCount, PartListReadResult& result) {
    StackLinesLeftOut given;
    std::vector<bool> hasStack(result.content.parts.size(), false);
    for (const StackLine& stack : stacks) {
        if (stack.partLine > partLineCount) {
            given.Add(stack.line, StackProblem::NoSuchPart);
            continue;
        }
        const auto found = std::lower_bound(partLines.begin(), partLines.end(), stack.partLine);
        if (found == partLines.end() || *found != stack.partLine) {
            continue;
        }
        const auto index = static_cast<std::size_t>(found - partLines.begin());
        if (hasStack[index]) {
            given.Add(stack.line, StackProblem::TwoStacks);
            continue;
        }
        hasStack[index] = true;
        result.content.parts[index].stack = stack.place;
    }
    const StackLinesLeftOut read = std::move(result.stacksLeftOut);
    MergeLeftOut(read, given, result.stacksLeftOut);
}

// A part is kept only where it provably fits: the comparisons are written so that a NaN main
// pane (which only a caller's previous value could bring) rejects every part.
bool FitsMainPane(float width, float height, const PartListContent& content) {
    return width > 0 && height > 0 && width <= content.mainWidth && height <= content.mainHeight;
}

// A name no other save is using right now: the target's own name, so that a stray file left by
// a crash tells whose it was, and a number made from the clock, a random source and a counter.
std::filesystem::path TemporaryPathBeside(const std::filesystem::path& target, int attempt) {
    static std::atomic<unsigned> counter{0};
    std::random_device device;
    const auto ticks = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    const unsigned long long tag =
        ticks ^ (static_cast<unsigned long long>(device()) << 20) ^ counter.fetch_add(1);
    // Appending to the path keeps a wide file name on Windows as it is.
    std::filesystem::path temporary = target;
    temporary += "." + std::to_string(tag) + "-" + std::to_string(attempt) + ".tmp";
    return temporary;
}

} // namespace

bool HasStacks(std::span<const PartListEntry> parts) {
    return std::any_of(parts.begin(), parts.end(),
                       [](const PartListEntry& part) { return part.stack.InStack(); });
}

std::optional<int> ReadStackNumber(std::string_view item) {
    if (!item.empty() && item.front() == '+') {
        item.remove_prefix(1);
    }
    if (item.empty() || item.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    int number = 0;
    const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), number);
    if (ec != std::errc() || end != item.data() + item.size()) {
        return std::nullopt;
    }
    return number;
}

std::string_view StackProblemText(StackProblem problem) {
    switch (problem) {
    case StackProblem::NoSuchPart:
        return "there is no part of that order number";
    case StackProblem::BadStack:
        return "the stack is not a whole number of 0 or more";
    case StackProblem::BadSequence:
        return "the sequence is not a whole number of 0 or more";
    case StackProblem::TwoStacks:
        return "the part has a stack already";
    case StackProblem::ExtraItems:
        return "the line holds more than a part, a stack and a sequence";
    }
    return "";
}

void StackLinesLeftOut::Add(std::size_t line, StackProblem problem) {
    if (named.size() < kNamedSkippedRows) {
        named.push_back({line, problem});
    }
    ++count;
}

std::string StackLeftOutMessage(const StackLinesLeftOut& leftOut) {
    std::vector<csv::LeftOutRow> named;
    for (const StackSkippedLine& line : leftOut.named) {
        named.push_back({line.line, StackProblemText(line.problem)});
    }
    std::string message;
    csv::AppendRowsLeftOut(message, leftOut.count, named);
    if (!message.empty()) {
        message.pop_back();
    }
    return message;
}

std::string PartListLeftOutMessage(const PartListReadResult& result) {
    std::vector<csv::LeftOutRow> named;
    for (const StockSkippedRow& row : result.stockLeftOut.named) {
        named.push_back({row.line, StockRowProblemText(row.problem)});
    }
    for (const StackSkippedLine& line : result.stacksLeftOut.named) {
        named.push_back({line.line, StackProblemText(line.problem)});
    }
    std::stable_sort(
        named.begin(), named.end(),
        [](const csv::LeftOutRow& a, const csv::LeftOutRow& b) { return a.line < b.line; });
    named.resize(std::min(named.size(), kNamedSkippedRows));
    std::string message;
    csv::AppendRowsLeftOut(message, result.stockLeftOut.count + result.stacksLeftOut.count, named);
    if (result.stockLeftOut.tooManyKinds) {
        // The stock's own line for it, without the rows it names.
        message += StockLeftOutMessage(StockRowsLeftOut{0, {}, true});
        message += '\n';
    }
    if (!message.empty()) {
        message.pop_back();
    }
    return message;
}

std::string_view PartListErrorText(PartListError error) {
    switch (error) {
    case PartListError::None:
        return "";
    case PartListError::CannotOpen:
        return "Cannot Open file";
    case PartListError::WrongFormat:
        return "The sofware doesn't rcognize the file's format";
    case PartListError::CannotSave:
        return "Cannot Save file";
    case PartListError::CannotRead:
        return "Cannot Read file";
    case PartListError::NoMemory:
        return "There is not enough memory to read the file";
    }
    return "";
}

PartListReadResult ReadPartList(std::istream& in, float previousMainWidth,
                                float previousMainHeight) {
    PartListReadResult result;
    try {
        std::string line;
        if (!ReadFirstLine(in, line, kHeader.size()) || !IsHeaderLine(line, kHeader)) {
            result.error = PartListError::WrongFormat;
            return result;
        }
        // ReadFirstLine found the stream good and its buffer there.
        std::streambuf& buffer = *in.rdbuf();

        PartListContent& content = result.content;
        content.mainWidth = previousMainWidth;
        content.mainHeight = previousMainHeight;
        if (ReadBoundedLine(buffer, line)) {
            // Reading stops at the first number that cannot be read, so a height after an
            // unreadable width is not taken either.
            LineScanner scanner(line);
            if (scanner.ReadFloat(content.mainWidth)) {
                scanner.ReadFloat(content.mainHeight);
            }
        }

        // Each kept part's part line number, for the stack lines that name them; the stack
        // lines kept until every part line is read (no more than there can be parts).
        std::vector<std::size_t> partLines;
        std::size_t partLineCount = 0;
        std::vector<StackLine> stacks;
        // A flaw line belongs to the stock line before it, when that kind was kept.
        bool bStockKept = false;
        std::size_t flawCount = 0;
        // A list past kKeptParts is too long already: what follows is never used, nor read.
        std::size_t lineNumber = 2;
        while (content.parts.size() < kKeptParts && ReadBoundedLine(buffer, line)) {
            ++lineNumber;
            if (const std::optional<std::string_view> rest = AfterWord(line, kStackWord)) {
                StackLine stack;
                stack.line = lineNumber;
                const std::optional<StackProblem> problem = ReadStackLine(*rest, stack);
                if (problem) {
                    result.stacksLeftOut.Add(lineNumber, *problem);
                } else if (stacks.size() < kKeptParts) {
                    stacks.push_back(stack);
                } else {
                    // More stack lines than parts: at least one of them names a part twice.
                    result.stacksLeftOut.Add(lineNumber, StackProblem::TwoStacks);
                }
                continue;
            }
            if (const std::optional<std::string_view> rest = FlawLineRest(line)) {
                Flaw flaw;
                const StockRowProblem problem =
                    !bStockKept               ? StockRowProblem::FlawNoKind
                    : flawCount == kKeptFlaws ? StockRowProblem::TooManyFlaws
                                              : ReadFlawText(*rest, content.stock.back(), flaw);
                if (problem != StockRowProblem::None) {
                    result.stockLeftOut.Add(lineNumber, problem);
                    continue;
                }
                content.stock.back().flaws.push_back(flaw);
                ++flawCount;
                continue;
            }
            if (const std::optional<std::string_view> kind = AfterWord(line, kStockWord)) {
                bStockKept = false;
                if (content.stock.size() == kKeptStockKinds) {
                    result.stockLeftOut.tooManyKinds = true;
                    continue;
                }
                StockKind stock;
                const StockRowProblem problem = ReadStockLine(*kind, stock);
                if (problem != StockRowProblem::None) {
                    result.stockLeftOut.Add(lineNumber, problem);
                    continue;
                }
                content.stock.push_back(std::move(stock));
                bStockKept = true;
                continue;
            }
            LineScanner scanner(line);
            PartListEntry part;
            if (!scanner.ReadFloat(part.width) || !scanner.ReadFloat(part.height)) {
                continue;
            }
            ++partLineCount;
            if (!FitsMainPane(part.width, part.height, content)) {
                continue;
            }
            part.rotationAllowed = scanner.ReadCharacter() == '1';
            content.parts.push_back(part);
            partLines.push_back(partLineCount);
        }
        GiveStacks(stacks, partLines, partLineCount, result);
    } catch (const std::bad_alloc&) {
        return {PartListError::NoMemory, {}};
    } catch (...) {
        // A file stream throws when its read fails (an input error, a file that went away).
        return {PartListError::CannotRead, {}};
    }
    return result;
}

PartListReadResult ReadPartListFile(const std::filesystem::path& path, float previousMainWidth,
                                    float previousMainHeight) {
    // A folder opens as a stream on some systems and then reads as an empty file; it is a file
    // that cannot be opened, not one of the wrong format.
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        return {PartListError::CannotOpen, {}};
    }
    // Binary, so that both builds see the same bytes: the reader copes with CR LF itself, and
    // a text-mode stream on Windows would also end the file at the first Ctrl+Z.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {PartListError::CannotOpen, {}};
    }
    return ReadPartList(in, previousMainWidth, previousMainHeight);
}

std::string FormatPartList(const PartListContent& content) {
    std::string text;
    text += kHeader;
    text += "\r\n";
    text += FormatDecimal(content.mainWidth);
    text += ' ';
    text += FormatDecimal(content.mainHeight);
    text += "\r\n";
    for (const PartListEntry& part : content.parts) {
        text += FormatDecimal(part.width);
        text += ' ';
        text += FormatDecimal(part.height);
        text += part.rotationAllowed ? " 1\r\n" : " 0\r\n";
    }
    for (const StockKind& kind : content.stock) {
        text += kStockWord;
        text += ' ';
        text += FormatStockLine(kind);
        text += "\r\n";
        for (const Flaw& flaw : kind.flaws) {
            text += "flaw ";
            text += FormatFlawText(flaw);
            text += "\r\n";
        }
    }
    for (std::size_t i = 0; i < content.parts.size(); ++i) {
        const StackPlace stack = content.parts[i].stack;
        if (stack.InStack()) {
            text += kStackWord;
            text += ' ' + std::to_string(i + 1) + ' ' + std::to_string(stack.stack) + ' ' +
                    std::to_string(stack.sequence) + "\r\n";
        }
    }
    return text;
}

PartListError WritePartListFile(const std::filesystem::path& path, const PartListContent& content) {
    return WritePartListText(path, FormatPartList(content));
}

PartListError WritePartListText(const std::filesystem::path& path, std::string_view text) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (fs::exists(status)) {
        if (!fs::is_regular_file(status)) {
            return PartListError::CannotSave;
        }
        // A read-only file stays as it is, whoever saves: the rename below would replace it
        // wherever the folder may be written (always on Linux), and an administrator could
        // even open it for writing. Nor is a file replaced that the user may not open for
        // writing; opening for appending writes nothing and truncates nothing.
        if ((status.permissions() & fs::perms::owner_write) == fs::perms::none) {
            return PartListError::CannotSave;
        }
        std::ofstream probe(path, std::ios::binary | std::ios::app);
        if (!probe) {
            return PartListError::CannotSave;
        }
    }

    constexpr int kAttempts = 16;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const fs::path temporary = TemporaryPathBeside(path, attempt);
        if (fs::exists(temporary, error) || error) {
            continue;
        }
        bool written = false;
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            if (!out) {
                // Nothing was created: the folder is missing or not writable, and another
                // name will not help.
                return PartListError::CannotSave;
            }
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            out.close();
            written = !out.fail();
        }
        if (written) {
            fs::rename(temporary, path, error);
            if (!error) {
                return PartListError::None;
            }
        }
        fs::remove(temporary, error);
        return PartListError::CannotSave;
    }
    return PartListError::CannotSave;
}

} // namespace lumisect
