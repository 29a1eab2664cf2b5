// machine/Translator.cpp
#include "machine/Translator.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "machine/GuestCodeRead.h"
#include "machine/PerfMap.h"
#include "machine/TranslatorUnit.h"

namespace machine {

using namespace translation;

// Compares each kept stretch with the guest memory as it is now and gives up at the first stretch
// that differs, so true means that no byte the unit was made from has changed.
GUEST_CODE_READ bool Unit::SameCode() const {
    // Whole words for a short stretch, where a call of memcmp costs more than the compare;
    // memcmp's wide compares for a long one.
    for (const auto& [addr, bytes] : stretches_) {
        const uint8_t* code = TranslatorHost(addr);
        const size_t n = bytes.size();
        if (n >= 64) {
            if (!SameGuestCode(code, bytes.data(), n)) return false;
            continue;
        }
        // Differences are gathered with OR and tested once at the end, so the loops need no branch
        // per word. A stretch of 13 bytes takes one 8-byte word, then five single bytes.
        uint64_t diff = 0;
        size_t k = 0;
        for (; k + 8 <= n; k += 8) {
            // Copied out because a stretch may start at an address that is not a multiple of 8.
            uint64_t a, b;
            std::memcpy(&a, code + k, 8);
            std::memcpy(&b, bytes.data() + k, 8);
            diff |= a ^ b;
        }
        for (; k < n; ++k) diff |= code[k] ^ bytes[k];
        if (diff != 0) return false;
    }
    return true;
}

// Sorting lets each span be held against the last stretch alone. Spans (0x10, 0x13), (0x12, 0x15)
// and (0x15, 0x17) end as one stretch of 7 bytes at 0x10.
void Unit::KeepStretches(std::vector<std::pair<uint32_t, uint32_t>> spans) {
    std::sort(spans.begin(), spans.end());
    for (const auto& [from, to] : spans) {
        if (!stretches_.empty()) {
            auto& last = stretches_.back();
            const uint32_t lastEnd = last.first + static_cast<uint32_t>(last.second.size());
            // Equality joins spans that merely touch; one lying wholly inside the last stretch
            // adds nothing.
            if (from <= lastEnd) {
                if (to > lastEnd) {
                    // Resizing may move the buffer, so data() is taken only afterwards; `lastEnd`
                    // still holds the old end, where the new bytes go.
                    last.second.resize(last.second.size() + (to - lastEnd));
                    CopyGuestCode(last.second.data() + (lastEnd - last.first), TranslatorHost(lastEnd), to - lastEnd);
                }
                continue;
            }
        }
        std::vector<uint8_t> bytes(to - from);
        CopyGuestCode(bytes.data(), TranslatorHost(from), bytes.size());
        stretches_.emplace_back(from, std::move(bytes));
    }
}

std::unique_ptr<Unit> Translate(uint32_t entry, const GuestBounds& bounds, HostCodeSpace& space) {
    std::vector<Ins> ins = Discover(entry, bounds);
    if (ins.empty()) return nullptr;
    ResolveCompiled(ins, bounds);
    Liveness(ins);
    std::vector<bool> ofLive = SplitLiveness(ins);
    Frames(ins);
    const std::vector<KeptLoop> loops = KeptLoops(ins);
    Emitter emitter(bounds, ins, loops, std::move(ofLive));
    auto unit = std::make_unique<Unit>();
    const std::vector<uint8_t> bytes = emitter.Emit();
    unit->code_ = space.Place(bytes);
    // Null also where the code space gives no place for the bytes, not only where nothing was
    // discovered.
    if (!unit->code_) return nullptr;
    NoteTranslatedUnit(unit->code_, bytes.size(), entry);
    unit->body_ = emitter.Body();
    unit->fromRun_ = emitter.FromRun();
    unit->entry_ = entry;
    unit->readsFlags_ = ins[0].liveIn;
    // The guest bytes, joined into stretches, kept to be compared in later epochs.
    std::vector<std::pair<uint32_t, uint32_t>> spans;
    for (const Ins& i : ins) {
        // Such an instruction is left to the interpreter, so its bytes are neither compared later
        // nor counted.
        if (i.form == Form::Interpret) continue;
        spans.emplace_back(i.addr, i.addr + i.len);
        unit->instructions_ += i.count;
    }
    unit->KeepStretches(std::move(spans));
    return unit;
}

}  // namespace machine
