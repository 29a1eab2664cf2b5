// modelwindow/CTextTask.cpp
#include "modelwindow/CTextTask.h"

#include <utility>

#include "framework/fastedit/CFastTask.h"
#include "modelwindow/CWorkShtDoc.h"
#include "shell/TextSettings.h"

// Takes a snapshot of the text settings when the task is made, then exchanges on each undo just
// the setting that the name index selects. An exchange leaves the replaced value in the task, so
// the same call undoes and redoes. Whether doc is set decides, for the snapshot and the exchange
// alike, if the document's settings or the program's globals are used. With a document, font,
// size, style and justification are also copied on to the globals.
DEFINE_CLASS_INFO(CTextTask, CTask)

namespace {

// The places of one kind of setting: the document's (or the program's without one).
struct TextPlaces {
    int16_t* fontNum;
    int16_t* fontItem;
    int16_t* fontSize;
    int16_t* sizeItem;
    uint8_t* fontStyle;
    int16_t* fontJust;
    int16_t* fontBorder;
    uint8_t* fontTransparent;
};

// Gathers the addresses of the globals so that Undo can exchange them in place. The initializers
// are matched by position, so their order must follow the fields of TextPlaces.
TextPlaces ProgramPlaces() {
    return {&gFontNum, &gFontItem, &gFontSize, &gSizeItem, &gFontStyle, &gFontJust, &gFontBorder, &gFontTransparent};
}

}  // namespace

void CTextTask::ITextTask(int16_t aNameIndex, CWorkShtDoc* aDoc) {
    ITask(aNameIndex);
    doc = aDoc;
    if (doc != nullptr) {
        const ModelDocRecord& d = doc->document.doc;
        fontNum = d.textFont;
        fontItem = static_cast<int16_t>(d.fontMenuPosition);
        fontSize = d.textSize;
        sizeItem = static_cast<int16_t>(d.sizeMenuPosition);
        fontStyle = d.textStyle;
        fontJust = d.textJust;
        fontBorder = d.textBorder;
        fontTransparent = d.textTransparent;
    } else {
        fontNum = gFontNum;
        fontItem = gFontItem;
        fontSize = gFontSize;
        sizeItem = gSizeItem;
        fontStyle = gFontStyle;
        fontJust = gFontJust;
        fontBorder = gFontBorder;
        fontTransparent = gFontTransparent;
    }
}

void CTextTask::SetUndo() {}

void CTextTask::Undo() {
    if (doc == nullptr) {
        const TextPlaces g = ProgramPlaces();
        // Font and size each move together with their menu item, which keeps value and menu
        // position a pair. An index not listed exchanges nothing, though the inherited Undo still
        // runs.
        switch (nameIndex) {
        case kTextFontTask:
            std::swap(fontNum, *g.fontNum);
            std::swap(fontItem, *g.fontItem);
            break;
        case kTextSizeTask:
            std::swap(fontSize, *g.fontSize);
            std::swap(sizeItem, *g.sizeItem);
            break;
        case kTextStyleTask: std::swap(fontStyle, *g.fontStyle); break;
        case kTextJustTask: std::swap(fontJust, *g.fontJust); break;
        case kTextBorderTask: std::swap(fontBorder, *g.fontBorder); break;
        case kTextTransparencyTask: std::swap(fontTransparent, *g.fontTransparent); break;
        default: break;
        }
    } else {
        // The document's setting comes back, and the program's follows it for the menus;
        // border and transparency are the document's alone.
        ModelDocRecord& d = doc->document.doc;
        switch (nameIndex) {
        case kTextFontTask: {
            std::swap(fontNum, d.textFont);
            // The menu position is exchanged by hand through a cast, because std::swap needs both
            // sides to be of one type.
            const int16_t item = fontItem;
            fontItem = static_cast<int16_t>(d.fontMenuPosition);
            d.fontMenuPosition = item;
            // Read after the swap, so the global gets the restored font: with 3 in the task and 4
            // in the document, document and global end at 3 and the task keeps 4.
            gFontNum = d.textFont;
            gFontItem = item;
            break;
        }
        case kTextSizeTask: {
            std::swap(fontSize, d.textSize);
            const int16_t item = sizeItem;
            sizeItem = static_cast<int16_t>(d.sizeMenuPosition);
            d.sizeMenuPosition = item;
            gFontSize = d.textSize;
            gSizeItem = item;
            break;
        }
        case kTextStyleTask:
            std::swap(fontStyle, d.textStyle);
            gFontStyle = d.textStyle;
            break;
        case kTextJustTask:
            std::swap(fontJust, d.textJust);
            gFontJust = d.textJust;
            break;
        case kTextBorderTask: std::swap(fontBorder, d.textBorder); break;
        case kTextTransparencyTask: std::swap(fontTransparent, d.textTransparent); break;
        default: break;
        }
    }
    gFontChanged = 0;
    CTask::Undo();
}
