// model/blocks/BlockClipboard.cpp
// A block in the private scrap: the items it appends when copied, how a pasted block is
// rebuilt from them, how it leaves the worksheet when cleared, its in-memory duplicate
// and the size estimate that guards copies.
#include <cstring>
#include <vector>

#include "framework/core/AppHooks.h"
#include "framework/core/CArray.h"
#include "framework/core/Failure.h"
#include "model/blocks/BlockImage.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/PlaceBlocks.h"
#include "model/blocks/PlotterStore.h"
#include "model/blocks/SenseStuff.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/libraries/CLibrary.h"
#include "model/blocktypes/CVocab.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/RecordFile.h"
#include "shell/ScrapReader.h"
#include "model/worksheet/WorkShtClipboard.h"
#include "model/worksheet/WorksheetView.h"
#include "shell/ByteOrder.h"
#include "shell/ErrorAlert.h"
#include "shell/NameChecks.h"
#include "shell/ScrapItems.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

namespace {
constexpr int16_t kFirstFullImageVersion = 2102;
constexpr int16_t kSavedRectVersion = 2602;
constexpr int16_t kReservedWordsVersion = 2803;
constexpr int16_t kOtherMachineMessage = 162;
constexpr int32_t kDynTableHeaderSize = 28;
constexpr int32_t kDynTableEntrySize = 64;

CWorkShtObj* MakeScrapBlock(int32_t tag, CWorkSht* worksheet) {
    if ((tag == 'BLK1' || tag == 'BLK2' || tag == 'BLK3') && gControlReader != nullptr)
        return gControlReader(tag, worksheet);
    if (tag != 'BLOK')
        return nullptr;
    CBlock* block = new CBlock;
    block->IBlock(nullptr, worksheet, Point{0, 0});
    return block;
}

// The blocks make the worksheet's block objects for it: this file is linked with every
// program that has blocks, since CBlock's table of operations names its operations.
const bool kMakerInstalled = (gScrapBlockMaker = MakeScrapBlock, true);

void RequestMemory(Boolean mayFail) { TheAppHooks().RequestMemory(mayFail); }

void SetTableEntry(Handle table, int32_t i, Handle h) {
    uint32_t v = arena::AddressOf(h);
    std::memcpy(*table + 4 * i, &v, 4);
}

// A new cleared handle of `size` bytes (at least 4); the out-of-memory failure when none.
Handle NewClearedAtLeast4(int32_t size) {
    Handle h = NewHandleClear(size < 4 ? 4 : size);
    if (h == nullptr)
        Failure(memFullErr, 0);
    return h;
}

// A part kept as the bytes it was read as, or null.
Handle KeptBytes(CObject* keptRecords, int16_t part) {
    CKeptRecords* kept = static_cast<CKeptRecords*>(keptRecords);
    if (kept == nullptr || !kept->Has(part) || GetHandleSize(kept->parts[part]) == 0)
        return nullptr;
    return kept->parts[part];
}

void PutHandle(int32_t tag, Handle h, int32_t skip) {
    SignedByte state = HGetState(h);
    HLock(h);
    int32_t size = GetHandleSize(h);
    if (skip > size) skip = size;
    PutInScrap(tag, size - skip, *h + skip, true);
    HSetState(h, state);
}
}  // namespace

