// toolbox/printing/PrintJob.cpp
// Print jobs: the printing port and the PDF file its pages become. What a page draws
// reaches the file as vectors, text and images through the port's procedures
// (PrintCanvas.h); the port's pixels catch what the standard procedures draw (a
// program's own procedure calling them) and lie under the page when anything is there.
//
// The file is written under a scratch name and takes its place only when it is whole, so
// that a job that fails or is stopped leaves the file it was to replace as it was. A job
// for a printer writes its scratch file in the temporary folder and hands it to the print
// service, which prints the copies; a PDF file holds every copy itself.
#include <cairo-pdf.h>
#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "toolbox/memory/Memory.h"
#include "toolbox/printing/PrintCanvas.h"
#include "toolbox/printing/PrintDialogs.h"
#include "toolbox/printing/PrintService.h"
#include "toolbox/printing/PrintState.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
// The widest page the port's row bytes can describe.
constexpr int32_t kMaxPageSide = kRowBytesMask / 4;

// A page as written, kept to be written again for the further copies.
struct KeptPage {
    cairo_surface_t* pixels = nullptr;  // null when nothing was drawn into them
    cairo_pattern_t* drawing = nullptr;
};

struct Job {
    std::string path;                   // the scratch file being written
    std::string target;                 // the PDF file it becomes; empty for a printer
    std::string printer;
    int16_t copies = 1;
    std::vector<KeptPage> kept;
    cairo_surface_t* pdf = nullptr;
    cairo_t* cr = nullptr;
    Rect paper{};                       // the pixels cover the paper
    Rect page{};
    std::vector<uint32_t> pixels;
    bool spool = false;
    bool pageOpen = false;
    bool grouped = false;               // the page's drawing is being collected
    bool ownsPort = false;
    TPPrPort port = nullptr;
    THPrint record = nullptr;
    std::string title;                  // the job's name at the print service
    std::vector<PicHandle> pictures;    // the spooled pages
    PicHandle recording = nullptr;
    int16_t pages = 0;
};

std::map<int32_t, Job>& Jobs() {
    static std::map<int32_t, Job> jobs;
    return jobs;
}
int32_t gNextJob = 1;

int32_t Width(const Rect& r) { return r.right - r.left; }
int32_t Height(const Rect& r) { return r.bottom - r.top; }

Job* JobOf(TPPrPort port) {
    if (port == nullptr) return nullptr;
    auto it = Jobs().find(port->jobId);
    return it == Jobs().end() || it->second.port != port ? nullptr : &it->second;
}

void SetError(OSErr e) { PrSetError(e); }

// The port drawing on the page's pixels, in the state a fresh page starts with.
void PreparePort(Job& job) {
    GrafPort& g = job.port->gPort;
    InitPort(&g);
    SetPort(&g);
    BitMap bits{reinterpret_cast<Ptr>(job.pixels.data()),
                static_cast<int16_t>(kPixMapFlag | (Width(job.paper) * 4)), job.paper};
    SetPortBits(&bits);
    g.portRect = job.page;
    RectRgn(g.visRgn, &job.paper);
    g.grafProcs = &job.port->gProcs;
}

void ClearPage(Job& job) { std::fill(job.pixels.begin(), job.pixels.end(), kWhite); }

// What the port draws from here on is collected for one page of the file.
void BeginPage(Job& job) {
    cairo_push_group(job.cr);
    job.grouped = true;
    printing::BeginCanvas(&job.port->gPort, job.cr);
}

// Drops a page's drawing that will not be written.
void DropPage(Job& job) {
    if (job.port != nullptr) printing::EndCanvas(&job.port->gPort);
    if (!job.grouped) return;
    job.grouped = false;
    cairo_pattern_destroy(cairo_pop_group(job.cr));
}

bool PixelsDrawn(const Job& job) {
    return std::any_of(job.pixels.begin(), job.pixels.end(), [](uint32_t p) { return (p & 0xFFFFFF) != kWhite; });
}

