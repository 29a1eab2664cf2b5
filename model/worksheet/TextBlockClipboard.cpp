// model/worksheet/TextBlockClipboard.cpp
// A text object (or connector text) in the private scrap: its wires, then 'TEXB' or
// 'CONB' with its image, 'TEXT' and 'STYL', each with its length, as in a model file.
#include <algorithm>
#include <vector>

#include "framework/core/Failure.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/ObjectImage.h"
#include "model/worksheet/RecordFile.h"
#include "shell/ScrapReader.h"
#include "model/worksheet/WorkShtClipboard.h"
#include "shell/ScrapItems.h"
#include "toolbox/memory/Memory.h"

using namespace stored;

namespace {
// Copies a text object to the private scrap and rebuilds it from there. The image is the common 56
// bytes followed by a tail, whose bytes are carried along in storedImage so that those without a
// field here survive copy and paste. CopyCmd lays live fields over that tail; PasteCmd takes the
// items back in the same order: image, text, style.
constexpr int32_t kTextBlockClipboardNodeOffset = 56;
constexpr int32_t kTextBlockClipboardDirectionOffset = 60;
constexpr int32_t kTextBlockClipboardTypeOffset = 61;
constexpr int32_t kTextBlockClipboardWrapOffset = 62;
constexpr int32_t kTextBlockClipboardConTextNumberOffset = 98;

bool IsConText(const CTextBlock* t) {
    return __stat_Member(t->KorvanGetClassInfo(), &CConTextBlock::classCConTextBlock);
}

// A null handle still puts an empty item, because PasteCmd reads both items unconditionally.
void PutHandleItem(int32_t tag, Handle h) {
    if (h == nullptr) {
        PutInScrap(tag, 0, "", true);
        return;
    }
    SignedByte state = HGetState(h);
    HLock(h);
    PutInScrap(tag, GetHandleSize(h), *h, true);
    HSetState(h, state);
}

Handle ReadHandleItem(int32_t tag) {
    int32_t length = ScrapChunk(tag);
    Handle h = NewHandle(length);
    if (h == nullptr)
        Failure(memFullErr, 0);
    ScrapBytes(*h, length);
    return h;
}
}  // namespace

void CTextBlock::CopyCmd(Boolean selectedOnly) {
    CopyObjectNets(this, selectedOnly);
    int32_t size = ImageSize();
    // A stored tail may be longer than this type's own: 50 tail bytes need an image of at least
    // 106. ImageSize must itself cover the offsets written below, up to 62, or 99 for connector
    // text.
    if (storedImage != nullptr)
        size = std::max(size, kObjImageSize + static_cast<int32_t>(GetHandleSize(storedImage)));
    std::vector<uint8_t> image(static_cast<size_t>(size), 0);
    if (storedImage != nullptr)
        std::copy(*storedImage, *storedImage + GetHandleSize(storedImage), image.begin() + kObjImageSize);
    // Follows the tail copy so that current values replace the stale ones at 56 and beyond.
    WriteObjImage(this, image.data());                    //  0..55
    Put32(image.data(), kTextBlockClipboardNodeOffset, node);               // 56
    image[kTextBlockClipboardDirectionOffset] = conInOut;                   // 60
    image[kTextBlockClipboardTypeOffset] = static_cast<uint8_t>(conType);   // 61
    image[kTextBlockClipboardWrapOffset] = transparentText;                 // 62
    if (IsConText(this)) {
        const CConTextBlock* conText = static_cast<const CConTextBlock*>(this);
        image[kTextBlockClipboardConTextNumberOffset] = conText->parentCon;         // 98
        image[kTextBlockClipboardConTextNumberOffset + 1] = conText->spare;         // 99
    }
    PutInScrap(RecordTag(), size, image.data(), true);
    PutHandleItem('TEXT', text);
    PutHandleItem('STYL', style);
}

void CTextBlock::PasteCmd(CWorkSht* worksheet, Boolean keepIndexes) {
    int32_t length = ScrapLong();
    // Checked before the buffer is sized from it; an image shorter than the common 56 bytes is
    // refused.
    if (length < kObjImageSize || length > ScrapLeft())
        Failure(kSilentCancel, kScrapDamagedMessage);
    // An image of another length than this object's keeps the scrap position in step.
    std::vector<uint8_t> image(static_cast<size_t>(std::max(length, ImageSize())), 0);
    // Only `length` bytes are consumed. If the image is shorter than ImageSize, the rest stays
    // zero and those fields read as 0.
    ScrapBytes(image.data(), length);
    // No swap, as CopyCmd wrote the image in this machine's order.
    ReadObjImage(this, image.data(), false);
    itsWorkSht = worksheet;
    // The copy starts unselected and without wires, and its connector count is 1 whatever the
    // image says.
    selected = 0;
    wireCount = 0;
    numCons = 1;
    conInOut = image[kTextBlockClipboardDirectionOffset];
    conType = static_cast<char>(image[kTextBlockClipboardTypeOffset]);
    transparentText = image[kTextBlockClipboardWrapOffset];
    if (IsConText(this)) {
        CConTextBlock* conText = static_cast<CConTextBlock*>(this);
        conText->parentCon = image[kTextBlockClipboardConTextNumberOffset];
        conText->spare = image[kTextBlockClipboardConTextNumberOffset + 1];
    }
    __ForgetHandle(storedImage);
    __ForgetHandle(text);
    __ForgetHandle(style);
    // Measured from the padded buffer, so the kept tail is at least ImageSize less 56 bytes.
    const int32_t tail = static_cast<int32_t>(image.size()) - kObjImageSize;
    storedImage = NewHandle(tail);
    if (storedImage == nullptr)
        Failure(memFullErr, 0);
    std::copy(image.begin() + kObjImageSize, image.end(), *storedImage);
    // Must stay in the order CopyCmd used, text before style.
    text = ReadHandleItem('TEXT');
    style = ReadHandleItem('STYL');
    // The inherited paste runs last, when the fields and handles are already in place.
    CWorkShtObj::PasteCmd(worksheet, keepIndexes);
}

