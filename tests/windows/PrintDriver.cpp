// Prints a part list's plan the way the program does: reads the file, runs the calculation,
// opens the result dialog on the result and presses one of its print buttons, on the
// system's default printer. Message boxes are read and dismissed; their texts go to stdout.
// Then it prints what the printout must show, in the printer's device units, for the checks
// of tests/windows/check_printout.py and for tools/print-pages:
//
//   print_driver FILE [--saw W] [--pane P | --each] [--partlist] [--dimension]
//                [--no-order] [--fractional]
//
//   device HORZRES VERTRES PHYSICALOFFSETX PHYSICALOFFSETY LOGPIXELSX LOGPIXELSY
//   job MAINWIDTH MAINHEIGHT PARTS SCALE FONTHEIGHT
//   pane P                        for every printed pane, then its pieces:
//   scrap LEFT TOP RIGHT BOTTOM
//   part LEFT TOP RIGHT BOTTOM LABEL...   (the label texts, tab-separated)
//   row ORDER WIDTH HEIGHT        every row of the part table (texts, tab-separated)
//   box TEXT                      a message box the print showed (\n as written)
//
// Exit status: 0 printed, 3 a message box was shown, 2 wrong arguments or no plan.
#include "app/ProcessData.h"
#include "framework/Printer.h"
#include "framework/Text.h"
#include "native/CalculationFixture.h"
#include "partlist/PartListFile.h"
#include "res/resource.h"
#include "result/PrintLayout.h"
#include "result/ResultDlg.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::wstring> g_boxes;

void CALLBACK DismissBoxes(HWND, UINT, UINT_PTR, DWORD) {
    const HWND hBox = FindWindowW(L"#32770", L"Lumisect");
    if (hBox == nullptr || !IsWindowVisible(hBox)) {
        return;
    }
    wchar_t text[512]{};
    GetDlgItemTextW(hBox, 0xFFFF, text, 512);
    g_boxes.emplace_back(text);
    SendMessageW(GetDlgItem(hBox, IDOK), BM_CLICK, 0, 0);
}

struct Options {
    std::string file;
    float saw = 0;
    int pane = 1;
    bool each = false;
    bool partList = false;
    bool dimension = false;
    bool order = true;
    bool fractional = false;
};

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--saw" && hasValue) {
            options.saw = std::strtof(argv[++i], nullptr);
        } else if (arg == "--pane" && hasValue) {
            options.pane = std::atoi(argv[++i]);
        } else if (arg == "--each") {
            options.each = true;
        } else if (arg == "--partlist") {
            options.partList = true;
        } else if (arg == "--dimension") {
            options.dimension = true;
        } else if (arg == "--no-order") {
            options.order = false;
        } else if (arg == "--fractional") {
            options.fractional = true;
        } else if (options.file.empty() && arg.rfind("--", 0) != 0) {
            options.file = arg;
        } else {
            return false;
        }
    }
    return !options.file.empty();
}

std::string Rect(const lumisect::RectEdges& rect) {
    return std::to_string(rect.left) + " " + std::to_string(rect.top) + " " +
           std::to_string(rect.right) + " " + std::to_string(rect.bottom);
}

