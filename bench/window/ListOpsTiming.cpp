// Times the main dialog's long list operations as a user meets them: the real dialog from the
// program's template, shown, driven with the messages its buttons and commands get, and each
// operation timed until its last paint is done. Run under wine by tools/time-list-ops.
//
//   list_ops_timing.exe [REPEATS]     (default 3; each figure is the median)
//
// Prints one line per operation: its name and the median, fastest and slowest milliseconds.
#include "app/ImageButtons.h"
#include "app/MainDlg.h"
#include "app/PartRowText.h"
#include "app/ProcessData.h"
#include "measure/FractionEditCtl.h"
#include "res/resource.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// The main dialog with the file dialogs of Open and Save answered by the paths given.
class CTimedMainDlg : public CMainDlg {
public:
    std::wstring m_strOpenFile;
    std::wstring m_strSaveFile;

protected:
    std::optional<std::wstring> ChoosePartListFile(PartListDialog kind) override {
        return kind == PartListDialog::Open ? m_strOpenFile : m_strSaveFile;
    }
};

double Now() {
    static const double s_frequency = [] {
        LARGE_INTEGER frequency{};
        QueryPerformanceFrequency(&frequency);
        return static_cast<double>(frequency.QuadPart);
    }();
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) * 1000.0 / s_frequency;
}

// Handles every waiting message, paints included, as the message loop would before the user
// sees the end of an operation.
void Settle(HWND hDlg) {
    RedrawWindow(hDlg, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void Command(HWND hDlg, int nId) {
    SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(nId, 0), 0);
}

void Press(HWND hDlg, lumisect::ImageButton button) {
    const lumisect::RectEdges& rc = lumisect::ImageButtonRect(button);
    SendMessageW(hDlg, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rc.left, rc.top));
    SendMessageW(hDlg, WM_LBUTTONUP, 0, MAKELPARAM(rc.left, rc.top));
}

// A full list's file: varied sizes with fractions of an inch in them, half of them turning.
std::filesystem::path WriteFullListFile() {
    wchar_t dir[MAX_PATH]{};
    GetTempPathW(MAX_PATH, dir);
    const std::filesystem::path path = std::filesystem::path(dir) / L"lumisect-timing.txt";
    std::ofstream out(path, std::ios::binary);
    out << "LUMISECT Definition FILE\r\n3000 1000\r\n";
    for (int n = 0; n < lumisect::kMaxListRows; ++n) {
        out << 100 + n % 2800 << '.' << (n % 4) * 25 << ' ' << 50 + n % 900 << ".5 " << n % 2
            << "\r\n";
    }
    return path;
}

struct Figure {
    std::string name;
    std::vector<double> ms;
};

void Print(const Figure& figure) {
    std::vector<double> ms = figure.ms;
    std::sort(ms.begin(), ms.end());
    std::printf("%-44s %9.0f ms  (%.0f .. %.0f, %zu runs)\n", figure.name.c_str(),
                ms[ms.size() / 2], ms.front(), ms.back(), ms.size());
    std::fflush(stdout);
}

// The count dialog of Ctrl+A, answered from a timer: the count typed in and OK pressed, the
// clock started at the press.
int g_nCountToAnswer = 0;
double g_countPressedAt = 0;

void CALLBACK AnswerCountDialog(HWND, UINT, UINT_PTR, DWORD) {
    const HWND hCount = FindWindowW(L"#32770", L"Number of individual parts");
    if (hCount == nullptr || !IsWindowVisible(hCount) || g_nCountToAnswer == 0) {
        return;
    }
    SetDlgItemTextW(hCount, IDC_PART_WIDTH, std::to_wstring(g_nCountToAnswer).c_str());
    g_nCountToAnswer = 0;
    g_countPressedAt = Now();
    SendMessageW(GetDlgItem(hCount, IDOK), BM_CLICK, 0, 0);
}

bool Check(bool bOk, const char* pszWhat) {
    if (!bOk) {
        std::fprintf(stderr, "list_ops_timing: %s\n", pszWhat);
    }
    return bOk;
}

} // namespace

