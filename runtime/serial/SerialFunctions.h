// runtime/serial/SerialFunctions.h
#pragma once
// The serial-port functions of block code: their checks and run-time errors over the
// program's serial layer. Every error ends the block's call.
#include <cstdint>

#include "blockcall/ArrayArgument.h"

namespace runtime {

// Configures port 1 to 4: baud 300 to 57600 of the classic rates (error 78), stop bits
// 1.0, 1.5 or 2.0 (79), parity 0 none, 1 odd, 2 even (80), 5 to 8 data bits (81); a port
// that cannot be set up is error 82.
void serialReset(int32_t port, int32_t baud, double stopBits, int32_t parity, int32_t dataBits, int32_t handshake);
// What has arrived, at most 255 bytes, without waiting; empty when nothing has.
unsigned char* serialRead(unsigned char* result, int32_t port);
// Writes the text to the port. A device that takes nothing for gSerialWriteTimeoutMs
// ends the call with a time-out error; the user's stop ends the write and the run.
void serialWrite(int32_t port, const unsigned char* text);
extern int32_t gSerialWriteTimeoutMs;

// The device-driver functions: drivers are not available here (run-time error 166).
int32_t myOpenDriver(const unsigned char* name);                       // 168
int32_t myCloseDriver(int32_t refNum);                                 // 169
int32_t myFSRead(int32_t refNum, int32_t count, KORVAN_ARRAY_PARAMS(a));   // 170
int32_t myFSWrite(int32_t refNum, int32_t count, KORVAN_ARRAY_PARAMS(a));  // 171
int32_t myDeviceControl(int32_t refNum, int32_t code, KORVAN_ARRAY_PARAMS(a));   // 172
int32_t myDeviceStatus(int32_t refNum, int32_t code, KORVAN_ARRAY_PARAMS(a));    // 173
int32_t myDevKillIO(int32_t refNum);                                   // 174

}  // namespace runtime
