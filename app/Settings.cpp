#include "app/Settings.h"

#include "framework/Registry.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

static_assert(std::endian::native == std::endian::little,
              "the registry values hold the floats' little-endian bytes as they lie in memory");
static_assert(sizeof(float) == 4);

namespace {

// Reads a value of exactly nSize bytes; a shorter or longer one is left alone, since its
// bytes would not be the number it claims to hold.
// The longest text value read: a path of 32767 characters.
constexpr DWORD kMaxStringBytes = 32768 * sizeof(wchar_t);

bool ReadExact(HKEY hKey, const wchar_t* pszName, void* pTarget, DWORD nSize) noexcept {
    std::uint8_t buffer[8]{};
    DWORD nRead = sizeof(buffer);
    if (RegQueryValueExW(hKey, pszName, nullptr, nullptr, buffer, &nRead) != ERROR_SUCCESS ||
        nRead != nSize) {
        return false;
    }
    std::memcpy(pTarget, buffer, nSize);
    return true;
}

// A text value: REG_SZ of at most a long path, its terminating zero not kept.
bool ReadString(HKEY hKey, const wchar_t* pszName, std::wstring& target) {
    DWORD nType = 0;
    DWORD nBytes = 0;
    if (RegQueryValueExW(hKey, pszName, nullptr, &nType, nullptr, &nBytes) != ERROR_SUCCESS ||
        nType != REG_SZ || nBytes > kMaxStringBytes) {
        return false;
    }
    std::vector<wchar_t> buffer(nBytes / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(hKey, pszName, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()),
                         &nBytes) != ERROR_SUCCESS) {
        return false;
    }
    target = buffer.data();
    return true;
}

// A flag byte: set whatever bits other than 0 it holds.
void ReadFlag(HKEY hKey, const wchar_t* pszName, bool& target) noexcept {
    std::uint8_t nFlag = 0;
    if (ReadExact(hKey, pszName, &nFlag, 1)) {
        target = nFlag != 0;
    }
}

// A length of a rule: 0 (off) or more; anything else is no length a rule can have.
void ReadRuleLength(HKEY hKey, const wchar_t* pszName, float& target) noexcept {
    float value = 0;
    if (ReadExact(hKey, pszName, &value, sizeof(float)) && value >= 0 &&
        value <= std::numeric_limits<float>::max()) {
        target = value;
    }
}

// The table rules as the dialog sets them: 0, 2 or 3 stages, a first cut of the three.
void ReadTableRules(HKEY hKey, lumisect::TableRules& rules) noexcept {
    std::uint8_t nByte = 0;
    if (ReadExact(hKey, L"CutStages", &nByte, 1) && (nByte == 0 || nByte == 2 || nByte == 3)) {
        rules.stages = nByte;
    }
    if (ReadExact(hKey, L"FirstCut", &nByte, 1) &&
        nByte <= static_cast<std::uint8_t>(lumisect::FirstCut::Horizontal)) {
        rules.firstCut = static_cast<lumisect::FirstCut>(nByte);
    }
    ReadFlag(hKey, L"TrimCut", rules.trimCut);
    ReadRuleLength(hKey, L"StripWidthMin", rules.stripMin);
    ReadRuleLength(hKey, L"StripWidthMax", rules.stripMax);
    ReadRuleLength(hKey, L"MinCutDistance", rules.minCutDistance);
    ReadRuleLength(hKey, L"MinWaste", rules.minWaste);
    ReadFlag(hKey, L"SheetsInOrder", rules.stockInOrder);
}

void ReadValues(HKEY hKey, LumisectSettings& settings) {
    ReadExact(hKey, L"SawWidth", &settings.sawWidth, sizeof(float));
    ReadExact(hKey, L"MainWidth", &settings.mainWidth, sizeof(float));
    ReadExact(hKey, L"MainHeight", &settings.mainHeight, sizeof(float));
    std::uint8_t nDecimal = 0;
    if (ReadExact(hKey, L"Decimal", &nDecimal, 1)) {
        // A flag: set means decimal, whatever bits other than 0 it holds.
        settings.format = nDecimal != 0 ? lumisect::DimensionFormat::Decimal
                                        : lumisect::DimensionFormat::Fractional;
    }
    std::uint8_t nShowCuts = 0;
    if (ReadExact(hKey, L"ShowCuts", &nShowCuts, 1)) {
        settings.showCuts = nShowCuts != 0;
    }
    std::uint8_t nFewestPanes = 0;
    if (ReadExact(hKey, L"FewestPanes", &nFewestPanes, 1)) {
        settings.fewestPanes = nFewestPanes != 0;
    }
    ReadString(hKey, L"StockFile", settings.stockFile);
    ReadExact(hKey, L"KeepOffcutWidth", &settings.keepOffcutWidth, sizeof(float));
    ReadExact(hKey, L"KeepOffcutHeight", &settings.keepOffcutHeight, sizeof(float));
    ReadTableRules(hKey, settings.tableRules);
}

bool WriteBinary(HKEY hKey, const wchar_t* pszName, const void* pData, DWORD nSize) noexcept {
    return RegSetValueExW(hKey, pszName, 0, REG_BINARY, static_cast<const BYTE*>(pData), nSize) ==
           ERROR_SUCCESS;
}

