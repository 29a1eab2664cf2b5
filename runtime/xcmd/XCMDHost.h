// runtime/xcmd/XCMDHost.h
#pragma once
// Block code's XCMD calls: parameters (texts or dynamic arrays) are gathered one by one
// in the shared parameter block, then an export is called by name with the block's
// address; the export may call back into the host and may leave a result text.
#include <cstdint>

#include "blockcall/ArrayArgument.h"
#include "runtime/xcmd/XCmdBlock.h"

namespace runtime {

// The one parameter block of the program and its flags.
extern XCmdBlock gXCmdBlock;
extern XCmdEBlock gXCmdFlags;

// Makes the parameter block the one the DLL facility hands to XCMD exports.
void InstallXCMDHost();
// Frees what the block still holds and hands XCMD exports no block any more.
void RemoveXCMDHost();
// Whether InstallXCMDHost has run.
bool XCMDHostInstalled();

// Resets the block: no parameters, no result, the callback's address in place.
void XCMDCreate();
// Disposes of the text parameters (array handles stay with their block); no parameters.
void XCMDErase();
// The host's services to an export, chosen by the block's request.
void XCMDCallBack();

// Slot functions.
void XCMDParam(unsigned char* value);                                             // 184, 1195
void XCMDArray(KORVAN_ARRAY_PARAMS(a));                                           // 186, 1196
unsigned char* XCMD(unsigned char* result, unsigned char* exportName, int32_t ignored);  // 183, 1194

// Run-time errors.
constexpr int16_t kErrTooManyXCmdParams = 94;
constexpr int16_t kErrXCmdFixedArray = 128;
constexpr int16_t kErrXCmdCallback = 130;
constexpr int16_t kErrXCmdNotFound = 165;

}  // namespace runtime
