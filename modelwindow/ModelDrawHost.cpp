// modelwindow/ModelDrawHost.cpp
#include "modelwindow/ModelDrawHost.h"

#include "devtools/structure/CDrawListPane.h"
#include "draw/DrawTools.h"
#include "draw/tools/CColorDir.h"
#include "draw/tools/CToolsDir.h"
#include "framework/core/ToolboxUtils.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/RunFlags.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "model/worksheet/WorksheetView.h"
#include "modelwindow/CTextTask.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "shell/TextSettings.h"
#include "toolbox/dialogs/Dialogs.h"

namespace {

// Answers the drawing layer's questions about panes, blocks, colours and text from the model
// window's own objects. One static instance, sHost, becomes the draw host through
// InstallModelDrawHost and gives way again through RemoveModelDrawHost. It keeps no state: answers
// come from the object passed in, from the globals of the active model and the text settings, or
// from the current worksheet view. Objects arrive under general types, so a member() test comes
// before a downcast, and an object of another class gets a fallback answer.
class ModelDrawHost : public DrawHost {
public:
    int16_t PaneScale(CPane* pane) override {
        return member(pane, CWorkShtPane) ? static_cast<int16_t>(static_cast<CWorkShtPane*>(pane)->GetScale()) : 0;
    }
    Boolean DrawsOnWhite(CPane* pane) override { return member(pane, CWorkShtPane) || member(pane, CDrawListPane); }
    int16_t BlockScale(CObject* block) override {
        if (!member(block, CWorkShtObj)) return 0;
        CWorkSht* ws = static_cast<CWorkShtObj*>(block)->itsWorkSht;
        return ws != nullptr ? ws->GetScale() : 0;
    }
    Handle BlockArray(CObject* block, int16_t number) override {
        if (!member(block, CBlock)) return nullptr;
        CBlock* b = static_cast<CBlock*>(block);
        // With numVars at 5, numbers 1 to 4 reach DataHandle, while 0 and 5 give null.
        return number > 0 && number < b->numVars ? b->DataHandle(number) : nullptr;
    }
    CObject* ActiveModelDoc() override { return gActiveModelDoc; }
    DrawTextDefaults TextDefaults(CObject* modelDoc) override {
        DrawTextDefaults d;
        if (member(modelDoc, CWorkShtDoc)) {
            const auto& doc = static_cast<CWorkShtDoc*>(modelDoc)->document.doc;
            d.font = doc.textFont;
            // A stored size of 0 or less cannot be drawn with, so gFontSize takes its place; a
            // stored 12 is used as it is.
            d.size = doc.textSize > 0 ? doc.textSize : gFontSize;
            d.style = doc.textStyle;
            d.just = doc.textJust;
            d.border = doc.textBorder != 0;
            d.transparent = doc.textTransparent != 0;
        } else {
            d.font = gFontNum;
            d.size = gFontSize;
            d.style = gFontStyle;
            d.just = gFontJust;
            d.border = gFontBorder != 0;
            d.transparent = false;   // without a model document new text is opaque
        }
        return d;
    }
    void SetDocDrawColor(CObject* modelDoc, const RGBColor& color) override {
        if (!member(modelDoc, CWorkShtDoc)) return;
        auto& doc = static_cast<CWorkShtDoc*>(modelDoc)->document.doc;
        doc.drawColor[0] = color.red;
        doc.drawColor[1] = color.green;
        doc.drawColor[2] = color.blue;
    }
    Boolean ColorScreen() override { return TheWorksheetView().ColorScreen(); }
    Boolean Simulating() override { return gSimulation; }
    Boolean ActiveModelLocked() override {
        return gActiveModelDoc != nullptr && gActiveModelDoc->document.doc.locked != 0;
    }
    void SelectTool(int16_t tool) override {
        // Set here as well because WorksheetPanes::SelectTool writes gDrawTool itself only when
        // there is no Tools window.
        gDrawTool = tool;
        TheWorksheetView().SelectTool(tool);
    }
    void SelectColor(const RGBColor& color) override { TheWorksheetView().SelectColor(&color); }
    void SelectPatternID(int16_t id) override {
        if (gToolsDir != nullptr) gToolsDir->SelectPatternID(id);
    }
    RGBColor GetCmdColor(int32_t command) override {
        // Negates first, then keeps the low 16 bits: command -5 gives 5, and -65541, which is
        // -(65536 + 5), gives 5 too.
        return TheWorksheetView().GetColor(static_cast<int16_t>(-command & 0xFFFF));
    }
    RGBColor PaletteColor(int16_t item) override {
        // kColorItems itself is a valid index; an item outside the range gives black instead of a
        // read beyond the table.
        return item >= 0 && item <= kColorItems ? gRGBColors[item] : RGBColor{0, 0, 0};
    }
    DrawTextSettings TextSettings(CObject* modelDoc) override {
        // The base host's answer for no document is the starting point, and it is the whole answer
        // when modelDoc is not a worksheet document.
        DrawTextSettings s = DrawHost::TextSettings(nullptr);
        if (!member(modelDoc, CWorkShtDoc)) return s;
        const auto& d = static_cast<CWorkShtDoc*>(modelDoc)->document.doc;
        s.font = d.textFont;
        s.fontItem = d.fontMenuPosition;
        // Passed on as stored, 0 included, unlike in TextDefaults.
        s.size = d.textSize;
        s.sizeItem = d.sizeMenuPosition;
        s.style = d.textStyle;
        s.just = d.textJust;
        s.border = d.textBorder;
        s.transparent = d.textTransparent;
        return s;
    }
    void ChangeTextSettings(CObject* modelDoc, int16_t kind, const DrawTextSettings& s, CBureaucrat* supervisor) override {
        CWorkShtDoc* doc = member(modelDoc, CWorkShtDoc) ? static_cast<CWorkShtDoc*>(modelDoc) : nullptr;
        CTextTask* task = new CTextTask;
        task->ITextTask(kind, doc);   // keeps the old values
        // Must follow ITextTask, which has to see the settings before they change. The base host
        // gets null for the document, as in TextSettings, because the document's own fields are
        // written below.
        DrawHost::ChangeTextSettings(nullptr, kind, s, supervisor);
        if (doc != nullptr) {
            // All eight fields are written whatever `kind` is, so `s` must also carry the current
            // values of the settings that are to stay.
            ModelDocRecord& d = doc->document.doc;
            d.textFont = s.font;
            d.fontMenuPosition = s.fontItem;
            d.textSize = s.size;
            d.sizeMenuPosition = s.sizeItem;
            d.textStyle = s.style;
            d.textJust = s.just;
            d.textBorder = s.border;
            d.textTransparent = s.transparent;
        }
        // The task goes to the supervisor when there is one; otherwise nobody would take it over,
        // so it is disposed of here.
        if (supervisor != nullptr)
            supervisor->Notify(task);
        else
            task->Dispose();
    }
    void NoteAlert(int16_t alertID) override {
        // The alert has to be positioned first, since NoteAlert returns only after the user has
        // dismissed it.
        PositionDialog('ALRT', alertID);
        ::NoteAlert(alertID, nullptr);
    }
};

ModelDrawHost sHost;

}  // namespace

void InstallModelDrawHost() { SetDrawHost(sHost); }
void RemoveModelDrawHost() { ResetDrawHost(); }