bool WriteTableRules(HKEY hKey, const lumisect::TableRules& rules) noexcept {
    const std::uint8_t nStages = static_cast<std::uint8_t>(rules.stages);
    const std::uint8_t nFirstCut = static_cast<std::uint8_t>(rules.firstCut);
    const std::uint8_t nTrimCut = rules.trimCut ? 1 : 0;
    const std::uint8_t nInOrder = rules.stockInOrder ? 1 : 0;
    return WriteBinary(hKey, L"CutStages", &nStages, 1) &&
           WriteBinary(hKey, L"FirstCut", &nFirstCut, 1) &&
           WriteBinary(hKey, L"TrimCut", &nTrimCut, 1) &&
           WriteBinary(hKey, L"StripWidthMin", &rules.stripMin, sizeof(float)) &&
           WriteBinary(hKey, L"StripWidthMax", &rules.stripMax, sizeof(float)) &&
           WriteBinary(hKey, L"MinCutDistance", &rules.minCutDistance, sizeof(float)) &&
           WriteBinary(hKey, L"MinWaste", &rules.minWaste, sizeof(float)) &&
           WriteBinary(hKey, L"SheetsInOrder", &nInOrder, 1);
}

bool WriteValues(HKEY hKey, const LumisectSettings& settings,
                 const std::wstring& fullPath) noexcept {
    const std::uint8_t nDecimal = settings.format == lumisect::DimensionFormat::Decimal ? 1 : 0;
    const std::uint8_t nShowCuts = settings.showCuts ? 1 : 0;
    const std::uint8_t nFewestPanes = settings.fewestPanes ? 1 : 0;
    const DWORD nPathBytes = static_cast<DWORD>((fullPath.size() + 1) * sizeof(wchar_t));
    return WriteBinary(hKey, L"SawWidth", &settings.sawWidth, sizeof(float)) &&
           WriteBinary(hKey, L"MainWidth", &settings.mainWidth, sizeof(float)) &&
           WriteBinary(hKey, L"MainHeight", &settings.mainHeight, sizeof(float)) &&
           WriteBinary(hKey, L"Decimal", &nDecimal, 1) &&
           WriteBinary(hKey, L"ShowCuts", &nShowCuts, 1) &&
           WriteBinary(hKey, L"FewestPanes", &nFewestPanes, 1) &&
           RegSetValueExW(hKey, L"StockFile", 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(settings.stockFile.c_str()),
                          static_cast<DWORD>((settings.stockFile.size() + 1) * sizeof(wchar_t))) ==
               ERROR_SUCCESS &&
           WriteBinary(hKey, L"KeepOffcutWidth", &settings.keepOffcutWidth, sizeof(float)) &&
           WriteBinary(hKey, L"KeepOffcutHeight", &settings.keepOffcutHeight, sizeof(float)) &&
           WriteTableRules(hKey, settings.tableRules) &&
           RegSetValueExW(hKey, L"FullPath", 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(fullPath.c_str()),
                          nPathBytes) == ERROR_SUCCESS;
}

// Machine-wide first; the user's own key overrides it on reading and takes the values on
// saving when the machine's key is closed to this user.
const HKEY kRoots[] = {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER};

} // namespace

namespace settings_store {

bool LoadSettingsFrom(LumisectSettings& settings, std::span<const HKEY> roots) {
    settings = LumisectSettings{};
    bool bAnyOpened = false;
    for (const HKEY hRoot : roots) {
        CRegKey key;
        if (key.Open(hRoot, settings_store::kKeyPath, KEY_READ)) {
            bAnyOpened = true;
            ReadValues(key.Get(), settings);
        }
    }
    return bAnyOpened;
}

bool SaveSettingsTo(const LumisectSettings& settings, std::wstring_view fullPath,
                    std::span<const HKEY> roots) {
    const std::wstring path = CutFullPath(fullPath);
    for (std::size_t i = 0; i < roots.size(); ++i) {
        CRegKey key;
        if (key.Create(roots[i], settings_store::kKeyPath, KEY_ALL_ACCESS) &&
            WriteValues(key.Get(), settings, path)) {
            // Values an earlier save had to leave under a later root would otherwise win over
            // these at the next start.
            for (std::size_t later = i + 1; later < roots.size(); ++later) {
                RegDeleteKeyW(roots[later], settings_store::kKeyPath);
            }
            return true;
        }
    }
    return false;
}

std::wstring CutFullPath(std::wstring_view path) {
    std::size_t nLength = path.size() < kMaxFullPathChars ? path.size() : kMaxFullPathChars;
    if (nLength < path.size() && nLength > 0 && IS_HIGH_SURROGATE(path[nLength - 1])) {
        --nLength;
    }
    return std::wstring(path.substr(0, nLength));
}

std::wstring ModuleFullPath() {
    // The whole path first, however long, so that the cut is ours and the same on every
    // system (GetModuleFileName's own truncation differs between versions).
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD nSize = static_cast<DWORD>(buffer.size());
        const DWORD nLength = GetModuleFileNameW(nullptr, buffer.data(), nSize);
        if (nLength == 0) {
            return std::wstring();
        }
        if (nLength < nSize || buffer.size() >= 32768) {
            return CutFullPath(
                std::wstring_view(buffer.data(), nLength < nSize ? nLength : nSize - 1));
        }
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace settings_store

bool LoadSettings(LumisectSettings& settings) {
    return settings_store::LoadSettingsFrom(settings, kRoots);
}

void SaveSettings(const LumisectSettings& settings) {
    // Stored nowhere is as silent as stored: the program ends all the same.
    settings_store::SaveSettingsTo(settings, settings_store::ModuleFullPath(), kRoots);
}
