// devtools/debugger/CVariablesPane.cpp
#include "devtools/debugger/CVariablesPane.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "blockcall/GlobalDefs.h"
#include "blockcall/GlobalsRecord.h"
#include "blockcall/NumberFormat.h"
#include "devtools/debugger/CDebugArrayDoc.h"
#include "devtools/debugger/CDebugResizeBox.h"
#include "devtools/debugger/CDebugSourceDoc.h"
#include "devtools/debugger/CStackCrawlPane.h"
#include "framework/controls/CScrollPane.h"
#include "framework/core/CList.h"
#include "framework/core/Failure.h"
#include "framework/menus/CBartender.h"
#include "framework/windows/CWindow.h"
#include "model/blocks/BlockDebugging.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/DebuggerEntry.h"
#include "model/blocks/DebuggerFrames.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/DebugInfo.h"
#include "model/blocktypes/VocabTables.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/scrap/Scrap.h"
#include "toolbox/text/TextUtils.h"

// Shows a block's variables in five groups, each a heading, its rows and a blank row: function
// variables, statics, globals, connectors and dialog items. UpdateDisplay reads the debug
// information and sets the group counts; GetTopic turns a row into a group and an index from those
// counts, and GetStringFromItem turns an item into text for drawing, copying and name search.
// Alone in a debugger window the pane has a name and a value column, split by a divider that
// CVariablesDrag moves; embedded in another view it has names only. Values of locals are read
// through LiveFrame, which gives 0 once the stopped code no longer waits.
DEFINE_CLASS_INFO(CVariablesPane, CGridSelectorFix)
DEFINE_CLASS_INFO(CVariablesDrag, CMouseTask)

