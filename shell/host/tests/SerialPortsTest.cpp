// Serial ports over pseudo-terminal pairs: the port's side is the terminal, the test
// plays the device on the master side.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "shell/host/SerialPorts.h"

namespace {

// Runs the port functions against a pseudo-terminal, with no hardware needed. SetUp points port 1
// at the slave's name, so a reset opens that terminal a second time, while the test holds the
// master as the device at the far end. Bytes written on one side are read on the other, and the
// fixture's own slave descriptor shows the settings the port made. TearDown closes the ports and
// restores the path, because the port table outlives each test. The settings table is tested on
// plain termios values without a terminal.
class PseudoTerminal : public testing::Test {
protected:
    void SetUp() override {
        char name[256] = {};
        ASSERT_EQ(openpty(&master_, &slave_, name, nullptr, nullptr), 0);
        ASSERT_TRUE(SetSerialDevice(1, name));
    }
    void TearDown() override {
        CloseSerialPorts();
        close(slave_);
        close(master_);
        SetSerialDevice(1, "/dev/ttyS0");
    }
    // Everything the master reads within a second, up to `n` bytes.
    std::string ReadMaster(size_t n) {
        std::string got;
        while (got.size() < n) {
            pollfd p{master_, POLLIN, 0};
            // The second starts anew with each poll, so it limits the silence between chunks and
            // not the whole read.
            if (poll(&p, 1, 1000) <= 0) break;
            char buf[512];
            const ssize_t k = read(master_, buf, sizeof buf);
            if (k <= 0) break;
            got.append(buf, static_cast<size_t>(k));
        }
        return got;
    }
    termios PortSettings() {
        // Settings belong to the terminal and not to a descriptor, so slave_ sees what the port
        // set through its own.
        termios t{};
        EXPECT_EQ(tcgetattr(slave_, &t), 0);
        return t;
    }
    int master_ = -1, slave_ = -1;
};

std::string Text(const unsigned char* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

// The text must be at most 255 characters: a longer one would wrap the length byte and run past
// the array.
void SerialToPascal(const std::string& t, Str255 out) {
    out[0] = static_cast<unsigned char>(t.size());
    t.copy(reinterpret_cast<char*>(out + 1), t.size());
}

TEST_F(PseudoTerminal, ThreeHundredBytesGoOutAndComeBackInTwoReads) {
    ASSERT_FALSE(winSerialReset(1, 9600, 8, kNoParity, 1.0, 1));
    std::string sent;
    // k % 90 keeps the characters between '!' (33) and 'z' (122), clear of the XON and XOFF codes
    // (17 and 19) that handshake 1 makes the terminal act on.
    for (int k = 0; k < 300; ++k) sent += static_cast<char>('!' + k % 90);
    Str255 part;
    // 300 bytes exceed one length-prefixed string, so they go out as two of 150.
    SerialToPascal(sent.substr(0, 150), part);
    EXPECT_FALSE(winSerialWrite(part, 1));
    SerialToPascal(sent.substr(150), part);
    EXPECT_FALSE(winSerialWrite(part, 1));
    const std::string atDevice = ReadMaster(300);
    ASSERT_EQ(atDevice, sent);

    // The device sends the 300 bytes back: a read takes 255 and leaves 45.
    ASSERT_EQ(write(master_, atDevice.data(), atDevice.size()), 300);
    std::string back;
    Str255 got;
    // The bytes may arrive in pieces, and an empty read is a success, so the loop polls: 100 tries
    // with 10 ms after each empty one.
    for (int tries = 0; tries < 100 && back.size() < 300; ++tries) {
        ASSERT_FALSE(winSerialRead(got, 1));
        EXPECT_LE(got[0], 255);
        // A full read leaves at most 45 of the 300 bytes, so a second full one cannot follow.
        if (got[0] == 255) {
            EXPECT_TRUE(back.empty()) << "255 is the most one read takes";
        }
        back += Text(got);
        if (got[0] == 0) usleep(10000);
    }
    EXPECT_EQ(back, sent);
    ASSERT_FALSE(winSerialRead(got, 1));
    EXPECT_EQ(got[0], 0) << "nothing waits: the empty text, at once";
}

TEST(SerialSettings, FromTheArguments) {
    struct Case {
        int32_t baud;
        int16_t size, parity;
        double stop;
        int16_t handshake;
        speed_t speed;
        tcflag_t csize;
        bool parityOn, odd, mark, twoStops, rtscts, xonxoff;
    };
    // Mark and space both set CMSPAR, the `mark` column, and differ only in `odd`. 1.5 stop bits
    // appear as two, and handshake 2 gives XON/XOFF just as 1 does.
    const Case cases[] = {
        {9600, 8, kNoParity, 1.0, 1, B9600, CS8, false, false, false, false, false, true},
        {19200, 7, kEvenParity, 2.0, 1, B19200, CS7, true, false, false, true, false, true},
        {1200, 5, kOddParity, 1.5, 0, B1200, CS5, true, true, false, true, true, false},
        {115200, 6, kMarkParity, 1.0, 0, B115200, CS6, true, true, true, false, true, false},
        {300, 8, kSpaceParity, 1.0, 2, B300, CS8, true, false, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baud);
        termios t{};
        ASSERT_TRUE(SerialSettings(&t, c.baud, c.size, c.parity, c.stop, c.handshake));
        EXPECT_EQ(cfgetospeed(&t), c.speed);
        EXPECT_EQ(cfgetispeed(&t), c.speed);
        EXPECT_EQ(t.c_cflag & CSIZE, c.csize);
        EXPECT_EQ((t.c_cflag & PARENB) != 0, c.parityOn);
        EXPECT_EQ((t.c_cflag & PARODD) != 0, c.odd);
        EXPECT_EQ((t.c_cflag & CMSPAR) != 0, c.mark);
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStops);
        EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.rtscts);
        EXPECT_EQ((t.c_iflag & IXON) != 0, c.xonxoff);
        EXPECT_EQ((t.c_iflag & IXOFF) != 0, c.xonxoff);
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u) << "raw";
    }
    struct Bad {
        int32_t baud;
        int16_t size, parity;
        double stop;
    };
    // Each entry spoils one value of the good set 9600, 8, 0, 1.0, so a refusal can be laid to
    // that value alone.
    for (const Bad& b : {Bad{12345, 8, 0, 1.0}, Bad{9600, 9, 0, 1.0}, Bad{9600, 4, 0, 1.0}, Bad{9600, 8, 5, 1.0},
                         Bad{9600, 8, 0, 1.25}, Bad{9600, 8, 0, 0.0}}) {
        termios t{};
        // A flag set beforehand makes a stray write visible; on a zeroed termios, clearing bits
        // would go unnoticed.
        t.c_cflag = CS7;
        EXPECT_FALSE(SerialSettings(&t, b.baud, b.size, b.parity, b.stop, 0));
        EXPECT_EQ(t.c_cflag, tcflag_t{CS7}) << "left as it was";
    }
}

