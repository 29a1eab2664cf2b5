// toolbox/printing/PrintDialogs.h
#pragma once
// What the page setup and job dialogs answer: a scripted answer when one is queued, else
// an installed presenter's, else the user's in the dialog on the screen (from the open
// resource files; without them the dialog answers "cancel").
#include <string>

#include "toolbox/printing/Printing.h"

enum class PaperSize {
    letter,     // 8.5 x 11 inches
    a4,         // 210 x 297 mm
};

struct PrStyleAnswer {
    bool confirmed = true;
    PaperSize paper = PaperSize::letter;
    bool landscape = false;
};

struct PrJobAnswer {
    bool confirmed = true;
    std::string pdfPath;            // the file the job writes when it goes to no printer
    int16_t firstPage = 1;
    int16_t lastPage = 9999;
    int16_t copies = 1;
    std::string printer = {};       // a printer of the print service; empty: the PDF file
};

// The presenters get the record's present settings (and for the job, the file the last
// job wrote) and answer the user's choice.
using PrStylePresenter = PrStyleAnswer (*)(const PrStyleAnswer& current);
using PrJobPresenter = PrJobAnswer (*)(const PrJobAnswer& current);
void PrSetDialogPresenters(PrStylePresenter style, PrJobPresenter job);

// Scripted answers are taken first, one per dialog, in order.
void PrScriptStyleAnswer(const PrStyleAnswer& answer);
void PrScriptJobAnswer(const PrJobAnswer& answer);
void PrClearScriptedAnswers();

// The file the next job writes: the one the last job dialog chose, else "print.pdf" in
// the user's home folder.
std::string PrOutputPath();
// The printer the next job goes to, as the last job dialog chose it; empty: the file.
std::string PrOutputPrinter();
