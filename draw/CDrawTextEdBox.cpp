// draw/CDrawTextEdBox.cpp
#include "draw/CDrawTextEdBox.h"

#include <cstring>

#include "draw/CDrawList.h"
#include "draw/CDrawText.h"
#include "draw/DrawTools.h"
#include "framework/core/Failure.h"
#include "framework/docs/CDocument.h"
#include "framework/views/CPane.h"
#include "framework/views/CTextBorder.h"
#include "framework/views/ShellForViews.h"
#include "shell/DrawColor.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Edits a draw list's text in a text box on the list's pane. Two small adapters link the general
// text box to the drawing: one answers for the list, the other for the text object, and both reach
// them through this editor's pointers. IDrawTextEdBox must run first, as it creates the adapters
// that the base class is given. During editing textObject holds the text; EndTextEditing hands it
// to the caller with new bounds, and DisposeWithBorder frees one that was neither handed over nor
// left in the list.
DEFINE_CLASS_INFO(CDrawTextEdBox, CTextEdBox)

namespace {
constexpr int16_t kTextTool = 4;
}

// The draw list as the text box's worksheet.
class CDrawTextEdBox::ListSide : public TextBoxWorksheet {
public:
    ListSide(CDrawTextEdBox* box) : box_(box) {}
    TextBoxBlock* NewTextBlock(const Rect* bounds) override;
    // All settings come from the document's defaults except the colour, which is the current
    // drawing colour.
    void GetTextSettings(TextBoxSettings* settings) override {
        const DrawTextDefaults d = TheDrawHost().TextDefaults(box_->ownerList->modelDoc);
        settings->font = d.font;
        settings->size = d.size;
        settings->face = d.style;
        settings->justification = d.just;
        settings->color = gDrawColor;
        settings->border = d.border;
        settings->transparent = d.transparent;
    }
    CDocument* OwnerDocument() override { return box_->ownerList->itsDocument; }
    CBureaucrat* WorksheetPane() override { return box_->ownerList->itsPane; }
    void UnselectAll() override { box_->ownerList->UnselectAll(); }
    void GiveSettingsDocument(CTask*) override {}
    void RememberTextFormat(const TextBoxSettings&) override {}
    Boolean SymbolChar(unsigned char) override { return true; }

private:
    CDrawTextEdBox* box_;
};

// The text object as the text box's block.
class CDrawTextEdBox::ObjectSide : public TextBoxBlock {
public:
    ObjectSide(CDrawTextEdBox* box) : box_(box) {}
    // The object is looked up at each call, so one adapter serves whichever text the editor holds.
    // The methods that use it need textObject to be set.
    CDrawText* Object() { return box_->textObject; }
    void GetBlockRect(Rect* r) override { Object()->GetBoundsRect(r); }
    Boolean HasBorder() override { return Object()->penSize != 0; }
    Boolean IsTransparent() override { return Object()->patternNum == 0; }
    int16_t Justification() override { return Object()->just; }
    // Equals the top and left inset that InsetForTextBorder applies.
    int16_t Inset() override { return static_cast<int16_t>(2 * Object()->penSize); }
    // Holds the characters only while the object's own text record is closed, which IDrawTextEdBox
    // sees to.
    Handle TextHandle() override { return Object()->data1; }
    Handle StyleHandle() override { return Object()->data2; }
    Boolean IsConnectorText() override { return false; }
    void Disconnect(Boolean) override {}
    void TakeLook(Boolean transparent, int16_t border, int16_t justification) override {
        CDrawText* o = Object();
        // Turning a border on gives a thickness of 1 but leaves an existing one alone, so 2 stays
        // 2.
        if (border == 0)
            o->penSize = 0;
        else if (o->penSize == 0)
            o->penSize = 1;
        o->patternNum = transparent ? 0 : 1;
        o->just = static_cast<int8_t>(justification);
    }
    Boolean CheckText(CTextEdBox* box) override {
        TEHandle te = box->macTE;
        // An empty text answers false and leaves the object's old handles as they were.
        if ((**te).teLength == 0) return false;
        CDrawText* o = Object();
        o->DisposeHandles();
        const int32_t length = (**te).teLength;
        o->data1 = NewHandle(length);
        FailNIL(o->data1);
        std::memcpy(*o->data1, *(**te).hText, size_t(length));
        const int16_t selStart = (**te).selStart, selEnd = (**te).selEnd;
        // The style scrap covers just the selection, so the whole text is selected for a moment
        // and the previous selection is then put back.
        TESetSelect(0, 32767, te);
        o->data2 = reinterpret_cast<Handle>(TEGetStyleScrapHandle(te));
        TESetSelect(selStart, selEnd, te);
        return true;
    }
    void DisposeBlock() override {
        CDrawText* o = Object();
        // Cleared before the object goes, so that EndTextEditing and DisposeWithBorder cannot
        // reach a freed object.
        box_->textObject = nullptr;
        o->Dispose();
    }

private:
    CDrawTextEdBox* box_;
};

TextBoxBlock* CDrawTextEdBox::ListSide::NewTextBlock(const Rect* bounds) {
    CDrawText* o = new CDrawText;
    o->IDrawText(box_->ownerList);
    o->formerIndex = 0;
    o->bounds = *bounds;
    const DrawTextDefaults d = TheDrawHost().TextDefaults(box_->ownerList->modelDoc);
    // Replaces the thickness set by IDrawText with one looked up from the default text size.
    o->penSize = d.border ? static_cast<uint8_t>(TheShellForViews().GetBorderSize(d.size)) : 0;
    o->color = gDrawColor;
    o->patternNum = d.transparent ? 0 : 1;
    o->just = static_cast<int8_t>(d.just);
    // objectSide finds its object through textObject, so this is set before the adapter is
    // returned.
    box_->textObject = o;
    return box_->objectSide;
}