void CBlock::CopyCmd(Boolean selectedOnly) {
    PenNormal();
    if (selectedOnly)
        Draw(nullptr, true);
    CopyNets(selectedOnly);
    CopyTypeHandle(false);

    uint8_t image[kBlockImageSize];
    WriteBlockImage(*this, image);
    // Plotters travel as their records; draw objects and dynamic data tables as the
    // records kept of them.
    for (int i = 0; i < 4; ++i)
        stored::Put32(image, blockimage::kPlotters + 4 * i,
                      plotters[i] != nullptr ||
                          KeptBytes(keptRecords, static_cast<int16_t>(kKeptPlotter0 + i)) != nullptr);
    stored::Put32(image, blockimage::kDrawList, KeptBytes(keptRecords, kKeptDraws) != nullptr);
    stored::Put32(image, blockimage::kDynTables, KeptBytes(keptRecords, kKeptDynTables) != nullptr);
    stored::Put32(image, blockimage::kSections, 0);
    CArray* sense = static_cast<CArray*>(sensitivity);
    if (sense != nullptr && sense->GetNumItems() == 0)
        stored::Put32(image, blockimage::kSensitivity, 0);
    RequestMemory(true);
    PutInScrap(0, kBlockImageSize, image, true);
    RequestMemory(false);
    FailMemError();

    if (gScrapHandle == nullptr)
        return;
    // The table as a reader needs it: which variables have a handle. Handle addresses
    // and connector links mean nothing to a reader (the links are made again).
    {
        int32_t entries = numVars + numCons;
        std::vector<uint8_t> table(static_cast<size_t>(entries > 0 ? 4 * entries : 4), 0);
        for (int32_t i = 0; i < numVars; ++i)
            if (DataHandle(i) != nullptr)
                table[static_cast<size_t>(4 * i)] = 1;
        PutInScrap('BLKD', static_cast<int32_t>(table.size()), table.data(), true);
    }
    for (int32_t i = 0; i < numVars; ++i) {
        Handle h = DataHandle(i);
        if (h == nullptr)
            continue;
        int32_t header = 0;
        if (i == 0 && GetHandleSize(h) >= 4)
            std::memcpy(&header, *h, 4);
        PutHandle('BLKD', h, header);
    }

    CKeptRecords* kept = static_cast<CKeptRecords*>(keptRecords);
    for (int i = 0; i < 4; ++i) {
        if (plotters[i] != nullptr && ThePlotterStore().PutPlotterInScrap(plotters[i]))
            continue;
        if (kept != nullptr)
            kept->PutInScrapAsIs(static_cast<int16_t>(kKeptPlotter0 + i));
    }

    if (sense != nullptr && sense->GetNumItems() > 0) {
        int32_t count = sense->GetNumItems();
        PutInScrap('LONG', 4, &count, true);
        uint8_t record[kSenseStuffSize];
        for (int32_t i = 1; i <= count; ++i) {
            sense->GetArrayItem(record, i);
            PutInScrap('SENS', kSenseStuffSize, record, true);
        }
    }
    if (kept != nullptr)
        kept->PutInScrapAsIs(kKeptDraws);
    if (columnWidths != nullptr)
        PutHandle('*WID', columnWidths, 0);
    // Dynamic data tables are kept in their file form; the scrap's items carry no lengths.
    if (Handle tables = KeptBytes(keptRecords, kKeptDynTables)) {
        SignedByte state = HGetState(tables);
        HLock(tables);
        const int32_t size = GetHandleSize(tables);
        for (int32_t at = 0; at + 8 <= size;) {
            int32_t tag, length;
            std::memcpy(&tag, *tables + at, 4);
            std::memcpy(&length, *tables + at + 4, 4);
            if (length < 0 || at + 8 + length > size)
                break;
            PutInScrap(tag, length, *tables + at + 8, false);
            at += 8 + length;
        }
        HSetState(tables, state);
    }
}

void CBlock::CopyNets(Boolean selectedOnly) { CopyObjectNets(this, selectedOnly); }

// The type item is the bare tag: a length word here would stand where readers and the
// image converter expect the image's own length.
void CBlock::CopyTypeHandle(Boolean) { PutInScrap('BLOK', 0, nullptr, false); }

