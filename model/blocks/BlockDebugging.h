// model/blocks/BlockDebugging.h
#pragma once
// What a block answers the source-level debugger while its code runs: where a variable
// of a given name lives (a variable location record), and whether a source line holds a
// breakpoint whose condition is met now. The records' layouts are fixed by the debug
// information the compiler writes and by the breakpoint list the model file keeps.
#include <cstdint>

// Variable location record: size, type, storage class, connector, offset, name.
namespace varloc {
constexpr int32_t kSize = 0;        // int32: name length + 35 for the records built here
constexpr int32_t kType = 4;
constexpr int32_t kClass = 6;
constexpr int32_t kConnector = 7;
constexpr int32_t kOffset = 28;     // int32
constexpr int32_t kName = 32;       // length-prefixed
constexpr int32_t kFixedSize = 35;
// Types.
enum : uint8_t {
    kOther = 0, kShort = 2, kLong = 3, kReal = 6, kText255 = 7, kText15 = 8, kText31 = 9,
    kMeterValues = 253, kStaticText = 254, kTable = 255,
};
// Storage classes.
enum : uint8_t { kLocal = 1, kStatic = 2, kConnectorValue = 3, kGlobal = 4, kDialogItem = 5 };
}  // namespace varloc

// Breakpoint record of the model's breakpoint list; the list is a 12-byte head ('BRKP',
// 4, the count) and per breakpoint its int32 size and its bytes.
namespace breakpoint {
constexpr int32_t kListHead = 12;
constexpr int32_t kBlock = 0;
constexpr int32_t kLine = 4;
constexpr int32_t kFile = 8;
constexpr int32_t kEnabled = 16;
constexpr int32_t kCompare = 17;
constexpr int32_t kLeftKind = 18;     // the left operand's group in the variables list
constexpr int32_t kRightKind = 19;
constexpr int32_t kLeft = 20;          // 64 bytes, length-prefixed name
constexpr int32_t kRightVariable = 84;
constexpr int32_t kRightLiteral = 148;
constexpr int32_t kLeftCache = 212;    // the operands' cached locations (pointers)
constexpr int32_t kRightCache = 216;
constexpr int32_t kShown = 220;        // uint8: 0 the condition is drawn in grey
constexpr int32_t kEarliest = 236;     // real; NoValue: none
constexpr int32_t kMinimumSize = 244;
constexpr uint8_t kRightIsLiteral = 8;
// Comparisons; 0: no condition, the breakpoint stops whatever its operands.
enum : uint8_t { kNoCondition = 0, kLess = 21, kLessEqual, kEqual, kNotEqual, kGreaterEqual, kGreater, kLeftHasNoValue };
}  // namespace breakpoint
