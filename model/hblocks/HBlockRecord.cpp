// model/hblocks/HBlockRecord.cpp
// A hierarchical block in a model file: the block record under 'HBLK', its private block
// type (the 132-byte 'VOCB' image and one length-prefixed body per resource it holds),
// then the whole worksheet section of its contents, nested to any depth.
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "framework/core/Failure.h"
#include "model/blocks/PlaceBlocks.h"
#include "model/blocktypes/CVocab.h"
#include "model/hblocks/CHBlock.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/OpenLibraries.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/RecordFile.h"
#include "model/worksheet/WorkShtClipboard.h"
#include "model/worksheet/WorkShtRecord.h"
#include "shell/ByteOrder.h"
#include "shell/CKorvanFile.h"
#include "shell/ErrorAlert.h"
#include "shell/ScrapItems.h"
#include "shell/ScrapReader.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/resources/ResourceByteSwap.h"

namespace {

constexpr int32_t kVocabImageSize = 132;
constexpr int32_t kImageLibrary = 0;
constexpr int32_t kImageName = 16;
constexpr int32_t kImageHandles = 72;
constexpr int16_t kFixedVocabVersion = 2100;
constexpr int32_t kTagVocab = 'VOCB';
constexpr int16_t kErrHBlockInItself = 106;

// Kinds stored in Macintosh order whatever machine wrote the file, in conversion order.
constexpr VocabRes kMacOrderKinds[] = {kVocabPICT, kVocabMOBJ, kVocabCLST, kVocabDITL,
                                       kVocabMSTA, kVocabPARM, kVocabStyl};

bool Stored(int kind) { return kind != kVocabWKST && kind != kVocabMSTT && kind != kVocabMCO2; }

bool MacOrder(int kind) {
    return std::find(std::begin(kMacOrderKinds), std::end(kMacOrderKinds), kind) != std::end(kMacOrderKinds);
}

// How deep the record being read is nested; a file nested deeper than the reader's stack
// allows is refused.
int sReadDepth = 0;
struct DepthGuard {
    DepthGuard() {
        if (++sReadDepth > kMaxHBlockDepth) {
            --sReadDepth;
            FailDamagedRecord();
        }
    }
    ~DepthGuard() { --sReadDepth; }
};

void Put32(uint8_t* p, int32_t at, int32_t v) { std::memcpy(p + at, &v, 4); }
int32_t Get32(const uint8_t* p, int32_t at) {
    int32_t v;
    std::memcpy(&v, p + at, 4);
    return v;
}

// Records made for the tags of this folder; other tags go to the maker installed before.
ObjectRecordMaker sNextMaker = nullptr;
ScrapBlockMaker sNextScrapMaker = nullptr;
CHBlock* NewUnreadHBlock(CWorkSht* ws) {
    CHBlock* block = new CHBlock;
    block->IHBlock(nullptr, ws, Point{0, 0}, nullptr);
    return block;
}
CWorkShtObj* MakeForRecord(int32_t tag, CWorkSht* ws) {
    if (tag == 'HBLK')
        return NewUnreadHBlock(ws);
    return sNextMaker != nullptr ? sNextMaker(tag, ws) : nullptr;
}
CWorkShtObj* MakeForScrap(int32_t tag, CWorkSht* ws) {
    if (tag == 'HBLK')
        return NewUnreadHBlock(ws);
    return sNextScrapMaker != nullptr ? sNextScrapMaker(tag, ws) : nullptr;
}

}  // namespace

void CHBlock::WriteKorvanTypeHandle(CKorvanFile* file) { WriteRecordTag(file, 'HBLK'); }

void CHBlock::ByteSwapResources(Boolean toNative) {
    if (itsVocab == nullptr)
        return;
    for (VocabRes kind : kMacOrderKinds) {
        Handle h = itsVocab->res[kind];
        if (h == nullptr || *h == nullptr)
            continue;
        SignedByte state = HGetState(h);
        HLock(h);
        resswap::Convert(kVocabResTypes[kind], toNative ? resswap::Direction::kToMemory : resswap::Direction::kToFile,
                         reinterpret_cast<uint8_t*>(*h), GetHandleSize(h));
        HSetState(h, state);
    }
}