void CDrawTextEdBox::IDrawTextEdBox(CDrawText* text, CDrawList* list, Point p) {
    ownerList = list;
    textObject = text;
    // Both adapters have to exist before ITextEdBox receives listSide, because NewTextBlock
    // returns objectSide.
    listSide = new ListSide(this);
    objectSide = new ObjectSide(this);
    Rect bounds = {0, 0, 0, 0};
    if (text == nullptr) {
        const DrawTextDefaults d = TheDrawHost().TextDefaults(list->modelDoc);
        // p.v serves as the baseline; with this tool it moves down by half the text size, 6 for
        // size 12.
        if (gDrawTool == kTextTool) p.v = static_cast<int16_t>(p.v + d.size / 2);
        // Font metrics come from the current port, so the pane is prepared before the font is set
        // and measured.
        list->PreparePane();
        TextFont(d.font);
        TextSize(d.size);
        TextFace(static_cast<Style>(d.style));
        FontInfo info;
        GetFontInfo(&info);
        // One line high and six of the widest characters wide: with p at v 100, h 50, ascent 9,
        // descent 2, leading 1 and widMax 10, the box is 91 to 103 down and 50 to 110 across.
        bounds = Rect{static_cast<int16_t>(p.v - info.ascent), p.h,
                      static_cast<int16_t>(p.v + info.descent + info.leading),
                      static_cast<int16_t>(p.h + 6 * info.widMax)};
    } else {
        // Moves the text from a live record back into the data handles, which are what objectSide
        // gives out.
        text->CloseTextResources();
    }
    ITextEdBox(list->itsPane, list->itsDocument, listSide, text != nullptr ? objectSide : nullptr, bounds, true);
    // Unstyled characters (any text of a worksheet) come in with the box's own style,
    // in the object's alignment.
    if (text != nullptr && text->data2 == nullptr) {
        if (text->data1 != nullptr && GetHandleSize(text->data1) > 0) {
            HLock(text->data1);
            TEStyleInsert(*text->data1, GetHandleSize(text->data1), nullptr, macTE);
            HUnlock(text->data1);
        }
        SetAlignCmd(GetAlignCmdFromTE(text->just));
        SetAlignment(text->just);
        AdjustBounds();
    }
}

void CDrawTextEdBox::ClickAt(Point p, int16_t modifiers, int32_t when) {
    CPane* pane = ownerList->itsPane;
    if (pane == nullptr) return;
    LongPt inPane;
    // The window's coordinates are common to the list pane and the box, so the point goes from the
    // pane's QuickDraw coordinates to its frame, to the window, and then to the box's frame.
    pane->QDToFrame(p, &inPane);
    Point window;
    pane->FrameToWind(&inPane, &window);
    LongPt inBox;
    WindToFrame(window, &inBox);
    Prepare();
    DoClick(Point{static_cast<int16_t>(inBox.v), static_cast<int16_t>(inBox.h)}, modifiers, when);
}

CDrawObj* CDrawTextEdBox::EndTextEditing() {
    // textObject can be null by now, since DisposeBlock clears it; the caller then gets null and
    // has no object to put back.
    if (CTextEdBox::EndEditing() == nullptr || textObject == nullptr) return nullptr;
    FitToText();
    CDrawText* o = textObject;
    LongRect interior;
    textBorder->GetInterior(&interior);
    Rect r;
    textBorder->FrameToQDR(&interior, &r);
    // The interior is in the border pane's coordinates; the object's bounds are the list
    // pane's.
    LongRect inWindow;
    textBorder->FrameToWindR(&interior, &r);
    ownerList->itsPane->WindToFrameR(&r, &inWindow);
    Rect framed;
    ownerList->itsPane->FrameToQDR(&inWindow, &framed);
    // Undoes InsetForTextBorder: with penSize 1, m is 2 and an interior from 10 to 60 becomes 8 to
    // 64, which insets to 10 to 60 again.
    const int16_t m = static_cast<int16_t>(o->penSize != 0 ? 2 * o->penSize : 0);
    o->bounds = Rect{static_cast<int16_t>(framed.top - m), static_cast<int16_t>(framed.left - m),
                     static_cast<int16_t>(framed.bottom + 2 * m), static_cast<int16_t>(framed.right + 2 * m)};
    // The object is the caller's from here on; with textObject cleared, DisposeWithBorder leaves
    // it alone.
    textObject = nullptr;
    return o;
}

void CDrawTextEdBox::DisposeWithBorder() {
    // Kept in locals because the editor's fields cannot be used after the Dispose below, and the
    // adapters are deleted only once the box that uses them is gone.
    ListSide* l = listSide;
    ObjectSide* s = objectSide;
    listSide = nullptr;
    objectSide = nullptr;
    // A text never given back (the editor closed without ending) goes with the editor.
    if (textObject != nullptr) {
        CDrawText* o = textObject;
        textObject = nullptr;
        // Index 0 means that the object is not in the list, so nothing there holds it; one still
        // in the list is left to the list.
        if (ownerList->FindIndex(o) == 0) o->Dispose();
    }
    if (textBorder != nullptr) {
        CTextBorder* border = textBorder;
        border->Dispose();   // this editor, its content, goes with it
    } else {
        Dispose();
    }
    delete l;
    delete s;
}
