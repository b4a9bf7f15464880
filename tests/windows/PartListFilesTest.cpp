// The Open and Save commands of the main dialog. The file dialogs' options are checked as the
// program builds them, and the real dialogs are driven by their titles; the commands
// themselves get their paths from the test (CTestMainDlg), so that every case of reading and
// writing runs without a dialog: round trips, the failure messages, the skipped lines, the
// fractional display.
#include "MainDlgHarness.h"

#include "app/PartFileDialog.h"
#include "app/ProcessData.h"

#include <commdlg.h>
#include <dlgs.h>

#include <sstream>

namespace {

using namespace lumisect_test;
using lumisect::DimensionFormat;
using lumisect::ImageButton;
using namespace std::chrono_literals;

std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A folder of the test's own, removed with everything in it at the end of the scope.
class CTempFolder {
public:
    CTempFolder() {
        wchar_t dir[MAX_PATH]{};
        GetTempPathW(MAX_PATH, dir);
        m_path = std::filesystem::path(dir) /
                 (L"lumisect-files-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                  std::to_wstring(GetTickCount64()));
        std::filesystem::create_directories(m_path);
    }
    ~CTempFolder() {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    std::filesystem::path operator/(const wchar_t* pszName) const { return m_path / pszName; }

private:
    std::filesystem::path m_path;
};

// The pairs of a filter list: description, pattern, ..., up to the empty string.
std::vector<std::wstring> FilterEntries(const wchar_t* pszFilter) {
    std::vector<std::wstring> entries;
    for (const wchar_t* p = pszFilter; *p != L'\0'; p += entries.back().size() + 1) {
        entries.emplace_back(p);
    }
    return entries;
}

TEST(PartListDialogOptions, OpenAsksForAnExistingTextFile) {
    const HWND hOwner = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234));
    CPartListDialogOptions options(PartListDialog::Open, hOwner);
    const OPENFILENAMEW& ofn = options.Get();
    EXPECT_EQ(ofn.lStructSize, static_cast<DWORD>(OPENFILENAME_SIZE_VERSION_400W));
    EXPECT_EQ(ofn.hwndOwner, hOwner);
    EXPECT_STREQ(ofn.lpstrTitle, L"Open PaneList");
    EXPECT_EQ(ofn.Flags,
              static_cast<DWORD>(OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT |
                                 OFN_FILEMUSTEXIST));
    EXPECT_EQ(ofn.lpstrDefExt, nullptr);
    EXPECT_EQ(FilterEntries(ofn.lpstrFilter),
              (std::vector<std::wstring>{L"PaneList files (text files)", L"*.txt",
                                         L"CSV files (spreadsheets)", L"*.csv", L"All files",
                                         L"*.*"}));
    EXPECT_EQ(ofn.nFilterIndex, 1u);
    ASSERT_NE(ofn.lpstrFile, nullptr);
    EXPECT_EQ(ofn.lpstrFile[0], L'\0');
    EXPECT_GE(ofn.nMaxFile, static_cast<DWORD>(MAX_PATH));
}

TEST(PartListDialogOptions, SaveAddsTheTextExtensionAndAsksBeforeOverwriting) {
    CPartListDialogOptions options(PartListDialog::Save, nullptr);
    const OPENFILENAMEW& ofn = options.Get();
    EXPECT_EQ(ofn.lStructSize, static_cast<DWORD>(OPENFILENAME_SIZE_VERSION_400W));
    EXPECT_STREQ(ofn.lpstrTitle, L"Save PaneList");
    EXPECT_EQ(ofn.Flags,
              static_cast<DWORD>(OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));
    EXPECT_STREQ(ofn.lpstrDefExt, L"txt");
    EXPECT_EQ(FilterEntries(ofn.lpstrFilter),
              (std::vector<std::wstring>{L"PaneList files (text files)", L"*.txt",
                                         L"CSV files, comma separated", L"*.csv",
                                         L"CSV files, semicolon separated (decimal comma)",
                                         L"*.csv", L"All files", L"*.*"}));
    EXPECT_EQ(ofn.nFilterIndex, 1u);
    // It starts on the type it is given.
    CPartListDialogOptions semicolons(PartListDialog::Save, nullptr, SaveFileType::CsvSemicolon);
    EXPECT_EQ(semicolons.Get().nFilterIndex, 3u);
}

// ---------------------------------------------------------------------------------------
// The real dialogs, found by their titles from a timer and answered there.

struct DialogAnswer {
    const wchar_t* pszTitle = nullptr;
    std::wstring strFileName; // typed into the file name box; empty: Cancel
    int nFileType = 0;        // the 1-based file type chosen first; 0 leaves the first
    bool bSeen = false;
    bool bReadOnlyBoxShown = false;
};
DialogAnswer g_answer;

void CALLBACK AnswerFileDialog(HWND, UINT, UINT_PTR, DWORD) {
    // Without a title FindWindow would take any dialog, the main dialog too.
    if (g_answer.pszTitle == nullptr) {
        return;
    }
    const HWND hDlg = FindWindowW(L"#32770", g_answer.pszTitle);
    if (hDlg == nullptr || !IsWindowVisible(hDlg) || g_answer.bSeen) {
        return;
    }
    g_answer.bSeen = true;
    const HWND hReadOnly = GetDlgItem(hDlg, chx1);
    g_answer.bReadOnlyBoxShown = hReadOnly != nullptr && IsWindowVisible(hReadOnly);
    if (g_answer.strFileName.empty()) {
        PostMessageW(hDlg, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    if (g_answer.nFileType > 0) {
        const HWND hTypes = GetDlgItem(hDlg, cmb1);
        // What a pick in the drop-down list sends.
        SendMessageW(hTypes, CB_SETCURSEL, static_cast<WPARAM>(g_answer.nFileType - 1), 0);
        for (const WORD code : {WORD{CBN_SELCHANGE}, WORD{CBN_SELENDOK}}) {
            SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(cmb1, code),
                         reinterpret_cast<LPARAM>(hTypes));
        }
    }
    SendMessageW(hDlg, CDM_SETCONTROLTEXT, cmb13,
                 reinterpret_cast<LPARAM>(g_answer.strFileName.c_str()));
    PostMessageW(hDlg, WM_COMMAND, IDOK, 0);
}

class PartListDialogTest : public testing::Test {
protected:
    void SetUp() override {
        LUMISECT_REQUIRE_DISPLAY();
        m_nTimer = SetTimer(nullptr, 0, 20, AnswerFileDialog);
    }
    void TearDown() override { KillTimer(nullptr, m_nTimer); }

    std::optional<std::wstring> Run(PartListDialog kind, const wchar_t* pszTitle,
                                    std::wstring strFileName, int nFileType = 0) {
        g_answer = DialogAnswer{pszTitle, std::move(strFileName), nFileType};
        return RunPartListDialog(kind, nullptr);
    }

    UINT_PTR m_nTimer = 0;
};

TEST_F(PartListDialogTest, CancelledDialogChoosesNothing) {
    EXPECT_EQ(Run(PartListDialog::Open, L"Open PaneList", L""), std::nullopt);
    EXPECT_TRUE(g_answer.bSeen) << "no dialog titled Open PaneList";
    EXPECT_FALSE(g_answer.bReadOnlyBoxShown);
    EXPECT_EQ(Run(PartListDialog::Save, L"Save PaneList", L""), std::nullopt);
    EXPECT_TRUE(g_answer.bSeen) << "no dialog titled Save PaneList";
}

TEST_F(PartListDialogTest, OpenReturnsTheFullPathAndSaveAddsTxt) {
    CTempFolder folder;
    const std::filesystem::path existing = folder / L"list.txt";
    std::ofstream(existing) << "lumisect definition file\n";
    const std::optional<std::wstring> opened =
        Run(PartListDialog::Open, L"Open PaneList", existing.wstring());
    ASSERT_TRUE(opened.has_value());
    EXPECT_TRUE(std::filesystem::equivalent(*opened, existing)) << *opened;

    const std::filesystem::path named = folder / L"new list";
    const std::optional<std::wstring> saved =
        Run(PartListDialog::Save, L"Save PaneList", named.wstring());
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(std::filesystem::path(*saved).filename().wstring(), L"new list.txt");
}

TEST_F(PartListDialogTest, SaveAddsCsvWhenTheCsvTypeIsChosen) {
    CTempFolder folder;
    const std::optional<std::wstring> saved =
        Run(PartListDialog::Save, L"Save PaneList", (folder / L"sheet").wstring(), 2);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(std::filesystem::path(*saved).filename().wstring(), L"sheet.csv");
}

// ---------------------------------------------------------------------------------------
// The commands, with the paths given by the test.

class PartListFilesTest : public CMainDlgHarness {
protected:
    // The next file dialog "chooses" this path (none: it is cancelled) and says which it was.
    void Choose(std::optional<std::filesystem::path> path) {
        m_pDlg->m_chooseFile = [this, path](PartListDialog kind) {
            m_dialogs.push_back(kind);
            return path ? std::optional<std::wstring>(path->wstring()) : std::nullopt;
        };
    }
    void AddParts() {
        SetText(IDC_MAIN_WIDTH, L"1000");
        SetText(IDC_MAIN_HEIGHT, L"800");
        Enter(L"250", L"120.5");
        Press(ImageButton::Add);
        Enter(L"300", L"300", true);
        Press(ImageButton::Add);
    }

    std::vector<PartListDialog> m_dialogs;
};

const char* const kExample = "lumisect definition file\r\n1000 800\r\n250 120.5 0\r\n300 300 1\r\n";

TEST_F(PartListFilesTest, SaveWritesTheListAndOpenReadsItBack) {
    Open();
    AddParts();
    m_pDlg->SetResultReady(true);
    CTempFolder folder;
    const std::filesystem::path file = folder / L"two parts.txt";
    Choose(file);
    Press(ImageButton::Save);
    EXPECT_EQ(m_dialogs, (std::vector<PartListDialog>{PartListDialog::Save}));
    EXPECT_EQ(Slurp(file), kExample);
    // Saving changes neither the list nor the result.
    EXPECT_EQ(m_list.GetItemCount(), 2);
    EXPECT_TRUE(m_pDlg->IsResultReady());

    Press(ImageButton::New);
    SetText(IDC_MAIN_WIDTH, L"5");
    Choose(file);
    Command(ID_OPEN);
    EXPECT_EQ(m_dialogs.back(), PartListDialog::Open);
    EXPECT_EQ(Rows(), (Table{{L"1", L"250", L"120.5", L"No"}, {L"2", L"300", L"300", L"Yes"}}));
    EXPECT_EQ(Text(IDC_MAIN_WIDTH), L"1000");
    EXPECT_EQ(Text(IDC_MAIN_HEIGHT), L"800");
    EXPECT_FALSE(m_pDlg->IsResultReady());
}

TEST_F(PartListFilesTest, SaveTakesTheMainPaneOverAndRoundsToSixDigits) {
    Open();
    AddParts();
    m_list.SetItemText(0, 1, L"1234.5678"); // as a cell editor could leave it
    SetText(IDC_MAIN_WIDTH, L"2000");
    CTempFolder folder;
    Choose(folder / L"rounded.txt");
    Command(ID_SAVE);
    EXPECT_EQ(Slurp(folder / L"rounded.txt"),
              "lumisect definition file\r\n2000 800\r\n1234.57 120.5 0\r\n300 300 1\r\n");
    EXPECT_EQ(g_process.mainWidth, 2000.f);
}

TEST_F(PartListFilesTest, SavingInFractionalFormatWritesDecimalNumbers) {
    Open();
    Press(ImageButton::Fractional);
    Fraction(IDC_FRACTION_MAIN_WIDTH).SetValue(120.5);
    Fraction(IDC_FRACTION_MAIN_HEIGHT).SetValue(96);
    Fraction(IDC_FRACTION_PART_WIDTH).SetValue(10.28125);
    Fraction(IDC_FRACTION_PART_HEIGHT).SetValue(3.75);
    Press(ImageButton::Add);
    ASSERT_EQ(Rows(), (Table{{L"1", L"10\" 9/32", L"3\" 3/4", L"No"}}));
    CTempFolder folder;
    Choose(folder / L"inches.txt");
    Press(ImageButton::Save);
    EXPECT_EQ(Slurp(folder / L"inches.txt"),
              "lumisect definition file\r\n120.5 96\r\n10.2812 3.75 0\r\n");

    // Read back in fractional format: fraction fields and fractional-inch cells. The six
    // digits of 10 9/32 are a little less, and the fraction of a value between two 32nds is
    // the lower one.
    Press(ImageButton::New);
    Choose(folder / L"inches.txt");
    Press(ImageButton::Open);
    EXPECT_EQ(Fraction(IDC_FRACTION_MAIN_WIDTH).GetValue(), 120.5);
    EXPECT_EQ(Fraction(IDC_FRACTION_MAIN_HEIGHT).GetValue(), 96);
    EXPECT_EQ(Rows(), (Table{{L"1", L"10\" 8/32", L"3\" 3/4", L"No"}}));
}

TEST_F(PartListFilesTest, EmptyListOpensNoSaveDialog) {
    Open();
    CTempFolder folder;
    Choose(folder / L"empty.txt");
    Press(ImageButton::Save);
    Command(ID_SAVE);
    EXPECT_TRUE(m_dialogs.empty());
    EXPECT_FALSE(std::filesystem::exists(folder / L"empty.txt"));
}

TEST_F(PartListFilesTest, CancelledDialogsDoNothing) {
    Open();
    AddParts();
    m_pDlg->SetResultReady(true);
    const Table before = Rows();
    Choose(std::nullopt);
    CBoxWatcher watcher;
    Press(ImageButton::Save);
    Press(ImageButton::Open);
    EXPECT_EQ(m_dialogs, (std::vector<PartListDialog>{PartListDialog::Save,
                                                      PartListDialog::Open}));
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(Text(IDC_MAIN_WIDTH), L"1000");
    EXPECT_TRUE(m_pDlg->IsResultReady());
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(PartListFilesTest, SaveThatCannotWriteSaysSoAndKeepsTheFile) {
    Open();
    AddParts();
    SetText(IDC_MAIN_WIDTH, L"3000");
    // Leaving the field takes the value in at once; the job is then set back, to see that
    // the failed save does not take it over.
    SetFocus(Item(IDC_PART_WIDTH));
    g_process.mainWidth = 1000;
    CTempFolder folder;
    const std::filesystem::path folderTarget = folder / L"a folder";
    std::filesystem::create_directories(folderTarget);
    const std::filesystem::path readOnly = folder / L"read-only.txt";
    std::ofstream(readOnly, std::ios::binary) << kExample;
    ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    const std::filesystem::path targets[] = {folder / L"missing folder\\list.txt", folderTarget,
                                             readOnly};
    for (const std::filesystem::path& target : targets) {
        CBoxWatcher watcher;
        Choose(target);
        Press(ImageButton::Save);
        ASSERT_EQ(g_boxes.size(), 1u) << target;
        EXPECT_EQ(g_boxes[0].caption, L"Lumisect");
        EXPECT_EQ(g_boxes[0].text, L"Cannot Save file");
        EXPECT_TRUE(g_boxes[0].bStop);
    }
    EXPECT_FALSE(std::filesystem::exists(folder / L"missing folder"));
    EXPECT_TRUE(std::filesystem::is_directory(folderTarget));
    EXPECT_EQ(Slurp(readOnly), kExample);
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(g_process.mainWidth, 1000.f) << "a failed save takes no main pane over";
    EXPECT_EQ(m_list.GetItemCount(), 2);
}

TEST_F(PartListFilesTest, OpenFailuresLeaveAnEmptyList) {
    CTempFolder folder;
    const std::filesystem::path wrong = folder / L"wrong.txt";
    std::ofstream(wrong, std::ios::binary) << "lumisect definition file \r\n1000 800\r\n1 1 0\r\n";
    struct Case {
        std::filesystem::path path;
        const wchar_t* caption;
        const wchar_t* text;
    };
    // A missing file cannot be chosen in the open dialog (the file must exist), but a file
    // can go between the choice and the reading, and the command line names any file.
    const Case cases[] = {
        {folder / L"missing.txt", L"Lumisect", L"Cannot Open file"},
        {wrong, L"ERROR", L"The sofware doesn't rcognize the file's format"},
    };
    Open();
    for (const Case& c : cases) {
        AddParts();
        m_pDlg->SetResultReady(true);
        CBoxWatcher watcher;
        Choose(c.path);
        Press(ImageButton::Open);
        ASSERT_EQ(g_boxes.size(), 1u) << c.path;
        EXPECT_EQ(g_boxes[0].caption, c.caption);
        EXPECT_EQ(g_boxes[0].text, c.text);
        EXPECT_TRUE(g_boxes[0].bStop);
        EXPECT_EQ(m_list.GetItemCount(), 0);
        EXPECT_EQ(Text(IDC_MAIN_WIDTH), L"");
        EXPECT_EQ(Text(IDC_MAIN_HEIGHT), L"");
        EXPECT_FALSE(m_pDlg->IsResultReady());
    }
}

TEST_F(PartListFilesTest, LinesThatDoNotFitAreSkippedAndTheRestRenumbered) {
    CTempFolder folder;
    const std::filesystem::path file = folder / L"skips.txt";
    std::ofstream(file, std::ios::binary)
        << "LUMISECT Definition FILE\r\n"  // the header in any case
        << "1000 800\r\n"
        << "250 120.5 0\r\n"
        << "\r\n"                          // a blank line does not repeat the part above
        << "1200 100 1\r\n"                // wider than the main pane
        << "100 900 1\r\n"                 // higher
        << "0 10 0\r\n"                    // no size
        << "ten 10 1\r\n"                  // no width
        << "40\r\n"                        // no height
        << "300 300 1\n"                   // a line feed alone ends a line too
        << "50 60\r\n";                    // no flag: no rotation
    Open();
    Choose(file);
    Press(ImageButton::Open);
    EXPECT_EQ(Rows(), (Table{{L"1", L"250", L"120.5", L"No"},
                            {L"2", L"300", L"300", L"Yes"},
                            {L"3", L"50", L"60", L"No"}}));
}

TEST_F(PartListFilesTest, TheRowsKeepTheirStacksThroughEditsAndSave) {
    CTempFolder folder;
    const std::filesystem::path file = folder / L"stacks.txt";
    std::ofstream(file, std::ios::binary)
        << "lumisect definition file\r\n1000 800\r\n10 5 0\r\n20 5 0\r\n30 5 0\r\n40 5 0\r\n"
        << "stack 1 2 1\r\nstack 2 2 2\r\nstack 4 0 7\r\n";
    Open();
    Choose(file);
    Press(ImageButton::Open);
    ASSERT_EQ(m_list.GetItemCount(), 4);
    // A replaced row keeps its stack, a removed one takes its stack with it, an added one is
    // in no stack; the rows after a removed one keep theirs under their new order numbers.
    m_list.SetSelected(0, true);
    Enter(L"11", L"6", true);
    Press(ImageButton::Replace);
    m_list.SetSelected(0, false);
    m_list.SetSelected(1, true);
    Press(ImageButton::Remove);
    Enter(L"50", L"5");
    Press(ImageButton::Add);
    const std::filesystem::path saved = folder / L"saved.txt";
    Choose(saved);
    Press(ImageButton::Save);
    EXPECT_EQ(Slurp(saved), "lumisect definition file\r\n1000 800\r\n11 6 1\r\n30 5 0\r\n"
                            "40 5 0\r\n50 5 0\r\nstack 1 2 1\r\nstack 3 0 7\r\n");
    // The CSV form carries them too, and opens them again.
    const std::filesystem::path csv = folder / L"saved.csv";
    Choose(csv);
    Press(ImageButton::Save);
    EXPECT_EQ(Slurp(csv), "Width,Height,Quantity,Rotation,Stack,Sequence\r\n11,6,1,yes,2,1\r\n"
                          "30,5,1,no,,\r\n40,5,1,no,0,7\r\n50,5,1,no,,\r\n");
    Press(ImageButton::New);
    Choose(csv);
    Press(ImageButton::Open);
    Choose(saved);
    Press(ImageButton::Save);
    EXPECT_EQ(Slurp(saved), "lumisect definition file\r\n1000 800\r\n11 6 1\r\n30 5 0\r\n"
                            "40 5 0\r\n50 5 0\r\nstack 1 2 1\r\nstack 3 0 7\r\n");
}

TEST_F(PartListFilesTest, OpenNamesTheStockAndStackLinesItLeftOut) {
    CTempFolder folder;
    const std::filesystem::path file = folder / L"bad lines.txt";
    std::ofstream(file, std::ios::binary)
        << "lumisect definition file\r\n1000 800\r\n10 5 0\r\n"
        << "stock 1000 800 - 1 0 0 0 0 0 J\r\nflaw 995 0 10 10\r\nstack 1 x 0\r\n";
    Open();
    Choose(file);
    {
        CBoxWatcher watcher;
        Press(ImageButton::Open);
        PumpUntil([] { return !g_boxes.empty(); }, 2s);
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0].caption, L"Lumisect");
        EXPECT_EQ(g_boxes[0].text, L"2 rows of the file were left out:\n"
                                   L"line 5: a flaw lies outside its sheet\n"
                                   L"line 6: the stack is not a whole number of 0 or more");
        EXPECT_TRUE(g_boxes[0].bStop);
    }
    EXPECT_EQ(Rows(), (Table{{L"1", L"10", L"5", L"No"}}));
}

TEST_F(PartListFilesTest, UnreadableMainPaneLineKeepsThePreviousOne) {
    CTempFolder folder;
    const std::filesystem::path file = folder / L"no pane.txt";
    std::ofstream(file, std::ios::binary) << "lumisect definition file\r\nwide high\r\n10 20 0\r\n";
    Open();
    g_process.mainWidth = 640;
    g_process.mainHeight = 480;
    Choose(file);
    Press(ImageButton::Open);
    EXPECT_EQ(Text(IDC_MAIN_WIDTH), L"640");
    EXPECT_EQ(Text(IDC_MAIN_HEIGHT), L"480");
    EXPECT_EQ(Rows(), (Table{{L"1", L"10", L"20", L"No"}}));
}

// ---------------------------------------------------------------------------------------
// CSV files, through the real file dialogs.

class CsvFilesTest : public PartListFilesTest {
protected:
    void SetUp() override {
        PartListFilesTest::SetUp();
        g_answer = DialogAnswer{};
        m_nTimer = SetTimer(nullptr, 0, 20, AnswerFileDialog);
    }
    void TearDown() override {
        KillTimer(nullptr, m_nTimer);
        PartListFilesTest::TearDown();
    }
    // The next Open or Save runs the program's own dialog, answered with this name and type.
    void Answer(const wchar_t* pszTitle, const std::filesystem::path& name, int nFileType = 0) {
        g_answer = DialogAnswer{pszTitle, name.wstring(), nFileType};
        m_pDlg->m_chooseFile = [this](PartListDialog kind) {
            return m_pDlg->ChooseInTheFileDialog(kind);
        };
    }