void CBlock::PasteCmd(CWorkSht* worksheet, Boolean keepIndexes) {
    const int16_t version = gReadVersionNum;
    uint8_t image[kBlockImageSize] = {};
    int32_t length = ScrapLong();
    int32_t tableLength;
    if (version < kFirstFullImageVersion) {
        tableLength = length - kOldBlockImageSize;
        if (tableLength < 0)
            Failure(kSilentCancel, kScrapDamagedMessage);
        ScrapBytes(image, kOldBlockImageSize);
    } else {
        if (length < 0)
            Failure(kSilentCancel, kScrapDamagedMessage);
        // Longer images are never written; their extra bytes are passed over.
        ScrapBytes(image, length < kBlockImageSize ? length : kBlockImageSize);
        if (length > kBlockImageSize)
            ScrapSkip(length - kBlockImageSize);
        tableLength = -1;
    }
    if (version < kSavedRectVersion)
        std::memset(image + blockimage::kSavedRect, 0, 8);
    if (version < kReservedWordsVersion)
        std::memset(image + blockimage::kReserved, 0, 32);

    BlockImageMarks marks;
    ReadBlockImage(this, image, &marks);
    if (version < kFirstFullImageVersion) {
        CorrectOldBlockControlVars();
        label[0] = 0;
        showLabel = 1;
    }
    if (tableLength < 0)
        tableLength = ScrapChunk('BLKD');
    // The table must hold an entry for every variable and connector the image names.
    if (numVars < 0 || tableLength < 4 * (numVars + numCons))
        Failure(kSilentCancel, kScrapDamagedMessage);
    std::vector<bool> present(static_cast<size_t>(numVars), false);
    {
        std::vector<uint8_t> table(static_cast<size_t>(tableLength));
        ScrapBytes(table.data(), tableLength);
        for (int32_t i = 0; i < numVars; ++i) {
            uint32_t v;
            std::memcpy(&v, table.data() + 4 * i, 4);
            present[static_cast<size_t>(i)] = v != 0;
        }
    }
    // The stored entries named the writer's handles; the table starts cleared.
    dataHandles = NewClearedAtLeast4(tableLength);

    itsWorkSht = worksheet;
    selected = 0;
    wireCount = 0;
    CWorkShtObj::PasteCmd(worksheet, keepIndexes);
    loadCount = 0;
    executing = 0;
    messageGuard = 0;
    simulateFlag = 1;
    lastTab = 0;

    itsVocab = nullptr;
    LinkModVocab();
    if (itsVocab != nullptr && itsVocab->blockHeader != nullptr &&
        GetHandleSize(itsVocab->blockHeader) > parm::kMachineFlags &&
        ((*itsVocab->blockHeader)[parm::kMachineFlags] & gMachineType) == 0) {
        Str255 name = {0};
        if (itsVocab->itsLibrary != nullptr)
            std::memcpy(name, itsVocab->itsLibrary->fileName, itsVocab->itsLibrary->fileName[0] + 1u);
        error(kOtherMachineMessage, name, false);
        Failure(kSilentCancel, 0);
    }

    for (int32_t i = 0; i < numVars; ++i) {
        if (!present[static_cast<size_t>(i)])
            continue;
        int32_t bytes = ScrapChunk('BLKD');
        int32_t header = i == 0 ? HeaderSize() : 0;
        RequestMemory(true);
        Handle h = NewHandle(bytes + header);
        RequestMemory(false);
        if (h == nullptr)
            Failure(memFullErr, 0);
        ScrapBytes(*h + header, bytes);
        if (i == 0) {
            parm::Put32(*h, 0, header);
            parm::Put32(*h, kData0CodeEntry, 0);
            parm::Put32(*h, kData0Block, static_cast<int32_t>(arena::AddressOf(this)));
            if (header > kData0Fixed)
                std::memset(*h + kData0Fixed, 0, static_cast<size_t>(header - kData0Fixed));
        } else if (bytes >= 4) {
            uint32_t first;
            std::memcpy(&first, *h, 4);
            int16_t kind = EquationHandle(bytes, &first, reinterpret_cast<const unsigned char*>(*h + 4));
            if (kind != 0 && kind != gMachineType) {
                DisposeHandle(h);
                h = nullptr;
            }
        }
        SetTableEntry(dataHandles, i, h);
    }

    // Plotters, draw objects and dynamic data tables are kept as their records until
    // their subsystems rebuild them.
    for (int i = 0; i < 4; ++i) {
        if (marks.plotters[i] == 0)
            continue;
        const int32_t start = gScrapOffset;
        ScrapSkip(ScrapChunk('BLKP'));
        while (ScrapLeft() >= 4) {
            int32_t tag = ScrapLong();
            if (tag != 'PLTR' && tag != 'PLPT') {
                ScrapBack();
                break;
            }
            ScrapSkip(ScrapLong());
        }
        KeepScrapBytes(keptRecords, static_cast<int16_t>(kKeptPlotter0 + i), start);
        // The plot subsystem rebuilds the plotter from the records kept.
        CKeptRecords* kept = static_cast<CKeptRecords*>(keptRecords);
        const int16_t part = static_cast<int16_t>(kKeptPlotter0 + i);
        if (Handle h = KeptBytes(keptRecords, part)) {
            HLock(h);
            CObject* plotter = nullptr;
            TRY {
                plotter = ThePlotterStore().PlotterFromRecords(this, static_cast<int16_t>(i),
                                                               reinterpret_cast<const uint8_t*>(*h), GetHandleSize(h));
            } CATCH {
                HUnlock(h);
            } ENDTRY
            HUnlock(h);
            if (plotter != nullptr) {
                plotters[i] = plotter;
                kept->Drop(part);
            }
        }
    }
    if (ScrapLong() == 'PLPT')
        ScrapSkip(ScrapLong());
    else
        ScrapBack();
    sections = nullptr;

    if (marks.sensitivity != 0) {
        if (ScrapChunk('LONG') != 4)
            Failure(kSilentCancel, kScrapDamagedMessage);
        int32_t count = ScrapLong();
        if (count < 0)
            Failure(kSilentCancel, kScrapDamagedMessage);
        CArray* list = new CArray;
        list->IArray(kSenseStuffSize);
        sensitivity = list;
        for (int32_t i = 1; i <= count; ++i) {
            int32_t bytes = ScrapChunk('SENS');
            uint8_t record[kSenseStuffSize] = {};
            ScrapBytes(record, bytes < kSenseStuffSize ? bytes : kSenseStuffSize);
            if (bytes > kSenseStuffSize)
                ScrapSkip(bytes - kSenseStuffSize);
            list->InsertAtIndex(record, i);
        }
    }
    if (marks.drawList != 0) {
        const int32_t start = gScrapOffset;
        SkipDrawRecords();
        if (gScrapOffset > start)
            KeepScrapBytes(keptRecords, kKeptDraws, start);
    }
    // A pasted block starts with its type's animation objects at home, hidden, as a
    // newly placed one does.
    if (drawList == nullptr && KeptBytes(keptRecords, kKeptDraws) == nullptr)
        BuildAnimationList();
    if (marks.widths != 0) {
        if (ScrapLong() == '*WID') {
            int32_t bytes = ScrapLong();
            if (bytes < 0 || bytes > ScrapLeft())
                Failure(kSilentCancel, kScrapDamagedMessage);
            RequestMemory(true);
            columnWidths = NewHandle(bytes);
            RequestMemory(false);
            if (columnWidths == nullptr)
                Failure(memFullErr, 0);
            ScrapBytes(*columnWidths, bytes);
        } else {
            ScrapBack();
        }
    }
    // Dynamic data tables are kept in their file form: each item with its length.
    if (marks.dynTables != 0) {
        if (ScrapLong() != '*DTL')
            Failure(kSilentCancel, kScrapDamagedMessage);
        uint8_t header[kDynTableHeaderSize];
        ScrapBytes(header, kDynTableHeaderSize);
        int32_t entries;
        std::memcpy(&entries, header, 4);
        if (entries < 0 || entries > ScrapLeft() / (4 + kDynTableEntrySize))
            Failure(kSilentCancel, kScrapDamagedMessage);
        CKeptRecords* kept = KeptRecordsOf(keptRecords);
        kept->Drop(kKeptDynTables);
        auto keep = [&](int32_t tag, const uint8_t* bytes, int32_t length) {
            kept->AppendTag(kKeptDynTables, tag);
            kept->Append(kKeptDynTables, &length, 4);
            kept->Append(kKeptDynTables, bytes, length);
        };
        keep('*DTL', header, kDynTableHeaderSize);
        for (int32_t i = 0; i < entries; ++i) {
            if (ScrapLong() != '*DTI')
                Failure(kSilentCancel, kScrapDamagedMessage);
            uint8_t entry[kDynTableEntrySize];
            ScrapBytes(entry, kDynTableEntrySize);
            keep('*DTI', entry, kDynTableEntrySize);
        }
    }
    adviseRecords = nullptr;
    embeds = nullptr;
    LinkNodes(nullptr);
    radioList = nullptr;
}

