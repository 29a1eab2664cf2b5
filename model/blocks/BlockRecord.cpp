// model/blocks/BlockRecord.cpp
// A library block's record in a model file: the wires of its A ends, the type tag, the
// 256-byte image, the data handle table and data handles ('BLKD'), then the parts the
// image marks (plotters, sections, sensitivity settings, drawings) and the optional
// chunks ('*WID', '*DTL', '*ADL', '*EBL'). Records of owners not built here are kept
// as their bytes and written back where they stood.
#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/core/CArray.h"
#include "framework/core/Failure.h"
#include "model/blocks/BlockDataConversion.h"
#include "model/blocks/BlockImage.h"
#include "model/worksheet/WorksheetView.h"
#include "model/blocks/BlockRecord.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/PlaceBlocks.h"
#include "model/blocks/PlotterStore.h"
#include "model/blocks/TypedValues.h"
#include "model/blocktypes/BlockHeader.h"
#include "blockcall/BlockMessages.h"
#include "model/libraries/CLibrary.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/VocabTables.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/KeptRecordReaders.h"
#include "model/worksheet/ObjectImage.h"
#include "model/worksheet/RecordFile.h"
#include "model/worksheet/WorkShtRecord.h"
#include "shell/ByteOrder.h"
#include "shell/CKorvanFile.h"
#include "shell/ErrorAlert.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

using namespace blockimage;
using namespace stored;

