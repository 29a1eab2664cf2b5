// The library version dialog on a library file of its own: what OK writes, what counts as
// no change, Cancel, and the version check marker that only the Option key overrides.
#include "dialogs/libraries/CVersionDialog.h"

#include <cstring>
#include <string>

#include "framework/dialogs/CDialog.h"
#include "framework/dialogs/CDialogText.h"
#include "framework/dialogs/tests/DialogTestSupport.h"
#include "framework/windows/CWindow.h"
#include "model/libraries/CLibrary.h"
#include "testsupport/TempPath.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

namespace {

using namespace dialogtest;

// Drives a real CVersionDialog with scripted keys against a library file in a temporary folder,
// then reads the 'vers' resource back from that file. A test goes through Open, Run and Stored in
// that order, sharing path_ and library_. Run reports what the dialog showed before anything was
// typed, while Stored reports what reached the file. Stored also disposes of library_, so another
// Run needs another Open first.
constexpr uint16_t kOptionModifier = 0x800;

// The length goes into byte 0, so `s` can hold at most 255 characters.
void ToP(Str255 p, const std::string& s) {
    p[0] = static_cast<unsigned char>(s.size());
    std::memcpy(p + 1, s.data(), s.size());
}

class VersionDialog : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        path_ = folder_.Path("Test.lik");
        ASSERT_EQ(CreateResFileAtPath(path_), noErr);
    }
    void TearDown() override {
        if (library_ != nullptr) library_->Dispose();
        DialogTest::TearDown();
    }
    // Opens the library file, with `vers` 1 holding the two texts when given, and the
    // version check marker when asked.
    void Open(const char* shortText, const char* longText, bool checked) {
        const int16_t refNum = OpenResFileAtPath(path_, 3);
        ASSERT_GT(refNum, 0);
        UseResFile(refNum);
        static const unsigned char kNoName[1] = {0};
        // Null texts add no resource, so a file that already has a 'vers' 1 keeps it. The last
        // test relies on this when it opens the same file twice.
        if (shortText != nullptr) {
            // Six zero bytes come first, then two Pascal strings. "1.0" and "Tanks 1.0" give a
            // length of 3 at byte 6, the text at 7 to 9, a length of 9 at byte 10 and 20 bytes in
            // all.
            std::string vers(6, '\0');
            vers += static_cast<char>(std::strlen(shortText));
            vers += shortText;
            vers += static_cast<char>(std::strlen(longText));
            vers += longText;
            Handle h = NewHandle(static_cast<Size>(vers.size()));
            std::memcpy(*h, vers.data(), vers.size());
            // From here the handle belongs to the resource file, so it is not disposed of here.
            AddResource(h, 'vers', 1, kNoName);
        }
        if (checked) AddResource(NewHandleClear(2), 'useV', 1, kNoName);
        // Writes the added resources to disk before the library takes over the open file.
        UpdateResFile(refNum);
        UseResFile(refNum_);
        library_ = new CLibrary;
        Str255 name;
        ToP(name, "Test.lik");
        // The library is handed the open refNum, which is why this method does not close the file.
        library_->ILibrary(name, refNum);
    }
    // Runs the dialog: the script puts the texts into the items (null keeps what they
    // show) and ends it with `command`. Answers the texts the dialog showed.
    std::pair<std::string, std::string> Run(const char* shortText, const char* longText, int32_t command,
                                            uint16_t modifiers = 0) {
        auto* dialog = new CVersionDialog;
        std::pair<std::string, std::string> shown;
        // The items are read before they are set; in the other order `shown` would hold the typed
        // texts. It is captured by reference and filled while IVersionDialog runs. Any command but
        // cmdOK ends with Escape, and `modifiers` counts only with Return.
        app_->script = {
            [&, dialog] {
                app_->running = dialog;
                shown = {Item(dialog, kVersionShortItem), Item(dialog, kVersionLongItem)};
                if (shortText != nullptr) SetItem(dialog, kVersionShortItem, shortText);
                if (longText != nullptr) SetItem(dialog, kVersionLongItem, longText);
            },
            command == cmdOK ? Key(kReturnKey, kReturnChar, modifiers) : Key(kEscapeKey, kEscapeChar),
        };
        app_->idleTurns = 0;
        dialog->IVersionDialog(library_);
        app_->running = nullptr;
        return shown;
    }
    // The texts of the file's 'vers' 1 as stored, "<none>" without one.
    std::string Stored() {
        // The library goes first, so that the texts come from the reopened file and not from its
        // memory. Clearing the pointer keeps TearDown from disposing of it a second time.
        library_->Dispose();
        library_ = nullptr;
        const int16_t refNum = OpenResFileAtPath(path_, 1);
        // Looks only in the file just opened, so a 'vers' 1 of another open file cannot be taken
        // for it.
        Handle h = Get1Resource('vers', 1);
        std::string texts = "<none>";
        if (h != nullptr) {
            const auto* p = reinterpret_cast<const unsigned char*>(*h);
            // The second string's place depends on the first one's length: with "1.1" its length
            // is at byte 10 and its text starts at 11. Both are copied out before CloseResFile
            // releases the handle.
            texts = std::string(reinterpret_cast<const char*>(p + 7), p[6]) + "|" +
                    std::string(reinterpret_cast<const char*>(p + 8 + p[6]), p[7 + p[6]]);
        }
        CloseResFile(refNum);
        return texts;
    }
    static std::string Item(CVersionDialog* d, int16_t item) {
        Str255 text;
        static_cast<CDialogText*>(d->window->FindViewByID(item))->GetTextString(text);
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    }
    static void SetItem(CVersionDialog* d, int16_t item, const std::string& s) {
        Str255 text;
        ToP(text, s);
        static_cast<CDialogText*>(d->window->FindViewByID(item))->SetTextString(text);
    }

    testsupport::TempFolder folder_{"versdlg"};
    std::string path_;
    CLibrary* library_ = nullptr;
};

