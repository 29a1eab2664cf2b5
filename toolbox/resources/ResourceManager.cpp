// toolbox/resources/ResourceManager.cpp
#include "toolbox/resources/ResourceManager.h"

#include <cstring>

#include "toolbox/memory/Memory.h"
#include "toolbox/resources/ResourceByteSwap.h"
#include "toolbox/resources/Resources.h"

namespace resmgr {

// The one State is built on the first call, so using it doesn't depend on the order in which
// static objects are set up. A resource handle is linked twice, from its entry and from homes:
// LoadEntry sets both links, Locate trusts a handle only when both agree, and Unhome removes both.
State& S() {
    static State state;
    return state;
}

OSErr SetError(OSErr err) {
    S().error = err;
    return err;
}

bool StillOurs(Handle h) {
    return IsValidHandle(h) && (HGetState(h) & kHandleResourceBit);
}


// The pointer is good only until the file is closed, when the chain destroys the ResFile.
ResFile* FileOf(int16_t refNum) {
    State& s = S();
    for (const auto& f : s.chain)
        if (f->refNum == refNum) return f.get();
    return nullptr;
}

ResFile* CurrentFile() {
    return S().current == 0 ? nullptr : FileOf(S().current);
}

// Walks down from the current file and leaves out those opened after it: with 1024, 1025 and 1026
// in the chain and 1025 current, the answer is 1025, 1024. Without a current file it is empty.
std::vector<ResFile*> SearchOrder() {
    State& s = S();
    std::vector<ResFile*> order;
    size_t i = s.chain.size();
    while (i > 0 && s.chain[i - 1]->refNum != s.current) --i;
    for (; i > 0; --i) order.push_back(s.chain[i - 1].get());
    return order;
}

bool Locate(Handle h, Home* home) {
    if (h == nullptr) return false;
    auto it = S().homes.find(h);
    // The entry must name the same handle; a link in homes alone is not enough.
    if (it == S().homes.end() || it->second.entry->handle != h) return false;
    if (!StillOurs(h)) {
        // The caller disposed of this handle, so both links are dropped and the entry can be
        // loaded afresh.
        it->second.entry->handle = nullptr;
        S().homes.erase(it);
        return false;
    }
    *home = it->second;
    return true;
}

void Unhome(ResEntry& entry) {
    if (entry.handle == nullptr) return;
    S().homes.erase(entry.handle);
    // The bit is cleared only on a handle that is still ours, as the entry's may have been
    // disposed of.
    if (StillOurs(entry.handle)) HClrRBit(entry.handle);
    entry.handle = nullptr;
}

bool CanChange(const ResFile& file) {
    return file.writable && !(file.attrs & mapReadOnly);
}

namespace {

// The stored bytes of an entry: those taken by WriteResource, else those of the file.
bool StoredData(const ResFile& file, const ResEntry& entry, const uint8_t** data, uint32_t* size) {
    // Written bytes are newer than the image and win even when there are none of them, giving a
    // size of 0. The pointer lasts only as long as the vector behind it is unchanged.
    if (entry.hasWritten) {
        *data = entry.written.data();
        *size = static_cast<uint32_t>(entry.written.size());
        return true;
    }
    if (entry.hasDiskData && !entry.diskDamaged) {
        *data = file.image.data() + entry.diskOffset;
        *size = entry.diskSize;
        return true;
    }
    return false;
}

}  // namespace

Handle LoadEntry(ResFile& file, ResEntry& entry, bool load) {
    State& s = S();
    // A handle the caller disposed of behind our back is forgotten, never touched.
    if (entry.handle != nullptr && !StillOurs(entry.handle)) {
        s.homes.erase(entry.handle);
        entry.handle = nullptr;
    }
    Handle h = entry.handle;
    // A handle whose master pointer is null is empty or purged and goes on to be filled below.
    if (h != nullptr && *h != nullptr) return h;     // loaded

    // Damage in the file no longer matters once WriteResource has supplied new bytes.
    if (entry.diskDamaged && !entry.hasWritten) {
        SetError(mapReadErr);
        return nullptr;
    }
    if (!load) {
        if (h == nullptr) {
            h = NewEmptyHandle();
            if (h == nullptr) {
                SetError(memFullErr);
                return nullptr;
            }
            HSetRBit(h);
            entry.handle = h;
            // The empty handle is registered like a full one, so a later load fills this same
            // handle and the caller's copy stays good.
            s.homes[h] = Home{&file, &entry};
        }
        return h;
    }

    const uint8_t* data = nullptr;
    uint32_t size = 0;
    if (!StoredData(file, entry, &data, &size)) {
        // A resource added since the file was written: its handle is all there is (empty
        // when it holds nothing, or when it was purged, as on the Macintosh).
        if (h != nullptr) return h;
        SetError(resNotFound);
        return nullptr;
    }
    // A larger size would turn negative in the int32_t passed to Convert.
    if (size > 0x7FFFFFFFu) {
        SetError(memFullErr);
        return nullptr;
    }
    if (h == nullptr) {
        h = NewHandle(static_cast<Size>(size));
        if (h == nullptr) {
            SetError(memFullErr);
            return nullptr;
        }
    } else {
        // Refilling keeps the handle the caller already holds, and only its block is new.
        ReallocateHandle(h, static_cast<Size>(size));
        if (MemError() != noErr || (*h == nullptr && size > 0)) {
            SetError(memFullErr);
            return nullptr;
        }
    }
    if (size > 0) std::memcpy(*h, data, size);
    // Records whether these bytes were converted, since swapping may have another value by the
    // time DataForWrite needs to know.
    entry.nativeInMemory = s.swapping;
    if (s.swapping) {
        const SignedByte state = HGetState(h);
        // Convert works through a plain pointer, so the block must not move meanwhile; the earlier
        // state is put back afterwards.
        HLock(h);
        resswap::Convert(entry.type, resswap::Direction::kToMemory,
                         reinterpret_cast<uint8_t*>(*h), static_cast<int32_t>(size));
        HSetState(h, state);
    }
    HSetRBit(h);
    if (entry.attrs & resLocked) HLock(h);
    if (entry.attrs & resPurgeable) HPurge(h);
    entry.handle = h;
    s.homes[h] = Home{&file, &entry};
    return h;
}

std::vector<uint8_t> DataForWrite(const ResFile& file, const ResEntry& entry) {
    // The handle's bytes count only when the resource is marked changed or nothing is stored for
    // it. An edit without resChanged is therefore not written, and a purged handle falls back to
    // the stored bytes.
    const bool fromHandle = entry.handle != nullptr && StillOurs(entry.handle) &&
                            *entry.handle != nullptr &&
                            ((entry.attrs & resChanged) || (!entry.hasWritten && !entry.hasDiskData));
    if (fromHandle) {
        const Size size = GetHandleSize(entry.handle);
        std::vector<uint8_t> out(reinterpret_cast<const uint8_t*>(*entry.handle),
                                 reinterpret_cast<const uint8_t*>(*entry.handle) + size);
        // The copy is converted, so the handle stays in memory order.
        if (entry.nativeInMemory)
            resswap::Convert(entry.type, resswap::Direction::kToFile, out.data(), size);
        return out;
    }
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    if (StoredData(file, entry, &data, &size)) return std::vector<uint8_t>(data, data + size);
    return {};
}

}  // namespace resmgr
