// framework/dialogs/BlockDialogsForTabs.cpp
#include "framework/dialogs/BlockDialogsForTabs.h"

#include <cstring>

#include "framework/views/CPanorama.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

namespace {

constexpr int16_t kErrorMessages = 300;   // 'STR#' of the program's error messages
constexpr int16_t kNoteAlert = 128;       // ^0 the text

BlockDialogsForTabs sDefault;
// Read at each call of TheBlockDialogsForTabs, so a replacement takes effect at once. Only its
// address is kept: the object passed to SetBlockDialogsForTabs must outlive its use, or be taken
// out with ResetBlockDialogsForTabs first.
BlockDialogsForTabs* sParts = &sDefault;

}  // namespace

CObject* BlockDialogsForTabs::MakeTabRecord(Handle, Handle) { return nullptr; }
int16_t BlockDialogsForTabs::NumTabs(CObject*) { return 0; }
int16_t BlockDialogsForTabs::MstaItemCount(Handle) { return 0; }
bool BlockDialogsForTabs::MstaItemFlags(Handle, int16_t, uint8_t*) { return false; }
int16_t BlockDialogsForTabs::MstaItemNamed(Handle, ConstStr255Param) { return 0; }
CPane* BlockDialogsForTabs::MakeTabStrip(CView*, CObject*, CDirector*) { return nullptr; }

CPanorama* BlockDialogsForTabs::MakeCanvas(CView* window) {
    CPanorama* canvas = new CPanorama;
    canvas->IPanorama(window, window, 0, 0, 0, 0, sizELASTIC, sizELASTIC, false, false);
    return canvas;
}

void BlockDialogsForTabs::SetStripCanvas(CPane*, CPanorama*) {}
void BlockDialogsForTabs::ChangeTab(CPane*, int32_t) {}
bool BlockDialogsForTabs::IsRunSetupDialog(CDirector*) { return false; }

// Joins the message and the text with a space and shows them in a stop alert; a null or empty text
// leaves the message alone.
void BlockDialogsForTabs::Error(int16_t message, ConstStr255Param text) {
    Str255 shown;
    GetIndString(shown, kErrorMessages, message);
    const int room = 255 - shown[0];
    // Room for the space and at least one character is needed. A message of 250 leaves 5: the
    // space makes it 251, and at most 4 characters follow, ending at the 255 a Str255 can hold.
    if (text != nullptr && text[0] > 0 && room > 1) {
        shown[++shown[0]] = ' ';
        const int n = text[0] < room - 1 ? text[0] : room - 1;
        std::memcpy(shown + shown[0] + 1, text + 1, static_cast<size_t>(n));
        shown[0] = static_cast<unsigned char>(shown[0] + n);
    }
    ParamText(shown, nullptr, nullptr, nullptr);
    InitCursor();
    StopAlert(kNoteAlert, nullptr);
}

BlockDialogsForTabs& TheBlockDialogsForTabs() { return *sParts; }
void SetBlockDialogsForTabs(BlockDialogsForTabs& parts) { sParts = &parts; }
void ResetBlockDialogsForTabs() { sParts = &sDefault; }
