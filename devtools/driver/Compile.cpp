// devtools/driver/Compile.cpp
#include "devtools/driver/Compile.h"

#include "devtools/codegen/CodeGen.h"
#include "devtools/compiler/CodeEmitter.h"
#include "devtools/compiler/Declarations.h"
#include "devtools/compiler/EquationCalls.h"
#include "devtools/compiler/Parser.h"
#include "devtools/compiler/PredefinedSymbols.h"
#include "devtools/compiler/ScopeRecords.h"
#include "devtools/compiler/Semantics.h"
#include "devtools/compiler/Symbol.h"
#include "devtools/compiler/Tokenizer.h"
#include "devtools/driver/IncludeFiles.h"
#include "framework/core/Failure.h"
#include "model/blocktypes/VocabTables.h"
#include "blockcall/BlockMessages.h"
#include "toolbox/memory/Memory.h"

#include <algorithm>
#include <cstring>

namespace vorl {

namespace {

// A check that calls errorStr has no path of its own afterwards, so the code relies on errorStr
// raising a failure that ends in the CATCH of Compile or CompileFreeStanding. HandleFrom, for one,
// writes through the handle right after its null check.
constexpr int16_t kErrNoMemory = 40, kErrConnectorName = 90, kErrItemFunction = 91,
                  kErrItemConnector = 92, kErrItemOther = 93, kErrDialogData = 99;
constexpr int32_t kBlockCodeSize = 65536, kTextCodeSize = 2000;

// The three sizes feed three running totals: size places the value in the block data, size8 goes
// into the 'MSTT' sizes, and size10 goes into the 'MSTA' header and the size limit. They differ
// just for reals, counted as 8 or 10 bytes.
struct ItemShape {
    uint8_t mathType;
    int32_t size, size8, size10;
    uint8_t dims;
    int32_t d0, d1;          // dimension sizes (rows, columns)
};

// Storage of a dialog item's value by its kind.
ItemShape ShapeOf(const DialogItemDescription& item) {
    const int32_t r = item.rows, c = item.columns;
    switch (item.kind) {
    case 2: case 3: case 12: case 16: case 17: return {mtShort, 2, 2, 2, 0, 0, 0};
    case 4: case 6: return {mtReal, 24, 24, 30, 1, 3, 0};
    case 5: return {mtReal, 8, 8, 10, 0, 0, 0};
    // A table of 5 rows and 3 columns takes 120 bytes in the 8-byte count and 150 in the 10-byte
    // count.
    case 7: return {mtReal, 8 * r * c, 8 * r * c, 10 * r * c, 2, r, c};
    case 8: return {mtString, item.textLength, item.textLength, item.textLength, 0, 0, 0};
    case 13: return {mtStr15, 16 * r * c, 16 * r * c, 16 * r * c, 2, r, c};
    case 9: return {mtString, 0, 0, 0, 0, 0, 0};
    // Other kinds take no storage, yet EnterBlockSymbols still gives them a symbol and, from item
    // number 1 up, a message table entry.
    default: return {mtNone, 0, 0, 0, 0, 0, 0};
    }
}

// Low byte first whatever the host's order: 0x01020304 is stored as 04 03 02 01. The shift is done
// unsigned so that negative values keep their bit pattern.
void Put32(std::vector<uint8_t>& v, int32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(static_cast<uint32_t>(x) >> (8 * i)));
}

// The caller owns the result. An empty vector gives a handle of size 0, not null.
Handle HandleFrom(const std::vector<uint8_t>& bytes) {
    Handle h = NewHandle(static_cast<Size>(bytes.size()));
    if (!h) errorStr(kErrNoMemory, nullptr, nullptr);
    if (!bytes.empty()) BlockMoveData(bytes.data(), *h, static_cast<Size>(bytes.size()));
    return h;
}

// 'MSTT': sizes, count, then one entry per static variable of the block's data.
Handle BuildMstt(int32_t staticSize, int32_t dialogSize) {
    std::vector<uint8_t> v;
    Put32(v, staticSize);                       //  0
    Put32(v, dialogSize);                       //  4
    int16_t count = 0;
    std::vector<uint8_t> entries;
    for (const Symbol* s : relinkStaticVars) {
        // Connectors carry class 10 and dialog items their kind here, so this leaves them out and
        // keeps the variables of class 0.
        if (s->varClass != 0) continue;
        ++count;
        const int32_t element = TypeSize(s->mathType);
        // For two dimensions dims holds byte strides, not counts: a real table with 3 columns has
        // strides 24 and 8, so 24 / 8 gives back 3. A type without a size yields 0 instead of a
        // division by zero.
        const int16_t columns = s->dimCount == 0 ? 0 : s->dimCount == 1 ? 1
                                : static_cast<int16_t>(element ? s->dims[0] / s->dims[1] : 0);
        const int32_t elements = element ? s->totalSize / element : 0;
        const uint8_t n = static_cast<uint8_t>(std::strlen(s->name));
        const size_t start = entries.size();
        entries.push_back(s->mathType);
        entries.push_back(s->dynHandle);
        entries.push_back(static_cast<uint8_t>(columns & 0xFF));
        entries.push_back(static_cast<uint8_t>((columns >> 8) & 0xFF));
        Put32(entries, elements);
        entries.push_back(n);
        entries.insert(entries.end(), s->name, s->name + n);
        // The fixed fields and the name take 9 + n bytes; this rounds them up to an even length
        // with a zero byte. Names of 4 and 5 characters both give entries of 14 bytes.
        entries.resize(start + (n & ~1) + 10, 0);
    }
    v.push_back(static_cast<uint8_t>(count & 0xFF));   //  8
    v.push_back(static_cast<uint8_t>(count >> 8));
    v.push_back(0);                                      // 10
    v.push_back(0);
    v.insert(v.end(), entries.begin(), entries.end());
    return HandleFrom(v);
}

// 'DBUG': 'LINE', the scope records, 'INCL'.
Handle BuildDbug() {
    const int32_t includes = static_cast<int32_t>(includeFileNames.size());
    // Include names are kept even without debugging, so null is returned just when there is
    // neither debugging nor an include.
    if (!debuggingVorl && includes == 0) return nullptr;
    std::vector<uint8_t> v;
    // The list holds two numbers per pair; an odd one at the end is left out.
    const int32_t pairs = debuggingVorl ? static_cast<int32_t>(debugLineList.size() / 2) : 0;
    Put32(v, 'LINE');
    // Section lengths count their own header of tag, length and count: 3 pairs give 12 + 24 = 36.
    Put32(v, 12 + 8 * pairs);
    Put32(v, pairs);
    for (int32_t i = 0; i < 2 * pairs; ++i) Put32(v, debugLineList[i]);
    if (debuggingVorl) {
        v.insert(v.end(), debugData.begin(), debugData.end());
    } else {
        // An empty section of tag and length alone stands in for the scope records, so 'INCL' is
        // still the third section.
        Put32(v, 'STAT');
        Put32(v, 8);
    }
    Put32(v, 'INCL');
    Put32(v, 12 + 64 * includes);
    Put32(v, includes);
    for (const std::string& name : includeFileNames) {
        // A fixed 64-byte field: a length byte, up to 63 characters, and zeros to the end.
        uint8_t field[64] = {};
        const size_t n = std::min<size_t>(name.size(), 63);
        field[0] = static_cast<uint8_t>(n);
        std::memcpy(field + 1, name.data(), n);
        v.insert(v.end(), field, field + 64);
    }
    return HandleFrom(v);
}

// Pads the code to the next multiple of 8 beyond it, appends the string table and
// resolves the string loads.
void FinishCode() {
    // An offset of 13 ends at 16, but 16 ends at 24, so at least one zero byte follows the code.
    const int32_t end = (codeAddrOffset + 8) & ~7;
    for (int32_t i = codeAddrOffset; i < end; ++i) codeStart[i] = 0;
    // The handle must be unlocked to grow and may move as it does, so codeStart is fetched again
    // before the string table is copied.
    HUnlock(gMcod);
    SetHandleSize(gMcod, end + strtabx);
    if (MemError() != noErr) errorStr(kErrNoMemory, nullptr, nullptr);
    HLock(gMcod);
    codeStart = *gMcod;
    std::memcpy(codeStart + end, strtab, strtabx);
    // The stored distance runs from 3 bytes before the field to the string. With the table at 64,
    // a string at 10 within it and the field at 23, it is 74 - 20 = 54.
    for (const StringFixup& f : gStringFixups) Put32At(f.field, (end + f.stringOffset) - (f.field - 3));
    codeAddrOffset = end;
    HUnlock(gMcod);
}

// This state is global, so one compile must end before the next begins. Clearing the include list
// keeps the names of an earlier compile out of 'DBUG'.
void ResetDriverState(bool debugging) {
    InstallCodeGenerator();
    debuggingVorl = debugging;
    includeFileNames.clear();
    numIncludesOpened = 0;
    gOpenIncludeFile = OpenIncludeFile;
}

// The handler table and the block data's layout before parsing.
void EnterBlockSymbols(const BlockSource& src, int32_t tableEntries, int16_t& firstConnectorEntry) {
    beginJumpTable = Emit(Tmpl::EntryStub) + kEntryStubSize;
    // Code output is set to the table's start, right behind the stub. HandlerOffset later finds
    // the table at kEntryStubSize, so the stub has to be the first thing emitted.
    codeAddrOffset = beginJumpTable;
    for (int16_t m = 0; m < kSysMsgCount; ++m) {
        // A message without a name gets no symbol, but its table slot stays reserved because slots
        // follow m.
        if (!sysStrs[m] || !sysStrs[m][0]) continue;
        Symbol* s = findsym(sysStrs[m]);
        if (!s) s = makesym(sysStrs[m], symMessage, 0);
        s->kind = symMessage;
        s->level = 0;
        s->varClass = 11;
        s->handlerOffset = beginJumpTable + 4 * m;
        // Message 0 answers to two names. Both symbols share one slot, so a handler under either
        // name belongs to the same entry.
        if (m == 0) {
            createOffset = s->handlerOffset;
            Symbol* alias = findsym("CREATEMODULE");
            if (!alias) alias = makesym("CREATEMODULE", symMessage, 0);
            alias->kind = symMessage;
            alias->level = 0;
            alias->varClass = 11;
            alias->handlerOffset = createOffset;
        }
    }
    // The table is indexed by item number, so the highest number counts, not how many items there
    // are. With items 3 and 7, item 3 has entry 86 and the connectors start at entry 91. Compile
    // sizes the table from the same maximum, and the two must agree.
    int32_t maxItem = 0;
    for (const DialogItemDescription& item : src.items) maxItem = std::max<int32_t>(maxItem, item.itemNumber);
    firstConnectorEntry = static_cast<int16_t>(kSystemMessages + maxItem);
    for (size_t k = 0; k < src.connectors.size(); ++k) {
        const std::string& name = src.connectors[k];
        Symbol* s = findsym(name.c_str());
        // A connector entered earlier in this loop is already a symVariable, so a repeated
        // connector name ends here too.
        if (s && s->kind != symUser) errorStr(kErrConnectorName, nullptr, s);
        if (!s) s = makesym(name.c_str(), symVariable, 0);
        s->kind = symVariable;
        s->level = 0;
        s->mathType = mtReal;
        s->storage = stBlockData;
        s->varClass = 10;
        s->itemNumber = static_cast<int16_t>(k);
        s->handlerOffset = beginJumpTable + 4 * (firstConnectorEntry + static_cast<int32_t>(k));
        s->address = staticAddr;
        // A connector adds 4 bytes to all three totals, although its type is real. This keeps the
        // totals in step, which Compile needs when it subtracts dataStat from the 8-byte and
        // 10-byte ones.
        staticAddr += 4;
        staticAddr8 += 4;
        staticAddr10 += 4;
        relinkStaticVars.push_back(s);
    }
    dataStat = staticAddr;
    for (const DialogItemDescription& item : src.items) {
        const std::string name = item.messageName.empty() ? "#blankmessage" : item.messageName;
        Symbol* s = findsym(name.c_str());
        if (s) {
            if (s->kind == symFunction) errorStr(kErrItemFunction, nullptr, s);
            if (s->kind == symVariable && s->varClass == 10) errorStr(kErrItemConnector, nullptr, s);
            // A name may be taken over if it is an undefined user symbol or a variable outside the
            // globals. Items sharing a name, such as the blank one, therefore share one symbol,
            // which ends up describing the last of them, while each item still takes its own
            // bytes.
            if (s->kind != symUser && !(s->kind == symVariable && s->storage != stGlobals))
                errorStr(kErrItemOther, nullptr, s);
        } else {
            s = makesym(name.c_str(), symVariable, 0);
        }
        const ItemShape shape = ShapeOf(item);
        s->kind = symVariable;
        s->level = 0;
        s->mathType = shape.mathType;
        s->storage = stBlockData;
        s->varClass = item.kind;
        s->itemNumber = item.itemNumber;
        // Item 1 has the first entry after the system messages; a number below 1 has no entry,
        // marked by 0.
        s->handlerOffset = item.itemNumber >= 1 ? beginJumpTable + 4 * (kSystemMessages + item.itemNumber - 1) : 0;
        s->address = staticAddr;
        s->dimCount = shape.dims;
        s->totalSize = shape.size;
        if (shape.dims == 1) s->dims[0] = 8;
        if (shape.dims == 2) {
            const int32_t element = TypeSize(shape.mathType);
            // Strides in bytes for row-major storage: with 3 columns of 8-byte reals, a step of
            // one row is 24 and a step of one column is 8.
            s->dims[0] = element * shape.d1;
            s->dims[1] = element;
        }
        staticAddr += shape.size;
        staticAddr8 += shape.size8;
        staticAddr10 += shape.size10;
        // The limit applies to the 10-byte count without the connectors: a table of 100 by 40
        // reals takes 32000 bytes as stored but counts as 40000 and is refused. Testing after each
        // item lets the report name the item that crossed the limit.
        if (staticAddr10 - dataStat > 32767) errorStr(kErrDialogData, nullptr, s);
        relinkStaticVars.push_back(s);
    }
    endJumpTable = beginJumpTable + 4 * tableEntries;
    // Zero marks an entry without a handler. After parsing, Compile points the entries that are
    // still zero to the default handler.
    for (int32_t i = beginJumpTable; i < endJumpTable; ++i) codeStart[i] = 0;
    codeAddrOffset = endJumpTable;
}

}  // namespace

