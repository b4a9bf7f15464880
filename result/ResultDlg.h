// The "View result" dialog (template 133): a plan and a main pane picked in two combo boxes,
// the pane drawn into a memory bitmap of 355 x 430 pixels, the dialog's face around it, and
// the whole bitmap copied to the screen when the dialog paints, the check boxes for the labels
// and the cuts, and the print buttons.
#pragma once

#include "framework/Controls.h"
#include "framework/Dialog.h"
#include "framework/Gdi.h"
#include "measure/DimensionText.h"
#include "optimizer/CuttingJob.h"
#include "result/Printing.h"
#include "result/ResultSelection.h"
#include "result/WorkedPlan.h"
#include "tooltip/RichToolTip.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CResultDlg : public CDialog {
public:
    // Template 133, no parent. The dialog offers every plan of the list and main panes 1 to
    // nPanes, opens on the selection and writes each pick back to it; the job, the plans
    // and the selection must outlive it, and it never changes the plans. A tip window that
    // cannot be made ends the dialog at its initialisation with -1, after a message box.
    CResultDlg(const lumisect::CuttingJob& job, const lumisect::SolutionList& solutions,
               lumisect::DimensionFormat format, std::uint8_t nPanes,
               ResultSelection& selection) noexcept;
    ~CResultDlg() override;

    // Whether "Show cuts" starts checked; before the dialog opens. The box starts unchecked
    // without this call. The cuts are worked out with the job's saw width.
    void SetShowCuts(bool bShowCuts) noexcept;
    // "Show cuts" as the user left it, for the settings.
    bool GetShowCuts() const noexcept { return m_bShowCuts; }

    // Draws the selected pane of the selected plan into the bitmap with the labels the
    // check boxes ask for. It does not repaint: the caller invalidates.
    void DrawPane();

    // Pixels per length unit of the pane drawn last, at its stock kind's size.
    double GetScale() const noexcept { return m_dScale; }
    // The memory device context that holds the drawing bitmap; none before the dialog opens.
    HDC GetMemoryDC() const noexcept { return m_memDC ? m_memDC->Get() : nullptr; }
    // The tips of the drawn pieces.
    CRichToolTip& GetToolTip() noexcept { return m_toolTip; }

protected:
    bool OnInitDialog() override;
    // Enter does not close the dialog; Close and Escape do.
    void OnOK() override {}
    bool OnCommand(int nId, int nCode, HWND hCtl) override;
    bool OnPaint() override;
    // The printer of the print commands: the system's default one, none without it.
    virtual std::unique_ptr<CPrintDevice> OpenPrinter();
    // The piece tips see every message first.
    bool PreTranslateMessage(MSG& msg) override;

private:
    void OnSelchangeSolution();
    void OnSelchangePane();
    void OnShowOption();
    void OnPrintThisPane();
    void OnPrintEachPane();
    // The shown plan's panes, one a page, then the part table when "Print partlist too" is
    // checked; failures are reported in message boxes.
    void PrintPanes(const std::vector<int>& panes);
    void ShowPrintFailure(const wchar_t* pszText) const;
    // The plan the selection names; none when it names no plan of the list.
    const lumisect::Solution* SelectedSolution() const noexcept;
    void AttachControls();
    void FillCombos();
    void CreateDrawingBitmap();
    // DrawPane, then the whole client area invalidated without erasing, so nothing flickers.
    void Redraw();
    // The selected plan worked out (its cut trees and figures), once for every plan picked;
    // none when the selection names no plan of the list.
    const lumisect::WorkedPlan* SelectedWorkedPlan();
    // The line of figures of the shown pane and plan; the parts a plan leaves out follow.
    void ShowFigures(const lumisect::WorkedPlan* pWorked);
    // The stock kind the shown pane is cut from, under the pane combo: "R-17, 3210 x 2250". A
    // job without a stock list shows nothing there.
    void ShowPaneStock();

    const lumisect::CuttingJob& m_job;
    const lumisect::SolutionList& m_solutions;
    const lumisect::DimensionFormat m_format;
    const std::uint8_t m_nPanes;
    ResultSelection& m_selection;
    double m_dScale = 0;
    // The drawing bitmap stays selected into m_memDC for the dialog's whole life;
    // m_oldBitmap holds the bitmap it replaced (m_pOldBitmap) and selects it back.
    std::optional<CMemoryDC> m_memDC;
    CBitmap m_bitmap;
    std::optional<CSelectObject> m_oldBitmap;
    CComboBox m_comboPane;
    CComboBox m_comboSolution;
    CCheckBox m_checkShowOrder;
    CCheckBox m_checkShowDimension;
    CCheckBox m_checkPrintPartList;
    CCheckBox m_checkShowCuts;
    bool m_bShowCuts = false;
    // The plan SelectedWorkedPlan last worked out.
    std::optional<lumisect::WorkedPlan> m_worked;
    // One tip per drawn piece, registered by DrawPane.
    CRichToolTip m_toolTip;
};
