// model/blocks/WorkShtImage.cpp
// A whole worksheet packed into one handle (the contents of a hierarchical block type,
// or a selection made into one) and expanded back into an empty worksheet. It lives
// with the blocks because it names the libraries their block types come from.
#include "model/blocks/WorkShtImage.h"

#include <cstring>
#include <vector>

#include "framework/core/AppHooks.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/Failure.h"
#include "model/blocks/SwapWKST.h"
#include "model/libraries/CLibsHandler.h"
#include "model/libraries/OpenLibraries.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "model/worksheet/RecordFile.h"
#include "shell/ScrapReader.h"
#include "shell/ScrapItems.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

namespace {
constexpr int32_t kEntries = 30;
constexpr int32_t kOldEntries = 20;              // images before version 2501
constexpr int32_t kEntrySize = 518;
constexpr int32_t kOldEntrySize = 70;            // images before version 2804
constexpr int32_t kTableSize = kEntries * kEntrySize;   // 15,540
constexpr int16_t kManyEntriesVersion = 2501;
constexpr int16_t kLongNamesVersion = 2804;
constexpr int32_t kWorkShtImageMsgTooOld = 300 * 65536 + 184;

CLibrary* sLinks[kModelLibraries];

// One 518-byte entry: the volume reference, the volume name, the directory id and the
// file name, each name in a 256-byte field (this machine's order).
void WriteEntry(const fileGet& e, uint8_t* out) {
    std::memcpy(out + 0, &e.vRefNum, 2);                      //   0
    std::memcpy(out + 2, e.volName, e.volName[0] + 1u);       //   2
    std::memcpy(out + 258, &e.dirID, 4);                      // 258
    std::memcpy(out + 262, e.fileName, e.fileName[0] + 1u);   // 262
}
void ReadEntry(const uint8_t* in, fileGet* e) {
    std::memcpy(&e->vRefNum, in + 0, 2);                      //   0
    std::memcpy(e->volName, in + 2, in[2] + 1u);              //   2
    std::memcpy(&e->dirID, in + 258, 4);                      // 258
    std::memcpy(e->fileName, in + 262, in[262] + 1u);         // 262
}
// A 70-byte entry of older images: the same fields with 32-byte names.
void ReadOldEntry(const uint8_t* in, fileGet* e) {
    std::memcpy(&e->vRefNum, in + 0, 2);                      //  0
    uint8_t n = in[2] < 32 ? in[2] : 31;                      //  2
    e->volName[0] = n;
    std::memcpy(e->volName + 1, in + 3, n);
    std::memcpy(&e->dirID, in + 34, 4);                       // 34
    n = in[38] < 32 ? in[38] : 31;                            // 38
    e->fileName[0] = n;
    std::memcpy(e->fileName + 1, in + 39, n);
}

// What the worksheet's objects and wires take, for sizing the image.
int32_t WorksheetSize(CWorkSht* ws) {
    int64_t size = 0;
    for (int32_t i = 1; i <= ws->objects->GetNumItems(); ++i)
        if (CWorkShtObj* obj = static_cast<CWorkShtObj*>(ws->objects->NthItem(i)))
            size += obj->GetSize(false);
    for (int32_t i = 1; i <= ws->nets->GetNumItems(); ++i)
        if (CNetList* net = static_cast<CNetList*>(ws->nets->NthItem(i)))
            size += 20 * net->GetNumItems();
    return size > 0x20000000 ? 0x20000000 : static_cast<int32_t>(size);
}
}  // namespace

CLibrary** ImageLibLink() { return sLinks; }

Handle CWorkSht::GetWorkShtHandle() {
    std::vector<fileGet> table(kEntries, fileGet{});
    const int32_t estimate = WorksheetSize(this);
    TheAppHooks().RequestMemory(true);
    Handle image = NewHandle(2 * estimate + 4);
    TheAppHooks().RequestMemory(false);
    if (image == nullptr)
        Failure(memFullErr, 0);
    SetHandleSize(image, estimate + kImageSlack);
    gScrapHandle = image;
    gScrapOffset = 0;
    TRY {
        const uint32_t word = kIntelFormBit | kImageVersion;
        const uint8_t bytes[4] = {static_cast<uint8_t>(word >> 24), static_cast<uint8_t>(word >> 16),
                                  static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
        PutInScrap(0, 4, bytes, false);
        if (gLibsHandler != nullptr)
            gLibsHandler->GetUsedLibsList(this, false, table.data(), false, false);
        std::vector<uint8_t> stored(kTableSize, 0);
        for (int32_t i = 0; i < kEntries; ++i)
            WriteEntry(table[static_cast<size_t>(i)], stored.data() + i * kEntrySize);
        PutInScrap('LIBS', kTableSize, stored.data(), true);
        CopyCmd(false, false);
        FailMemError();
    } CATCH {
        gScrapHandle = nullptr;
        DisposeHandle(image);
    } ENDTRY
    SetHandleSize(image, gScrapOffset);
    gScrapHandle = nullptr;
    gScrapOffset = 0;
    return image;
}

void CWorkSht::ExpandWKST(Handle image, Boolean keepIndexes) {
    for (CLibrary*& link : sLinks) link = nullptr;
    gLibLink = sLinks;
    FailNILRes(image);
    if (*image == nullptr)
        LoadResource(image);
    FailNILRes(*image);
    if (GetHandleSize(image) < 4)
        Failure(kSilentCancel, kScrapDamagedMessage);
    uint32_t word = ImageVersionWord(image);
    if ((word & kIntelFormBit) == 0)
        swapWKST(kToIntelForm, image);
    word = ImageVersionWord(image);
    const int16_t version = static_cast<int16_t>(word & 0x7FFF);
    if (version < kOldestImageVersion)
        Failure(kSilentCancel, kWorkShtImageMsgTooOld);

    SignedByte state = HGetState(image);
    HNoPurge(image);
    MoveHHi(image);
    HLock(image);
    gScrapHandle = image;
    gScrapOffset = 4;
    TRY {
        gReadVersionNum = version;
        if (ScrapLong() != 'LIBS')
            Failure(kSilentCancel, 0);
        const int32_t count = version < kManyEntriesVersion ? kOldEntries : kEntries;
        const int32_t entrySize = version < kLongNamesVersion ? kOldEntrySize : kEntrySize;
        const int32_t length = ScrapLong();
        if (length < 0 || length > kTableSize)
            Failure(kSilentCancel, kScrapDamagedMessage);
        std::vector<uint8_t> stored(kTableSize, 0);
        ScrapBytes(stored.data(), length);
        for (int32_t i = 0; i < count; ++i) {
            fileGet entry = {};
            if (entrySize == kEntrySize)
                ReadEntry(stored.data() + i * kEntrySize, &entry);
            else
                ReadOldEntry(stored.data() + i * kOldEntrySize, &entry);
            if (gLibsHandler != nullptr)
                sLinks[i] = gLibsHandler->OpenLibrary(&entry, nullptr, nullptr, true);
        }
        if (ScrapLong() != 'WKST')
            Failure(kSilentCancel, 0);
        PasteCmd(nullptr, nullptr, keepIndexes);
    } CATCH {
        gScrapHandle = nullptr;
        gScrapOffset = 0;
        HSetState(image, state);
    } ENDTRY
    gScrapHandle = nullptr;
    gScrapOffset = 0;
    HSetState(image, state);
}
