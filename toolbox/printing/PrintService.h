// toolbox/printing/PrintService.h
#pragma once
// The system's print service (CUPS): its printers with the page sizes each offers, and a
// finished PDF file sent to one of them as a job. Without a print service there are no
// printers, and the PDF file stays the only destination.
#include <string>
#include <vector>

struct PrPaperSize {
    std::string media;          // the service's name, such as "iso_a4_210x297mm"
    std::string name;           // as shown to the user, such as "A4"
    int widthPoints = 0;
    int heightPoints = 0;
};

struct PrPrinter {
    std::string name;           // the queue's name
    std::string description;    // what the service says of it; may be empty
    bool isDefault = false;
    std::vector<PrPaperSize> sizes;
};

// The library the service is reached through, loaded when first needed ("libcups.so.2"
// unless named otherwise, as tests do to see the program without it).
void PrSetServiceLibrary(const std::string& name);

// The printers the service offers, the default one first; empty without a service (or
// without the library that reaches it).
std::vector<PrPrinter> PrListPrinters();

// Sends the PDF file to the printer as one job of `copies` copies on the paper closest
// to widthPoints x heightPoints; the job's id, or 0 with the service's reason in *error
// (or why its library cannot be loaded).
int PrSendToPrinter(const std::string& printer, const std::string& pdfPath, const std::string& title, int copies,
                    int widthPoints, int heightPoints, std::string* error);
