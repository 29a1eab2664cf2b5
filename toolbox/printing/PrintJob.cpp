// toolbox/printing/PrintJob.cpp
// Print jobs: the printing port and the PDF file its pages become. What a page draws
// reaches the file as vectors, text and images through the port's procedures
// (PrintCanvas.h); the port's pixels catch what the standard procedures draw (a
// program's own procedure calling them) and lie under the page when anything is there.
#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "toolbox/memory/Memory.h"
#include "toolbox/printing/PrintCanvas.h"
#include "toolbox/printing/PrintDialogs.h"
#include "toolbox/printing/PrintState.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
// The widest page the port's row bytes can describe.
constexpr int32_t kMaxPageSide = kRowBytesMask / 4;

struct Job {
    std::string path;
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
bool EmitPage(Job& job) {
    if (job.port != nullptr) printing::EndCanvas(&job.port->gPort);
    cairo_pattern_t* drawing = job.grouped ? cairo_pop_group(job.cr) : nullptr;
    job.grouped = false;
    if (PixelsDrawn(job)) {
        cairo_surface_t* image = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(job.pixels.data()), CAIRO_FORMAT_RGB24, Width(job.paper),
            Height(job.paper), Width(job.paper) * 4);
        cairo_set_source_surface(job.cr, image, 0, 0);
        cairo_paint(job.cr);
        cairo_surface_destroy(image);
    }
    if (drawing != nullptr) {
        cairo_set_source(job.cr, drawing);
        cairo_paint(job.cr);
        cairo_pattern_destroy(drawing);
    }
    cairo_show_page(job.cr);
    ++job.pages;
    return cairo_status(job.cr) == CAIRO_STATUS_SUCCESS;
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
    job.path = PrOutputPath();
    job.paper = r.rPaper;
    job.page = r.prInfo.rPage;
    job.spool = r.prJob.bJDocLoop == bSpoolLoop;
    job.record = hPrint;
    job.pdf = cairo_pdf_surface_create(job.path.c_str(), w, h);
    if (cairo_surface_status(job.pdf) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(job.pdf);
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
    const bool written = FinishFile(*job);
    if (!written) std::remove(job->path.c_str());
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
    ok = FinishFile(job) && ok;
    if (!ok) {
        std::remove(job.path.c_str());
        SetError(ioErr);
    }
    Jobs().erase(id);
}
