// dialogs/CBreakDlgPane.h
#pragma once
// A dialog canvas that knows the printed page: on screen it draws the printer's page
// breaks as gray lines with the page numbers in the corners; printed, it cuts its
// contents into page bands that leave room for the page header and footer.
#include "dialogs/CKorvanDlgPane.h"

class CPrinter;

// Height kept free on each printed page; the larger one leaves room for a title line.
constexpr int16_t kDlgPageReserve = 32;
constexpr int16_t kTitlePageReserve = 52;

class CBreakDlgPane : public CKorvanDlgPane {
    DECLARE_CLASS_INFO(CBreakDlgPane)
public:
    void IBreakDlgPane(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                       int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                       CWorkSht* owner);
    void Draw(Rect* area) override;
    void RefreshLongRect(const LongRect* area) override;
    void Paginate(PrinterPages* printer, int16_t pageWidth, int16_t pageHeight) override;
    // One band of the contents: page rows show consecutive bands of the page height less
    // the reserve, columns bands of the page width; the contents' outline is drawn, and
    // the print progress reaches 2 at the page that holds the contents' far corner.
    void PrintPage(int16_t pageNum, int16_t pageWidth, int16_t pageHeight, PrinterPages* printer) override;
    // The printed outline of the contents, clipped to `clip`: the whole frame here.
    virtual void DrawPrintedOutline(const Rect& outline, const Rect& clip);

    virtual void DrawPageBreaks();
    virtual void GetPaneSize(int32_t* width, int32_t* height);
    virtual void InvalCorners();
    // The printer whose page the breaks show: the worksheet's model document's; null
    // when there is none.
    virtual CPrinter* PagePrinter();
    // The screen page: the printer's page width and its height less the reserve, scaled
    // by the zoom. False when there is no printer or either is 0.
    Boolean ScreenPageSize(int32_t* width, int32_t* height);

    Boolean titleReserve;
    Boolean showPageNumbers;
    Boolean nothingToPrint;   // set by Paginate for contents under 5 pixels both ways
};
