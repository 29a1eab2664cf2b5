// modelwindow/CGotoDialog.cpp
#include "modelwindow/CGotoDialog.h"

#include <algorithm>
#include <cstring>

#include "framework/app/CApplication.h"
#include "framework/text/CAbstractText.h"
#include "framework/windows/CWindow.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/utilities/NumberStrings.h"

// Asks for a line number in a modal dialog. IGotoDialog puts the caller's number into the field,
// runs the dialog and, on OK alone, writes the field's number back and raises the flag.
// RunGotoDialog wraps this for the text panes and returns the flag.
DEFINE_CLASS_INFO(CGotoDialog, CDLOGDirector)

namespace {
constexpr int16_t kLineItem = 3;
constexpr int32_t kGotoDialogConfirmed = 100;
}  // namespace

// Both pointers are used without a test and must be valid. The director is disposed at the end, so
// the caller may read its own variables but not the dialog.
void CGotoDialog::IGotoDialog(CDocument* document, Boolean* result, int32_t* line) {
    itsDocument = document;
    resultFlag = result;
    *resultFlag = false;
    IDLOGDirector(kGotoDLOG, gApplication);
    SetGotoValue(*line);
    if (DoModalDialog(kGotoDialogConfirmed) == kGotoDialogConfirmed) {
        *line = GetGotoValue();
        *resultFlag = true;
    }
    Dispose();
}

void CGotoDialog::SetGotoValue(int32_t line) {
    CView* view = window != nullptr ? window->FindViewByID(kLineItem) : nullptr;
    if (view == nullptr || !member(view, CAbstractText)) return;
    Str255 text;
    NumToString(line, text);
    auto* field = static_cast<CAbstractText*>(view);
    field->SetTextString(text);
    // With the whole number selected, typing replaces it.
    field->SelectAll(false);
}

int32_t CGotoDialog::GetGotoValue() {
    CView* view = window != nullptr ? window->FindViewByID(kLineItem) : nullptr;
    Handle h = view != nullptr && member(view, CAbstractText) ? static_cast<CAbstractText*>(view)->GetTextHandle()
                                                              : nullptr;
    Str255 text;
    text[0] = 0;
    if (h != nullptr && *h != nullptr) {
        // A Pascal string holds at most 255 characters, so a longer text is cut there.
        const int32_t n = std::min<int32_t>(GetHandleSize(h), 255);
        text[0] = static_cast<unsigned char>(n);
        std::memcpy(text + 1, *h, static_cast<size_t>(n));
    }
    // The number is not checked against the length of the text; a range check is the caller's
    // task.
    int32_t line = 0;
    StringToNum(text, &line);
    return line;
}

bool RunGotoDialog(int32_t* line) {
    Boolean confirmed = false;
    auto* dialog = new CGotoDialog;
    // No document is passed; the run itself does not use it.
    dialog->IGotoDialog(nullptr, &confirmed, line);
    return confirmed != 0;
}
