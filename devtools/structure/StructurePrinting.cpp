// devtools/structure/StructurePrinting.cpp
// Printing a block type's structure: the icon, the connector list, the dialog's tabs and
// its list of items, the source and the help, in that order on the printer's pages. Each
// section is laid out from what is left of the page; a section that does not fit waits
// for the next page. Pagination lays the pages out without drawing them, so the page
// count is the one the print needs.
#include "devtools/structure/CStructureDoc.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devtools/driver/Compile.h"
#include "devtools/structure/CDrawListPane.h"
#include "devtools/structure/CConnectorPane.h"
#include "devtools/structure/CHelpPane.h"
#include "devtools/structure/CScriptPane.h"
#include "devtools/structure/CStructurePrinter.h"
#include "devtools/structure/DialogEditorPrinting.h"
#include "framework/controls/CScrollPane.h"
#include "shell/printing/CDocHdFt.h"
#include "model/blocktypes/VocabTables.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

namespace {

// Section titles: string list 800.
constexpr int16_t kPrintTitles = 800;
constexpr int16_t kSourceTitle = 1, kHelpTitle = 2, kIconTitle = 3, kConnectorsTitle = 4, kItemsTitle = 7;
// The page: header and footer bands take 32 of its height; sections start under the header.
constexpr int16_t kBands = 32;
constexpr int16_t kContentTop = kHeaderHeight;
constexpr int16_t kTitleBaseline = 14;     // below a section's top
constexpr int16_t kTitleGap = 20;          // from a section's top to its content
constexpr int16_t kTextTitleBaseline = 26; // the source's and the help's titles
constexpr int16_t kSourceTop = 30;
constexpr int16_t kItemLine = 12;
constexpr int16_t kSourcePaneBands = 42;   // what the source pane leaves of a page to the bands
constexpr int16_t kConnectorLine = kConnectorRowHeight;

enum : int16_t { kPhaseIcon, kPhaseConnectors, kPhaseDialog, kPhaseItems, kPhaseSource, kPhaseHelp, kPhaseDone };

// A pane moved, with its enclosure when that is a pane (a scroll pane), so that its top
// left lies at (h, v) of the window, which is the page while printing; put back when the
// print of it is over. Moving may prepare a pane of another window (the dialog editor's),
// whose port then becomes current: the page's port is made current again.
class PlacedForPrint {
public:
    PlacedForPrint(CView* enclosure, CPane* pane, int32_t h, int32_t v)
        : enclosure_(member(enclosure, CPane) ? static_cast<CPane*>(enclosure) : pane),
          h_(enclosure_->horizEncl), v_(enclosure_->vertEncl) {
        GetPort(&page_);
        LongRect frame{};
        pane->GetFrame(&frame);
        Rect at{};
        pane->FrameToWindR(&frame, &at);
        enclosure_->Place(h_ + h - at.left, v_ + v - at.top, false);
        MacSetPort(page_);
        CView::ForceNextPrepare();
    }
    ~PlacedForPrint() {
        enclosure_->Place(h_, v_, false);
        MacSetPort(page_);
        CView::ForceNextPrepare();
    }
    PlacedForPrint(const PlacedForPrint&) = delete;
    PlacedForPrint& operator=(const PlacedForPrint&) = delete;

private:
    CPane* enclosure_;
    int32_t h_, v_;
    GrafPtr page_ = nullptr;
};

// The whole page, drawn on from its top left, in the system font.
void StartDrawing(int16_t pageWidth, int16_t pageHeight) {
    SetOrigin(0, 0);
    const Rect page{0, 0, pageHeight, pageWidth};
    ClipRect(&page);
    PenNormal();
    ForeColor(blackColor);
    BackColor(whiteColor);
    CView::ForceNextPrepare();
}

void DrawTitle(int16_t item, ConstStr255Param name, int16_t h, int16_t v) {
    Str255 title;
    GetIndString(title, kPrintTitles, item);
    const int n = std::min<int>(name[0], 255 - title[0]);
    std::memcpy(title + 1 + title[0], name + 1, static_cast<size_t>(n));
    title[0] = static_cast<unsigned char>(title[0] + n);
    TextFont(0);
    TextSize(12);
    TextFace(bold);
    TextMode(srcCopy);
    MoveTo(h, v);
    DrawString(title);
    TextFace(normal);
}

// The pages a dialog tab is printed in: the pane asks its page's area of the printer, and
// the structure window's pages are laid out by sections, not in strips of the pane. Page n
// of a tab is the n-th band of the page's height down the dialog.
class DialogTabPages : public PrinterPages {
public:
    DialogTabPages(int16_t width, int16_t band) : width_(width), band_(std::max<int16_t>(band, 1)) {}
    void SetStrips(int16_t, int16_t) override {}
    void SetAllStripWidths(int16_t) override {}
    void SetAllStripHeights(int16_t) override {}
    void GetPageArea(int16_t pageNum, LongRect* area) override {
        const int32_t n = std::max<int16_t>(pageNum, 1);
        *area = LongRect{(n - 1) * band_, 0, n * band_, width_};
    }

private:
    int32_t width_, band_;
};

// Selecting a tab hides, shows and refreshes the editor's panes, which prepare the
// current port for themselves; the page keeps its port, origin and clip.
void SelectTabKeepingPage(DialogEditorPrinting* editor, int16_t tab) {
    GrafPtr page;
    GetPort(&page);
    const Point origin{page->portRect.top, page->portRect.left};
    RgnHandle clip = NewRgn();
    GetClip(clip);
    editor->SelectTab(tab);
    MacSetPort(page);
    SetOrigin(origin.h, origin.v);
    SetClip(clip);
    DisposeRgn(clip);
    CView::ForceNextPrepare();
}

}  // namespace

