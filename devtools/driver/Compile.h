// devtools/driver/Compile.h
#pragma once
// The compile driver: a block type's source (with its dialog items and connectors)
// becomes its compiled code 'MCOD' (entry stub, message table, handlers, default handler,
// string table), its static-variable table 'MSTT' and, when asked or when include files
// were read, its debug information 'DBUG'; a free-standing text becomes equation code.
#include "blockcall/EmitTemplates.h"
#include "devtools/compiler/CompileError.h"
#include "toolbox/MacTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorl {

// One valued dialog item of the block type ('MSTA' order).
struct DialogItemDescription {
    int16_t kind;            // item kind (2 check box ... 17 embedded object)
    int16_t itemNumber;      // dialog item number, from 1
    int32_t rows = 0;        // data and text tables: 0 to 65,535
    uint8_t columns = 0;
    int32_t textLength = 0;  // text fields: 0 to 65,535
    std::string messageName; // empty: "#blankmessage"
};

struct BlockSource {
    const unsigned char* text = nullptr;
    int32_t size = 0;
    std::vector<DialogItemDescription> items;
    Handle msta = nullptr;               // when given: the items come from it, and a
                                         // successful compile writes its two data sizes
    std::vector<std::string> connectors;
    bool debugging = false;
    bool fromStructureWindow = false;   // locals must be assigned before they are read
    // Called every 256 lines read and at the end of each text (the lines dialog and the
    // command-period test); a failure raised there abandons the compile.
    void (*progress)() = nullptr;
};

// What a successful compile gives the block type. The handles belong to the holder.
struct CompiledBlock {
    Handle code = nullptr;        // 'MCOD'
    Handle mstt = nullptr;        // 'MSTT'
    Handle dbug = nullptr;        // 'DBUG', null when there is none
    int32_t messageCount = 0;     // entries of the message table
    int16_t firstConnectorMsg = 0;   // parmWord12
    int32_t sourceChecksum = 0;   // parmLong20
    int16_t numDataHandles = 0;
    bool dragClone = false;       // parmByte31
    bool debugMsgs = false;       // parmByte18
    int32_t dataSize = 0;         // the block data's size
    int32_t staticSize10 = 0;     // 'MSTA' header: static variables, 10-byte count
    int32_t dialogSize10 = 0;     // 'MSTA' header: dialog-item values, 10-byte count
    void Dispose();
};

constexpr int32_t kEntryStubSize = kEntryStubLength;
constexpr int32_t kSystemMessages = 84;

// The valued dialog items of an 'MSTA' handle (in memory order: byte 6 the columns,
// byte 7 the flags whose bits 6 and 7 are the item number's bits 8 and 9). A record that
// runs past the handle's end ends the list.
std::vector<DialogItemDescription> ItemsFromMsta(Handle msta);

// Compiles a block type. Answers the number of errors (0: `block` now holds the new
// code; its previous handles are disposed). On an error `block` is left untouched and
// `error` (when given) says what and where.
int16_t Compile(const BlockSource& source, CompiledBlock& block, CompileErrorReport* error = nullptr);

// Compiles a free-standing text (an equation or a script): its code begins with the
// equation marker and its function follows at offset 4. Null on an error.
Handle CompileFreeStanding(const unsigned char* text, int32_t size, CompileErrorReport* error = nullptr);

// Reads an 'MCOD' for the handler offset of message `message`; -1 past the table.
int32_t HandlerOffset(Handle code, int32_t messageCount, int32_t message);

}  // namespace vorl
