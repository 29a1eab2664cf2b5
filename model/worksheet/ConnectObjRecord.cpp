// model/worksheet/ConnectObjRecord.cpp
// The records of the one-connector objects: junction dots ('DOTB', an 80-byte image) and
// text objects ('TEXB', 98 bytes; connector texts 'CONB', 100 bytes) with their text and
// style runs. Each writes the wires of its A ends first, like every placed object.
#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/core/CKorvanArray.h"
#include "framework/core/Failure.h"
#include "model/worksheet/CDotBlock.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/ObjectImage.h"
#include "model/worksheet/RecordFile.h"
#include "shell/ByteOrder.h"
#include "shell/CKorvanFile.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

using namespace stored;

namespace {

constexpr int32_t kDotImageSize = 80;
// The connector object's fields after the common part.
constexpr int32_t kNodeOffset = 56;
constexpr int32_t kDirectionOffset = 60;
constexpr int32_t kTypeOffset = 61;
constexpr int32_t kWrapOffset = 62;
constexpr int32_t kRightAngleOffset = 78;
constexpr int32_t kBendOffset = 79;
// Text-object fields swapped from the other byte order besides the common ones.
constexpr int32_t kTextLongs[] = {56};
constexpr int32_t kTextShorts[] = {82, 92, 94, 96};
constexpr int32_t kConTextNumberOffset = 98;
constexpr int32_t kJustificationOffset = 82;
constexpr int32_t kBorderOffset = 92;
constexpr int32_t kShadowOffset = 94;
constexpr int32_t kBorderWidthOffset = 96;

// Reads a stored image of at least the common part into `image` (sized `size`, cleared),
// skipping what lies beyond it. Answers the stored length.
int32_t ReadImage(CKorvanFile* file, std::vector<uint8_t>& image, int32_t size) {
    int32_t length = ReadRecordLength(file);
    if (length < kObjImageSize)
        FailDamagedRecord();
    image.assign(size_t(std::max(size, length)), 0);
    file->ReadSome(image.data(), length);
    return length;
}

// What every one-connector object does after its image: the reading worksheet, cleared
// run-time fields, one connector with the fresh value slot it was made with.
void FinishConnectRead(CConnectObj* obj, CWorkSht* worksheet, const std::vector<uint8_t>& image) {
    obj->itsWorkSht = worksheet;
    obj->selected = 0;
    obj->wireCount = 0;
    obj->itsWindow = nullptr;
    obj->numCons = 1;
    obj->conInOut = image[kDirectionOffset];
    obj->conType = char(image[kTypeOffset]);
    obj->transparentText = image[kWrapOffset];
}

// The node is written as 0: a reader gives the object a fresh value slot, and the
// writer's slot numbers would make two saves of the same model differ.
void PutConnectFields(CConnectObj* obj, uint8_t* image) {
    WriteObjImage(obj, image);
    Put32(image, kNodeOffset, 0);
    image[kDirectionOffset] = obj->conInOut;
    image[kTypeOffset] = uint8_t(obj->conType);
    image[kWrapOffset] = obj->transparentText;
}

Handle ReadChunkHandle(CKorvanFile* file, int32_t tag) {
    if (ReadRecordTag(file) != tag)
        FailDamagedRecord();
    int32_t length = ReadRecordLength(file);
    Handle h = NewHandle(length);
    FailNIL(h);
    if (length > 0) {
        HLock(h);
        TRY {
            file->ReadSome(*h, length);
        } CATCH {
            DisposeHandle(h);
        } ENDTRY
        HUnlock(h);
    }
    return h;
}

void WriteHandleChunk(CKorvanFile* file, int32_t tag, Handle h) {
    if (h == nullptr) {
        PutInFile(file, tag, 0, "");
        return;
    }
    SInt8 state = HGetState(h);
    HLock(h);
    PutInFile(file, tag, GetHandleSize(h), *h);
    HSetState(h, state);
}

void WriteKeptWires(CTextBlock* text, CWorkShtObj* obj, int32_t con, CKorvanFile* file, Boolean selectedOnly);

}  // namespace

