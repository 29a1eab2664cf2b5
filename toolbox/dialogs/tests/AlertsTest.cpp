// toolbox/dialogs/tests/AlertsTest.cpp
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/dialogs/AlertPresenter.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "testsupport/StoredBytes.h"
#include "testsupport/TempPath.h"

namespace {

using testsupport::ItemList;
using testsupport::Put16;
using testsupport::PutRect;

// Builds the 12 bytes of an 'ALRT': the rectangle as top, left, bottom, right, then the item
// list's ID and the stage word. The cast to int16_t keeps the bits of a stage word above 0x7FFF.
std::vector<unsigned char> AlertTemplate(int16_t itemsID, uint16_t stages) {
    std::vector<unsigned char> b;
    PutRect(b, Rect{40, 50, 140, 350});
    Put16(b, itemsID);
    Put16(b, static_cast<int16_t>(stages));
    return b;
}

// A resource file written in file order with byte swapping off, then opened with it on,
// so that the alerts are read as the Resource Manager hands them to the program.
class AlertFile : public testing::Test {
protected:
    void SetUp() override {
        CreateResFileAtPath(path_);
        int16_t ref = OpenResFileAtPath(path_, 3);
        SetResByteSwapping(false);
        // In 0x5555 each group of four bits is 0101: item 1 is the default, the alert is drawn,
        // and it sounds once.
        Add(ref, 'ALRT', 130, AlertTemplate(130, 0x5555));
        Add(ref, 'DITL', 130, ItemList({{4, {70, 220, 90, 290}, "OK"},
                                        {4, {70, 130, 90, 200}, "Cancel"},
                                        {8 | 128, {10, 60, 60, 290}, "^0 and ^1, ^2^3 ^^9 ^"},
                                        {32 | 128, {10, 10, 42, 42}, std::string("\x00\x02", 2)},
                                        {0, {0, 0, 5, 5}, ""}}));
        // Stage 1: item 1, drawn; stage 2: item 2, drawn; stage 3: not drawn; stage 4: item 2, drawn.
        Add(ref, 'ALRT', 131, AlertTemplate(130, 0xC0C4 | 0x0800));
        // The 'ALRT' itself is sound, so this case fails only when the item list is looked for.
        Add(ref, 'ALRT', 132, AlertTemplate(999, 0x5555));     // its item list is missing
        Add(ref, 'ALRT', 133, AlertTemplate(133, 0x5555));
        // The count is stored less one, so 5 claims six items.
        Add(ref, 'DITL', 133, {0x00, 0x05, 0, 0, 0, 0});       // six items claimed, none there
        Add(ref, 'ALRT', 134, {0, 1, 0, 2});                   // too short
        CloseResFile(ref);
        SetResByteSwapping(true);
        refNum_ = OpenResFileAtPath(path_, 1);
        // The stage and the log outlive a test, so both are cleared before each one.
        ResetAlertStage();
        dialogs::ClearAlertLog();
        static const unsigned char a[] = {5, 'f', 'i', 'r', 's', 't'};
        static const unsigned char b[] = {6, 's', 'e', 'c', 'o', 'n', 'd'};
        ParamText(a, b, nullptr, nullptr);
    }
    void TearDown() override {
        CloseResFile(refNum_);
        dialogs::ClearAlertLog();
    }
    // UseResFile chooses the file AddResource adds to. The resource map then owns the handle, so
    // it is not disposed here.
    static void Add(int16_t ref, ResType type, int16_t id, const std::vector<unsigned char>& bytes) {
        Handle h = NewHandle(static_cast<Size>(bytes.size()));
        std::memcpy(*h, bytes.data(), bytes.size());
        UseResFile(ref);
        AddResource(h, type, id, nullptr);
    }
    // Declared before path_, which is built from it.
    const testsupport::TempFolder folder_{"alerts"};
    const std::string path_ = folder_.Path("alerts.rsr");
    int16_t refNum_ = -1;
};

TEST_F(AlertFile, AlertRecordsItsItemsWithParametersAndAnswersTheDefault) {
    EXPECT_EQ(StopAlert(130, nullptr), 1);
    const auto& log = dialogs::AlertLog();
    ASSERT_EQ(log.size(), 1u);
    const dialogs::AlertRequest& a = log[0].alert;
    EXPECT_EQ(a.kind, dialogs::AlertKind::kStop);
    EXPECT_EQ(a.alertID, 130);
    EXPECT_EQ(a.bounds.left, 50);
    EXPECT_EQ(a.bounds.right, 350);
    EXPECT_EQ(a.defaultItem, 1);
    EXPECT_EQ(a.sounds, 1);
    ASSERT_EQ(a.items.size(), 5u);
    EXPECT_EQ(a.items[0].type, ctrlItem + btnCtrl);
    EXPECT_TRUE(a.items[0].enabled);
    EXPECT_EQ(a.items[0].text, "OK");
    EXPECT_EQ(a.items[1].text, "Cancel");
    EXPECT_EQ(a.items[1].bounds.top, 70);
    EXPECT_EQ(a.items[1].bounds.right, 200);
    EXPECT_EQ(a.items[2].type, statText);
    EXPECT_FALSE(a.items[2].enabled);
    // The null parameters ^2 and ^3 vanish and leave two spaces side by side. A caret without a
    // digit from 0 to 3 after it stays as it is.
    EXPECT_EQ(a.items[2].text, "first and second,  ^^9 ^");
    EXPECT_EQ(a.items[3].type, iconItem);
    EXPECT_EQ(a.items[3].resourceID, 2);
    EXPECT_EQ(a.items[4].type, userItem);
    EXPECT_EQ(log[0].answer, 1);
}

TEST_F(AlertFile, KindsAndScriptedAnswers) {
    // A queued answer is used once, in place of the default; the alerts after it answer item 1
    // again.
    dialogs::QueueAlertAnswer(2);
    EXPECT_EQ(CautionAlert(130, nullptr), 2);
    EXPECT_EQ(NoteAlert(130, nullptr), 1);   // the queue is used up
    EXPECT_EQ(Alert(130, nullptr), 1);
    const auto& log = dialogs::AlertLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].alert.kind, dialogs::AlertKind::kCaution);
    EXPECT_EQ(log[1].alert.kind, dialogs::AlertKind::kNote);
    EXPECT_EQ(log[2].alert.kind, dialogs::AlertKind::kPlain);
}

