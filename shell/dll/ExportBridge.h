// shell/dll/ExportBridge.h
#pragma once
// How compiled block code calls a native export of a shared library. Block code pushes
// 4-byte slots (a REAL in two, strings and arrays by address) and calls a 32-bit
// address; a native 64-bit function needs to know which slot is what. So a library
// written for block code describes each such export in a table it exports under the name
// "BlockCallSignatures":
//
//     struct BlockCallSignature { const char* name; const char* signature; };
//     extern "C" const BlockCallSignature BlockCallSignatures[] = {
//         {"Twice", "d(d)"}, {"Fill", "i(pi)"}, {nullptr, nullptr}};
//
// A signature is the result letter and, in parentheses, one letter per argument:
//   i  a 32-bit integer (an INTEGER of block code)      result in EAX
//   d  a double (a REAL)                                result in ST0
//   p  an address in block code's space (a string, an array's data), handed over as a
//      pointer the function may read and write
//   v  no result (results only)
// The bridge reads the arguments from the machine's stack by the signature and calls
// the function through libffi. An export that its library does not describe still gets
// an address; calling it is a run-time error that says so.
#include <cstdint>
#include <string>

// The signature table's exported name.
constexpr const char* kSignatureTableName = "BlockCallSignatures";

// A parsed signature: result letter and argument letters; false for a malformed one.
struct ExportSignature {
    char result = 'v';
    std::string arguments;
};
bool ParseExportSignature(const char* text, ExportSignature* out);

// The signature that `module` gives for `exportName` in its table; null when none.
const char* DescribedSignature(void* module, const char* exportName);

// The host-call address through which block code calls `function`, the export
// `exportName` of `module`; the same export always gets the same address. 0 when every
// bridge is taken.
uint32_t BlockCallAddress(void* module, const char* exportName, void* function);
// Forgets every bridge's function (its libraries are being freed): a call through a
// forgotten address is a run-time error.
void ForgetExportBridges();