void CStructureDoc::MakePrinter() {
    auto* own = new CStructurePrinter;
    printer = own;
    ownsPrinter = true;
    own->IStructurePrinter(this, nullptr);
}

void CStructureDoc::ResetPrintState() {
    printPhase = kPhaseIcon;
    printCounter = dialogPage = helpPage = 0;
    printTab = 1;
    pagesLaidOut_ = 0;
}

void CStructureDoc::AboutToPrint(int16_t* firstPage, int16_t* lastPage) {
    auto* choices = member(printer, CStructurePrinter) ? static_cast<CStructurePrinter*>(printer) : nullptr;
    // The panes take their print layout before the pages are counted.
    int16_t first = *firstPage, last = *lastPage;
    if (itsIconPane != nullptr) itsIconPane->AboutToPrint(&first, &last);
    if (itsConnectorPane != nullptr) itsConnectorPane->AboutToPrint(&first, &last);
    if (itsHelpPane != nullptr) itsHelpPane->AboutToPrint(&first, &last);
    // The source pane prints in its own place only as the main pane; here it is told too.
    if (itsScriptPane != nullptr && mainPane != itsScriptPane) itsScriptPane->AboutToPrint(&first, &last);
    if (auto* editor = dynamic_cast<DialogEditorPrinting*>(itsDlgEditor); editor != nullptr && editor->DialogPane()) {
        editor->DialogPane()->AboutToPrint(&first, &last);
        if (editor->TabStrip() != nullptr) editor->TabStrip()->AboutToPrint(&first, &last);
    }
    textOnly = choices != nullptr && !choices->wantIcon && !choices->wantConnectors && !choices->wantDialog;
    ResetPrintState();
    CDocHdFt::AboutToPrint(firstPage, lastPage);
    ResetPrintState();
}

void CStructureDoc::DonePrinting() {
    if (itsIconPane != nullptr) itsIconPane->DonePrinting();
    if (itsConnectorPane != nullptr) itsConnectorPane->DonePrinting();
    if (itsHelpPane != nullptr) itsHelpPane->DonePrinting();
    if (itsScriptPane != nullptr && mainPane != itsScriptPane) itsScriptPane->DonePrinting();
    if (auto* editor = dynamic_cast<DialogEditorPrinting*>(itsDlgEditor); editor != nullptr && editor->DialogPane()) {
        editor->DialogPane()->DonePrinting();
        if (editor->TabStrip() != nullptr) editor->TabStrip()->DonePrinting();
        SelectTabKeepingPage(editor, 1);
    }
    CDocHdFt::DonePrinting();
    ResetPrintState();
}