    UINT_PTR m_nTimer = 0;
};

TEST_F(CsvFilesTest, SaveWritesCsvAndOpenReadsItKeepingTheMainPane) {
    Open();
    AddParts();
    CTempFolder folder;
    Answer(L"Save PaneList", folder / L"parts", 2);
    Press(ImageButton::Save);
    ASSERT_TRUE(g_answer.bSeen) << "no dialog titled Save PaneList";
    EXPECT_EQ(Slurp(folder / L"parts.csv"),
              "Width,Height,Quantity,Rotation\r\n250,120.5,1,no\r\n300,300,1,yes\r\n");

    // Read back into a list with another main pane, which stays.
    Press(ImageButton::New);
    SetText(IDC_MAIN_WIDTH, L"1500");
    SetText(IDC_MAIN_HEIGHT, L"900");
    m_pDlg->SetResultReady(true);
    Answer(L"Open PaneList", folder / L"parts.csv");
    CBoxWatcher watcher;
    Press(ImageButton::Open);
    ASSERT_TRUE(g_answer.bSeen) << "no dialog titled Open PaneList";
    EXPECT_EQ(Rows(), (Table{{L"1", L"250", L"120.5", L"No"}, {L"2", L"300", L"300", L"Yes"}}));
    EXPECT_EQ(Text(IDC_MAIN_WIDTH), L"1500");
    EXPECT_EQ(Text(IDC_MAIN_HEIGHT), L"900");
    EXPECT_FALSE(m_pDlg->IsResultReady());
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_FALSE(m_pDlg->HasUnsavedChanges());
}

TEST_F(CsvFilesTest, OpenExpandsQuantitiesAndTellsWhichRowsWereLeftOut) {
    CTempFolder folder;
    const std::filesystem::path file = folder / L"from a sheet.csv";
    std::ofstream(file, std::ios::binary)
        << "\xEF\xBB\xBFRotation;\"Quantity\";Width;Height\r\n"
        << "ja;1;10;20\r\n"
        << "yes;3;1250,5;300\r\n"
        << "no;0;5;5\r\n"
        << "false;;\"40.25\";50\r\n";
    Open();
    Answer(L"Open PaneList", file);
    CBoxWatcher watcher;
    Press(ImageButton::Open);
    EXPECT_EQ(Rows(), (Table{{L"1", L"1250.5", L"300", L"Yes"},
                            {L"2", L"1250.5", L"300", L"Yes"},
                            {L"3", L"1250.5", L"300", L"Yes"},
                            {L"4", L"40.25", L"50", L"No"}}));
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].caption, L"Lumisect");
    EXPECT_EQ(g_boxes[0].text, L"2 rows of the file were left out:\n"
                               L"line 2: the rotation is not yes or no\n"
                               L"line 4: the quantity is not a whole number of 1 or more");
    EXPECT_TRUE(g_boxes[0].bStop);
}

