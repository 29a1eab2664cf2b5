// model/worksheet/WorkShtTextEditing.cpp
// The worksheet's side of editing a text object in place: the text box opened in the
// pane over the text (or over the click for a new text), what the box asks of the
// worksheet, and the end of the editing, when the box hands the text back. Also the
// text object that stands in for a block whose block type was not found.
#include <algorithm>

#include "framework/core/CKorvanArray.h"
#include "framework/text/CTextEdBox.h"
#include "framework/views/CTextBorder.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/ObjectImage.h"
#include "model/worksheet/WorksheetView.h"
#include "shell/NameChecks.h"
#include "shell/TextSettings.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/textedit/TextEdit.h"

void CWorkSht::BeginTextEditing(CTextBlock* text, Rect where, Point click) {
    EndTextEditing();
    CView* enclosure = TheWorksheetView().PaneView(pane);
    if (enclosure == nullptr) {
        // No pane to edit in: the text stays as it was.
        if (text != nullptr) text->PutInBlockLists(true);
        return;
    }
    CTextEdBox* box = new CTextEdBox;
    textEditor = box;
    box->ITextEdBox(enclosure, enclosure, this, text, where, true);
    // The click that opened the box places the caret.
    if (text != nullptr && box->textBorder != nullptr) {
        LongPt at = {click.v, click.h};
        box->textBorder->EnclToFrame(&at);
        box->EnclToFrame(&at);
        LongRect frame;
        box->GetFrame(&frame);
        if (at.h >= frame.left && at.h < frame.right && at.v >= frame.top && at.v < frame.bottom) {
            TESetSelect(0, 0, box->macTE);
            const Point p = {static_cast<int16_t>(at.v), static_cast<int16_t>(at.h)};
            box->Prepare();
            const int16_t offset = TEGetOffset(p, box->macTE);
            TESetSelect(offset, offset, box->macTE);
        }
    }
}

CTextBlock* CWorkSht::EndTextEditing() {
    CTextEdBox* box = textEditor;
    if (box == nullptr) return nullptr;
    textEditor = nullptr;
    TextBoxBlock* kept = box->EndEditing();
    CTextBorder* border = box->textBorder;
    if (border != nullptr) {
        border->Refresh();
        border->Dispose();
    } else {
        box->Dispose();
    }
    CTextBlock* text = kept != nullptr ? static_cast<CTextBlock*>(kept) : nullptr;
    if (text != nullptr && pane != nullptr) {
        Rect r;
        text->GetModWhere(&r, true, false);
        InsetRect(&r, -4, -4);
        TheWorksheetView().RefreshRect(pane, &r);
    }
    return text;
}

TextBoxBlock* CWorkSht::NewTextBlock(const Rect* bounds) {
    CTextBlock* text = new CTextBlock;
    text->ITextBlock(bounds, this);
    return text;
}

void CWorkSht::GetTextSettings(TextBoxSettings* settings) {
    settings->font = gFontNum;
    settings->fontItem = gFontItem;
    settings->size = gFontSize;
    settings->sizeItem = gSizeItem;
    settings->face = gFontStyle;
    settings->justification = gFontJust;
    settings->color = RGBColor{0, 0, 0};
    settings->border = gFontBorder != 0;
    settings->transparent = gFontTransparent != 0;
}

CDocument* CWorkSht::OwnerDocument() { return TheWorksheetView().WindowDocument(windowDoc); }

CBureaucrat* CWorkSht::WorksheetPane() { return TheWorksheetView().PaneView(pane); }

// The text settings are the program's, not a document's: the task keeps no document.
void CWorkSht::GiveSettingsDocument(CTask*) {}

void CWorkSht::RememberTextFormat(const TextBoxSettings& settings) {
    gFontNum = settings.font;
    gFontItem = settings.fontItem;
    gFontSize = settings.size;
    gSizeItem = settings.sizeItem;
    gFontStyle = static_cast<uint8_t>(settings.face);
    gFontJust = settings.justification;
    gFontBorder = settings.border ? 1 : 0;
    gFontTransparent = settings.transparent ? 1 : 0;
}

Boolean CWorkSht::SymbolChar(unsigned char c) { return Kviscsym(c, false); }

CWorkShtObj* CWorkSht::MissingBlockToText(CWorkShtObj* block) {
    CTextBlock* text = new CTextBlock;
    Rect frame = block->modWhere;
    text->ITextBlock(&frame, this);
    text->objIndex = block->objIndex;
    text->globalIndex = block->globalIndex;
    text->objVersion = block->objVersion;
    text->createdStamp = block->createdStamp;
    text->modifiedStamp = block->modifiedStamp;
    // The block joins nothing while it stands aside; its record goes back as it came.
    block->DisposeNodes();
    text->missingBlock = block;
    ++gMissingBlockStandIns;
    Str255 name;
    block->GetName(name);
    text->MakeBadBlock(name);
    return text;
}
