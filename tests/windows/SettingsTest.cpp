// The settings in the registry, under two keys of the test's own below
// HKCU\Software\LumisectTest that stand for HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER: what
// is written and how, what is read and which root wins, and where the values go when the
// machine's key cannot be written.
#include <gtest/gtest.h>

#include <windows.h>

#include <aclapi.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "app/Settings.h"

namespace {

using lumisect::DimensionFormat;

constexpr const wchar_t* kTestKey = L"Software\\LumisectTest";

std::vector<std::uint8_t> FloatBytes(float value) {
    std::vector<std::uint8_t> bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

class SettingsTest : public testing::Test {
protected:
    // ctest runs the cases side by side: each has a key of its own below the common one.
    void SetUp() override {
        const testing::TestInfo* pInfo = testing::UnitTest::GetInstance()->current_test_info();
        const std::string name = pInfo->name();
        m_caseKey = std::wstring(kTestKey) + L"\\" + std::wstring(name.begin(), name.end());
        RegDeleteTreeW(HKEY_CURRENT_USER, m_caseKey.c_str());
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (m_caseKey + L"\\Machine").c_str(), 0, nullptr,
                                  0, KEY_ALL_ACCESS, nullptr, &m_hMachine, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (m_caseKey + L"\\User").c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &m_hUser, nullptr),
                  ERROR_SUCCESS);
        m_roots[0] = m_hMachine;
        m_roots[1] = m_hUser;
    }
    void TearDown() override {
        for (HKEY hKey : {m_hMachine, m_hUser}) {
            if (hKey != nullptr) {
                RegCloseKey(hKey);
            }
        }
        EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, m_caseKey.c_str()), ERROR_SUCCESS);
        // The common key goes with the last case; while others still run it stays.
        RegDeleteKeyW(HKEY_CURRENT_USER, kTestKey);
    }

    // Sets one value of the settings key below a root, creating the key.
    static void Put(HKEY hRoot, const wchar_t* pszName, const std::vector<std::uint8_t>& bytes) {
        HKEY hKey = nullptr;
        ASSERT_EQ(RegCreateKeyExW(hRoot, settings_store::kKeyPath, 0, nullptr, 0, KEY_WRITE,
                                  nullptr, &hKey, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExW(hKey, pszName, 0, REG_BINARY, bytes.data(),
                                 static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
        RegCloseKey(hKey);
    }
    // A value of the settings key below a root: its type and bytes; type REG_NONE and no
    // bytes when it is not there.
    static std::pair<DWORD, std::vector<std::uint8_t>> Get(HKEY hRoot, const wchar_t* pszName) {
        std::vector<std::uint8_t> bytes(1024);
        DWORD nType = REG_NONE;
        DWORD nSize = static_cast<DWORD>(bytes.size());
        if (RegGetValueW(hRoot, settings_store::kKeyPath, pszName, RRF_RT_ANY | RRF_NOEXPAND,
                         &nType, bytes.data(), &nSize) != ERROR_SUCCESS) {
            return {REG_NONE, {}};
        }
        bytes.resize(nSize);
        return {nType, bytes};
    }
    static bool HasKey(HKEY hRoot) {
        HKEY hKey = nullptr;
        if (RegOpenKeyExW(hRoot, settings_store::kKeyPath, 0, KEY_READ, &hKey) != ERROR_SUCCESS) {
            return false;
        }
        RegCloseKey(hKey);
        return true;
    }

    static LumisectSettings Sample() {
        LumisectSettings settings;
        settings.sawWidth = 3.25f;
        settings.mainWidth = 2440.5f;
        settings.mainHeight = 0.1f;
        settings.format = DimensionFormat::Fractional;
        return settings;
    }
    static void ExpectEqual(const LumisectSettings& actual, const LumisectSettings& expected) {
        EXPECT_EQ(actual.sawWidth, expected.sawWidth);
        EXPECT_EQ(actual.mainWidth, expected.mainWidth);
        EXPECT_EQ(actual.mainHeight, expected.mainHeight);
        EXPECT_EQ(actual.format, expected.format);
        EXPECT_EQ(actual.fewestPanes, expected.fewestPanes);
    }

    std::wstring m_caseKey;
    HKEY m_hMachine = nullptr;
    HKEY m_hUser = nullptr;
    HKEY m_roots[2]{};
};

TEST_F(SettingsTest, SavedValuesAreRawBytesUnderTheFirstRootAndReadBack) {
    const std::wstring path = L"C:\\Program Files\\Lumisect\\Lumisect.exe";
    ASSERT_TRUE(settings_store::SaveSettingsTo(Sample(), path, m_roots));

    EXPECT_EQ(Get(m_hMachine, L"SawWidth"),
              std::make_pair(DWORD{REG_BINARY}, std::vector<std::uint8_t>{0, 0, 0x50, 0x40}));
    EXPECT_EQ(Get(m_hMachine, L"MainWidth"),
              std::make_pair(DWORD{REG_BINARY}, FloatBytes(2440.5f)));
    EXPECT_EQ(Get(m_hMachine, L"MainHeight"), std::make_pair(DWORD{REG_BINARY}, FloatBytes(0.1f)));
    EXPECT_EQ(Get(m_hMachine, L"Decimal"),
              std::make_pair(DWORD{REG_BINARY}, std::vector<std::uint8_t>{0}));
    const auto [nPathType, pathBytes] = Get(m_hMachine, L"FullPath");
    EXPECT_EQ(nPathType, static_cast<DWORD>(REG_SZ));
    ASSERT_EQ(pathBytes.size(), (path.size() + 1) * sizeof(wchar_t)) << "with its zero";
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(pathBytes.data())), path);
    EXPECT_FALSE(HasKey(m_hUser)) << "the user's key is for when the machine's fails";

    LumisectSettings loaded;
    EXPECT_TRUE(settings_store::LoadSettingsFrom(loaded, m_roots));
    ExpectEqual(loaded, Sample());

    LumisectSettings decimal = Sample();
    decimal.format = DimensionFormat::Decimal;
    ASSERT_TRUE(settings_store::SaveSettingsTo(decimal, path, m_roots));
    EXPECT_EQ(Get(m_hMachine, L"Decimal").second, std::vector<std::uint8_t>{1});
    EXPECT_TRUE(settings_store::LoadSettingsFrom(loaded, m_roots));
    ExpectEqual(loaded, decimal);
}

