// model/worksheet/ConnectObjRecord.cpp
// The records of the one-connector objects: junction dots ('DOTB', an 80-byte image) and
// text objects ('TEXB', 98 bytes; connector texts 'CONB', 100 bytes) with their text and
// style runs. Each writes the wires of its A ends first, like every placed object.
#include <algorithm>
#include <vector>

#include "framework/core/Failure.h"
#include "model/worksheet/CDotBlock.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/ObjectImage.h"
#include "model/worksheet/RecordFile.h"
#include "shell/ByteOrder.h"
#include "shell/CKorvanFile.h"
#include "toolbox/memory/Memory.h"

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
    __ForgetHandle(storedImage);
    __ForgetHandle(text);
    __ForgetHandle(style);
    CConnectObj::Dispose();
}

void CTextBlock::WriteKorvanDataFile(CKorvanFile* file, CResFile*, Boolean selectedOnly) {
    WriteObjectWires(this, file, selectedOnly);
    int32_t size = ImageSize();
    if (storedImage != nullptr)
        size = std::max(size, kObjImageSize + int32_t(GetHandleSize(storedImage)));
    std::vector<uint8_t> image(size_t(size), 0);
    if (storedImage != nullptr)
        std::copy(*storedImage, *storedImage + GetHandleSize(storedImage), image.begin() + kObjImageSize);
    PutConnectFields(this, image.data());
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
