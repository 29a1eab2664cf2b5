// A model run by a second program process sends a mail-slot message by block code; it
// arrives in the slot this process made, with its text.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "app/tests/OneBlockModel.h"
#include "runtime/mailslots/MailSlotFunctions.h"
#include "shell/host/MailSlots.h"
#include "testsupport/TempPath.h"

namespace {

TEST(MailSlotProcesses, ABlockOfAnotherProgramProcessSendsToThisOne) {
    const testsupport::TempFolder folder("mailslot-processes");
    WriteOneBlockModel(folder, "Sender",
                       "INTEGER n;\ron initsim\r{\r    n = 7;\r    MailSlotSend(\".\", \"Receiver\", \"level \" + n);\r}\r");
    // The other process finds the slots in its runtime folder.
    SetMailSlotFolder(folder.Path("korvan-mailslots"));
    const unsigned char name[] = "\x08Receiver";
    const int32_t slot = runtime::MailSlotCreate(name);
    ASSERT_GT(slot, 0);
    const std::string command = "XDG_RUNTIME_DIR='" + folder.Path() + "' XDG_CONFIG_HOME='" + folder.Path("config") +
                                "' '" + KORVAN_PROGRAM + "' '" + folder.Path("Sender.mok") + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    Str255 text;
    runtime::MailSlotRead(text, slot);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "level 7");
    runtime::ResetMailSlots();
    SetMailSlotFolder("");
}

}  // namespace