// The search mode is one byte beside the others: off unless a stored byte other than 0 says
// so, so that a first start, or settings from before the value existed, run the exact search.
TEST_F(SettingsTest, TheFewestPanesModeIsAByteThatRoundTrips) {
    EXPECT_FALSE(LumisectSettings{}.fewestPanes);
    LumisectSettings fewest = Sample();
    fewest.fewestPanes = true;
    ASSERT_TRUE(settings_store::SaveSettingsTo(fewest, L"C:\\Lumisect.exe", m_roots));
    EXPECT_EQ(Get(m_hMachine, L"FewestPanes"),
              std::make_pair(DWORD{REG_BINARY}, std::vector<std::uint8_t>{1}));
    LumisectSettings loaded;
    EXPECT_TRUE(settings_store::LoadSettingsFrom(loaded, m_roots));
    ExpectEqual(loaded, fewest);

    ASSERT_TRUE(settings_store::SaveSettingsTo(Sample(), L"C:\\Lumisect.exe", m_roots));
    EXPECT_EQ(Get(m_hMachine, L"FewestPanes").second, std::vector<std::uint8_t>{0});
    EXPECT_TRUE(settings_store::LoadSettingsFrom(loaded, m_roots));
    EXPECT_FALSE(loaded.fewestPanes);

    const struct {
        std::vector<std::uint8_t> bytes;
        bool fewestPanes;
    } stored[] = {{{2}, true}, {{1, 0}, false}, {{}, false}};
    for (const auto& value : stored) {
        Put(m_hMachine, L"FewestPanes", value.bytes);
        EXPECT_TRUE(settings_store::LoadSettingsFrom(loaded, m_roots));
        EXPECT_EQ(loaded.fewestPanes, value.fewestPanes) << value.bytes.size() << " bytes";
    }
    RegDeleteKeyValueW(m_hMachine, settings_store::kKeyPath, L"FewestPanes");
    EXPECT_TRUE(settings_store::LoadSettingsFrom(loaded, m_roots));
    EXPECT_FALSE(loaded.fewestPanes) << "settings saved before the mode existed";
}