void CDotBlock::WriteKorvanDataFile(CKorvanFile* file, CResFile*, Boolean selectedOnly) {
    WriteObjectWires(this, file, selectedOnly);
    uint8_t image[kDotImageSize] = {};
    PutConnectFields(this, image);
    image[kRightAngleOffset] = rightAngle;
    image[kBendOffset] = routingKind;
    PutInFile(file, 'DOTB', kDotImageSize, image);
}

void CDotBlock::ReadKorvanDataFile(CWorkSht* worksheet, CKorvanFile* file, CResFile* resFile) {
    std::vector<uint8_t> image;
    ReadImage(file, image, kDotImageSize);
    ReadObjImage(this, image.data(), RecordSwapping(file));
    FinishConnectRead(this, worksheet, image);
    rightAngle = image[kRightAngleOffset];
    routingKind = image[kBendOffset];
    CWorkShtObj::ReadKorvanDataFile(worksheet, file, resFile);
}

void CTextBlock::Dispose() {
    CloseTextAnimation();
    __ForgetHandle(storedImage);
    __ForgetHandle(text);
    __ForgetHandle(style);
    __ForgetHandle(missingWires);
    if (missingBlock != nullptr)
        --gMissingBlockStandIns;
    __ForgetObject(missingBlock);
    CConnectObj::Dispose();
}

int32_t gMissingBlockStandIns = 0;

void WriteMissingBlockWires(CWorkShtObj* obj, uint8_t con, CKorvanFile* file, Boolean selectedOnly) {
    CWorkSht* ws = obj->itsWorkSht;
    if (gMissingBlockStandIns == 0 || ws == nullptr || ws->objects == nullptr)
        return;
    for (int32_t i = 1; i <= ws->objects->GetNumItems(); ++i) {
        CObject* o = ws->objects->NthItem(i);
        if (o != obj && member(o, CTextBlock) && static_cast<CTextBlock*>(o)->missingBlock != nullptr)
            WriteKeptWires(static_cast<CTextBlock*>(o), obj, con, file, selectedOnly);
    }
}

void CTextBlock::KeepMissingWire(const NetRec2& wire) {
    if (missingWires == nullptr) {
        missingWires = NewHandle(0);
        FailNIL(missingWires);
    }
    const int32_t size = GetHandleSize(missingWires);
    SetHandleSize(missingWires, size + int32_t(sizeof(NetRec2)));
    FailMemError();
    std::memcpy(*missingWires + size, &wire, sizeof(NetRec2));
    // Both ends count the wire, as if it had been made.
    for (CWorkShtObj* end : {wire.objA, wire.objB}) {
        CWorkShtObj* counted = end == this ? missingBlock : end;
        if (counted != nullptr)
            ++counted->wireCount;
    }
}

namespace {

// Whether `obj` is still one of the worksheet's objects; it is not looked at otherwise.
bool StillOn(CWorkSht* ws, const CWorkShtObj* obj) {
    for (int32_t i = 1; ws->objects != nullptr && i <= ws->objects->GetNumItems(); ++i)
        if (ws->objects->NthItem(i) == obj)
            return true;
    return false;
}

// The kept wires of `text` whose A end is `obj` at `con`, whose other end is still on the
// worksheet (and selected, with `selectedOnly`).
void WriteKeptWires(CTextBlock* text, CWorkShtObj* obj, int32_t con, CKorvanFile* file, Boolean selectedOnly) {
    const int32_t count = text->missingWires != nullptr ? GetHandleSize(text->missingWires) / int32_t(sizeof(NetRec2)) : 0;
    for (int32_t i = 0; i < count; ++i) {
        NetRec2 wire;
        std::memcpy(&wire, *text->missingWires + i * int32_t(sizeof(NetRec2)), sizeof(NetRec2));
        if (wire.objA != obj || (con >= 0 && wire.conA != con))
            continue;
        CWorkShtObj* other = wire.objA == text ? wire.objB : wire.objA;
        if (other != text && (!StillOn(text->itsWorkSht, other) || (selectedOnly && !other->selected)))
            continue;
        uint8_t bytes[kStoredWireSize];
        WriteStoredWire(wire, wire.objA->objIndex, wire.objB->objIndex, bytes);
        PutInFile(file, 'WIRE', kStoredWireSize, bytes);
    }
}

// A missing block's record where its stand-in text stands: the kept wires of its A ends,
// then the block's own record at the text's place and numbers.
void WriteMissingBlock(CTextBlock* text, CKorvanFile* file, CResFile* resFile, Boolean selectedOnly) {
    CWorkShtObj* block = text->missingBlock;
    WriteKeptWires(text, text, -1, file, selectedOnly);
    OffsetRect(&block->modWhere, int16_t(text->modWhere.left - block->modWhere.left),
               int16_t(text->modWhere.top - block->modWhere.top));
    block->objIndex = text->objIndex;
    block->globalIndex = text->globalIndex;
    block->selected = text->selected;
    block->WriteKorvanDataFile(file, resFile, false);
}

}  // namespace

