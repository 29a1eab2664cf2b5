// Mail slots between processes of this machine: messages of the same user arrive,
// strangers' messages are thrown away, long ones stay, and names cannot leave the
// user's folder.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "shell/host/MailSlots.h"
#include "testsupport/TempPath.h"

namespace {

class MailSlots : public testing::Test {
protected:
    void SetUp() override { SetMailSlotFolder(folder_.Path() + "/slots"); }
    void TearDown() override {
        if (slot_ != 0) CloseMailSlot(slot_);
        SetMailSlotFolder("");
        SetMailSlotUser(geteuid());
    }
    // Runs `body` in a child process and waits for it; its exit status.
    template <typename F>
    static int InChild(F body) {
        const pid_t pid = fork();
        if (pid == 0) _exit(body());
        int status = -1;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A datagram of `bytes` sent straight to the slot's socket.
    bool SendRaw(const std::string& name, const std::string& bytes) {
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        const std::string path = MailSlotFolder() + "/" + name;
        std::strcpy(a.sun_path, path.c_str());
        const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
        const bool ok = sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a) ==
                        static_cast<ssize_t>(bytes.size());
        close(fd);
        return ok;
    }
    std::string Read(int32_t* status) {
        Str255 s;
        *status = myReadSlot(slot_, s);
        return std::string(reinterpret_cast<char*>(s + 1), s[0]);
    }
    testsupport::TempFolder folder_{"mailslots"};
    int32_t slot_ = 0;
};

TEST_F(MailSlots, AMessageFromASecondProcessArrives) {
    slot_ = myMakeSlot("Orders");
    ASSERT_NE(slot_, 0);
    EXPECT_FALSE(MailSlotHasMessage(slot_));
    EXPECT_EQ(InChild([] { return SendMailSlotMsg("Orders", "ten chars!", ".") ? 0 : 1; }), 0);
    EXPECT_EQ(InChild([] { return SendMailSlotMsg("Orders", "second", "localhost") ? 0 : 1; }), 0);
    ASSERT_TRUE(MailSlotHasMessage(slot_));
    char peek[64];
    EXPECT_EQ(recv(slot_, peek, sizeof peek, MSG_PEEK), 11) << "the text and its NUL";
    int32_t status = 99;
    EXPECT_EQ(Read(&status), "ten chars!");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Read(&status), "second");
    EXPECT_EQ(Read(&status), "");
    EXPECT_EQ(status, 0) << "none waiting is not an error";
    EXPECT_FALSE(MailSlotHasMessage(slot_));
}

TEST_F(MailSlots, AnotherUsersMessageIsRefused) {
    slot_ = myMakeSlot("Guarded");
    ASSERT_NE(slot_, 0);
    if (geteuid() == 0) {
        // A real stranger: the child reaches the slot, then becomes another user before
        // it sends, so the kernel stamps the message with that user.
        EXPECT_EQ(InChild([&] {
                      sockaddr_un a{};
                      a.sun_family = AF_UNIX;
                      std::strcpy(a.sun_path, (MailSlotFolder() + "/Guarded").c_str());
                      const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
                      if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return 2;
                      if (setgid(65534) != 0 || setuid(65534) != 0) return 3;
                      return send(fd, "intruder", 9, 0) == 9 ? 0 : 4;
                  }),
                  0);
        int32_t status = 99;
        EXPECT_FALSE(MailSlotHasMessage(slot_));
        EXPECT_EQ(Read(&status), "");
        EXPECT_EQ(status, 0);
    }
    // The same check with the expected user changed: our own message now comes from a
    // stranger, and is thrown away, while one sent once we are expected again arrives.
    ASSERT_TRUE(SendMailSlotMsg("Guarded", "from a stranger", "."));
    SetMailSlotUser(geteuid() + 4242);
    int32_t status = 99;
    EXPECT_EQ(Read(&status), "");
    EXPECT_EQ(status, 0);
    SetMailSlotUser(geteuid());
    EXPECT_FALSE(MailSlotHasMessage(slot_)) << "the refused message was thrown away";
    ASSERT_TRUE(SendMailSlotMsg("Guarded", "welcome", "."));
    EXPECT_EQ(Read(&status), "welcome");
}

TEST_F(MailSlots, LongMessagesAreDiscardedAndReadsAreCut) {
    slot_ = myMakeSlot("Long");
    ASSERT_NE(slot_, 0);
    ASSERT_TRUE(SendRaw("Long", std::string(500, 'x')));
    ASSERT_TRUE(SendMailSlotMsg("Long", "behind it", "."));
    int32_t status = 0;
    EXPECT_EQ(Read(&status), "");
    EXPECT_EQ(status, kSlotTooLong);
    EXPECT_EQ(Read(&status), "behind it") << "the long message no longer blocks the slot";
    EXPECT_EQ(status, 0);
    CloseMailSlot(slot_);
    slot_ = myMakeSlot("Cut");
    ASSERT_TRUE(SendRaw("Cut", std::string(300, 'y') + '\0'));
    ASSERT_TRUE(SendRaw("Cut", std::string("ab\0cd", 5)));
    EXPECT_EQ(Read(&status), std::string(255, 'y'));
    EXPECT_EQ(Read(&status), "ab") << "the text ends at its first NUL";
    Str255 s;
    EXPECT_EQ(myReadSlot(0, s), kSlotNoHandle);
}

TEST_F(MailSlots, NamesAndPlacesStayOnThisMachineInTheUsersFolder) {
    for (const char* bad : {"", ".", "..", "../escape", "a/b", "/tmp/abs"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(myMakeSlot(bad), 0);
        EXPECT_FALSE(SendMailSlotMsg(bad, "x", "."));
    }
    slot_ = myMakeSlot("Here");
    ASSERT_NE(slot_, 0);
    EXPECT_EQ(myMakeSlot("Here"), 0) << "a live slot's name is in use";
    for (const char* place : {"*", "otherhost", "WORKGROUP", ""}) {
        SCOPED_TRACE(place);
        EXPECT_FALSE(SendMailSlotMsg("Here", "x", place));
    }
    EXPECT_FALSE(SendMailSlotMsg("Nobody", "x", ".")) << "no such slot";
    CloseMailSlot(slot_);
    slot_ = 0;
    EXPECT_FALSE(SendMailSlotMsg("Here", "x", ".")) << "a closed slot is gone";
    // A name left behind by a program that ended without closing is free again.
    InChild([] { return myMakeSlot("Left") != 0 ? 0 : 1; });
    slot_ = myMakeSlot("Left");
    EXPECT_NE(slot_, 0);
}

}  // namespace
