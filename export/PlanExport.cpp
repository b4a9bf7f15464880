#include "export/PlanExport.h"

#include "result/PaneLayout.h"
#include "result/PlanFigures.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace lumisect {
namespace {

// Points: an A4 page, turned to suit the pane, with half-inch margins.
constexpr double kPageShort = 595.28;
constexpr double kPageLong = 841.89;
constexpr double kMargin = 36;
constexpr double kTitleSize = 14;
constexpr double kTextSize = 9.5;
constexpr double kLineStep = 14;
constexpr const char* kFont = "DejaVu Sans";

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

// The exported plan worked out once for every page: the one the export was handed, or its own.
class Worked {
public:
    explicit Worked(const ExportedPlan& exported) : m_exported(exported) {
        if (exported.pWorked == nullptr) {
            m_own.emplace(exported.job, exported.sawWidth, exported.scrapThreshold, exported.plan,
                          exported.format);
        }
    }
    const WorkedPlan& Get() const {
        return m_exported.pWorked != nullptr ? *m_exported.pWorked : *m_own;
    }

private:
    const ExportedPlan& m_exported;
    std::optional<WorkedPlan> m_own;
};

// Portrait for a pane taller than wide, else landscape.
void PageSizeFor(const CuttingJob& job, double& width, double& height) {
    const bool tall = job.mainHeight > job.mainWidth;
    width = tall ? kPageShort : kPageLong;
    height = tall ? kPageLong : kPageShort;
}

void SetFont(cairo_t* cr, double size, bool bold = false) {
    cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

double TextWidth(cairo_t* cr, const std::string& text) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    return extents.x_advance;
}

// Text with its baseline's left end at (x, y).
void TextAt(cairo_t* cr, double x, double y, const std::string& text) {
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text.c_str());
}

// Lines of text centred in the box at the largest size up to `size` at which the widest one
// fits; nothing when even the smallest readable size does not fit.
void CentredLines(cairo_t* cr, double left, double top, double width, double height,
                  const std::vector<std::string>& lines, double size, bool bold) {
    constexpr double kSmallest = 3;
    constexpr double kPad = 2;
    SetFont(cr, size, bold);
    double widest = 0;
    for (const std::string& line : lines) {
        widest = std::max(widest, TextWidth(cr, line));
    }
    if (widest > 0 && widest > width - 2 * kPad) {
        size *= (width - 2 * kPad) / widest;
    }
    const auto count = static_cast<double>(lines.size());
    size = std::min(size, (height - 2 * kPad) / (1.2 * count));
    if (size < kSmallest) {
        return;
    }
    SetFont(cr, size, bold);
    const double step = 1.2 * size;
    double baseline = top + height / 2 - step * count / 2 + size * 0.9;
    for (const std::string& line : lines) {
        TextAt(cr, left + (width - TextWidth(cr, line)) / 2, baseline, line);
        baseline += step;
    }
}

