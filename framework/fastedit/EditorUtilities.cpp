// framework/fastedit/EditorUtilities.cpp
#include "framework/fastedit/EditorUtilities.h"

#include "framework/views/CPane.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/utilities/NumberStrings.h"

namespace {

// The working-directory owner named in SetDefault's requests.
constexpr int32_t kDefaultProcID = 'KRVN';
constexpr int16_t kOutlineStyle = 8;

}  // namespace

// Takes each item's text as a number, so the item "12" is tested as size 12. Items count from 1,
// and a menu that is not found is left alone.
void RealSizeMenuStyles(int16_t menuID, int16_t fontNumber) {
    MenuHandle menu = GetMenuHandle(menuID);
    if (menu == nullptr) return;
    const int16_t items = CountMItems(menu);
    for (int16_t item = 1; item <= items; ++item) {
        Str255 text;
        GetMenuItemText(menu, item, text);
        int32_t size = 0;
        StringToNum(text, &size);
        SetItemStyle(menu, item, RealFont(fontNumber, static_cast<int16_t>(size)) ? kOutlineStyle : 0);
    }
}

OSErr SetDefault(int16_t vRefNum, int32_t dirID) {
    // Zero-filled, so no volume name is given and the reference number and directory decide.
    WDPBRec pb{};
    pb.ioVRefNum = vRefNum;
    pb.ioWDDirID = dirID;
    pb.ioWDProcID = kDefaultProcID;
    return PBHSetVolSync(&pb);
}

OSErr GetDefault(int16_t* vRefNum, int32_t* dirID) {
    WDPBRec pb{};
    const OSErr err = PBHGetVolSync(&pb);
    *vRefNum = pb.ioWDVRefNum;
    *dirID = pb.ioWDDirID;
    // Both results are written even after an error, so callers must check the code before using
    // them.
    return err;
}

OSErr HandToXHand(Handle source, Handle destination) {
    const Size size = GetHandleSize(source);
    // The source is locked while the destination is resized, then gets its earlier state back, so
    // a handle the caller had locked stays locked.
    const SignedByte state = HGetState(source);
    HLock(source);
    const OSErr err = PtrToXHand(*source, destination, static_cast<int32_t>(size));
    HSetState(source, state);
    return err;
}

void PrepareEnclosure(CPane* pane) {
    CView* encl = pane->enclosure;
    if (encl == nullptr) return;
    encl->Prepare();
    if (!member(encl, CPane)) return;
    CPane* p = static_cast<CPane*>(encl);
    MacSetPort(p->GetMacPort());
    // The origin comes before the clip, because ClipRect reads its rectangle in the port's current
    // coordinates.
    SetOrigin(static_cast<int16_t>(p->horizOrigin), static_cast<int16_t>(p->vertOrigin));
    Rect clip{};
    LongToQDRect(&p->aperture, &clip);
    ClipRect(&clip);
}