void CStructureDoc::Paginate() {
    auto* p = member(printer, CStructurePrinter) ? static_cast<CStructurePrinter*>(printer) : nullptr;
    if (p == nullptr) return;
    p->UpdateWidthAndHeight();
    pageWidth = static_cast<int16_t>(p->pageWidth);
    pageHeight = static_cast<int16_t>(p->pageHeight);
    int16_t pages = 0;
    if (pageHeight > kBands + kTitleGap) {
        ResetPrintState();
        for (int16_t page = 1; page < 32000; ++page) {
            Boolean used = false;
            const Boolean done = LayOutPage(page, false, &used);
            if (used) pages = page;
            if (done || !used) break;   // finished, or nothing fits on any page
        }
        ResetPrintState();
    }
    if (pages == 0) {
        p->ResetPagination();
        p->nothingToPrint = true;
        return;
    }
    p->SetStrips(1, pages);
}

void CStructureDoc::PrintRestOfPage(int16_t pageNum) {
    Boolean used = false;
    // A job that starts past page 1 first goes through the pages before it unprinted.
    while (pagesLaidOut_ + 1 < pageNum) {
        LayOutPage(static_cast<int16_t>(pagesLaidOut_ + 1), false, &used);
        ++pagesLaidOut_;
    }
    LayOutPage(pageNum, true, &used);
    pagesLaidOut_ = pageNum;
}

