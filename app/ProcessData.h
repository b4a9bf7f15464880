// The data the whole process shares, in one place: the job the Calculate command fills, the
// plans it leaves, the display format, the result dialog's selection and the one main
// dialog. The portable core never reaches these: it takes what it works on by reference.
#pragma once

#include "measure/DimensionText.h"
#include "optimizer/CuttingJob.h"
#include "result/ResultSelection.h"

#include <string>
#include <vector>

class CMainDlg;

struct ProcessData {
    // MainWidth and MainHeight: the main pane as the fields gave it last (Calculate, Open,
    // Save, the settings), grown to the parts by a Calculate; the next job is built on it.
    float mainWidth = 0;
    float mainHeight = 0;
    // The job of the last Calculate that filled one: its main pane, parts and saw width.
    lumisect::CuttingJob job;
    // The stock list of the stock dialog, which replaces the main pane when it has a kind; the
    // size of the leftovers kept as new offcuts; the stock file last opened or saved there
    // (empty: none). The settings keep the file and the size.
    std::vector<lumisect::StockKind> stock;
    lumisect::OffcutSize keepOffcuts;
    std::wstring stockFile;
    // The cutting table's rules of the cutting rules dialog, kept in the settings: the next
    // job's plans keep them.
    lumisect::TableRules tableRules;
    // The equally best plans of the last run, best first.
    lumisect::SolutionList solutions;
    lumisect::DimensionFormat dimensionFormat = lumisect::DimensionFormat::Decimal;
    // The plan and the main pane the result dialog shows, kept between its openings.
    ResultSelection resultSelection;
    // The result dialog's "Show cuts" box, kept in the settings.
    bool showCuts = false;
    // The one main dialog, from its initialisation until it is destroyed. Nothing of the
    // program reaches it through here; the tests check that it is the only one.
    CMainDlg* pMainDlg = nullptr;
};

extern ProcessData g_process;
