// plot/pane/CPlotEditBox.cpp
#include "plot/pane/CPlotEditBox.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "dialogs/datatables/CPanoramaPlus.h"
#include "toolbox/memory/Memory.h"

// Typed keys go either to the base editor or, for Return, Enter, Tab and the arrows, to accept,
// which hands the text to the owning pane. In number mode the pane's Adapt gets a parsed value,
// otherwise newLabel gets the text itself. IPlotEditBox must run first, as accept calls the pane
// without checking it.
DEFINE_CLASS_INFO(CPlotEditBox, CEditText)

namespace {

constexpr unsigned char kReturn = 13, kEnter = 3, kTab = 9;
constexpr unsigned char kLeftArrow = 28, kRightArrow = 29, kUpArrow = 30, kDownArrow = 31;

}  // namespace

void CPlotEditBox::IPlotEditBox(CView* anEnclosure, CPanoramaPlus* aPane, int16_t aWidth, int16_t aHeight) {
    IEditText(anEnclosure, aPane, aWidth, aHeight, 0, 0, sizFIXEDLEFT, sizFIXEDTOP, -1);
    pane = aPane;
    numberMode = true;
    maxLength = 255;
}

void CPlotEditBox::DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    switch (theChar) {
    case kReturn:
    case kEnter: accept(false, 0); return;
    case kTab: accept(true, 0); return;
    case kLeftArrow: accept(true, kEditKeyLeft); return;
    case kRightArrow: accept(true, kEditKeyRight); return;
    case kDownArrow: accept(true, kEditKeyDown); return;
    case kUpArrow: accept(true, kEditKeyUp); return;
    default: break;
    }
    Str255 text;
    GetString(text);
    // Characters below 32, such as backspace, still pass, so a full text can be edited.
    if (theChar >= 32 && text[0] >= maxLength) return;   // the limit holds typed characters back
    CEditText::DoKeyDown(theChar, keyCode, macEvent);
}

void CPlotEditBox::GetString(Str255 text) {
    Handle h = GetTextHandle();
    // A Pascal string has one length byte, so longer text is cut at 255; without a handle the
    // result is empty.
    const int32_t n = h != nullptr ? std::min<int32_t>(GetHandleSize(h), 255) : 0;
    if (n > 0) std::memcpy(text + 1, *h, static_cast<size_t>(n));
    text[0] = static_cast<unsigned char>(n);
}

void CPlotEditBox::SetString(ConstStr255Param text) { SetTextString(text); }

void CPlotEditBox::SetValue(double value) {
    char buf[64];
    // Ten significant digits are kept, so 1/3 becomes 0.3333333333 and that is what an unchanged
    // edit hands back.
    std::snprintf(buf, sizeof buf, "%.10g", value);
    Str255 text;
    text[0] = static_cast<unsigned char>(std::strlen(buf));
    std::memcpy(text + 1, buf, text[0]);
    SetTextString(text);
}

void CPlotEditBox::accept(Boolean keepEditing, int16_t key) {
    Str255 text;
    GetString(text);
    if (!numberMode) {
        pane->newLabel(text, keepEditing, key);
        return;
    }
    // A blank or unreadable value is no number.
    std::string s(reinterpret_cast<const char*>(text + 1), text[0]);
    char* end = nullptr;
    double value = std::numeric_limits<double>::quiet_NaN();
    const double read = std::strtod(s.c_str(), &end);
    // strtod leaves end at the start when it reads no number. Trailing spaces are allowed, so "12
    // " gives 12 while "12a" gives NaN.
    if (end != s.c_str()) {
        while (*end == ' ') ++end;
        if (*end == '\0') value = read;
    }
    pane->Adapt(value, keepEditing, key);
}