Boolean CStructureDoc::LayOutPage(int16_t pageNum, Boolean draw, Boolean* pageUsed) {
    auto* p = member(printer, CStructurePrinter) ? static_cast<CStructurePrinter*>(printer) : nullptr;
    if (p == nullptr) return true;
    const int16_t usable = static_cast<int16_t>(pageHeight - kBands);
    const int16_t offset = IsHierarchical() ? 24 : 0;
    int16_t budget = usable;
    Boolean& printed = *pageUsed;
    printed = false;
    Str255 name;
    GetName(name);
    if (draw) StartDrawing(pageWidth, pageHeight);
    auto used = [&] { return static_cast<int16_t>(kContentTop + usable - budget); };

    if (printPhase == kPhaseIcon) {
        if (p->wantIcon && itsIconPane != nullptr) {
            if (draw) {
                DrawTitle(kIconTitle, name, 1, static_cast<int16_t>(used() + kTitleBaseline + offset));
                {
                    PlacedForPrint at(iconScroll_, itsIconPane, 10, used() + kTitleGap + offset);
                    itsIconPane->PrintPage(1, pageWidth, pageHeight, printer);
                }
                StartDrawing(pageWidth, pageHeight);
            }
            // The icon editor's canvas is far larger than what its window shows of it.
            const int16_t iconHeight = iconScroll_ != nullptr ? iconScroll_->height : itsIconPane->height;
            budget = static_cast<int16_t>(budget - (iconHeight + 25 + offset));
            printed = true;
        }
        printPhase = kPhaseConnectors;
    }

    if (printPhase == kPhaseConnectors) {
        const int16_t count = itsConnectorPane != nullptr ? itsConnectorPane->count : 0;
        const int32_t h = count * kConnectorLine;
        if (!p->wantConnectors || h <= 4) {
            printPhase = kPhaseDialog;
        } else {
            // Rows go on from printCounter as far as the page has room for them.
            if (printCounter == 0 && h + 30 > budget && printed) return false;
            const int16_t rows = static_cast<int16_t>(std::max(1, (budget - 30) / kConnectorLine));
            const int16_t shown = std::min<int16_t>(rows, static_cast<int16_t>(count - printCounter));
            if (draw) printConnectors(pageHeight, used());
            budget = static_cast<int16_t>(budget - (shown * kConnectorLine + 30));
            printCounter = static_cast<int16_t>(printCounter + shown);
            printed = true;
            if (printCounter < count) return false;
            printCounter = 0;
            printPhase = kPhaseDialog;
        }
    }

    auto* editor = dynamic_cast<DialogEditorPrinting*>(itsDlgEditor);
    if (printPhase == kPhaseDialog) {
        if (!p->wantDialog || editor == nullptr || editor->DialogPane() == nullptr) {
            printPhase = kPhaseItems;
        } else {
            if (!draw) {
                // Counted as the print goes: whole tabs while they fit, a tall one page by page.
                const int16_t tabs = p->wantAllTabs ? std::max<int16_t>(editor->NumTabs(), 1) : 1;
                while (printTab <= tabs) {
                    SelectTabKeepingPage(editor, printTab);
                    const int32_t strip = editor->TabStrip() != nullptr ? editor->TabStrip()->height : 0;
                    const int32_t h = editor->DialogPane()->height + strip + 35;
                    if (h <= budget) {
                        budget = static_cast<int16_t>(budget - h);
                        printed = true;
                        ++printTab;
                    } else if (h > usable) {
                        if (printed) return false;
                        printed = true;
                        ++dialogPage;
                        if (dialogPage * (usable - 35) >= h - 35) {
                            dialogPage = 0;
                            ++printTab;
                        }
                        return false;
                    } else {
                        return false;
                    }
                }
            } else {
                printDialog(usable, used(), &budget, &printed);
                StartDrawing(pageWidth, pageHeight);
                const int16_t tabs = p->wantAllTabs ? std::max<int16_t>(editor->NumTabs(), 1) : 1;
                if (printTab <= tabs) return false;
            }
            SelectTabKeepingPage(editor, 1);
            printTab = 1;
            printPhase = kPhaseItems;
        }
    }

    if (printPhase == kPhaseItems) {
        const int16_t records = GetMstaNumItems(mstaCopy);
        if (!p->wantDialog || records <= 0) {
            printPhase = kPhaseSource;
        } else {
            const int16_t left = static_cast<int16_t>(records - printCounter);
            if (printed && (printCounter == 0 && left * kItemLine + 35 > budget)) return false;
            const int16_t rows = static_cast<int16_t>(std::max(1, (budget - 35) / kItemLine));
            const int16_t shown = std::min(rows, left);
            if (draw) printItems(used(), budget);
            budget = static_cast<int16_t>(budget - (shown * kItemLine + 35));
            printCounter = static_cast<int16_t>(printCounter + shown);
            printed = true;
            if (printCounter < records) return false;
            printCounter = 0;
            printPhase = kPhaseSource;
        }
    }

    if (printPhase == kPhaseSource) {
        const int16_t sourceHeight = static_cast<int16_t>(pageHeight - (kSourceTop - kContentTop));
        const int16_t lh = itsScriptPane != nullptr ? std::max<int16_t>(itsScriptPane->LineHeight(), 1) : 1;
        const int32_t perPage = std::max<int32_t>(1, (sourceHeight - kSourcePaneBands) / lh);
        const int32_t lines = itsScriptPane != nullptr ? itsScriptPane->numLines : 0;
        const int32_t sourcePages = (lines + perPage - 1) / perPage;
        if (!p->wantCode || itsScriptPane == nullptr || printCounter >= sourcePages) {
            printCounter = 0;
            printPhase = kPhaseHelp;
        } else {
            if (printed) return false;
            printed = true;
            ++printCounter;
            if (draw) {
                if (!PrintHeaders()) DrawTitle(kSourceTitle, name, 1, kTextTitleBaseline);
                itsScriptPane->PrintPageAt(printCounter, pageWidth, sourceHeight, kSourceTop);
                StartDrawing(pageWidth, pageHeight);
            }
            if (printCounter >= sourcePages) {
                printCounter = 0;
                printPhase = kPhaseHelp;
                return !p->wantHelp || itsHelpPane == nullptr || itsHelpPane->PrintPageCount(pageHeight) == 0;
            }
            return false;
        }
    }

    if (printPhase == kPhaseHelp) {
        const int16_t helpPages = itsHelpPane != nullptr ? itsHelpPane->PrintPageCount(pageHeight) : 0;
        if (!p->wantHelp || helpPage >= helpPages) {
            printPhase = kPhaseDone;
        } else {
            if (printed) return false;
            printed = true;
            ++helpPage;
            if (draw) {
                if (!PrintHeaders()) DrawTitle(kHelpTitle, name, 1, kTextTitleBaseline);
                {
                    PlacedForPrint at(itsHelpPane->enclosure, itsHelpPane, 3, kHeaderHeight + 10);
                    itsHelpPane->PrintPage(helpPage, pageWidth, pageHeight, printer);
                }
                StartDrawing(pageWidth, pageHeight);
            }
            if (helpPage < helpPages) return false;
            printPhase = kPhaseDone;
        }
    }
    (void)pageNum;
    return true;
}

