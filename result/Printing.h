// Printing a plan: pane pages and the part table on a printer's device context, in the
// printed style (black outlines, white pieces, crossed scraps, "Times new roman" labels, the
// cut lines and their numbers in the screen's cut colour).
// The pages are described in result/PanePage.h (the pane page in the printed look) and
// result/PrintLayout.h (the cut list and the part table) and drawn on a CGdiPageCanvas over
// the device context; the page and document calls go through
// CPrintDevice, so that a device context without pages (an enhanced metafile) can stand in
// for the printer.
#pragma once

#include "framework/Gdi.h"
#include "framework/Printer.h"
#include "result/GdiPageCanvas.h"
#include "result/PanePage.h"
#include "result/PrintLayout.h"
#include "result/WorkedPlan.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <vector>

// The device a printout goes to: its device context, the page's extents and the calls that
// open and close documents and pages, each returning what the Win32 call of that name does
// (a value above 0 on success).
class CPrintDevice {
public:
    CPrintDevice() noexcept = default;
    virtual ~CPrintDevice() = default;
    CPrintDevice(const CPrintDevice&) = delete;
    CPrintDevice& operator=(const CPrintDevice&) = delete;

    virtual HDC GetDC() const noexcept = 0;
    // HORZRES and VERTRES.
    virtual SIZE GetPageSize() const noexcept;
    virtual int StartDoc(const DOCINFOW& info) noexcept;
    virtual int StartPage() noexcept;
    virtual int EndPage() noexcept;
    virtual int EndDoc() noexcept;
    virtual int AbortDoc() noexcept;
};

// The system's default printer; none when there is no default printer or no device context
// for it. It releases the device context and the printer's data when it goes.
std::unique_ptr<CPrintDevice> OpenDefaultPrinter(HWND hOwner);

// What a printout shows; all of it belongs to the caller and outlives the job.
struct PrintContent {
    const lumisect::CuttingJob* pJob = nullptr;
    // The plan printed; none prints empty panes.
    const lumisect::Solution* pSolution = nullptr;
    lumisect::LabelOptions labels;
    // Every pane page of a plan gains the pane's figures and its cut list, on pages of its
    // own where it does not fit, and the part table the plan's totals: the cuts worked out
    // with the job's saw width, the significant scraps counted with its threshold.
    // The plan already worked out, as the result dialog holds it; without it the printout
    // works the plan out itself when it starts.
    const lumisect::WorkedPlan* pWorked = nullptr;
};

// One printout, from the start of its document to its end. Start opens the document and
// its first page; each PrintPanePage draws one pane on a page of its own and ends it;
// PrintPartList adds the part table; End ends the document. A call that fails aborts the
// document, and every later call does nothing and fails. Whatever the job selected into the
// device context is selected back, and its pen, brush and font are deleted, when it goes; a
// document it leaves open is aborted then.
class CPrintJob {
public:
    CPrintJob(CPrintDevice& device, const PrintContent& content) noexcept;
    ~CPrintJob();
    CPrintJob(const CPrintJob&) = delete;
    CPrintJob& operator=(const CPrintJob&) = delete;

    // StartDoc ("Optimized Cutting") and the first StartPage, then the page's extents and
    // scale read and the drawing tools made and selected. false: either call failed (the
    // document, if it was started, is aborted).
    bool Start();
    // Draws pane nPane on the open page (after the first pane on a new page) at the scale of
    // its stock kind, with a plan its trims, its new offcuts, its cut lines and their numbers
    // over the pieces, and ends the page. false: a page call failed, and the document is
    // aborted.
    bool PrintPanePage(int nPane);
    // The part table on pages of its own after the pane pages: every part of the job, 50 a
    // page under a repeated header. false: a page call failed and the document is aborted.
    bool PrintPartList();
    // EndDoc. false: it failed (the printout never reaches the printer, as when its print
    // service has gone), or no document was open.
    bool End();

    // The page's extents (HORZRES and VERTRES, 0 taken as 1) and the scale, from Start on:
    // the first stock kind's, then that of the pane last printed, each pane drawn at its own
    // kind's size.
    float GetPageWidth() const noexcept { return m_fPageWidth; }
    float GetPageHeight() const noexcept { return m_fPageHeight; }
    double GetScale() const noexcept { return m_dScale; }

private:
    void DrawPanePage(int nPane);
    // The pane's figures and cut list: the first part on the open page, which it ends; the
    // rest on pages of their own. false: a page call failed, and the document is aborted.
    bool PrintCutList(int nPane);
    // A page of the part table or the cut list, its texts in the colour, in the font the
    // last pane page left.
    void DrawTablePage(const lumisect::PartTablePage& page, const lumisect::PageColour& colour);
    // The table's font: the height of "Ogg" and the width of "Height".
    lumisect::PartTableFont MeasureTableFont();
    // StartPage and EndPage; false when the call failed, and the document is aborted then.
    bool OpenPage();
    bool ClosePage();
    // Aborts the open document; every later call fails.
    void Abort() noexcept;

    CPrintDevice& m_device;
    PrintContent m_content;
    bool m_bDocumentOpen = false;
    bool m_bPageOpen = false;
    int m_nPagesPrinted = 0;
    float m_fPageWidth = 1;
    float m_fPageHeight = 1;
    double m_dScale = 1;
    // The plan's cut trees and figures: the content's, or worked out at the start.
    std::optional<lumisect::WorkedPlan> m_ownWorked;
    const lumisect::WorkedPlan* m_pWorked = nullptr;
    // The look of the pane pages, for this page and scale.
    lumisect::PanePageLook m_look;
    // The part table's texts take the colour the last pane page's drawing left.
    lumisect::PageColour m_tableColour;
    // Everything drawn goes through it; it makes and selects the pens, brushes and fonts, and
    // selects back what the device context held and deletes them when it goes.
    std::optional<CGdiPageCanvas> m_canvas;
};
