// framework/dialogs/OverloadedItems.cpp
// The "@" item language of resource-built dialogs: after the "@", "#min#max" is an integer
// field, "!max" (or "!!max", required) a text field with a length limit, "RadioGroupPane"
// a radio group pane, and "$class$TYPE$id" a view from a template resource.
#include <cstring>

#include "framework/dialogs/CDLOGDialog.h"
#include "toolbox/text/TextUtils.h"
#include "toolbox/utilities/NumberStrings.h"

namespace {

constexpr int32_t kOverloadedItemsMinInt = -2147483647 - 1;
constexpr int32_t kOverloadedItemsMaxInt = 2147483647;
const unsigned char kRadioGroupName[] = "\x0eRadioGroupPane";   // length-prefixed

// Collects characters from position `at` (1-based) up to the delimiter or the end; `at`
// is left on the delimiter, or on the last character when the end was reached.
void Scan(ConstStr255Param text, int& at, unsigned char delimiter, Str255 part, bool stopAtSpace = false) {
    part[0] = 0;
    const int n = text[0];
    while (at <= n && text[at] != delimiter && !(stopAtSpace && text[at] == ' ')) part[++part[0]] = text[at++];
    if (at > n) at = n;
}

bool ScanNumber(ConstStr255Param text, int& at, unsigned char delimiter, int32_t* number) {
    Str255 part;
    Scan(text, at, delimiter, part);
    if (part[0] == 0) return false;
    StringToNum(part, number);
    return true;
}

}  // namespace

OverloadedForm ParseOverloadedItem(ConstStr255Param text, Boolean exactType) {
    OverloadedForm form;
    const int n = text[0];
    if (n == 0) return form;
    if (text[1] == '#') {
        form.kind = OverloadedForm::kInteger;
        form.minimum = kOverloadedItemsMinInt;
        form.maximum = kOverloadedItemsMaxInt;
        int at = 2;
        ScanNumber(text, at, '#', &form.minimum);
        if (at < n && text[at] == '#') {
            ++at;
            ScanNumber(text, at, '#', &form.maximum);
        }
    } else if (text[1] == '!') {
        form.kind = OverloadedForm::kText;
        form.required = n >= 2 && text[2] == '!';
        int at = form.required ? 3 : 2;
        form.maximum = kOverloadedItemsMaxInt;
        ScanNumber(text, at, '!', &form.maximum);
    } else if (EqualString(text, kRadioGroupName, false, false)) {
        form.kind = OverloadedForm::kRadioGroup;
    } else if (text[1] == '$') {
        int at = 2;
        Str255 className, type, id;
        Scan(text, at, '$', className);
        if (at >= n || text[at] != '$') return form;
        ++at;
        Scan(text, at, '$', type);
        if (at >= n || text[at] != '$') return form;
        ++at;
        Scan(text, at, '$', id, true);
        if (className[0] == 0 || type[0] == 0 || id[0] == 0) return form;
        if (exactType && type[0] != 4) return form;
        unsigned char four[4] = {' ', ' ', ' ', ' '};
        std::memcpy(four, type + 1, type[0] < 4 ? type[0] : 4);
        form.kind = OverloadedForm::kTemplate;
        std::memcpy(form.className, className, className[0] + 1u);
        form.templateType = static_cast<ResType>(four[0]) << 24 | static_cast<ResType>(four[1]) << 16 |
                            static_cast<ResType>(four[2]) << 8 | four[3];
        int32_t number = 0;
        StringToNum(id, &number);
        form.templateID = static_cast<int16_t>(number);
    }
    return form;
}
