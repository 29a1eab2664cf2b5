// A block dialog with an icon item and a picture item on the real display (SDL2, under
// Xvfb when there is no display): the constant block's item list gets the note icon and
// the program's picture 4002 below its items, a double click where a person clicks opens
// the dialog, and the frame shows both where the list puts them.
#if KORVAN_HAVE_SDL
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/CKorvan2App.h"
#include "dialogs/CBlockDialog.h"
#include "dialogs/CKorvanDlgDoc.h"
#include "dialogs/DialogRecords.h"
#include "framework/controls/CIconPane.h"
#include "framework/core/CKorvanArray.h"
#include "framework/views/CPicture.h"
#include "host/display/sdl/SdlDisplay.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/VocabTables.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "testsupport/ProgramOnScreen.h"
#include "testsupport/SdlInput.h"
#include "testsupport/TempPath.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/windows/Windows.h"

namespace {

constexpr int kShotWidth = 800, kShotHeight = 600;

TEST(IconPictureItemsOnScreen, ADoubleClickOpensTheDialogShowingBoth) {
    testsupport::ProgramOnScreen screen("ipos");
    if (!screen.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    ASSERT_EQ(screen.Start(kShotWidth, kShotHeight), "");
    host::SdlDisplay& frame = screen.Frame();
    CWorkShtDoc* model = screen.OpenTank();
    ASSERT_NE(model, nullptr);
    model->window->Move(10, 60);
    screen.Pump(20);

    CBlock* block = nullptr;
    CWorkSht* ws = model->worksheet;
    for (int32_t i = 1; i <= ws->objects->GetNumItems() && block == nullptr; ++i) {
        CObject* o = ws->objects->NthItem(i);
        if (o == nullptr || !member(o, CBlock)) continue;
        Str255 name;
        static_cast<CBlock*>(o)->GetName(name);
        if (std::string(reinterpret_cast<char*>(name + 1), name[0]) == "Constant") block = static_cast<CBlock*>(o);
    }
    ASSERT_NE(block, nullptr);

    // The constant's item list with an icon item (the note icon, 1) and a picture item
    // (picture 4002, 12 by 16, in a box three times that) below its items.
    CVocab* vocab = block->itsVocab;
    Handle original = BlockDitl(block);
    ASSERT_NE(original, nullptr);
    std::vector<unsigned char> ditl(*original, *original + GetHandleSize(original));
    int16_t count = 0;
    std::memcpy(&count, ditl.data(), 2);
    int16_t below = 0;
    for (int16_t i = 1; i <= count + 1; ++i) {
        DitlEntry entry;
        if (ReadDitlEntry(original, i, &entry)) below = std::max(below, entry.box.bottom);
    }
    auto item = [&](const Rect& box, uint8_t type, int16_t id) {
        std::vector<unsigned char> it(16, 0);
        const int16_t corners[] = {box.top, box.left, box.bottom, box.right};
        std::memcpy(it.data() + 4, corners, 8);
        it[12] = static_cast<unsigned char>(type | 0x80);
        it[13] = 2;
        std::memcpy(it.data() + 14, &id, 2);
        ditl.insert(ditl.end(), it.begin(), it.end());
    };
    item(Rect{static_cast<int16_t>(below + 10), 20, static_cast<int16_t>(below + 42), 52}, 32, 1);
    item(Rect{static_cast<int16_t>(below + 10), 80, static_cast<int16_t>(below + 46), 128}, 64, 4002);
    const int16_t more = static_cast<int16_t>(count + 2);
    std::memcpy(ditl.data(), &more, 2);
    Handle extended = NewHandle(static_cast<Size>(ditl.size()));
    std::memcpy(*extended, ditl.data(), ditl.size());
    vocab->res[kVocabDITL] = extended;
    // The dialog's size (the rectangle that heads its item records) takes them in.
    Handle originalRecords = BlockMsta(block);
    ASSERT_NE(originalRecords, nullptr);
    Handle records = NewHandle(GetHandleSize(originalRecords));
    std::memcpy(*records, *originalRecords, static_cast<size_t>(GetHandleSize(originalRecords)));
    {
        int16_t size[4];
        std::memcpy(size, *records, sizeof size);
        size[2] = std::max<int16_t>(size[2], static_cast<int16_t>(below + 56));
        size[3] = std::max<int16_t>(size[3], 140);
        std::memcpy(*records, size, sizeof size);
    }
    vocab->res[kVocabMSTA] = records;
    struct Restore {
        CVocab* vocab;
        Handle original, originalRecords;
        ~Restore() {
            DisposeHandle(vocab->res[kVocabDITL]);
            vocab->res[kVocabDITL] = original;
            DisposeHandle(vocab->res[kVocabMSTA]);
            vocab->res[kVocabMSTA] = originalRecords;
        }
    } restore{vocab, original, originalRecords};

    // A double click on the block's middle, on the screen.
    Rect where;
    block->GetModWhere(&where, false, false);
    Point middle{static_cast<int16_t>((where.top + where.bottom) / 2), static_cast<int16_t>((where.left + where.right) / 2)};
    model->pane->Prepare();
    LocalToGlobal(&middle);
    CView::ForceNextPrepare();
    testsupport::PushClick(frame, middle.h, middle.v);
    testsupport::PushClick(frame, middle.h, middle.v);
    screen.Pump(60);
    ASSERT_TRUE(member(block->openDoc, CKorvanDlgDoc)) << "the double click opened the dialog";
    CBlockDialog* dialog = static_cast<CKorvanDlgDoc*>(block->openDoc)->itsDialog;
    CView* icon = dialog->FindViewByID(count + 2);
    CView* picture = dialog->FindViewByID(count + 3);
    ASSERT_TRUE(member(icon, CIconPane));
    ASSERT_TRUE(member(picture, CPicture));
    screen.Pump(20);

    std::vector<uint32_t> shown;
    events::PresentScreen(true);
    ASSERT_TRUE(frame.ReadShown(shown));
    const std::string shot = testsupport::ScreenshotPath("dialog-icon-and-picture.png");
    WriteScreenPNG(shot.c_str());
    std::printf("screenshot: %s\n", shot.c_str());
    auto topLeft = [&](CView* view) {
        auto* pane = static_cast<CPane*>(view);
        LongRect f = pane->frame;
        Rect global{};
        pane->FrameToGlobalR(&f, &global);
        return Point{global.top, global.left};
    };
    auto black = [&](Point at, int h, int v) {
        return (shown[static_cast<size_t>((at.v + v) * kShotWidth + at.h + h)] & 0xFFFFFF) < 0x303030;
    };
    // The window's content on the screen, in global coordinates.
    const Rect content = (**reinterpret_cast<WindowPeek>(dialog->GetMacPort())->contRgn).rgnBBox;
    for (CView* view : {icon, picture}) {
        LongRect f = static_cast<CPane*>(view)->frame;
        Rect global{};
        static_cast<CPane*>(view)->FrameToGlobalR(&f, &global);
        EXPECT_TRUE(global.top >= content.top && global.left >= content.left && global.bottom <= content.bottom &&
                    global.right <= content.right)
            << "item (" << global.top << ", " << global.left << ", " << global.bottom << ", " << global.right
            << ") in content (" << content.top << ", " << content.left << ", " << content.bottom << ", " << content.right << ")";
    }
    // The note icon: its balloon's top edge on row 2, its inside empty.
    const Point i = topLeft(icon);
    EXPECT_TRUE(black(i, 10, 2));
    EXPECT_TRUE(black(i, 25, 2));
    EXPECT_FALSE(black(i, 10, 4));
    // The picture three times its size: the title bar painted, the body below it not.
    const Point p = topLeft(picture);
    EXPECT_TRUE(black(p, 24, 4));
    EXPECT_FALSE(black(p, 24, 18));
    static_cast<CKorvanDlgDoc*>(block->openDoc)->DlgOK(true);
}

}  // namespace
#endif
