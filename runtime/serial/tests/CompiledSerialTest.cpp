// Block code configures a serial port over a pseudo-terminal, writes to it and reads
// what the device sent; wrong settings end the call with their run-time errors.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <string>

#include "blockcall/BlockMessages.h"
#include "devtools/compiler/Prototypes.h"
#include "devtools/driver/tests/RunBlock.h"
#include "model/blocks/ErrorReporter.h"
#include "shell/ResourceSwap.h"
#include "runtime/serial/SerialFunctions.h"
#include "shell/host/SerialPorts.h"
#include "testsupport/ProgramResources.h"

using vorl::test::RunBlock;
using vorl::test::kFirstStatic;

namespace {

// Compiles small pieces of block code, sends them messages and checks the port traffic or the
// error alert that follows. The fixture loads the prototype table and ties port 2 to the slave end
// of a pseudo-terminal, so that a test plays the device through the master end. The table, the
// port devices and the write time-out are global, so they are put back after use and do not carry
// over into later tests.
class CompiledSerial : public testsupport::ProgramResourcesTest {
protected:
    void SetUp() override {
        InstallResourceSwap();
        ProgramResourcesTest::SetUp();
        saved_ = vorl::gPrototypeTable;
        vorl::gPrototypeTable = vorl::LoadPrototypeTable();
        ASSERT_NE(vorl::gPrototypeTable, nullptr);
        char name[256] = {};
        ASSERT_EQ(openpty(&master_, &slave_, name, nullptr, nullptr), 0);
        SetSerialDevice(2, name);
    }
    void TearDown() override {
        // The serial layer lets go of the slave device first, before the pseudo-terminal is closed
        // under it.
        CloseSerialPorts();
        SetSerialDevice(2, "/dev/ttyS1");
        close(slave_);
        close(master_);
        // TearDown also runs when SetUp stopped at a failed assertion, so the table may be null
        // here.
        if (vorl::gPrototypeTable) DisposeHandle(vorl::gPrototypeTable);
        vorl::gPrototypeTable = saved_;
        ProgramResourcesTest::TearDown();
    }
    Handle saved_ = nullptr;
    int master_ = -1, slave_ = -1;
};

TEST_F(CompiledSerial, WritesAndReadsThroughThePort) {
    RunBlock b(
        "STRING got;\r"
        "on initsim { serialReset(2, 9600, 1.5, 0, 5, 1); serialWrite(2, \"hello device\"); }\r"
        "on simulate { got = serialRead(2); }\r");
    ASSERT_EQ(b.errors, 0) << b.error.number << " " << b.error.message;
    b.Send(INITSIM);
    EXPECT_EQ(vorl::test::gRuntimeError, 0) << vorl::test::gRuntimeText;
    char buf[64] = {};
    pollfd p{master_, POLLIN, 0};
    // Waits up to a second for the data, so that a lost write fails the test here instead of
    // blocking it in read.
    ASSERT_EQ(poll(&p, 1, 1000), 1);
    // Both arguments are evaluated before the string is built, so buf is already filled when it is
    // copied, and the count from read sets the length.
    EXPECT_EQ(std::string(buf, read(master_, buf, sizeof buf)), "hello device");
    ASSERT_EQ(write(master_, "reply", 5), 5);
    // serialRead does not wait, so the reply gets 20 ms to reach the slave side before the block
    // asks for it.
    usleep(20000);
    b.Send(SIMULATE);
    // got is the first variable the block declares, so it lies at the start of the static data.
    EXPECT_EQ(b.StringAt(kFirstStatic), "reply");
}

TEST_F(CompiledSerial, WrongSettingsAreRunTimeErrors) {
    struct Case {
        const char* call;
        const char* text;   // of the run-time error alert
    };
    // Each call breaks one rule and keeps the others, so the alert text tells which check
    // answered. Ports 3 and 4 are valid numbers that this test never sets up: they pass the port
    // check and fail in the serial layer.
    const Case cases[] = {
        {"serialReset(5, 9600, 1, 0, 8, 0)", "Invalid Serial Port at SerialReset"},
        {"serialReset(2, 38400, 1, 0, 8, 0)", "the baud rate is not supported"},
        {"serialReset(2, 9600, 3, 0, 8, 0)", "the number of stop bits is not supported"},
        {"serialReset(2, 9600, 1, 3, 8, 0)", "the parity is not supported"},
        {"serialReset(2, 9600, 1, 0, 9, 0)", "the number of data bits is not supported"},
        {"serialReset(1, 9600, 1, 0, 8, 0)", "the port could not be set up"},
        {"STRING s; s = serialRead(0)", "Invalid Serial Port at SerialRead"},
        {"STRING s; s = serialRead(3)", "reading failed with code 1"},
        {"serialWrite(4, \"x\")", "writing failed with code 1"},
    };
    // With a path that cannot be opened, the call for port 1 passes the argument checks and fails
    // only at the set-up itself.
    SetSerialDevice(1, "/nonexistent/tty");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        RunBlock b(std::string("on simulate { ") + c.call + "; }\r");
        ASSERT_EQ(b.errors, 0) << b.error.number << " " << b.error.message;
        dialogs::ClearAlertLog();
        b.Send(SIMULATE);
        // Exactly one alert: a failed check must not go on to a later one, even where the error
        // call returns.
        ASSERT_EQ(dialogs::AlertLog().size(), 1u);
        EXPECT_NE(testsupport::LastAlertText().find(c.text), std::string::npos) << testsupport::LastAlertText();
    }
    SetSerialDevice(1, "/dev/ttyS0");
}