TEST_F(VersionDialog, OkWritesChangedTextsIntoTheLibrary) {
    Open("1.0", "Tanks 1.0", false);
    const auto shown = Run("1.1", "Tanks 1.1, with pumps", cmdOK);
    EXPECT_EQ(shown, std::make_pair(std::string("1.0"), std::string("Tanks 1.0")));
    EXPECT_EQ(Stored(), "1.1|Tanks 1.1, with pumps");
    EXPECT_TRUE(dialogs::AlertLog().empty());
}

TEST_F(VersionDialog, ALibraryWithoutVersionGetsAnEmptyOneThatCancelKeeps) {
    Open(nullptr, nullptr, false);
    const auto shown = Run("2.0", "two", cmdCancel);
    EXPECT_EQ(shown, std::make_pair(std::string(), std::string()));
    EXPECT_EQ(Stored(), "|") << "the new empty resource stays, nothing typed is written";
}

TEST_F(VersionDialog, SameTextsUpTo31CharactersCountAsNoChange) {
    // Exactly 32 characters, so changing the last one leaves the first 31 equal. Had the dialog
    // compared the whole text, the stored one would end in 'N'.
    const std::string long32 = "Tanks and pumps, the big version";
    Open("1.0", long32.c_str(), false);
    std::string changedAfter31 = long32;
    changedAfter31.back() = 'N';
    Run(nullptr, changedAfter31.c_str(), cmdOK);
    EXPECT_EQ(Stored(), "1.0|" + long32);
}

TEST_F(VersionDialog, ACheckedLibraryChangesOnlyWithTheOptionKey) {
    Open("1.0", "one", true);
    Run("1.1", nullptr, cmdOK);
    ASSERT_EQ(dialogs::AlertLog().size(), 1u) << "run-time error 197";
    library_->Dispose();
    library_ = nullptr;
    // Adds nothing: the marker and the texts "1.0" and "one" are still in the file from the first
    // Open, so only the Option key differs between the two runs.
    Open(nullptr, nullptr, false);
    // The key map follows the modifiers of the keys typed: Option is down with Return.
    Run("1.1", nullptr, cmdOK, kOptionModifier);
    EXPECT_EQ(Stored(), "1.1|one");
}

}  // namespace
