// Fuzzes the CSV part list reader with any bytes, then writes what it read and reads that again.
#include "partlist/PartListCsv.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace {

using namespace lumisect;

CsvReadResult Read(const std::string& text) {
    std::istringstream in(text);
    return ReadPartListCsv(in);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The explicit size keeps NUL bytes in the text, so the reader meets them too.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const CsvReadResult result = Read(text);
    if (result.error != PartListError::None) {
        FUZZ_CHECK(result.error == PartListError::WrongFormat);
        // A rejected file gets the general header message unless its header was too long, which
        // has a different one.
        FUZZ_CHECK(result.headerTooLong == (CsvErrorMessage(result) != CsvHeaderMessage()));
        FUZZ_CHECK(result.parts.empty() && result.skippedCount == 0);
        return 0;
    }
    FUZZ_CHECK(result.parts.size() <= kKeptParts);
    FUZZ_CHECK(result.skipped.size() <= kNamedSkippedRows);
    // The count runs on past the cap while the named rows stop there: with kNamedSkippedRows + 5
    // rows skipped, the list holds kNamedSkippedRows.
    FUZZ_CHECK(result.skipped.size() == std::min(result.skippedCount, kNamedSkippedRows));
    // Strictly rising lines mean file order with no row named twice; lists of no or one row pass
    // without a comparison.
    for (std::size_t i = 1; i < result.skipped.size(); ++i) {
        FUZZ_CHECK(result.skipped[i - 1].line < result.skipped[i].line);
    }
    for (const PartListEntry& part : result.parts) {
        FUZZ_CHECK(std::isfinite(part.width) && std::isfinite(part.height));
        FUZZ_CHECK(part.width > 0 && part.height > 0);
    }
    FUZZ_CHECK(CsvSkippedMessage(result).empty() == (result.skippedCount == 0));

    // What is written in the file's own style reads back whole: every part, with its rotation,
    // and no row left out, with the same separator.
    const std::string written = FormatPartListCsv(result.parts, result.style);
    const CsvReadResult again = Read(written);
    FUZZ_CHECK(again.error == PartListError::None);
    FUZZ_CHECK(again.style.separator == result.style.separator);
    FUZZ_CHECK(again.otherColumns.empty());
    FUZZ_CHECK(again.skippedCount == 0);
    // This must hold before the loop, which indexes both lists with the same i.
    FUZZ_CHECK(again.parts.size() == result.parts.size());
    // Width and height are not compared here; the text comparison below covers them after one
    // round trip.
    for (std::size_t i = 0; i < result.parts.size(); ++i) {
        FUZZ_CHECK(again.parts[i].rotationAllowed == result.parts[i].rotationAllowed);
        FUZZ_CHECK(again.parts[i].stack.stack == result.parts[i].stack.stack);
        FUZZ_CHECK(again.parts[i].stack.sequence == result.parts[i].stack.sequence);
        // A part outside a stack must carry sequence 0.
        FUZZ_CHECK(result.parts[i].stack.InStack() || result.parts[i].stack.sequence == 0);
    }
    // Starts from the parts already read back once, so any rounding by the first writing does not
    // count as a difference. Both sides use the default style.
    FUZZ_CHECK(FormatPartListCsv(Read(FormatPartListCsv(again.parts)).parts) ==
               FormatPartListCsv(again.parts));
    return 0;
}
