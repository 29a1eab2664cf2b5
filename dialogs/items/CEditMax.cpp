// dialogs/items/CEditMax.cpp
#include "dialogs/items/CEditMax.h"

#include <algorithm>
#include <cstring>

#include "blockcall/NumberFormat.h"
#include "dialogs/items/CSliderPane.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/textedit/TextEdit.h"

// Lets the user type one number for a slider and hands it back once. SetValue fills the box and
// arms it by clearing accepted; Return, Enter, Tab or losing the keyboard then leads to accept,
// which passes a value to the supervising slider's Adapt. Only another SetValue arms it again.
DEFINE_CLASS_INFO(CEditMax, CEditText)

namespace {
constexpr unsigned char kReturn = 0x0D;
constexpr unsigned char kEnter = 0x03;
constexpr unsigned char kTab = 0x09;
constexpr int16_t kEditTextSize = 9;
}  // namespace

void CEditMax::IEditMax(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                        int16_t aHEncl, int16_t aVEncl, int16_t) {
    IEditText(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, sizFIXEDLEFT, sizFIXEDTOP, -1);
    SetFontNumber(systemFont);
    SetFontSize(kEditTextSize);
    SetAlignment(teFlushLeft);
    givenValue = 0.0;
    typed = false;
    // Starts as already accepted, so leaving the box before the first SetValue sends the slider
    // nothing.
    accepted = true;
    accepting = false;
}

void CEditMax::Resize(int16_t aWidth, int16_t aHeight) {
    const Rect delta{0, 0, static_cast<int16_t>(aHeight - height), static_cast<int16_t>(aWidth - width)};
    ChangeSize(&delta, false);
}

void CEditMax::SetValue(double value, Boolean) {
    // The full double is kept: accepting untouched text returns this number, not a reading of its
    // formatted digits.
    givenValue = value;
    Str255 text;
    myFormatter(value, 0, text, nullptr, 0, 0);
    SetTextString(text);
    SelectAll(false);
    typed = false;
    accepted = false;
}

void CEditMax::accept(int16_t how, int16_t key) {
    if (accepting || accepted) return;   // a second accept while the first runs does nothing
    accepting = true;
    // Set before Adapt runs, so if that takes the keyboard away, BecomeGopher finds nothing left
    // to accept.
    accepted = true;
    double value = givenValue;
    if (typed) {
        Handle h = GetTextHandle();
        Str255 text{};
        // A Str255 holds 255 characters after its length byte, so a text of 300 is cut to 255.
        const Size n = h != nullptr ? std::min<Size>(GetHandleSize(h), 255) : 0;
        text[0] = static_cast<unsigned char>(n);
        if (n > 0) std::memcpy(text + 1, *h, static_cast<size_t>(n));
        testNoValueAndConvert(text, &value, nullptr);
    }
    if (CSliderPane* slider = member(supervisor, CSliderPane) ? static_cast<CSliderPane*>(supervisor) : nullptr)
        slider->Adapt(value, how, key);
    accepting = false;
}

void CEditMax::TypeChar(unsigned char theChar, int16_t modifiers) {
    typed = true;
    CEditText::TypeChar(theChar, modifiers);
}

void CEditMax::DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    if (theChar == kReturn || theChar == kEnter) accept(0, 0);
    else if (theChar == kTab) accept(2, 0);
    else CEditText::DoKeyDown(theChar, keyCode, macEvent);
}

Boolean CEditMax::BecomeGopher(Boolean becoming) {
    // After Return, accepted is already set, so leaving the box does not send the number twice.
    if (!becoming && !accepted) accept(0, 0);
    return CEditText::BecomeGopher(becoming);
}
