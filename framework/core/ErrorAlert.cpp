// framework/core/ErrorAlert.cpp
#include "framework/core/ErrorAlert.h"

#include <cstdio>
#include <cstring>

#include "framework/core/AppHooks.h"
#include "framework/core/CError.h"
#include "framework/core/Failure.h"
#include "framework/core/ToolboxUtils.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

// Turns an error number and a packed message into a stop alert, after dropping the two silent
// codes. ErrorAlert gets its wording from GetErrorText, which tries ever more general string
// resources, and passes it with the decimal number to the alert as parameters. The alert's own
// resources are checked before it is shown, since a failure report cannot rely on them being
// there.
void ReportFailure(int16_t error, int32_t message) {
    if (error == kSilentCancel || error == kSilentAbort) return;
    ErrorAlert(error, message);
}

bool CopyStringResource(Handle h, Str255 text) {
    text[0] = 0;
    if (h == nullptr || *h == nullptr) return false;
    Size size = GetHandleSize(h);
    if (size < 1) return false;
    const unsigned char* data = reinterpret_cast<const unsigned char*>(*h);
    Size length = data[0];
    // With 10 bytes in the handle and a length byte of 20, 9 characters are copied.
    if (length > size - 1) length = size - 1;   // a damaged resource is cut at its end
    text[0] = static_cast<unsigned char>(length);
    std::memcpy(text + 1, data + 1, static_cast<size_t>(length));
    return true;
}

void ErrorNumberText(int32_t error, Str255 text) {
    char digits[16];
    // The longest 32-bit result, -2147483648, has 11 characters and fits the buffer.
    int n = std::snprintf(digits, sizeof digits, "%d", static_cast<int>(error));
    text[0] = static_cast<unsigned char>(n);
    std::memcpy(text + 1, digits, static_cast<size_t>(n));
}

void GetErrorText(int16_t error, int32_t message, Str255 text) {
    text[0] = 0;
    // Message 0x00020005 means string 5 of list 2, which is 'STR#' 1026. The index is signed, so a
    // low word of 0x8000 or more counts as negative and skips the list.
    int16_t index = static_cast<int16_t>(message & 0xFFFF);
    uint16_t list = static_cast<uint16_t>((static_cast<uint32_t>(message) >> 16) & 0xFFFF);
    if (index > 0) {
        int32_t listID = list == 0 ? kMessageListGeneral : kMessageListBase + list;
        // 1024 plus a 16-bit list number can exceed the largest resource id, and the cast would
        // then wrap to some other list.
        if (listID <= 32767) GetIndString(text, static_cast<int16_t>(listID), index);
    }
    if (text[0] != 0) return;
    // A failed copy leaves text empty and falls through to the general string; an 'Estr' that
    // exists but is empty still ends the search.
    if (CopyStringResource(GetResource('Estr', error), text)) return;
    CopyStringResource(reinterpret_cast<Handle>(GetString(kErrorTextFallback)), text);
}

void ErrorAlert(int16_t error, int32_t message) {
    Str255 text;
    GetErrorText(error, message, text);
    Str255 number;
    ErrorNumberText(error, number);
    static const unsigned char kEmpty[1] = {0};
    // The alert's item text shows these where it has ^0 and ^1.
    ParamText(text, number, kEmpty, kEmpty);

    int16_t alertID = (AppGetPhase() == 1) ? kErrorAlertInLoop
                                                                       : kErrorAlertOutsideLoop;
    // Without its alert the program cannot report at all.
    Handle alrt = GetResource('ALRT', alertID);
    // The item list id is read at bytes 8 and 9, so a shorter handle counts as missing.
    bool present = alrt != nullptr && *alrt != nullptr && GetHandleSize(alrt) >= 12;
    if (present) {
        int16_t itemsID;
        std::memcpy(&itemsID, *alrt + 8, sizeof itemsID);   // item list id at offset 8
        present = GetResource('DITL', itemsID) != nullptr;
    }
    if (!present) {
        if (gError != nullptr) gError->MissingResources();
        EndProgram();
    }
    PositionDialog('ALRT', alertID);
    StopAlert(alertID, nullptr);
}
