// model/blocks/DebuggerFrames.h
#pragma once
// What the debugger's panes read of block code stopped inside the debugger entry: the
// frames of the compiled functions on the way to the stop, from the debugger's call
// stack, and the place, shape and element places of each variable of a stopped frame,
// from a variable record of the block type's debug information. Nothing here writes to
// the stopped code's memory. Frame pointers are valid only while the code stays stopped.
#include <cstdint>
#include <vector>

#include "toolbox/MacTypes.h"

class CBlock;
class CWorkSht;

// One frame of the stack crawl.
struct DebugFrame {
    int32_t globalIndex = 0;   // the block's position in the model's global block list, from 1
    CBlock* block = nullptr;   // null when that position holds no block
    int32_t line = 0;          // the line of the frame's call on the way to the stop, or the stop's
    int32_t include = 0;       // the text of `line`: 0 the block type's source, n include file n
    int32_t frame = 0;         // the frame base of the frame's function
    Str63 function = {0};      // the function's name; empty when no function record holds the line
    int32_t functionPosition = 0;   // position of the function record in 'DBUG', 0 for none
};

// The frames of the debugger's call stack of `ws`'s model, outermost first and the
// stopped frame last; empty when the stack holds no frame record.
std::vector<DebugFrame> DebuggerStackFrames(CWorkSht* ws);

// The function record of a block type's debug information whose lines enclose `line` in
// text `include`: its position (of its first-line word), and its name in `name` (may be
// null); 0 and an empty name when none does.
int32_t FindFuncFromLineNum(Handle dbug, int32_t line, int32_t include, StringPtr name);

// The variable records visible in the function record at `functionPosition` (0: none)
// and the block's statics, copied into this machine's byte order, function's first.
std::vector<std::vector<uint8_t>> FrameVariableRecords(Handle dbug, int32_t functionPosition);

namespace varloc {
constexpr int32_t kDynamic = 5;      // uint8: dynamic array number, 0 for none
constexpr int32_t kDimensions = 7;   // uint8 (the connector index for class 3)
constexpr int32_t kLengths = 8;      // 5 x int32, the innermost dimension first
constexpr uint8_t kStaticTextItem = 6;
}  // namespace varloc

// Bytes of one value of a type code (1 to 9); 0 for codes without a value here.
int32_t ElementSize(uint8_t type);

// Where a scalar's value lies for the stopped frame. A connector has no place; its value
// is the connector's current value.
struct VariablePlace {
    const uint8_t* address = nullptr;   // null: no place
    bool connector = false;
    double connectorValue = 0;
};
VariablePlace ScalarPlace(CBlock* block, const uint8_t* loc, int32_t frame);

// An array shown as rows and columns: outer dimensions fold into the rows.
struct ArrayShape {
    int32_t rows = 0, columns = 0;
};
ArrayShape ArrayShapeOf(CBlock* block, const uint8_t* loc, int32_t frame);
// The place of the element at (row, column), both from 0; null when it has no value.
const uint8_t* ElementPlace(CBlock* block, const uint8_t* loc, int32_t frame, int32_t row, int32_t column);

// A numeric scalar read as a real (16- and 32-bit integers widened); false when it has
// no place or no numeric type.
bool ReadScalarReal(CBlock* block, const uint8_t* loc, int32_t frame, double* value);
// A text scalar, cut to its field; false when it has no place or is no text.
bool ReadScalarText(CBlock* block, const uint8_t* loc, int32_t frame, Str255 text);