TEST_F(CsvFilesTest, OpenFailuresLeaveAnEmptyListAndTheMainPane) {
    CTempFolder folder;
    const std::filesystem::path noHeader = folder / L"no header.csv";
    std::ofstream(noHeader, std::ios::binary) << "250,120.5\r\n300,300\r\n";
    struct Case {
        std::filesystem::path path;
        const wchar_t* text;
    };
    const Case cases[] = {
        {noHeader, L"The file's first row must name its Width and Height columns"},
        {folder / L"missing.csv", L"Cannot Open file"},
    };
    Open();
    for (const Case& c : cases) {
        AddParts();
        m_pDlg->SetResultReady(true);
        CBoxWatcher watcher;
        // A missing file cannot be chosen in the dialog: the command line names any file.
        m_pDlg->m_chooseFile = [&c](PartListDialog) { return c.path.wstring(); };
        Press(ImageButton::Open);
        ASSERT_EQ(g_boxes.size(), 1u) << c.path;
        EXPECT_EQ(g_boxes[0].caption, L"Lumisect");
        EXPECT_EQ(g_boxes[0].text, c.text);
        EXPECT_TRUE(g_boxes[0].bStop);
        EXPECT_EQ(m_list.GetItemCount(), 0);
        EXPECT_EQ(Text(IDC_MAIN_WIDTH), L"1000");
        EXPECT_FALSE(m_pDlg->IsResultReady());
    }
}