// One page of the file: the pixels, when anything was drawn into them, and over them
// the page's vectors. The page's (0, 0) lies one margin in from the paper's corner.
void WritePage(Job& job, cairo_surface_t* pixels, cairo_pattern_t* drawing) {
    if (pixels != nullptr) {
        cairo_set_source_surface(job.cr, pixels, 0, 0);
        cairo_paint(job.cr);
    }
    if (drawing != nullptr) {
        cairo_set_source(job.cr, drawing);
        cairo_paint(job.cr);
    }
    cairo_show_page(job.cr);
}

bool EmitPage(Job& job) {
    if (job.port != nullptr) printing::EndCanvas(&job.port->gPort);
    cairo_pattern_t* drawing = job.grouped ? cairo_pop_group(job.cr) : nullptr;
    job.grouped = false;
    cairo_surface_t* pixels = nullptr;
    if (PixelsDrawn(job)) {
        // A copy of its own: the page's pixels are drawn over by the next page.
        pixels = cairo_image_surface_create(CAIRO_FORMAT_RGB24, Width(job.paper), Height(job.paper));
        cairo_surface_flush(pixels);
        const int stride = cairo_image_surface_get_stride(pixels);
        unsigned char* to = cairo_image_surface_get_data(pixels);
        for (int32_t row = 0; row < Height(job.paper); ++row)
            std::memcpy(to + static_cast<size_t>(row) * stride, job.pixels.data() + static_cast<size_t>(row) * Width(job.paper),
                        static_cast<size_t>(Width(job.paper)) * 4);
        cairo_surface_mark_dirty(pixels);
    }
    WritePage(job, pixels, drawing);
    ++job.pages;
    if (job.copies > 1 && job.printer.empty()) {
        job.kept.push_back(KeptPage{pixels, drawing});
    } else {
        if (pixels != nullptr) cairo_surface_destroy(pixels);
        if (drawing != nullptr) cairo_pattern_destroy(drawing);
    }
    return cairo_status(job.cr) == CAIRO_STATUS_SUCCESS;
}

void DropKeptPages(Job& job) {
    for (KeptPage& k : job.kept) {
        if (k.pixels != nullptr) cairo_surface_destroy(k.pixels);
        if (k.drawing != nullptr) cairo_pattern_destroy(k.drawing);
    }
    job.kept.clear();
}

// The further copies of a PDF file, each one the whole document again in page order.
bool EmitCopies(Job& job) {
    for (int16_t copy = 2; copy <= job.copies && job.cr != nullptr; ++copy)
        for (const KeptPage& k : job.kept) WritePage(job, k.pixels, k.drawing);
    DropKeptPages(job);
    return job.cr == nullptr || cairo_status(job.cr) == CAIRO_STATUS_SUCCESS;
}

// Writes the file out; false when it could not be written.
bool FinishFile(Job& job) {
    bool ok = true;
    if (job.cr != nullptr) {
        ok = cairo_status(job.cr) == CAIRO_STATUS_SUCCESS;
        cairo_destroy(job.cr);
        job.cr = nullptr;
    }
    if (job.pdf != nullptr) {
        cairo_surface_finish(job.pdf);
        ok = ok && cairo_surface_status(job.pdf) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(job.pdf);
        job.pdf = nullptr;
    }
    return ok;
}

// The whole file goes where the job was to put it: over the PDF file, or to the printer.
bool Deliver(Job& job) {
    if (job.printer.empty()) {
        if (std::rename(job.path.c_str(), job.target.c_str()) == 0) return true;
        std::remove(job.path.c_str());
        return false;
    }
    std::string why;
    const Rect& paper = job.paper;
    const int sent = PrSendToPrinter(job.printer, job.path, job.title, job.copies, Width(paper), Height(paper), &why);
    std::remove(job.path.c_str());
    if (sent == 0) std::fprintf(stderr, "Korvan: the printer %s did not take the job: %s\n", job.printer.c_str(), why.c_str());
    return sent != 0;
}

// A scratch file to write the job into: beside the PDF file it will replace, or in the
// temporary folder for a printer. Empty when none can be made there.
std::string ScratchFile(const std::string& target) {
    std::string pattern;
    if (target.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        pattern = std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") + "/korvan-print-XXXXXX";
    } else {
        pattern = target + ".XXXXXX";
    }
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    const int fd = mkstemp(name.data());
    if (fd < 0) return {};
    close(fd);
    return name.data();
}

