// runtime/serial/SerialFunctions.h
#pragma once
// The serial-port functions of block code: their checks and run-time errors over the
// program's serial layer. Every error ends the block's call.
#include <cstdint>

namespace runtime {

// Configures port 1 to 4: baud 300 to 57600 of the classic rates (error 78), stop bits
// 1.0, 1.5 or 2.0 (79), parity 0 none, 1 odd, 2 even (80), 5 to 8 data bits (81); a port
// that cannot be set up is error 82.
void serialReset(int32_t port, int32_t baud, double stopBits, int32_t parity, int32_t dataBits, int32_t handshake);
// What has arrived, at most 255 bytes, without waiting; empty when nothing has.
unsigned char* serialRead(unsigned char* result, int32_t port);
// Writes the text to the port.
void serialWrite(int32_t port, const unsigned char* text);

}  // namespace runtime
