// framework/dialogs/CDLOGDialog.h
#pragma once
// A dialog built from a 'DLOG' resource and its 'DITL' item list: every item becomes a
// pane of the framework at the item's rectangle, with the item's number as its view ID.
// Static and edit texts that begin with "@" choose a richer pane (an integer field with
// a range, a text field with a length limit, a radio group pane).
#include "framework/dialogs/CDialog.h"
#include "framework/views/CPane.h"

// One item of a 'DITL', copied out of the resource.
struct tDITLItem {
    int32_t placeholder;
    Rect displayRect;        // window coordinates
    uint8_t itemType;        // low 7 bits the kind; 0x80 disabled
    uint8_t dataLength;
    unsigned char data[256]; // the text, or a 16-bit resource id (this machine's order)
};

// Dialog Manager item kinds.
enum : uint8_t {
    kDITLUserItem = 0,
    kDITLButton = 4,
    kDITLCheckBox = 5,
    kDITLRadioButton = 6,
    kDITLResControl = 7,
    kDITLStaticText = 8,
    kDITLEditText = 16,
    kDITLIcon = 32,
    kDITLPicture = 64,
    kDITLDisabled = 0x80,
};

class CDLOGDialog : public CDialog {
    DECLARE_CLASS_INFO(CDLOGDialog)
public:
    void IDLOGDialog(int16_t dlogID, CDesktop* anEnclosure, CDirector* aSupervisor);

    // Item n (from 1) gets view ID n + idBase.
    virtual void AddDITLItems(int16_t ditlID, int32_t idBase);
    // The deepest view whose rectangle holds the item's; the canvas when none does.
    virtual CView* FindEnclosingView(const Rect* itemRect);
    virtual CPane* AddDITLPushBtn(int16_t width, int16_t height, int16_t hEncl, int16_t vEncl, CView* encl,
                                  const tDITLItem* item);
    virtual CPane* AddDITLRadioBtn(int16_t width, int16_t height, int16_t hEncl, int16_t vEncl, CView* encl,
                                   const tDITLItem* item);
    virtual CPane* AddDITLCheckBox(int16_t width, int16_t height, int16_t hEncl, int16_t vEncl, CView* encl,
                                   const tDITLItem* item);
    virtual CPane* AddDITLResControl(int16_t width, int16_t height, int16_t hEncl, int16_t vEncl, CView* encl,
                                     const tDITLItem* item);
    virtual CPane* AddDITLStatText(int16_t width, int16_t height, int16_t hEncl, int16_t vEncl, CView* encl,
                                   const tDITLItem* item);
    virtual CPane* AddDITLEditText(int16_t width, int16_t height, int16_t hEncl, int16_t vEncl, CView* encl,
                                   const tDITLItem* item);
    virtual CPane* AddDITLIcon(int16_t width, int16_t height, int16_t hEncl, int16_t vEncl, CView* encl,
                               const tDITLItem* item);
    virtual CPane* AddDITLPicture(int16_t width, int16_t height, int16_t hEncl, int16_t vEncl, CView* encl,
                                  const tDITLItem* item);
    virtual CPane* AddDITLUserItem(int16_t width, int16_t height, int16_t hEncl, int16_t vEncl, CView* encl,
                                   const tDITLItem* item);
    // `text` is the item text after "@"; no pane for a text that matches no form.
    virtual CPane* AddOverloadedItem(ConstStr255Param text, int16_t width, int16_t height, int16_t hEncl,
                                     int16_t vEncl, CView* encl, const tDITLItem* item);

    int16_t staticTextFont;
    int16_t staticTextSize;    // 0 or less leaves the pane's size
    int16_t editTextFont;
    int16_t editTextSize;
    int16_t userItemPenSize;

protected:
    // How the "@" forms look: CDLOGDialog makes its fields bold and frames its radio
    // group panes; the parser dialog keeps them plain and unframed.
    struct OverloadLook {
        Boolean boldFields;
        Boolean framedRadioGroup;
        Boolean radioGroupWantsClicks;
        Boolean exactTemplateType;   // the "$" form's type part must be four characters
    };
    CPane* MakeOverloadedItem(ConstStr255Param text, int16_t width, int16_t height, int16_t hEncl, int16_t vEncl,
                              CView* encl, const OverloadLook& look);
    void FrameUserPane(CPane* pane);
};

// The parts of an overloaded item text, as the builders read them (exposed for tests).
struct OverloadedForm {
    enum Kind : uint8_t { kNone, kInteger, kText, kRadioGroup, kTemplate } kind = kNone;
    int32_t minimum = 0;          // kInteger
    int32_t maximum = 0;          // kInteger; the longest text for kText
    Boolean required = false;     // kText
    Str255 className = {0};       // kTemplate
    ResType templateType = 0;     // kTemplate
    int16_t templateID = 0;       // kTemplate
};
// `exactType`: the "$" form's type part must be exactly four characters (else at least one,
// of which the first four are the type).
OverloadedForm ParseOverloadedItem(ConstStr255Param text, Boolean exactType);
