// model/blocks/BlockImage.cpp
#include "model/blocks/BlockImage.h"

#include <cstring>

#include "model/blocks/CBlock.h"
#include "model/blocks/SimulateFlag.h"
#include "model/worksheet/ObjectImage.h"
#include "model/worksheet/RecordFile.h"

using namespace blockimage;
using namespace stored;

namespace {
// Stores a length byte and at most fieldSize - 1 characters. In a 32-byte field a name of 40 is
// cut to 31. Bytes after the text are not touched; they are zero because WriteBlockImage clears
// the image first.
void PutString(uint8_t* image, int32_t at, const unsigned char* s, int32_t fieldSize) {
    int32_t n = s[0] < fieldSize ? s[0] : fieldSize - 1;
    image[at] = static_cast<uint8_t>(n);
    std::memcpy(image + at + 1, s + 1, static_cast<size_t>(n));
}
void GetString(const uint8_t* image, int32_t at, unsigned char* s, int32_t fieldSize) {
    // The stored length is limited before it is used, so a bad one cannot read past the field or
    // write past s, which must have room for fieldSize bytes. A length of 200 in a 16-byte field
    // gives 15 characters.
    int32_t n = image[at] < fieldSize ? image[at] : fieldSize - 1;
    s[0] = static_cast<unsigned char>(n);
    std::memcpy(s + 1, image + at + 1, static_cast<size_t>(n));
}
}  // namespace

// Writes the block at fixed offsets, which ReadBlockImage must match field for field. Objects the
// block points to are stored only as marks, not with their contents, so these have to be saved
// separately.
void WriteBlockImage(const CBlock& b, uint8_t* image) {
    // Cleared first so that unused bytes, such as the tail of a short string, are the same on each
    // write.
    std::memset(image, 0, kBlockImageSize);
    WriteObjImage(&b, image);                                       //   0..55
    PutString(image, kTypeName, b.blockTypeName, 32);               //  56
    Put32(image, kVocab, Mark(b.itsVocab));               //  88
    Put16(image, kLibIndex, b.libIndex);                       //  92
    Put32(image, kStaticSize, b.staticSize);                   //  94
    Put32(image, kDialogSize, b.dialogSize);                   //  98
    Put16(image, kLoadCount, b.loadCount);                          // 102
    image[kExecuting] = b.executing;                                // 104
    image[kMessageGuard] = b.messageGuard;                          // 105
    Put32(image, kOpenDoc, Mark(b.openDoc));                        // 106
    // Four 2-byte values in the order top, left, bottom, right; the point below is stored v before
    // h. The reader takes them in the same order.
    Put16(image, kSavedRect, b.savedRect.top);                      // 110
    Put16(image, kSavedRect + 2, b.savedRect.left);
    Put16(image, kSavedRect + 4, b.savedRect.bottom);
    Put16(image, kSavedRect + 6, b.savedRect.right);
    Put16(image, kSavedPoint, b.savedPoint.v);                      // 118
    Put16(image, kSavedPoint + 2, b.savedPoint.h);
    // Four marks of 4 bytes at 122, 126, 130 and 134, which brings the next field to 138.
    for (int i = 0; i < 4; ++i)                                     // 122
        Put32(image, kPlotters + 4 * i, Mark(b.plotters[i]));
    Put32(image, kServerList, Mark(b.serverList));                  // 138
    Put32(image, kWidths, Mark(b.columnWidths));                    // 142
    Put32(image, kSections, Mark(b.sections));                      // 146
    Put32(image, kRadioList, Mark(b.radioList));                    // 150
    Put32(image, kDrawList, Mark(b.drawList));                      // 154
    Put32(image, kHWorkSht, Mark(b.hWorkSht));                      // 158
    Put32(image, kHConTexts, Mark(b.hConTexts));                    // 162
    image[kLibraryFlag] = b.libraryFlag;                            // 166
    image[kSimulate] = b.simulateFlag;                              // 167
    Put32(image, kControlPane, Mark(b.controlPane));                // 168
    Put32(image, kSensitivity, Mark(b.sensitivity));                // 172
    image[kReport] = b.reportOn;                                    // 176
    image[kTrace] = b.traceOn;                                      // 177
    image[kMsgLimit] = b.msgLimit;                                  // 178
    image[kFeedback] = b.feedback;                                  // 179
    image[kLastTab] = b.lastTab;                                    // 180
    image[kReportSent] = b.reportSent;                              // 181
    image[kHighlight] = b.highlight;                                // 182
    image[kOptimizer] = b.optimizer;                                // 183
    Put16(image, kNumVars, b.numVars);                              // 184
    Put16(image, kConMsgBase, b.conMsgBase);                        // 186
    Put32(image, kDataHandles, Mark(b.dataHandles));                // 188
    PutString(image, kLabel, b.label, 16);                          // 192
    Put32(image, kAdvise, Mark(b.adviseRecords));                   // 208
    Put32(image, kDebugDoc, Mark(b.debugDoc));                      // 212
    Put16(image, kCurrentMessage, b.currentMessage);                // 216
    Put16(image, kZero, b.zero);                                    // 218
    Put32(image, kEmbeds, Mark(b.embeds));                          // 220
    for (int i = 0; i < 8; ++i)                                     // 224
        Put32(image, kReserved + 4 * i, b.reservedWords[i]);
}