int main(int argc, char** argv) {
    const int nRepeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    OleInitialize(nullptr);
    CFractionEditCtl::RegisterWindowClasses();
    const std::filesystem::path file = WriteFullListFile();

    CTimedMainDlg dlg;
    const std::filesystem::path saved = file.parent_path() / L"lumisect-timing-saved.txt";
    dlg.m_strOpenFile = file.wstring();
    dlg.m_strSaveFile = saved.wstring();
    if (!Check(dlg.Create(nullptr), "the main dialog did not open")) {
        return 1;
    }
    const HWND hDlg = dlg.GetHwnd();
    const HWND hList = GetDlgItem(hDlg, IDC_LIST_PARTS);
    const auto rowCount = [&] {
        return static_cast<int>(SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0));
    };
    ShowWindow(hDlg, SW_SHOW);
    Settle(hDlg);
    g_process.dimensionFormat = lumisect::DimensionFormat::Decimal;

    const auto time = [&](Figure& figure, const std::function<void()>& before,
                          const std::function<void()>& operation) {
        for (int n = 0; n < nRepeats; ++n) {
            before();
            Settle(hDlg);
            const double start = Now();
            operation();
            Settle(hDlg);
            figure.ms.push_back(Now() - start);
        }
        Print(figure);
    };
    bool bOk = true;

    std::printf("%d rows, %d runs of each\n", lumisect::kMaxListRows, nRepeats);
    Figure open{"open a 32767-row file into an empty list", {}};
    time(open, [&] { Command(hDlg, ID_NEW); }, [&] { Command(hDlg, ID_OPEN); });
    bOk &= Check(rowCount() == lumisect::kMaxListRows, "the file's rows are not all in the list");

    Figure reopen{"open it again over the full list", {}};
    time(reopen, [] {}, [&] { Command(hDlg, ID_OPEN); });

    Figure toFractional{"switch 32767 rows to fractional", {}};
    Figure toDecimal{"switch 32767 rows back to decimal", {}};
    for (int n = 0; n < nRepeats; ++n) {
        Settle(hDlg);
        double start = Now();
        Press(hDlg, lumisect::ImageButton::Fractional);
        Settle(hDlg);
        toFractional.ms.push_back(Now() - start);
        bOk &= Check(g_process.dimensionFormat == lumisect::DimensionFormat::Fractional,
                     "the switch to fractional did not happen");
        start = Now();
        Press(hDlg, lumisect::ImageButton::Decimal);
        Settle(hDlg);
        toDecimal.ms.push_back(Now() - start);
    }
    Print(toFractional);
    Print(toDecimal);

    Figure save{"save 32767 rows", {}};
    time(save, [] {}, [&] { Command(hDlg, ID_SAVE); });
    bOk &= Check(std::filesystem::file_size(saved) > 32767 * 8, "Save wrote no full list");

    Figure remove{"delete the first of 32767 rows", {}};
    time(remove, [&] {
        Command(hDlg, ID_OPEN);
        ListView_SetItemState(hList, 0, LVIS_SELECTED | LVIS_FOCUSED,
                              LVIS_SELECTED | LVIS_FOCUSED);
    }, [&] { Command(hDlg, ID_DELETE); });
    bOk &= Check(rowCount() == lumisect::kMaxListRows - 1, "Delete did not take one row");

    Figure clear{"New on 32767 rows", {}};
    time(clear, [&] { Command(hDlg, ID_OPEN); }, [&] { Command(hDlg, ID_NEW); });

    SetDlgItemTextW(hDlg, IDC_PART_WIDTH, L"250");
    SetDlgItemTextW(hDlg, IDC_PART_HEIGHT, L"120.5");
    Figure countAdds{"200 copies from the count dialog", {}};
    const UINT_PTR nTimer = SetTimer(nullptr, 0, 10, AnswerCountDialog);
    for (int n = 0; n < nRepeats; ++n) {
        Command(hDlg, ID_NEW);
        Settle(hDlg);
        g_nCountToAnswer = 200;
        Command(hDlg, ID_ADD);
        Settle(hDlg);
        countAdds.ms.push_back(Now() - g_countPressedAt);
        bOk &= Check(rowCount() == 200, "the count dialog did not add 200 rows");
    }
    KillTimer(nullptr, nTimer);
    Print(countAdds);

    // Each press a command of its own, drawn before the next.
    Figure presses{"200 presses of Add, each painted", {}};
    time(presses, [&] { Command(hDlg, ID_NEW); }, [&] {
        for (int n = 0; n < 200; ++n) {
            Press(hDlg, lumisect::ImageButton::Add);
            Settle(hDlg);
        }
    });
    bOk &= Check(rowCount() == 200, "200 presses did not add 200 rows");

    dlg.DestroyWindow();
    std::filesystem::remove(file);
    std::filesystem::remove(saved);
    OleUninitialize();
    return bOk ? 0 : 1;
}
