// framework/dialogs/CIntegerText.cpp
#include "framework/dialogs/CIntegerText.h"

#include <cstring>

#include "framework/views/ViewTemplate.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/utilities/NumberStrings.h"
#include "toolbox/utilities/SANE.h"

// Keeps a whole number as the text of a dialog field and turns it back into an int32_t on demand.
// Text goes through the SANE decimal record in both directions, so parsing and formatting share
// one number format. ConvertToInteger decides whether the text is an integer at all, and Validate
// adds the range test and the alert. SetIntValue writes the text first and then relies on Validate
// to accept it or not. An initialiser must run before any of these, since the bounds, the default
// and the required flag come from there.
DEFINE_CLASS_INFO(CIntegerText, CDialogText)

namespace {

// Written as a difference because 2147483648 does not fit in an int, so the minimum has no plain
// int literal.
constexpr int32_t kMinInt = -2147483647 - 1;
constexpr int32_t kMaxInt = 2147483647;

// Joins two 16-bit words, high word first. Both halves are made unsigned before joining, so a low
// word with its top bit set cannot spill ones into the high half: 0xFFFF and 0xFFFB give
// 0xFFFFFFFB, which is -5.
int32_t TemplateLong(const TemplateReader& t, int offset) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(t.Word(offset))) << 16 |
                                static_cast<uint16_t>(t.Word(offset + 2)));
}

}  // namespace

void CIntegerText::IIntegerText(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                                int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                                int16_t aLineWidth) {
    IDialogText(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing, aLineWidth);
    minValue = kMinInt;
    maxValue = kMaxInt;
    defaultValue = 0;
    required = true;
    showRange = false;
}

void CIntegerText::IViewTemp(CView* anEnclosure, CBureaucrat* aSupervisor, Ptr viewData) {
    CDialogText::IViewTemp(anEnclosure, aSupervisor, viewData);
    const TemplateReader t(viewData);
    minValue = TemplateLong(t, kTemplIntegerMin);
    maxValue = TemplateLong(t, kTemplIntegerMax);
    if (minValue == maxValue) {   // equal bounds stand for the whole range
        minValue = kMinInt;
        maxValue = kMaxInt;
    }
    defaultValue = TemplateLong(t, kTemplIntegerDefault);
    showRange = t.Word(kTemplIntegerShowRange) != 0;
}

// Expects minimum <= maximum, as Validate would otherwise refuse every number. Equal bounds are
// taken literally here, so (5, 5) admits just 5, unlike equal bounds in a template. The text
// already in the field is not checked again.
void CIntegerText::SpecifyRange(int32_t minimum, int32_t maximum) {
    minValue = minimum;
    maxValue = maximum;
    showRange = !(minimum == kMinInt && maximum == kMaxInt);
}

// The value should lie within the bounds, because Validate applies them to the default of an empty
// field too.
void CIntegerText::SpecifyDefaultValue(int32_t value) {
    defaultValue = value;
    required = false;
}

void CIntegerText::ConvertToInteger(int32_t* value, Boolean* valid) {
    Str255 text;
    GetTextString(text);
    if (text[0] == 0) {
        *valid = !required;
        *value = defaultValue;
        return;
    }
    // A Pascal string holds at most 255 characters, so 256 bytes always leave room for the
    // terminator that str2dec needs.
    char scanned[256];
    std::memcpy(scanned, text + 1, text[0]);
    scanned[text[0]] = '\0';
    int16_t next = 0;
    int16_t validPrefix = 0;
    decimal d{};
    str2dec(scanned, &next, &d, &validPrefix);
    *valid = false;
    // The whole text must be used up, so "12x" fails with next at 2 of 3. A negative exponent
    // means decimals: "7.5" is read as digits 75 with exponent -1.
    if (!validPrefix || next < text[0] || d.exp < 0) return;
    const double n = dec2num(&d);
    // The negated form also rejects a NaN, and the test must precede the cast, which is undefined
    // for a double outside the int32_t range.
    if (!(n >= static_cast<double>(kMinInt) && n <= static_cast<double>(kMaxInt))) return;
    *value = static_cast<int32_t>(n);
    *valid = true;
}

Boolean CIntegerText::Validate() {
    if (!CDialogText::Validate()) return false;
    int32_t value = 0;
    Boolean valid = false;
    ConvertToInteger(&value, &valid);
    // Conversion knows nothing of the bounds: with a range of 0 to 100, "101" converts and is
    // refused here.
    if (valid && (value < minValue || value > maxValue)) valid = false;
    if (valid) return true;
    int16_t message = kMsgNotAnInteger;
    // With showRange set the range message is used for text that is no number as well, not just
    // for a number outside the bounds.
    if (showRange) {
        Str255 low, high;
        NumToString(minValue, low);
        NumToString(maxValue, high);
        ParamText(nullptr, low, high, nullptr);
        message = kMsgOutOfRange;
    }
    ReportInvalidText(message);
    return false;
}

// Validate reads the field itself, so the new text has to go in before the check; the old text is
// kept to undo that.
void CIntegerText::SetIntValue(int32_t value) {
    Str255 saved;
    GetTextString(saved);
    decform form{FIXEDDECIMAL, 0, 0};
    decimal d{};
    num2dec(&form, static_cast<double>(value), &d);
    char digits[kDecStrLen + 1];
    dec2str(&form, &d, digits);
    Str255 text;
    const size_t length = std::strlen(digits);
    text[0] = static_cast<unsigned char>(length);
    std::memcpy(text + 1, digits, length);
    SetTextString(text);
    if (!Validate()) SetTextString(saved);
}

int32_t CIntegerText::GetIntValue() {
    int32_t value = 0;
    Boolean valid = false;
    ConvertToInteger(&value, &valid);
    return value;
}
