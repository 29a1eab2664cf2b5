// framework/dialogs/CDialogText.cpp
#include "framework/dialogs/CDialogText.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/menus/CBartender.h"
#include "framework/text/CTextEditTask.h"
#include "framework/views/CPaneBorder.h"
#include "framework/views/ViewTemplate.h"
#include "framework/windows/CWindow.h"
#include "framework/core/ToolboxUtils.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/dialogs/ParamTexts.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/utilities/NumberStrings.h"

DEFINE_CLASS_INFO(CDialogText, CEditText)

namespace {

constexpr unsigned char kDialogTextEnterChar = 3;
constexpr unsigned char kDialogTextTabChar = 9;
constexpr unsigned char kDialogTextReturnChar = 13;
constexpr unsigned char kEscapeChar = 27;
constexpr Byte kDialogTextEscapeKeyCode = 0x35;
constexpr int32_t kNoLengthLimit = 2147483647;
constexpr int16_t kEditMenu = 7;   // enabled while a field of a modal dialog has the focus

}  // namespace

void CDialogText::IDialogText(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                              int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                              int16_t aLineWidth) {
    IEditText(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing, aLineWidth);
    required = false;
    maxValidLength = kNoLengthLimit;
    stylable = false;
    validateOnResign = true;
    displayOnly = false;
    IDialogTextX();
}

void CDialogText::IViewTemp(CView* anEnclosure, CBureaucrat* aSupervisor, Ptr viewData) {
    CEditText::IViewTemp(anEnclosure, aSupervisor, viewData);
    const TemplateReader t(viewData);
    required = t.Word(kTemplDialogTextRequired) != 0;
    maxValidLength = static_cast<int32_t>(static_cast<uint16_t>(t.Word(kTemplDialogTextMaxLength)) << 16 |
                                          static_cast<uint16_t>(t.Word(kTemplDialogTextMaxLength + 2)));
    validateOnResign = t.Word(kTemplDialogTextValidateOnResign) != 0;
    IDialogTextX();
}

void CDialogText::IDialogTextX() {
    // A field comes up inactive: it shows its caret or selection only while it takes the
    // keys, so a window coming to the front shows one caret, not one per field.
    active = false;
    MakeBorder();
    SetWholeLines(false);
}

void CDialogText::MakeBorder() {
    CPaneBorder* frame = new CPaneBorder;
    frame->IPaneBorder(kBorderFrame, this);
    const Rect margin = {-2, -2, 2, 2};   // top, left, bottom, right
    frame->SetMargin(&margin);
    frame->SetInset();
    SetBorder(frame);
}

void CDialogText::SetConstraints(Boolean isRequired, int32_t maxLength) {
    required = isRequired;
    maxValidLength = maxLength;
}

void CDialogText::GetTextString(Str255 text) {
    text[0] = 0;
    if (macTE == nullptr) return;
    const int32_t length = std::min<int32_t>(GetLength(), 255);
    Handle h = GetTextHandle();
    if (h == nullptr || *h == nullptr) return;
    std::memcpy(text + 1, *h, static_cast<size_t>(length));
    text[0] = static_cast<unsigned char>(length);
}

void CDialogText::MakeDisplayOnly(Boolean isDisplayOnly) {
    displayOnly = isDisplayOnly;
    CPaneBorder* frame = border;
    if (scrollPane != nullptr) {
        if (CPane* scroller = dynamic_cast<CPane*>(scrollPane)) frame = scroller->GetBorder();
    }
    if (frame != nullptr) frame->SetPattern(isDisplayOnly ? &gCarbonGray : &gCarbonBlack);
    Specify(!isDisplayOnly, true, false);
}

// --- Validation ----------------------------------------------------------------------------

Boolean CDialogText::Validate() {
    const int32_t length = GetLength();
    if (required && length == 0) {
        ReportInvalidText(kMsgFieldRequired);
        return false;
    }
    if (length > maxValidLength) {
        Str255 limit;
        NumToString(maxValidLength, limit);
        ParamText(nullptr, limit, nullptr, nullptr);
        ReportInvalidText(kMsgFieldTooLong);
        return false;
    }
    return true;
}

void CDialogText::ReportInvalidText(int16_t message) {
    SelectAll(true);
    Str255 text;
    GetIndString(text, kInvalidTextStrings, message);
    // The alert puts the message in place of ^0 in one pass, so the ^1 and ^2 that the
    // message itself holds are put in here, from the parameters the caller set.
    const std::string expanded =
        dialogs::SubstituteParamText(std::string(reinterpret_cast<const char*>(text + 1), text[0]));
    text[0] = static_cast<unsigned char>(std::min<size_t>(expanded.size(), 255));
    std::memcpy(text + 1, expanded.data(), text[0]);
    ParamText(text, nullptr, nullptr, nullptr);   // parameters 1 to 3 stay as the caller set them
    PositionDialog('ALRT', kInvalidTextAlert);
    InitCursor();
    Alert(kInvalidTextAlert, nullptr);
}

// --- Keys and focus ------------------------------------------------------------------------

void CDialogText::DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    const bool forDialog = theChar == kDialogTextEnterChar || theChar == kDialogTextTabChar || theChar == kDialogTextReturnChar ||
                           (theChar == kEscapeChar && keyCode == kDialogTextEscapeKeyCode);
    if (forDialog && supervisor != nullptr) {
        supervisor->DoKeyDown(theChar, keyCode, macEvent);
        return;
    }
    CAbstractText::DoKeyDown(theChar, keyCode, macEvent);
    if (member(typingTask, CTextEditTask) && static_cast<CTextEditTask*>(typingTask)->CanStillType()) {
        int16_t id = static_cast<int16_t>(viewID);
        BroadcastChange(kDialogTextTyping, &id);
    }
}

Boolean CDialogText::BecomeGopher(Boolean becoming) {
    CView* window = GetTCLWindow();
    const bool windowShown = window != nullptr && window->IsVisible();
    if (!becoming && windowShown && validateOnResign && IsActive() && !Validate()) return false;
    if (!CAbstractText::BecomeGopher(becoming)) return false;
    // The host keeps no text focus of its own: keys reach the gopher through the event
    // loop, so there is nothing to keep in step here.
    if (windowShown && member(window, CWindow) && static_cast<CWindow*>(window)->IsModal() && gBartender != nullptr) {
        if (becoming)
            gBartender->EnableMenu(kEditMenu);
        else
            gBartender->DisableMenu(kEditMenu);
    }
    return true;
}