// There is no destructor, and copying the struct copies the handles, so just one holder may call
// this. Clearing the fields makes a second call harmless.
void CompiledBlock::Dispose() {
    if (code) DisposeHandle(code);
    if (mstt) DisposeHandle(mstt);
    if (dbug) DisposeHandle(dbug);
    code = mstt = dbug = nullptr;
}

// Symbols and table layout are entered first, then the source is parsed, empty table entries are
// filled, and the code and its tables are packed into handles. The first error raised ends the
// compile, so the result is 0 or 1.
int16_t Compile(const BlockSource& given, CompiledBlock& block, CompileErrorReport* error) {
    // A copy, because the items may be replaced by those of the 'MSTA', which take precedence over
    // a given list.
    BlockSource src = given;
    if (src.msta) src.items = ItemsFromMsta(src.msta);
    ResetDriverState(src.debugging);
    gCompileProgress = src.progress;
    int16_t errors = 0;
    CompiledBlock fresh;
    SetSourceText(src.text, src.size);
    // Dialog sizes are taken before parser() runs, since the source's own variables enlarge the
    // same totals. Table entries hold offsets from the table's start, not from the code's. Once
    // fresh.code holds the buffer, gMcod is cleared, so a failure while building 'MSTT' or 'DBUG'
    // releases the code through fresh.Dispose().
    TRY {
        gAssignedFromStart = !src.fromStructureWindow;
        NewCodeBuffer(kBlockCodeSize);
        generateStackCheck = true;
        beginJumpTable = endJumpTable = 0;
        inittables();
        EnterPredefinedSymbols();
        int32_t maxItem = 0;
        for (const DialogItemDescription& item : src.items) maxItem = std::max<int32_t>(maxItem, item.itemNumber);
        fresh.messageCount = kSystemMessages + maxItem + static_cast<int32_t>(src.connectors.size());
        int16_t firstConnectorEntry = 0;
        EnterBlockSymbols(src, fresh.messageCount, firstConnectorEntry);
        const int32_t dialogSize8 = staticAddr8 - dataStat;
        const int32_t dialogSize10 = staticAddr10 - dataStat;
        parser();
        // A block without handlers or functions still lays out its data like the host.
        if (stillDeclVars) RelinkStaticVarsNow();
        const int32_t defaultHandler = codeAddrOffset;
        for (int32_t e = beginJumpTable; e < endJumpTable; e += 4)
            if (Get32At(e) == 0) Put32At(e, defaultHandler - beginJumpTable);
        Emit(Tmpl::ReturnZero);
        FinishCode();
        fresh.code = gMcod;
        gMcod = nullptr;
        codeStart = nullptr;
        fresh.firstConnectorMsg = scriptConMsg ? firstConnectorEntry : 0;
        fresh.sourceChecksum = static_cast<int32_t>(calcCodeCRC);
        fresh.numDataHandles = static_cast<int16_t>(handleNum + 1);
        fresh.dragClone = gHasDragCloneToBlockMsg;
        fresh.debugMsgs = gDebugMsgsIncluded;
        fresh.dataSize = staticAddr;
        fresh.dialogSize10 = dialogSize10;
        fresh.staticSize10 = staticAddr10 - dialogSize10;
        fresh.mstt = BuildMstt(staticAddr8 - dialogSize8, dialogSize8);
        fresh.dbug = BuildDbug();
        clearsym(0);
    } CATCH {
        NO_PROPAGATE;
        errors = 1;
        fresh.Dispose();
        DisposeCodeBuffer();
        if (error) *error = gCompileError;
    } ENDTRY
    ClearInputLevels();
    // Runs on success and failure alike, and after BuildMstt, which still reads names and sizes
    // from the symbols.
    freeAllSymbols();
    // CompileFreeStanding does not set this callback, so one left here would be called during its
    // compile.
    gCompileProgress = nullptr;
    // The old handles are released only now that the new ones are complete. The assignment hands
    // the handles of fresh to block, so fresh must not be disposed afterwards.
    if (errors == 0) {
        block.Dispose();
        block = fresh;
        // 'MSTA' header: static variables at 8, dialog-item values at 12 (10-byte count).
        if (src.msta && GetHandleSize(src.msta) >= 16) {
            std::memcpy(*src.msta + 8, &block.staticSize10, 4);
            std::memcpy(*src.msta + 12, &block.dialogSize10, 4);
        }
    }
    return errors;
}

