// framework/core/CError.cpp
#include "framework/core/CError.h"

#include "framework/core/AppHooks.h"
#include "framework/core/ErrorAlert.h"
#include "framework/core/Failure.h"
#include "framework/core/MenuBarAccess.h"
#include "framework/core/ToolboxUtils.h"
#include "toolbox/dialogs/AlertPresenter.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

// Turns error numbers into alerts and decides whether the caller continues. CheckOSError and
// PostAlert return after the alert, while SevereMacError either ends the program or jumps back to
// the event loop. Message text comes from resources, with a built-in sentence as the last resort,
// and is handed to the alert through ParamText just before it is shown.
DEFINE_CLASS_INFO(CError, CObject)

CError* gError = nullptr;

namespace {

const unsigned char kErrorEmpty[1] = {0};

// 'Estr' error, else 'STR ' 300; false when neither exists.
bool SevereErrorText(int16_t error, Str255 text) {
    if (CopyStringResource(GetResource('Estr', error), text)) return true;
    return CopyStringResource(reinterpret_cast<Handle>(GetString(kSevereErrorText)), text);
}

void SetTextFromC(const char* s, Str255 text) {
    size_t n = 0;
    // Builds a Pascal string, with the length in byte 0 and the characters from byte 1: "abc"
    // gives 3, 'a', 'b', 'c'. The limit of 255 is both the largest length a byte can hold and the
    // room in a Str255.
    while (s[n] != 0 && n < 255) {
        text[n + 1] = static_cast<unsigned char>(s[n]);
        ++n;
    }
    text[0] = static_cast<unsigned char>(n);
}

}  // namespace

void CError::SevereMacError(int16_t error) {
    Str255 text;
    if (!SevereErrorText(error, text)) {
        // Tested only after both text lookups failed: if either string had been found, some
        // resources are readable and the normal alert can be used.
        if (error == resNotFound) MissingResources();
        SetTextFromC("System OS Error encountered", text);
    }
    Str255 number;
    ErrorNumberText(error, number);
    ParamText(text, number, kErrorEmpty, kErrorEmpty);
    PositionDialog('ALRT', kSevereErrorAlert);
    if (StopAlert(kSevereErrorAlert, nullptr) == 2) {
        AppExit();
        EndProgram();
    }
    // Reached when the user chose to go on: the menu title is unhighlighted first, because the
    // jump abandons the command that was running.
    TheMenuBar().HiliteMenuOff();
    AppJumpToEventLoop();
}

Boolean CError::CheckOSError(int16_t error) {
    if (error == noErr) return true;
    Str255 text;
    if (!SevereErrorText(error, text)) SetTextFromC("System OS Error encountered", text);
    Str255 number;
    ErrorNumberText(error, number);
    ParamText(text, number, kErrorEmpty, kErrorEmpty);
    PositionDialog('ALRT', kOSErrorAlert);
    StopAlert(kOSErrorAlert, nullptr);
    return false;
}

void CError::PostAlert(int16_t list, int16_t index) {
    Str255 text;
    GetIndString(text, list, index);
    ParamText(text, kErrorEmpty, kErrorEmpty, kErrorEmpty);
    PositionDialog('ALRT', kPostAlert);
    Alert(kPostAlert, nullptr);
}

void CError::MissingResources() {
    // Built in memory: the resources that would describe it are what is missing.
    dialogs::AlertRequest box{};
    box.kind = dialogs::AlertKind::kDialog;
    // 255 by 115, centred horizontally, its top at a third of the free height (at least 52).
    const Rect& screen = qd.screenBits.bounds;
    // On a 640 by 480 screen, left is (640 - 255) / 2 = 192 and top is (480 - 115) / 3 = 121. The
    // minimum of 52 applies to screens less than 271 high.
    int16_t left = static_cast<int16_t>((screen.right - screen.left - 255) / 2);
    int16_t top = static_cast<int16_t>((screen.bottom - screen.top - 115) / 3);
    if (top < 52) top = 52;
    box.bounds = Rect{top, left, static_cast<int16_t>(top + 115), static_cast<int16_t>(left + 255)};
    box.defaultItem = 0;
    dialogs::AlertItem item{};
    item.type = statText;
    item.enabled = false;
    item.bounds = Rect{20, 20, 115, 255};
    item.text = "Some resources were not found.  Is there a resource file named "
                "'<ProjectFileName>.rsrc' in your project folder? ";
    box.items.push_back(item);
    dialogs::PresentAlert(box);
    AppExit();
    EndProgram();
}

void CheckResource(Handle h) {
    if (h != nullptr) return;
    // Without a reporter, the error is raised as a plain failure for the nearest handler.
    if (gError != nullptr)
        gError->SevereMacError(resNotFound);
    else
        Failure(resNotFound, 0);
}
