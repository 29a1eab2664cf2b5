// framework/controls/CIconPane.cpp
#include "framework/controls/CIconPane.h"

#include <algorithm>
#include <cstring>

#include "framework/core/Failure.h"
#include "framework/views/ShellForViews.h"
#include "framework/views/ViewTemplate.h"
#include "toolbox/events/Events.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Shows a 32 by 32 icon and sends a command when it is clicked. Both initialisers store the icon
// ID and end in IIconPaneX, which loads the black-and-white bits and, if wanted and possible, a
// colour icon. DrawIcon serves both Draw and Track and uses the colour icon whenever colorIcon is
// not null. The mask bits and their bitmap are static and shared by the panes, so they are
// computed afresh for each black-and-white drawing.
DEFINE_CLASS_INFO(CIconPane, CPane)

unsigned char CIconPane::cIconMaskBits[128];
BitMap CIconPane::cMaskBitMap;

namespace {

constexpr int16_t kIconSize = 32;
constexpr int16_t kIconRowBytes = 4;
constexpr Size kIconBytes = 128;

// The port's colours, saved and restored around drawing in black on white.
class ColorsScope {
public:
    ColorsScope() : color_(TheShellForViews().ColorQuickdraw()) {
        if (color_) {
            GetForeColor(&fore_);
            GetBackColor(&back_);
        }
    }
    ~ColorsScope() {
        if (color_) {
            RGBForeColor(&fore_);
            RGBBackColor(&back_);
        }
    }

private:
    // Kept from construction so that the destructor restores colours exactly when they were saved.
    bool color_;
    RGBColor fore_{}, back_{};
};

}  // namespace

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
    // Joins two template words, high word first: 0x0001 and 0x8002 make 0x00018002. Going through
    // uint16_t stops a low word with its top bit set from spreading its sign over the high half.
    clickCommand = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(t.Word(kTemplIconCommand))) << 16 |
                                        static_cast<uint16_t>(t.Word(kTemplIconCommand + 2)));
    colorIcon = nullptr;
    IIconPaneX(t.Byte(kTemplIconColor) != 0);
}

Size CIconPane::TemplateSize() { return kIconTemplateSize; }

void CIconPane::IIconPaneX(Boolean useColor) {
    // If the colour icon cannot be had, colorIcon stays null and DrawIcon falls back to black and
    // white without an error.
    if (useColor && TheShellForViews().ColorQuickdraw()) {
        colorIcon = GetCIcon(iconID);
        if (colorIcon != nullptr) MoveHHi(reinterpret_cast<Handle>(colorIcon));
    }
    // The plain icon is required even when a colour icon was loaded; a missing one fails the
    // initialisation.
    Handle icon = GetIcon(iconID);
    FailNILRes(icon);
    // At most 32 rows of 4 bytes are copied. A shorter resource leaves the remaining rows zero,
    // and so white.
    const Size n = std::min<Size>(GetHandleSize(icon), kIconBytes);
    std::memset(iconBits, 0, sizeof iconBits);
    BlockMove(*icon, iconBits, n);
    cMaskBitMap.baseAddr = reinterpret_cast<Ptr>(cIconMaskBits);
    cMaskBitMap.rowBytes = kIconRowBytes;
    SetRect(&cMaskBitMap.bounds, 0, 0, kIconSize, kIconSize);
}

void CIconPane::Dispose() {
    // GetCIcon hands out a separate copy that belongs to this pane, so the pane has to dispose of
    // it.
    if (colorIcon != nullptr) DisposeCIcon(colorIcon);
    colorIcon = nullptr;
    CPane::Dispose();
}

void CIconPane::SetClickCmd(int32_t aCommand) { clickCommand = aCommand; }
int32_t CIconPane::GetClickCmd() { return clickCommand; }

void CIconPane::Draw(Rect*) { DrawIcon(false); }

void CIconPane::DrawIcon(Boolean highlighted) {
    const Rect box{0, 0, kIconSize, kIconSize};
    const ColorsScope colors;
    // CopyBits colours a one-bit image with the port's foreground and background, so these must be
    // black and white for the modes below to work.
    ForeColor(blackColor);
    BackColor(whiteColor);
    if (colorIcon == nullptr) {
        // iconBits lies inside this object, which must not move while its address is in use. The
        // earlier lock state is put back afterwards.
        const Boolean wasLocked = Lock(true);
        // The icon's width is given in 16-bit words, so 2 means 32 pixels.
        CalcMask(iconBits, cIconMaskBits, kIconRowBytes, kIconRowBytes, kIconSize, 2);
        GrafPtr port;
        GetPort(&port);
        const BitMap* dest = GetPortBitMapForCopyBits(reinterpret_cast<CGrafPtr>(port));
        // The mask goes black (inverted look) or white, then the icon is laid over it.
        CopyBits(&cMaskBitMap, dest, &box, &box, highlighted ? srcOr : srcBic, nullptr);
        BitMap iconMap{reinterpret_cast<Ptr>(iconBits), kIconRowBytes, box};
        // Over a whitened mask the icon's black pixels come out black; over a blackened one they
        // turn white and the rest of the shape stays black. Pixels outside the mask are untouched.
        CopyBits(&iconMap, dest, &box, &box, srcXor, nullptr);
        Lock(wasLocked);
        return;
    }
    if (!highlighted) {
        PlotCIcon(&box, colorIcon);
        return;
    }
    // Darkened: every colour of the table halved, the table put back afterwards.
    CTabHandle table = (**colorIcon).iconPMap.pmTable;
    Handle copy = reinterpret_cast<Handle>(table);
    // HandToHand replaces the handle in copy with a duplicate of the table. Without a table or
    // memory for the duplicate, the icon is drawn undarkened.
    if (table == nullptr || HandToHand(&copy) != noErr) {
        PlotCIcon(&box, colorIcon);
        return;
    }
    // ctSize is the number of entries less one, hence the inclusive limit.
    for (int16_t i = 0; i <= (**table).ctSize; ++i) {
        auto& rgb = (**table).ctTable[i].rgb;
        rgb.red = static_cast<uint16_t>(rgb.red / 2);
        rgb.green = static_cast<uint16_t>(rgb.green / 2);
        rgb.blue = static_cast<uint16_t>(rgb.blue / 2);
    }
    PlotCIcon(&box, colorIcon);
    (**colorIcon).iconPMap.pmTable = reinterpret_cast<CTabHandle>(copy);
    // The untouched duplicate is now the icon's table, so the halved original can go.
    DisposeCTable(table);
}

// The highlight changes once per crossing of the icon's edge, not on every poll.
Boolean CIconPane::Track() {
    Prepare();
    DrawIcon(true);
    Boolean inside = true;
    LongRect longFrame;
    GetFrame(&longFrame);
    Rect r;
    LongToQDRect(&longFrame, &r);
    while (StillDown()) {
        Point mouse;
        GetMouse(&mouse);
        const Boolean now = PtInRect(mouse, &r);
        if (now != inside) {
            DrawIcon(now);
            inside = now;
        }
    }
    // A release outside needs no redraw, because crossing the edge already restored the normal
    // look.
    if (inside) DrawIcon(false);
    return inside;
}

void CIconPane::DoClick(Point, int16_t, int32_t) {
    // Only a release inside the icon sends the command, and a pane without a supervisor still
    // tracks the mouse.
    if (Track() && supervisor != nullptr) supervisor->DoCommand(GetClickCmd());
}
