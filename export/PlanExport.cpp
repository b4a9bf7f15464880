#include "export/PlanExport.h"

#include "export/CairoPageCanvas.h"
#include "result/PanePage.h"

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

// Points: an A4 page, turned to suit the pane.
constexpr double kPageShort = 595.28;
constexpr double kPageLong = 841.89;

// Lets unique_ptr release its one reference to a surface. The delete also runs on the early error
// returns, since cairo hands back a surface object in an error state rather than a null pointer.
struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
// The context holds its own reference to the surface it draws on, so the two handles each give up
// just their own.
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
            m_own.emplace(exported.job, exported.plan, exported.format);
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
void PageSizeFor(const StockKind& stock, double& width, double& height) {
    const bool tall = stock.height > stock.width;
    width = tall ? kPageShort : kPageLong;
    height = tall ? kPageLong : kPageShort;
}

// One main pane on the page, as the export's look draws it.
void DrawPane(cairo_t* cr, double pageWidth, double pageHeight, const WorkedPlan& worked,
              int pane) {
    CairoPageCanvas canvas(cr);
    DrawPanePage(canvas, worked, pane, ExportPanePageLook(pageWidth, pageHeight));
}

// The part table, as many pages as it takes, then the plan's totals, on portrait pages.
// Returns after the last page is shown.
void DrawTableAndTotals(cairo_t* cr, cairo_surface_t* surface, const WorkedPlan& worked) {
    cairo_pdf_surface_set_size(surface, kPageShort, kPageLong);
    CairoPageCanvas canvas(cr);
    DrawExportPartTable(canvas, worked, kPageLong, [cr]() { cairo_show_page(cr); });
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
    PageSizeFor(exported.job.StockOfPane(exported.plan, 1), width, height);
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
        // Each pane's page is turned to suit its own kind; the size is set only where it
        // changes.
        double paneWidth = 0;
        double paneHeight = 0;
        PageSizeFor(exported.job.StockOfPane(exported.plan, pane), paneWidth, paneHeight);
        if (paneWidth != width || paneHeight != height) {
            width = paneWidth;
            height = paneHeight;
            cairo_pdf_surface_set_size(surface.get(), width, height);
        }
        DrawPane(cr.get(), width, height, worked, pane);
        cairo_show_page(cr.get());
    }
    DrawTableAndTotals(cr.get(), surface.get(), worked);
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
    // Every pane's file is written whole before any takes its place, so that a failure leaves
    // the folder as it was.
    std::vector<std::unique_ptr<ExportFile>> files;
    for (int pane = 1; pane <= worked.panes; ++pane) {
        files.push_back(
            std::make_unique<ExportFile>((fs::path(directory) / PaneFileName(pane)).string()));
        ExportFile& file = *files.back();
        double width = 0;
        double height = 0;
        PageSizeFor(exported.job.StockOfPane(exported.plan, pane), width, height);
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
