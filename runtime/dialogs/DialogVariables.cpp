// runtime/dialogs/DialogVariables.cpp
#include "runtime/dialogs/DialogVariables.h"

#include <algorithm>
#include <cstring>

#include "blockcall/ErrorContext.h"
#include "blockcall/Trampoline.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "blockcall/BlockMessages.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/RunFlags.h"
#include "model/blocktypes/VocabTables.h"
#include "model/worksheet/CWorkSht.h"
#include "blockcall/GlobalsRecord.h"
#include "blockcall/NoValue.h"
#include "blockcall/NumberFormat.h"
#include "blockcall/RuntimeErrorHook.h"
#include "model/blocks/AbortPoll.h"
#include "model/blocks/MstaAction.h"
#include "model/blocks/TableBinding.h"
#include "runtime/arrays/DynamicArrays.h"
#include "runtime/dialogs/DynamicDTCells.h"
#include "runtime/globalnames/ScriptGlobal.h"
#include "runtime/messages/BlockNumbers.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/utilities/NumberStrings.h"

namespace {

// Reads and writes a block's dialog items and static variables by name, with every value passed as
// text. A name is sought among the dialog items first, then among the statics, with script globals
// as the last resort. The values share data handle 0: a header that starts with its own size, then
// the dialog values, then the fixed statics; dynamic arrays have handles of their own. Writing an
// item also refreshes its panes and, when asked, runs its message. Further functions report the
// last click in a dialog and list a block's item names and kinds.
constexpr int32_t kTextCell = 16;   // text-table cells: up to 15 characters

// Gives null both for a missing resource and for one that cannot be loaded again after a purge, so
// callers need a single test.
Handle Loaded(Handle h) {
    if (h != nullptr && *h == nullptr) LoadResource(h);
    return h != nullptr && *h != nullptr ? h : nullptr;
}

// A block whose dialog items block code reaches by name: a library block or a control
// block, with its block type and its data.
CBlock* ValuedBlock(int32_t n) {
    // All three must be there: the block type holds the name tables, data handle 0 the values, and
    // the context is made current while an item is written.
    CWorkShtObj* obj = runtime::BlockObject(n);
    if (obj == nullptr || (obj->objKind != kObjLibraryBlock && obj->objKind != kObjControl)) return nullptr;
    auto* b = static_cast<CBlock*>(obj);
    if (b->itsVocab == nullptr || b->DataHandle(0) == nullptr || b->BlockContext() == nullptr) return nullptr;
    return b;
}

// The stand-by object used until SetControlValues is called, so sControls is never null and its
// callers need no check.
ControlValues sNoControls;
ControlValues* sControls = &sNoControls;

// A dialog item found by name, with what is needed of its record (the record itself may
// move once block code runs).
struct Item {
    int16_t kind = -1;
    int16_t number = 0;
    int32_t rows = 0;      // tables: rows; text fields: bytes kept
    int32_t columns = 0;
    // It points into the data handle, so it holds only as long as that handle's storage does not
    // move.
    Ptr value = nullptr;   // its value in the block's data; null when none fits there
};

// False means that no item has the name. An item whose value does not fit in the data is still
// found, with a null value, so its label can be read and its message can run.
bool FindItem(CBlock* b, ConstStr255Param name, Item* item) {
    Handle msta = Loaded(b->itsVocab->Res(kVocabMSTA));
    if (msta == nullptr) return false;
    const unsigned char* record = nullptr;
    int32_t offset = 0;
    int16_t number = 0, position = 0;
    const int16_t kind = GetMstaNameOffset(msta, name, &record, &offset, &number, &position);
    if (kind < 0) return false;
    item->kind = kind;
    item->number = number;
    item->rows = MstaRows(record);
    item->columns = MstaColumns(record);
    const int32_t size = MstaDataSize(record);
    Handle data = b->DataHandle(0);
    int32_t dialogStart;
    std::memcpy(&dialogStart, *data, 4);   // the header's size: the dialog values follow it
    const int64_t at = int64_t{dialogStart} + offset;
    // The whole value must fit, not just its start: with a header of 12 and an offset of 8, an
    // 8-byte real starts at 20 and needs a data handle of at least 28 bytes.
    if (at >= 0 && at + size <= GetHandleSize(data)) item->value = *data + at;
    return true;
}

// A static variable found by name.
struct Static {
    uint8_t type = 0;       // 3 integer, 6 real, 7, 8, 9 strings
    uint8_t array = 0;      // its dynamic array's number when `count` is 0
    int16_t rowSize = 0;    // elements per row; 0 for a single value
    int32_t count = 0;      // elements; 0 for a dynamic array
    int32_t offset = 0;     // in the block's data (fixed variables)
};

// The block must have its data handle 0, which ValuedBlock has checked. The offset is worked out
// for dynamic arrays as well, but StaticElement uses it only for fixed variables.
bool FindStatic(CBlock* b, Handle mstt, ConstStr255Param name, Static* var) {
    const unsigned char* record = nullptr;
    int32_t offset = 0;
    if (GetMsttNameOffset(mstt, name, &record, &offset) < 0) return false;
    var->type = record[0];
    var->array = record[kMsttHandleNumberOffset];
    std::memcpy(&var->rowSize, record + kMsttShapeOffset, 2);
    var->count = MsttElementCount(record);
    int32_t header, dialogSize;
    std::memcpy(&header, *b->DataHandle(0), 4);
    std::memcpy(&dialogSize, *mstt + kMsttDialogSizeOffset, 4);
    // Statics come after the header and the dialog values: 12 bytes of header, 40 of dialog values
    // and an offset of 8 put the variable at 60.
    var->offset = header + dialogSize + offset;
    return true;
}

// Element (row, column) of a static variable, or null when it lies outside the variable
// or its storage.
Ptr StaticElement(CBlock* b, const Static& var, int32_t row, int32_t column) {
    // A size of 0 marks a type that has no readable elements; leaving here also keeps the division
    // below from dividing by 0.
    const int32_t size = MsttElementSize(var.type);
    if (size == 0) return nullptr;
    // Elements lie row by row: with 3 per row, row 2 and column 1 give index 7. The 64-bit product
    // cannot overflow for large row numbers.
    const int64_t index = int64_t{var.rowSize} * row + column;
    if (index < 0) return nullptr;
    if (var.count == 0) {   // a dynamic array
        Handle h = var.array != 0 ? b->DataHandle(var.array) : nullptr;
        // The array's length comes from its handle, counted in whole elements: 20 bytes of reals
        // hold two, so index 2 is outside.
        if (h == nullptr || *h == nullptr || index >= GetHandleSize(h) / size) return nullptr;
        return *h + index * size;
    }
    // A single value answers only to row 0 and column 0.
    if (var.rowSize == 0 && (row != 0 || column != 0)) return nullptr;
    if (index >= var.count) return nullptr;
    Handle data = b->DataHandle(0);
    const int64_t at = var.offset + index * size;
    if (var.offset < 0 || at + size > GetHandleSize(data)) return nullptr;
    return *data + at;
}

// The room includes the length byte, so a 20-character text put into a 16-byte cell keeps 15
// characters. The length byte is written even when the room is 0, so callers make sure there is at
// least one byte.
void CopyText(const unsigned char* from, int32_t room, unsigned char* to) {
    const int32_t n = std::min<int32_t>(from[0], room - 1);
    to[0] = static_cast<unsigned char>(n > 0 ? n : 0);
    std::memcpy(to + 1, from + 1, to[0]);
}

// A real without a value becomes an empty text, which GetDialogVariable treats as nothing found.
void RealText(const void* at, unsigned char* result) {
    double v;
    std::memcpy(&v, at, 8);
    result[0] = 0;
    if (isNan(v)) return;
    char text[kFtoaBufferSize];
    const int16_t n = ftoa(v, text, 15, kFtoaGeneral);
    result[0] = static_cast<unsigned char>(std::clamp<int16_t>(n, 0, 255));
    std::memcpy(result + 1, text, result[0]);
}

void IntegerText(int32_t v, unsigned char* result) { NumToString(v, result); }

// Copied rather than dereferenced, so the address need not be aligned.
int16_t Read16(const void* p) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Only these two kinds can be linked to one of the block's arrays, so only they are looked up with
// FindDynamicDT.
bool IsTableKind(int16_t kind) { return kind == kMstaDataTable || kind == kMstaTextTable; }

// The cell of a fixed table, or null after reporting error 153.
Ptr TableCell(const Item& item, int32_t row, int32_t column, int32_t cellSize) {
    if (row < 0 || row >= item.rows || column < 0 || column >= item.columns) {
        runtime::RaiseRuntimeError(kErrTableCell);
        return nullptr;
    }
    // Null without an error: the cell is valid, but the table has no storage in the block's data.
    if (item.value == nullptr) return nullptr;
    // With 5 columns, row 2 and column 3 make cell 13, which is byte 104 in a table of reals.
    return item.value + (int64_t{row} * item.columns + column) * cellSize;
}

// The label text item `number` has in the block type's item list.
void LabelText(CBlock* b, int16_t number, unsigned char* result) {
    Handle ditl = Loaded(b->itsVocab->Res(kVocabDITL));
    int32_t length = 0;
    const unsigned char* entry = ditl != nullptr ? GetDitl(ditl, number, &length) : nullptr;
    // The text's length is at byte 13 and the text follows, so an entry shorter than 14 bytes or a
    // length running past its end is left out. The result is then untouched, so callers empty it
    // beforehand.
    if (entry == nullptr || length < 14 || entry[13] > length - 14) return;
    result[0] = entry[13];
    std::memcpy(result + 1, entry + 14, result[0]);
}

// The caller empties the result first; kinds without a value, and items whose value is null, leave
// it so.
void ReadItem(CBlock* b, const Item& item, int32_t row, int32_t column, unsigned char* result) {
    switch (item.kind) {
    case kMstaCheckBox: case kMstaRadio: case kMstaSwitch: case kMstaPopup: case kMstaEmbedded:
        if (item.value != nullptr) IntegerText(Read16(item.value), result);
        break;
    case kMstaNumber:
        if (item.value != nullptr) RealText(item.value, result);
        break;
    case kMstaMeter: case kMstaSlider:
        // Meters and sliders hold three reals in a row, picked by column 0 to 2, so column 2 is
        // read at byte 16.
        if (row != 0 || column < 0 || column > 2) {
            runtime::RaiseRuntimeError(kErrMeterCell);
            return;
        }
        if (item.value != nullptr) RealText(item.value + 8 * column, result);
        break;
    case kMstaDataTable:
        if (Ptr cell = TableCell(item, row, column, 8)) RealText(cell, result);
        break;
    case kMstaTextTable:
        if (Ptr cell = TableCell(item, row, column, kTextCell))
            CopyText(reinterpret_cast<unsigned char*>(cell), kTextCell, result);
        break;
    case kMstaText:
        if (item.value != nullptr && item.rows > 0)
            CopyText(reinterpret_cast<unsigned char*>(item.value), std::min(item.rows, 256), result);
        // A Str255 has room for the length byte and 255 characters, hence the limit of 256 for
        // longer fields.
        break;
    case kMstaStatic:
        LabelText(b, item.number, result);
        break;
    default:
        break;
    }
}

double TextToReal(const unsigned char* text) {
    double v;
    testNoValueAndConvert(text, &v, nullptr);
    return v;
}

// The address must come from StaticElement, which has checked that the whole element lies in the
// storage. Types not listed are left unchanged.
void WriteStatic(const Static& var, Ptr at, const unsigned char* text) {
    switch (var.type) {
    case 3: {
        int32_t v = 0;
        StringToNum(text, &v);
        std::memcpy(at, &v, 4);
        break;
    }
    case 6: {
        const double v = TextToReal(text);
        std::memcpy(at, &v, 8);
        break;
    }
    case 7: case 8: case 9: {
        const int32_t room = MsttElementSize(var.type);
        CopyText(text, room, reinterpret_cast<unsigned char*>(at));
        break;
    }
    default:
        break;
    }
}

// The item's own message, as when the user changes it in the dialog: animation and movie
// on and no scrolling to the block meanwhile.
void SendItemMessage(CBlock* b, int16_t number, uint32_t callerContext) {
    // Items count from 1 and their messages follow the block type's base: with a base of 100, item
    // 3 gets message 102.
    const auto message = static_cast<int16_t>(b->itsVocab->MessageBase() + number - 1);
    // The three flags are global, so they are saved here and put back after the messages, the
    // abort message included.
    const Boolean animation = gAnimationOn, movie = gMovieOn, scroll = gAutoScrollToBlock;
    gAnimationOn = gMovieOn = true;
    gAutoScrollToBlock = false;
    const Boolean aborted = b->CallMod(message, false, false);
    if (aborted) b->CallMod(ABORTDIALOGMESSAGE, false, true);
    gAnimationOn = animation;
    gMovieOn = movie;
    gAutoScrollToBlock = scroll;
    b->UpdateAllTables();
    if (b->itsWorkSht != nullptr) b->itsWorkSht->SetDirty();
    if (aborted) {
        // CallMod may have left another context behind, so the caller's is set again before its
        // abort is raised. This comes after the flags are back and the tables updated, so both are
        // done even if userAbortCode does not return.
        myEveryRa4 = callerContext;
        userAbortCode();
    }
    if (gSimulation) b->DoResumeSim();
}

}  // namespace

