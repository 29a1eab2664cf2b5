// examples/BlockValues.cpp
#include "examples/BlockValues.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "blockcall/BlockMessages.h"
#include "blockcall/math/RealValues.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/SenseStuff.h"
#include "model/libraries/CLibrary.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/VocabTables.h"
#include "model/libraries/OpenLibraries.h"
#include "model/worksheet/CWorkSht.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/text/PascalStrings.h"

namespace sample {

namespace {

// Turns names into blocks, wires and bytes. PlaceBlock takes a block type from the open libraries,
// so a library must be open before it is called. The dialog setters and Number go through
// ItemValue, which looks the item up in the block type's MSTA resource and gives an address inside
// the block's data; the caller then checks the item kind and copies the value there. The block's
// data is laid out as header, dialog values, static variables, and StaticReal reads from the last
// part.
constexpr int16_t kMathReal = 6;   // the math type of a REAL variable

// The address of a dialog item's value in the block's data, with its item kind and its
// size; null when the block type has no item of that name or its value lies outside.
Ptr ItemValue(CBlock* block, const char* item, uint8_t* kind, int32_t* size) {
    if (block == nullptr || block->itsVocab == nullptr) return nullptr;
    Handle msta = block->itsVocab->Res(kVocabMSTA);
    Ptr data = block->BlockContext();
    if (msta == nullptr || data == nullptr) return nullptr;
    // The handle's contents may have been purged from memory, so the resource is loaded again
    // before its records are read.
    LoadResource(msta);
    Str255 name;
    ToPascal(item, name);
    const unsigned char* record = nullptr;
    int32_t offset = 0;
    int16_t number = 0;
    // A negative result means the name was not found. The record and the offset are used only past
    // this test.
    if (GetMstaNameOffset(msta, name, &record, &offset, &number, nullptr) < 0 || record == nullptr) return nullptr;
    *kind = record[0];
    *size = MstaDataSize(record);
    // The whole value has to lie within the dialog part. With a dialogSize of 40, an 8-byte value
    // at offset 32 just fits, while one at offset 36 would end at 44 and gives null.
    if (offset < 0 || offset + *size > block->dialogSize) return nullptr;
    // Record offsets count from the start of the dialog values, so the header is skipped first.
    return data + block->HeaderSize() + offset;
}

}  // namespace

// The type is looked up before the block is made, so a null return leaves nothing on the
// worksheet. When several open libraries offer the name, the first one found is used. The block is
// initialised, listed and labelled before its code is called.
CBlock* PlaceBlock(CWorkSht* ws, const char* typeName, Point where, const char* label) {
    Str255 name;
    ToPascal(typeName, name);
    const std::vector<CVocab*> types = OpenBlockTypes(name);
    if (types.empty()) return nullptr;
    CVocab* vocab = types.front();
    CBlock* b = new CBlock;
    b->IBlock(vocab, ws, where);
    b->PutInBlockLists(false);
    Str255 text;
    ToPascal(label, text);
    b->SetLabel(text);
    // As the worksheet places a block: its code hears CREATEBLOCK (a block that keeps a
    // state marks itself there as where flow order breaks a loop).
    b->CallMod(CREATEBLOCK, false, true);
    return b;
}

bool Connect(CWorkSht* ws, CBlock* from, int fromCon, CBlock* to, int toCon) {
    // The fields go in as source block, target block, source connector, target connector.
    // Connector numbers are narrowed to a byte, so they must lie in 0 to 255.
    NetRec2 wire = {kPlainConnection, from, to, static_cast<uint8_t>(fromCon), static_cast<uint8_t>(toCon), 0};
    return ws->MakeCon(&wire, false) != 0;
}

CBlock* FindBlock(CWorkSht* ws, const char* label) {
    Str255 wanted;
    ToPascal(label, wanted);
    // The list counts from 1. A null worksheet or one without an object list ends the loop at once
    // and gives null.
    for (int32_t i = 1; ws != nullptr && ws->objects != nullptr && i <= ws->objects->GetNumItems(); ++i) {
        CWorkShtObj* obj = static_cast<CWorkShtObj*>(ws->objects->NthItem(i));
        // The worksheet holds other kinds of objects too, so the kind is tested before the cast to
        // CBlock.
        if (obj == nullptr || obj->objKind != kObjLibraryBlock) continue;
        CBlock* b = static_cast<CBlock*>(obj);
        Str255 l;
        b->GetLabel(l);
        // The length bytes are compared first, then that many characters, so the match is exact
        // and case matters: "tank" does not find "Tank".
        if (l[0] == wanted[0] && std::memcmp(l + 1, wanted + 1, l[0]) == 0) return b;
    }
    return nullptr;
}

bool SetNumber(CBlock* block, const char* item, double value) {
    uint8_t kind = 0;
    int32_t size = 0;
    Ptr at = ItemValue(block, item, &kind, &size);
    if (at == nullptr || kind != kMstaNumber) return false;
    // The bytes are copied rather than assigned through a double pointer, because the address need
    // not be aligned for a double.
    std::memcpy(at, &value, 8);
    return true;
}

// A missing item and an item that holds zero both give 0.0, so the result alone doesn't tell them
// apart.
double Number(CBlock* block, const char* item) {
    uint8_t kind = 0;
    int32_t size = 0;
    Ptr at = ItemValue(block, item, &kind, &size);
    double v = 0.0;
    if (at != nullptr && kind == kMstaNumber) std::memcpy(&v, at, 8);
    return v;
}

// Check boxes are written on their own. A radio button that is turned on first clears its whole
// group, while one turned off leaves the other buttons as they were.
bool SetChoice(CBlock* block, const char* item, int16_t on) {
    uint8_t kind = 0;
    int32_t size = 0;
    Ptr at = ItemValue(block, item, &kind, &size);
    if (at == nullptr || (kind != kMstaCheckBox && kind != kMstaRadio)) return false;
    if (kind == kMstaRadio && on != 0) {
        // The other buttons of the group go off.
        Handle msta = block->itsVocab->Res(kVocabMSTA);
        const unsigned char* record = nullptr;
        int32_t length = 0, offset = 0;
        Str255 name;
        ToPascal(item, name);
        int32_t mine = 0;
        int16_t dummy = 0;
        GetMstaNameOffset(msta, name, &record, &mine, &dummy, nullptr);
        // Radio buttons whose records have the same second byte belong together.
        const uint8_t group = record[1];
        for (int16_t k = 1; k <= GetMstaNumItems(msta); ++k) {
            const unsigned char* other = nullptr;
            offset = 0;
            if (GetMstaItem(msta, static_cast<int16_t>(-k), &other, &length, &offset) == 0) break;
            // The chosen button matches as well and is cleared with the rest, so its own value has
            // to be written after this loop. Choosing the second of three buttons takes the group
            // through 0, 0, 0 to 0, 1, 0.
            if (other[0] == kMstaRadio && other[1] == group) {
                const int16_t off = 0;
                std::memcpy(block->BlockContext() + block->HeaderSize() + offset, &off, 2);
            }
        }
    }
    std::memcpy(at, &on, 2);
    return true;
}

bool SetText(CBlock* block, const char* item, const std::string& text) {
    uint8_t kind = 0;
    int32_t size = 0;
    Ptr at = ItemValue(block, item, &kind, &size);
    if (at == nullptr || kind != kMstaText || size < 1) return false;
    // The item holds a Pascal string, whose length byte takes one byte of the size and can count
    // to 255. In a 32-byte item a text of 40 characters is cut to 31.
    const size_t n = std::min<size_t>({text.size(), static_cast<size_t>(size - 1), 255});
    at[0] = static_cast<char>(n);
    std::memcpy(at + 1, text.data(), n);
    return true;
}

bool SetLookupTable(CBlock* block, const std::vector<std::pair<double, double>>& rows, int16_t interpolation) {
    uint8_t kind = 0;
    int32_t size = 0;
    Ptr table = ItemValue(block, "LookupTable", &kind, &size);
    // Each row takes 16 bytes, two doubles, so three rows need a table of at least 48 bytes. More
    // rows than fit are refused before anything is written.
    if (table == nullptr || kind != kMstaDataTable || static_cast<size_t>(size) < rows.size() * 16) return false;
    // The rows not given are blank.
    const double blank = runtime::NoValue();
    for (int32_t at = 0; at + 8 <= size; at += 8) std::memcpy(table + at, &blank, 8);
    for (size_t r = 0; r < rows.size(); ++r) {
        // Row r starts at byte r x 16, input first and output 8 bytes on: row 1 has its input at
        // 16 and its output at 24.
        std::memcpy(table + r * 16, &rows[r].first, 8);
        std::memcpy(table + r * 16 + 8, &rows[r].second, 8);
    }
    Ptr popup = ItemValue(block, "Interpolation", &kind, &size);
    if (popup == nullptr || kind != kMstaPopup) return false;
    // The popup's choice is stored as a double or as a 16-bit integer, depending on the size its
    // record gives.
    if (size == 8) {
        const double v = interpolation;
        std::memcpy(popup, &v, 8);
    } else if (size >= 2) {
        std::memcpy(popup, &interpolation, 2);
    } else {
        return false;
    }
    return true;
}

double StaticReal(CBlock* block, const char* variable) {
    if (block == nullptr || block->itsVocab == nullptr || block->BlockContext() == nullptr) return 0.0;
    Handle mstt = block->itsVocab->Res(kVocabMSTT);
    if (mstt == nullptr) return 0.0;
    LoadResource(mstt);
    Str255 name;
    ToPascal(variable, name);
    const unsigned char* record = nullptr;
    int32_t offset = 0;
    // The lookup returns the variable's math type, so a variable of another type is turned down
    // here along with a missing one.
    if (GetMsttNameOffset(mstt, name, &record, &offset) != kMathReal || offset < 0 || offset + 8 > block->staticSize)
        return 0.0;
    double v = 0.0;
    // Static variables follow the dialog values. With a dialogSize of 40, a variable at offset 8
    // lies 48 bytes past the header.
    std::memcpy(&v, block->BlockContext() + block->HeaderSize() + block->dialogSize + offset, 8);
    return v;
}

bool AddSteppedSensitivity(CBlock* block, const char* item, double start, double step) {
    uint8_t kind = 0;
    int32_t size = 0;
    Ptr at = ItemValue(block, item, &kind, &size);
    if (at == nullptr || kind != kMstaNumber) return false;
    Handle msta = block->itsVocab->Res(kVocabMSTA);
    Str255 name;
    ToPascal(item, name);
    const unsigned char* record = nullptr;
    int32_t offset = 0;
    int16_t number = 0, position = 0;
    // ItemValue has already found this name, so the second lookup is made for the item's number
    // and its position, which ItemValue does not hand back.
    GetMstaNameOffset(msta, name, &record, &offset, &number, &position);
    senseStuff s = DefaultSenseStuff(start);
    s.stepOn = 1;
    s.randomOn = s.fileOn = 0;
    s.senseActive = 1;
    s.senseItem = number;
    s.senseMstaIndex = position;
    // This offset counts from the start of the block's data and so includes the header, unlike the
    // offset in the item's record.
    s.senseDataOffset = static_cast<int32_t>(at - block->BlockContext());
    s.startValue = start;
    s.stepValue = step;
    StoreSensitivity(block, s);
    return true;
}

}  // namespace sample
