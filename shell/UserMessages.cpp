// shell/UserMessages.cpp
#include "shell/UserMessages.h"

#include <cstdio>

#include "shell/ErrorAlert.h"
#include "shell/ErrorState.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

namespace {

// Tells the user about file errors and passes other text to speech or the error alert. IOError
// looks its code up in a table where several codes share one description, fills in the alert's
// texts and hands the code back, so a caller can report and return in one step.
struct FileErrorText {
    OSErr code;
    int16_t item;
};
constexpr FileErrorText kFileErrorTexts[] = {
    {-43, 19},                                                          // file not found
    {-35, 20}, {-36, 20}, {-37, 20}, {-38, 20}, {-39, 20}, {-51, 20}, {-53, 20},   // disk, I/O
    {-33, 21}, {-34, 21},                                               // full
    {-44, 22}, {-45, 22}, {-46, 22}, {-61, 22},                         // locked
};

}  // namespace

int16_t IOErrorDescriptionItem(OSErr code) {
    for (const FileErrorText& t : kFileErrorTexts)
        if (t.code == code) return t.item;
    return 0;
}

OSErr IOError(OSErr code) {
    if (code == 0) return code;
    Str255 description;
    // Stays an empty Pascal string for a code that is not in the table; the alert then shows only
    // the number.
    description[0] = 0;
    if (int16_t item = IOErrorDescriptionItem(code)) GetIndString(description, kFileErrorList, item);
    Str255 number;
    // The characters start at byte 1 and the length goes into byte 0: for -43 the text is "I/O
    // Error -43" with length 13.
    int n = std::snprintf(reinterpret_cast<char*>(number + 1), 255, "I/O Error %d", static_cast<int>(code));
    number[0] = static_cast<unsigned char>(n);
    static const unsigned char kEmpty[1] = {0};
    ParamText(description, kEmpty, number, kEmpty);
    InitCursor();
    NoteAlert(kProgramErrorAlert, nullptr);
    return code;
}

void speak(ConstStr255Param text) {
    InitCursor();
    if (gSpeechAvailable)
        sayIt(text);
    else
        error(0, text, false);
}

void sayIt(ConstStr255Param) {}
void NotifyKorvanUser() {}
void makeOK() {}