// One main pane: its title and figures, the pane to scale with the saw cuts grey, the parts
// white with their numbers and sizes, the scraps shaded with their sizes, and the cuts as red
// lines numbered where they start.
void DrawPane(cairo_t* cr, double pageWidth, double pageHeight, const WorkedPlan& worked,
              int pane) {
    const CuttingJob& job = worked.job;
    const auto k = static_cast<std::size_t>(pane - 1);

    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    SetFont(cr, kTitleSize, true);
    TextAt(cr, kMargin, kMargin + kTitleSize,
           "Pane " + std::to_string(pane) + " of " + std::to_string(worked.panes) + ": " +
               worked.Dim(job.mainWidth) + " x " + worked.Dim(job.mainHeight));
    SetFont(cr, kTextSize);
    TextAt(cr, kMargin, kMargin + kTitleSize + kLineStep,
           FiguresSentence(worked.figures.panes[k], worked.format, true));
    const PaneCutTree& tree = worked.trees[k];
    const double legendY = pageHeight - kMargin;
    TextAt(cr, kMargin, legendY,
           tree.cuttable ? "White: the parts, number and size. Shaded: the scraps. Red: the cuts, "
                           "numbered in the order they are made."
                         : "No through cuts free these pieces: " + tree.fault);

    const double areaLeft = kMargin;
    const double areaTop = kMargin + kTitleSize + 2 * kLineStep;
    const double areaWidth = pageWidth - 2 * kMargin;
    const double areaHeight = legendY - kLineStep - areaTop;
    const double scale = std::min(areaWidth / static_cast<double>(job.mainWidth),
                                  areaHeight / static_cast<double>(job.mainHeight));
    const auto X = [&](double x) { return areaLeft + x * scale; };
    const auto Y = [&](double y) { return areaTop + y * scale; };

    // What no piece covers is lost to the saw.
    cairo_set_line_width(cr, 0.6);
    cairo_rectangle(cr, X(0), Y(0), job.mainWidth * scale, job.mainHeight * scale);
    cairo_set_source_rgb(cr, 0.62, 0.62, 0.62);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_stroke(cr);

    for (const Scrap& s : worked.plan.scraps) {
        if (s.pane != pane) {
            continue;
        }
        const PieceExtents size = ScrapExtents(s);
        const bool significant = IsSignificant(s, worked.scrapThreshold);
        cairo_rectangle(cr, X(s.left), Y(s.top), size.horizontal * scale, size.vertical * scale);
        cairo_set_source_rgb(cr, significant ? 0.80 : 0.88, significant ? 0.84 : 0.88,
                             significant ? 0.90 : 0.88);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.35, 0.35, 0.35);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
        CentredLines(cr, X(s.left), Y(s.top), size.horizontal * scale, size.vertical * scale,
                     {worked.Dim(size.horizontal) + " x " + worked.Dim(size.vertical)}, 7, false);
    }
    for (const Placement& p : worked.plan.placements) {
        if (p.pane != pane) {
            continue;
        }
        const PieceExtents size = PlacementExtents(job, p);
        const double w = size.horizontal * scale;
        const double h = size.vertical * scale;
        cairo_rectangle(cr, X(p.left), Y(p.top), w, h);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_stroke(cr);
        CentredLines(cr, X(p.left), Y(p.top), w, h,
                     {std::to_string(p.order),
                      worked.Dim(size.horizontal) + " x " + worked.Dim(size.vertical) +
                          (p.asEntered ? "" : " (turned)")},
                     11, false);
    }

    // A cut runs down the middle of its saw strip.
    const double half = static_cast<double>(worked.sawWidth) / 2;
    cairo_set_line_width(cr, 0.9);
    for (const Cut& cut : tree.cuts) {
        const bool vertical = cut.direction == CutDirection::Vertical;
        const double at = cut.position + half;
        cairo_set_source_rgb(cr, 0.85, 0.05, 0.05);
        if (vertical) {
            cairo_move_to(cr, X(at), Y(cut.start));
            cairo_line_to(cr, X(at), Y(cut.end));
        } else {
            cairo_move_to(cr, X(cut.start), Y(at));
            cairo_line_to(cr, X(cut.end), Y(at));
        }
        cairo_stroke(cr);
        // The number in a small box on the line, near its start.
        SetFont(cr, 6.5, true);
        const std::string number = std::to_string(cut.number);
        const double tw = TextWidth(cr, number) + 3;
        const double th = 8;
        const double bx = vertical ? X(at) - tw / 2 : X(cut.start) + 2;
        const double by = vertical ? Y(cut.start) + 2 : Y(at) - th / 2;
        cairo_rectangle(cr, bx, by, tw, th);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.85, 0.05, 0.05);
        cairo_set_line_width(cr, 0.5);
        cairo_stroke(cr);
        TextAt(cr, bx + 1.5, by + th - 1.8, number);
        cairo_set_line_width(cr, 0.9);
    }
}

