// devtools/structure/CompileLinesDialog.h
#pragma once
// The small dialog that counts the lines read while a block type compiles, for as long as
// the object lives; the command key with period (Ctrl+period) abandons the compile.
#include "toolbox/MacTypes.h"
#include "toolbox/dialogs/Dialogs.h"

#include <string>

constexpr int16_t kCompileLinesDialog = 612;

class CompileLinesDialog {
public:
    explicit CompileLinesDialog(ConstStr255Param blockName);
    ~CompileLinesDialog();
    CompileLinesDialog(const CompileLinesDialog&) = delete;
    CompileLinesDialog& operator=(const CompileLinesDialog&) = delete;

    // The compiler's progress call: shows the count, or ends the compile silently when the
    // user asked to stop.
    static void Progress();
    // The count shown now ("" when the dialog is not open).
    static std::string ShownCount();

private:
    void SetItemText(int16_t item, ConstStr255Param text);
    DialogPtr dialog_ = nullptr;
    static inline CompileLinesDialog* sOpen = nullptr;
};