// A spreadsheet's CSV file saved over keeps its separator and decimal mark, and the columns
// that the list does not keep are named before the file is written over.
TEST_F(CsvFilesTest, SaveOverASpreadsheetKeepsItsStyleAndAsksBeforeLosingColumns) {
    CTempFolder folder;
    const std::filesystem::path sheet = folder / L"sheet.csv";
    const std::string original = "Width;Height;Description\r\n1250,5;800;door\r\n600;400;pane\r\n";
    std::ofstream(sheet, std::ios::binary) << original;
    Open();
    SetText(IDC_MAIN_WIDTH, L"2000");
    SetText(IDC_MAIN_HEIGHT, L"1000");
    Choose(sheet);
    Press(ImageButton::Open);
    ASSERT_EQ(Rows(), (Table{{L"1", L"1250.5", L"800", L"No"}, {L"2", L"600", L"400", L"No"}}));
    const std::string saved =
        "Width;Height;Quantity;Rotation\r\n1250,5;800;1;no\r\n600;400;1;no\r\n";
    {
        CBoxWatcher watcher(IDNO);
        Choose(sheet);
        Press(ImageButton::Save);
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0].caption, L"Lumisect");
        EXPECT_EQ(g_boxes[0].text,
                  L"sheet.csv has columns that Lumisect does not keep: Description. Save anyway?");
        EXPECT_TRUE(g_boxes[0].bQuestion);
        EXPECT_EQ(Slurp(sheet), original) << "No saves nothing";
    }
    {
        CBoxWatcher watcher(IDYES);
        Choose(sheet);
        Press(ImageButton::Save);
        EXPECT_EQ(g_boxes.size(), 1u) << g_boxes.back().text;
        EXPECT_EQ(Slurp(sheet), saved);
        EXPECT_FALSE(m_pDlg->HasUnsavedChanges());
    }
    // Nothing is lost now, nor in a file of another name: no question.
    {
        CBoxWatcher watcher(IDNO);
        Choose(sheet);
        Press(ImageButton::Save);
        Choose(folder / L"copy.csv");
        Press(ImageButton::Save);
        EXPECT_TRUE(g_boxes.empty());
        EXPECT_EQ(Slurp(sheet), saved);
        EXPECT_EQ(Slurp(folder / L"copy.csv"), saved);
    }
}

