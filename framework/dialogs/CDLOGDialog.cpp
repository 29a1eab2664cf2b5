// framework/dialogs/CDLOGDialog.cpp
#include "framework/dialogs/CDLOGDialog.h"

#include <algorithm>
#include <cstring>

#include "framework/controls/CButton.h"
#include "framework/controls/CCheckBox.h"
#include "framework/controls/CIconPane.h"
#include "framework/controls/CRadioControl.h"
#include "framework/controls/CRadioGroupPane.h"
#include "framework/core/CList.h"
#include "framework/core/CanFail.h"
#include "framework/core/Failure.h"
#include "framework/core/ProgramResources.h"
#include "framework/dialogs/CIntegerText.h"
#include "framework/dialogs/HandleStateGuard.h"
#include "framework/menus/CBartender.h"
#include "framework/views/CPaneBorder.h"
#include "framework/views/CPanorama.h"
#include "framework/views/CPicture.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

DEFINE_CLASS_INFO(CDLOGDialog, CDialog)

namespace {

// 'DLOG' in this machine's order.
constexpr Size kDLOGBounds = 0;
// The visible flag at 10 and the reference constant at 14 lie between these fields and are not
// read.
constexpr Size kDLOGProcID = 8;
constexpr Size kDLOGGoAway = 12;
constexpr Size kDLOGItemList = 18;
constexpr Size kDLOGTitle = 20;

// A 'DITL' item: placeholder (0), rectangle (4), kind (12), data length (13), data (14).
constexpr Size kItemHeader = 14;

constexpr int16_t kDefaultTextSize = 12;
constexpr int16_t kBold = 1;
constexpr int16_t kScrollingProcs[] = {0, 8};   // document windows get scroll bars and a size box
constexpr int32_t kCannotMakeView = 3;          // 'STR#' 131 item 3

// Copies the bytes, so p may be at any alignment, and reads them in the machine's own order. The
// caller checks that two bytes are there.
int16_t Word(const unsigned char* p) {
    int16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A damaged resource is reported as one, never read past its end.
void FailDamaged() { Failure(mapReadErr, 0); }

void ItemTitle(const tDITLItem* item, Str255 title) {
    title[0] = item->dataLength;
    std::memcpy(title + 1, item->data, item->dataLength);
}

bool IsOverloaded(const tDITLItem* item) { return item->dataLength > 0 && item->data[0] == '@'; }

// Call only after IsOverloaded has accepted the item: with no data the length would wrap to 255.
// An item that is just "@" gives an empty text.
void TextAfterAt(const tDITLItem* item, Str255 text) {
    text[0] = static_cast<unsigned char>(item->dataLength - 1);
    std::memcpy(text + 1, item->data + 1, text[0]);
}

// The program's own dialog, so that an open library's resource of the same number
// never takes its place; one the program does not have comes from the open files.
Handle DialogResource(ResType type, int16_t id) {
    {
        UsingProgramResources programFile;
        if (Handle h = GetResourceCanFail(type, id)) return h;
    }
    return GetResourceCanFail(type, id);
}

}  // namespace

// --- Building the window -------------------------------------------------------------------

void CDLOGDialog::IDLOGDialog(int16_t dlogID, CDesktop* anEnclosure, CDirector* aSupervisor) {
    // Set before AddDITLItems, whose builders read them. This overwrites whatever a caller put
    // there earlier, so a subclass that wants other values sets them in its own AddDITLItems,
    // before the inherited one runs.
    staticTextFont = 0;
    staticTextSize = kDefaultTextSize;
    editTextFont = 0;
    editTextSize = kDefaultTextSize;
    userItemPenSize = 1;

    Handle dlog = DialogResource('DLOG', dlogID);
    FailNILRes(dlog);
    const Size size = GetHandleSize(dlog);
    // The title's length byte is at offset 20, so 21 bytes are the least that can be read. The
    // check further down then counts the title itself: a title of 5 needs 26.
    if (size < kDLOGTitle + 1) FailDamaged();
    // d points into a relocatable block, so the values are copied out before INewDialog, which may
    // move memory. The title is read later through a fresh dereference, under the guard.
    const unsigned char* d = reinterpret_cast<const unsigned char*>(*dlog);
    const Rect bounds = {Word(d + kDLOGBounds), Word(d + kDLOGBounds + 2), Word(d + kDLOGBounds + 4),
                         Word(d + kDLOGBounds + 6)};
    const int16_t definition = Word(d + kDLOGProcID);
    const Boolean goAway = Word(d + kDLOGGoAway) != 0;   // a 16-bit flag, as the Dialog Manager reads it
    const int16_t itemList = Word(d + kDLOGItemList);
    if (kDLOGTitle + 1 + d[kDLOGTitle] > size) FailDamaged();

    procID = definition;
    INewDialog(&bounds, false, definition, goAway, anEnclosure, aSupervisor);
    const bool scrolls = std::find(std::begin(kScrollingProcs), std::end(kScrollingProcs), definition) !=
                         std::end(kScrollingProcs);
    // The canvas has to be there before the items, since AddDITLItems puts them into
    // dialogPanorama.
    MakePanorama(scrolls, scrolls, scrolls);
    {
        HandleStateGuard locked(dlog);
        SetTitle(reinterpret_cast<ConstStr255Param>(*dlog + kDLOGTitle));
    }
    AddDITLItems(itemList, 0);
}

// Walks the item list in order: checks that an item lies within the resource, copies it, finds the
// builder for its kind, converts its corner to the parent's coordinates and sets up the pane that
// comes back. The table holds pointers to virtual methods, so a subclass's override of a builder
// is the one called. A damaged item raises a failure after earlier items already have their panes.
void CDLOGDialog::AddDITLItems(int16_t ditlID, int32_t idBase) {
    using Builder = CPane* (CDLOGDialog::*)(int16_t, int16_t, int16_t, int16_t, CView*, const tDITLItem*);
    struct Kind {
        uint8_t kind;
        Builder build;
    };
    static constexpr Kind kBuilders[] = {
        {kDITLUserItem, &CDLOGDialog::AddDITLUserItem},     {kDITLButton, &CDLOGDialog::AddDITLPushBtn},
        {kDITLCheckBox, &CDLOGDialog::AddDITLCheckBox},     {kDITLRadioButton, &CDLOGDialog::AddDITLRadioBtn},
        {kDITLResControl, &CDLOGDialog::AddDITLResControl}, {kDITLStaticText, &CDLOGDialog::AddDITLStatText},
        {kDITLEditText, &CDLOGDialog::AddDITLEditText},     {kDITLIcon, &CDLOGDialog::AddDITLIcon},
        {kDITLPicture, &CDLOGDialog::AddDITLPicture},
    };

    Handle ditl = DialogResource('DITL', ditlID);
    FailNILRes(ditl);
    // The builders allocate memory while base still points into the list, so the block must stay
    // put until the loop ends.
    HandleStateGuard locked(ditl, true);
    const Size size = GetHandleSize(ditl);
    if (size < 2) FailDamaged();
    const unsigned char* base = reinterpret_cast<const unsigned char*>(*ditl);
    // The resource stores the number of items less one: 4 means five items, and -1 means none, so
    // the loop is skipped.
    const int32_t count = Word(base) + 1;
    Size at = 2;
    for (int32_t n = 1; n <= count; ++n) {
        if (at + kItemHeader > size) FailDamaged();
        const unsigned char* p = base + at;
        tDITLItem item{};
        std::memcpy(&item.placeholder, p, 4);
        item.displayRect = Rect{Word(p + 4), Word(p + 6), Word(p + 8), Word(p + 10)};
        item.itemType = p[12];
        item.dataLength = p[13];
        // The pad byte is not counted here, so the last item may end without one.
        if (at + kItemHeader + item.dataLength > size) FailDamaged();
        std::memcpy(item.data, p + kItemHeader, item.dataLength);
        // Items start at even offsets, so odd data is followed by a pad byte: 5 bytes of data
        // advance by 14 + 5 + 1 = 20.
        at += kItemHeader + item.dataLength + (item.dataLength & 1);

        const uint8_t kind = item.itemType & ~kDITLDisabled;
        const Kind* builder = std::find_if(std::begin(kBuilders), std::end(kBuilders),
                                           [kind](const Kind& k) { return k.kind == kind; });
        // The item still uses up its number, so later items keep the IDs that match their place in
        // the list.
        if (builder == std::end(kBuilders)) continue;
        // Only radio buttons look for a parent; other items go straight into the canvas. Panes are
        // made in list order, so a button listed before its group cannot be put inside it.
        CView* encl = kind == kDITLRadioButton ? FindEnclosingView(&item.displayRect) : dialogPanorama;
        CPane* enclPane = member(encl, CPane) ? static_cast<CPane*>(encl) : dialogPanorama;
        const Rect& r = item.displayRect;
        // displayRect is in window coordinates, but a pane is placed in the frame of its parent.
        // Point takes top before left.
        LongPt position;
        enclPane->WindToFrame(Point{r.top, r.left}, &position);
        CPane* pane = (this->*builder->build)(static_cast<int16_t>(r.right - r.left),
                                              static_cast<int16_t>(r.bottom - r.top),
                                              static_cast<int16_t>(position.h), static_cast<int16_t>(position.v),
                                              enclPane, &item);
        if (pane == nullptr) continue;
        pane->SetID(n + idBase);
        if ((item.itemType & kDITLDisabled) == 0)
            pane->SetWantsClicks(true);
        else if (!member(pane, CRadioGroupPane))
            pane->SetWantsClicks(false);   // controls take clicks from the start; a radio group the builder asked for keeps them
    }
}

namespace {

struct EnclosingSearch {
    Point topLeft;
    Point bottomRight;
};

// Depth first, taking the first child at each level that holds both corners. Once a child fits,
// its later siblings are not tried, so with overlapping views the earlier one in the list wins.
// Null means that no subview of parent fits.
CView* DeepestHolding(CView* parent, const EnclosingSearch& s) {
    if (parent->subviews == nullptr) return nullptr;
    const int32_t count = parent->subviews->GetNumItems();
    for (int32_t i = 1; i <= count; ++i) {
        CView* view = static_cast<CView*>(parent->subviews->NthItem(i));
        if (view != nullptr && view->Contains(s.topLeft) && view->Contains(s.bottomRight)) {
            CView* deeper = DeepestHolding(view, s);
            return deeper != nullptr ? deeper : view;
        }
    }
    return nullptr;
}

}  // namespace

CView* CDLOGDialog::FindEnclosingView(const Rect* itemRect) {
    const EnclosingSearch s{Point{itemRect->top, itemRect->left}, Point{itemRect->bottom, itemRect->right}};
    CView* found = DeepestHolding(this, s);
    return found != nullptr ? found : dialogPanorama;
}

// --- The builders --------------------------------------------------------------------------

CPane* CDLOGDialog::AddDITLPushBtn(int16_t width, int16_t height, int16_t hEncl, int16_t vEncl, CView* encl,
                                   const tDITLItem* item) {
    Str255 title;
    ItemTitle(item, title);
    int32_t command = 0;
    // ParseItemString works on the local copy before the button takes the title, and can set the
    // command sent on a click; command is 0 unless it does.
    gBartender->ParseItemString(title, &command);
    CButton* button = new CButton;
    button->INewButton(width, height, hEncl, vEncl, title, true, 0, encl, this);
    button->SetClickCmd(command);
    return button;
}

CPane* CDLOGDialog::AddDITLCheckBox(int16_t width, int16_t height, int16_t hEncl, int16_t vEncl, CView* encl,
                                    const tDITLItem* item) {
    Str255 title;
    ItemTitle(item, title);
    int32_t command = 0;
    gBartender->ParseItemString(title, &command);
    CCheckBox* box = new CCheckBox;
    box->INewCheckBox(width, height, hEncl, vEncl, title, true, encl, this);
    box->SetClickCmd(command);
    return box;
}

CPane* CDLOGDialog::AddDITLRadioBtn(int16_t width, int16_t height, int16_t hEncl, int16_t vEncl, CView* encl,
                                    const tDITLItem* item) {
    Str255 title;
    ItemTitle(item, title);
    int32_t command = 0;
    gBartender->ParseItemString(title, &command);
    CRadioControl* radio = new CRadioControl;
    // encl is also the supervisor, where the other builders pass the dialog. With no group around
    // the button, encl is the canvas or another pane that holds it.
    radio->INewRadioControl(width, height, hEncl, vEncl, title, true, encl, encl);   // the group hears it
    radio->SetClickCmd(command);
    return radio;
}

CPane* CDLOGDialog::AddDITLResControl(int16_t, int16_t, int16_t, int16_t, CView*, const tDITLItem*) {
    return nullptr;   // resource controls have no pane in these dialogs
}

CPane* CDLOGDialog::AddDITLStatText(int16_t width, int16_t height, int16_t hEncl, int16_t vEncl, CView* encl,
                                    const tDITLItem* item) {
    // Tested before the label is made: with "@" the item's text chooses a pane and is never shown,
    // even when it matches no form.
    if (IsOverloaded(item)) {
        Str255 text;
        TextAfterAt(item, text);
        return AddOverloadedItem(text, width, height, hEncl, vEncl, encl, item);
    }
    CEditText* label = new CEditText;
    label->IEditText(encl, this, width, height, hEncl, vEncl, sizFIXEDSTICKY, sizFIXEDSTICKY, -1);
    label->Specify(false, false, false);
    label->SetFontNumber(staticTextFont);
    if (staticTextSize > 0) label->SetFontSize(staticTextSize);
    label->SetFontStyle(0);
    if (item->dataLength > 0) label->SetTextPtr(item->data, item->dataLength);
    label->SetWholeLines(false);
    label->Deactivate();
    return label;
}

CPane* CDLOGDialog::AddDITLEditText(int16_t width, int16_t height, int16_t hEncl, int16_t vEncl, CView* encl,
                                    const tDITLItem* item) {
    if (IsOverloaded(item)) {
        Str255 text;
        TextAfterAt(item, text);
        return AddOverloadedItem(text, width, height, hEncl, vEncl, encl, item);
    }
    CDialogText* field = new CDialogText;
    field->IDialogText(encl, this, width, height, hEncl, vEncl, sizFIXEDSTICKY, sizFIXEDSTICKY, -1);
    field->SetFontNumber(editTextFont);
    if (editTextSize > 0) field->SetFontSize(editTextSize);
    field->SetFontStyle(0);
    if (item->dataLength > 0) field->SetTextPtr(item->data, item->dataLength);
    field->Deactivate();
    return field;
}

CPane* CDLOGDialog::AddDITLIcon(int16_t, int16_t, int16_t hEncl, int16_t vEncl, CView* encl,
                                const tDITLItem* item) {
    // The data is a 16-bit resource ID, so fewer than two bytes means no icon. The item's width
    // and height are not used.
    if (item->dataLength < 2) return nullptr;
    CIconPane* icon = new CIconPane;
    icon->IIconPane(encl, this, hEncl, vEncl, sizFIXEDSTICKY, sizFIXEDSTICKY, Word(item->data), true);
    return icon;
}

CPane* CDLOGDialog::AddDITLPicture(int16_t width, int16_t height, int16_t hEncl, int16_t vEncl, CView* encl,
                                   const tDITLItem* item) {
    if (item->dataLength < 2) return nullptr;
    CPicture* picture = new CPicture;
    picture->IPicture(encl, this, width, height, hEncl, vEncl, sizFIXEDSTICKY, sizFIXEDSTICKY);
    picture->UsePICT(Word(item->data));
    return picture;
}

// The pen size is read now, so a later change of userItemPenSize does not alter frames already
// made.
void CDLOGDialog::FrameUserPane(CPane* pane) {
    CPaneBorder* frame = new CPaneBorder;
    frame->IPaneBorder(kBorderFrame, pane);
    frame->SetPenSize(userItemPenSize, userItemPenSize);
    pane->SetBorder(frame);
}

CPane* CDLOGDialog::AddDITLUserItem(int16_t width, int16_t height, int16_t hEncl, int16_t vEncl, CView* encl,
                                    const tDITLItem*) {
    CPane* pane = new CPane;
    pane->IPane(encl, this, width, height, hEncl, vEncl, sizFIXEDSTICKY, sizFIXEDSTICKY);
    FrameUserPane(pane);
    return pane;
}

// --- Overloaded items ----------------------------------------------------------------------

CPane* CDLOGDialog::AddOverloadedItem(ConstStr255Param text, int16_t width, int16_t height, int16_t hEncl,
                                      int16_t vEncl, CView* encl, const tDITLItem*) {
    // In order: bold fields, framed groups, no request for clicks, and a four-character template
    // type. A subclass can override this method to change the look and still use
    // MakeOverloadedItem.
    static constexpr OverloadLook kLook = {true, true, false, true};
    return MakeOverloadedItem(text, width, height, hEncl, vEncl, encl, kLook);
}

// The parsed form decides the pane; look mainly changes its style. Null goes back through the text
// builder to AddDITLItems, which then sets up no pane for the item.
CPane* CDLOGDialog::MakeOverloadedItem(ConstStr255Param text, int16_t width, int16_t height, int16_t hEncl,
                                       int16_t vEncl, CView* encl, const OverloadLook& look) {
    const OverloadedForm form = ParseOverloadedItem(text, look.exactTemplateType);
    auto styleField = [&](CDialogText* field) {
        field->SetFontNumber(editTextFont);
        if (editTextSize > 0) field->SetFontSize(editTextSize);
        // Without bold the style is left as the field was made.
        if (look.boldFields) {
            field->SetFontStyle(0);
            field->SetFontStyle(kBold);
        }
    };
    switch (form.kind) {
        case OverloadedForm::kInteger: {
            CIntegerText* field = new CIntegerText;
            field->IIntegerText(encl, this, width, height, hEncl, vEncl, sizFIXEDSTICKY, sizFIXEDSTICKY, -1);
            styleField(field);
            field->SpecifyRange(form.minimum, form.maximum);
            return field;
        }
        case OverloadedForm::kText: {
            CDialogText* field = new CDialogText;
            field->IDialogText(encl, this, width, height, hEncl, vEncl, sizFIXEDSTICKY, sizFIXEDSTICKY, -1);
            styleField(field);
            // For text the form's maximum is a length, not a value as in SpecifyRange.
            field->SetConstraints(form.required, form.maximum);
            return field;
        }
        case OverloadedForm::kRadioGroup: {
            CRadioGroupPane* group = new CRadioGroupPane;
            group->IRadioGroupPane(encl, this, width, height, hEncl, vEncl, sizFIXEDSTICKY, sizFIXEDSTICKY);
            if (look.framedRadioGroup) FrameUserPane(group);
            // Lets a disabled item still take clicks, because AddDITLItems leaves the setting of a
            // disabled group alone.
            if (look.radioGroupWantsClicks) group->wantsClicks = true;
            return group;
        }
        // This form never gives a pane: a missing template fails in FailNILRes, and one that
        // exists fails with paramErr and the message for kCannotMakeView.
        case OverloadedForm::kTemplate: {
            // The template must exist; a view of a class named at run time is never made.
            Handle templ = look.exactTemplateType ? GetResourceCanFail(form.templateType, form.templateID)
                                                  : GetResource(form.templateType, form.templateID);
            FailNILRes(templ);
            Failure(paramErr, kCannotMakeView);
        }
        case OverloadedForm::kNone:
            break;
    }
    return nullptr;
}
