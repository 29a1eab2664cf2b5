// testsupport/ProgramResources.h
#pragma once
// For tests that read the program's own resource file, Korvan.RSR, as the program does,
// and look at the alerts it shows. Every test program is built after the resource file.
#include <gtest/gtest.h>

#include <string>

#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/dialogs/DialogManager.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/resources/Resources.h"

namespace testsupport {

inline std::string ProgramResourcePath() {
    return std::string(KORVAN_BUILD_DIR) + "/app/Korvan.RSR";
}

// Korvan.RSR opened first, as the program opens it, for a fixture base listed before the
// ones that open their own files: it lies at the bottom of the resource chain, where the
// error reporter reads its messages whatever file is current.
struct ProgramResourcesFirst {
    ProgramResourcesFirst() : program(OpenResFileAtPath(ProgramResourcePath(), 1)) {}
    ~ProgramResourcesFirst() {
        if (program > 0) CloseResFile(program);
    }
    ProgramResourcesFirst(const ProgramResourcesFirst&) = delete;
    ProgramResourcesFirst& operator=(const ProgramResourcesFirst&) = delete;
    int16_t program;
};

// Korvan.RSR open (read only) for each test, with an empty alert log.
class ProgramResourcesTest : public testing::Test {
protected:
    void SetUp() override {
        refNum_ = OpenResFileAtPath(ProgramResourcePath(), 1);
        ASSERT_GT(refNum_, 0) << ProgramResourcePath();
        dialogs::ClearAlertLog();
    }
    void TearDown() override {
        if (refNum_ > 0) CloseResFile(refNum_);
        dialogs::ClearAlertLog();
    }
    int16_t refNum_ = -1;
};

// Every static text of the last alert shown, each followed by "|"; empty when none was.
inline std::string LastAlertText() {
    const auto& log = dialogs::AlertLog();
    if (log.empty()) return "";
    std::string all;
    for (const dialogs::AlertItem& item : log.back().alert.items)
        if (item.type == statText) all += item.text + "|";
    return all;
}

// Every static text of an open dialog, each followed by a space.
inline std::string DialogStaticTexts(DialogPtr d) {
    std::string text;
    for (DialogItemIndex i = 1; i <= CountDITL(d); ++i) {
        DialogItemType type;
        Handle h;
        Rect box;
        GetDialogItem(d, i, &type, &h, &box);
        if ((type & ~itemDisable) != statText) continue;
        Str255 s;
        GetDialogItemText(h, s);
        text.append(reinterpret_cast<const char*>(s + 1), s[0]);
        text += ' ';
    }
    return text;
}

}  // namespace testsupport