void CBlock::ClearCmd() {
    Rect area;
    GetModWhere(&area, true, false);
    CloseDocs(nullptr);
    HidePanes();
    CloseTextAnimation();
    Disconnect(nullptr);
    // The delete task that keeps cleared blocks for an undo belongs to the model window.
    RemoveFromBlockLists();
    if (itsWorkSht == nullptr || itsWorkSht->pane == nullptr)
        return;
    TheWorksheetView().PreparePane(itsWorkSht->pane);
    TextFont(1);
    TextFace(0);
    TextSize(9);
    int16_t labelWidth = static_cast<int16_t>(StringWidth(label) + 1);
    int16_t width = static_cast<int16_t>(area.right - area.left);
    int16_t side = 5;
    if (labelWidth > width)
        side = static_cast<int16_t>(side + (labelWidth - width) / 2);
    InsetRect(&area, static_cast<int16_t>(-side), -17);
    TheWorksheetView().RefreshRect(itsWorkSht->pane, &area);
}

CObject* CBlock::Copy() {
    CBlock* copy = static_cast<CBlock*>(CWorkShtObj::Copy());
    copy->openDoc = nullptr;
    copy->serverList = nullptr;
    copy->sections = nullptr;
    copy->radioList = nullptr;
    copy->drawList = nullptr;
    copy->BuildAnimationList();   // its own objects, at home and hidden
    copy->hWorkSht = copy->hConTexts = nullptr;
    copy->controlPane = nullptr;
    copy->adviseRecords = nullptr;
    copy->debugDoc = nullptr;
    copy->embeds = nullptr;
    // Plotters are duplicated by the plotting subsystem, owned by the copy.
    for (CObject*& p : copy->plotters) p = nullptr;
    copy->sensitivity = nullptr;
    copy->dataHandles = nullptr;
    copy->keptRecords = nullptr;
    copy->columnWidths = nullptr;
    TRY {
        // The copy's widths are its own: a change to one block's tables never reaches
        // the other, and each disposes its own.
        if (columnWidths != nullptr) {
            Handle widths = columnWidths;
            FailOSErr(HandToHand(&widths));
            copy->columnWidths = widths;
        }
        for (int16_t part = 0; part < kKeptPartCount; ++part)
            if (Handle h = KeptBytes(keptRecords, part)) {
                std::vector<uint8_t> bytes(*h, *h + GetHandleSize(h));
                KeptRecordsOf(copy->keptRecords)->Append(part, bytes.data(), static_cast<int32_t>(bytes.size()));
            }
        if (sensitivity != nullptr)
            copy->sensitivity = sensitivity->Copy();
        if (dataHandles != nullptr) {
            Handle table = dataHandles;
            FailOSErr(HandToHand(&table));
            // Until each handle is duplicated the entries name this block's handles.
            std::memset(*table, 0, static_cast<size_t>(4 * (numVars < 0 ? 0 : numVars)));
            copy->dataHandles = table;
            for (int32_t i = 0; i < numVars; ++i) {
                Handle h = DataHandle(i);
                if (h == nullptr)
                    continue;
                FailOSErr(HandToHand(&h));
                SetTableEntry(copy->dataHandles, i, h);
                if (i == 0 && GetHandleSize(h) >= kData0Fixed)
                    parm::Put32(*h, kData0Block, static_cast<int32_t>(arena::AddressOf(copy)));
            }
            // The copy's connectors own slots of their own.
            for (int c = 0; c < numCons; ++c)
                copy->SetNode(static_cast<uint8_t>(c), 0);
            copy->AllocateNodes();
        }
        for (int i = 0; i < 4; ++i)
            if (plotters[i] != nullptr) copy->plotters[i] = ThePlotterStore().CopyPlotter(plotters[i], copy);
    } CATCH {
        copy->itsWorkSht = nullptr;   // its nodes were never the worksheet's
        copy->Dispose();
    } ENDTRY
    return copy;
}

int32_t CBlock::GetSize(Boolean withIcon) {
    int32_t size = static_cast<int32_t>(objectSize);
    for (int32_t i = 0; i < numVars; ++i)
        if (Handle h = DataHandle(i))
            size += GetHandleSize(h);
    if (withIcon && itsVocab != nullptr)
        if (Handle pict = itsVocab->Res(kVocabPICT))
            size += GetResourceSizeOnDisk(pict);
    return size;
}