namespace {

constexpr int16_t kLabelVersion = 2102;        // 256-byte image and labels from here on
constexpr int16_t kBlockRecordSavedRectVersion = 2602;
constexpr int16_t kReservedVersion = 2803;
constexpr int16_t kOneBasedLinksVersion = 2701;   // older files count linked blocks from 1
constexpr size_t kAdviseOneBasedAt = 470;       // the one-based flag in a 484-byte advise slot
constexpr int16_t kMsgOtherMachines = 162;
constexpr int32_t kChunkHeader = 8;

// The sensitivity record: fourteen int32, four real slots of 10 bytes, 256 bytes of text,
// the int16 item position, 14 bytes.
constexpr int32_t kSenseSize = 368;
constexpr int32_t kSenseLongs = 14;
constexpr int32_t kSenseReals[] = {56, 66, 76, 86};
constexpr int32_t kSenseItem = 36;
constexpr int32_t kSenseDataOffset = 40;
constexpr int32_t kSenseActive = 48;
constexpr int32_t kSensePosition = 352;

// Image fields that travel in the writer's byte order, beyond the worksheet object's.
constexpr int32_t kImageShorts[] = {kLibIndex, kLoadCount, kNumVars, kConMsgBase, kCurrentMessage, kZero};
constexpr int32_t kImageLongs[] = {kStaticSize, kDialogSize};

void SwapBlockImage(uint8_t* image) {
    ByteSwapShort(image + 4);
    for (int32_t at : {6, 10, 26, 30, 42, 46}) ByteSwapLong(image + at);
    ByteSwapShort(image + 34);
    ByteSwapRect(image + 18);
    for (int32_t at : kImageShorts) ByteSwapShort(image + at);
    for (int32_t at : kImageLongs) ByteSwapLong(image + at);
    ByteSwapRect(image + kSavedRect);
    ByteSwapPoint(image + kSavedPoint);
    for (int32_t i = 0; i < 8; ++i) ByteSwapLong(image + kReserved + 4 * i);
}

// A chunk whose tag must be `tag`.
std::vector<uint8_t> ReadRequiredChunk(CKorvanFile* file, int32_t tag) {
    if (ReadRecordTag(file) != tag)
        FailDamagedRecord();
    return ReadChunkBytes(file, ReadRecordLength(file));
}

// The next tag when it is `tag` (the tag is then consumed), else steps back over it.
bool NextTagIs(CKorvanFile* file, int32_t tag) {
    if (RemainingBytes(file) < 4)
        return false;
    if (ReadRecordTag(file) == tag)
        return true;
    StepBackTag(file);
    return false;
}

// A 28-byte list header chunk whose tag has been read: its bytes, the entry count made
// native and bounded by the entries' smallest size.
std::vector<uint8_t> ReadListHeader(CKorvanFile* file, int32_t* count, int32_t entrySize) {
    std::vector<uint8_t> header = ReadChunkBytes(file, ReadRecordLength(file));
    if (header.size() < 4)
        FailDamagedRecord();
    if (RecordSwapping(file))
        ByteSwapLong(header.data());
    *count = BoundRecordCount(file, Get32(header.data(), 0), entrySize);
    return header;
}

// Sensitivity record from the writer's machine into this one's.
void ConvertSenseRecord(uint8_t* record, CKorvanFile* file) {
    if (!RecordSwapping(file))
        return;
    for (int32_t i = 0; i < kSenseLongs; ++i) ByteSwapLong(record + 4 * i);
    ByteSwapShort(record + kSensePosition);
    for (int32_t at : kSenseReals) {
        if (file->fileMachine == kMachine68K) {
            double v = ConvertDoubleToWin(true, record + at, record + at + 8);
            std::memcpy(record + at, &v, 8);
            record[at + 8] = record[at + 9] = 0;
        } else {
            ByteSwap8(record + at);
        }
    }
}

// Column-width records: (count - 1) × 2 + 44 bytes, an int16 count at 32 and that many
// int16 from 42. A record reaching past the chunk clears the rest of it.
void SwapColumnWidths(uint8_t* p, int32_t size) {
    int32_t at = 0;
    while (at + 44 <= size) {
        ByteSwapShort(p + at + 32);
        int32_t count = Get16(p, at + 32);
        if (count < 1 || at + 42 + 2 * count > size) {
            std::memset(p + at, 0, size_t(size - at));
            return;
        }
        for (int32_t i = 0; i < count; ++i) ByteSwapShort(p + at + 42 + 2 * i);
        at += (count - 1) * 2 + 44;
    }
}

Handle HandleOf(const std::vector<uint8_t>& bytes) {
    Handle h = NewHandle(int32_t(bytes.size()));
    FailNIL(h);
    if (!bytes.empty())
        std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

// `typedOf`: the block whose data handle 0 this is; the values its modeller typed are
// written in place of those a running simulation's sensitivity settings stored.
void WriteHandleChunk(CKorvanFile* file, int32_t tag, Handle h, int32_t from, CBlock* typedOf = nullptr) {
    SInt8 state = HGetState(h);
    HLock(h);
    int32_t size = GetHandleSize(h);
    from = std::clamp(from, 0, size);
    std::vector<uint8_t> typed;
    if (typedOf != nullptr) {
        typed.assign(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + size);
        if (!TypedValuesOver(typedOf, typed.data(), size)) typed.clear();
    }
    const void* bytes = typed.empty() ? static_cast<const void*>(*h + from) : typed.data() + from;
    PutInFile(file, tag, size - from, bytes);
    HSetState(h, state);
}

CWorkShtObj* MakeBlockForRecord(int32_t tag, CWorkSht* worksheet) {
    if ((tag == 'BLK1' || tag == 'BLK2' || tag == 'BLK3') && gControlReader != nullptr)
        return gControlReader(tag, worksheet);
    if (tag == '*OLB' && gContainerReader != nullptr)
        return gContainerReader(worksheet);
    if (tag != 'BLOK')
        return nullptr;
    CBlock* block = new CBlock;
    block->IBlock(nullptr, worksheet, Point{0, 0});
    return block;
}

}  // namespace

void InstallBlockRecords() { SetObjectRecordMaker(MakeBlockForRecord); }

void CBlock::WriteKorvanTypeHandle(CKorvanFile* file) { WriteRecordTag(file, 'BLOK'); }

void CBlock::WriteKorvanNets(CKorvanFile* file, CResFile*, Boolean selectedOnly) {
    WriteObjectWires(this, file, selectedOnly);
}

void CBlock::WriteKorvanDataFile(CKorvanFile* file, CResFile* resFile, Boolean selectedOnly) {
    const CKeptRecords* kept = static_cast<const CKeptRecords*>(keptRecords);
    auto has = [&](int16_t part) { return kept != nullptr && kept->Has(part); };

    WriteKorvanNets(file, resFile, selectedOnly);
    WriteKorvanTypeHandle(file);

    // The stored connection state is the block's wiring as saved, not what the last
    // working out of the run order left.
    HowConnected();
    uint8_t image[kBlockImageSize];
    WriteBlockImage(*this, image);
    // The parts kept as bytes are marked like the objects that would hold them.
    for (int i = 0; i < 4; ++i)
        if (has(int16_t(kKeptPlotter0 + i)))
            Put32(image, kPlotters + 4 * i, 1);
    if (has(kKeptDraws)) Put32(image, kDrawList, 1);
    if (has(kKeptDynTables)) Put32(image, kDynTables, 1);
    if (has(kKeptAdvise)) Put32(image, kAdvise, 1);
    if (has(kKeptEmbeds)) Put32(image, kEmbeds, 1);
    // Publish-and-subscribe sections are made by no part of this program; those a model
    // brought along go back as they came.
    Put32(image, kSections, has(kKeptSections) ? 1 : 0);
    int32_t imageSize = kBlockImageSize;
    file->WriteLong(&imageSize);
    file->WriteSome(image, kBlockImageSize);

    // The data handle table: presence marks of the variables, then one entry per
    // connector, left 0: readers link the connectors afresh.
    std::vector<uint8_t> table(size_t(std::max(4 * (numVars + numCons), 4)), 0);
    for (int32_t i = 0; i < numVars; ++i)
        Put32(table.data(), 4 * i, Mark(DataHandle(i)));
    PutInFile(file, 'BLKD', int32_t(table.size()), table.data());
    for (int32_t i = 0; i < numVars; ++i)
        if (Handle h = DataHandle(i))
            WriteHandleChunk(file, 'BLKD', h, i == 0 ? Get32(reinterpret_cast<uint8_t*>(*h), 0) : 0, i == 0 ? this : nullptr);

    for (int i = 0; i < 4; ++i) {
        if (plotters[i] != nullptr)
            ThePlotterStore().WritePlotter(plotters[i], file);
        else if (has(int16_t(kKeptPlotter0 + i)))
            kept->WriteTo(file, int16_t(kKeptPlotter0 + i));
    }

    if (has(kKeptSections)) {
        int32_t count = static_cast<int32_t>(kept->Chunks(kKeptSections).size());
        file->WriteLong(&count);
        kept->WriteTo(file, kKeptSections);
    }
    if (CArray* list = member(sensitivity, CArray) ? static_cast<CArray*>(sensitivity) : nullptr) {
        int32_t count = list->GetNumItems();
        file->WriteLong(&count);
        uint8_t record[kSenseSize];
        for (int32_t i = 1; i <= count; ++i) {
            list->GetArrayItem(record, i);
            PutInFile(file, 'SENS', kSenseSize, record);
        }
    }
    if (drawList != nullptr)
        TheWorksheetView().WriteDrawList(drawList, file);
    else if (has(kKeptDraws))
        kept->WriteTo(file, kKeptDraws);
    if (columnWidths != nullptr)
        WriteHandleChunk(file, '*WID', columnWidths, 0);
    for (int16_t part : {kKeptDynTables, kKeptAdvise, kKeptEmbeds})
        if (has(part))
            kept->WriteTo(file, part);
}

void CBlock::ReadKorvanDataFile(CWorkSht* worksheet, CKorvanFile* file, CResFile* resFile) {
    const bool swap = RecordSwapping(file);
    const bool sameMachine = file->fileMachine == file->hostMachine;

    // 1. Image and data handle table.
    uint8_t image[kBlockImageSize] = {};
    int32_t length = ReadRecordLength(file);
    if (length < kOldBlockImageSize)
        FailDamagedRecord();
    std::vector<uint8_t> table;
    if (gReadVersionNum < kLabelVersion) {
        file->ReadSome(image, kOldBlockImageSize);
        table = ReadChunkBytes(file, length - kOldBlockImageSize);
    } else {
        file->ReadSome(image, std::min(length, kBlockImageSize));
        SkipRecordBytes(file, length - std::min(length, kBlockImageSize));
        table = ReadRequiredChunk(file, 'BLKD');
    }
    if (swap)
        SwapBlockImage(image);
    // 2. Fields that older versions did not have.
    if (gReadVersionNum < kBlockRecordSavedRectVersion)
        std::memset(image + kSavedRect, 0, 8);
    if (gReadVersionNum < kReservedVersion)
        std::memset(image + kReserved, 0, 32);
    if (gReadVersionNum < kLabelVersion) {
        std::memset(image + kAdvise, 0, 4);
        std::memset(image + kLabel, 0, 16);
        image[41] = 1;   // label shown
    }
    BlockImageMarks marks;
    ReadBlockImage(this, image, &marks);
    if (gReadVersionNum < kBlockRecordSavedRectVersion)
        CorrectOldBlockControlVars();

    // The table holds one entry per variable and connector; only whether a variable's
    // entry is zero matters, and nothing of the writer's addresses is kept.
    if (numVars < 0 || int64_t(table.size()) < 4 * (int64_t(numVars) + numCons) || staticSize < 0 ||
        dialogSize < 0)
        FailDamagedRecord();
    std::vector<bool> present(static_cast<size_t>(numVars), false);
    for (int32_t i = 0; i < numVars; ++i)
        present[size_t(i)] = Get32(table.data(), 4 * i) != 0;
    dataHandles = NewHandleClear(std::max<int32_t>(int32_t(table.size()), 4));
    FailNIL(dataHandles);

    // 4, 5. The worksheet object's reading step; the run-time fields start afresh.
    itsWorkSht = worksheet;
    selected = 0;
    wireCount = 0;
    loadCount = 0;
    executing = messageGuard = 0;
    lastTab = 0;
    simulateFlag = 1;
    CWorkShtObj::ReadKorvanDataFile(worksheet, file, resFile);

    // 6, 7. The block type, by name.
    itsVocab = nullptr;
    if (!LinkModVocab())
        gBadLink = true;
    if (itsVocab != nullptr && itsVocab->Res(kVocabMCOD) != nullptr && itsVocab->blockHeader != nullptr &&
        GetHandleSize(itsVocab->blockHeader) > parm::kMachineFlags &&
        ((*itsVocab->blockHeader)[parm::kMachineFlags] & gMachineType) == 0) {
        Str255 library = {};
        if (itsVocab->itsLibrary != nullptr)
            std::memcpy(library, itsVocab->itsLibrary->fileName, itsVocab->itsLibrary->fileName[0] + 1u);
        error(kMsgOtherMachines, library, false);
        Failure(kSilentCancel, 0);
    }

    // 8. The block's code may register tables and text items changed since the save.
    gHowManyDataTables = 0;
    if (itsVocab != nullptr)
        CallModDirectly(BLOCKREAD, false, false);

    // 9. Data handles.
    for (int32_t i = 0; i < numVars; ++i) {
        if (!present[size_t(i)])
            continue;
        if (ReadRecordTag(file) != 'BLKD')
            FailDamagedRecord();
        int32_t stored = ReadRecordLength(file);
        int32_t header = i == 0 ? HeaderSize() : 0;
        Handle h = nullptr;
        if ((itsVocab == nullptr || sameMachine) && gHowManyDataTables == 0) {
            // The stored areas must lie inside the stored values: the layout update that
            // follows moves them by these sizes.
            if (i == 0 && int64_t(staticSize) + dialogSize > stored)
                FailDamagedRecord();
            h = NewHandleClear(stored + header);
            FailNIL(h);
            HLock(h);
            TRY {
                file->ReadSome(*h + header, stored);
            } CATCH {
                DisposeHandle(h);
            } ENDTRY
            HUnlock(h);
        } else {
            h = ConvertDataHandle(i, stored, header, file);
        }
        if (h != nullptr && i == 0 && GetHandleSize(h) >= kData0Fixed) {
            parm::Put32(*h, 0, header);
            parm::Put32(*h, kData0CodeEntry, 0);
            parm::Put32(*h, kData0Block, static_cast<int32_t>(arena::AddressOf(this)));
        }
        reinterpret_cast<uint32_t*>(*dataHandles)[i] = arena::AddressOf(h);
    }

    CKeptRecords* kept = nullptr;
    // 10, 11. Plotters, each with the 'PLTR' and 'PLPT' chunks that follow it; then a
    // stray 'PLPT' is read past. Without the plot subsystem they are kept as their
    // bytes, and a plotter from the other byte order is left out.
    PlotterStore& store = ThePlotterStore();
    if (store.ReadsPlotters()) {
        for (int16_t i = 0; i < 4; ++i) {
            if (marks.plotters[i] == 0)
                continue;
            if (ReadRecordTag(file) != 'BLKP')
                FailDamagedRecord();
            plotters[i] = store.ReadPlotter(this, i, worksheet, file, resFile);
        }
        if (NextTagIs(file, 'PLPT'))
            SkipRecordBytes(file, ReadRecordLength(file));
    }
    bool plotters = false;
    for (int i = 0; i < 4 && !store.ReadsPlotters(); ++i) {
        if (marks.plotters[i] == 0)
            continue;
        plotters = true;
        std::vector<uint8_t> record = ReadRequiredChunk(file, 'BLKP');
        const int16_t part = int16_t(kKeptPlotter0 + i);
        if (!swap)
            (kept = KeptRecordsOf(keptRecords))->AppendChunk(part, 'BLKP', record);
        for (;;) {
            if (RemainingBytes(file) < 4) break;
            int32_t tag = ReadRecordTag(file);
            if (tag != 'PLTR' && tag != 'PLPT') {
                StepBackTag(file);
                break;
            }
            std::vector<uint8_t> chunk = ReadChunkBytes(file, ReadRecordLength(file));
            if (!swap)
                kept->AppendChunk(part, tag, chunk);
        }
    }
    if (!plotters && !store.ReadsPlotters() && NextTagIs(file, 'PLPT'))
        SkipRecordBytes(file, ReadRecordLength(file));

    // 12. Publish-and-subscribe sections are kept as they were written, to be written
    // back; their records are the other platform's, so those of the other byte order,
    // which this program cannot put right, are read past.
    if (marks.sections != 0) {
        int32_t count;
        file->ReadLong(&count);
        count = BoundRecordCount(file, count, kChunkHeader);
        for (int32_t i = 0; i < count; ++i) {
            std::vector<uint8_t> record = ReadRequiredChunk(file, 'SECS');
            if (!swap)
                (kept = KeptRecordsOf(keptRecords))->AppendChunk(kKeptSections, 'SECS', record);
        }
    }

    // 13. Sensitivity settings.
    if (marks.sensitivity != 0) {
        int32_t count;
        file->ReadLong(&count);
        if (count >= 1) {
            count = BoundRecordCount(file, count, kChunkHeader);
            CArray* list = new CArray;
            list->IArray(kSenseSize);
            sensitivity = list;
            for (int32_t i = 0; i < count; ++i) {
                if (ReadRecordTag(file) != 'SENS')
                    FailDamagedRecord();
                int32_t stored = ReadRecordLength(file);
                uint8_t record[kSenseSize] = {};
                file->ReadSome(record, std::min(stored, kSenseSize));
                SkipRecordBytes(file, stored - std::min(stored, kSenseSize));
                ConvertSenseRecord(record, file);
                list->InsertAtIndex(record, list->GetNumItems() + 1);
            }
        }
    }

    // 14. Drawings of the block.
    if (marks.drawList != 0) {
        if (CObject* list = TheWorksheetView().ReadAnimationList(this, file)) {
            if (drawList != nullptr)
                TheWorksheetView().DisposeDrawList(drawList);
            drawList = list;
        } else {
            ReadKeptDraws(file, kept = KeptRecordsOf(keptRecords), kKeptDraws);
        }
    }

    // 15. Connectors.
    LinkNodes(file);

    // 16. Column widths.
    if (NextTagIs(file, '*WID')) {
        std::vector<uint8_t> widths = ReadChunkBytes(file, ReadRecordLength(file));
        if (swap)
            SwapColumnWidths(widths.data(), int32_t(widths.size()));
        columnWidths = HandleOf(widths);
    }

    // 17. Dynamic data tables: count, and five int32 (32..48) of each 64-byte entry.
    if (NextTagIs(file, '*DTL')) {
        int32_t count;
        std::vector<uint8_t> header = ReadListHeader(file, &count, kChunkHeader);
        kept = KeptRecordsOf(keptRecords);
        kept->AppendChunk(kKeptDynTables, '*DTL', header);
        for (int32_t i = 0; i < count; ++i) {
            std::vector<uint8_t> entry = ReadRequiredChunk(file, '*DTI');
            if (swap && entry.size() >= 52)
                for (int32_t at = 32; at <= 48; at += 4) ByteSwapLong(entry.data() + at);
            kept->AppendChunk(kKeptDynTables, '*DTI', entry);
        }
    }

    // 18. Advise records: the list's slot count in this machine's order, the slots as
    // they were written. Links of files before 2701 name their blocks counted from 1.
    if (NextTagIs(file, '*ADL')) {
        int32_t count;
        std::vector<uint8_t> header = ReadListHeader(file, &count, kChunkHeader);
        kept = KeptRecordsOf(keptRecords);
        kept->AppendChunk(kKeptAdvise, '*ADL', header);
        for (int32_t i = 0; i < count; ++i) {
            std::vector<uint8_t> entry = ReadRequiredChunk(file, '*ADI');
            if (gReadVersionNum < kOneBasedLinksVersion && entry.size() > kAdviseOneBasedAt)
                entry[kAdviseOneBasedAt] = 1;
            kept->AppendChunk(kKeptAdvise, '*ADI', entry);
        }
    }

    // 19. Sensitivity settings follow the dialog items they name.
    if (CArray* list = static_cast<CArray*>(sensitivity); list != nullptr && itsVocab != nullptr) {
        Handle msta = itsVocab->Res(kVocabMSTA);
        if (msta != nullptr)
            LoadResource(msta);
        for (int32_t i = 1; msta != nullptr && *msta != nullptr && i <= list->GetNumItems(); ++i) {
            uint8_t record[kSenseSize];
            list->GetArrayItem(record, i);
            if (Get32(record, kSenseActive) == 0)
                continue;
            int32_t offset = HeaderSize();
            const unsigned char* item = nullptr;
            int32_t itemLength = 0;
            int16_t position = Get16(record, kSensePosition);
            if (position >= 1) {
                if (GetMstaItem(msta, int16_t(-position), &item, &itemLength, &offset) != 0)
                    Put32(record, kSenseItem, GetMstaDItem(item));
            } else {
                position = GetMstaItem(msta, int16_t(Get32(record, kSenseItem)), &item, &itemLength, &offset);
                Put16(record, kSensePosition, position);
            }
            Put32(record, kSenseDataOffset, offset);
            list->SetArrayItem(record, i);
        }
    }

    // 20. Embedded objects: per '*EBI' record, its storage when the mark at 48 is set.
    if (NextTagIs(file, '*EBL')) {
        int32_t count;
        std::vector<uint8_t> header = ReadListHeader(file, &count, kChunkHeader);
        kept = KeptRecordsOf(keptRecords);
        kept->AppendChunk(kKeptEmbeds, '*EBL', header);
        for (int32_t i = 0; i < count; ++i) {
            std::vector<uint8_t> entry = ReadRequiredChunk(file, '*EBI');
            if (entry.size() < 52)
                FailDamagedRecord();
            if (swap)
                ByteSwapShort(entry.data());
            kept->AppendChunk(kKeptEmbeds, '*EBI', entry);
            if (Get32(entry.data(), 48) != 0) {
                int32_t size = ReadRecordLength(file);
                std::vector<uint8_t> storage = ReadChunkBytes(file, size);
                kept->Append(kKeptEmbeds, &size, 4);
                if (size > 0)
                    kept->Append(kKeptEmbeds, storage.data(), size);
            }
        }
    }
}