namespace {

constexpr int16_t kNameColumnWidth = 100, kNamesOnlyWidth = 1000;
constexpr int16_t kValueCellWidth = 1000;   // a value cell reaches this far past the divider
constexpr int16_t kHeadingItems[] = {6, 8, 9, 10, 11};   // string list 138, by group 9 to 13
constexpr int16_t kVariablesPaneCopyTextList = 700, kVariablesPaneCopyTextItem = 17;   // "Copy"
constexpr int32_t kCmdCopy = 19;
constexpr int16_t kBoldUnderline = 5, kCourier = 22;
constexpr RGBColor kVariablesPaneGrey{30000, 30000, 30000}, kBlack{0, 0, 0};
constexpr int32_t kRecordCount = 76;
constexpr int32_t kDitlText = 13;   // an item list entry: place holder, box, kind, then its text

// Builds a Pascal string, so the length has to fit in one byte; longer text is cut at 255
// characters.
void SetText(Str255 to, const char* s, size_t n) {
    n = std::min<size_t>(n, 255);
    to[0] = static_cast<unsigned char>(n);
    std::memcpy(to + 1, s, n);
}
void SetC(Str255 to, const char* s) { SetText(to, s, std::strlen(s)); }
// Copies a Pascal string out of a field of fixed size. The stored length is held to the room after
// the length byte: in a field of 16 bytes, a length byte of 40 gives 15 characters.
void SetField(Str255 to, const uint8_t* field, int32_t capacity) {
    to[0] = static_cast<unsigned char>(std::min<int32_t>(field[0], capacity - 1));
    std::memcpy(to + 1, field + 1, to[0]);
}

// A resource handle can be purged, which leaves its master pointer null. This reloads it and
// answers null if there is still no data, so callers need only one test.
Handle VariablesLoaded(Handle h) {
    if (h != nullptr && *h == nullptr) LoadResource(h);
    return h != nullptr && *h != nullptr ? h : nullptr;
}

// Copied byte by byte because the records give no promise that a word is aligned.
int32_t VariablesWord(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// A value as the language's text conversion gives it: integers in decimal, reals with 14
// significant digits (NoValue and infinity empty), strings cut to their field.
void ValueText(Str255 to, const uint8_t* value, int16_t type) {
    char text[kFtoaBufferSize];
    to[0] = 0;
    switch (type) {
    // A value of type 1 is a single character with no length byte.
    case 1: SetText(to, reinterpret_cast<const char*>(value), 1); return;
    case 2: {
        int16_t v;
        std::memcpy(&v, value, 2);
        SetText(to, text, static_cast<size_t>(std::snprintf(text, sizeof text, "%d", v)));
        return;
    }
    case 3: SetText(to, text, static_cast<size_t>(std::snprintf(text, sizeof text, "%d", VariablesWord(value)))); return;
    case 6: {
        double v;
        std::memcpy(&v, value, 8);
        if (!std::isfinite(v)) return;
        SetText(to, text, static_cast<size_t>(ftoa(v, text, 14, kFtoaGeneral)));
        return;
    }
    // Types 7, 8 and 9 differ only in the size of their field, 256, 16 or 32 bytes, length byte
    // included.
    case 7: SetField(to, value, 256); return;
    case 8: SetField(to, value, 16); return;
    case 9: SetField(to, value, 32); return;
    default: return;
    }
}

// A scalar of a stopped frame: reals with all 18 digits, and no text for a real whose
// exponent bits are all ones (NoValue, any NaN, an infinity).
void ScalarText(Str255 to, const uint8_t* value, int16_t type) {
    if (type != 6) {
        ValueText(to, value, type);
        return;
    }
    uint64_t bits;
    std::memcpy(&bits, value, 8);
    to[0] = 0;
    // The mask drops the sign bit, so negative infinity and negative NaNs are caught too. The test
    // works on the bits and needs no floating-point comparison.
    if ((bits >> 52 & 0x7FF) == 0x7FF) return;
    double v;
    std::memcpy(&v, value, 8);
    char text[64];
    SetText(to, text, static_cast<size_t>(std::snprintf(text, sizeof text, "%.*g", 18, v)));
}

// A meter's or a slider's three reals, each exactly 6 characters, one space apart.
void MeterText(Str255 to, const uint8_t* values) {
    to[0] = 0;
    // The result is 20 characters long: three times 6 and two spaces between.
    for (int k = 0; k < 3; ++k) {
        double v;
        std::memcpy(&v, values + 8 * k, 8);
        Str255 one;
        myFormatter(v, 0, one, nullptr, 0, 6);
        char six[7];
        // The buffer is filled with spaces first, so a number shorter than 6 characters is padded
        // on the right, and a longer one is cut.
        std::memset(six, ' ', 6);
        std::memcpy(six, one + 1, std::min<int>(one[0], 6));
        if (k > 0) to[++to[0]] = ' ';
        std::memcpy(to + 1 + to[0], six, 6);
        to[0] = static_cast<unsigned char>(to[0] + 6);
    }
}

// The text of item `n` of a dialog item list.
void DitlText(Str255 to, Handle ditl, int16_t n) {
    to[0] = 0;
    if ((ditl = VariablesLoaded(ditl)) == nullptr) return;
    int32_t length = 0;
    const unsigned char* item = GetDitl(ditl, n, &length);
    // The entry must reach past its fixed part to hold at least the length byte of the text.
    if (item == nullptr || length <= kDitlText) return;
    // The length byte is held to what the entry really contains: with an entry of 20 bytes and a
    // length byte of 10, 20 - 13 - 1 leaves 6 characters.
    to[0] = static_cast<unsigned char>(std::min<int32_t>(item[kDitlText], length - kDitlText - 1));
    std::memcpy(to + 1, item + kDitlText + 1, to[0]);
}

// Name `index` (from 0) of the block type's connector list.
void ConnectorName(Str255 to, CBlock* block, int32_t index) {
    to[0] = 0;
    Handle list = block->itsVocab != nullptr ? VariablesLoaded(block->itsVocab->Res(kVocabCLST)) : nullptr;
    if (list == nullptr) return;
    const auto* p = reinterpret_cast<const uint8_t*>(*list);
    const int32_t size = GetHandleSize(list);
    // The names lie one after another and have to be walked from the start. Each takes a length
    // byte, its characters and one more byte, so a name of 3 characters at 0 puts the next at 5.
    for (int32_t at = 0, i = 0; at < size; ++i) {
        const int32_t length = p[at];
        // A zero length, or a name that would run past the end of the handle, ends the walk and
        // leaves the text empty.
        if (length == 0 || at + 1 + length > size) return;
        if (i == index) {
            std::memcpy(to, p + at, length + 1u);
            return;
        }
        at += length + 2;
    }
}

}  // namespace

// The enclosure decides the mode: given one, the pane is embedded and shows one wide column of
// names; with null, it gets its own place in the owner's window. In the second case the owner must
// be a CDebugSourceDoc, since it is cast to one unchecked.
void CVariablesPane::IVariablesPane(int16_t left, int16_t top, int16_t width, int16_t height, CBureaucrat* anOwner,
                                    CView* anEnclosure, int16_t aCommandBase) {
    owner = anOwner;
    embedded = anEnclosure != nullptr;
    itsBlock = nullptr;
    dbugHandle = nullptr;
    framePointer = 0;
    arrayViewers = nullptr;
    stackCrawl = nullptr;
    breakpoint = nullptr;
    statPosition = functionPosition = 0;
    numFunction = numStatic = numGlobal = numConnector = numDialog = 0;
    // One region is kept for the life of the pane and reused by each DrawItem to save the clip;
    // Dispose frees it.
    savedClip = NewRgn();
    itsScroll = new CScrollPane;
    if (!embedded) {
        auto* doc = static_cast<CDebugSourceDoc*>(anOwner);
        itsScroll->IScrollPane(doc->window, anOwner, width, height, left, top, sizFIXEDLEFT, sizFIXEDTOP, true, true,
                               false);
        auto* box = new CDebugResizeBox;   // drags the border to the code pane
        box->IDebugResizeBox(itsScroll, itsScroll, doc, itsScroll, kResizeHeight, 60, 60);
        itsScroll->sizeBox = box;
        // The divider is also the width of the name cell, so it starts equal to the cell width
        // given to the grid, and SetDivider keeps the two equal.
        divider = kNameColumnWidth;
        IGridSelectorFix(itsScroll, anOwner, 0, 0, sizELASTIC, sizELASTIC, 0, 0, 1, 2, kNameColumnWidth,
                         kVariablesCellHeight);
    } else {
        itsScroll->IScrollPane(anEnclosure, anOwner, 0, 0, 0, 0, sizELASTIC, sizELASTIC, true, true, false);
        itsScroll->FitToEnclFrame(true, true);
        divider = kNamesOnlyWidth;
        IGridSelectorFix(itsScroll, anOwner, 0, 0, sizELASTIC, sizELASTIC, 0, aCommandBase, 1, 1, kNamesOnlyWidth,
                         kVariablesCellHeight);
    }
    numItems = 0;
    rows = 0;
    itsScroll->InstallPanorama(this);
    FitToEnclosure(true, true);
    SetGridOn(false);
    wantsClicks = true;
    canBeGopher = true;   // a selected name is copied from the Edit menu
}

void CVariablesPane::Dispose() {
    if (savedClip != nullptr) DisposeRgn(savedClip);
    savedClip = nullptr;
    CGridSelectorFix::Dispose();
}

// The frame pointer to use for reading a local's value, or 0 when it must not be read. An embedded
// pane gets its pointer back unchecked, and a pointer of 0 stays 0.
int32_t CVariablesPane::LiveFrame() const {
    if (embedded || framePointer == 0) return framePointer;
    // The frame lives only while its code waits at the stop: once resumed, its place on the
    // machine's stack is another function's.
    const bool waiting = owner != nullptr && member(owner, CDebugSourceDoc) &&
                         static_cast<CDebugSourceDoc*>(owner)->inStepLoop && DebuggerWaitDepth() > 0;
    return waiting ? framePointer : 0;
}

// Takes over the block and frame to show and rebuilds all rows. The handles and lists passed in
// are only kept as references; the records are copied into functionVars and staticVars, which
// later calls read.
void CVariablesPane::UpdateDisplay(CBlock* aBlock, int32_t aFrame, CList* viewers, CStackCrawlPane* crawl,
                                   Handle aBreakpoint) {
    itsBlock = aBlock;
    framePointer = aFrame;
    arrayViewers = viewers;
    stackCrawl = crawl;
    breakpoint = aBreakpoint;
    dbugHandle = aBlock != nullptr && aBlock->itsVocab != nullptr ? VariablesLoaded(aBlock->itsVocab->Res(kVocabDBUG)) : nullptr;
    // Outside a dialog the function is found through the stack pane, so that pane must already
    // have its frames when this is called.
    const bool shown = dbugHandle != nullptr && (embedded || (crawl != nullptr && crawl->numItems > 0));
    if (!shown) {
        // The old records go as well as the row count, so that no later lookup finds variables of
        // the earlier block.
        functionVars.clear();
        staticVars.clear();
        numItems = rows = 0;
        selection = 0;
        Refresh();
        return;
    }
    // The scroll position is kept across SetBounds and put back below, so that a redisplay leaves
    // the user at the same rows.
    const LongPt kept = position;
    int32_t statics = 0, first = 0, include = 0;
    CalcDBUGOffsets(dbugHandle, &statics, &first, &include);
    statPosition = statics;
    if (!embedded) {
        int16_t frame = crawl->selection;
        // A selection outside the stack falls back to the last frame, the one that stopped.
        if (frame < 1 || frame > crawl->numItems) frame = crawl->numItems;
        Str255 name;
        int32_t index = 0;
        functionPosition = crawl->GetNameOffset(frame, name, &index, nullptr);
    } else {
        functionPosition = 0;
        // With no stack to ask, the function is the one that holds the breakpoint's line and file.
        // Without a complete breakpoint record the position stays 0 and no function variables are
        // listed.
        if (aBreakpoint != nullptr && *aBreakpoint != nullptr && GetHandleSize(aBreakpoint) >= breakpoint::kMinimumSize) {
            const auto* r = reinterpret_cast<const uint8_t*>(*aBreakpoint);
            functionPosition = FindFuncFromLineNum(dbugHandle, VariablesWord(r + breakpoint::kLine), VariablesWord(r + breakpoint::kFile), nullptr);
        }
    }
    staticVars = FrameVariableRecords(dbugHandle, 0);
    functionVars = FrameVariableRecords(dbugHandle, functionPosition);
    // The list for a function ends with the statics, which have a group of their own, so as many
    // records are dropped from its end: 12 records with 5 statics leave 7. For position 0 both
    // lists are the same and nothing is left.
    functionVars.resize(functionVars.size() - std::min(functionVars.size(), staticVars.size()));
    // The group counts are 16-bit, so each of the variable-length lists read from resources is
    // held to 4000 rows.
    numFunction = static_cast<int16_t>(std::min<size_t>(functionVars.size(), 4000));
    numStatic = static_cast<int16_t>(std::min<size_t>(staticVars.size(), 4000));
    numGlobal = kPredefinedGlobalCount;
    numConnector = aBlock->numCons;
    Handle msta = aBlock->itsVocab != nullptr ? VariablesLoaded(aBlock->itsVocab->Res(kVocabMSTA)) : nullptr;
    numDialog = msta != nullptr ? std::min<int16_t>(GetMstaNumItems(msta), 4000) : 0;
    // The 10 extra rows are a heading and a blank row for each of the five groups.
    rows = static_cast<int16_t>(numFunction + numStatic + numGlobal + numConnector + numDialog + 10);
    numItems = static_cast<int16_t>(rows * columns);
    const LongRect cells{1, 1, static_cast<int32_t>(rows) + 1, static_cast<int32_t>(columns) + 1};
    SetBounds(&cells);
    // Row numbers may mean other variables now, so an old selection is not carried over.
    selection = 0;
    ScrollTo(&kept, false);
    if (arrayViewers != nullptr)
        for (int32_t i = 1; i <= arrayViewers->GetNumItems(); ++i)
            static_cast<CDebugArrayDoc*>(arrayViewers->NthItem(i))->UpdateDisplay();
    Refresh();
}

// Walks the groups in display order, with `at` on the heading of the current one. With 2 function
// variables and 1 static, row 1 is a heading, rows 2 and 3 are the variables, row 4 is blank, row
// 5 is the next heading and row 6 the static. The index counts from 1 and is written only for
// variable rows; it may be null when only the group is wanted.
int16_t CVariablesPane::GetTopic(int16_t row, int16_t* index) {
    const int16_t counts[] = {numFunction, numStatic, numGlobal, numConnector, numDialog};
    const int16_t groups[] = {kVarFunction, kVarStatic, kVarGlobal, kVarConnector, kVarDialogItem};
    int16_t at = 1;   // the heading of the group
    for (int g = 0; g < 5; ++g) {
        if (row == at) return static_cast<int16_t>(kHeadFunction + g);
        if (row > at && row <= at + counts[g]) {
            if (index != nullptr) *index = static_cast<int16_t>(row - at);
            return groups[g];
        }
        at = static_cast<int16_t>(at + counts[g] + 2);   // the rows, then a blank row
    }
    return kVarBlank;
}

// The debug record behind a row, as a copy. The result is empty for headings, blank rows and the
// groups that have no such record, so callers test for empty before reading any field.
std::vector<uint8_t> CVariablesPane::VariableRecord(int16_t row) {
    int16_t index = 0;
    const int16_t group = GetTopic(row, &index);
    if (group == kVarFunction && functionPosition != 0 && index <= static_cast<int16_t>(functionVars.size()))
        return functionVars[index - 1];
    if (group == kVarStatic && statPosition != 0 && index <= static_cast<int16_t>(staticVars.size()))
        return staticVars[index - 1];
    return {};
}

int16_t CVariablesPane::GetStringFromItem(int16_t item, int16_t* kind, Str255 text, int16_t* font, int16_t* size,
                                          int16_t* face, RGBColor* colour) {
    // All outputs get defaults first, so each early return below leaves a complete, empty cell.
    text[0] = 0;
    *kind = 0;
    *face = 0;
    *colour = kBlack;
    *font = 1;
    *size = 10;
    if (item < 1 || itsBlock == nullptr) return kVarBlank;
    // With two columns, odd items are names and even items values: items 5 and 6 are both in row
    // 3. Embedded, the item is the row.
    const int16_t row = embedded ? item : static_cast<int16_t>((item - 1) / 2 + 1);
    const bool name = embedded || (item - 1) % 2 == 0;
    if (!name) {
        *font = kCourier;
        *size = 12;
    }
    int16_t index = 0;
    const int16_t group = GetTopic(row, &index);
    if (group >= kHeadFunction) {
        if (name) {
            GetIndString(text, kDebuggerStrings, kHeadingItems[group - kHeadFunction]);
            *face = kBoldUnderline;
        }
        return group;
    }
    switch (group) {
    case kVarFunction:
    case kVarStatic: {
        // Without a function or a frame even the names of locals stay empty. An embedded pane has
        // no need of a frame, since it shows names only.
        if (group == kVarFunction && (functionPosition == 0 || (!embedded && framePointer == 0))) return group;
        // A local's value only while its frame lives; its name stays.
        if (group == kVarFunction && !name && !embedded && LiveFrame() == 0) return group;
        const std::vector<uint8_t> v = VariableRecord(row);
        if (v.empty()) return group;
        const uint8_t* loc = v.data();
        const int32_t frame = group == kVarFunction ? LiveFrame() : 0;
        const uint8_t type = loc[varloc::kType], storage = loc[varloc::kClass], dims = loc[varloc::kDimensions];
        if (name) {
            SetField(text, loc + varloc::kName, 256);
            if (group == kVarStatic) *kind = type;
            return group;
        }
        // Storage 5 with one dimension is shown like a meter or slider, as three reals in the
        // cell, and not as an array. Its kind is -3, as for those dialog items.
        if (group == kVarFunction && storage == 5 && dims == 1) {
            const VariablePlace place = ScalarPlace(itsBlock, loc, frame);
            if (place.address != nullptr) MeterText(text, place.address);
            *kind = -3;
        } else if (group == kVarFunction && storage == varloc::kStaticTextItem) {
            DitlText(text, itsBlock->itsVocab != nullptr ? itsBlock->itsVocab->Res(kVocabDITL) : nullptr,
                     static_cast<int16_t>(VariablesWord(loc + varloc::kLengths)));
            *kind = 7;
        } else if (dims == 0 || storage == varloc::kConnectorValue) {
            *kind = type;
            // ScalarPlace answers in one of two ways: a connector's value comes in the result
            // itself and is formatted as a real, anything else comes as an address, which may be
            // null and then leaves the cell empty.
            const VariablePlace place = ScalarPlace(itsBlock, loc, frame);
            if (place.connector) ScalarText(text, reinterpret_cast<const uint8_t*>(&place.connectorValue), 6);
            else if (place.address != nullptr) ScalarText(text, place.address, type);
        } else {
            // Arrays do not fit in a cell, so a grey label stands in for them; DoDoubleClick opens
            // the contents.
            GetIndString(text, kDebuggerStrings, kArrayTextItem);
            *colour = kVariablesPaneGrey;
            *kind = group == kVarFunction ? 6 : type;
        }
        return group;
    }
    case kVarGlobal: {
        // The index from GetTopic starts at 1, the table at 0.
        const globalStruct& g = globalDefs[index - 1];
        if (name) {
            SetC(text, g.name != nullptr ? g.name : "");
            return group;
        }
        // A global without a field keeps its row and name, and its value stays empty.
        if (g.field != nullptr) ValueText(text, static_cast<const uint8_t*>(g.field), g.type);
        *kind = g.type;
        return group;
    }
    case kVarConnector:
        if (name) {
            ConnectorName(text, itsBlock, index - 1);
        } else {
            // ValueText reads from memory, so the value needs a local whose address can be passed.
            const double v = itsBlock->GetIndexedConVal(index - 1);
            ValueText(text, reinterpret_cast<const uint8_t*>(&v), 6);
            *kind = 6;
        }
        return group;
    case kVarDialogItem: {
        Handle msta = itsBlock->itsVocab != nullptr ? VariablesLoaded(itsBlock->itsVocab->Res(kVocabMSTA)) : nullptr;
        Handle data = itsBlock->DataHandle(0);
        if (msta == nullptr) return group;
        const unsigned char* record = nullptr;
        int32_t length = 0;
        // The first word of the block's data is the starting offset, or 0 if the data is too short
        // to hold one. GetMstaItem gets it by pointer, and `at` then uses it as the place of this
        // item's value.
        int32_t offset = data != nullptr && *data != nullptr && GetHandleSize(data) >= 4
                             ? VariablesWord(reinterpret_cast<const uint8_t*>(*data)) : 0;
        if (GetMstaItem(msta, index, &record, &length, &offset) == 0 || record == nullptr) return group;
        if (name) {
            SetField(text, record + kMstaNameOffset, 256);
            // An item without a name still needs something visible in its row.
            if (text[0] == 0) SetC(text, "<unnamed>");
            return group;
        }
        const uint8_t itemKind = record[0];
        const int32_t areaSize = data != nullptr && *data != nullptr ? GetHandleSize(data) : 0;
        // Gives the value's address only if all its bytes lie inside the data. With an area of 100
        // bytes, a real of 8 may start at 92 at the latest; with no data the limit is negative and
        // the answer is null.
        auto at = [&](int32_t bytes) -> const uint8_t* {
            return offset >= 0 && offset <= areaSize - bytes ? reinterpret_cast<const uint8_t*>(*data) + offset : nullptr;
        };
        switch (itemKind) {
        case kMstaCheckBox: case kMstaRadio: case kMstaSwitch: case kMstaPopup: case kMstaEmbedded:
            *kind = 2;
            if (const uint8_t* p = at(2)) ValueText(text, p, 2);
            break;
        case kMstaMeter: case kMstaSlider:
            *kind = -3;
            if (const uint8_t* p = at(24)) MeterText(text, p);
            break;
        case kMstaNumber:
            *kind = 6;
            if (const uint8_t* p = at(8)) ValueText(text, p, 6);
            break;
        case kMstaDataTable: case kMstaTextTable:
            *kind = -1;
            GetIndString(text, kDebuggerStrings, kArrayTextItem);
            *colour = kVariablesPaneGrey;
            break;
        case kMstaText:
            *kind = 7;
            if (const uint8_t* p = at(256)) SetField(text, p, 256);
            break;
        case kMstaStatic:
            *kind = -2;
            // itsVocab needs no test here: the item list was read through it, and a null list has
            // already returned.
            DitlText(text, itsBlock->itsVocab->Res(kVocabDITL), GetMstaDItem(record));
            break;
        default:
            break;
        }
        return group;
    }
    default:
        return group;
    }
}

// Finds the first item whose name matches, ignoring case and diacritical marks, or 0. As items are
// searched in display order, a function variable is found before a static or global of the same
// name.
int16_t CVariablesPane::GetItemFromName(ConstStr255Param name) {
    for (int16_t item = 1; item <= numItems; ++item) {
        int16_t kind, font, size, face;
        RGBColor colour;
        Str255 text;
        const int16_t group = GetStringFromItem(item, &kind, text, &font, &size, &face, &colour);
        // Value cells return the same group as their names, so the odd-item test keeps a value
        // that happens to equal the name from matching.
        if (group >= 1 && group <= 7 && (embedded || (item - 1) % 2 == 0) && EqualString(text, name, false, false))
            return item;
    }
    return 0;
}

// --- Drawing ------------------------------------------------------------------------------------------------------

void CVariablesPane::FindItemBox(int16_t item, Rect* box) {
    const int16_t row = static_cast<int16_t>((item - 1) / columns + 1);
    const bool value = columns == 2 && (item - 1) % 2 == 1;
    box->top = static_cast<int16_t>((row - 1) * kVariablesCellHeight);
    box->bottom = static_cast<int16_t>(box->top + kVariablesCellHeight);
    box->left = value ? divider : 0;
    box->right = value ? static_cast<int16_t>(divider + kValueCellWidth) : divider;
    // With the grid on, the last pixel to the right and at the bottom is left free for its lines.
    if (gridOn) {
        --box->right;
        --box->bottom;
    }
}

int16_t CVariablesPane::FindItem(Point framePt) {
    const int16_t row = static_cast<int16_t>((framePt.v - 1) / kVariablesCellHeight + 1);
    // The division needs a width of at least 1. For a divider at 100, a click at 350 first gives
    // column 4, which the next test turns into column 2, as 350 is below 1100.
    int16_t column = static_cast<int16_t>((framePt.h - 1) / std::max<int16_t>(divider, 1) + 1);
    // The value cell reaches 1000 pixels past the divider (FindItemBox): a click anywhere
    // on it hits the value, not only within one name column's width of the divider.
    if (columns == 2 && column > 2 && framePt.h < divider + kValueCellWidth) column = 2;
    if (row < 1 || row > rows || column < 1 || column > columns) return 0;
    return static_cast<int16_t>((row - 1) * columns + column);
}

void CVariablesPane::Draw(Rect* area) {
    ForeColor(blackColor);
    BackColor(whiteColor);
    EraseRect(area);
    // The handle may have been purged since UpdateDisplay, and drawing the rows relies on the
    // debug information.
    if (dbugHandle != nullptr && *dbugHandle == nullptr) LoadResource(dbugHandle);
    CGridSelectorFix::Draw(area);
    // In the condition dialog each list shows the operand it holds, also while the other
    // list or a text field has the keyboard.
    if (embedded && selection != 0 && !IsActive()) HiliteItem(selection, kHiliteOn);
    if (!embedded) {
        RGBForeColor(&kVariablesPaneGrey);
        MoveTo(divider, area->top);
        LineTo(divider, area->bottom);
        ForeColor(blackColor);
    }
}

void CVariablesPane::DrawItem(int16_t item, Rect* box) {
    if (itsBlock == nullptr) return;
    // The old clip is saved here and put back at the end, so no return may be added between the
    // two.
    GetClip(savedClip);
    LongRect frameL{};
    GetFrame(&frameL);
    Rect frameQ;
    FrameToQDR(&frameL, &frameQ);
    Rect clip;
    // Value cells are 1000 wide and would draw outside the pane; the cell is therefore cut to the
    // visible frame.
    SectRect(box, &frameQ, &clip);
    ClipRect(&clip);
    int16_t kind, font, size, face;
    RGBColor colour;
    Str255 text;
    GetStringFromItem(item, &kind, text, &font, &size, &face, &colour);
    TextFont(font);
    TextSize(size);
    TextFace(face);
    RGBForeColor(&colour);
    MoveTo(static_cast<int16_t>(box->left + 4), static_cast<int16_t>(box->bottom - 3));
    // Text of kind 7 is drawn between an opening and a closing mark, so an empty string can be
    // told from a missing value.
    if (kind == 7) {
        static const unsigned char kOpen[] = {1, 0xD2}, kClose[] = {1, 0xD3};
        DrawString(kOpen);
        DrawString(text);
        DrawString(kClose);
    } else {
        DrawString(text);
    }
    // Face, colour, font and size are put back, so that what is drawn next does not inherit this
    // cell's style.
    TextFace(0);
    ForeColor(blackColor);
    TextFont(1);
    TextSize(9);
    SetClip(savedClip);
}

// --- Clicks ---------------------------------------------------------------------------------------------------------

void CVariablesPane::SetDivider(int16_t x) {
    divider = std::clamp<int16_t>(x, 30, static_cast<int16_t>(std::max(30, width - 30)));
    cellWidth = divider;
    Refresh();
}

void CVariablesPane::DoClick(Point hitPt, int16_t modifierKeys, int32_t when) {
    // The divider is tested before the cells, because it runs through them and a click near it
    // would otherwise select a row.
    if (NearDivider(hitPt.h)) {
        auto* drag = new CVariablesDrag;
        drag->IVariablesDrag(this);
        LongPt start;
        QDToFrame(hitPt, &start);
        LongRect pin{};
        GetFrame(&pin);
        // The drag's result is read after tracking has finished, as EndTracking is what sets it,
        // and before the object is disposed of.
        TrackMouse(drag, &start, &pin);
        SetDivider(drag->result);
        drag->Dispose();
        return;
    }
    const int16_t item = FindItem(hitPt);
    const int16_t row = embedded ? item : static_cast<int16_t>((item - 1) / 2 + 1);
    // A click outside all cells gives item 0, for which the row above works out as 1 because the
    // division rounds toward zero; hence the test on the item and not on the row.
    const int16_t group = item > 0 ? GetTopic(row, nullptr) : kVarBlank;
    // Headings and blank rows cannot be selected. Clicking one clears the selection, and the old
    // highlight has to go first, while its item is still known.
    if (group == kVarBlank || group >= kHeadFunction) {
        if (selection != 0) HiliteItem(selection, kHiliteOff);
        selection = 0;
        return;
    }
    CGridSelectorFix::DoClick(hitPt, modifierKeys, when);
}

void CVariablesPane::AdjustCursor(Point where, RgnHandle mouseRgn) {
    (void)mouseRgn;
    LongPt p;
    WindToFrame(where, &p);   // `where` is in the window's coordinates, the divider in ours
    CursHandle split = NearDivider(static_cast<int16_t>(p.h)) ? GetCursor(kDividerCursor) : nullptr;
    if (split != nullptr && *split != nullptr) SetCursor(*split);
    else InitCursor();
}

void CVariablesPane::DoDoubleClick() {
    if (embedded || selection < 1 || owner == nullptr) return;
    const int16_t row = static_cast<int16_t>((selection - 1) / 2 + 1);
    const int16_t group = GetTopic(row, nullptr);
    // A local needs both its function and a live frame; the statics below need neither.
    if (group == kVarFunction && (functionPosition == 0 || LiveFrame() == 0)) return;
    if (group != kVarFunction && group != kVarStatic) return;
    const std::vector<uint8_t> v = VariableRecord(row);
    if (v.empty()) return;
    const uint8_t storage = v[varloc::kClass], dims = v[varloc::kDimensions];
    // A connector value, a scalar or a set of three reals is already shown whole in its cell and
    // opens no viewer.
    if (storage == varloc::kConnectorValue || dims == 0 || (dims == 1 && storage == 5)) return;
    auto* debugger = static_cast<CDebugSourceDoc*>(owner);
    if (arrayViewers != nullptr)
        for (int32_t i = 1; i <= arrayViewers->GetNumItems(); ++i) {
            auto* viewer = static_cast<CDebugArrayDoc*>(arrayViewers->NthItem(i));
            // A variable that already has a viewer gets that one refreshed and brought forward, so
            // there are no two viewers for the same record.
            if (viewer->AlreadyOpen(v.data())) {
                viewer->UpdateDisplay();
                viewer->Select();
                return;
            }
        }
    CDebugArrayDoc* viewer = nullptr;
    TRY {
        viewer = new CDebugArrayDoc;
        viewer->IDebugArrayDoc(debugger, v.data());
    } CATCH {
        __ForgetObject(viewer);   // the failure goes on to the caller
    } ENDTRY
    if (arrayViewers != nullptr) arrayViewers->Append(viewer);
}

// Copy puts the value of the selected row on the clipboard, whichever of its cells was
// clicked; in the condition dialog, which shows names only, the name.
void CVariablesPane::DoCommand(int32_t theCommand) {
    if (theCommand == kCmdCopy && selection >= 1 && selection <= numItems) {
        int16_t kind, font, size, face;
        RGBColor colour;
        Str255 text;
        // Picks the value cell of the row, which has the even number: items 5 and 6 both give 6.
        const int16_t item = embedded ? selection : static_cast<int16_t>(((selection - 1) / 2 + 1) * 2);
        GetStringFromItem(item, &kind, text, &font, &size, &face, &colour);
        ZeroScrap();
        PutScrap(text[0], 'TEXT', text + 1);
        return;
    }
    if (supervisor != nullptr) supervisor->DoCommand(theCommand);
}

void CVariablesPane::UpdateMenus() {
    CGridSelectorFix::UpdateMenus();
    // Copy is offered only for a selection that DoCommand would accept.
    if (gBartender == nullptr || selection < 1 || selection > numItems) return;
    gBartender->EnableCmd(kCmdCopy);
    Str255 text;
    GetIndString(text, kVariablesPaneCopyTextList, kVariablesPaneCopyTextItem);
    if (text[0] > 0) gBartender->SetCmdText(kCmdCopy, text);
}

// Whichever pane has the keyboard is drawn as active, so gaining or losing it also activates or
// deactivates the pane. The answer is true whatever the base class says.
Boolean CVariablesPane::BecomeGopher(Boolean becoming) {
    CGridSelectorFix::BecomeGopher(becoming);
    if (becoming) Activate();
    else Deactivate();
    return true;
}

void CVariablesPane::Activate() {
    CGridSelectorFix::Activate();
    Refresh();
}

void CVariablesPane::Deactivate() {
    CGridSelectorFix::Deactivate();
    Refresh();
}

// --- The divider's drag -------------------------------------------------------------------------------------------

void CVariablesDrag::IVariablesDrag(CPane* aPane) {
    IMouseTask(0);
    itsPane = aPane;
    paneWidth = aPane->width;
    paneHeight = aPane->height;
    result = 0;
}

// Draws in XOR mode, so a second call at the same x removes the line again. The tracking methods
// depend on this: each line drawn must be drawn exactly once more at the same place.
void CVariablesDrag::DrawLine(int32_t x) {
    PenNormal();
    PenMode(patXor);
    PenPat(&qd.gray);
    LongPt a{0, x}, b{paneHeight, x};
    Point qa, qb;
    itsPane->FrameToQD(&a, &qa);
    itsPane->FrameToQD(&b, &qb);
    MoveTo(qa.h, qa.v);
    LineTo(qb.h, qb.v);
    PenNormal();
}

void CVariablesDrag::BeginTracking(LongPt* startPt) { DrawLine(startPt->h); }

void CVariablesDrag::KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt*) {
    // A purely vertical move leaves the line where it is; going on would only erase and redraw it.
    if (currPt->h == prevPt->h) return;
    DrawLine(prevPt->h);
    DrawLine(currPt->h);
}

void CVariablesDrag::EndTracking(LongPt* currPt, LongPt* prevPt, LongPt*) {
    // Removes the last line left on the screen before the result is set.
    DrawLine(prevPt->h);
    // The same limits as in SetDivider. They are applied before the value is narrowed to 16 bits,
    // so a pointer far outside the pane cannot wrap round.
    result = static_cast<int16_t>(std::clamp<int32_t>(currPt->h, 30, std::max(30, paneWidth - 30)));
}
