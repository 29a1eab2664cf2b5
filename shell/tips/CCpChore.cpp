// shell/tips/CCpChore.cpp
#include "shell/tips/CCpChore.h"

#include <algorithm>
#include <cstring>

#include "framework/app/CApplication.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "shell/host/FrameWindow.h"
#include "shell/host/SystemColors.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/windows/Windows.h"

// Turns repeated requests for a tip into a small window that opens, stays and closes with them.
// MakeCaption records a request: it compares the mouse with lastMouse, moves restCount up or down,
// stores text and position, and raises wanted. Perform acts on that at timed passes and lowers
// wanted again, so a shown caption lasts only while a new request arrives before the next acting
// pass. The window and the chore point at each other, and CloseCaption cuts both links before it
// disposes of the window.
CCpChore* gCpChore = nullptr;
Boolean gCaptionErased = false;

namespace {

// The caption window belongs to no document: the application is its supervisor, so it
// neither activates a director nor draws a document's panes; it draws its caption.
class CCaptionWindow : public CWindow {
    DECLARE_CLASS_INFO(CCaptionWindow)
public:
    void Activate() override { CView::Activate(); }
    void Deactivate() override { CView::Deactivate(); }
    // Hides and no more, because the chore still holds the window in captionWindow and disposes of
    // it in CloseCaption.
    void Close() override { Hide(); }
    void Update() override {
        GrafPtr saved;
        GetPort(&saved);
        Prepare();
        BeginUpdate(reinterpret_cast<WindowPtr>(macPort));
        if (chore != nullptr) chore->DrawCaption();
        EndUpdate(reinterpret_cast<WindowPtr>(macPort));
        MacSetPort(saved);
        ForceNextPrepare();
    }

    CCpChore* chore = nullptr;
};

constexpr int16_t kApplFont = 1;
constexpr int16_t kBigCaptionHeight = 20;
constexpr int16_t kBigTextSize = 18;
constexpr int16_t kTextSize = 12;
constexpr int16_t kBelowMouse = 20;
constexpr Rect kCaptionSizeRect = {0, 0, 400, 400};
// While a caption is asked for or shown, the loop comes back this often, so that the
// panes' cursor adjustment counts the mouse's rest.
constexpr int32_t kPendingSleep = 6;

// The tick count is past `tick`, across the counter's wrap.
bool Past(uint32_t now, uint32_t tick) { return static_cast<int32_t>(now - tick) > 0; }

// GetMouse answers in the current port's coordinates, so the window manager's port, whose
// coordinates are global, is made current for the call and the old one put back.
Point GlobalMouse() {
    GrafPtr saved;
    GetPort(&saved);
    GrafPtr screen;
    GetWMgrPort(&screen);
    MacSetPort(screen);
    Point where;
    GetMouse(&where);
    MacSetPort(saved);
    return where;
}

// The frontmost window other than the floating ones (the Tools window, the tip itself)
// is a modal dialog.
bool ModalInFront() {
    // The first visible window that does not float decides; a modal one further back is not looked
    // for. A window without a CWindow counts as not modal.
    for (auto w = reinterpret_cast<WindowPeek>(FrontWindow()); w != nullptr; w = w->nextWindow) {
        if (!w->visible) continue;
        CWindow* window = CWindow::FromMacWindow(reinterpret_cast<WindowPtr>(w));
        if (window != nullptr && window->IsFloating()) continue;
        return window != nullptr && window->IsModal();
    }
    return false;
}

bool OneBitScreen() {
    GDHandle device = GetMainDevice();
    return device != nullptr && (**(**device).gdPMap).pixelSize == 1;
}

}  // namespace

DEFINE_CLASS_INFO(CCpChore, CChore)
DEFINE_CLASS_INFO(CCaptionWindow, CWindow)

void CancelToolTip() {
    if (gCpChore != nullptr) gCpChore->CancelCaption();
}

void AskForToolTip(int16_t listID, int16_t index, int32_t key, ConstStr255Param text) {
    if (gCpChore != nullptr) gCpChore->MakeCaption(listID, index, key, text);
}

int16_t CaptionTextSize(int32_t captionHeight) { return captionHeight > kBigCaptionHeight ? kBigTextSize : kTextSize; }

// Has to run before any other method, Dispose included, since captionWindow and restCount hold no
// defined value until then.
void CCpChore::ICpChore() {
    wanted = false;
    captionText[0] = 0;
    strListID = 0;
    strIndex = 0;
    key = 0;
    restCount = 0;
    captionWindow = nullptr;
    lastMouse = Point{0, 0};
    nextTick = TickCount();
}

void CCpChore::Dispose() {
    if (captionWindow != nullptr) CloseCaption();
    if (gCpChore == this) gCpChore = nullptr;
    CChore::Dispose();
}

