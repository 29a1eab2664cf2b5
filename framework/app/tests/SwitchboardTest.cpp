// The switchboard: keys, command keys, updates and the required Apple events.
#include "framework/app/CAppleEvent.h"
#include "framework/app/tests/AppTestSupport.h"
#include "testsupport/Failures.h"
#include "testsupport/TempPath.h"
#include "toolbox/appleevents/AESingleInstance.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

using apptest::AppTest;

TEST_F(AppTest, ACommandKeyBecomesTheItemsCommandAtTheGopher) {
    gopher_->enable = {5};
    host::Headless().PostKey(0x01, 's', cmdKey);   // Save#5, command key S
    host::Headless().PostKey(0x00, 'a', 0);         // a plain key goes to the gopher as a key
    // One call serves both posted keys, so the checks below also show that neither is taken for
    // the other: 's' with the command key adds only to commands, plain 'a' only to keys.
    ServeEvents();
    EXPECT_EQ(gopher_->commands, std::vector<int32_t>{5});
    EXPECT_EQ(gopher_->keys, std::vector<int>{'a'});
    // The posted 'a' has key code 0x00, so the global holds the character here; for F1, which has
    // none, the next test finds the key code 122 in it.
    EXPECT_EQ(gKeyCode, 'a') << "the last key typed";
}

TEST_F(AppTest, TheF1KeySendsItsCommandToTheApplication) {
    EventRecord e{};
    e.what = keyDown;
    // A key event's message holds the character in its low byte and the key code in the byte
    // above, so this is 0x7A00 with character 0.
    e.message = 122 << 8;   // F1, no character
    app_->switchboard->DispatchEvent(&e);
    EXPECT_EQ(gKeyCode, 122);
    EXPECT_EQ(app_->commands, std::vector<int32_t>{cmdHelpKey});
    EXPECT_TRUE(gopher_->keys.empty());
}

TEST_F(AppTest, CommandShiftLettersChooseItemsOfTheirMenus) {
    // The number is looked up in the menu bar, so the test need not know which command the
    // resource file gives the item.
    const int32_t firstOfMenu18 = gBartender->FindCmdNumber(kShiftLetterMenu, 1);
    struct Case {
        unsigned char c;
        bool command;
    };
    // A in either case is item 1 of menu 18; B has no letter and no item of menu 71 here.
    const Case cases[] = {{'a', true}, {'A', true}, {'b', false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.c);
        // The gopher serves all the cases; without clearing, the 'A' round would still hold the
        // command recorded for 'a'.
        gopher_->commands.clear();
        gopher_->keys.clear();
        EventRecord e{};
        e.what = keyDown;
        e.message = c.c;
        e.modifiers = cmdKey | shiftKey;
        app_->switchboard->DispatchEvent(&e);
        if (c.command) {
            EXPECT_EQ(gopher_->commands, std::vector<int32_t>{firstOfMenu18});
            EXPECT_TRUE(gopher_->keys.empty());
        } else {
            EXPECT_TRUE(gopher_->commands.empty());
            // A letter that finds no item is not swallowed: it reaches the gopher as an ordinary
            // key, though command and shift are held.
            EXPECT_EQ(gopher_->keys, std::vector<int>{c.c});
        }
    }
}

TEST_F(AppTest, AnUpdateForAWindowThatIsNotTheFrameworksIsIgnored) {
    Rect bounds = {80, 300, 200, 500};
    static const unsigned char kTitle[1] = {0};
    struct Case {
        intptr_t refCon;
        int16_t kind;
    };
    // A small reference value, and an object-like one on a window of another kind.
    const Case cases[] = {{7, 1001}, {reinterpret_cast<intptr_t>(gopher_), userKind}};
    for (const Case& c : cases) {
        WindowPtr other = NewWindow(nullptr, &bounds, kTitle, true, documentProc, nullptr, false, c.refCon);
        // The kind is set after the window is made and before the event is dispatched, since
        // NewWindow gives every window a kind of its own.
        SetWindowKind(other, c.kind);
        EventRecord e{};
        e.what = updateEvt;
        e.message = reinterpret_cast<uintptr_t>(other);
        app_->switchboard->DispatchEvent(&e);   // must not take the value for a window object
        DisposeWindow(other);
    }
    // There is no value to compare: the test passes when both dispatches return without a crash.
    SUCCEED();
}

TEST_F(AppTest, AMouseMovedEventLeadsToIdleTime) {
    struct CountingChore : CChore {
        void Perform(int32_t*) override { ++runs; }
        int runs = 0;
    };
    CountingChore* chore = new CountingChore;
    app_->AssignIdleChore(chore);
    EventRecord e{};
    e.what = osEvt;
    // An osEvt carries its subtype in the top byte of the message; widening to an unsigned type
    // first keeps the shift by 24 out of the sign bit of an int.
    e.message = static_cast<uintptr_t>(mouseMovedMessage) << 24;
    app_->switchboard->DispatchEvent(&e);
    EXPECT_EQ(chore->runs, 1);
    // The chore leaves the idle list before it is disposed, or the list would keep a pointer to a
    // dead object.
    app_->CancelIdleChore(chore);
    chore->Dispose();
}

