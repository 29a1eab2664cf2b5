// A compiled block on the active worksheet makes a mail slot; a message that a second
// process sends there reaches the block as MAILSLOTRECEIVE through the idle chore, and
// the block reads it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "blockcall/BlockMessages.h"
#include "devtools/compiler/Prototypes.h"
#include "devtools/driver/tests/RunBlock.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/ErrorReporter.h"
#include "model/run/RunLoop.h"
#include "model/blocks/tests/BlockTestSupport.h"
#include "runtime/mailslots/MailSlotFunctions.h"
#include "shell/ErrorState.h"
#include "shell/ResourceSwap.h"
#include "shell/host/MailSlots.h"
#include "testsupport/ProgramResources.h"
#include "testsupport/TempPath.h"

namespace {

using vorl::test::kFirstStatic;
using vorl::test::RunBlock;

// The program's resources (and prototypes) open before the block fixture's library.
struct ProgramResourcesFirst : testsupport::ProgramResourcesFirst {
    ProgramResourcesFirst() { InstallResourceSwap(); }
};

// Keeps the chore instead of an application's idle list.
class KeptChore : public MailSlotChoreHost {
public:
    void AssignIdleChore(CChore* c) override { chore = c; }
    CChore* chore = nullptr;
};

// Base classes are constructed in the order listed, which is what opens the program's resources
// before BlockFixture starts.
class MailSlotReceive : public ProgramResourcesFirst, public blocktest::BlockFixture {
protected:
    void SetUp() override {
        ASSERT_GT(program, 0);
        // The table in use before the test is kept so that TearDown can put it back after
        // disposing of this one.
        saved_ = vorl::gPrototypeTable;
        vorl::gPrototypeTable = vorl::LoadPrototypeTable();
        ASSERT_NE(vorl::gPrototypeTable, nullptr);
        BlockFixture::SetUp();
        SetMailSlotFolder(folder_.Path() + "/slots");
        SetMailSlotChoreHost(host_);
    }
    // The block goes first, while its worksheet still exists. ResetMailSlots only forgets its
    // chore pointer, so the chore kept by host_ is disposed of here, where no application owns it.
    void TearDown() override {
        if (block_ != nullptr) block_->Dispose();
        gActiveModelWorkSht = nullptr;
        runtime::ResetMailSlots();
        if (host_.chore != nullptr) host_.chore->Dispose();
        ResetMailSlotChoreHost();
        SetMailSlotFolder("");
        machine::SetErrorReporter(nullptr);
        BlockFixture::TearDown();
        if (vorl::gPrototypeTable) DisposeHandle(vorl::gPrototypeTable);
        vorl::gPrototypeTable = saved_;
    }
    // Turns the compiled code into a block type named Listener, reads the library and places one
    // block of it. The worksheet is made active last; until then the chore returns without
    // polling.
    void Place(RunBlock& compiled) {
        blocktest::BlockTypeDescription s;
        s.name = "Listener";
        s.variables = compiled.block.numDataHandles;
        // dataSize counts the bytes before the first static as well, so they are taken off.
        s.staticSize = compiled.block.dataSize - kFirstStatic;
        const auto* p = reinterpret_cast<const uint8_t*>(*compiled.block.code);
        s.code.assign(p, p + GetHandleSize(compiled.block.code));
        AddType(s);
        Read();
        block_ = BlockFixture::Place("Listener");
        BindJumpTables();
        InstallRuntimeErrorReporting();
        gActiveModelWorkSht = ws_;
    }
    // Offsets count from the block's first own static. The context is asked for anew on each call,
    // so no pointer is kept between handler runs.
    template <typename T>
    T Static(int32_t offset) const {
        return At<T>(block_->BlockContext(), kFirstStatic + offset);
    }
    std::string StaticString(int32_t offset) const {
        const Ptr p = block_->BlockContext() + kFirstStatic + offset;
        // The length byte is read as unsigned; as a signed char, a length above 127 would turn
        // negative.
        return std::string(p + 1, static_cast<uint8_t>(p[0]));
    }
    void Poll() {
        // The start value is well above 20, so the check below shows that Perform lowered it.
        int32_t sleep = 600;
        host_.chore->Perform(&sleep);
        EXPECT_LE(sleep, 20) << "the chore asks to come back within 20 ticks";
    }
    // The child sends and leaves through _exit, which skips the exit handlers and buffered output
    // copied from the test process. The result is 0 when sent, 1 when refused and -1 when the
    // child did not end normally.
    static int SendFromChild(const char* slot, const char* text) {
        const pid_t pid = fork();
        if (pid == 0) _exit(SendMailSlotMsg(slot, text, ".") ? 0 : 1);
        int status = -1;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    Handle saved_ = nullptr;
    testsupport::TempFolder folder_{"mailslot-receive"};
    KeptChore host_;
    CBlock* block_ = nullptr;
};

// Statics: slot at 0, count at 4, message at 8.
constexpr const char* kListener =
    "INTEGER slot, count; STRING message;\r"
    "on initsim { slot = MailSlotCreate(\"Listener\"); count = 0; }\r"
    "on MAILSLOTRECEIVE { message = MailSlotRead(slot); count = count + 1; }\r";

TEST_F(MailSlotReceive, AMessageFromASecondProcessArrivesAsMailSlotReceive) {
    RunBlock compiled(kListener);
    ASSERT_EQ(compiled.errors, 0) << compiled.error.number << " " << compiled.error.message;
    Place(compiled);
    // Running the INITSIM handler creates the slot, which also hands the chore to host_.
    EXPECT_FALSE(block_->CallMod(INITSIM, false, true));
    ASSERT_EQ(Static<int32_t>(0), 1) << "the first entry of the table";
    ASSERT_NE(host_.chore, nullptr) << "the first slot installs the chore";

    // Entry 1 has a slot without a message, and entries 2 to 5 are empty, so the chore's search
    // ends there.
    Poll();
    EXPECT_EQ(Static<int32_t>(4), 0) << "nothing waits: no message to the blocks";
    ASSERT_EQ(SendFromChild("Listener", "level 42"), 0);
    gStructWindows = true;
    Poll();
    EXPECT_EQ(Static<int32_t>(4), 0) << "it waits while a structure window is open";
    gStructWindows = false;
    // The same message is delivered now: the poll held back by the window left it in the slot.
    Poll();
    EXPECT_EQ(Static<int32_t>(4), 1);
    // The string starts at 8, after two INTEGER statics of four bytes each.
    EXPECT_EQ(StaticString(8), "level 42");
    Poll();
    EXPECT_EQ(Static<int32_t>(4), 1) << "the message was taken";
    EXPECT_TRUE(dialogs::AlertLog().empty());
}

TEST_F(MailSlotReceive, TheTableAndItsErrors) {
    Str255 name = {4, 'T', 'a', 'b', 'l'};
    // Entries 1 to 98; the 99th create fails although entry 99 is free.
    for (int32_t k = 1; k <= kLastMailSlot; ++k) {
        const std::string n = "s" + std::to_string(k);
        // The initializer sets the length byte and zeroes the rest; the characters follow from p +
        // 1.
        Str255 p = {static_cast<unsigned char>(n.size())};
        n.copy(reinterpret_cast<char*>(p + 1), n.size());
        ASSERT_EQ(runtime::MailSlotCreate(p), k);
    }
    EXPECT_EQ(runtime::MailSlotCreate(name), 0);
    EXPECT_EQ(runtime::MailSlotClose(3), 1);
    // The first close set the name length to 0, so the second finds nothing in use.
    EXPECT_EQ(runtime::MailSlotClose(3), 0);
    EXPECT_EQ(runtime::MailSlotCreate(name), 3) << "the lowest free entry again";
    Str255 same = {2, 's', '5'};
    // Entry 3 has been filled again, so closing 7 makes room. The refusal below can then only come
    // from the name, which entry 5 still holds, and not from a full table.
    runtime::MailSlotClose(7);
    EXPECT_EQ(runtime::MailSlotCreate(same), 0) << "a name in use by a live slot";
    EXPECT_EQ(runtime::MailSlotClose(0), 0);
    EXPECT_EQ(runtime::MailSlotClose(250), 0);

    // A read from an entry without a slot.
    Str255 result;
    // Entry 7 is still without a slot, because the refused create stored nothing there.
    runtime::MailSlotRead(result, 7);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(result + 1), result[0]), "Korvan MailSlot Error");
    ASSERT_FALSE(dialogs::AlertLog().empty());
    // Only part of the alert is compared, so its other wording may change without breaking the
    // test.
    EXPECT_NE(testsupport::LastAlertText().find("no mail slot"), std::string::npos) << testsupport::LastAlertText();
}

}  // namespace
