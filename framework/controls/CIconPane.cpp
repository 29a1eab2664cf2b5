// framework/controls/CIconPane.cpp
#include "framework/controls/CIconPane.h"

#include <cstring>

#include "framework/core/Failure.h"
#include "framework/views/ViewTemplate.h"
#include "toolbox/events/Events.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

DEFINE_CLASS_INFO(CIconPane, CPane)

namespace {

constexpr int16_t kIconSize = 32;
constexpr int16_t kIconRowBytes = 4;
constexpr Size kIconBytes = 128;
constexpr Rect kIconRect = {0, 0, kIconSize, kIconSize};

// Locks the object for a scope: the bitmaps point into it.
class ObjectLock {
public:
    explicit ObjectLock(CObject* o) : o_(o), was_(o->Lock(true)) {}
    ~ObjectLock() { o_->Lock(was_); }
    ObjectLock(const ObjectLock&) = delete;
    ObjectLock& operator=(const ObjectLock&) = delete;

private:
    CObject* o_;
    Boolean was_;
};

// The colours to draw with; the previous ones come back at the end of the scope.
class IconColours {
public:
    IconColours() {
        GetForeColor(&fore_);
        GetBackColor(&back_);
        ForeColor(blackColor);
        BackColor(whiteColor);
    }
    ~IconColours() {
        RGBForeColor(&fore_);
        RGBBackColor(&back_);
    }
    IconColours(const IconColours&) = delete;
    IconColours& operator=(const IconColours&) = delete;

private:
    RGBColor fore_, back_;
};

}  // namespace

unsigned char CIconPane::cIconMaskBits[128];
BitMap CIconPane::cMaskBitMap;

void CIconPane::IIconPane(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aHEncl, int16_t aVEncl,
                          SizingOption aHSizing, SizingOption aVSizing, int16_t anIconID, Boolean useColor) {
    IPane(anEnclosure, aSupervisor, kIconSize, kIconSize, aHEncl, aVEncl, aHSizing, aVSizing);
    iconID = anIconID;
    colorIcon = nullptr;
    clickCommand = 0;
    IIconPaneX(useColor);
}

void CIconPane::IViewTemp(CView* anEnclosure, CBureaucrat* aSupervisor, Ptr viewData) {
    CPane::IViewTemp(anEnclosure, aSupervisor, viewData);
    const TemplateReader t(viewData);
    iconID = t.Word(kTemplIconID);
    clickCommand = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(t.Word(kTemplIconClickCmd))) << 16 |
                                        static_cast<uint16_t>(t.Word(kTemplIconClickCmd + 2)));
    colorIcon = nullptr;
    IIconPaneX(t.Byte(kTemplIconUseColor) != 0);
}

void CIconPane::IIconPaneX(Boolean useColor) {
    if (useColor) {   // colour ports are always present here
        colorIcon = GetCIcon(iconID);
        if (colorIcon != nullptr) MoveHHi(reinterpret_cast<Handle>(colorIcon));
    }
    Handle icon = GetIcon(iconID);
    FailNILRes(icon);
    if (GetHandleSize(icon) < kIconBytes) Failure(mapReadErr, 0);   // a damaged resource
    std::memcpy(iconBits, *icon, kIconBytes);
    cMaskBitMap.baseAddr = reinterpret_cast<Ptr>(cIconMaskBits);
    cMaskBitMap.rowBytes = kIconRowBytes;
    cMaskBitMap.bounds = kIconRect;
}

void CIconPane::Dispose() {
    if (colorIcon != nullptr) {
        DisposeCIcon(colorIcon);
        colorIcon = nullptr;
    }
    CPane::Dispose();
}

void CIconPane::SetClickCmd(int32_t aCmd) { clickCommand = aCmd; }
int32_t CIconPane::GetClickCmd() { return clickCommand; }

void CIconPane::Draw(Rect*) { DrawIcon(false); }

void CIconPane::DrawIcon(Boolean highlighted) {
    IconColours colours;
    if (colorIcon == nullptr) {
        ObjectLock locked(this);
        CalcMask(iconBits, cIconMaskBits, kIconRowBytes, kIconRowBytes, kIconSize, 2);
        const BitMap* port = GetPortBitMapForCopyBits(reinterpret_cast<CGrafPtr>(macPort));
        CopyBits(&cMaskBitMap, port, &kIconRect, &kIconRect, highlighted ? srcOr : srcBic, nullptr);
        BitMap icon{reinterpret_cast<Ptr>(iconBits), kIconRowBytes, kIconRect};
        CopyBits(&icon, port, &kIconRect, &kIconRect, srcXor, nullptr);
        return;
    }
    if (!highlighted) {
        PlotCIcon(&kIconRect, colorIcon);
        return;
    }
    // Darkened: the colours are halved for one drawing, then the table is put back.
    CTabHandle table = (*colorIcon)->iconPMap.pmTable;
    Handle original = reinterpret_cast<Handle>(table);
    if (original == nullptr || HandToHand(&original) != noErr) {
        PlotCIcon(&kIconRect, colorIcon);
        return;
    }
    for (int16_t i = 0; i <= (*table)->ctSize; ++i) {
        auto& c = (*table)->ctTable[i].rgb;
        c.red = static_cast<uint16_t>(c.red / 2);
        c.green = static_cast<uint16_t>(c.green / 2);
        c.blue = static_cast<uint16_t>(c.blue / 2);
    }
    PlotCIcon(&kIconRect, colorIcon);
    (*colorIcon)->iconPMap.pmTable = reinterpret_cast<CTabHandle>(original);
    DisposeCTable(table);
}

Boolean CIconPane::Track() {
    Prepare();
    DrawIcon(true);
    Boolean inside = true;
    Rect r;
    LongRect f = frame;
    FrameToQDR(&f, &r);
    while (StillDown()) {
        Point mouse;
        GetMouse(&mouse);
        const Boolean now = PtInRect(mouse, &r);
        if (now != inside) {
            inside = now;
            DrawIcon(inside);
        }
    }
    if (inside) DrawIcon(false);
    return inside;
}

void CIconPane::DoClick(Point, int16_t, int32_t) {
    if (Track() && supervisor != nullptr) supervisor->DoCommand(GetClickCmd());
}
