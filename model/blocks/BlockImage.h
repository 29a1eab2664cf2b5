// model/blocks/BlockImage.h
#pragma once
// The block image: a block's fields after the 8-byte object header, 256 bytes (220 in
// data older than version 2102), as the private scrap and model records store them.
// Pointer fields are stored as presence marks; a reader learns from them only which
// parts follow the image (plotters, sensitivity, draw list ...), never an address.
#include "toolbox/MacTypes.h"

class CBlock;

constexpr int32_t kBlockImageSize = 256;
constexpr int32_t kOldBlockImageSize = 220;

namespace blockimage {
constexpr int32_t kDynTables = 52;   // of the worksheet object part
constexpr int32_t kTypeName = 56;
constexpr int32_t kVocab = 88;
constexpr int32_t kLibIndex = 92;
constexpr int32_t kStaticSize = 94;
constexpr int32_t kDialogSize = 98;
constexpr int32_t kLoadCount = 102;
constexpr int32_t kExecuting = 104;
constexpr int32_t kMessageGuard = 105;
constexpr int32_t kOpenDoc = 106;
constexpr int32_t kSavedRect = 110;
constexpr int32_t kSavedPoint = 118;
constexpr int32_t kPlotters = 122;
constexpr int32_t kServerList = 138;
constexpr int32_t kWidths = 142;
constexpr int32_t kSections = 146;
constexpr int32_t kRadioList = 150;
constexpr int32_t kDrawList = 154;
constexpr int32_t kHWorkSht = 158;
constexpr int32_t kHConTexts = 162;
constexpr int32_t kLibraryFlag = 166;
constexpr int32_t kSimulate = 167;
constexpr int32_t kControlPane = 168;
constexpr int32_t kSensitivity = 172;
constexpr int32_t kReport = 176;
constexpr int32_t kTrace = 177;
constexpr int32_t kMsgLimit = 178;
constexpr int32_t kFeedback = 179;
constexpr int32_t kLastTab = 180;
constexpr int32_t kReportSent = 181;
constexpr int32_t kHighlight = 182;
constexpr int32_t kOptimizer = 183;
constexpr int32_t kNumVars = 184;
constexpr int32_t kConMsgBase = 186;
constexpr int32_t kDataHandles = 188;
constexpr int32_t kLabel = 192;
constexpr int32_t kAdvise = 208;
constexpr int32_t kDebugDoc = 212;
constexpr int32_t kCurrentMessage = 216;
constexpr int32_t kZero = 218;
constexpr int32_t kEmbeds = 220;
constexpr int32_t kReserved = 224;
}  // namespace blockimage

// Which parts follow an image, from its pointer fields.
struct BlockImageMarks {
    int32_t dynTables = 0;
    int32_t plotters[4] = {};
    int32_t widths = 0;
    int32_t sections = 0;
    int32_t drawList = 0;
    int32_t sensitivity = 0;
};

void WriteBlockImage(const CBlock& block, uint8_t* image);
// Takes the stored fields of a 256-byte image (a shorter one arrives zero-filled) into
// the block; every pointer field and the data handle table come back null, the marks
// say which parts follow. Strings longer than their fields are cut.
void ReadBlockImage(CBlock* block, const uint8_t* image, BlockImageMarks* marks);
