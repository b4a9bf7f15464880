// Fuzzes the stock readers (the stock file, its CSV form, a part list file's stock lines)
// with any bytes, then writes what each read and reads that again, which must give the same
// kinds bit for bit.
#include "partlist/PartListFile.h"
#include "partlist/StockFile.h"
#include "tests/fuzz/FuzzCheck.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace lumisect;

bool SameKindBits(const StockKind& a, const StockKind& b) {
    const auto bits = [](float value) { return std::bit_cast<std::uint32_t>(value); };
    return a.id == b.id && bits(a.width) == bits(b.width) && bits(a.height) == bits(b.height) &&
           a.quantity == b.quantity &&
           std::bit_cast<std::uint64_t>(a.cost) == std::bit_cast<std::uint64_t>(b.cost) &&
           a.offcut == b.offcut && bits(a.trims.left) == bits(b.trims.left) &&
           bits(a.trims.right) == bits(b.trims.right) && bits(a.trims.top) == bits(b.trims.top) &&
           bits(a.trims.bottom) == bits(b.trims.bottom) &&
           std::equal(a.flaws.begin(), a.flaws.end(), b.flaws.begin(), b.flaws.end(),
                      [&bits](const Flaw& f, const Flaw& g) {
                          return bits(f.left) == bits(g.left) && bits(f.top) == bits(g.top) &&
                                 bits(f.right) == bits(g.right) && bits(f.bottom) == bits(g.bottom);
                      });
}

bool SameKindsBits(const std::vector<StockKind>& a, const std::vector<StockKind>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), SameKindBits);
}

void CheckKinds(const std::vector<StockKind>& kinds, const StockRowsLeftOut& leftOut) {
    FUZZ_CHECK(kinds.size() <= kKeptStockKinds);
    for (const StockKind& kind : kinds) {
        FUZZ_CHECK(CheckStockKind(kind) == StockRowProblem::None);
        FUZZ_CHECK(kind.id == StockIdText(kind.id));
    }
    FUZZ_CHECK(leftOut.named.size() == std::min(leftOut.count, kNamedSkippedRows));
    for (std::size_t i = 0; i < leftOut.named.size(); ++i) {
        FUZZ_CHECK(leftOut.named[i].problem != StockRowProblem::None);
        FUZZ_CHECK(i == 0 || leftOut.named[i - 1].line < leftOut.named[i].line);
    }
    FUZZ_CHECK(StockLeftOutMessage(leftOut).empty() ==
               (leftOut.count == 0 && !leftOut.tooManyKinds));
}

StockReadResult ReadText(const std::string& text) {
    std::istringstream in(text);
    return ReadStockList(in);
}

StockReadResult ReadCsv(const std::string& text) {
    std::istringstream in(text);
    return ReadStockCsv(in);
}

// What was read is written in both forms and reads back whole.
void CheckWrittenReadsBack(const std::vector<StockKind>& kinds, CsvStyle style) {
    const StockReadResult text = ReadText(FormatStockList(kinds));
    FUZZ_CHECK(text.error == PartListError::None);
    FUZZ_CHECK(text.leftOut.count == 0 && !text.leftOut.tooManyKinds);
    FUZZ_CHECK(SameKindsBits(text.kinds, kinds));
    // A kind with more flaws than a CSV row has room for is the one kind that does not: its
    // row is left out as too long, and the others read back.
    const std::string written = FormatStockCsv(kinds, style);
    std::vector<StockKind> fitting;
    std::size_t rowStart = written.find("\r\n") + 2;
    for (const StockKind& kind : kinds) {
        const std::size_t rowEnd = written.find("\r\n", rowStart);
        if (rowEnd - rowStart <= kLongestCsvRow) {
            fitting.push_back(kind);
        } else {
            FUZZ_CHECK(!kind.flaws.empty());
        }
        rowStart = rowEnd + 2;
    }
    const StockReadResult csv = ReadCsv(written);
    FUZZ_CHECK(csv.error == PartListError::None);
    FUZZ_CHECK(csv.leftOut.count == kinds.size() - fitting.size() && !csv.leftOut.tooManyKinds);
    FUZZ_CHECK(csv.otherColumns.empty());
    FUZZ_CHECK(SameKindsBits(csv.kinds, fitting));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // The bytes as a stock file, and after the header, so that the lines are read too.
    for (const std::string& text : {bytes, "lumisect stock file\n" + bytes}) {
        const StockReadResult result = ReadText(text);
        if (result.error != PartListError::None) {
            FUZZ_CHECK(result.error == PartListError::WrongFormat && result.kinds.empty());
            continue;
        }
        CheckKinds(result.kinds, result.leftOut);
        CheckWrittenReadsBack(result.kinds, kCommaCsv);
    }

    const StockReadResult csv = ReadCsv(bytes);
    if (csv.error != PartListError::None) {
        FUZZ_CHECK(csv.error == PartListError::WrongFormat && csv.kinds.empty());
        FUZZ_CHECK(!StockErrorMessage(csv).empty());
    } else {
        CheckKinds(csv.kinds, csv.leftOut);
        CheckWrittenReadsBack(csv.kinds, csv.style);
    }

    // A part list file with the bytes as its lines: its stock reads back from what is written.
    std::istringstream in("lumisect definition file\n1000 800\n" + bytes);
    const PartListReadResult parts = ReadPartList(in, 640, 480);
    FUZZ_CHECK(parts.error == PartListError::None);
    CheckKinds(parts.content.stock, parts.stockLeftOut);
    std::istringstream written(FormatPartList(parts.content));
    const PartListReadResult again = ReadPartList(written, -1, -1);
    FUZZ_CHECK(again.error == PartListError::None);
    FUZZ_CHECK(again.content.parts.size() == parts.content.parts.size());
    FUZZ_CHECK(SameKindsBits(again.content.stock, parts.content.stock));
    FUZZ_CHECK(again.stockLeftOut.count == 0);
    return 0;
}