TEST_F(AlertFile, StagesFollowRepeatedOccurrences) {
    struct Step {
        int16_t alertID;
        int16_t stage;
        int16_t answer;
    };
    // Alert 131's stage word is 0xC0C4 | 0x0800 = 0xC8C4, read four bits at a time from the low
    // end: 4 draws with item 1, C draws with item 2, 8 does not draw, C draws with item 2. A stage
    // that is not drawn still counts, so the fourth call reaches stage 3.
    const Step steps[] = {
        {131, 0, 1},   // stage 1: drawn, item 1
        {131, 1, 2},   // stage 2: bold item 2
        {131, 2, kAlertNotShown},
        {131, 3, 2},
        {131, 3, 2},   // stays at the last stage
        {130, 0, 1},   // another alert starts again
        {131, 0, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "alert " << s.alertID << " stage " << s.stage);
        EXPECT_EQ(Alert(s.alertID, nullptr), s.answer);
        EXPECT_EQ(GetAlertStage(), s.stage);
    }
    // The last step left alert 131 at stage 0; without the reset the next call would be its second
    // occurrence and answer 2.
    ResetAlertStage();
    EXPECT_EQ(GetAlertStage(), 0);
    EXPECT_EQ(Alert(131, nullptr), 1);
    EXPECT_EQ(GetAlertStage(), 0);
}

TEST_F(AlertFile, MissingOrDamagedAlertsAreNotShown) {
    // In order: no 'ALRT' at all, no item list, an item list shorter than its count, and an 'ALRT'
    // of 4 bytes.
    const int16_t ids[] = {999, 132, 133, 134};
    for (int16_t id : ids) {
        SCOPED_TRACE(testing::Message() << "alert " << id);
        EXPECT_EQ(StopAlert(id, nullptr), kAlertNotShown);
    }
    EXPECT_TRUE(dialogs::AlertLog().empty());
}

class CountingPresenter : public dialogs::AlertPresenter {
public:
    int16_t Present(const dialogs::AlertRequest& alert) override {
        ++count;
        last = alert.alertID;
        // The alert has five items, so 7 can only have come from this presenter.
        return 7;
    }
    int count = 0;
    int16_t last = 0;
};

TEST_F(AlertFile, AnInstalledPresenterShowsInsteadOfTheLog) {
    CountingPresenter presenter;
    EXPECT_EQ(dialogs::SetAlertPresenter(&presenter), nullptr);
    EXPECT_EQ(NoteAlert(130, nullptr), 7);
    // Taking the presenter out hands it back and returns alerts to the log, which the last two
    // checks show. It must be out before the local object goes.
    EXPECT_EQ(dialogs::SetAlertPresenter(nullptr), &presenter);
    EXPECT_EQ(presenter.count, 1);
    EXPECT_EQ(presenter.last, 130);
    EXPECT_TRUE(dialogs::AlertLog().empty());
    EXPECT_EQ(NoteAlert(130, nullptr), 1);
    EXPECT_EQ(dialogs::AlertLog().size(), 1u);
}

}  // namespace