namespace {

// Writes a small file for each name and returns the paths in the order of the names. Each stream
// is a temporary, closed at the end of its statement, so the contents are written out before
// another process is given the paths.
std::vector<std::string> MakeFiles(const testsupport::TempFolder& folder, const char* const* names, int count) {
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        paths.push_back(folder.Path() + "/" + names[i]);
        std::ofstream(paths.back()) << "model";
    }
    return paths;
}

}  // namespace

TEST_F(AppTest, OpenDocumentsFromAnotherProcessOfTheSameUserOpenInOrder) {
    const std::string folder = testsupport::TempPath("instance");
    // Listening starts before the fork, so the child cannot try to hand over its files before
    // there is a channel.
    ASSERT_EQ(AEStartListeningAt(folder, getuid()), noErr);
    const testsupport::TempFolder documents("documents");
    const char* names[] = {"first.mok", "second.mok", "third.mok"};
    const std::vector<std::string> files = MakeFiles(documents, names, 3);

    const pid_t child = fork();
    // The child reports the hand-off through its exit status, 0 for handed off and 1 for anything
    // else. _exit skips the exit handlers and buffered output copied from the test process.
    if (child == 0) _exit(AEHandOffAt(folder, files, false) == AEHandOffResult::handedOff ? 0 : 1);
    // The loop reads the channel itself.
    for (int i = 0; i < 400 && app_->opened.size() < 3; ++i) {
        app_->Process1Event();
        usleep(5000);
    }
    int status = 0;
    // The child is collected only after the loop has run; waiting for it first would block the
    // process that has to read the channel.
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(app_->opened, (std::vector<std::string>{"first.mok", "second.mok", "third.mok"}));
    AEStopListening();
}

TEST_F(AppTest, APeerOfAnotherUserIsRefused) {
    const std::string folder = testsupport::TempPath("instance");
    // No second account is needed: run as user 1000, the listener expects 1001, and the child,
    // still 1000, does not match.
    ASSERT_EQ(AEStartListeningAt(folder, getuid() + 1), noErr);   // this user counts as a stranger
    const testsupport::TempFolder documents("documents");
    const char* names[] = {"stranger.mok"};
    const std::vector<std::string> files = MakeFiles(documents, names, 1);
    const pid_t child = fork();
    if (child == 0) _exit(AEHandOffAt(folder, files, false) == AEHandOffResult::handedOff ? 0 : 1);
    // Nothing should arrive, so there is no condition to stop early: all 100 turns run, at least
    // 200 ms, to give a wrongly accepted document time to show up.
    for (int i = 0; i < 100; ++i) {
        app_->Process1Event();
        usleep(2000);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    EXPECT_TRUE(app_->opened.empty());
    AEStopListening();
}

TEST_F(AppTest, WhenTheSecondDocumentFailsTheThirdIsNotOpenedAndTheFailureIsTheResult) {
    const testsupport::TempFolder documents("documents");
    const char* names[] = {"a.mok", "b.mok", "c.mok"};
    const std::vector<std::string> files = MakeFiles(documents, names, 3);
    app_->failOn = "b.mok";
    AppleEvent event{typeNull, nullptr};
    ASSERT_EQ(AEMakeDocumentsEvent(kAEOpenDocuments, files, 0, &event), noErr);
    AppleEvent reply{typeNull, nullptr};
    // The handler is called directly instead of through the queue, so that its result can be
    // checked.
    EXPECT_EQ(AppleEventHandler(&event, &reply, 0), -43);
    // The failing b.mok is listed too, because the attempt is recorded; the missing c.mok shows
    // that the list was abandoned there.
    EXPECT_EQ(app_->opened, (std::vector<std::string>{"a.mok", "b.mok"}));
    AEDisposeDesc(&event);
}

TEST_F(AppTest, OpenApplicationMakesANewDocumentAndQuitQuits) {
    // An empty file list stands for a start without documents, which must end as New at the
    // gopher.
    ASSERT_EQ(AEPostStartupEvents({}, false), noErr);
    ServeEvents(3);
    EXPECT_EQ(gopher_->commands, std::vector<int32_t>{cmdNew});

    AppleEvent quit{typeNull, nullptr};
    ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEQuitApplication, nullptr, kAutoGenerateReturnID,
                                 kAnyTransactionID, &quit),
              noErr);
    AEQueueAppleEvent(&quit);
    ServeEvents(3);
    EXPECT_FALSE(app_->running);
}