TEST_F(CompiledSerial, EveryDriverFunctionSaysDriversAreNotAvailable) {
    const char* const calls[] = {
        "r = myOpenDriver(\".Sout\")", "r = myCloseDriver(-7)",         "r = myFSRead(-7, 4, a)",
        "r = myFSWrite(-7, 4, a)",      "r = myDeviceControl(-7, 9, a)", "r = myDeviceStatus(-7, 9, a)",
        "r = myDevKillIO(-7)",
    };
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        // One set of declarations serves all the calls; a is the array that four of them pass.
        RunBlock b(std::string("INTEGER r; REAL a[4]; on simulate { ") + call + "; }\r");
        ASSERT_EQ(b.errors, 0) << b.error.number << " " << b.error.message;
        dialogs::ClearAlertLog();
        b.Send(SIMULATE);
        ASSERT_EQ(dialogs::AlertLog().size(), 1u);
        EXPECT_NE(testsupport::LastAlertText().find("Device drivers are not available"), std::string::npos)
            << testsupport::LastAlertText();
    }
}

// The other end of the pseudo-terminal never reads: once its queue is full the write
// waits, and ends with the time-out message rather than for ever.
TEST_F(CompiledSerial, AWriteToADeviceThatTakesNothingTimesOut) {
    const int32_t saved = runtime::gSerialWriteTimeoutMs;
    // Three write turns of 100 ms without progress, which keeps the test short.
    runtime::gSerialWriteTimeoutMs = 300;
    RunBlock b(
        "INTEGER began; STRING s;\r"
        "on simulate {\r"
        "  serialReset(2, 9600, 1, 0, 8, 0);\r"
        "  s = \"0123456789012345678901234567890123456789012345678901234567890123456789\";\r"
        "  began = myTickCount();\r"
        "  while (myTickCount() - began < 40) serialWrite(2, s);\r"
        "}\r");
    ASSERT_EQ(b.errors, 0) << b.error.number << " " << b.error.message;
    dialogs::ClearAlertLog();
    b.Send(SIMULATE);
    // Put back before the checks below, since a failed ASSERT_GE leaves the test at once.
    runtime::gSerialWriteTimeoutMs = saved;
    // Here the error alert returns to the block's code instead of ending its call, so the
    // loop goes on for the time it was given.
    ASSERT_GE(dialogs::AlertLog().size(), 1u);
    // With ticks of a sixtieth of a second, the loop's 40 ticks are about 667 ms. Writes that each
    // time out after 300 ms can start at about 0, 300 and 600 ms, hence three alerts at most.
    EXPECT_LE(dialogs::AlertLog().size(), 3u);
    EXPECT_NE(testsupport::LastAlertText().find("writing timed out"), std::string::npos) << testsupport::LastAlertText();
}

}  // namespace
