// shell/host/SerialPorts.h
#pragma once
// The serial ports COM1 to COM4 on termios devices. Each port number names a device
// path (by default /dev/ttyS0 to /dev/ttyS3); the first successful reset opens it, raw
// and exclusive, and keeps it open. All three functions answer true on failure and false
// on success; nothing is reported to the user here.
#include <cstddef>
#include <string>

#include "toolbox/MacTypes.h"

constexpr int16_t kSerialPorts = 4;

// Parity codes as block code gives them.
constexpr int16_t kNoParity = 0;
constexpr int16_t kOddParity = 1;
constexpr int16_t kEvenParity = 2;
constexpr int16_t kMarkParity = 3;
constexpr int16_t kSpaceParity = 4;

// The device that port `port` (1 to 4) opens; false for another port number.
bool SetSerialDevice(int16_t port, const std::string& devicePath);
const std::string& SerialDevice(int16_t port);
// Closes every open port (the program's end, or a test's).
void CloseSerialPorts();

// Makes `t` raw with the settings; false when one of them is not a value the port takes
// (then `t` is unchanged).
struct termios;
bool SerialSettings(termios* t, int32_t baud, int16_t byteSize, int16_t parity, double stopBits, int16_t handshake);

// Opens the port (or keeps the descriptor of an earlier reset when the open fails) and
// sets speed, byte size, parity, stop bits (1.0, 1.5 or 2.0) and flow control: RTS/CTS
// for handshake 0, XON/XOFF both ways for any other value.
Boolean winSerialReset(int16_t port, int32_t baud, int16_t byteSize, int16_t parity, double stopBits,
                       int16_t handshake);
// Takes what is waiting, at most 255 bytes, without waiting for more.
Boolean winSerialRead(Str255 dest, int16_t port);
// Writes the string's characters; a device that takes nothing for
// kSerialWriteTimeoutMs is a failure.
Boolean winSerialWrite(ConstStr255Param text, int16_t port);

// How long a write waits for a full output queue to take more (a device whose ready
// line never rises takes nothing).
constexpr int kSerialWriteTimeoutMs = 10000;
enum class SerialWriteState { kDone, kFailed, kWaiting };
// Writes bytes[*done..n) as far as the port takes them, *done moving on; when the output
// queue is full, waits at most `waitMs` for room before answering kWaiting, so that the
// caller can look for the user's stop between turns.
SerialWriteState SerialWriteSome(int16_t port, const unsigned char* bytes, size_t n, size_t* done, int waitMs);