// Fills the block's plain values and sets its pointers to null, since a stored mark is no usable
// address here. The marks for the tables, plotters, widths, sections, draw list and sensitivity go
// to the caller through marks, which must not be null.
void ReadBlockImage(CBlock* b, const uint8_t* image, BlockImageMarks* marks) {
    uint8_t base[kObjImageSize];
    // The base part is read from a copy, so the caller's image stays unchanged whatever
    // ReadObjImage does with its buffer.
    std::memcpy(base, image, kObjImageSize);
    ReadObjImage(b, base, false);
    // These assignments follow ReadObjImage, so they replace what it left in the same fields.
    b->itsWorkSht = nullptr;
    b->selected = image[14];
    b->wireCount = Get16(image, 34);
    b->itsWindow = nullptr;
    // Kept for the caller before the pointer is cleared; the same pairing is used for the other
    // marks below.
    marks->dynTables = Get32(image, kDynTables);
    b->dynTableList = nullptr;
    // A stored name is at most 31 characters: a longer length is damage, not a name.
    if (image[kTypeName] > 31) FailDamagedRecord();
    // The length was checked above, so nothing is cut off here. The base fields are already filled
    // by then, so a block whose record fails that check is left half read.
    GetString(image, kTypeName, b->blockTypeName, 32);
    // The type is not looked up here; the name just read is what still identifies it.
    b->itsVocab = nullptr;
    b->libIndex = Get16(image, kLibIndex);
    b->staticSize = Get32(image, kStaticSize);
    b->dialogSize = Get32(image, kDialogSize);
    b->loadCount = Get16(image, kLoadCount);
    // Taken as stored, together with the guard below; neither is reset by reading.
    b->executing = image[kExecuting];
    b->messageGuard = image[kMessageGuard];
    b->openDoc = nullptr;
    b->savedRect = Rect{Get16(image, kSavedRect), Get16(image, kSavedRect + 2),
                        Get16(image, kSavedRect + 4), Get16(image, kSavedRect + 6)};
    b->savedPoint = Point{Get16(image, kSavedPoint), Get16(image, kSavedPoint + 2)};
    for (int i = 0; i < 4; ++i) {
        marks->plotters[i] = Get32(image, kPlotters + 4 * i);
        b->plotters[i] = nullptr;
    }
    // Cleared without passing its mark on, as are the radio list, control pane, advise records and
    // embeds.
    b->serverList = nullptr;
    marks->widths = Get32(image, kWidths);
    b->columnWidths = nullptr;
    marks->sections = Get32(image, kSections);
    b->sections = nullptr;
    b->radioList = nullptr;
    marks->drawList = Get32(image, kDrawList);
    b->drawList = nullptr;
    // The hierarchical fields name objects of the writer; a library block has none.
    b->hWorkSht = b->hConTexts = nullptr;
    b->libraryFlag = image[kLibraryFlag];
    // Counted whatever the block held before: it may be one not yet made.
    b->simulateFlag = image[kSimulate];
    // The flag is set directly above, so the change is counted here by hand, even when the value
    // is the same as before.
    ++gSimulateFlagChanges;
    b->controlPane = nullptr;
    marks->sensitivity = Get32(image, kSensitivity);
    b->sensitivity = nullptr;
    b->reportOn = image[kReport];
    b->traceOn = image[kTrace];
    b->msgLimit = image[kMsgLimit];
    b->feedback = image[kFeedback];
    b->lastTab = image[kLastTab];
    b->reportSent = image[kReportSent];
    b->highlight = image[kHighlight];
    b->optimizer = image[kOptimizer];
    b->numVars = Get16(image, kNumVars);
    b->conMsgBase = Get16(image, kConMsgBase);
    b->dataHandles = nullptr;
    // Unlike the type name, a label with too long a length is not treated as damage: it is cut to
    // 15 characters.
    GetString(image, kLabel, b->label, 16);
    b->adviseRecords = nullptr;
    b->debugDoc = nullptr;
    b->currentMessage = Get16(image, kCurrentMessage);
    // Carried over as stored, not forced to a value.
    b->zero = Get16(image, kZero);
    b->embeds = nullptr;
    // The eight reserved words pass through unchanged, so reading a block and writing it again
    // keeps them.
    for (int i = 0; i < 8; ++i)
        b->reservedWords[i] = Get32(image, kReserved + 4 * i);
}
