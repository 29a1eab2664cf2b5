// The block order dialog over the sample tank model: OK with a new place moves the block
// in the custom order, its own place, Cancel and a model without a custom order change
// nothing (the last with the model's alert).
#include "modelwindow/COrderDialog.h"

#include <algorithm>
#include <deque>
#include <functional>

#include "framework/core/CKorvanArray.h"
#include "framework/dialogs/CIntegerText.h"
#include "framework/dialogs/CDialog.h"
#include "framework/windows/CWindow.h"
#include "model/blocks/BlockCallState.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "modelwindow/tests/ModelWindowFixture.h"

namespace {

// Values of the document's simOrder as these tests use them: 3 lets a block be moved by hand, 0
// makes the model refuse with an alert.
constexpr int16_t kCustomOrder = 3, kLeftToRight = 0;

// The program's application with an event loop that plays a script first.
class ScriptedKorvanApp : public CKorvan2App {
public:
    // Each turn takes one step off the script before running it, so a step that itself turns the
    // event loop can't run twice, and then handles a normal event. Once the script is empty the
    // turns are counted; the 41st with a dialog still in `running` fails the test and dismisses
    // the dialog, so a modal loop that never ends can't hang the run.
    void Process1Event() override {
        if (!script.empty()) {
            std::function<void()> step = std::move(script.front());
            script.pop_front();
            step();
        } else if (++idleTurns > 40 && running != nullptr) {
            ADD_FAILURE() << "the modal loop outlived its script";
            running->dismissCommand = -1;
            return;
        }
        CKorvan2App::Process1Event();
    }
    std::deque<std::function<void()>> script;
    int idleTurns = 0;
    CDialogDirector* running = nullptr;
};

class OrderDialog : public ModelWindow {
protected:
    // Repeats the base fixture's steps instead of calling them, because app_ has to be the
    // scripted application before IKorvan2App and OpenTank use it.
    void SetUp() override {
        program_ = Program::Start(BuiltProgramFolder(KORVAN_BUILD_DIR));
        ASSERT_NE(program_, nullptr);
        SetPreferencesFolder(config_.Path());
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
        app_ = scripted_ = new ScriptedKorvanApp;
        app_->IKorvan2App(BuiltProgramFolder(KORVAN_BUILD_DIR), {});
        tank_ = folder_.Path() + "/Tank.mok";
        std::filesystem::copy_file(std::string(KORVAN_BUILD_DIR) + "/examples/models/Tank.mok", tank_);
        doc_ = OpenTank();
        ASSERT_NE(doc_, nullptr);
        CKorvanArray* all = gActiveModelWorkSht->globalBlocks;
        for (int32_t i = 0; i < all->GetNumItems(); ++i)
            if (auto* obj = static_cast<CWorkShtObj*>(all->Slot(i)); obj != nullptr) blocks_.push_back(obj);
        ASSERT_GE(blocks_.size(), 3u);
        // Gives each block its position in blocks_ as its place, so a test knows that blocks_[2]
        // starts at place 2.
        for (size_t i = 0; i < blocks_.size(); ++i) blocks_[i]->simIndex = static_cast<int32_t>(i);
        doc_->document.doc.simOrder = kCustomOrder;
        dialogs::ClearAlertLog();
    }
    // Runs the dialog on `block`; the script's first step types `place` into the field.
    void Run(CWorkShtObj* block, int32_t place, int32_t command) {
        auto* dialog = new COrderDialog;
        // The script must be in place before IOrderDialog, which returns only after the dialog's
        // modal loop has played it. The second step presses the button once the place is typed.
        scripted_->script = {
            [=, this] {
                scripted_->running = dialog;
                shown_ = static_cast<CIntegerText*>(dialog->window->FindViewByID(kOrderPlaceItem))->GetIntValue();
                static_cast<CIntegerText*>(dialog->window->FindViewByID(kOrderPlaceItem))->SetIntValue(place);
            },
            [=] { dialog->DoCommand(command); },
        };
        scripted_->idleTurns = 0;
        dialog->IOrderDialog(block);
        // Clears the pointer now that the dialog has ended, so the idle guard can't write to it
        // later.
        scripted_->running = nullptr;
    }
    std::vector<int32_t> Places() const {
        std::vector<int32_t> places;
        for (CWorkShtObj* b : blocks_) places.push_back(b->simIndex);
        return places;
    }

    ScriptedKorvanApp* scripted_ = nullptr;
    CWorkShtDoc* doc_ = nullptr;
    std::vector<CWorkShtObj*> blocks_;
    int32_t shown_ = -1;
};

TEST_F(OrderDialog, OkWithANewPlaceMovesTheBlock) {
    Run(blocks_[2], 0, cmdOK);
    EXPECT_EQ(shown_, 2) << "the dialog shows the block's place";
    // The model renumbers the places; the block now runs first, the others in their order.
    std::vector<size_t> order(blocks_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    const std::vector<int32_t> places = Places();
    // Sorting block numbers by place compares the sequence and not the exact numbers, so any
    // renumbering with the right order passes. Moving block 2 to place 0 must give 2, 0, 1, 3 and
    // so on.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return places[a] < places[b]; });
    std::vector<size_t> expected{2, 0, 1};
    for (size_t i = 3; i < blocks_.size(); ++i) expected.push_back(i);
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(dialogs::AlertLog().empty());
    EXPECT_EQ(messageCount, 0);
}

TEST_F(OrderDialog, ItsOwnPlaceCancelAndAnOrderThatIsNotCustomChangeNothing) {
    const std::vector<int32_t> before = Places();
    Run(blocks_[1], 1, cmdOK);
    EXPECT_EQ(Places(), before);
    // Place 0 differs from the block's own place 1, so an unchanged order shows that Cancel
    // dropped the typed value.
    Run(blocks_[1], 0, cmdCancel);
    EXPECT_EQ(Places(), before);
    EXPECT_TRUE(dialogs::AlertLog().empty());

    doc_->document.doc.simOrder = kLeftToRight;
    Run(blocks_[1], 0, cmdOK);
    EXPECT_EQ(Places(), before);
    EXPECT_EQ(dialogs::AlertLog().size(), 1u) << "the model's own alert, none of the dialog's";
}

}  // namespace