// The Save dialog starts on the CSV type of the list's CSV file, and a CSV type chosen there
// writes that way; a list from a text file or from New starts on the text type.
TEST_F(CsvFilesTest, SaveDialogStartsOnTheListsCsvTypeAndWritesTheTypeChosen) {
    CTempFolder folder;
    const std::filesystem::path sheet = folder / L"points.csv";
    // Semicolons with decimal points: the semicolon type keeps the points.
    std::ofstream(sheet, std::ios::binary) << "Width;Height\r\n1250.5;800\r\n";
    Open();
    SetText(IDC_MAIN_WIDTH, L"2000");
    SetText(IDC_MAIN_HEIGHT, L"1000");
    Choose(sheet);
    Press(ImageButton::Open);
    struct Step {
        const wchar_t* name;
        int nFileType;
        const wchar_t* file;
        std::string text;
    };
    const Step steps[] = {
        {L"same", 0, L"same.csv", "Width;Height;Quantity;Rotation\r\n1250.5;800;1;no\r\n"},
        {L"commas", 2, L"commas.csv", "Width,Height,Quantity,Rotation\r\n1250.5,800,1,no\r\n"},
        // The file saved last is the list's file now: its type comes first.
        {L"again", 0, L"again.csv", "Width,Height,Quantity,Rotation\r\n1250.5,800,1,no\r\n"},
        {L"semicolons", 3, L"semicolons.csv",
         "Width;Height;Quantity;Rotation\r\n1250,5;800;1;no\r\n"},
        {L"text", 1, L"text.txt", "lumisect definition file\r\n2000 1000\r\n1250.5 800 0\r\n"},
        {L"after text", 0, L"after text.txt",
         "lumisect definition file\r\n2000 1000\r\n1250.5 800 0\r\n"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        CBoxWatcher watcher;
        Answer(L"Save PaneList", folder / step.name, step.nFileType);
        Press(ImageButton::Save);
        ASSERT_TRUE(g_answer.bSeen) << "no dialog titled Save PaneList";
        EXPECT_EQ(Slurp(folder / step.file), step.text);
        EXPECT_TRUE(g_boxes.empty()) << g_boxes[0].caption << ": " << g_boxes[0].text;
    }
    // New starts again on the text type, and a CSV type on commas.
    Press(ImageButton::New);
    Enter(L"300", L"200.25");
    Press(ImageButton::Add);
    Answer(L"Save PaneList", folder / L"new", 0);
    Press(ImageButton::Save);
    EXPECT_TRUE(std::filesystem::exists(folder / L"new.txt"));
    Answer(L"Save PaneList", folder / L"new sheet", 2);
    Press(ImageButton::Save);
    EXPECT_EQ(Slurp(folder / L"new sheet.csv"),
              "Width,Height,Quantity,Rotation\r\n300,200.25,1,no\r\n");
}

// ---------------------------------------------------------------------------------------
// Leaving with changes that are not saved.

constexpr const wchar_t* kUnsavedQuestion =
    L"The part list has changes that are not saved. Save them?";

// The count dialog of Ctrl+A, confirmed with its count of 1.
void CALLBACK ConfirmCountDialog(HWND, UINT, UINT_PTR, DWORD) {
    const HWND hDlg = FindWindowW(L"#32770", L"Number of individual parts");
    if (hDlg != nullptr && IsWindowVisible(hDlg)) {
        SendMessageW(GetDlgItem(hDlg, IDOK), BM_CLICK, 0, 0);
    }
}

enum class WayOut { Escape, ExitButton, CloseCommand };

class LeavingTest : public PartListFilesTest {
protected:
    // The example list, freshly opened from its file.
    void OpenExample() {
        std::ofstream(m_file, std::ios::binary) << kExample;
        Open(m_file.wstring());
        ASSERT_EQ(m_list.GetItemCount(), 2);
    }
    // One way out, and the messages pumped until the dialog is gone or a message box was
    // answered (by the watcher, inside the way out).
    void Leave(WayOut way) {
        const std::size_t nBoxesBefore = g_boxes.size();
        switch (way) {
        case WayOut::Escape:
            // As a key press arrives in a field: through the dialog's own keyboard handling.
            PostMessageW(Item(IDC_PART_WIDTH), WM_KEYDOWN, VK_ESCAPE, 1);
            break;
        case WayOut::ExitButton:
            Press(ImageButton::Exit);
            break;
        case WayOut::CloseCommand:
            PostMessageW(m_hDlg, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        }
        PumpUntil([&] { return !m_pDlg->IsWindow() || g_boxes.size() > nBoxesBefore; });
    }
    static bool SettingsStored() {
        HKEY hKey = nullptr;
        for (const HKEY hRoot : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
            if (RegOpenKeyExW(hRoot, kSettingsKey, 0, KEY_READ, &hKey) == ERROR_SUCCESS) {
                RegCloseKey(hKey);
                return true;
            }
        }
        return false;
    }

    CTempFolder m_folder;
    std::filesystem::path m_file = m_folder / L"example.txt";
};

// A list as it was opened, saved or emptied leaves at once by every way out, and stores the
// settings: a saw width, the display format, a selection and a calculation are no changes
// of it, and an empty list has nothing that Save could keep.
TEST_F(LeavingTest, NothingToLoseLeavesAtOnce) {
    const std::pair<const char*, std::function<void()>> states[] = {
        {"main pane saved, then a saw width, two format switches, a selection, a run",
         [&] {
             SetText(IDC_SAW_WIDTH, L"4");
             SetText(IDC_MAIN_WIDTH, L"1000.3");
             Press(ImageButton::Save); // 1000.3 reads back rounded in fractional inches
             Press(ImageButton::Fractional);
             Press(ImageButton::Decimal);
             m_list.SetSelected(1, true);
             SendMessageW(m_hDlg, WM_COMMAND, MAKEWPARAM(ID_CALCULATE, 0), 0);
             PumpUntil([&] { return !m_pDlg->IsCalculationRunning(); }, 60s);
         }},
        {"saved after an Add",
         [&] {
             Enter(L"50", L"60");
             Press(ImageButton::Add);
             Press(ImageButton::Save);
         }},
        {"emptied by New after an Add",
         [&] {
             Enter(L"50", L"60");
             Press(ImageButton::Add);
             Press(ImageButton::New);
         }},
        {"every row deleted",
         [&] {
             for (int n = 0; n < 2; ++n) {
                 m_list.SetSelected(0, true);
                 Press(ImageButton::Remove);
             }
             ASSERT_EQ(m_list.GetItemCount(), 0);
         }},
    };
    for (const auto& [name, reach] : states) {
        for (const WayOut way : {WayOut::Escape, WayOut::ExitButton, WayOut::CloseCommand}) {
            SCOPED_TRACE(testing::Message() << name << ", way out " << static_cast<int>(way));
            DeleteSettingsKeys();
            OpenExample();
            Choose(m_file);
            reach();
            CBoxWatcher watcher(IDCANCEL);
            Leave(way);
            EXPECT_TRUE(g_boxes.empty()) << g_boxes[0].text;
            EXPECT_FALSE(m_pDlg->IsWindow());
            EXPECT_TRUE(SettingsStored());
            Close();
        }
    }
}

// Each change of the rows or of the main pane makes every way out ask first: Cancel stays
// with nothing stored, No leaves without saving.
TEST_F(LeavingTest, EachChangeAsksBeforeLeaving) {
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"Add",
         [&] {
             Enter(L"50", L"60");
             Press(ImageButton::Add);
         }},
        {"Ctrl+A",
         [&] {
             Enter(L"50", L"60");
             const UINT_PTR nTimer = SetTimer(nullptr, 0, 15, ConfirmCountDialog);
             Command(ID_ADD);
             KillTimer(nullptr, nTimer);
             ASSERT_EQ(m_list.GetItemCount(), 3);
         }},
        {"Replace",
         [&] {
             m_list.SetSelected(0, true);
             Enter(L"50", L"60");
             Press(ImageButton::Replace);
         }},
        {"Delete",
         [&] {
             m_list.SetSelected(0, true);
             Press(ImageButton::Remove);
         }},
        {"main pane width", [&] { SetText(IDC_MAIN_WIDTH, L"1200"); }},
        {"main pane height", [&] { SetText(IDC_MAIN_HEIGHT, L"900"); }},
        {"fractional main pane",
         [&] {
             Press(ImageButton::Fractional);
             Fraction(IDC_FRACTION_MAIN_HEIGHT).SetValue(900.5);
         }},
    };
    for (const auto& [name, change] : changes) {
        for (const WayOut way : {WayOut::Escape, WayOut::ExitButton, WayOut::CloseCommand}) {
            SCOPED_TRACE(testing::Message() << name << ", way out " << static_cast<int>(way));
            DeleteSettingsKeys();
            OpenExample();
            change();
            {
                CBoxWatcher watcher(IDCANCEL);
                Leave(way);
                ASSERT_EQ(g_boxes.size(), 1u);
                EXPECT_EQ(g_boxes[0].caption, L"Lumisect");
                EXPECT_EQ(g_boxes[0].text, kUnsavedQuestion);
                EXPECT_TRUE(g_boxes[0].bQuestion);
                ASSERT_TRUE(m_pDlg->IsWindow());
                EXPECT_FALSE(SettingsStored());
            }
            {
                CBoxWatcher watcher(IDNO);
                Leave(way);
                EXPECT_EQ(g_boxes.size(), 1u);
                EXPECT_FALSE(m_pDlg->IsWindow());
                EXPECT_TRUE(SettingsStored());
            }
            EXPECT_EQ(Slurp(m_file), kExample);
            EXPECT_EQ(m_pDlg->m_nFileDialogs, 0) << "No saves nothing";
            Close();
        }
    }
}