void CTextBlock::WriteKorvanDataFile(CKorvanFile* file, CResFile* resFile, Boolean selectedOnly) {
    if (missingBlock != nullptr) {
        WriteMissingBlock(this, file, resFile, selectedOnly);
        return;
    }
    WriteObjectWires(this, file, selectedOnly);
    int32_t size = ImageSize();
    if (storedImage != nullptr)
        size = std::max(size, kObjImageSize + int32_t(GetHandleSize(storedImage)));
    std::vector<uint8_t> image(size_t(size), 0);
    if (storedImage != nullptr)
        std::copy(*storedImage, *storedImage + GetHandleSize(storedImage), image.begin() + kObjImageSize);
    PutConnectFields(this, image.data());
    Put16(image.data(), kJustificationOffset, justification);
    Put16(image.data(), kBorderOffset, border);
    Put16(image.data(), kShadowOffset, shadowSize);
    Put16(image.data(), kBorderWidthOffset, borderWidth);
    if (__stat_Member(KorvanGetClassInfo(), &CConTextBlock::classCConTextBlock)) {
        const CConTextBlock* conText = static_cast<const CConTextBlock*>(this);
        image[kConTextNumberOffset] = conText->parentCon;
        image[kConTextNumberOffset + 1] = conText->spare;
    }
    PutInFile(file, RecordTag(), size, image.data());
    WriteHandleChunk(file, 'TEXT', text);
    WriteHandleChunk(file, 'STYL', style);
}

void CTextBlock::ReadKorvanDataFile(CWorkSht* worksheet, CKorvanFile* file, CResFile* resFile) {
    std::vector<uint8_t> image;
    int32_t length = ReadImage(file, image, ImageSize());
    const bool swap = RecordSwapping(file);
    ReadObjImage(this, image.data(), swap);
    if (swap) {
        for (int32_t at : kTextLongs) ByteSwapLong(image.data() + at);
        for (int32_t at : kTextShorts) ByteSwapShort(image.data() + at);
    }
    FinishConnectRead(this, worksheet, image);
    justification = Get16(image.data(), kJustificationOffset);
    border = Get16(image.data(), kBorderOffset);
    shadowSize = Get16(image.data(), kShadowOffset);
    borderWidth = Get16(image.data(), kBorderWidthOffset);
    itsPicture = nullptr;
    if (__stat_Member(KorvanGetClassInfo(), &CConTextBlock::classCConTextBlock)) {
        CConTextBlock* conText = static_cast<CConTextBlock*>(this);
        conText->parentCon = image[kConTextNumberOffset];
        conText->spare = image[kConTextNumberOffset + 1];
    }
    int32_t tail = std::max(length, ImageSize()) - kObjImageSize;
    storedImage = NewHandle(tail);
    FailNIL(storedImage);
    std::copy(image.begin() + kObjImageSize, image.begin() + kObjImageSize + tail, *storedImage);
    text = ReadChunkHandle(file, 'TEXT');
    style = ReadChunkHandle(file, 'STYL');
    if (swap && GetHandleSize(style) > 0) {
        HLock(style);
        bool whole = ByteSwapStyle(true, *style, GetHandleSize(style));
        HUnlock(style);
        if (!whole)
            FailDamagedRecord();
    }
    CWorkShtObj::ReadKorvanDataFile(worksheet, file, resFile);
}
