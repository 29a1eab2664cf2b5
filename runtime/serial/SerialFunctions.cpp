// runtime/serial/SerialFunctions.cpp
#include "runtime/serial/SerialFunctions.h"

#include <cstring>
#include <string>

#include "framework/core/ToolboxUtils.h"
#include "model/blocks/AbortPoll.h"
#include "model/blocks/ErrorReporter.h"
#include "shell/host/SerialPorts.h"
#include "toolbox/resources/Resources.h"

namespace {

// Checks the arguments of serial calls from block code, hands them to the host's serial layer and
// turns a refusal or failure into a run-time error. Errors with a fixed message go to postErrorJmp
// by number; those that name a function or carry a code are put together as text and go through
// Fail. Reading is one call, while writing loops in short turns until the text is out, the device
// takes nothing for too long or the user stops. The driver functions touch no port and share one
// error.
constexpr int32_t kBaudRates[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 57600};
constexpr int16_t kErrBaud = 78, kErrStopBits = 79, kErrParity = 80, kErrDataBits = 81, kErrSetUp = 82;
constexpr int16_t kReadFailed = 132, kWriteFailed = 133, kNoDrivers = 166, kWriteTimedOut = 300;
// A waiting write looks for the user's stop this often.
constexpr int kWriteTurnMs = 100;
constexpr int kLayerFailureCode = 1;   // the serial layer reports every failure so

// The message becomes a Pascal string, whose length byte holds at most 255, so a text of 300
// characters is cut to its first 255.
void Fail(const std::string& text) {
    Str255 p;
    const size_t n = text.size() < 255 ? text.size() : 255;
    p[0] = static_cast<unsigned char>(n);
    std::memcpy(p + 1, text.data(), n);
    postErrorJmp(0, p);
}

// False (after the error) when the port is not 1 to 4.
bool checkSerialPort(int32_t port, const char* function) {
    if (port >= 1 && port <= kSerialPorts) return true;
    Fail(std::string("Invalid Serial Port at ") + function);
    return false;
}

void FailWithCode(int16_t item) {
    Str255 message;
    GetIndString(message, kRuntimeErrorList, item);
    // The code is appended to the text from the list, which gives messages such as "reading failed
    // with code 1".
    Fail(std::string(reinterpret_cast<const char*>(message + 1), message[0]) + std::to_string(kLayerFailureCode));
}

}  // namespace

namespace runtime {

void serialReset(int32_t port, int32_t baud, double stopBits, int32_t parity, int32_t dataBits, int32_t handshake) {
    if (!checkSerialPort(port, "SerialReset")) return;
    bool known = false;
    // Only an exact match counts: 38400 lies between two listed rates and is still refused.
    for (int32_t b : kBaudRates) known = known || b == baud;
    if (!known) return postErrorJmp(kErrBaud, nullptr);
    // The three values are exact in binary, so comparing doubles for equality works; a NaN differs
    // from all three and is refused too.
    if (stopBits != 1.0 && stopBits != 1.5 && stopBits != 2.0) return postErrorJmp(kErrStopBits, nullptr);
    if (parity < 0 || parity > 2) return postErrorJmp(kErrParity, nullptr);
    if (dataBits < 5 || dataBits > 8) return postErrorJmp(kErrDataBits, nullptr);
    if (winSerialReset(static_cast<int16_t>(port), baud, static_cast<int16_t>(dataBits), static_cast<int16_t>(parity),
                       stopBits, static_cast<int16_t>(handshake)))
        postErrorJmp(kErrSetUp, nullptr);
}

unsigned char* serialRead(unsigned char* result, int32_t port) {
    // Set before the port check, so that a refused port still gives the caller an empty string.
    result[0] = 0;
    if (!checkSerialPort(port, "SerialRead")) return result;
    if (winSerialRead(result, static_cast<int16_t>(port))) FailWithCode(kReadFailed);
    return result;
}

int32_t gSerialWriteTimeoutMs = kSerialWriteTimeoutMs;

namespace {

// The 0 is the result block code gets where postErrorJmp returns.
int32_t NoDrivers() {
    postErrorJmp(kNoDrivers, nullptr);
    return 0;
}

}  // namespace

void serialWrite(int32_t port, const unsigned char* text) {
    if (!checkSerialPort(port, "SerialWrite")) return;
    if (text == nullptr) return FailWithCode(kWriteFailed);
    // A device that does not take the data (its ready line stays low) is waited for in
    // short turns, so that the user can stop the run, and for a bounded time in all.
    size_t done = 0;
    int32_t waited = 0;
    for (;;) {
        const size_t before = done;
        const SerialWriteState state = SerialWriteSome(static_cast<int16_t>(port), text + 1, text[0], &done, kWriteTurnMs);
        if (state == SerialWriteState::kDone) return;
        if (state == SerialWriteState::kFailed) return FailWithCode(kWriteFailed);
        // Progress clears the count, so the limit applies to the time since the device last took a
        // byte. With a limit of 300, three turns of 100 in a row without progress end the call.
        waited = done != before ? 0 : waited + kWriteTurnMs;
        // Asked before the time-out test, so a stop that comes in the last allowed turn ends the
        // run instead of raising the time-out error.
        if (AbortInQueueTCL()) {
            PostInterrupt();   // the run's next poll sees the stop too
            userAbortCode();
            return;
        }
        if (waited >= gSerialWriteTimeoutMs) return postErrorJmp(kWriteTimedOut, nullptr);
    }
}

int32_t myOpenDriver(const unsigned char*) { return NoDrivers(); }
int32_t myCloseDriver(int32_t) { return NoDrivers(); }
int32_t myFSRead(int32_t, int32_t, int16_t, int16_t, int32_t, int32_t, void*) { return NoDrivers(); }
int32_t myFSWrite(int32_t, int32_t, int16_t, int16_t, int32_t, int32_t, void*) { return NoDrivers(); }
int32_t myDeviceControl(int32_t, int32_t, int16_t, int16_t, int32_t, int32_t, void*) { return NoDrivers(); }
int32_t myDeviceStatus(int32_t, int32_t, int16_t, int16_t, int32_t, int32_t, void*) { return NoDrivers(); }
int32_t myDevKillIO(int32_t) { return NoDrivers(); }

}  // namespace runtime
