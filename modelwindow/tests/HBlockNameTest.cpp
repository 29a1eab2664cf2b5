// The name dialog of a hierarchical block: a typed name is taken on OK, a refused name
// is reported with the dialog left open, and Cancel leaves the caller's name alone.
#include "modelwindow/CHNameBlk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/dialogs/tests/DialogTestSupport.h"

namespace {

using namespace dialogtest;

std::string HBlockNameText(ConstStr255Param p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

class HBlockName : public DialogTest {
protected:
    // Asks in `mode` with the script's input, starting from "Hier".
    bool Ask(int32_t mode, std::deque<std::function<void()>> script, Str255 name) {
        std::memcpy(name, "\x04Hier", 5);
        script.push_front([this] {
            CBureaucrat* b = gGopher;
            while (b != nullptr && !member(b, CDialogDirector)) b = b->GetSupervisor();
            app_->running = static_cast<CDialogDirector*>(b);
        });
        app_->script = std::move(script);
        app_->idleTurns = 0;
        const bool named = AskHBlockName(name, mode) != 0;
        app_->running = nullptr;
        return named;
    }
};

TEST_F(HBlockName, ConfirmedNameReplacesTheShownOne) {
    for (int32_t mode : {1, 0, -1}) {
        Str255 name;
        EXPECT_TRUE(Ask(mode, {Type("Tanks 2"), Key(kReturnKey, kReturnChar)}, name)) << "mode " << mode;
        EXPECT_EQ(HBlockNameText(name), "Tanks 2") << "the shown name starts selected, so typing replaces it";
    }
}

// Capitals typed as a person types them, with the Shift key going down and up around the
// letter, give the typed name: Shift alone types nothing into the field.
TEST_F(HBlockName, ANameTypedWithShiftHeldIsTaken) {
    const auto shifted = [](char c) {
        return [c] {
            host::HostEvent shift;
            shift.kind = host::HostEventKind::kKeyDown;
            shift.keyCode = 0x38;
            shift.modifiers = shiftKey;
            host::Headless().Post(shift);
            host::Headless().PostKey(0, static_cast<uint8_t>(c), shiftKey);
            shift.kind = host::HostEventKind::kKeyUp;
            shift.modifiers = 0;
            host::Headless().Post(shift);
        };
    };
    for (const char* typed : {"Ramp", "Abc"}) {
        Str255 name;
        EXPECT_TRUE(Ask(1, {shifted(typed[0]), Type(typed + 1), Key(kReturnKey, kReturnChar)}, name)) << typed;
        EXPECT_EQ(HBlockNameText(name), typed);
        EXPECT_TRUE(dialogs::AlertLog().empty()) << "no refusal";
    }
}

TEST_F(HBlockName, RefusedNameIsReportedAndTheDialogStaysOpen) {
    // The selected name is deleted, an empty name refused, then a good one typed.
    Str255 name;
    EXPECT_TRUE(Ask(1, {Key(kDeleteKey, kBackspaceChar), Key(kReturnKey, kReturnChar), Type("Good"),
                        Key(kReturnKey, kReturnChar)},
                    name));
    EXPECT_EQ(HBlockNameText(name), "Good");
    ASSERT_EQ(dialogs::AlertLog().size(), 1u);
    std::string text;
    for (const auto& item : dialogs::AlertLog().front().alert.items) text += item.text;
    EXPECT_NE(text.find("block name"), std::string::npos) << text;
}

TEST_F(HBlockName, CancelKeepsTheCallersName) {
    Str255 name;
    EXPECT_FALSE(Ask(0, {Type("Other"), Key(kEscapeKey, kEscapeChar)}, name));
    EXPECT_EQ(HBlockNameText(name), "Hier");
}

}  // namespace
