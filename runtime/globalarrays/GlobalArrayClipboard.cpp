// runtime/globalarrays/GlobalArrayClipboard.cpp
#include "runtime/globalarrays/GlobalArrayClipboard.h"

#include <cstring>
#include <vector>

#include "framework/core/Failure.h"
#include "framework/text/CClipboard.h"
#include "model/globalarrays/GAError.h"
#include "model/globalarrays/KvDB.h"
#include "shell/ScrapItems.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/scrap/Scrap.h"

namespace {

// Copies one global array to the clipboard as a header, a descriptor and the bytes of its cells.
// When no scrap is being built, GAClipboard makes one, frames the array with a version, an empty
// library table and the worksheet marks, and hands it over as 'KV3B'. When gScrapHandle is set
// already, it adds the array's items and leaves the handle to whoever made it. gScrapHandle and
// gScrapOffset are shared with PutInScrap, so they must be set before the first item.
constexpr int32_t kScrapVersion = 2805;
constexpr int32_t kLibraryTableSize = 15540;   // 30 library entries of 518 bytes, all empty
// The library table, the header and the descriptor: 15540 + 28 + 56 = 15624. The version's 4 bytes
// come on top, within the room that doubling the size gives.
constexpr int32_t kScrapOverhead = 15624;
constexpr int32_t kDBSLength = 28, kDBALength = 56;
constexpr int32_t kDBSCountOne = 1;

// The 56-byte '*DBA' descriptor of the array alone: type, rows, columns, the in-use,
// non-saving and initialising bytes and the name; the rest (keep across runs, the
// initial value, the data marker) 0.
std::vector<uint8_t> Descriptor(const KvDBArray& a) {
    // Zeroed first, so the bytes not set below go out as 0 and not as chance contents.
    std::vector<uint8_t> d(kDBALength, 0);
    std::memcpy(d.data() + 0, &a.type, 4);
    std::memcpy(d.data() + 4, &a.rows, 4);
    std::memcpy(d.data() + 8, &a.columns, 4);
    d[12] = a.inUse;
    d[13] = a.nonSaving;
    d[14] = a.initMode;
    // From offset 36 there are 20 bytes left, so the name field must not grow beyond that.
    std::memcpy(d.data() + 36, a.name, sizeof a.name);
    return d;
}

void PutOnClipboard(Handle data) {
    if (gClipboard != nullptr) {
        gClipboard->EmptyGlobalScrap();
        gClipboard->PutGlobalScrap('KV3B', data);
        return;
    }
    ZeroScrap();
    // PutScrap gets a plain pointer into the block, which must not move during the call.
    HLock(data);
    const OSErr err = PutScrap(GetHandleSize(data), 'KV3B', *data);
    HUnlock(data);
    // Raised after the unlock, since a failure leaves the function here.
    FailOSErr(err);
}

}  // namespace

void GAClipboard(int32_t index) {
    KvDB* database = ActiveKvDB();
    if (database == nullptr) return;
    const KvDBArray* a = KvDBSlot(database, index);
    if (a == nullptr) {
        GAError(kErrGABadIndex, "GAClipBoard", nullptr, index);
        return;
    }
    // An array without storage or rows counts 0 bytes; its descriptor still goes out, without
    // cells after it.
    const int64_t cells = a->storage != nullptr && a->rows > 0 ? KvDBArrayBytes(*a) : 0;
    // Taken before the handle is made, because gScrapHandle is no longer null afterwards.
    const bool alone = gScrapHandle == nullptr;
    if (alone) {
        gScrapHandle = NewHandle(static_cast<Size>((cells + kScrapOverhead) * 2));
        FailNIL(gScrapHandle);
        gScrapOffset = 0;
    }
    TRY {
        if (alone) {
            PutInScrap(0, sizeof kScrapVersion, &kScrapVersion, false);
            const std::vector<uint8_t> libraries(kLibraryTableSize, 0);
            PutInScrap('LIBS', kLibraryTableSize, libraries.data(), true);
            PutInScrap('WKST', 0, nullptr, false);
        }
        uint8_t header[kDBSLength] = {};
        std::memcpy(header, &kDBSCountOne, 4);
        PutInScrap('*DBS', kDBSLength, header, true);
        const std::vector<uint8_t> descriptor = Descriptor(*a);
        PutInScrap('*DBA', kDBALength, descriptor.data(), true);
        if (cells > 0) {
            // Adding to the scrap may move memory, so the storage is locked while its pointer is
            // in use.
            HLock(a->storage);
            PutInScrap(0, static_cast<int32_t>(cells), *a->storage, false);
            HUnlock(a->storage);
        }
        if (alone) {
            PutInScrap('ENDW', 0, nullptr, false);
            // Cuts the generous first size down to the bytes written, as PutOnClipboard takes the
            // handle's whole size.
            SetHandleSize(gScrapHandle, gScrapOffset);
            PutOnClipboard(gScrapHandle);
        }
    } CATCH {
        if (alone) {
            // After a failure, a scrap made here is disposed of and the globals reset, or the next
            // call would take it for one being built. A caller's scrap is left alone.
            DisposeHandle(gScrapHandle);
            gScrapHandle = nullptr;
            gScrapOffset = 0;
        }
    } ENDTRY
    if (alone) {
        DisposeHandle(gScrapHandle);
        gScrapHandle = nullptr;
        gScrapOffset = 0;
    }
}
