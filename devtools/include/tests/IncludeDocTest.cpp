// devtools/include/tests/IncludeDocTest.cpp
// The include window: a ".hc" file saved from it is scrambled on the disk and reads back
// as the same text; a new include window's name and title.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "devtools/include/CIncludeDoc.h"
#include "devtools/structure/IncludeWindows.h"
#include "framework/windows/tests/WindowTestSupport.h"
#include "shell/Preferences.h"
#include "shell/documents/CTextPane.h"
#include "testsupport/ProgramResources.h"
#include "testsupport/TempPath.h"
#include "toolbox/files/Files.h"

namespace {

// Drives include windows against files in a temporary folder: text is put into the pane and saved,
// then compared with the bytes on the disk or with what a second window reads. The fixture opens
// the program's resources, which supply names and titles, and sets up preferences before a window
// is made. SavedIncludes takes the application's place and records the names DoSave passes on.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Title(CDocument* doc) {
    Str255 t;
    doc->window->GetTitle(t);
    return std::string(reinterpret_cast<char*>(t + 1), t[0]);
}

// The application's side, as far as a saved include file concerns it.
class SavedIncludes : public IncludeWindows {
public:
    void IncludeSaved(ConstStr255Param name) override {
        // Copied into a string of its own, since the name passed is the window's docName, which
        // can change or go away with the window.
        saved.emplace_back(reinterpret_cast<const char*>(name + 1), name[0]);
    }
    std::vector<std::string> saved;
};

class IncludeDoc : public windowtest::DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        resFile_ = OpenResFileAtPath(testsupport::ProgramResourcePath(), 1);
        ASSERT_GT(resFile_, 0);
        SetPreferencesFolder(config_.Path());
        initializePreferences();
    }
    void TearDown() override {
        // The base class goes first, so the desktop is taken down while preferences and resources
        // are still there.
        DesktopTest::TearDown();
        DisposePreferences();
        CloseResFile(resFile_);
    }
    int16_t resFile_ = -1;
    testsupport::TempFolder config_{"inclcfg"};
    testsupport::TempFolder folder_{"incl"};
};

TEST_F(IncludeDoc, ScrambledFilesSaveAndReadBackAsTheirText) {
    auto* doc = new CIncludeDoc;
    doc->IIncludeDoc(owner_);
    doc->NewFile();
    // gDocCount is read after NewFile has raised it, so it is the number in this window's name.
    EXPECT_EQ(Title(doc), "Include file \"Include-" + std::to_string(gDocCount) + ".h\"");
    const std::string text = "real gain;\rgain = 2;\r";
    ASSERT_EQ(doc->textPane->SetTextPtr(text.data(), static_cast<int32_t>(text.size())), noErr);

    SFReply reply;
    // Makes an empty file for the reply to refer to. The stream is a temporary and closes at the
    // end of the statement.
    std::ofstream(folder_.Path("lib.hc")) << "";
    ASSERT_TRUE(TextReplyForPath(folder_.Path("lib.hc"), &reply));
    ASSERT_TRUE(doc->DoSaveAs(&reply));
    const std::string onDisk = Read(folder_.Path("lib.hc"));
    // Scrambling keeps the length, so size alone can't tell the two forms apart; the next check
    // compares the bytes.
    EXPECT_EQ(onDisk.size(), text.size());
    EXPECT_NE(onDisk, text) << "scrambled on the disk";
    EXPECT_EQ(Title(doc), "Include file \"lib.hc\"");
    // Closed before the second window opens the file, since a file still held for writing would
    // make OpenFileName fail with opWrErr.
    doc->Close(false);

    auto* again = new CIncludeDoc;
    again->IIncludeDoc(owner_);
    again->OpenFileName(reply.fName, reply.vRefNum, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(again->textPane->Text()),
                          static_cast<size_t>(again->textPane->textLength)),
              text);
    // A file still attached shows it was opened for writing; the read-only path drops it.
    EXPECT_NE(again->file, nullptr);
    // Neither reading the text nor setting the name may count as a change.
    EXPECT_FALSE(again->dirty);
}

TEST_F(IncludeDoc, ASavedFileIsHandedOnSoThatItsUsersAreCompiledAgain) {
    SavedIncludes application;
    SetIncludeWindows(application);
    auto* doc = new CIncludeDoc;
    doc->IIncludeDoc(owner_);
    doc->NewFile();
    const std::string text = "real shared;\r";
    ASSERT_EQ(doc->textPane->SetTextPtr(text.data(), static_cast<int32_t>(text.size())), noErr);
    SFReply reply;
    std::ofstream(folder_.Path("Shared.h")) << "";
    ASSERT_TRUE(TextReplyForPath(folder_.Path("Shared.h"), &reply));
    ASSERT_TRUE(doc->DoSaveAs(&reply));
    // DoSaveAs leads to one report, and by then docName already holds the new name.
    EXPECT_EQ(application.saved, std::vector<std::string>{"Shared.h"});
    ASSERT_TRUE(doc->DoSave());
    // A plain save of the same file is reported again, though its name and text are unchanged.
    EXPECT_EQ(application.saved.size(), 2u);
    // The recorder is a local variable, so it must be unhooked before the test returns.
    ResetIncludeWindows();
    doc->Close(false);
}

TEST_F(IncludeDoc, BeforeACompileChangedIncludeWindowsAreSavedAndAllAreClosed) {
    std::ofstream(folder_.Path("a.h")) << "real a;\r";
    std::ofstream(folder_.Path("b.h")) << "real b;\r";
    // Opens a file in a window that belongs to owner_, where CloseSaveOpenIncludes will look for
    // it.
    auto open = [&](const char* name) {
        SFReply reply;
        EXPECT_TRUE(TextReplyForPath(folder_.Path(name), &reply));
        auto* doc = new CIncludeDoc;
        doc->IIncludeDoc(owner_);
        doc->OpenFileName(reply.fName, reply.vRefNum, 0);
        return doc;
    };
    CIncludeDoc* changed = open("a.h");
    open("b.h");
    const std::string edited = "real a, more;\r";
    changed->textPane->SetTextPtr(edited.data(), static_cast<int32_t>(edited.size()));
    // Marks the window by hand, as the source pane does through MakeSourceDirty; without the mark
    // it would be closed unsaved.
    changed->dirty = true;
    // Closes both windows, so `changed` must not be used afterwards.
    EXPECT_FALSE(CloseSaveOpenIncludes(owner_)) << "the compile goes on";
    EXPECT_EQ(Read(folder_.Path("a.h")), "real a, more;\n") << "saved with this system's line feeds";
    // Still has its carriage return: an unchanged window is closed without its file being written
    // again.
    EXPECT_EQ(Read(folder_.Path("b.h")), "real b;\r");
    int includes = 0;
    if (owner_->directors != nullptr)
        for (int32_t i = 1; i <= owner_->directors->GetNumItems(); ++i)
            includes += member(owner_->directors->NthItem(i), CIncludeDoc);
    EXPECT_EQ(includes, 0);
}

}  // namespace
