// model/blocktypes/ModelError.cpp
#include "model/blocktypes/ModelError.h"

#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/resources/Resources.h"

namespace {
// Fetches the numbered message, falls back to a fixed text when it comes back empty, and shows it
// with the caller's extra text.
constexpr unsigned char kInternalProblem[] = "\x20" "Error failed.  Internal Problem.";
}

void error(int16_t number, ConstStr255Param text, Boolean /*speak*/) {
    if (number == 0 && (text == nullptr || text[0] == 0))
        return;
    Str255 message;
    message[0] = 0;
    if (number != 0) {
        GetIndString(message, kErrorMessageList, number);
        // The copy includes the length byte: 0x20 is 32 characters, so 33 bytes move.
        if (message[0] == 0)
            for (int i = 0; i <= kInternalProblem[0]; ++i)
                message[i] = kInternalProblem[i];
    }
    static const unsigned char kEmpty[1] = {0};
    ParamText(message, text != nullptr ? text : kEmpty, kEmpty, kEmpty);
    NoteAlert(kProgramErrorAlert, nullptr);
}