void ReleasePort(Job& job) {
    if (job.port == nullptr) return;
    DropPage(job);
    if (job.recording != nullptr) {
        SetPort(&job.port->gPort);
        ClosePicture();
        KillPicture(job.recording);
        job.recording = nullptr;
    }
    ClosePort(&job.port->gPort);
    if (job.ownsPort) DisposePtr(reinterpret_cast<Ptr>(job.port));
    else job.port->jobId = 0;
    job.port = nullptr;
}

// A job that ends without a whole file leaves none behind.
void Abandon(int32_t id) {
    Job& job = Jobs().at(id);
    ReleasePort(job);
    for (PicHandle p : job.pictures) KillPicture(p);
    job.pictures.clear();
    DropKeptPages(job);
    FinishFile(job);
    std::remove(job.path.c_str());
    Jobs().erase(id);
}

}  // namespace

TPPrPort PrOpenDoc(THPrint hPrint, TPPrPort pPrPort, Ptr /*pIOBuf*/) {
    if (!printing::UsableRecord(hPrint)) return nullptr;
    const TPrint& r = **hPrint;
    const int32_t w = Width(r.rPaper), h = Height(r.rPaper);
    if (w <= 0 || h <= 0 || w > kMaxPageSide || h > kMaxPageSide || Width(r.prInfo.rPage) <= 0 ||
        Height(r.prInfo.rPage) <= 0) {
        SetError(paramErr);
        return nullptr;
    }
    // A spooled job that never reached PrPicFile is given up.
    for (auto it = Jobs().begin(); it != Jobs().end();) {
        const int32_t id = (it++)->first;
        if (Jobs().at(id).record == hPrint && Jobs().at(id).port == nullptr) Abandon(id);
    }

    Job job;
    job.printer = PrOutputPrinter();
    job.target = job.printer.empty() ? PrOutputPath() : std::string();
    job.title = job.printer.empty() ? job.target.substr(job.target.find_last_of('/') + 1) : "Korvan";
    job.copies = r.prJob.iCopies < 1 ? int16_t{1} : r.prJob.iCopies;
    job.path = ScratchFile(job.target);
    if (job.path.empty()) {
        SetError(ioErr);
        return nullptr;
    }
    job.paper = r.rPaper;
    job.page = r.prInfo.rPage;
    job.spool = r.prJob.bJDocLoop == bSpoolLoop;
    job.record = hPrint;
    job.pdf = cairo_pdf_surface_create(job.path.c_str(), w, h);
    if (cairo_surface_status(job.pdf) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(job.pdf);
        std::remove(job.path.c_str());
        SetError(ioErr);
        return nullptr;
    }
    job.cr = cairo_create(job.pdf);
    job.pixels.assign(static_cast<size_t>(w) * h, kWhite);
    job.ownsPort = pPrPort == nullptr;
    job.port = pPrPort != nullptr ? pPrPort : reinterpret_cast<TPPrPort>(NewPtrClear(sizeof(TPrPort)));
    if (job.port == nullptr) {
        FinishFile(job);
        std::remove(job.path.c_str());
        SetError(iMemFullErr);
        return nullptr;
    }
    OpenPort(&job.port->gPort);
    printing::SetPrintProcs(&job.port->gProcs);
    const int32_t id = gNextJob++;
    job.port->jobId = id;
    Job& stored = Jobs()[id] = std::move(job);
    PreparePort(stored);
    SetError(noErr);
    return stored.port;
}

void PrOpenPage(TPPrPort pPrPort, const Rect* pPageFrame) {
    Job* job = JobOf(pPrPort);
    if (job == nullptr) return SetError(paramErr);
    if (PrError() != noErr) return;
    if (job->pageOpen) PrClosePage(pPrPort);
    ClearPage(*job);
    PreparePort(*job);
    job->pageOpen = true;
    if (!job->spool) BeginPage(*job);
    // A page drawn in a frame of its own is scaled onto the page: it is kept as a picture
    // of that frame and drawn into the page when it closes (spooled pages always are).
    const bool scaled = pPageFrame != nullptr && !EqualRect(pPageFrame, &job->page) && !EmptyRect(pPageFrame);
    if (job->spool || scaled) {
        job->recording = OpenPicture(scaled ? pPageFrame : &job->page);
        if (job->recording == nullptr) SetError(iMemFullErr);
    }
}

