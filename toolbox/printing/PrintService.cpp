// toolbox/printing/PrintService.cpp
// The print service through libcups, on the server the user's settings name (CUPS_SERVER,
// client.conf, else the local scheduler).
#include "toolbox/printing/PrintService.h"

#include <cups/cups.h>

#include <cmath>
#include <string>

namespace {

constexpr double kPointsPerHundredthMM = 72.0 / 2540.0;

int Points(int hundredthsOfMM) { return static_cast<int>(std::lround(hundredthsOfMM * kPointsPerHundredthMM)); }

void ReadSizes(cups_dest_t* dest, PrPrinter* printer) {
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    if (info == nullptr) return;
    const int count = cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT);
    for (int i = 0; i < count; ++i) {
        cups_size_t size{};
        if (!cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, dest, info, i, CUPS_MEDIA_FLAGS_DEFAULT, &size)) continue;
        PrPaperSize paper;
        paper.media = size.media;
        const char* shown = cupsLocalizeDestMedia(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &size);
        paper.name = shown != nullptr && *shown != 0 ? shown : size.media;
        paper.widthPoints = Points(size.width);
        paper.heightPoints = Points(size.length);
        // Borderless and tray variants repeat a size under the same name.
        bool known = false;
        for (const PrPaperSize& p : printer->sizes) known = known || p.name == paper.name;
        if (!known) printer->sizes.push_back(paper);
    }
    cupsFreeDestInfo(info);
}

}  // namespace

std::vector<PrPrinter> PrListPrinters() {
    // The user's settings are read afresh each time: a server named since the last job
    // dialog is the one asked.
    cupsSetServer(nullptr);
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::vector<PrPrinter> printers;
    for (int i = 0; i < count; ++i) {
        cups_dest_t* dest = &dests[i];
        if (dest->instance != nullptr) continue;     // the user's saved variants of a queue
        PrPrinter p;
        p.name = dest->name;
        if (const char* info = cupsGetOption("printer-info", dest->num_options, dest->options)) p.description = info;
        p.isDefault = dest->is_default != 0;
        ReadSizes(dest, &p);
        if (p.isDefault) printers.insert(printers.begin(), p);
        else printers.push_back(p);
    }
    cupsFreeDests(count, dests);
    return printers;
}

int PrSendToPrinter(const std::string& printer, const std::string& pdfPath, const std::string& title, int copies,
                    int widthPoints, int heightPoints, std::string* error) {
    int numOptions = 0;
    cups_option_t* options = nullptr;
    numOptions = cupsAddOption("copies", std::to_string(copies < 1 ? 1 : copies).c_str(), numOptions, &options);
    // The page's size by the printer's own name for it, when it has one that fits.
    for (const PrPrinter& p : PrListPrinters()) {
        if (p.name != printer) continue;
        for (const PrPaperSize& s : p.sizes)
            if (std::abs(s.widthPoints - widthPoints) <= 2 && std::abs(s.heightPoints - heightPoints) <= 2) {
                numOptions = cupsAddOption("media", s.media.c_str(), numOptions, &options);
                break;
            }
    }
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, printer.c_str(), pdfPath.c_str(), title.c_str(), numOptions,
                                   options);
    cupsFreeOptions(numOptions, options);
    if (job == 0 && error != nullptr) {
        const char* why = cupsLastErrorString();
        *error = why != nullptr ? why : "the print service refused the job";
    }
    return job;
}