// The result starts empty and is returned in every case; row and column matter only for tables,
// meters, sliders and static arrays.
unsigned char* GetDialogVariable(unsigned char* result, int32_t n, unsigned char* name, int32_t row, int32_t column) {
    if (result == nullptr) return result;
    result[0] = 0;
    if (name == nullptr) return result;
    if (CBlock* b = ValuedBlock(n)) {
        Item item;
        if (FindItem(b, name, &item)) {
            // A table linked to one of the block's arrays is read from that array, not from the
            // cells in the dialog data.
            const int32_t link = IsTableKind(item.kind) ? runtime::FindDynamicDT(b, name) : -1;
            if (link < 0)
                ReadItem(b, item, row, column, result);
            else if (!runtime::GetDynamicDT(b, link, result, row, column, 0,
                                            item.kind == kMstaDataTable ? kNumericTable : kTextTable))
                runtime::RaiseRuntimeError(kErrTableCell);
        } else if (Handle mstt = Loaded(b->itsVocab->Res(kVocabMSTT))) {
            Static var;
            // A name missing from an existing table of statics ends here with an empty text,
            // without asking for a script global.
            if (!FindStatic(b, mstt, name, &var)) return result;
            Ptr at = StaticElement(b, var, row, column);
            if (at == nullptr) {
                runtime::RaiseRuntimeError(kErrStaticElement);
                return result;
            }
            switch (var.type) {
            case 3: {
                int32_t v;
                std::memcpy(&v, at, 4);
                IntegerText(v, result);
                break;
            }
            case 6: RealText(at, result); break;
            case 7: case 8: case 9:
                CopyText(reinterpret_cast<unsigned char*>(at), MsttElementSize(var.type), result);
                break;
            default: break;
            }
        }
    }
    // Reached with an empty text when there is no such block, when its type has no table of
    // statics, and also when the item or variable was found but is empty.
    if (result[0] == 0) scriptGlobal(0, name, result);
    return result;
}