void CCpChore::MakeCaption(int16_t listID, int16_t index, int32_t aKey, ConstStr255Param text) {
    const Point mouse = GlobalMouse();
    // A moved mouse costs one rest, and the request is dropped with wanted left as it was. Once a
    // caption is shown, movement no longer counts against it.
    if ((mouse.h != lastMouse.h || mouse.v != lastMouse.v) && captionWindow == nullptr) {
        if (restCount > 0) --restCount;
        lastMouse = mouse;
        return;
    }
    if (restCount < kCaptionMaxRests) ++restCount;
    // Text and position are taken only when the list, index or key changes, so repeated requests
    // do not drag the caption along. A shown caption closes here but restCount stays, so the new
    // one can open at the next acting pass.
    if (listID != strListID || index != strIndex || aKey != key) {
        if (captionWindow != nullptr) CloseCaption();
        strListID = listID;
        strIndex = index;
        key = aKey;
        captionH = mouse.h;
        captionV = static_cast<int16_t>(mouse.v + kBelowMouse);
        // The first byte is the length: "Tank" copies 5 bytes, the length 4 and four letters.
        if (text != nullptr)
            std::memcpy(captionText, text, text[0] + 1u);
        else if (index < 1)
            captionText[0] = 0;
        else
            GetIndString(captionText, listID, index);
    }
    wanted = true;
}

// restCount is kept, so a renewed request can open as soon as the wait is over. After a cancel at
// tick 1000, nextTick is 1030 and the first pass that acts comes at 1031.
void CCpChore::CancelCaption() {
    wanted = false;
    nextTick = TickCount() + kCaptionDelay;
    if (captionWindow != nullptr) CloseCaption();
}

void CCpChore::Perform(int32_t* maxSleep) {
    // While a modal dialog is in front no tip of the windows behind it shows.
    if (ModalInFront()) {
        // The rests are cleared too, so once the dialog goes the mouse must earn all five again.
        wanted = false;
        restCount = 0;
        if (captionWindow != nullptr) CloseCaption();
        return;
    }
    const uint32_t now = TickCount();
    if (!Past(now, nextTick)) {
        // The sleep is only ever shortened. With nextTick 1030 and now 1010 it becomes at most 21,
        // which ends at 1031, the first tick that Past accepts.
        if (wanted || captionWindow != nullptr || restCount > 0)
            *maxSleep = std::min<int32_t>(*maxSleep, static_cast<int32_t>(nextTick - now) + 1);
        return;
    }
    if (!wanted || captionText[0] == 0) {
        key = 0;
        strListID = 0;
        strIndex = 0;
        if (captionWindow != nullptr) CloseCaption();
        if (restCount > 0 && captionWindow == nullptr) --restCount;
    } else if (captionWindow == nullptr && restCount > kCaptionRests) {
        // With a steady request, restCount passes 1 to 4 with nothing shown; 5 is the first value
        // above kCaptionRests.
        OpenCaption();
    }
    wanted = false;
    const bool idle = captionWindow == nullptr && restCount <= 0;
    nextTick = idle ? now + kCaptionDelay : now;
    *maxSleep = std::min<int32_t>(*maxSleep, idle ? static_cast<int32_t>(kCaptionDelay) : kPendingSleep);
}

void CCpChore::OpenCaption() {
    if (gDesktop == nullptr) return;
    auto* window = new CCaptionWindow;
    window->chore = this;
    window->IWindow(kCaptionWIND, true, gDesktop, nullptr);
    window->supervisor = gApplication;
    window->SetSizeRect(&kCaptionSizeRect);
    // Set before DrawCaption is called, which returns at once while this is null.
    captionWindow = window;

    window->Prepare();
    TextFont(kApplFont);
    TextFace(normal);
    TextSize(kTextSize);
    const int32_t height = WindowsSystemMetric(kSmallCaptionHeightMetric);
    textSize = CaptionTextSize(height);
    TextSize(textSize);
    window->Move(captionH, captionV);
    // Measured in the font and size that DrawCaption uses, with 2 pixels on either side: a text 30
    // wide gives a window 34 wide.
    window->ChangeSize(static_cast<int16_t>(StringWidth(captionText) + 4), static_cast<int16_t>(height));
    window->Select();
    window->Prepare();
    DrawCaption();
    const Rect all = window->GetMacPort()->portRect;
    // The caption has just been drawn directly, so its area is taken out of the pending update and
    // not drawn a second time.
    ValidRect(&all);
}

// Draws into the current port without setting it, so OpenCaption and the window's Update call
// Prepare first.
void CCpChore::DrawCaption() {
    if (captionWindow == nullptr) return;
    GrafPtr port = captionWindow->GetMacPort();
    const Rect all = port->portRect;
    static constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
    static constexpr RGBColor kBlack{0, 0, 0};
    RGBColor fill = kWhite;
    if (!OneBitScreen()) ToolTipColor(&fill);
    TextFont(kApplFont);
    TextFace(normal);
    TextSize(textSize);
    RGBBackColor(&kWhite);
    RGBForeColor(&fill);
    PaintRect(&all);
    RGBForeColor(&kBlack);
    MoveTo(2, textSize);
    DrawString(captionText);
}

// Uses captionWindow unchecked, so callers test it first. It is cleared before Dispose so that a
// DrawCaption during the disposal finds no window.
void CCpChore::CloseCaption() {
    CWindow* window = captionWindow;
    captionWindow = nullptr;
    gCaptionErased = true;
    static_cast<CCaptionWindow*>(window)->chore = nullptr;
    window->Dispose();
}