TEST_F(PseudoTerminal, ASecondResetReconfiguresThePort) {
    ASSERT_FALSE(winSerialReset(1, 9600, 8, kNoParity, 1.0, 1));
    termios t = PortSettings();
    EXPECT_EQ(cfgetospeed(&t), B9600);
    EXPECT_NE(t.c_iflag & IXON, 0u);
    // Speed, stop bits and handshake all change while the port is open; IXON must go off again,
    // not just stay unset.
    ASSERT_FALSE(winSerialReset(1, 19200, 8, kNoParity, 2.0, 0));
    t = PortSettings();
    EXPECT_EQ(cfgetospeed(&t), B19200);
    EXPECT_EQ(t.c_iflag & IXON, 0u);
}

TEST_F(PseudoTerminal, FailuresAnswerTrueAndTouchNothing) {
    Str255 s = {1, 'x'};
    EXPECT_TRUE(winSerialReset(5, 9600, 8, kNoParity, 1.0, 0)) << "port 5";
    EXPECT_TRUE(winSerialReset(0, 9600, 8, kNoParity, 1.0, 0)) << "port 0";
    EXPECT_TRUE(winSerialWrite(s, 1)) << "never opened";
    EXPECT_TRUE(winSerialRead(s, 1)) << "never opened";
    EXPECT_TRUE(winSerialReset(1, 9600, 8, kNoParity, 1.25, 0)) << "stop bits 1.25";
    EXPECT_TRUE(winSerialReset(1, 12345, 8, kNoParity, 1.0, 0)) << "no such speed";
    EXPECT_TRUE(winSerialReset(1, 9600, 9, kNoParity, 1.0, 0)) << "byte size 9";
    EXPECT_TRUE(winSerialReset(1, 9600, 8, 7, 1.0, 0)) << "parity 7";
    // The failed read above emptied `s`, so this write has no characters to send and still fails,
    // for want of an open descriptor.
    EXPECT_TRUE(winSerialWrite(s, 1)) << "a refused reset opened nothing";
    // These settings are all valid, so the failure comes from opening the missing device.
    SetSerialDevice(2, "/nonexistent/tty");
    EXPECT_TRUE(winSerialReset(2, 9600, 8, kNoParity, 1.0, 0));
    SetSerialDevice(2, "/dev/ttyS1");
}

}  // namespace
