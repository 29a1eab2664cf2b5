// shell/printing/CDocHdFt.h
#pragma once
// The document from which every document window of the program derives: a printed page
// header and footer, a page label on every printed page, the borrowing of the active
// model's printer, and the hooks through which a document prints more than its main
// pane, one page after the other.
#include "framework/docs/CDocument.h"

class CEditText;
class CView;

// The footer's separator between the name and the page number.
inline constexpr unsigned char kFooterSeparator[] = "\003 - ";
// The Print command's item texts, by front-window kind; item 10 for other printers.
constexpr int16_t kPrintItemList = 400;
constexpr int16_t kPlainPrintItem = 10;
// Header and footer panes: size, and the footer's distance from the page's bottom.
constexpr int16_t kHeaderWidth = 500;
constexpr int16_t kHeaderHeight = 16;
// Byte 6 of the preferences, bit 1: no header or footer is printed.
constexpr uint8_t kNoPrintHeaderBit = 0x02;

class CDocHdFt : public CDocument {
    DECLARE_CLASS_INFO(CDocHdFt)
public:
    virtual void IDocHdFt(CDirectorOwner* aSupervisor, Boolean printable);
    void Dispose() override;
    void DoCommand(int32_t theCommand) override;
    void UpdateMenus() override;
    // The active model document's printer, which this document does not own.
    void MakePrinter() override;
    void Paginate() override;
    int16_t PageCount() override;
    void AboutToPrint(int16_t* firstPage, int16_t* lastPage) override;
    void PrintPageOfDoc(int16_t pageNum) override;
    void DonePrinting() override;
    // The content of one page; documents that print more than their main pane override it.
    virtual void PrintRestOfPage(int16_t pageNum);
    // True when the page would show nothing but its header and footer. Such a page is left
    // out of the print, and the pages after it take the numbers on; by default every page
    // shows something.
    virtual Boolean PageShowsNothing(int16_t pageNum);
    virtual void updateFooter();

    // Makes the hidden header and footer panes in the window, as a printable document
    // does before its first print.
    void MakeHeaderAndFooter(CView* enclosure);

    CEditText* itsHeader;       // owned
    CEditText* itsFooter;       // owned
    Str255 footerText;          // the footer line without its page number
    int16_t printState[5];      // how far a print spanning pages got; the subclass's
    Boolean useOwnPageNumbers;
    // Set by documents whose MakePrinter makes a printer of their own, which Dispose
    // then frees; a borrowed printer is only forgotten.
    Boolean ownsPrinter;

private:
    void PrintBand(CEditText* pane);
};

// True when the preferences say that headers and footers are printed.
Boolean PrintHeaders();
