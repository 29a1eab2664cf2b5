// The dialog editor on the real display (SDL2, under Xvfb when there is no display): opened
// with the structure window by a double click on the block type's row, its tab strip with
// a new tab, an item selected by a click with its corner handles, the other items in
// their editing frames; then the new-item dialog with the check box kind chosen by a
// click and its fields typed, and OK adding the item.
#if KORVAN_HAVE_SDL
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CKorvan2App.h"
#include "devtools/structure/CStructureDoc.h"
#include "dialogs/CBlockDialog.h"
#include "dialogs/CDlgEditorDoc.h"
#include "dialogs/CDlgEditorPane.h"
#include "dialogs/CDlgNewItem.h"
#include "dialogs/DialogRecords.h"
#include "dialogs/libraries/CVocabListDoc.h"
#include "dialogs/libraries/CVocabSelector.h"
#include "dialogs/tabs/CTabGrid.h"
#include "framework/core/CList.h"
#include "framework/windows/CWindow.h"
#include "host/display/sdl/SdlDisplay.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/VocabTables.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/CLibsHandler.h"
#include "model/libraries/LibraryBlockTypes.h"
#include "testsupport/EventTurns.h"
#include "testsupport/ProgramOnScreen.h"
#include "testsupport/SdlInput.h"
#include "testsupport/TempPath.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/files/Files.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"