// The part table, as many pages as it takes, then the plan's totals. Returns after the last
// page is shown.
void DrawTableAndTotals(cairo_t* cr, cairo_surface_t* surface, const WorkedPlan& worked,
                        const std::vector<Part>& partsInListOrder) {
    const double width = kPageShort;
    const double height = kPageLong;
    cairo_pdf_surface_set_size(surface, width, height);

    const double columns[] = {kMargin, kMargin + 50, kMargin + 140, kMargin + 230,
                              kMargin + 290, kMargin + 330, kMargin + 430};
    const char* headings[] = {"Part", "Width", "Height", "May turn", "Pane", "At x, y", "Turned"};
    double y = 0;
    const auto NewPage = [&](bool first) {
        if (!first) {
            cairo_show_page(cr);
        }
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        SetFont(cr, kTitleSize, true);
        TextAt(cr, kMargin, kMargin + kTitleSize, first ? "Parts" : "Parts (continued)");
        SetFont(cr, kTextSize, true);
        y = kMargin + kTitleSize + 2 * kLineStep;
        for (std::size_t c = 0; c < std::size(columns); ++c) {
            TextAt(cr, columns[c], y, headings[c]);
        }
        y += kLineStep;
        SetFont(cr, kTextSize);
    };
    NewPage(true);
    for (const Part& part : partsInListOrder) {
        if (y > height - kMargin) {
            NewPage(false);
        }
        const Placement* placed = nullptr;
        for (const Placement& p : worked.plan.placements) {
            if (p.order == part.order) {
                placed = &p;
                break;
            }
        }
        const std::string cells[] = {
            std::to_string(part.order),
            worked.Dim(part.width),
            worked.Dim(part.height),
            part.rotationAllowed != 0 ? "yes" : "no",
            placed != nullptr ? std::to_string(placed->pane) : "-",
            placed != nullptr ? worked.Dim(placed->left) + ", " + worked.Dim(placed->top) : "-",
            placed != nullptr && placed->asEntered == 0 ? "yes" : "no",
        };
        for (std::size_t c = 0; c < std::size(columns); ++c) {
            TextAt(cr, columns[c], y, cells[c]);
        }
        y += kLineStep;
    }

    const YieldFigures& t = worked.figures.plan;
    const std::string totals[][2] = {
        {"Main panes", std::to_string(worked.panes) + " of " + worked.Dim(worked.job.mainWidth) +
                           " x " + worked.Dim(worked.job.mainHeight)},
        {"Saw width", worked.Dim(worked.sawWidth)},
        {"Parts", std::to_string(partsInListOrder.size()) + ", area " + AreaText(t.partsArea)},
        {"Pane area", AreaText(t.paneArea)},
        {"Yield", YieldText(t.yieldPercent) + "%"},
        {"Waste (scraps and saw cuts)", AreaText(t.wasteArea)},
        {"Cuts", std::to_string(t.cutCount) + ", " + LengthFigureText(t.cutLength, worked.format) +
                     " long" + (t.cuttable ? "" : " (the panes that through cuts free)")},
        {"Largest scrap", AreaText(t.largestScrap)},
        {"Significant scraps (area above " + AreaText(worked.scrapThreshold) + ")",
         std::to_string(t.significantScraps)},
    };
    if (y + (std::size(totals) + 3) * kLineStep > height - kMargin) {
        NewPage(false);
    }
    y += kLineStep;
    SetFont(cr, kTitleSize, true);
    TextAt(cr, kMargin, y + kTitleSize, "Totals");
    y += kTitleSize + kLineStep * 1.5;
    for (const auto& row : totals) {
        SetFont(cr, kTextSize);
        TextAt(cr, kMargin, y, row[0]);
        SetFont(cr, kTextSize, true);
        TextAt(cr, kMargin + 230, y, row[1]);
        y += kLineStep;
    }
    cairo_show_page(cr);
}