// The stock file is a text value and the offcut size two floats beside the others; settings
// from before they existed, or a value of the wrong type or size, leave no stock file and no
// offcuts kept, as a first start has.
TEST_F(SettingsTest, TheStockFileAndTheOffcutSizeRoundTrip) {
    EXPECT_TRUE(LumisectSettings{}.stockFile.empty());
    EXPECT_EQ(LumisectSettings{}.keepOffcutWidth, 0.0f);
    LumisectSettings stock = Sample();
    stock.stockFile = L"C:\\Glass\\stock \u00e9t\u00e9.csv";
    stock.keepOffcutWidth = 500;
    stock.keepOffcutHeight = 300.5f;
    ASSERT_TRUE(settings_store::SaveSettingsTo(stock, L"C:\\Lumisect.exe", m_roots));
    const auto [nType, bytes] = Get(m_hMachine, L"StockFile");
    EXPECT_EQ(nType, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(bytes.size(), (stock.stockFile.size() + 1) * sizeof(wchar_t));
    EXPECT_EQ(Get(m_hMachine, L"KeepOffcutWidth"),
              std::make_pair(DWORD{REG_BINARY}, FloatBytes(500)));
    EXPECT_EQ(Get(m_hMachine, L"KeepOffcutHeight"),
              std::make_pair(DWORD{REG_BINARY}, FloatBytes(300.5f)));
    LumisectSettings loaded;
    EXPECT_TRUE(settings_store::LoadSettingsFrom(loaded, m_roots));
    ExpectEqual(loaded, stock);
    EXPECT_EQ(loaded.stockFile, stock.stockFile);
    EXPECT_EQ(loaded.keepOffcutWidth, 500.0f);
    EXPECT_EQ(loaded.keepOffcutHeight, 300.5f);

    // A stock file as binary bytes is no path, an offcut size of 2 bytes no float.
    Put(m_hMachine, L"StockFile", {'C', 0, ':', 0, 0, 0});
    Put(m_hMachine, L"KeepOffcutWidth", {1, 2});
    EXPECT_TRUE(settings_store::LoadSettingsFrom(loaded, m_roots));
    EXPECT_TRUE(loaded.stockFile.empty());
    EXPECT_EQ(loaded.keepOffcutWidth, 0.0f);
    EXPECT_EQ(loaded.keepOffcutHeight, 300.5f);
    for (const wchar_t* pszName : {L"StockFile", L"KeepOffcutWidth", L"KeepOffcutHeight"}) {
        RegDeleteKeyValueW(m_hMachine, settings_store::kKeyPath, pszName);
    }
    EXPECT_TRUE(settings_store::LoadSettingsFrom(loaded, m_roots));
    EXPECT_TRUE(loaded.stockFile.empty());
    EXPECT_EQ(loaded.keepOffcutHeight, 0.0f) << "settings saved before the stock existed";
}

// The cutting table's rules are bytes and floats beside the others. Settings from before they
// existed have none; a stored value the rules dialog could not have set (a stage count it
// does not offer, a first cut beyond the three, a negative or infinite length) is passed
// over, so that no job is built on it.
TEST_F(SettingsTest, TheTableRulesRoundTripAndValuesNoDialogSetsArePassedOver) {
    EXPECT_FALSE(LumisectSettings{}.tableRules.Any());
    LumisectSettings ruled = Sample();
    lumisect::TableRules& rules = ruled.tableRules;
    rules.stages = 3;
    rules.firstCut = lumisect::FirstCut::Horizontal;
    rules.trimCut = true;
    rules.stripMin = 100;
    rules.stripMax = 3500.5f;
    rules.minCutDistance = 20;
    rules.minWaste = 12.5f;
    rules.stockInOrder = true;
    ASSERT_TRUE(settings_store::SaveSettingsTo(ruled, L"C:\\Lumisect.exe", m_roots));
    EXPECT_EQ(Get(m_hMachine, L"CutStages"),
              std::make_pair(DWORD{REG_BINARY}, std::vector<std::uint8_t>{3}));
    EXPECT_EQ(Get(m_hMachine, L"StripWidthMax"),
              std::make_pair(DWORD{REG_BINARY}, FloatBytes(3500.5f)));
    LumisectSettings loaded;
    EXPECT_TRUE(settings_store::LoadSettingsFrom(loaded, m_roots));
    EXPECT_EQ(loaded.tableRules.stages, 3);
    EXPECT_EQ(loaded.tableRules.firstCut, lumisect::FirstCut::Horizontal);
    EXPECT_TRUE(loaded.tableRules.trimCut);
    EXPECT_EQ(loaded.tableRules.stripMin, 100.0f);
    EXPECT_EQ(loaded.tableRules.stripMax, 3500.5f);
    EXPECT_EQ(loaded.tableRules.minCutDistance, 20.0f);
    EXPECT_EQ(loaded.tableRules.minWaste, 12.5f);
    EXPECT_TRUE(loaded.tableRules.stockInOrder);

    Put(m_hMachine, L"CutStages", {5});
    Put(m_hMachine, L"FirstCut", {7});
    Put(m_hMachine, L"StripWidthMin", FloatBytes(-1));
    Put(m_hMachine, L"MinWaste", FloatBytes(std::numeric_limits<float>::infinity()));
    EXPECT_TRUE(settings_store::LoadSettingsFrom(loaded, m_roots));
    EXPECT_EQ(loaded.tableRules.stages, 0);
    EXPECT_EQ(loaded.tableRules.firstCut, lumisect::FirstCut::Any);
    EXPECT_EQ(loaded.tableRules.stripMin, 0.0f);
    EXPECT_EQ(loaded.tableRules.minWaste, 0.0f);
    EXPECT_EQ(loaded.tableRules.stripMax, 3500.5f) << "each value on its own";

    for (const wchar_t* pszName :
         {L"CutStages", L"FirstCut", L"TrimCut", L"StripWidthMin", L"StripWidthMax",
          L"MinCutDistance", L"MinWaste", L"SheetsInOrder"}) {
        RegDeleteKeyValueW(m_hMachine, settings_store::kKeyPath, pszName);
    }
    EXPECT_TRUE(settings_store::LoadSettingsFrom(loaded, m_roots));
    EXPECT_FALSE(loaded.tableRules.Any()) << "settings saved before the rules existed";
}

TEST_F(SettingsTest, WithoutAnyKeyTheDefaultsStandAndLoadingFails) {
    LumisectSettings settings = Sample(); // what an earlier reading left
    EXPECT_FALSE(settings_store::LoadSettingsFrom(settings, m_roots));
    ExpectEqual(settings, LumisectSettings{});
    EXPECT_EQ(LumisectSettings{}.sawWidth, 0.0f);
    EXPECT_EQ(LumisectSettings{}.mainWidth, 1000.0f);
    EXPECT_EQ(LumisectSettings{}.mainHeight, 1000.0f);
    EXPECT_EQ(LumisectSettings{}.format, DimensionFormat::Decimal);
}

TEST_F(SettingsTest, MissingAndMisSizedValuesKeepTheirDefaults) {
    Put(m_hMachine, L"MainHeight", FloatBytes(1500.0f));
    Put(m_hMachine, L"SawWidth", {0, 0, 0x50, 0x40, 0, 0, 0, 0}); // eight bytes
    Put(m_hMachine, L"MainWidth", {0, 0, 0x50});                  // three
    Put(m_hMachine, L"Decimal", {0, 0});                          // two
    LumisectSettings settings;
    EXPECT_TRUE(settings_store::LoadSettingsFrom(settings, m_roots));
    LumisectSettings expected;
    expected.mainHeight = 1500.0f;
    ExpectEqual(settings, expected);

    // Any byte but 0 is the decimal flag.
    Put(m_hMachine, L"Decimal", {0});
    EXPECT_TRUE(settings_store::LoadSettingsFrom(settings, m_roots));
    EXPECT_EQ(settings.format, DimensionFormat::Fractional);
    Put(m_hMachine, L"Decimal", {2});
    EXPECT_TRUE(settings_store::LoadSettingsFrom(settings, m_roots));
    EXPECT_EQ(settings.format, DimensionFormat::Decimal);
}

TEST_F(SettingsTest, TheUsersValuesOverrideTheMachinesOneByOne) {
    Put(m_hMachine, L"SawWidth", FloatBytes(4.0f));
    Put(m_hMachine, L"MainWidth", FloatBytes(3000.0f));
    Put(m_hMachine, L"MainHeight", FloatBytes(2000.0f));
    Put(m_hMachine, L"Decimal", {1});
    Put(m_hUser, L"MainWidth", FloatBytes(1234.0f));
    Put(m_hUser, L"Decimal", {0});
    Put(m_hUser, L"SawWidth", {1, 2}); // mis-sized: the machine's stands
    LumisectSettings settings;
    EXPECT_TRUE(settings_store::LoadSettingsFrom(settings, m_roots));
    EXPECT_EQ(settings.sawWidth, 4.0f);
    EXPECT_EQ(settings.mainWidth, 1234.0f);
    EXPECT_EQ(settings.mainHeight, 2000.0f);
    EXPECT_EQ(settings.format, DimensionFormat::Fractional);

    // The user's key alone is enough to succeed.
    RegDeleteTreeW(m_hMachine, L"Software");
    EXPECT_TRUE(settings_store::LoadSettingsFrom(settings, m_roots));
    EXPECT_EQ(settings.sawWidth, 0.0f);
    EXPECT_EQ(settings.mainWidth, 1234.0f);
}

TEST_F(SettingsTest, ASaveToTheMachineKeyLeavesNoOlderUserValuesToWin) {
    Put(m_hUser, L"MainWidth", FloatBytes(1234.0f)); // left by a save without the machine key
    ASSERT_TRUE(settings_store::SaveSettingsTo(Sample(), L"C:\\Lumisect.exe", m_roots));
    EXPECT_FALSE(HasKey(m_hUser));
    LumisectSettings loaded;
    EXPECT_TRUE(settings_store::LoadSettingsFrom(loaded, m_roots));
    ExpectEqual(loaded, Sample());
}

// A machine root that cannot be written: an invalid handle, and an existing key whose
// security lets this user only read it, as HKEY_LOCAL_MACHINE's does for a user without
// administrator rights. (A root opened for reading only would be a third, but wine creates
// subkeys through such a handle all the same.)
TEST_F(SettingsTest, WhenTheMachineKeyCannotBeWrittenTheUsersKeyTakesTheValues) {
    enum class Closed { InvalidHandle, ReadOnlyKey };
    for (const Closed closed : {Closed::InvalidHandle, Closed::ReadOnlyKey}) {
        SCOPED_TRACE(static_cast<int>(closed));
        RegDeleteTreeW(m_hMachine, L"Software");
        RegDeleteTreeW(m_hUser, L"Software");
        HKEY hMachineRoot = reinterpret_cast<HKEY>(static_cast<UINT_PTR>(0x7654321));
        if (closed == Closed::ReadOnlyKey) {
            Put(m_hMachine, L"MainWidth", FloatBytes(3000.0f));
            HKEY hKey = nullptr;
            ASSERT_EQ(RegOpenKeyExW(m_hMachine, settings_store::kKeyPath, 0, WRITE_DAC, &hKey),
                      ERROR_SUCCESS);
            // Everyone may read it, and delete it again at the end; no one may write it.
            EXPLICIT_ACCESSW access{};
            access.grfAccessPermissions = KEY_READ | DELETE;
            access.grfAccessMode = SET_ACCESS;
            access.grfInheritance = NO_INHERITANCE;
            access.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
            access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
            access.Trustee.ptstrName = const_cast<wchar_t*>(L"EVERYONE");
            PACL pAcl = nullptr;
            ASSERT_EQ(SetEntriesInAclW(1, &access, nullptr, &pAcl), ERROR_SUCCESS);
            EXPECT_EQ(
                SetSecurityInfo(hKey, SE_REGISTRY_KEY,
                                DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                nullptr, nullptr, pAcl, nullptr),
                ERROR_SUCCESS);
            LocalFree(pAcl);
            RegCloseKey(hKey);
            HKEY hProbe = nullptr;
            ASSERT_NE(RegOpenKeyExW(m_hMachine, settings_store::kKeyPath, 0, KEY_WRITE, &hProbe),
                      ERROR_SUCCESS)
                << "the key's security does not keep writers out here";
            hMachineRoot = m_hMachine;
        }
        const HKEY roots[] = {hMachineRoot, m_hUser};
        EXPECT_TRUE(settings_store::SaveSettingsTo(Sample(), L"C:\\Lumisect.exe", roots));
        LumisectSettings fromUser;
        const HKEY userOnly[] = {m_hUser};
        EXPECT_TRUE(settings_store::LoadSettingsFrom(fromUser, userOnly));
        ExpectEqual(fromUser, Sample());
        EXPECT_EQ(Get(m_hUser, L"FullPath").first, static_cast<DWORD>(REG_SZ));
        // And the pair reads them back, the user's key winning.
        LumisectSettings both;
        EXPECT_TRUE(settings_store::LoadSettingsFrom(both, roots));
        ExpectEqual(both, Sample());
        if (closed == Closed::ReadOnlyKey) {
            EXPECT_EQ(Get(m_hMachine, L"MainWidth").second, FloatBytes(3000.0f));
            EXPECT_EQ(Get(m_hMachine, L"SawWidth").first, static_cast<DWORD>(REG_NONE));
        }
    }
    // Neither root writable: nothing is stored, and nothing is thrown or shown.
    const HKEY closedRoots[] = {reinterpret_cast<HKEY>(static_cast<UINT_PTR>(0x7654321))};
    EXPECT_FALSE(settings_store::SaveSettingsTo(Sample(), L"C:\\Lumisect.exe", closedRoots));
}

TEST(SettingsFullPath, IsCutTo254CharactersAndNeverSplitsAPair) {
    struct Case {
        std::wstring path;
        std::size_t expectedLength;
    };
    std::wstring paired(253, L'a');
    paired += L"\xD83D\xDE00"; // a pair at 253 and 254: the cut would split it
    paired += L"b";
    std::wstring pairInside(252, L'a');
    pairInside += L"\xD83D\xDE00tail"; // the pair ends at the limit, and stays whole
    const Case cases[] = {
        {L"", 0},
        {L"C:\\x.exe", 8},
        {std::wstring(254, L'a'), 254},
        {std::wstring(255, L'a'), 254},
        {std::wstring(1000, L'a'), 254},
        {paired, 253},
        {pairInside, 254},
    };
    for (const Case& c : cases) {
        const std::wstring cut = settings_store::CutFullPath(c.path);
        EXPECT_EQ(cut.size(), c.expectedLength) << c.path.size();
        EXPECT_EQ(cut, c.path.substr(0, c.expectedLength));
    }
}

TEST(SettingsFullPath, IsTheRunningExecutable) {
    wchar_t buffer[MAX_PATH]{};
    const DWORD nLength = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    ASSERT_GT(nLength, 0u);
    ASSERT_LT(nLength, 254u) << "the test's own path is too long to compare uncut";
    EXPECT_EQ(settings_store::ModuleFullPath(), std::wstring(buffer, nLength));
}

} // namespace