// Works on the running block and takes an item number, not a name; without a block or a label the
// result is an empty text.
void getDStr(int16_t number, unsigned char* result) {
    if (result == nullptr) return;
    result[0] = 0;
    CBlock* b = CurrentBlock();
    if (b == nullptr || b->itsVocab == nullptr) return;
    LabelText(b, number, result);
}

void SetDialogVariableMsg(int32_t n, unsigned char* name, unsigned char* value, int32_t row, int32_t column,
                          Boolean sendMessage) {
    if (name == nullptr || value == nullptr) return;
    Str255 text;
    // Working on a copy keeps the caller's string out of the panes' reach, since a static text
    // hands this buffer to them.
    std::memcpy(text, value, size_t{value[0]} + 1);
    CBlock* b = ValuedBlock(n);
    Item item;
    // Without an item of that name the value goes to a static variable if the block type has a
    // table of them, else to a script global.
    if (b == nullptr || !FindItem(b, name, &item)) {
        Handle mstt = b != nullptr ? Loaded(b->itsVocab->Res(kVocabMSTT)) : nullptr;
        if (mstt == nullptr) {
            scriptGlobal(1, name, text);
            if (b != nullptr && b->objKind == kObjControl) sControls->ChangedValue(b, false);
            return;
        }
        Static var;
        // An unknown name is dropped silently here, as it is when reading.
        if (!FindStatic(b, mstt, name, &var)) return;
        Ptr at = StaticElement(b, var, row, column);
        if (at == nullptr) {
            runtime::RaiseRuntimeError(kErrStaticElement);
            return;
        }
        // A static variable has no panes and no message, so sendMessage plays no part in this
        // branch.
        WriteStatic(var, at, text);
        return;
    }

    // From here the target block is the current one, so that its item's refresh works on
    // it; the caller's context comes back before every return and error.
    const uint32_t callerContext = myEveryRa4;
    myEveryRa4 = arena::AddressOf(b->BlockContext());
    // The caller's context must be back before the error is raised, so that the error belongs to
    // the calling block and not to the target.
    auto fail = [&](int16_t error) {
        myEveryRa4 = callerContext;
        runtime::RaiseRuntimeError(error);
    };
    // Stays null when nothing was stored in the dialog data, and then the refresh below is
    // skipped.
    void* changed = nullptr;   // what the item's panes are told
    switch (item.kind) {
    case kMstaCheckBox: case kMstaRadio: case kMstaSwitch: case kMstaPopup: case kMstaEmbedded:
        if (item.value != nullptr) {
            int32_t v = 0;
            StringToNum(text, &v);
            // These items keep 16 bits, so 65537 is stored as 1.
            const auto low = static_cast<int16_t>(v);
            std::memcpy(item.value, &low, 2);
            changed = item.value;
        }
        break;
    case kMstaNumber:
        if (item.value != nullptr) {
            const double v = TextToReal(text);
            std::memcpy(item.value, &v, 8);
            changed = item.value;
        }
        break;
    case kMstaMeter: case kMstaSlider:
        if (row != 0 || column < 0 || column > 2) return fail(kErrMeterCell);
        if (item.value != nullptr) {
            const double v = TextToReal(text);
            std::memcpy(item.value + 8 * column, &v, 8);
            // The panes get the start of the three reals, whichever of them was changed.
            changed = item.value;
        }
        break;
    case kMstaDataTable:
    case kMstaTextTable: {
        // A table that shows one of the block's arrays stores into the array.
        if (const int32_t link = runtime::FindDynamicDT(b, name); link >= 0) {
            // The value goes into the array and changed stays null, so CallMstaAction is not
            // called, though the item's message can still run.
            if (!runtime::SetDynamicDT(b, link, text, row, column, item.kind == kMstaTextTable))
                return fail(kErrTableCell);
            break;
        }
        const int32_t cellSize = item.kind == kMstaDataTable ? 8 : kTextCell;
        if (row < 0 || row >= item.rows || column < 0 || column >= item.columns) return fail(kErrTableCell);
        // Nothing can be stored without storage, but this is no error and the message below still
        // runs.
        if (item.value == nullptr) break;
        Ptr cell = item.value + (int64_t{row} * item.columns + column) * cellSize;
        if (item.kind == kMstaDataTable) {
            const double v = TextToReal(text);
            std::memcpy(cell, &v, 8);
        } else {
            CopyText(text, kTextCell, reinterpret_cast<unsigned char*>(cell));
        }
        // Tables pass on the changed cell, unlike meters, which pass on the start of their values.
        changed = cell;
        break;
    }
    case kMstaText:
        if (item.value != nullptr && item.rows > 0) {
            CopyText(text, std::min(item.rows, 256), reinterpret_cast<unsigned char*>(item.value));
            changed = item.value;
        }
        break;
    case kMstaStatic:
        changed = text;   // shown by the panes, never stored
        break;
    default:
        break;   // a button and the like: nothing stored, its message still runs
    }
    // This must happen while the target's context is still current, because the refresh works on
    // the current block.
    if (changed != nullptr) CallMstaAction(item.number, item.kind, changed);
    myEveryRa4 = callerContext;
    // A control block takes its own path even without a message, as its pane must show the new
    // value; sendMessage is only passed along.
    if (b->objKind == kObjControl)
        sControls->ChangedValue(b, sendMessage);   // its pane and connectors, as the user's change
    else if (sendMessage)
        SendItemMessage(b, item.number, callerContext);
    // The message or the control's update may have run other block code, so the context is set
    // once more before returning.
    myEveryRa4 = callerContext;
}