// A file of the export, written so that a failed write leaves no broken file: under a name of
// its own beside the target (".NAME.lumisect-PID-N", so on the same file system), put in the
// target's place only once it is whole, and removed when it never gets there, an earlier file
// of the target's name then left as it was. A target that exists and is no regular file (a
// device such as /dev/full, a pipe) cannot be replaced: it is written directly. Every write is
// checked, and the closing too.
class ExportFile {
public:
    explicit ExportFile(std::string path) : m_path(std::move(path)) {}
    ~ExportFile() {
        if (m_file != nullptr) {
            std::fclose(m_file);
        }
        if (!m_written.empty()) {
            ::unlink(m_written.c_str());
        }
    }
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    // Empty on success, else what went wrong.
    std::string Open() {
        namespace fs = std::filesystem;
        std::error_code error;
        fs::path target = m_path;
        if (fs::is_symlink(fs::symlink_status(target, error))) {
            // The file the link names is replaced, not the link.
            const fs::path resolved = fs::canonical(target, error);
            if (!error) {
                target = resolved;
            }
        }
        const fs::file_status status = fs::status(target, error);
        if (fs::is_directory(status)) {
            return Failure("it is a folder");
        }
        if (fs::exists(status) && !fs::is_regular_file(status)) {
            m_file = std::fopen(target.c_str(), "wb");
            return m_file != nullptr ? std::string() : Failure(std::strerror(errno));
        }
        m_target = target.string();
        static int s_nCount = 0;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const fs::path written =
                target.parent_path() /
                ("." + target.filename().string() + ".lumisect-" + std::to_string(::getpid()) +
                 "-" + std::to_string(s_nCount++));
            const int fd = ::open(written.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno == EEXIST) {
                continue;
            }
            if (fd < 0) {
                return Failure(std::strerror(errno));
            }
            m_written = written.string();
            m_file = ::fdopen(fd, "wb");
            if (m_file == nullptr) {
                const int failed = errno;
                ::close(fd);
                return Failure(std::strerror(failed));
            }
            return {};
        }
        return Failure("no free name for the file being written beside it");
    }

    // For cairo's streams: the closure is the ExportFile.
    static cairo_status_t Write(void* closure, const unsigned char* data, unsigned int length) {
        auto* self = static_cast<ExportFile*>(closure);
        errno = 0;
        if (std::fwrite(data, 1, length, self->m_file) == length) {
            return CAIRO_STATUS_SUCCESS;
        }
        self->Fault();
        return CAIRO_STATUS_WRITE_ERROR;
    }

    // After the surface is finished: its status, then the file flushed and closed. Empty on
    // success, else what went wrong.
    std::string Close(cairo_status_t drawn) {
        if (m_file != nullptr) {
            errno = 0;
            if (std::fflush(m_file) != 0 || std::ferror(m_file) != 0) {
                Fault();
            }
            errno = 0;
            if (std::fclose(m_file) != 0) {
                Fault();
            }
            m_file = nullptr;
        }
        if (!m_fault.empty()) {
            return Failure(m_fault);
        }
        return drawn == CAIRO_STATUS_SUCCESS ? std::string()
                                             : Failure(cairo_status_to_string(drawn));
    }

    // Puts the whole file in the target's place; empty on success.
    std::string Place() {
        if (m_written.empty()) {
            return {};
        }
        if (::rename(m_written.c_str(), m_target.c_str()) != 0) {
            return Failure(std::strerror(errno));
        }
        m_written.clear();
        return {};
    }

private:
    void Fault() {
        if (m_fault.empty()) {
            m_fault = errno != 0 ? std::strerror(errno) : "the write failed";
        }
    }
    std::string Failure(const std::string& why) const {
        return "cannot write " + m_path + ": " + why;
    }

    std::string m_path;    // as given
    std::string m_target;  // the file replaced; empty when written directly
    std::string m_written; // the file being written under a name of its own, until placed
    FILE* m_file = nullptr;
    std::string m_fault; // why the first failed write failed
};

// Finishes the drawing into its file; empty on success.
std::string Finished(cairo_surface_t* surface, cairo_t* cr, ExportFile& file) {
    cairo_status_t status = cairo_status(cr);
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) {
        status = cairo_surface_status(surface);
    }
    return file.Close(status);
}

