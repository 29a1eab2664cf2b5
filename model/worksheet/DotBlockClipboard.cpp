// model/worksheet/DotBlockClipboard.cpp
// A junction dot in the private scrap: its wires, then 'DOTB' with its 80-byte image
// (the worksheet object's 56 bytes, the connector object's fields, the dot's two bytes).
#include <cstring>

#include "framework/core/Failure.h"
#include "model/worksheet/CDotBlock.h"
#include "model/worksheet/ObjectImage.h"
#include "model/worksheet/RecordFile.h"
#include "shell/ScrapReader.h"
#include "model/worksheet/WorkShtClipboard.h"
#include "shell/ScrapItems.h"

using namespace stored;

namespace {
constexpr int32_t kDotBlockClipboardDotImageSize = 80;
constexpr int32_t kNode = 56;
constexpr int32_t kConInOut = 60;
constexpr int32_t kConType = 61;
constexpr int32_t kRightAngle = 78;
constexpr int32_t kBendCode = 79;
}  // namespace

void CDotBlock::CopyCmd(Boolean selectedOnly) {
    CopyObjectNets(this, selectedOnly);
    uint8_t image[kDotBlockClipboardDotImageSize] = {};
    WriteObjImage(this, image);                          //  0..55
    Put32(image, kNode, node);                           // 56
    image[kConInOut] = conInOut;                         // 60
    image[kConType] = static_cast<uint8_t>(conType);     // 61
    // 62..77: the text fields of connector objects, zero for a dot.
    image[kRightAngle] = rightAngle;                     // 78
    image[kBendCode] = routingKind;                      // 79
    PutInScrap('DOTB', kDotBlockClipboardDotImageSize, image, true);
}

void CDotBlock::PasteCmd(CWorkSht* worksheet, Boolean keepIndexes) {
    int32_t length = ScrapLong();
    if (length < 0 || length > ScrapLeft())
        Failure(kSilentCancel, kScrapDamagedMessage);
    uint8_t image[kDotBlockClipboardDotImageSize] = {};
    ScrapBytes(image, length < kDotBlockClipboardDotImageSize ? length : kDotBlockClipboardDotImageSize);
    if (length > kDotBlockClipboardDotImageSize)
        ScrapSkip(length - kDotBlockClipboardDotImageSize);
    ReadObjImage(this, image, false);
    // The value slot made with the dot stays its slot; the stored node named the writer's.
    conInOut = image[kConInOut];
    conType = static_cast<char>(image[kConType]);
    rightAngle = image[kRightAngle];
    routingKind = image[kBendCode];
    itsWorkSht = worksheet;
    selected = 0;
    wireCount = 0;
    numCons = 1;
    CWorkShtObj::PasteCmd(worksheet, keepIndexes);
    if (node == 0)
        AllocateNodes();
}

void CDotBlock::ClearCmd() {
    DisconnectObject(this);
    RemoveFromBlockLists();
}