void CHBlock::WriteKorvanDataFile(CKorvanFile* file, CResFile* resFile, Boolean selectedOnly) {
    CBlock::WriteKorvanDataFile(file, resFile, selectedOnly);

    uint8_t image[kVocabImageSize];
    PrivateTypeImage(image);
    PutInFile(file, kTagVocab, kVocabImageSize, image);
    ForEachStoredResource([&](int kind, Handle h) {
        // Converted in a copy: the block's resources in memory stay as they are.
        std::vector<uint8_t> body(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
        if (MacOrder(kind) && !body.empty())
            resswap::Convert(kVocabResTypes[kind], resswap::Direction::kToFile, body.data(), int32_t(body.size()));
        int32_t length = int32_t(body.size());
        file->WriteLong(&length);
        if (length > 0)
            file->WriteSome(body.data(), length);
    });
    Inner()->WriteKorvanDataFile(file, resFile, false);
}

void CHBlock::PrivateTypeImage(uint8_t* image) const {
    // The image keeps only what a reader uses: pointers are present-or-absent marks and
    // the run-time counts are written cleared, so a saved model reads and saves the same.
    std::memset(image, 0, kVocabImageSize);
    Put32(image, kImageLibrary, libraryFlag ? 1 : 0);
    std::memcpy(image + kImageName, itsVocab->vocabName, std::min<size_t>(32, itsVocab->vocabName[0] + 1u));
    for (int i = 0; i < kVocabResCount; ++i)
        Put32(image, kImageHandles + 4 * i, Stored(i) && itsVocab->res[i] != nullptr ? 1 : 0);
}

void CHBlock::ForEachStoredResource(const std::function<void(int, Handle)>& put) const {
    for (int i = 0; i < kVocabResCount; ++i) {
        Handle h = itsVocab->res[i];
        if (!Stored(i) || h == nullptr)
            continue;
        if (*h == nullptr)
            LoadResource(h);
        FailNILRes(h);
        SignedByte state = HGetState(h);
        HLock(h);
        put(i, h);
        HSetState(h, state);
    }
}

// The clipboard form: the block's items, the private type in memory order, then every
// object of the contents, selected or not.
void CHBlock::CopyTypeHandle(Boolean) { PutInScrap('HBLK', 0, nullptr, false); }

void CHBlock::CopyCmd(Boolean selectedOnly) {
    CBlock::CopyCmd(selectedOnly);
    uint8_t image[kVocabImageSize];
    PrivateTypeImage(image);
    PutInScrap(kTagVocab, kVocabImageSize, image, true);
    ForEachStoredResource([](int, Handle h) { PutInScrap(0, GetHandleSize(h), *h, true); });
    if (Inner() != nullptr)
        Inner()->CopyCmd(false, false);
}

void CHBlock::PasteCmd(CWorkSht* ws, Boolean keepIndexes) {
    CBlock::PasteCmd(ws, keepIndexes);   // ends by reading the private type
    if (ScrapLong() != kTagWorksheet)
        Failure(kSilentCancel, kScrapDamagedMessage);
    DepthGuard depth;
    CWorkSht* inner = NewInnerWorkSht(ws);
    hWorkSht = inner;
    conTexts_.clear();
    inner->PasteCmd(nullptr, nullptr, keepIndexes);
    MakeConTextList();
    for (int16_t k = 0; k < numCons; ++k) LinkHConnectorNodes(k);
    objKind = kObjHBlock;
}

Boolean CHBlock::RefusedInWorkSht(CWorkSht* ws) {
    // A library's hierarchical block may not be put inside a block of its own type.
    if (!libraryFlag || ws == nullptr || !ws->HBlockInParent(itsVocab))
        return false;
    error(kErrHBlockInItself, nullptr, false);
    return true;
}

void CHBlock::LinkNodes(CKorvanFile* file) {
    // From a file the private type follows the whole block record and is read there;
    // from the clipboard it follows the block's last item.
    if (file != nullptr)
        return;
    ReadPrivateType(nullptr);
}

void CHBlock::ReadPrivateType(CKorvanFile* file) {
    // The same parts come from a file (its byte order, message 85) or from the private
    // scrap (this machine's order, message 84).
    auto readLong = [&] {
        int32_t v = 0;
        if (file != nullptr)
            file->ReadLong(&v);
        else
            v = ScrapLong();
        return v;
    };
    auto damaged = [&] {
        if (file != nullptr)
            FailDamagedRecord();
        Failure(kSilentCancel, kScrapDamagedMessage);
    };
    const int32_t tag = file != nullptr ? ReadRecordTag(file) : ScrapLong();
    if (tag != kTagVocab)
        damaged();
    const int32_t length = file != nullptr ? ReadRecordLength(file) : ScrapLong();
    if (length < 0 || (gReadVersionNum >= kFixedVocabVersion && length != kVocabImageSize))
        damaged();
    uint8_t image[kVocabImageSize] = {};
    const int32_t taken = std::min(length, kVocabImageSize);
    if (file != nullptr) {
        file->ReadSome(image, taken);
        SkipRecordBytes(file, length - taken);
        if (RecordSwapping(file))
            for (int i = 0; i < kVocabResCount; ++i) ByteSwapLong(image + kImageHandles + 4 * i);
    } else {
        ScrapBytes(image, taken);
        ScrapSkip(length - taken);
    }

    CVocab* own = new CVocab;
    own->itsLibrary = nullptr;
    own->selectedFlag = own->usedFlag = 0;
    own->loadCount = 0;
    own->codeLoad = 0;
    own->itsStructureDoc = nullptr;
    own->iconPicture = own->iconRegion = nullptr;
    own->blockHeader = nullptr;
    for (Handle& h : own->res) h = nullptr;
    std::memset(own->vocabName, 0, sizeof own->vocabName);
    itsVocab = own;
    std::memcpy(own->vocabName, image + kImageName, std::min<size_t>(32, image[kImageName] + 1u));
    if (own->vocabName[0] > 31)
        damaged();
    for (int i = 0; i < kVocabResCount; ++i) {
        own->res[i] = nullptr;
        if (!Stored(i) || Get32(image, kImageHandles + 4 * i) == 0)
            continue;
        const int32_t size = readLong();
        if (size == kTagWorksheet) {   // the list ended early: the contents begin here
            if (file != nullptr)
                StepBackTag(file);
            else
                ScrapBack();
            break;
        }
        if (size < 0 || size > (file != nullptr ? RemainingBytes(file) : ScrapLeft()))
            damaged();
        Handle h = NewHandle(size);
        FailNIL(h);
        own->res[i] = h;
        if (size > 0) {
            if (file != nullptr)
                file->ReadSome(*h, size);
            else
                ScrapBytes(*h, size);
        }
    }
    if (file != nullptr)
        ByteSwapResources(true);
    if (own->res[kVocabPARM] != nullptr)
        own->CreatePARMHandle();

    libraryFlag = Get32(image, kImageLibrary) != 0 ? 1 : 0;
    own->itsLibrary = libraryFlag && gLibLink != nullptr && libIndex >= 0 && libIndex < 30 ? gLibLink[libIndex] : nullptr;
    libraryFlag = own->itsLibrary != nullptr ? 1 : 0;
    LinkModVocab();
    AllocateNodes();
    if (libraryFlag)
        CheckChangedVocab(own);
}

void CHBlock::ReadKorvanDataFile(CWorkSht* ws, CKorvanFile* file, CResFile* resFile) {
    DepthGuard depth;
    CBlock::ReadKorvanDataFile(ws, file, resFile);
    ReadPrivateType(file);
    if (ReadRecordTag(file) != kTagWorksheet)
        FailDamagedRecord();
    CWorkSht* inner = NewInnerWorkSht(ws);
    hWorkSht = inner;
    inner->ReadKorvanDataFile(file, resFile, nullptr, nullptr);
    MakeConTextList();
    // The contents' wires were made before the list existed: join each connector to its
    // text now, so a block read has the same shared slots as the block that was written.
    for (int16_t k = 0; k < numCons; ++k) LinkHConnectorNodes(k);
    objKind = kObjHBlock;
}

void InstallHBlocks() {
    gHBlockPlacer = PlaceHBlock;
    ObjectRecordMaker current = CurrentObjectRecordMaker();
    if (current != MakeForRecord) {
        sNextMaker = current;
        SetObjectRecordMaker(MakeForRecord);
    }
    if (gScrapBlockMaker != MakeForScrap) {
        sNextScrapMaker = gScrapBlockMaker;
        gScrapBlockMaker = MakeForScrap;
    }
}