// What the pages must show, from the printer's own extents.
void ReportExpectations(const ProcessData& process, const Options& options, int nPanes) {
    CDefaultPrinter printer;
    if (!printer.Open()) {
        std::printf("device none\n");
        return;
    }
    const HDC hDC = printer.GetDC();
    std::printf("device %d %d %d %d %d %d\n", GetDeviceCaps(hDC, HORZRES),
                GetDeviceCaps(hDC, VERTRES), GetDeviceCaps(hDC, PHYSICALOFFSETX),
                GetDeviceCaps(hDC, PHYSICALOFFSETY), GetDeviceCaps(hDC, LOGPIXELSX),
                GetDeviceCaps(hDC, LOGPIXELSY));
    const float width = lumisect::PageExtent(GetDeviceCaps(hDC, HORZRES));
    const float height = lumisect::PageExtent(GetDeviceCaps(hDC, VERTRES));
    const lumisect::CuttingJob& job = process.job;
    const lumisect::StockKind& mainPane = job.MainPane();
    const double scale = lumisect::PrintScale(width, height, mainPane.width, mainPane.height);
    std::printf("job %.9g %.9g %zu %.17g %d\n", static_cast<double>(mainPane.width),
                static_cast<double>(mainPane.height), job.PartCount(), scale,
                lumisect::LabelFontHeight(height));
    lumisect::LabelOptions labels;
    labels.showOrder = options.order;
    labels.showDimension = options.dimension;
    labels.format = process.dimensionFormat;
    for (int nPane = 1; nPane <= nPanes; ++nPane) {
        if (!options.each && nPane != options.pane) {
            continue;
        }
        std::printf("pane %d\n", nPane);
        const lumisect::PrintedPane pane =
            lumisect::LayOutPrintedPane(job, process.solutions.front(), nPane, scale, labels);
        for (const lumisect::PrintedPiece& scrap : pane.scraps) {
            std::printf("scrap %s\n", Rect(scrap.rect).c_str());
        }
        for (const lumisect::PrintedPiece& part : pane.parts) {
            std::string line = "part " + Rect(part.rect);
            for (const lumisect::PieceLabel& label : part.labels) {
                line += "\t" + label.text;
            }
            std::printf("%s\n", line.c_str());
        }
    }
    for (const lumisect::PartTablePage& page :
         lumisect::LayOutPartTable(job, process.dimensionFormat, {1, 1})) {
        for (const auto& row : page.rows) {
            std::printf("row %s\t%s\t%s\n", row[0].text.c_str(), row[1].text.c_str(),
                        row[2].text.c_str());
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: print_driver FILE [--saw W] [--pane P | --each] "
                             "[--partlist] [--dimension] [--no-order] [--fractional]\n");
        return 2;
    }
    const lumisect::PartListReadResult read =
        lumisect::ReadPartListFile(std::filesystem::path(Widen(options.file)), 0, 0);
    if (read.error != lumisect::PartListError::None || read.content.parts.empty()) {
        std::fprintf(stderr, "print_driver: cannot read a part list from %s\n",
                     options.file.c_str());
        return 2;
    }
    std::vector<lumisect::PartRow> rows;
    for (const lumisect::PartListEntry& part : read.content.parts) {
        rows.push_back({part.width, part.height, part.rotationAllowed});
    }
    const lumisect::test::Calculation calculation = lumisect::test::Calculate(
        read.content.mainWidth, read.content.mainHeight, options.saw, rows);
    if (calculation.outcome != lumisect::OptimizerOutcome::Completed ||
        calculation.solutions.empty()) {
        std::fprintf(stderr, "print_driver: the calculation gave no plan\n");
        return 2;
    }

    ProcessData& process = g_process;
    process.job = calculation.job;
    process.solutions = calculation.solutions;
    process.dimensionFormat = options.fractional ? lumisect::DimensionFormat::Fractional
                                                 : lumisect::DimensionFormat::Decimal;
    process.resultSelection = ResultSelection{0, 1};
    const int nPanes = calculation.state.bestPaneCount;
    if (options.pane < 1 || options.pane > nPanes) {
        std::fprintf(stderr, "print_driver: the plan has panes 1 to %d\n", nPanes);
        return 2;
    }

    CResultDlg dialog(process.job, process.solutions, process.dimensionFormat,
                      calculation.state.bestPaneCount, process.resultSelection);
    if (!dialog.Create(nullptr)) {
        std::fprintf(stderr, "print_driver: the result dialog did not open\n");
        return 2;
    }
    const HWND hDlg = dialog.GetHwnd();
    const auto check = [hDlg](int nId, bool bChecked) {
        SendMessageW(GetDlgItem(hDlg, nId), BM_SETCHECK, bChecked ? BST_CHECKED : BST_UNCHECKED, 0);
    };
    check(IDC_SHOW_ORDER, options.order);
    check(IDC_SHOW_DIMENSION, options.dimension);
    check(IDC_PRINT_PART_LIST, options.partList);
    const HWND hPane = GetDlgItem(hDlg, IDC_PANE);
    SendMessageW(hPane, CB_SETCURSEL, static_cast<WPARAM>(options.pane - 1), 0);
    SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDC_PANE, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(hPane));

    const UINT_PTR nTimer = SetTimer(nullptr, 0, 20, DismissBoxes);
    const int nButton = options.each ? IDC_PRINT_EACH_PANE : IDC_PRINT_THIS_PANE;
    SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(nButton, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(hDlg, nButton)));
    KillTimer(nullptr, nTimer);
    dialog.DestroyWindow();

    ReportExpectations(process, options, nPanes);
    for (const std::wstring& text : g_boxes) {
        std::string line = Narrow(text);
        for (std::size_t at = line.find('\n'); at != std::string::npos; at = line.find('\n')) {
            line.replace(at, 1, "\\n");
        }
        std::printf("box %s\n", line.c_str());
    }
    std::fflush(stdout);
    return g_boxes.empty() ? 0 : 3;
}
