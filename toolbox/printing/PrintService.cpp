// toolbox/printing/PrintService.cpp
// The print service through libcups, on the server the user's settings name (CUPS_SERVER,
// client.conf, else the local scheduler).
#include "toolbox/printing/PrintService.h"

#include <cups/cups.h>

#include <cmath>
#include <string>

#include "host/sharedlib/SharedLibrary.h"

namespace {

// libcups is loaded when the printers are first asked for: most runs never print, and it
// brings some twenty libraries of its own (encryption, Kerberos, service discovery) that
// every start would otherwise map and relocate.
struct Cups {
    decltype(&cupsCopyDestInfo) copyDestInfo = nullptr;
    decltype(&cupsGetDestMediaCount) getDestMediaCount = nullptr;
    decltype(&cupsGetDestMediaByIndex) getDestMediaByIndex = nullptr;
    decltype(&cupsLocalizeDestMedia) localizeDestMedia = nullptr;
    decltype(&cupsFreeDestInfo) freeDestInfo = nullptr;
    decltype(&cupsSetServer) setServer = nullptr;
    decltype(&cupsGetDests2) getDests2 = nullptr;
    decltype(&cupsGetOption) getOption = nullptr;
    decltype(&cupsFreeDests) freeDests = nullptr;
    decltype(&cupsAddOption) addOption = nullptr;
    decltype(&cupsPrintFile2) printFile2 = nullptr;
    decltype(&cupsFreeOptions) freeOptions = nullptr;
    decltype(&cupsLastErrorString) lastErrorString = nullptr;
};

std::string& ServiceLibrary() {
    static std::string name = "libcups.so.2";
    return name;
}

struct LoadedCups {
    bool tried = false;
    Cups calls;
    std::string problem;   // empty once every call is bound
};

LoadedCups& Loaded() {
    static LoadedCups loaded;
    return loaded;
}

// The print service's calls; null with the reason in *problem when libcups cannot be had.
const Cups* TheCups(std::string* problem = nullptr) {
    LoadedCups& l = Loaded();
    if (!l.tried) {
        l.tried = true;
        host::SharedLibrary library("printing library", ServiceLibrary());
        if (library.Open()) {
            Cups& c = l.calls;
            library.Bind("cupsCopyDestInfo", c.copyDestInfo);
            library.Bind("cupsGetDestMediaCount", c.getDestMediaCount);
            library.Bind("cupsGetDestMediaByIndex", c.getDestMediaByIndex);
            library.Bind("cupsLocalizeDestMedia", c.localizeDestMedia);
            library.Bind("cupsFreeDestInfo", c.freeDestInfo);
            library.Bind("cupsSetServer", c.setServer);
            library.Bind("cupsGetDests2", c.getDests2);
            library.Bind("cupsGetOption", c.getOption);
            library.Bind("cupsFreeDests", c.freeDests);
            library.Bind("cupsAddOption", c.addOption);
            library.Bind("cupsPrintFile2", c.printFile2);
            library.Bind("cupsFreeOptions", c.freeOptions);
            library.Bind("cupsLastErrorString", c.lastErrorString);
        }
        l.problem = library.Problem();
    }
    if (!l.problem.empty()) {
        if (problem != nullptr) *problem = l.problem;
        return nullptr;
    }
    return &l.calls;
}

constexpr double kPointsPerHundredthMM = 72.0 / 2540.0;

int Points(int hundredthsOfMM) { return static_cast<int>(std::lround(hundredthsOfMM * kPointsPerHundredthMM)); }

void ReadSizes(const Cups& cups, cups_dest_t* dest, PrPrinter* printer) {
    cups_dinfo_t* info = cups.copyDestInfo(CUPS_HTTP_DEFAULT, dest);
    if (info == nullptr) return;
    const int count = cups.getDestMediaCount(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT);
    for (int i = 0; i < count; ++i) {
        cups_size_t size{};
        if (!cups.getDestMediaByIndex(CUPS_HTTP_DEFAULT, dest, info, i, CUPS_MEDIA_FLAGS_DEFAULT, &size)) continue;
        PrPaperSize paper;
        paper.media = size.media;
        const char* shown = cups.localizeDestMedia(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &size);
        paper.name = shown != nullptr && *shown != 0 ? shown : size.media;
        paper.widthPoints = Points(size.width);
        paper.heightPoints = Points(size.length);
        // Borderless and tray variants repeat a size under the same name.
        bool known = false;
        for (const PrPaperSize& p : printer->sizes) known = known || p.name == paper.name;
        if (!known) printer->sizes.push_back(paper);
    }
    cups.freeDestInfo(info);
}

}  // namespace

void PrSetServiceLibrary(const std::string& name) {
    ServiceLibrary() = name;
    Loaded() = LoadedCups{};
}

std::vector<PrPrinter> PrListPrinters() {
    const Cups* cups = TheCups();
    if (cups == nullptr) return {};   // no service to ask: the PDF file stays the destination
    // The user's settings are read afresh each time: a server named since the last job
    // dialog is the one asked.
    cups->setServer(nullptr);
    cups_dest_t* dests = nullptr;
    const int count = cups->getDests2(CUPS_HTTP_DEFAULT, &dests);
    std::vector<PrPrinter> printers;
    for (int i = 0; i < count; ++i) {
        cups_dest_t* dest = &dests[i];
        if (dest->instance != nullptr) continue;     // the user's saved variants of a queue
        PrPrinter p;
        p.name = dest->name;
        if (const char* info = cups->getOption("printer-info", dest->num_options, dest->options)) p.description = info;
        p.isDefault = dest->is_default != 0;
        ReadSizes(*cups, dest, &p);
        if (p.isDefault) printers.insert(printers.begin(), p);
        else printers.push_back(p);
    }
    cups->freeDests(count, dests);
    return printers;
}

int PrSendToPrinter(const std::string& printer, const std::string& pdfPath, const std::string& title, int copies,
                    int widthPoints, int heightPoints, std::string* error) {
    std::string problem;
    const Cups* cups = TheCups(&problem);
    if (cups == nullptr) {
        if (error != nullptr) *error = problem;
        return 0;
    }
    int numOptions = 0;
    cups_option_t* options = nullptr;
    numOptions = cups->addOption("copies", std::to_string(copies < 1 ? 1 : copies).c_str(), numOptions, &options);
    // The page's size by the printer's own name for it, when it has one that fits.
    for (const PrPrinter& p : PrListPrinters()) {
        if (p.name != printer) continue;
        for (const PrPaperSize& s : p.sizes)
            if (std::abs(s.widthPoints - widthPoints) <= 2 && std::abs(s.heightPoints - heightPoints) <= 2) {
                numOptions = cups->addOption("media", s.media.c_str(), numOptions, &options);
                break;
            }
    }
    const int job = cups->printFile2(CUPS_HTTP_DEFAULT, printer.c_str(), pdfPath.c_str(), title.c_str(), numOptions,
                                     options);
    cups->freeOptions(numOptions, options);
    if (job == 0 && error != nullptr) {
        const char* why = cups->lastErrorString();
        *error = why != nullptr ? why : "the print service refused the job";
    }
    return job;
}