// Yes saves as the Save button does; the program ends only when the file was written.
TEST_F(LeavingTest, YesLeavesOnlyOnceTheListIsSaved) {
    OpenExample();
    Enter(L"50", L"60");
    Press(ImageButton::Add);
    {
        CBoxWatcher watcher(IDYES);
        Choose(std::nullopt);
        Leave(WayOut::Escape);
        ASSERT_EQ(g_boxes.size(), 1u);
        ASSERT_TRUE(m_pDlg->IsWindow()) << "the save dialog was cancelled";

        Choose(m_folder / L"missing folder\\list.txt");
        Leave(WayOut::ExitButton);
        ASSERT_EQ(g_boxes.size(), 3u);
        EXPECT_EQ(g_boxes[1].text, kUnsavedQuestion);
        EXPECT_EQ(g_boxes[2].text, L"Cannot Save file");
        ASSERT_TRUE(m_pDlg->IsWindow()) << "the save failed";
        EXPECT_FALSE(SettingsStored());

        Choose(m_file);
        Leave(WayOut::CloseCommand);
        EXPECT_EQ(g_boxes.size(), 4u);
        EXPECT_FALSE(m_pDlg->IsWindow());
    }
    EXPECT_EQ(m_dialogs, std::vector<PartListDialog>(3, PartListDialog::Save));
    EXPECT_EQ(Slurp(m_file), std::string(kExample) + "50 60 0\r\n");
    EXPECT_TRUE(SettingsStored());
}

} // namespace