// The names of the panes' files, "pane-1.svg" for pane 1.
std::string PaneFileName(int pane) {
    return "pane-" + std::to_string(pane) + ".svg";
}

// The pane of a file name "pane-N.svg" as this export writes it (no leading zero); 0 for any
// other name.
int PaneOfFileName(const std::string& name) {
    constexpr std::string_view kStart = "pane-";
    constexpr std::string_view kEnd = ".svg";
    if (name.size() <= kStart.size() + kEnd.size() || name.compare(0, kStart.size(), kStart) != 0 ||
        name.compare(name.size() - kEnd.size(), kEnd.size(), kEnd) != 0) {
        return 0;
    }
    const std::string_view digits(name.data() + kStart.size(),
                                  name.size() - kStart.size() - kEnd.size());
    int pane = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), pane);
    return ec == std::errc() && end == digits.data() + digits.size() && pane > 0 &&
                   PaneFileName(pane) == name
               ? pane
               : 0;
}

} // namespace

std::string WritePlanPdf(const ExportedPlan& exported, const std::string& path) {
    const Worked own(exported);
    const WorkedPlan& worked = own.Get();
    double width = 0;
    double height = 0;
    PageSizeFor(exported.job, width, height);
    ExportFile file(path);
    std::string failed = file.Open();
    if (!failed.empty()) {
        return failed;
    }
    const Surface surface(
        cairo_pdf_surface_create_for_stream(&ExportFile::Write, &file, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return file.Close(cairo_surface_status(surface.get()));
    }
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, "Cutting plan");
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "lumisect-cli");
    const Context cr(cairo_create(surface.get()));
    for (int pane = 1; pane <= worked.panes; ++pane) {
        DrawPane(cr.get(), width, height, worked, pane);
        cairo_show_page(cr.get());
    }
    DrawTableAndTotals(cr.get(), surface.get(), worked, exported.partsInListOrder);
    failed = Finished(surface.get(), cr.get(), file);
    return failed.empty() ? file.Place() : failed;
}

std::string WritePaneSvgs(const ExportedPlan& exported, const std::string& directory) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(directory, error);
    if (error) {
        return "cannot make the folder " + directory + ": " + error.message();
    }
    const Worked own(exported);
    const WorkedPlan& worked = own.Get();
    double width = 0;
    double height = 0;
    PageSizeFor(exported.job, width, height);
    // Every pane's file is written whole before any takes its place, so that a failure leaves
    // the folder as it was.
    std::vector<std::unique_ptr<ExportFile>> files;
    for (int pane = 1; pane <= worked.panes; ++pane) {
        files.push_back(
            std::make_unique<ExportFile>((fs::path(directory) / PaneFileName(pane)).string()));
        ExportFile& file = *files.back();
        std::string failed = file.Open();
        if (!failed.empty()) {
            return failed;
        }
        const Surface surface(
            cairo_svg_surface_create_for_stream(&ExportFile::Write, &file, width, height));
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
            return file.Close(cairo_surface_status(surface.get()));
        }
        const Context cr(cairo_create(surface.get()));
        DrawPane(cr.get(), width, height, worked, pane);
        failed = Finished(surface.get(), cr.get(), file);
        if (!failed.empty()) {
            return failed;
        }
    }
    for (const std::unique_ptr<ExportFile>& file : files) {
        std::string failed = file->Place();
        if (!failed.empty()) {
            return failed;
        }
    }
    // The panes of an earlier plan with more of them would pass for this plan's.
    std::vector<fs::path> earlier;
    for (fs::directory_iterator entry(directory, error);
         !error && entry != fs::directory_iterator(); entry.increment(error)) {
        if (PaneOfFileName(entry->path().filename().string()) > worked.panes) {
            earlier.push_back(entry->path());
        }
    }
    if (error) {
        return "cannot read the folder " + directory + ": " + error.message();
    }
    for (const fs::path& path : earlier) {
        if (!fs::remove(path, error) && error) {
            return "cannot remove the earlier " + path.string() + ": " + error.message();
        }
    }
    return {};
}

} // namespace lumisect
