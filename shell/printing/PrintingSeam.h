// shell/printing/PrintingSeam.h
#pragma once
// What the shell's documents and printers ask of the windows above them: the printer of
// the active model document, which most documents borrow, and the kind of the front
// document window, which names the Print command and the print options. The headless
// default has no model document and no front window of a special kind.
#include <cstdint>

class CPrinter;

// The kinds of the front window (the `who` answers).
constexpr int16_t kWhoPlotter = 1;
constexpr int16_t kWhoBlockDialog = 2;
constexpr int16_t kWhoNotebook = 3;
constexpr int16_t kWhoHBlockWindow = 4;
constexpr int16_t kWhoOther = 5;
constexpr int16_t kWhoStructure = 6;
constexpr int16_t kWhoDialogEditor = 7;
constexpr int16_t kWhoInclude = 9;

class DocumentsForPrinting {
public:
    virtual ~DocumentsForPrinting() = default;
    // The printer of the active model document; none when no model document is active.
    virtual CPrinter* ActiveModelPrinter() { return nullptr; }
    // The kind of the desktop's front document window.
    virtual int16_t FrontWindowKind() { return kWhoOther; }
};

DocumentsForPrinting& TheDocumentsForPrinting();
void SetDocumentsForPrinting(DocumentsForPrinting& documents);
void ResetDocumentsForPrinting();