// No message table is laid out and no stack check generated. The source may still use includes,
// and the caller owns the returned handle.
Handle CompileFreeStanding(const unsigned char* text, int32_t size, CompileErrorReport* error) {
    ResetDriverState(false);
    Handle code = nullptr;
    SetSourceText(text, size);
    TRY {
        gAssignedFromStart = true;
        NewCodeBuffer(kTextCodeSize);
        generateStackCheck = false;
        beginJumpTable = endJumpTable = 0;
        inittables();
        EnterPredefinedSymbols();
        Put32At(Emit(Tmpl::LoadImmediate), static_cast<int32_t>(kEquationMarker));
        codeAddrOffset = 4;
        parser();
        FinishCode();
        code = gMcod;
        gMcod = nullptr;
        codeStart = nullptr;
        clearsym(0);
    } CATCH {
        NO_PROPAGATE;
        DisposeCodeBuffer();
        code = nullptr;
        if (error) *error = gCompileError;
    } ENDTRY
    ClearInputLevels();
    freeAllSymbols();
    return code;
}

// Negative numbers ask GetMstaItem for records by position, until it answers 0. The wider counter
// can pass INT16_MAX and end the loop where a 16-bit one would wrap.
std::vector<DialogItemDescription> ItemsFromMsta(Handle msta) {
    std::vector<DialogItemDescription> items;
    const unsigned char* record = nullptr;
    int32_t length = 0;
    for (int32_t position = 1;
         position <= INT16_MAX && GetMstaItem(msta, static_cast<int16_t>(-position), &record, &length, nullptr) != 0;
         ++position) {
        DialogItemDescription item;
        item.kind = record[0];
        item.itemNumber = GetMstaDItem(record);
        item.rows = MstaRows(record);
        // Rows and text length come from the same field of the record; ShapeOf uses one or the
        // other according to the kind.
        item.textLength = item.rows;
        item.columns = static_cast<uint8_t>(MstaColumns(record));
        // The name is stored as a length byte followed by its characters.
        item.messageName.assign(reinterpret_cast<const char*>(record + kMstaNameOffset + 1), record[kMstaNameOffset]);
        items.push_back(item);
    }
    return items;
}

int32_t HandlerOffset(Handle code, int32_t messageCount, int32_t message) {
    if (!code || message < 0 || message >= messageCount) return -1;
    // Message 85 is read 340 bytes after the start of the table. The handle must hold all four
    // bytes of the entry.
    const int32_t at = kEntryStubSize + 4 * message;
    if (GetHandleSize(code) < at + 4) return -1;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(*code) + at;
    // The entry is relative to the table, so the stub's size is added to give an offset from the
    // start of the code: bytes 2C 01 00 00 mean 300 past the stub. The top byte is shifted
    // unsigned to avoid overflowing a signed int.
    return kEntryStubSize + static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24);
}

}  // namespace vorl