void CStructureDoc::printConnectors(int16_t pageHeight, int16_t y) {
    (void)pageHeight;
    Str255 name;
    GetName(name);
    if (printCounter == 0) DrawTitle(kConnectorsTitle, name, 1, static_cast<int16_t>(y + kTitleBaseline));
    const int16_t rows = static_cast<int16_t>(std::max(1, (kContentTop + pageHeight - kBands - y - 30) / kConnectorLine));
    int16_t row = 0;
    for (int16_t n = static_cast<int16_t>(printCounter + 1); n <= itsConnectorPane->count && row < rows; ++n, ++row) {
        Rect box{static_cast<int16_t>(y + kTitleGap + row * kConnectorLine), 10,
                 static_cast<int16_t>(y + kTitleGap + (row + 1) * kConnectorLine), static_cast<int16_t>(10 + kConnectorCellWidth)};
        itsConnectorPane->DrawItem(n, &box);
    }
}

void CStructureDoc::printDialog(int16_t usable, int16_t y, int16_t* remaining, Boolean* printed) {
    auto* editor = dynamic_cast<DialogEditorPrinting*>(itsDlgEditor);
    auto* p = static_cast<CStructurePrinter*>(printer);
    const int16_t tabs = p->wantAllTabs ? std::max<int16_t>(editor->NumTabs(), 1) : 1;
    // The editor's panes lie in a window of their own: moving and drawing them may leave
    // that window's port current, and the rest of the page is drawn on the page's.
    GrafPtr page;
    GetPort(&page);
    while (printTab <= tabs) {
        SelectTabKeepingPage(editor, printTab);
        CPane* dialog = editor->DialogPane();
        CPane* strip = editor->TabStrip();
        const int32_t stripHeight = strip != nullptr ? strip->height : 0;
        const int32_t h = dialog->height + stripHeight + 35;
        const Boolean tall = h > usable;
        if (!tall && h > *remaining) return;
        if (tall && *printed) return;
        {
            const int32_t top = y;
            std::unique_ptr<PlacedForPrint> atStrip;
            if (strip != nullptr)
                atStrip = std::make_unique<PlacedForPrint>(strip->enclosure, strip, -1, top + 16);
            PlacedForPrint at(dialog->enclosure, dialog, 2,
                              static_cast<int32_t>(top + 17 + stripHeight));
            DialogTabPages pages(pageWidth, static_cast<int16_t>(usable - 35));
            dialog->PrintPage(static_cast<int16_t>(dialogPage + 1), pageWidth, pageHeight, &pages);
            // The tab names, over the tab's first page.
            if (strip != nullptr && dialogPage == 0) {
                MacSetPort(page);
                CView::ForceNextPrepare();
                strip->PrintPage(1, pageWidth, pageHeight, &pages);
            }
        }
        MacSetPort(page);
        *printed = true;
        if (tall) {
            ++dialogPage;
            if (dialogPage * (usable - 35) >= h - 35) {
                dialogPage = 0;
                ++printTab;
            }
            *remaining = 0;
            return;
        }
        *remaining = static_cast<int16_t>(*remaining - h);
        y = static_cast<int16_t>(y + h);
        ++printTab;
    }
}

int16_t CStructureDoc::sizeOfItems() {
    return static_cast<int16_t>(std::min<int32_t>(GetMstaNumItems(mstaCopy) * kItemLine, INT16_MAX));
}

void CStructureDoc::printItems(int16_t y, int16_t total) {
    Str255 name;
    GetName(name);
    if (printCounter == 0) DrawTitle(kItemsTitle, name, 1, static_cast<int16_t>(y + kTitleBaseline));
    const std::vector<vorl::DialogItemDescription> items = vorl::ItemsFromMsta(mstaCopy);
    const int16_t rows = static_cast<int16_t>(std::max(1, (total - 35) / kItemLine));
    TextFont(0);
    TextSize(12);
    TextFace(normal);
    int16_t row = 0;
    for (size_t i = static_cast<size_t>(printCounter); i < items.size() && row < rows; ++i, ++row) {
        std::string line = "<" + std::to_string(items[i].itemNumber) + ">  " + items[i].messageName;
        Str255 text;
        text[0] = static_cast<unsigned char>(std::min<size_t>(line.size(), 255));
        std::memcpy(text + 1, line.data(), text[0]);
        MoveTo(11, static_cast<int16_t>(y + kTitleGap + (row + 1) * kItemLine - 2));
        DrawString(text);
    }
}