namespace {

constexpr int kEditorShotWidth = 900, kEditorShotHeight = 640;

// A pane's frame rectangle on the screen.
Rect OnScreen(CPane* p) {
    LongPt topLeft{p->frame.top, p->frame.left}, botRight{p->frame.bottom, p->frame.right};
    Point a{}, b{};
    p->Prepare();
    p->FrameToWind(&topLeft, &a);
    p->FrameToWind(&botRight, &b);
    MacSetPort(p->GetMacPort());
    SetOrigin(0, 0);
    LocalToGlobal(&a);
    LocalToGlobal(&b);
    CView::ForceNextPrepare();
    return Rect{a.v, a.h, b.v, b.h};
}

class Screen {
public:
    explicit Screen(host::SdlDisplay& frame) : frame_(frame) {}
    bool Take(const char* name) {
        events::PresentScreen(true);
        if (!frame_.ReadShown(shown_) || shown_.size() != static_cast<size_t>(kEditorShotWidth * kEditorShotHeight)) return false;
        const std::string shot = testsupport::ScreenshotPath(name);
        WriteScreenPNG(shot.c_str());
        std::printf("screenshot: %s\n", shot.c_str());
        return true;
    }
    uint32_t At(int h, int v) const { return shown_[static_cast<size_t>(v * kEditorShotWidth + h)] & 0xFFFFFF; }
    bool Dark(int h, int v) const { return (At(h, v) & 0xFF) < 0x50 && ((At(h, v) >> 16) & 0xFF) < 0x50; }
    int DarkIn(const Rect& r) const {
        int dark = 0;
        for (int v = std::max<int>(r.top, 0); v < std::min<int>(r.bottom, kEditorShotHeight); ++v)
            for (int h = std::max<int>(r.left, 0); h < std::min<int>(r.right, kEditorShotWidth); ++h) dark += Dark(h, v);
        return dark;
    }

private:
    host::SdlDisplay& frame_;
    std::vector<uint32_t> shown_;
};

void Press(host::SdlDisplay& frame, Point at) {
    testsupport::PushMouse(frame, SDL_MOUSEMOTION, at.h, at.v);
    testsupport::PushMouse(frame, SDL_MOUSEBUTTONDOWN, at.h, at.v);
    testsupport::PushMouse(frame, SDL_MOUSEBUTTONUP, at.h, at.v);
}

Point Centre(const Rect& r) {
    return Point{static_cast<int16_t>((r.top + r.bottom) / 2), static_cast<int16_t>((r.left + r.right) / 2)};
}

TEST(DialogEditorOnScreen, ShowsTheTabsASelectedItemAndTheNewItemDialog) {
    testsupport::ProgramOnScreen onScreen("des");
    if (!onScreen.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    ASSERT_EQ(onScreen.Start(kEditorShotWidth, kEditorShotHeight), "");
    host::SdlDisplay& frame = onScreen.Frame();
    CKorvan2App* app = onScreen.App();
    // The program waits for events between turns: turns are taken while input is queued,
    // then a few more for the updates it brought.
    auto pump = [&](int most) {
        int turns = 0;
        for (; turns < most && SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0; ++turns)
            app->Process1Event();
        for (int extra = 0; extra < 3 && turns < most; ++extra, ++turns) app->Process1Event();
    };
    std::filesystem::copy_file(std::string(KORVAN_BUILD_DIR) + "/Sample.lik", onScreen.Folder().Path() + "/Sample.lik");
    FSSpec fileSpec;
    ASSERT_EQ(PathToFSSpec(onScreen.Folder().Path() + "/Sample.lik", &fileSpec), noErr);
    fileGet where{};
    where.vRefNum = fileSpec.vRefNum;
    where.dirID = fileSpec.parID;
    const char name[] = "Sample.lik";
    where.fileName[0] = sizeof name - 1;
    std::copy(name, name + sizeof name - 1, where.fileName + 1);
    CLibrary* library = gLibsHandler->OpenLibrary(&where, nullptr, nullptr, false);
    ASSERT_NE(library, nullptr);
    app->ExpandLibrary(library);
    ASSERT_TRUE(member(library->itsDoc, CVocabListDoc));
    CVocabListDoc* list = static_cast<CVocabListDoc*>(library->itsDoc);
    list->window->Move(10, 60);
    list->window->ChangeSize(250, 420);
    UnselectAllVocabs(library);
    CVocab* constant = nullptr;
    int16_t row = 0;
    for (int32_t i = 1; CVocab* v = NthVocab(library, i); ++i)
        if (std::string(reinterpret_cast<char*>(v->vocabName + 1), v->vocabName[0]) == "Constant") {
            constant = v;
            row = static_cast<int16_t>(i);
        }
    ASSERT_NE(constant, nullptr);
    list->window->Select();
    pump(10);

    // A double click on the block type's row opens its structure window and the editor.
    list->itsSelector->Prepare();
    Point rowAt{static_cast<int16_t>((row - 1) * kVocabRowHeight + kVocabRowHeight / 2), 60};
    LocalToGlobal(&rowAt);
    CView::ForceNextPrepare();
    Press(frame, rowAt);
    Press(frame, rowAt);
    for (int turn = 0; turn < 40 && constant->itsStructureDoc == nullptr; ++turn) pump(1);
    ASSERT_TRUE(member(constant->itsStructureDoc, CStructureDoc));
    auto* structure = static_cast<CStructureDoc*>(constant->itsStructureDoc);
    ASSERT_TRUE(member(structure->itsDlgEditor, CDlgEditorDoc)) << "the editor comes with it";
    auto* editor = static_cast<CDlgEditorDoc*>(structure->itsDlgEditor);
    CDlgEditorPane* canvas = editor->itsEditorPane;
    structure->window->Move(270, 300);
    editor->window->Move(300, 60);
    editor->window->ChangeSize(380, 220);
    editor->window->Select();
    pump(20);

    // A first tab, named as a person types it into the tab dialog.
    testsupport::PushText(frame, "Main");
    testsupport::PushKey(frame, SDL_SCANCODE_RETURN, SDLK_RETURN);
    canvas->DoCommand(kCmdAddTab);
    CTabGrid* strip = canvas->TabGrid();
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->GetNumTabs(), 1);
    pump(10);

    // A click selects the constant's field.
    int16_t field = 0;
    for (int16_t i = 3; i <= DitlCount(structure->ditlCopy) && field == 0; ++i) {
        const unsigned char* record = nullptr;
        if (GetMstaItem(structure->mstaCopy, i, &record, nullptr, nullptr) != 0 && record[0] == kMstaNumber) field = i;
    }
    ASSERT_GT(field, 0);
    auto* fieldPane = static_cast<CPane*>(canvas->subviews->NthItem(field));
    const Rect f = OnScreen(fieldPane);
    Press(frame, Centre(f));
    pump(30);
    ASSERT_EQ(canvas->selection->GetNumItems(), 1);
    EXPECT_EQ(canvas->GetOneSelected(), fieldPane);
    pump(10);

    Screen screen(frame);
    ASSERT_TRUE(screen.Take("dialog-editor.png"));
    // The selected field's four corner handles, solid black.
    for (Point corner : {Point{static_cast<int16_t>(f.top + 2), static_cast<int16_t>(f.left + 2)},
                         Point{static_cast<int16_t>(f.top + 2), static_cast<int16_t>(f.right - 3)},
                         Point{static_cast<int16_t>(f.bottom - 3), static_cast<int16_t>(f.left + 2)},
                         Point{static_cast<int16_t>(f.bottom - 3), static_cast<int16_t>(f.right - 3)}})
        EXPECT_TRUE(screen.Dark(corner.h, corner.v)) << corner.v << "," << corner.h;
    // The OK button, not selected: its grey editing frame along its top edge, every other
    // pixel, and no handle in its corner.
    const Rect ok = OnScreen(static_cast<CPane*>(canvas->subviews->NthItem(1)));
    const int okFrame = screen.DarkIn(Rect{ok.top, static_cast<int16_t>(ok.left + 6), static_cast<int16_t>(ok.top + 1),
                                           static_cast<int16_t>(ok.right - 6)});
    EXPECT_GT(okFrame, (ok.right - ok.left - 12) / 4) << "the grey frame";
    EXPECT_LT(okFrame, (ok.right - ok.left - 12) * 3 / 4) << "grey, not solid";
    // The tab strip above the canvas with its tab's name.
    const Rect tabs = OnScreen(strip);
    EXPECT_GT(screen.DarkIn(Rect{tabs.top, tabs.left, tabs.bottom, static_cast<int16_t>(tabs.left + 60)}), 20)
        << "the tab \"Main\"";

    // The new-item dialog: the check box kind clicked, its title and name typed.
    Boolean ok1 = false;
    auto* dialog = new CDlgNewItem;
    dialog->Open(nullptr, structure, canvas, &ok1);
    dialog->BeginDialog();
    pump(20);
    auto item = [&](int16_t n) { return static_cast<CPane*>(dialog->window->FindViewByID(n)); };
    Press(frame, Centre(OnScreen(item(kFirstKindButton + 6))));
    pump(20);
    EXPECT_EQ(dialog->itemKind, kMstaCheckBox);
    testsupport::PushText(frame, "Use it");
    pump(20);
    Press(frame, Centre(OnScreen(item(kMessageNameItem))));
    testsupport::PushText(frame, "Flag");
    pump(30);
    ASSERT_TRUE(screen.Take("new-item-dialog.png"));
    // The chosen kind's button is on: dark inside its circle, as the number field's is not.
    auto dot = [&](int16_t n) {
        const Rect b = OnScreen(item(n));
        const int16_t middle = static_cast<int16_t>((b.top + b.bottom) / 2);
        return screen.DarkIn(Rect{static_cast<int16_t>(middle - 2), static_cast<int16_t>(b.left + 3),
                                  static_cast<int16_t>(middle + 3), static_cast<int16_t>(b.left + 9)});
    };
    EXPECT_GT(dot(kFirstKindButton + 6), dot(kFirstKindButton + 0) + 5);
    // The title and name typed, and the label set for a check box; the rows field hidden.
    EXPECT_GT(screen.DarkIn(OnScreen(item(kItemTextItem))), 30) << "the title";
    EXPECT_GT(screen.DarkIn(OnScreen(item(kMessageNameItem))), 20) << "the name";
    EXPECT_GT(screen.DarkIn(OnScreen(item(kItemTextLabel))), 20) << "the label";
    EXPECT_FALSE(item(kRowsItem)->IsVisible());
    EXPECT_EQ(screen.DarkIn(OnScreen(item(kRowsItem))), 0) << "nothing where the rows field would be";
    Press(frame, Centre(OnScreen(item(1))));
    pump(20);
    EXPECT_EQ(dialog->dismissCommand, 100);
    dialog->Finish();
    EXPECT_TRUE(ok1);
    Str255 flag = {4, 'F', 'l', 'a', 'g'};
    const unsigned char* record = nullptr;
    int16_t number = 0, position = 0;
    EXPECT_EQ(GetMstaNameOffset(structure->mstaCopy, flag, &record, nullptr, &number, &position), kMstaCheckBox);
    DitlEntry entry;
    ASSERT_TRUE(ReadDitlEntry(structure->ditlCopy, number, &entry));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(entry.text + 1), entry.text[0]), "Use it");

    structure->dirty = false;
    structure->Dispose();
}

}  // namespace
#endif
