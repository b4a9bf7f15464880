// Fuzzes the part list reader with any bytes, then writes what it read and reads that again.
#include "measure/DimensionText.h"
#include "partlist/PartListCsv.h"
#include "partlist/PartListFile.h"
#include "tests/fuzz/FuzzCheck.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

namespace {

using namespace lumisect;

constexpr float kPreviousWidth = 640;
constexpr float kPreviousHeight = 480;

PartListReadResult Read(const std::string& text, float previousWidth, float previousHeight) {
    std::istringstream in(text);
    return ReadPartList(in, previousWidth, previousHeight);
}

bool IsSubnormal(float value) {
    return value != 0 && std::fabs(value) < std::numeric_limits<float>::min();
}

bool HasSubnormal(const PartListContent& content) {
    if (IsSubnormal(content.mainWidth) || IsSubnormal(content.mainHeight)) {
        return true;
    }
    for (const PartListEntry& part : content.parts) {
        if (IsSubnormal(part.width) || IsSubnormal(part.height)) {
            return true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const PartListReadResult result = Read(text, kPreviousWidth, kPreviousHeight);
    if (result.error != PartListError::None) {
        FUZZ_CHECK(result.error == PartListError::WrongFormat);
        FUZZ_CHECK(result.content.parts.empty());
        return 0;
    }

    const PartListContent& content = result.content;
    FUZZ_CHECK(std::isfinite(content.mainWidth) && std::isfinite(content.mainHeight));
    for (const PartListEntry& part : content.parts) {
        FUZZ_CHECK(std::isfinite(part.width) && std::isfinite(part.height));
        FUZZ_CHECK(part.width > 0 && part.height > 0);
        FUZZ_CHECK(part.width <= content.mainWidth && part.height <= content.mainHeight);
    }

    // Writing keeps every part: six-digit rounding is monotonic, so a part that fitted still
    // fits and a positive size stays positive. Other previous values prove that line 2 of the
    // written text is read.
    const std::string written = FormatPartList(content);
    const PartListReadResult again = Read(written, -1, -1);
    FUZZ_CHECK(again.error == PartListError::None);
    FUZZ_CHECK(again.content.parts.size() == content.parts.size());
    for (std::size_t i = 0; i < content.parts.size(); ++i) {
        FUZZ_CHECK(again.content.parts[i].rotationAllowed == content.parts[i].rotationAllowed);
        FUZZ_CHECK(again.content.parts[i].stack.stack == content.parts[i].stack.stack);
        FUZZ_CHECK(again.content.parts[i].stack.sequence == content.parts[i].stack.sequence);
    }
    FUZZ_CHECK(again.stacksLeftOut.count == 0);
    FUZZ_CHECK(result.stacksLeftOut.named.size() ==
               std::min(result.stacksLeftOut.count, kNamedSkippedRows));
    for (std::size_t i = 1; i < result.stacksLeftOut.named.size(); ++i) {
        FUZZ_CHECK(result.stacksLeftOut.named[i - 1].line < result.stacksLeftOut.named[i].line);
    }
    FUZZ_CHECK(StackLeftOutMessage(result.stacksLeftOut).empty() ==
               (result.stacksLeftOut.count == 0));
    // A float has six significant decimal digits, so what was written reads back to the same
    // text; only subnormal floats have fewer, and they settle after one more round.
    if (!HasSubnormal(content)) {
        FUZZ_CHECK(FormatPartList(again.content) == written);
    }
    const PartListReadResult third = Read(FormatPartList(again.content), -1, -1);
    FUZZ_CHECK(third.error == PartListError::None);
    FUZZ_CHECK(third.content == again.content);
    return 0;
}