void PrClosePage(TPPrPort pPrPort) {
    Job* job = JobOf(pPrPort);
    if (job == nullptr) return SetError(paramErr);
    if (!job->pageOpen) return;
    job->pageOpen = false;
    if (job->recording != nullptr) {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPort(&pPrPort->gPort);
        ClosePicture();
        PicHandle page = job->recording;
        job->recording = nullptr;
        if (job->spool) {
            job->pictures.push_back(page);
            SetPort(saved);
            return;
        }
        // The frame's picture, scaled onto the page, is the page.
        DropPage(*job);
        ClearPage(*job);
        PreparePort(*job);
        BeginPage(*job);
        DrawPicture(page, &job->page);
        KillPicture(page);
        SetPort(saved);
    }
    if (job->spool) return;
    if (PrError() == noErr && !EmitPage(*job)) SetError(ioErr);
}

void PrCloseDoc(TPPrPort pPrPort) {
    Job* job = JobOf(pPrPort);
    if (job == nullptr) return SetError(paramErr);
    const int32_t id = pPrPort->jobId;
    if (job->pageOpen) PrClosePage(pPrPort);
    if (PrError() != noErr) return Abandon(id);   // a stopped or failed job writes no file
    ReleasePort(*job);
    if (job->spool) return;                        // the pages wait for PrPicFile
    bool written = EmitCopies(*job);
    written = FinishFile(*job) && written;
    if (!written) std::remove(job->path.c_str());
    else written = Deliver(*job);
    Jobs().erase(id);
    if (!written) SetError(ioErr);
}

void PrPicFile(THPrint hPrint, TPPrPort pPrPort, Ptr /*pIOBuf*/, Ptr /*pDevBuf*/, TPPrStatus prStatus) {
    if (!printing::UsableRecord(hPrint)) return;
    int32_t id = 0;
    for (auto& [jobId, job] : Jobs())
        if (job.record == hPrint && job.port == nullptr && job.spool) id = jobId;
    if (id == 0) return SetError(paramErr);
    Job& job = Jobs().at(id);
    if (PrError() != noErr) return Abandon(id);

    GrafPtr saved = nullptr;
    GetPort(&saved);
    job.ownsPort = pPrPort == nullptr;
    job.port = pPrPort != nullptr ? pPrPort : reinterpret_cast<TPPrPort>(NewPtrClear(sizeof(TPrPort)));
    if (job.port == nullptr) {
        SetError(iMemFullErr);
        return Abandon(id);
    }
    OpenPort(&job.port->gPort);
    printing::SetPrintProcs(&job.port->gProcs);
    job.port->jobId = id;
    const int16_t total = static_cast<int16_t>(job.pictures.size());
    bool ok = true;
    for (int16_t i = 0; i < total && ok; ++i) {
        if (prStatus != nullptr) {
            *prStatus = TPrStatus{total, static_cast<int16_t>(i + 1), 1, 1, 1, 1, kTrue, kTrue,
                                  hPrint, job.port, job.pictures[static_cast<size_t>(i)]};
        }
        ClearPage(job);
        PreparePort(job);
        BeginPage(job);
        DrawPicture(job.pictures[static_cast<size_t>(i)], &job.page);
        ok = EmitPage(job);
    }
    for (PicHandle p : job.pictures) KillPicture(p);
    job.pictures.clear();
    ReleasePort(job);
    SetPort(saved);
    ok = ok && EmitCopies(job);
    DropKeptPages(job);
    ok = FinishFile(job) && ok;
    if (!ok) std::remove(job.path.c_str());
    else ok = Deliver(job);
    if (!ok) SetError(ioErr);
    Jobs().erase(id);
}