// The name counts only while gWhichDialogItemClickedOK is true; otherwise WhichDialogItemClicked
// returns an empty text and ignores it.
Str255 gWhichDialogItemClickedName;
Boolean gWhichDialogItemClickedOK = false;
int32_t gWhichDTRowClicked = 0;
int32_t gWhichDTColClicked = 0;

unsigned char* WhichDialogItemClicked(unsigned char* result) {
    if (result == nullptr) return result;
    if (gWhichDialogItemClickedOK)
        std::memcpy(result, gWhichDialogItemClickedName, size_t{gWhichDialogItemClickedName[0]} + 1);
    else
        result[0] = 0;
    return result;
}

// 0 asks for the row, and every other number for the column.
int32_t WhichDTCellClicked(int32_t which) { return which == 0 ? gWhichDTRowClicked : gWhichDTColClicked; }

// Fills two dynamic arrays of the running block with the names and kinds of block n's dialog items
// and returns their number. The arrays belong to the caller, while the names come from block n,
// which may be another block.
int32_t GetDialogNames(int32_t n, KORVAN_ARRAY_PARAMS(names), KORVAN_ARRAY_PARAMS(kinds)) {
    const runtime::ArrayArg nameArray = KORVAN_ARRAY_ARG(names);
    const runtime::ArrayArg kindArray = KORVAN_ARRAY_ARG(kinds);
    CBlock* current = CurrentBlock();
    // The upper limits allow just one element per row: 256 to 511 bytes hold one string and 4 to 7
    // bytes one integer, whereas 512 or 8 would hold two.
    if (nameArray.number == 0 || nameArray.type != runtime::kTypeString || nameArray.rowBytes < 256 ||
        nameArray.rowBytes > 511 || kindArray.number == 0 || kindArray.type != runtime::kTypeInteger ||
        kindArray.rowBytes < 4 || kindArray.rowBytes > 7 || current == nullptr ||
        !runtime::IsDynArray(current, nameArray.number) || !runtime::IsDynArray(current, kindArray.number)) {
        runtime::RaiseRuntimeError(kErrDialogNamesArrays);
        return 0;
    }
    CWorkShtObj* obj = runtime::BlockObject(n);
    // Leaves both arrays as they were. A library block without an item table also returns 0, but
    // its arrays are replaced by empty ones.
    if (obj == nullptr || obj->objKind != kObjLibraryBlock) return 0;
    auto* b = static_cast<CBlock*>(obj);
    Handle msta = b->itsVocab != nullptr ? Loaded(b->itsVocab->Res(kVocabMSTA)) : nullptr;
    const int16_t count = msta != nullptr ? GetMstaNumItems(msta) : 0;
    // Cleared storage, so an item that the loop skips keeps an empty name and kind 0.
    Handle texts = NewHandleClear(Size{count} * 256);
    Handle numbers = NewHandleClear(Size{count} * 4);
    // Both handles are needed before either array is touched; the one that was allocated is
    // released, and the old contents stay.
    if (texts == nullptr || numbers == nullptr) {
        if (texts != nullptr) DisposeHandle(texts);
        if (numbers != nullptr) DisposeHandle(numbers);
        runtime::RaiseRuntimeError(kErrDialogNamesArrays);
        return 0;
    }
    for (int16_t i = 1; i <= count; ++i) {
        const unsigned char* record = nullptr;
        // A skipped item still keeps its row, so row i - 1 stands for item i in both arrays.
        if (GetMstaItem(msta, i, &record, nullptr, nullptr) == 0 || record == nullptr) continue;
        std::memcpy(*texts + (i - 1) * 256, record + kMstaNameOffset, size_t{record[kMstaNameOffset]} + 1);
        const int32_t kind = record[0];
        std::memcpy(*numbers + (i - 1) * 4, &kind, 4);
    }
    // The new storage passes to the arrays here, so nothing below disposes of the two handles.
    runtime::ReplaceDynArrayStorage(current, nameArray.number, texts);
    runtime::ReplaceDynArrayStorage(current, kindArray.number, numbers);
    return count;
}

ControlValues& TheControlValues() { return *sControls; }
// Only the address is kept, so the object must live until ResetControlValues or another call
// replaces it.
void SetControlValues(ControlValues& controls) { sControls = &controls; }
void ResetControlValues() { sControls = &sNoControls; }

void SetDialogVariable(int32_t n, unsigned char* name, unsigned char* value, int32_t row, int32_t column) {
    SetDialogVariableMsg(n, name, value, row, column, true);
}

// The panes are still refreshed, and a control block is still told of the change; only the item's
// message is left out.
void SetDialogVariableNoMsg(int32_t n, unsigned char* name, unsigned char* value, int32_t row, int32_t column) {
    SetDialogVariableMsg(n, name, value, row, column, false);
}
