// machine/TranslatorCalls.cpp
// Calls in translated code: calls through a register or memory, the fast forms of system
// functions reached through the trampoline, calls compiled in place with their ordinary
// ways, and the link lookup that goes on in another unit.
#include "machine/TranslatorUnit.h"

#include <cstddef>
#include <optional>
#include <utility>

namespace machine::translation {

// Looks the guest address in ECX up in the link table; when it names a unit good in this
// epoch, jumps into that unit's body (the guest flags are in the state record by then).
// Otherwise falls through with every register but RAX and RDX as it was.
void Emitter::LinkLookup(size_t* hostJump) {
    // No unit starts at the host-call stretch's first address, where every outermost call
    // returns to the host: such a return leaves at once.
    size_t host = 0;
    if (b_.hostSpan != 0) {
        a_.B({0x81, 0xF9});                      // cmp ecx, hostLo
        a_.D32(b_.hostLo);
        host = a_.Jcc32(kCcE);
    }
    a_.B({0x89, 0xC8});                          // mov eax, ecx
    a_.B({0x69, 0xC0});                          // imul eax, eax, multiplier
    a_.D32(0x9E3779B1u);
    a_.B({0xC1, 0xE8, static_cast<uint8_t>(32 - kLinkBits)});   // shr eax, 32 - bits
    a_.B({0xC1, 0xE0, 0x05});                    // shl eax, 5 (entries of 32 bytes)
    a_.B({0x48, 0x03, 0x87});                    // add rax, [rdi + links]
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, links)));
    a_.B({0x3B, 0x08});                          // cmp ecx, [rax]
    const size_t miss1 = a_.Jcc32(kCcNE);
    a_.B({0x48, 0x8B, 0x97});                    // mov rdx, [rdi + epoch]; mov rdx, [rdx]
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, epoch)));
    a_.B({0x48, 0x8B, 0x12});
    a_.B({0x48, 0x3B, 0x50, 0x08});              // cmp rdx, [rax + 8]
    const size_t miss2 = a_.Jcc32(kCcNE);
    a_.B({0x48, 0x8B, 0x50, 0x18});              // mov rdx, [rax + 24]; mov [rdi + unit], rdx
    a_.B({0x48, 0x89, 0x97});
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, unit)));
    a_.B({0x48, 0x8B, 0x50, 0x10});              // mov rdx, [rax + 16]
    BeforeLink();
    a_.B({0xFF, 0xE2});                          // jmp rdx
    a_.Bind(miss1, a_.Size());
    a_.Bind(miss2, a_.Size());
    if (b_.hostSpan == 0) return;
    if (hostJump != nullptr)
        *hostJump = host;
    else
        a_.Bind(host, a_.Size());
}

// The return address is pushed and the target is in ECX. A call that reaches a host
// function runs it from here and goes on at `after`: with an empty x87 stack any host
// function, through a fast form of the system function the trampoline names (see
// FastForm) where it has one; with reals on the x87 stack (`held`) only a fast form. Any
// other call leaves the unit for its target.
void Emitter::CallTarget(const Ins& i, uint32_t after) {
    if (i.ends) {
        Exit(UnitExit::Continue, 0, i.depthIn, true);
        return;
    }
    StoreFlags();
    Count();
    const int held = i.depthIn;
    const int results = i.resultDepth - held;
    // Between a push left out and its pop (see PlanDeferredPushes): every way but a direct
    // form's makes the push first, and the short ways, which may look at it, are not tried.
    const size_t k = static_cast<size_t>(&i - ins_.data());
    const bool deferred = !ordinaryOnly_ && loop_ == nullptr && k < deferredCall_.size() && deferredCall_[k];
    // The ordinary way of the short way's call made in place (see QuickRecord), taken where
    // the record was not armed: the short way alone, else the call leaves the unit for the
    // machine, which makes it the whole way. The function has no other fast form, and the
    // record's way would find the record as the call in place found it.
    const bool shortWayOnly = ordinaryOnly_ && i.compiled && i.call.recorded && held == 0;
    std::vector<size_t> done, ordinary, toTrampoline;
    if (b_.trampoline != 0) {
        a_.B({0x81, 0xF9});           // cmp ecx, trampoline; jne: the ordinary way
        a_.D32(b_.trampoline);
        ordinary.push_back(a_.Jcc32(kCcNE));
        FindForm(toTrampoline);
        if (shortWayOnly) {
            if (results == 0 && !deferred) Quick(done, false);
        } else {
            if (results == 0) ReadInPlace(done);
            if (results == 0) Skip(done);
            if (results == 0 && held == 0 && !deferred) Quick(done);
            a_.B({0x48, 0x83, 0x3A, 0x00});   // cmp qword [rdx + call], 0; je: the ordinary way
            static_assert(offsetof(FastForm, call) == 0);
            toTrampoline.push_back(a_.Jcc32(kCcE));
            DirectCall(i, after, done, toTrampoline);
        }
    }
    for (const size_t j : toTrampoline) a_.Bind(j, a_.Size());
    if (b_.trampoline != 0) {
        a_.B(0xB9);                   // mov ecx, trampoline
        a_.D32(b_.trampoline);
    }
    for (const size_t j : ordinary) a_.Bind(j, a_.Size());
    if (deferred) MakeDeferredPushCall(i);
    if (held != 0 || shortWayOnly) {
        // Only a fast form goes on in the unit: the call leaves, with the reals held.
        Stub& s = NewStub(UnitExit::Continue, 0, held);
        s.nextInEcx = true;
        s.jumps.push_back(a_.Jmp32());
        for (const size_t j : done) a_.Bind(j, a_.Size());
        return;
    }
    a_.B({0x8D, 0x91});            // lea edx, [rcx - hostLo]; cmp edx, hostSpan; jae: not a host call
    a_.D32(0u - b_.hostLo);
    a_.B({0x81, 0xFA});
    a_.D32(b_.hostSpan);
    Stub& s = NewStub(UnitExit::Continue, 0, i.depthIn);
    s.nextInEcx = true;
    s.jumps.push_back(a_.Jcc32(0x3));
    SetAfter(after, results, 0);
    StoreGuest();
    // push rdi (the host stack 16-byte aligned at the call); call [rdi + hostCall]; pop rdi
    a_.B({0x57, 0xFF, 0x97});
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, hostCall)));
    a_.B(0x5F);
    static_assert(kLeaveUnit == 1);
    a_.B({0x89, 0xC1, 0x8D, 0x50, 0xFF});   // mov ecx, eax; lea edx, [rax - kLeaveUnit]
    LoadGuest();
    a_.B({0x8B, 0x87});               // mov eax, [rdi + hostCount]; add rbx, rax
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, hostCount)));
    a_.B({0x48, 0x01, 0xC3});
    // The function left the guest flags in the record.
    fHost_ = false;
    fMem_ = true;
    a_.B({0xE3, 0x05});               // jrcxz over the jump: 0 goes on here
    toExit_.push_back(a_.Jmp32());
    for (int k = results; k-- > 0;) {
        a_.B({0xDB, 0xAF});           // fld tword [rdi + spill + 16k]
        a_.D32(static_cast<uint32_t>(offsetof(UnitState, spill) + 16 * k));
    }
    for (const size_t j : done) a_.Bind(j, a_.Size());
    if (recordedOpen_) {
        recorded_.back().done = a_.Size();
        recordedOpen_ = false;
    }
}

// Where the host function goes on: `next` (the target), `after`, the result's reals and
// the reals held over the call.
void Emitter::SetAfter(uint32_t after, int results, int held) {
    a_.B({0x89, 0x8F});               // mov [rdi + next], ecx
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, next)));
    a_.B({0xC7, 0x87});               // mov dword [rdi + after], after
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, after)));
    a_.D32(after);
    a_.B({0xC7, 0x87});               // mov dword [rdi + afterDepth], the result's reals
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, afterDepth)));
    a_.D32(static_cast<uint32_t>(results));
    if (held == 0) return;
    a_.B({0xC7, 0x87});               // mov dword [rdi + held], held
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, held)));
    a_.D32(static_cast<uint32_t>(held));
}

// The fast form of the function the trampoline's field (the guest EAX) names, into RDX;
// where the field lies outside the arena or names no host function, a jump into `no`.
void Emitter::FindForm(std::vector<size_t>& no) {
    a_.B({0x44, 0x89, 0xC0});                    // mov eax, r8d
    a_.B({0x8D, 0x90});                          // lea edx, [rax - lo]; cmp edx, span - 4; ja no
    a_.D32(0u - b_.lo);
    a_.B({0x81, 0xFA});
    a_.D32(b_.span - 4);
    no.push_back(a_.Jcc32(kCcA));
    a_.B({0x8B, 0x00});                          // mov eax, [rax]: the function's host-call address
    a_.B(0x2D);                                  // sub eax, hostLo
    a_.D32(b_.hostLo);
    a_.B({0x48, 0x8B, 0x97});                    // mov rdx, [rdi + formBytes]; cmp eax, [rdx]; jae no
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, formBytes)));
    a_.B({0x3B, 0x02});
    no.push_back(a_.Jcc32(0x3));
    a_.B({0xA8, 0x07});                          // test al, 7; jnz no
    no.push_back(a_.Jcc32(kCcNE));
    a_.B({0x48, 0x8B, 0x97});                    // mov rdx, [rdi + forms]; mov rdx, [rdx]
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, forms)));
    a_.B({0x48, 0x8B, 0x12});
    a_.B({0x48, 0x8D, 0x14, 0xC2});              // lea rdx, [rdx + rax*8]: the entry
}

// The trampoline's words, as it keeps them: the caller's ESI, EDI and return address. ECX.
void Emitter::KeepForTrampoline() {
    a_.B({0x48, 0x8B, 0x87});                    // mov rax, [rdi + kept]; mov [rax], r14d
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, kept)));
    a_.B({0x44, 0x89, 0x30});
    a_.B({0x48, 0x8B, 0x87});                    // mov rax, [rdi + kept + 8]; mov [rax], r15d
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, kept) + 8));
    a_.B({0x44, 0x89, 0x38});
    a_.B({0x41, 0x8B, 0x0C, 0x24});              // mov ecx, [r12]
    a_.B({0x48, 0x8B, 0x87});                    // mov rax, [rdi + kept + 16]; mov [rax], ecx
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, kept) + 16));
    a_.B({0x89, 0x08});
}

// Whether the return address and the `bytes` (the dword at [rdx + field]) of arguments above
// it lie in the arena, as the ordinary way needs them (it pops the one and checks the
// others): else a jump to `no`. EAX.
void Emitter::ArgumentsInArena(uint8_t field, std::vector<size_t>& no) {
    a_.B({0x44, 0x89, 0xE0});                    // mov eax, r12d; sub eax, lo; cmp eax, span; ja no
    a_.B(0x2D);
    a_.D32(b_.lo);
    a_.B(0x3D);
    a_.D32(b_.span);
    no.push_back(a_.Jcc32(kCcA));
    a_.B({0x03, 0x42, field});                   // add eax, [rdx + field]; jc no; add eax, 4; jc no
    no.push_back(a_.Jcc32(0x2));
    a_.B({0x83, 0xC0, 0x04});
    no.push_back(a_.Jcc32(0x2));
    a_.B(0x3D);                                  // cmp eax, span; ja no
    a_.D32(b_.span);
    no.push_back(a_.Jcc32(kCcA));
}

// The guest returns past the call as from the trampoline: the return address popped, the
// call, the function and the return counted, the flags and x87 condition bits as a host
// call gives them back.
void Emitter::ReturnAsFromHost() {
    const auto word = [this](uint64_t w) { a_.B({static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)}); };
    a_.B({0x66, 0x81, 0xA7});                    // and word [rdi + flags], CF PF ZF SF OF
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, flags)));
    word(RecordFlags(0x8C5));
    a_.B({0x66, 0x81, 0x8F});                    // or word [rdi + flags], bit 1
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, flags)));
    word(RecordFlags(0x02));
    a_.B({0x66, 0x81, 0xA7});                    // and word [rdi + status], C0 C1 C2 C3
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, status)));
    a_.B({0x00, 0x47});
    a_.B({0x41, 0x83, 0xC4, 0x04});              // add r12d, 4
    a_.B({0x48, 0x83, 0xC3, 0x03});              // add rbx, 3
}

// A function that does nothing while its two flags are clear, when they are: the call is
// over at once with what the ordinary way would leave. Else it falls through, RDX kept.
void Emitter::Skip(std::vector<size_t>& done) {
    std::vector<size_t> no;
    a_.B({0x83, 0x7A, static_cast<uint8_t>(offsetof(FastForm, skipBytes)), 0x00});   // cmp dword [rdx + skipBytes], 0; je no
    no.push_back(a_.Jcc32(kCcE));
    a_.B({0x48, 0x8B, 0x42, static_cast<uint8_t>(offsetof(FastForm, word))});   // mov rax, [rdx + word]; cmp dword [rax], 0; jne no
    a_.B({0x83, 0x38, 0x00});
    no.push_back(a_.Jcc32(kCcNE));
    a_.B({0x48, 0x8B, 0x42, static_cast<uint8_t>(offsetof(FastForm, byte))});   // mov rax, [rdx + byte]; cmp byte [rax], 0; jne no
    a_.B({0x80, 0x38, 0x00});
    no.push_back(a_.Jcc32(kCcNE));
    ArgumentsInArena(static_cast<uint8_t>(offsetof(FastForm, skipBytes)), no);
    // cmp byte [rdx + skipSetsEax], 0; cmovne r8d, [rdx + skipEax]: the result it gives then
    a_.B({0x80, 0x7A, static_cast<uint8_t>(offsetof(FastForm, skipSetsEax)), 0x00});
    a_.B({0x44, 0x0F, 0x45, 0x42, static_cast<uint8_t>(offsetof(FastForm, skipEax))});
    KeepForTrampoline();
    ReturnAsFromHost();
    done.push_back(a_.Jmp32());
    for (const size_t j : no) a_.Bind(j, a_.Size());
}

// A call compiled in place (see ResolveCompiled), its arguments pushed and the room for
// them and the return address found by the check at the run's first push: where the
// guessed register and both fields are as the unit was made and the ordinary way would
// accept the arguments, the call is over with the effects the ordinary way leaves (the
// host's return address that the trampoline's call of the function leaves below ESP, the
// trampoline's words, the result in EAX, three more instructions counted) and the unit
// goes on with the registers and ESP in place. For a
// gated function both switches must be clear; a result read in place is read here; an
// integrator step is computed here (see StepOperands). Anything else jumps into `ordinary`.
// RAX, RCX (and for a step RDX, XMM0 to XMM2).
void Emitter::CompiledInPlace(const Ins& i, uint32_t after, std::vector<size_t>& ordinary) {
    const CompiledCall& g = i.call;
    const auto absolute = [&](uint8_t opcode, uint8_t digit, uint32_t address) {
        a_.B({opcode, static_cast<uint8_t>(0x04 | digit << 3), 0x25});   // op [disp32]
        a_.D32(address);
    };
    const size_t k = static_cast<size_t>(&i - ins_.data());
    // What a call before it in straight code found still holds (see Known).
    const bool guessed = known_.valid && known_.reg == i.guessReg && known_.guess == i.guess;
    const bool chained = guessed && known_.fieldHolds && known_.trampolineAt == i.trampolineAt;
    // cmp guessed, guess; cmp dword [trampoline field], trampoline; cmp dword [field], host
    if (!guessed) {
        a_.Rex(false, 0, 0, G(i.guessReg));
        a_.B({0x81, static_cast<uint8_t>(0xF8 | (G(i.guessReg) & 7))});
        a_.D32(i.guess);
        ordinary.push_back(a_.Jcc32(kCcNE));
    }
    if (!chained) {
        absolute(0x81, 7, i.trampolineAt);
        a_.D32(b_.trampoline);
        ordinary.push_back(a_.Jcc32(kCcNE));
    }
    // The function's field, unless the statement's call before it found it the same.
    const bool fieldKnown = known_.valid && known_.fieldHolds && known_.fieldAt != 0 && known_.fieldAt == i.fieldAt &&
                            known_.host == i.host;
    if (!fieldKnown) {
        absolute(0x81, 7, i.fieldAt);
        a_.D32(i.host);
        ordinary.push_back(a_.Jcc32(kCcNE));
    }
    // Host words (the byte switch, the trampoline's words) through RAX, set once to the
    // first of them where the others lie within reach of a 32-bit displacement.
    // A call that stores the record reaches them from the record's address where it can, and
    // keeps that in RAX for the stores.
    const bool fromRecord = g.recorded;
    const auto kept = fromRecord ? reinterpret_cast<uintptr_t>(b_.quickRecord) : reinterpret_cast<uintptr_t>(b_.kept[0]);
    bool raxSet = chained && raxKept_ && !fromRecord;
    const auto hostWord = [&](const void* p, uint8_t opcode, uint8_t reg, bool rexR) {
        const auto address = reinterpret_cast<uintptr_t>(p);
        if (address + 4 <= 0x80000000u) {
            if (rexR) a_.B(0x44);
            absolute(opcode, reg, static_cast<uint32_t>(address));
            return;
        }
        const auto base = static_cast<int64_t>(address - kept) == static_cast<int32_t>(address - kept) ? kept : address;
        if (!raxSet || base != kept) {
            a_.B({0x48, 0xB8});                  // mov rax, base
            for (int k = 0; k < 8; ++k) a_.B(static_cast<uint8_t>(static_cast<uint64_t>(base) >> (8 * k)));
            raxSet = base == kept;
        }
        if (rexR) a_.B(0x44);
        a_.B({opcode, static_cast<uint8_t>(0x80 | reg << 3)});   // op [rax + disp32]
        a_.D32(static_cast<uint32_t>(address - base));
    };
    const bool switchesKnown = chained && known_.word == g.word && known_.byte == g.byte;
    if (g.readAt == 0 && g.rule == StepRule::None && !g.recorded && !g.noValueTest && !switchesKnown) {
        // The switches: cmp dword [word], 0; cmp byte [byte], 0
        hostWord(g.word, 0x83, 7, false);
        a_.B(0x00);
        ordinary.push_back(a_.Jcc32(kCcNE));
        hostWord(g.byte, 0x80, 7, false);
        a_.B(0x00);
        ordinary.push_back(a_.Jcc32(kCcNE));
    }
    // Arguments above the run's pushes lie in the arena: lea ecx, [r12 - lo]; cmp ecx, span - bytes; ja
    if (runBytes_[k] < g.argBytes + 4) {
        a_.B({0x41, 0x8D, 0x8C, 0x24});
        a_.D32(0u - b_.lo);
        a_.B({0x81, 0xF9});
        a_.D32(b_.span - g.argBytes);
        ordinary.push_back(a_.Jcc32(kCcA));
    }
    // An address argument is null or names a byte of the arena.
    for (uint32_t slot = 0; slot < 32; ++slot) {
        if (!(g.addressSlots >> slot & 1)) continue;
        a_.B({0x41, 0x8B, 0x8C, 0x24});          // mov ecx, [r12 + 4 slot]
        a_.D32(4 * slot);
        a_.B({0x85, 0xC9, 0x74, 18});            // test ecx, ecx; je over the check
        a_.B({0x81, 0xE9});                      // sub ecx, lo; cmp ecx, span - 1; ja
        a_.D32(b_.lo);
        a_.B({0x81, 0xF9});
        a_.D32(b_.span - 1);
        ordinary.push_back(a_.Jcc32(kCcA));
    }
    if (g.rule != StepRule::None) StepOperands(g, ordinary);
    if (!slotOverwritten_[k] && !(loop_ == nullptr && elided_[k])) {
        // The slot keeps what the trampoline's call of the function pushed over the return
        // address it popped: the host's return address.
        a_.B({0x41, 0xC7, 0x44, 0x24, 0xFC});    // mov dword [r12 - 4], hostLo
        a_.D32(b_.hostLo);
    }
    if (!(guessed && known_.keptSame)) {
        hostWord(b_.kept[0], 0x89, R14 & 7, true);   // mov [kept], r14d; r15d
        hostWord(b_.kept[1], 0x89, R15 & 7, true);
    }
    if (!retOverwritten_[k]) {
        hostWord(b_.kept[2], 0xC7, 0, false);    // mov dword [kept], after
        a_.D32(after);
    }
    if (g.recorded) {
        // The record's stores, while it is armed for the unit's state; else the short way
        // and the whole call, as the ordinary way tries them. The stores may reach the
        // arena (the debugger's stack): nothing found before is taken to hold after.
        if (!(fromRecord && raxSet)) MoveRecordToRax();
        std::vector<size_t> made;
        // Where no host code has run since the statement before stored its words, the words
        // it stored outside the arena hold still, ready or not.
        const StatementStored before = stored_;
        const bool storedHold = ready_ || (armedKnown_ && stored_.statement);
        if (deferredPush_[k] != SIZE_MAX) {
            DeferPush(pushedWords_[k], ordinary, armedKnown_, ready_ || wordKnown_);
        } else {
            if (deferredPop_[k]) TakeBackDeferredPush(made);
            RecordStores(0, ordinary, made, pushedWords_[k], storedHold ? &before : nullptr, armedKnown_, ready_,
                         wordKnown_);
        }
        for (const size_t j : made) a_.Bind(j, a_.Size());
        raxKept_ = false;
        pending_ += 3;   // the trampoline, the function and the return, as the ordinary way counts them
        // A statement's ordinary way leaves the unit and its stores keep out of the arena:
        // what the call found holds after it, and so does the record's readiness.
        if (StatementCall(i) && (b_.stackLo >= b_.stackHi || i.trampolineAt + 4 <= b_.stackLo ||
                                 i.trampolineAt >= b_.stackHi)) {
            known_ = Known{true, i.guessReg, i.guess, i.trampolineAt, nullptr, nullptr, true};
            if (b_.stackLo >= b_.stackHi || i.fieldAt + 4 <= b_.stackLo || i.fieldAt >= b_.stackHi) {
                known_.fieldAt = i.fieldAt;
                known_.host = i.host;
            }
            madeKnown_ = true;
            ready_ = madeReady_ = armedKnown_ = wordKnown_ = true;
            const PushedWords& pushed = pushedWords_[k];
            stored_ = StatementStored{pushed.secondKnown, pushed.second, pushed.thirdReg, true};
        } else if (RecordCall(i)) {
            // A push or pop of the record's stack may store anywhere in the arena above the
            // machine stack but the context's word (see QuickRecord): the count, EDI and the
            // word are as found. It moves the stack's count, which the next statement copies. The guessed register holds, and so do the trampoline's words and field
            // and the function's field where they lie outside the arena or below the stack's top.
            const auto below = [&](uint64_t a) { return a >= b_.lo && a + 4 <= b_.stackHi; };
            const auto kept = [&](const void* p) {
                const auto a = reinterpret_cast<uintptr_t>(p);
                return below(a) || a + 4 <= b_.lo || a >= uint64_t{b_.lo} + b_.span;
            };
            known_ = Known{true, i.guessReg, i.guess, i.trampolineAt, nullptr, nullptr,
                           kept(b_.kept[0]) && kept(b_.kept[1]), below(i.trampolineAt)};
            if (below(i.fieldAt)) {
                known_.fieldAt = i.fieldAt;
                known_.host = i.host;
            }
            madeKnown_ = true;
            ready_ = false;
            armedKnown_ = madeReady_ = wordKnown_ = true;
            stored_.statement = false;
        } else {
            known_.valid = false;
            ready_ = armedKnown_ = wordKnown_ = false;
            stored_.statement = false;
        }
        return;
    }
    if (g.readAt != 0) {
        // The object the record EDI names keeps the word, as ReadInPlace reads it; readNone
        // stays where there is none.
        std::vector<size_t> none;
        a_.B({0x41, 0xB8});                      // mov r8d, readNone
        a_.D32(static_cast<uint32_t>(g.readNone));
        // Where the arena lies above the field's offset, EDI = 0 already puts the field
        // outside it.
        if (!(b_.lo > g.readAt && uint64_t{b_.lo} + b_.span < (uint64_t{1} << 32) + g.readAt + 4)) {
            a_.B({0x45, 0x85, 0xFF});            // test r15d, r15d; jz none
            none.push_back(a_.Jcc32(kCcE));
        }
        a_.B({0x41, 0x8D, 0x87});                // lea eax, [r15 + readAt - lo]; cmp eax, span - 4; ja none
        a_.D32(g.readAt - b_.lo);
        a_.B(0x3D);
        a_.D32(b_.span - 4);
        none.push_back(a_.Jcc32(kCcA));
        a_.B({0x8B, 0x80});                      // mov eax, [rax + lo]: the object's address
        a_.D32(b_.lo);
        a_.B({0x85, 0xC0});                      // test eax, eax; jz none
        none.push_back(a_.Jcc32(kCcE));
        a_.B({0x44, 0x8B, 0x80});                // mov r8d, [rax + readField]; add r8d, readAdd
        a_.D32(g.readField);
        if (g.readAdd != 0) {
            a_.B({0x41, 0x81, 0xC0});
            a_.D32(static_cast<uint32_t>(g.readAdd));
        }
        for (const size_t j : none) a_.Bind(j, a_.Size());
    } else if (g.setsEax) {
        a_.B({0x41, 0xB8});                      // mov r8d, the result
        a_.D32(static_cast<uint32_t>(g.eax));
    } else if (g.noValueTest) {
        // The exponent of the real at ESP all ones: mov ecx, [r12 + 4]; and ecx, 7FF00000h;
        // cmp ecx, 7FF00000h; sete cl; movzx r8d, cl
        a_.B({0x41, 0x8B, 0x4C, 0x24, 0x04});
        a_.B({0x81, 0xE1});
        a_.D32(0x7FF00000u);
        a_.B({0x81, 0xF9});
        a_.D32(0x7FF00000u);
        a_.B({0x0F, 0x94, 0xC1, 0x44, 0x0F, 0xB6, 0xC1});
    }
    raxKept_ = raxSet && g.readAt == 0 && i.depthIn == 0;   // else its ordinary way joins here
    pending_ += 3;   // the trampoline, the function and the return, as the ordinary way counts them
    if (g.rule != StepRule::None) {
        StepInPlace(g);
        // It stores into the arena, where the fields and the switches of later calls may lie.
        known_.valid = false;
        return;
    }
    // Where the ordinary way leaves the unit (with no reals held), what the call found holds
    // after it. The fields and the word are apart from the stack, which straight code that
    // keeps it may write.
    const auto apart = [&](uintptr_t a) { return a + 4 <= b_.stackLo || a >= b_.stackHi; };
    const auto word = reinterpret_cast<uintptr_t>(g.readAt == 0 ? g.word : switchesKnown ? known_.word : nullptr);
    const auto byte = g.readAt == 0 ? g.byte : switchesKnown ? known_.byte : nullptr;
    if (i.depthIn == 0 && apart(i.trampolineAt) && (word == 0 || apart(word))) {
        known_ = Known{true, i.guessReg, i.guess, i.trampolineAt, reinterpret_cast<const int32_t*>(word), byte, true};
        madeKnown_ = true;
    } else {
        known_.valid = false;
    }
}

// An integrator step compiled in place (see StepRule), its arguments found in the arena:
// the new s[0] computed into XMM0 (and, trapezoid rule, the new s[1] into XMM1), the state's
// address in RDX, nothing stored yet. Each operation is the one double operation the function
// makes (no fused multiply-add), so that every result but a NaN is the function's whatever
// the order of operands. Into `ordinary`, as the function itself must run: a state without
// data, shorter than the rule's or not all in the arena, and a NaN result, which every NaN
// operand gives and whose payload the function's own order of operands decides. RCX.
void Emitter::StepOperands(const CompiledCall& g, std::vector<size_t>& ordinary) {
    constexpr uint8_t kBytesAt = 12, kDataAt = 16, kXAt = 20, kHAt = 28;   // argument slots
    static_assert(kHAt + 8 == kStepArgumentBytes);
    const bool trap = g.rule == StepRule::Trapezoid;
    a_.B({0x41, 0x81, 0x7C, 0x24, kBytesAt});   // cmp dword [r12 + byte size], stateBytes; jb
    a_.D32(g.stateBytes);
    ordinary.push_back(a_.Jcc32(kCcB));
    a_.B({0x41, 0x8B, 0x54, 0x24, kDataAt});    // mov edx, [r12 + data]; test edx, edx; jz
    a_.B({0x85, 0xD2});
    ordinary.push_back(a_.Jcc32(kCcE));
    a_.B({0x8D, 0x8A});                         // lea ecx, [rdx - lo]; cmp ecx, span - its bytes; ja
    a_.D32(0u - b_.lo);
    a_.B({0x81, 0xF9});
    a_.D32(b_.span - (trap ? 16 : 8));
    ordinary.push_back(a_.Jcc32(kCcA));
    if (trap) {
        // s[0] + (x + s[1]) * h * 0.5, and x the new s[1]
        StepReal(1, kXAt);                                  // xmm1 = x
        a_.B({0xF2, 0x0F, 0x10, 0x42, 0x08});               // movsd xmm0, [rdx + 8]; addsd xmm0, xmm1
        a_.B({0xF2, 0x0F, 0x58, 0xC1});
        StepReal(2, kHAt);                                  // mulsd xmm0, h
        a_.B({0xF2, 0x0F, 0x59, 0xC2});
        a_.B({0x48, 0xB9});                                 // mov rcx, 0.5; movq xmm2, rcx; mulsd xmm0, xmm2
        constexpr uint64_t kHalf = 0x3FE0000000000000u;
        for (int k = 0; k < 8; ++k) a_.B(static_cast<uint8_t>(kHalf >> (8 * k)));
        a_.B({0x66, 0x48, 0x0F, 0x6E, 0xD1});
        a_.B({0xF2, 0x0F, 0x59, 0xC2});
    } else {
        // s[0] + x * h
        StepReal(0, kXAt);                                  // xmm0 = x; mulsd xmm0, h
        StepReal(2, kHAt);
        a_.B({0xF2, 0x0F, 0x59, 0xC2});
    }
    a_.B({0xF2, 0x0F, 0x58, 0x02});             // addsd xmm0, [rdx]
    a_.B({0x66, 0x0F, 0x2E, 0xC0});             // ucomisd xmm0, xmm0; jp: a NaN
    ordinary.push_back(a_.Jcc32(0xA));
}

// XMM `reg` (0..2) = the real argument `at` bytes above ESP, read as the two words block
// code pushed it as: one load across two stores still on their way to the cache would wait
// until both are there, where each word's load takes its store's value at once. XMM3.
void Emitter::StepReal(int reg, uint8_t at) {
    const auto modrm = [](int r) { return static_cast<uint8_t>(0x44 | r << 3); };
    a_.B({0x66, 0x41, 0x0F, 0x6E, modrm(reg), 0x24, at});                          // movd xmm(reg), [r12 + at]
    a_.B({0x66, 0x41, 0x0F, 0x6E, modrm(3), 0x24, static_cast<uint8_t>(at + 4)});  // movd xmm3, [r12 + at + 4]
    a_.B({0x66, 0x0F, 0x62, static_cast<uint8_t>(0xC3 | reg << 3)});              // punpckldq xmm(reg), xmm3
}

// The state StepOperands computed, stored, and s[0] loaded onto the x87 stack as the
// direct form leaves its result.
void Emitter::StepInPlace(const CompiledCall& g) {
    a_.B({0xF2, 0x0F, 0x11, 0x02});             // movsd [rdx], xmm0
    if (g.rule == StepRule::Trapezoid) a_.B({0xF2, 0x0F, 0x11, 0x4A, 0x08});   // movsd [rdx + 8], xmm1
    a_.B({0xDD, 0x02});                         // fld qword [rdx]
}

// Whether straight code keeps what a call compiled in place found (see Known): the
// instruction runs no host code and stores into the stack alone, where at all.
bool Emitter::KeepsKnown(const Ins& i) const {
    const size_t k = static_cast<size_t>(&i - ins_.data());
    const Op& op = i.op;
    switch (op.kind) {
    case OpKind::MovRR: case OpKind::MovRI: case OpKind::MovRM: case OpKind::MovzxRR16: case OpKind::MovzxRM16:
    case OpKind::MovsxRR16: case OpKind::MovsxRM16: case OpKind::MovzxRR8: case OpKind::MovzxRM8: case OpKind::Lea:
    case OpKind::AddRR: case OpKind::AddRM: case OpKind::AddRI: case OpKind::SubRR: case OpKind::SubRM: case OpKind::SubRI:
    case OpKind::CmpRR: case OpKind::CmpRM: case OpKind::CmpMR: case OpKind::CmpRI: case OpKind::CmpMI:
    case OpKind::NegR: case OpKind::ShlRI: case OpKind::DecR16: case OpKind::SetccR8: case OpKind::PopR:
    case OpKind::Sahf: case OpKind::Wait: case OpKind::Fld: case OpKind::Fild: case OpKind::Fchs: case OpKind::FstpSt:
    case OpKind::FaddM: case OpKind::FmulM: case OpKind::FsubM: case OpKind::FdivM:
    case OpKind::FiaddM: case OpKind::FimulM: case OpKind::FisubM: case OpKind::FidivM:
    case OpKind::FcompM: case OpKind::FicompM:
        return i.form == Form::Plain;
    case OpKind::PushR: case OpKind::PushI: case OpKind::PushM: case OpKind::CallRel:
        return i.form == Form::Plain && k < unchecked_.size() && unchecked_[k];
    case OpKind::CallPop: return i.form == Form::Plain;   // its slot is found inside the stack
    case OpKind::Fstp:
        // Into the frame of the unit's own enter, which lies in the stack.
        return i.form == Form::Plain && op.base == EBP && op.index == kNoReg && i.frame >= 0 &&
               op.disp >= -i.frame && static_cast<int64_t>(op.disp) + 8 <= 4 && b_.stackFree;
    default:
        return false;
    }
}

// Whether straight code keeps the record's readiness (see ready_): as what a call found, and
// across a branch that stores nothing.
bool Emitter::KeepsReady(const Ins& i) const {
    switch (i.op.kind) {
    case OpKind::Jcc: case OpKind::JmpRel: case OpKind::CmpRRJcc: case OpKind::CmpRIJcc:
    case OpKind::RunCompare: case OpKind::RunComparePlain:
        return i.form == Form::Plain;
    default:
        return KeepsKnown(i);
    }
}

void Emitter::MeetAt(LandState& at) const {
    if (at.count == 0) {
        at.ready = ready_;
        at.armedKnown = armedKnown_;
        at.stored = stored_;
        at.known = known_;
        return;
    }
    at.ready = at.ready && ready_;
    at.armedKnown = at.armedKnown && armedKnown_;
    // What a call found holds where it held on every way, about the same register and fields.
    Known& k = at.known;
    if (!(k.valid && known_.valid && k.reg == known_.reg && k.guess == known_.guess)) k.valid = false;
    k.keptSame = k.keptSame && known_.keptSame;
    if (!(k.fieldHolds && known_.fieldHolds && k.trampolineAt == known_.trampolineAt && k.word == known_.word &&
          k.byte == known_.byte))
        k.fieldHolds = false;
    if (k.fieldAt != known_.fieldAt || k.host != known_.host) k.fieldAt = k.host = 0;
    if (!(at.stored.secondKnown && stored_.secondKnown && at.stored.second == stored_.second)) at.stored.secondKnown = false;
    if (at.stored.thirdReg != stored_.thirdReg) at.stored.thirdReg = -1;
    at.stored.statement = at.stored.statement && stored_.statement;
}

// A function whose result is read in place (see FastForm), when it has that form: the word
// goes into EAX without a call, and the guest returns past the call as from the trampoline.
// Else it falls through, RDX kept.
void Emitter::ReadInPlace(std::vector<size_t>& done) {
    std::vector<size_t> no, none;
    const auto field = [](size_t offset) { return static_cast<uint8_t>(offset); };
    a_.B({0x80, 0x7A, field(offsetof(FastForm, readAt)), 0x00});   // cmp byte [rdx + readAt], 0; je no
    no.push_back(a_.Jcc32(kCcE));
    // The return address and the byte above it lie in the arena, as the ordinary way checks
    // a call without arguments: mov eax, r12d; sub eax, lo; cmp eax, span - 5; ja no
    a_.B({0x44, 0x89, 0xE0});
    a_.B(0x2D);
    a_.D32(b_.lo);
    a_.B(0x3D);
    a_.D32(b_.span - 5);
    no.push_back(a_.Jcc32(kCcA));
    KeepForTrampoline();
    a_.B({0x44, 0x89, 0xF8, 0x85, 0xC0});        // mov eax, r15d; test eax, eax; jz none
    none.push_back(a_.Jcc32(kCcE));
    a_.B({0x0F, 0xB6, 0x4A, field(offsetof(FastForm, readAt))});   // movzx ecx, byte [rdx + readAt]; add eax, ecx
    a_.B({0x01, 0xC8});
    a_.B(0x2D);                                  // sub eax, lo; cmp eax, span - 4; ja none
    a_.D32(b_.lo);
    a_.B(0x3D);
    a_.D32(b_.span - 4);
    none.push_back(a_.Jcc32(kCcA));
    a_.B(0x05);                                  // add eax, lo; mov eax, [rax]: the object's address
    a_.D32(b_.lo);
    a_.B({0x8B, 0x00, 0x85, 0xC0});              // test eax, eax; jz none
    none.push_back(a_.Jcc32(kCcE));
    a_.B({0x0F, 0xB7, 0x4A, field(offsetof(FastForm, readField))});   // movzx ecx, word [rdx + readField]
    a_.B({0x8B, 0x04, 0x08});                    // mov eax, [rax + rcx]; add eax, [rdx + readAdd]
    a_.B({0x03, 0x42, field(offsetof(FastForm, readAdd))});
    const size_t have = a_.Jmp32();
    for (const size_t j : none) a_.Bind(j, a_.Size());
    a_.B({0x8B, 0x42, field(offsetof(FastForm, readNone))});   // mov eax, [rdx + readNone]
    a_.Bind(have, a_.Size());
    a_.B({0x41, 0x89, 0xC0});                    // mov r8d, eax
    ReturnAsFromHost();
    done.push_back(a_.Jmp32());
    for (const size_t j : no) a_.Bind(j, a_.Size());
}

// A function with a short way (an empty x87 stack, no result): the way runs from here with
// its arguments in place, without storing the guest state; when it says it is done the
// guest returns past the call as from the trampoline. Else it falls through, RDX kept.
void Emitter::Quick(std::vector<size_t>& done, bool recordedWay) {
    std::vector<size_t> no;
    a_.B({0x48, 0x83, 0x7A, static_cast<uint8_t>(offsetof(FastForm, quick)), 0x00});   // cmp qword [rdx + quick], 0; je no
    no.push_back(a_.Jcc32(kCcE));
    ArgumentsInArena(static_cast<uint8_t>(offsetof(FastForm, quickBytes)), no);
    KeepForTrampoline();
    if (recordedWay && b_.quickRecord != nullptr && b_.executed != nullptr) QuickRecorded();
    // push rdi, rdx, r8..r11 and 8 bytes more (the host stack 16-byte aligned at the call);
    // edi: the arguments
    a_.B({0x57, 0x52, 0x41, 0x50, 0x41, 0x51, 0x41, 0x52, 0x41, 0x53, 0x48, 0x83, 0xEC, 0x08});
    a_.B({0x41, 0x8D, 0x7C, 0x24, 0x04});        // lea edi, [r12 + 4]
    a_.B({0xFF, 0x52, static_cast<uint8_t>(offsetof(FastForm, quick))});   // call [rdx + quick]
    a_.B({0x48, 0x83, 0xC4, 0x08, 0x41, 0x5B, 0x41, 0x5A, 0x41, 0x59, 0x41, 0x58, 0x5A, 0x5F});
    a_.B({0x84, 0xC0});                          // test al, al; jz no
    no.push_back(a_.Jcc32(kCcE));
    ReturnAsFromHost();
    done.push_back(a_.Jmp32());
    for (const size_t j : no) a_.Bind(j, a_.Size());
}

// A call of the short way that keeps the record (see QuickRecord): the record's stores
// may be made in its place, after the unit's body (see EmitRecordedWays), so that the
// calls of every other function pass over a few bytes only. The trampoline's words are
// kept already, and the arguments lie in the arena. RAX, RCX; RDX kept.
void Emitter::QuickRecorded() {
    MoveRecordToRax();
    a_.B({0x48, 0x8B, 0x48, static_cast<uint8_t>(offsetof(QuickRecord, quick))});   // mov rcx, [rax + quick]
    a_.B({0x48, 0x3B, 0x4A, static_cast<uint8_t>(offsetof(FastForm, quick))});      // cmp rcx, [rdx + quick]; je: the record's way
    const size_t in = a_.Jcc32(kCcE);
    recorded_.push_back({in, a_.Size(), 0});
    recordedOpen_ = true;
}

void Emitter::MoveRecordToRax() {
    a_.B({0x48, 0xB8});                          // mov rax, record
    const uint64_t record = reinterpret_cast<uintptr_t>(b_.quickRecord);
    a_.D32(static_cast<uint32_t>(record));
    a_.D32(static_cast<uint32_t>(record >> 32));
}

// The record's way of such a call (RAX the record, RDX the form): while the record is
// armed for the unit's state, the stores it would make, made here, and the guest returns
// past the call as from the trampoline; else back to the short way's call, RDX kept.
void Emitter::EmitRecordedWay(const RecordedWay& way) {
    a_.Bind(way.in, a_.Size());
    std::vector<size_t> no, made;
    RecordStores(4, no, made, PushedWords{});   // above the return address
    for (const size_t j : made) a_.Bind(j, a_.Size());
    ReturnAsFromHost();
    a_.Bind(a_.Jmp32(), way.done);
    for (const size_t j : no) a_.Bind(j, a_.Size());
    a_.Bind(a_.Jmp32(), way.resume);
}

// The record in RAX is armed for the machine's count and the guest EDI, or a jump into `no`. RCX.
void Emitter::ArmedForCountAndEdi(std::vector<size_t>& no) {
    const QuickRecord& record = *b_.quickRecord;
    // The count: mov rcx, [rax + its distance] where the record lies within reach of it; else
    // mov rcx, its address; mov rcx, [rcx]
    const int64_t countDistance = reinterpret_cast<intptr_t>(b_.executed) - reinterpret_cast<intptr_t>(&record);
    if (countDistance == static_cast<int32_t>(countDistance)) {
        a_.B({0x48, 0x8B, 0x88});
        a_.D32(static_cast<uint32_t>(countDistance));
    } else {
        a_.B({0x48, 0xB9});
        const uint64_t count = reinterpret_cast<uintptr_t>(b_.executed);
        a_.D32(static_cast<uint32_t>(count));
        a_.D32(static_cast<uint32_t>(count >> 32));
        a_.B({0x48, 0x8B, 0x09});
    }
    static_assert(offsetof(QuickRecord, armedCount) == 0);
    a_.B({0x48, 0x3B, 0x08});                    // cmp rcx, [rax + armedCount]; jne no
    no.push_back(a_.Jcc32(kCcNE));
    a_.B({0x44, 0x3B, 0x78, static_cast<uint8_t>(offsetof(QuickRecord, armedEdi))});   // cmp r15d, [rax + armedEdi]; jne no
    no.push_back(a_.Jcc32(kCcNE));
}

// Whether the record in RAX is armed for the unit's state, as RecordStores looks: else a jump
// into `no`. RCX, RSI.
void Emitter::ArmedForState(std::vector<size_t>& no, bool armedKnown, bool ready) {
    const QuickRecord& record = *b_.quickRecord;
    const auto at = [](size_t offset) { return static_cast<uint8_t>(offset); };
    // Where the unit knows the record armed for its state (see ready_), the line alone is looked at.
    if (!ready && armedKnown && record.wordAt < b_.lo) {
        // The count and EDI as the last check found them, EDI + wordAt in the arena then and
        // now: lea esi, [r15 + wordAt]; mov esi, [rsi]; cmp esi, [rax + armedWord]; jne no
        a_.B({0x41, 0x8D, 0xB7});
        a_.D32(record.wordAt);
        a_.B({0x8B, 0x36});
        a_.B({0x3B, 0x70, at(offsetof(QuickRecord, armedWord))});
        no.push_back(a_.Jcc32(kCcNE));
    } else if (!ready) {
        ArmedForCountAndEdi(no);
        // The word at [EDI + wordAt], in the arena. Where wordAt lies below the arena, EDI + wordAt
        // cannot wrap into it: lea esi, [r15 + wordAt - lo]; else mov esi, r15d; add esi,
        // [rax + wordAt]; jc no; sub esi, lo. Then cmp esi, span - 4; ja no; mov esi, [rsi + lo];
        // cmp esi, [rax + armedWord]; jne no
        if (record.wordAt < b_.lo) {
            a_.B({0x41, 0x8D, 0xB7});
            a_.D32(record.wordAt - b_.lo);
        } else {
            a_.B({0x44, 0x89, 0xFE});
            a_.B({0x03, 0x70, at(offsetof(QuickRecord, wordAt))});
            no.push_back(a_.Jcc32(kCcB));
            a_.B({0x81, 0xEE});
            a_.D32(b_.lo);
        }
        a_.B({0x81, 0xFE});
        a_.D32(b_.span - 4);
        no.push_back(a_.Jcc32(kCcA));
        a_.B({0x8B, 0xB6});
        a_.D32(b_.lo);
        a_.B({0x3B, 0x70, at(offsetof(QuickRecord, armedWord))});
        no.push_back(a_.Jcc32(kCcNE));
    }
}

// The stores of the record in RAX (see QuickRecord) for a call whose three arguments lie
// `argAt` bytes above ESP, in the arena: while the record is armed for the unit's state,
// they are made and the code goes on past them (the ways that push or pop through a jump
// into `made`, bound right after them, or falling through); else, nothing stored, a jump into `no`. Arguments the call's pushes give as constants (`pushed`) are stored as such,
// and a first one of none of the bits of `firstClear` needs no look at its kind: a
// debugged statement is only its stores. `before`: what the statement before stored that
// holds still (see StatementStored). RCX, RDX, RSI.
void Emitter::RecordStores(uint8_t argAt, std::vector<size_t>& no, std::vector<size_t>& made,
                           const PushedWords& pushed, const StatementStored* before, bool armedKnown, bool ready,
                           bool wordKnown) {
    const QuickRecord& record = *b_.quickRecord;
    const auto at = [](size_t offset) { return static_cast<uint8_t>(offset); };
    const uint8_t second = static_cast<uint8_t>(argAt + 4), third = static_cast<uint8_t>(argAt + 8);
    // A frame record's push in code that does not know the record armed: where the run's
    // entry vouches for the record and the stack (pushEmpty), the stores go with no look at
    // either (cmp dword [rax + pushEmpty], 0; jne: the stores, bound below).
    const bool vouchable = pushed.firstKnown && (pushed.first & record.firstClear) == record.pushKindB &&
                           record.pushKindB != 0 && record.pushKindA != record.pushKindB &&
                           record.popKind != record.pushKindB && !(ready || wordKnown) &&
                           !(armedKnown && record.wordAt < b_.lo);
    size_t vouched = SIZE_MAX;
    if (vouchable) {
        a_.B({0x83, 0x78, at(offsetof(QuickRecord, pushEmpty)), 0x00});
        vouched = a_.Jcc32(kCcNE);
    }
    ArmedForState(no, armedKnown, ready || wordKnown);
    const bool plainFirst = pushed.firstKnown && (pushed.first & record.firstClear) == 0;
    // A line that stopLines marks goes its own way: bt qword [rax + stopLines], line % 64; jc no.
    // For an argument that is no constant, cmp qword [rax + stopLines], 0; jne no, where the
    // stores begin.
    const uint8_t stopLines = at(offsetof(QuickRecord, stopLines));
    if (plainFirst) {
        a_.B({0x48, 0x0F, 0xBA, 0x60, stopLines});
        a_.B(static_cast<uint8_t>((pushed.first & record.firstKeep) % 64));
        no.push_back(a_.Jcc32(kCcB));
    }
    // A push: the count, not negative, with room for four (mov rsi, [rax + copyFrom]; mov esi,
    // [rsi]; test esi, esi; js no; add esi, 4; cmp esi, [rax + pushRoom]; jg no); from there the
    // call is made in place: rdx = the four slots (mov rdx, [rax + pushBase]; lea rdx, [rdx +
    // rsi*8 - 32]), ECX the second word, or `secondWord` where that is a constant. A way
    // emitted last falls through into what follows.
    // Where the second word is a constant, RCX is free from the start: it keeps the count's
    // address (mov rcx, [rax + copyFrom]; mov esi, [rcx]), which takes the new count as soon
    // as the checks are passed. The third and fourth words the call's pushes give (a constant,
    // a register the run writes no more) are stored as such, not read back from the arena.
    // The four words into the slots at RDX: the second `secondWord`, else ECX.
    const auto slotStores = [&](std::optional<uint32_t> secondWord) {
        if (secondWord) {
            a_.B({0x48, 0xC7, 0x42, 0x08});                 // mov qword [rdx + 8], sign-extended word
            a_.D32(*secondWord);
        } else {
            a_.B({0x48, 0x63, 0xC9, 0x48, 0x89, 0x4A, 0x08});   // movsxd rcx, ecx; mov [rdx + 8], rcx
        }
        a_.B({0x48, 0x63, 0x48, at(offsetof(QuickRecord, pushWord0)), 0x48, 0x89, 0x0A});   // movsxd rcx, [rax + pushWord0]; mov [rdx], rcx
        if (pushed.secondKnown) {
            a_.B({0x48, 0xC7, 0x42, 0x10});                 // mov qword [rdx + 16], sign-extended word
            a_.D32(pushed.second);
        } else {
            a_.B({0x49, 0x63, 0x4C, 0x24, second, 0x48, 0x89, 0x4A, 0x10});   // movsxd rcx, [r12 + second]; mov [rdx + 16], rcx
        }
        if (pushed.thirdReg >= 0) {
            const int from = G(pushed.thirdReg);                // movsxd rcx, its register; mov [rdx + 24], rcx
            a_.B({static_cast<uint8_t>(0x48 | (from >= 8 ? 1 : 0)), 0x63, static_cast<uint8_t>(0xC8 | (from & 7))});
            a_.B({0x48, 0x89, 0x4A, 0x18});
        } else {
            a_.B({0x49, 0x63, 0x4C, 0x24, third, 0x48, 0x89, 0x4A, 0x18});    // movsxd rcx, [r12 + third]; mov [rdx + 24], rcx
        }
    };
    const auto pushWay = [&](bool last, std::optional<uint32_t> secondWord = std::nullopt) {
        if (secondWord) {
            a_.B({0x48, 0x8B, 0x48, at(offsetof(QuickRecord, copyFrom)), 0x8B, 0x31});
        } else {
            a_.B({0x48, 0x8B, 0x70, at(offsetof(QuickRecord, copyFrom)), 0x8B, 0x36});
        }
        a_.B({0x85, 0xF6});
        no.push_back(a_.Jcc32(0x8));
        a_.B({0x83, 0xC6, 0x04});
        a_.B({0x3B, 0x70, at(offsetof(QuickRecord, pushRoom))});
        no.push_back(a_.Jcc32(0xF));
        if (secondWord) a_.B({0x89, 0x31});            // mov [rcx], esi
        a_.B({0x48, 0x8B, 0x50, at(offsetof(QuickRecord, pushBase))});
        a_.B({0x48, 0x8D, 0x54, 0xF2, 0xE0});
        slotStores(secondWord);
        if (!secondWord) a_.B({0x48, 0x8B, 0x48, at(offsetof(QuickRecord, copyFrom)), 0x89, 0x31});   // mov rcx, [rax + copyFrom]; mov [rcx], esi
        if (!last) made.push_back(a_.Jmp32());
    };
    // The pop. The count, from eight up to the room: mov rsi, [rax + copyFrom]; mov esi, [rsi];
    // cmp esi, 8; jl no; cmp esi, [rax + pushRoom]; jg no
    const auto popWay = [&](bool last) {
        a_.B({0x48, 0x8B, 0x70, at(offsetof(QuickRecord, copyFrom)), 0x8B, 0x36});
        a_.B({0x83, 0xFE, 0x08});
        no.push_back(a_.Jcc32(0xC));
        a_.B({0x3B, 0x70, at(offsetof(QuickRecord, pushRoom))});
        no.push_back(a_.Jcc32(0xF));
        // rcx = past the top slot: mov rcx, [rax + pushBase]; lea rcx, [rcx + rsi*8]. A B record on
        // top goes first: mov esi, [rcx - 24]; and esi, [rax + firstClear]; cmp esi, [rax + pushBitsB];
        // jne A; sub rcx, 32
        a_.B({0x48, 0x8B, 0x48, at(offsetof(QuickRecord, pushBase))});
        a_.B({0x48, 0x8D, 0x0C, 0xF1});
        a_.B({0x8B, 0x71, 0xE8});
        a_.B({0x23, 0x70, at(offsetof(QuickRecord, firstClear))});
        a_.B({0x3B, 0x70, at(offsetof(QuickRecord, pushBitsB))});
        const size_t noB = a_.Jcc32(kCcNE);
        a_.B({0x48, 0x83, 0xE9, 0x20});
        a_.Bind(noB, a_.Size());
        // The A record beneath, its second word with the bits A pushes (else the call goes its own
        // way): mov esi, [rcx - 24]; and esi, [rax + firstClear]; cmp esi, [rax + pushBitsA]; jne no
        a_.B({0x8B, 0x71, 0xE8});
        a_.B({0x23, 0x70, at(offsetof(QuickRecord, firstClear))});
        a_.B({0x3B, 0x70, at(offsetof(QuickRecord, pushBitsA))});
        no.push_back(a_.Jcc32(kCcNE));
        // The count below it: sub rcx, [rax + pushBase]; shr rcx, 3; sub ecx, 4;
        // mov rsi, [rax + copyFrom]; mov [rsi], ecx
        a_.B({0x48, 0x2B, 0x48, at(offsetof(QuickRecord, pushBase))});
        a_.B({0x48, 0xC1, 0xE9, 0x03});
        a_.B({0x83, 0xE9, 0x04});
        a_.B({0x48, 0x8B, 0x70, at(offsetof(QuickRecord, copyFrom)), 0x89, 0x0E});
        if (!last) made.push_back(a_.Jmp32());
    };
    // A pushed constant of a kind the record pushes or pops as it stands takes only that
    // kind's way, where the kinds at run time would choose it too (A first, then the pop,
    // then B); any other run time goes the call's own way, which is never wrong.
    const uint32_t knownKind = pushed.firstKnown ? pushed.first & record.firstClear : 0;
    const uint32_t knownKept = pushed.first & record.firstKeep;
    const auto kindIs = [&](size_t field, uint32_t kind, uint8_t cc) {   // cmp dword [rax + field], kind; jcc no
        a_.B({0x81, 0x78, at(field)});
        a_.D32(kind);
        no.push_back(a_.Jcc32(cc));
    };
    const auto keptWith = [&](size_t bits) {   // mov ecx, first & firstKeep; or ecx, [rax + bits]
        a_.B(0xB9);
        a_.D32(knownKept);
        a_.B({0x0B, 0x48, at(bits)});
    };
    if (knownKind != 0 && knownKind == record.pushKindA) {
        kindIs(offsetof(QuickRecord, pushKindA), knownKind, kCcNE);
        keptWith(offsetof(QuickRecord, pushBitsA));
        pushWay(true);
        return;
    }
    if (knownKind != 0 && knownKind == record.popKind) {
        kindIs(offsetof(QuickRecord, pushKindA), knownKind, kCcE);
        kindIs(offsetof(QuickRecord, popKind), knownKind, kCcNE);
        popWay(true);
        return;
    }
    if (knownKind != 0 && knownKind == record.pushKindB) {
        // B's kind and bits never change and are neither A's kind nor the pop's (see
        // QuickRecord): the push is B's at every run time, its second word a constant.
        const uint32_t secondWord = knownKept | record.pushBitsB;
        if (vouched != SIZE_MAX) {
            // The push that looks; then, vouched for, the stores falling through (mov dword
            // [rax + pushEmpty], 0; mov rcx, [rax + copyFrom]; mov dword [rcx], 4;
            // mov rdx, [rax + pushBase]).
            pushWay(false, secondWord);
            a_.Bind(vouched, a_.Size());
            a_.B({0xC7, 0x40, at(offsetof(QuickRecord, pushEmpty))});
            a_.D32(0);
            a_.B({0x48, 0x8B, 0x48, at(offsetof(QuickRecord, copyFrom)), 0xC7, 0x01});
            a_.D32(4);
            a_.B({0x48, 0x8B, 0x50, at(offsetof(QuickRecord, pushBase))});
            slotStores(secondWord);
            return;
        }
        pushWay(true, secondWord);
        return;
    }
    if (!plainFirst) {
        // The first argument's kind: mov ecx, [r12 + first]; mov esi, ecx; and esi, [rax + firstClear]; jz: the stores
        a_.B({0x41, 0x8B, 0x4C, 0x24, argAt});
        a_.B({0x89, 0xCE});
        a_.B({0x23, 0x70, at(offsetof(QuickRecord, firstClear))});
        const size_t stores = a_.Jcc32(kCcE);
        // A push: cmp esi, [rax + pushKindA]; jne B; bits A; jmp; B: cmp esi, [rax + pushKindB]; jne no; bits B
        // (and ecx, [rax + firstKeep]; or ecx, [rax + bits]: the second word)
        a_.B({0x3B, 0x70, at(offsetof(QuickRecord, pushKindA))});
        const size_t notA = a_.Jcc32(kCcNE);
        a_.B({0x23, 0x48, at(offsetof(QuickRecord, firstKeep))});
        a_.B({0x0B, 0x48, at(offsetof(QuickRecord, pushBitsA))});
        const size_t toPush = a_.Jmp32();
        a_.Bind(notA, a_.Size());
        a_.B({0x3B, 0x70, at(offsetof(QuickRecord, popKind))});   // cmp esi, [rax + popKind]; je: the pop
        const size_t pop = a_.Jcc32(kCcE);
        a_.B({0x3B, 0x70, at(offsetof(QuickRecord, pushKindB))});
        no.push_back(a_.Jcc32(kCcNE));
        a_.B({0x23, 0x48, at(offsetof(QuickRecord, firstKeep))});
        a_.B({0x0B, 0x48, at(offsetof(QuickRecord, pushBitsB))});
        a_.Bind(toPush, a_.Size());
        pushWay(false);
        a_.Bind(pop, a_.Size());
        popWay(false);
        a_.Bind(stores, a_.Size());
        a_.B({0x48, 0x83, 0x78, stopLines, 0x00});
        no.push_back(a_.Jcc32(kCcNE));
    }
    // The stores, each into the word a fixed field names: mov [rax + the word's distance], where
    // the record lies within reach of it; else mov rsi, [rax + field]; mov [rsi]. A value in
    // ECX (RCX for the pointer) or in host register `from`, or a constant.
    const auto storeTo = [&](size_t field, const void* to, bool wide, std::optional<uint32_t> constant, int from = RCX) {
        const int64_t distance = reinterpret_cast<intptr_t>(to) - reinterpret_cast<intptr_t>(&record);
        const bool near = distance == static_cast<int32_t>(distance);
        if (!near) {                                       // mov rsi, [rax + field]
            a_.B({0x48, 0x8B, 0xB0});
            a_.D32(static_cast<uint32_t>(field));
        }
        if (wide || from >= 8) a_.B(static_cast<uint8_t>(0x40 | (wide ? 8 : 0) | (from >= 8 ? 4 : 0)));
        a_.B(constant ? 0xC7 : 0x89);
        const auto reg = static_cast<uint8_t>(constant ? 0 : (from & 7) << 3);
        if (near) {
            a_.B(static_cast<uint8_t>(0x80 | reg));     // [rax + disp32]
            a_.D32(static_cast<uint32_t>(distance));
        } else {
            a_.B(static_cast<uint8_t>(0x06 | reg));     // [rsi]
        }
        if (constant) a_.D32(*constant);
    };
    if (plainFirst) {
        storeTo(offsetof(QuickRecord, firstTo), record.firstTo, false, pushed.first & record.firstKeep);
    } else {
        a_.B({0x23, 0x48, at(offsetof(QuickRecord, firstKeep))});   // and ecx, [rax + firstKeep]
        storeTo(offsetof(QuickRecord, firstTo), record.firstTo, false, std::nullopt);
    }
    // After a statement made in place along straight code (`before`), the words it stored that
    // this one would store again stay as they are: a constant second argument the same as its,
    // a third pushed from the register its came from, the pointer, and while the arena is
    // not written (`ready`) the copied word, which may lie in it.
    const bool sameSecond = before != nullptr && pushed.secondKnown && before->secondKnown && pushed.second == before->second;
    const bool sameThird = before != nullptr && pushed.thirdReg >= 0 && pushed.thirdReg == before->thirdReg;
    if (sameSecond) {
    } else if (pushed.secondKnown) {
        storeTo(offsetof(QuickRecord, secondTo), record.secondTo, false, pushed.second);
    } else {
        a_.B({0x41, 0x8B, 0x4C, 0x24, second});  // mov ecx, [r12 + second]
        storeTo(offsetof(QuickRecord, secondTo), record.secondTo, false, std::nullopt);
    }
    if (sameThird) {
    } else if (pushed.thirdReg >= 0) {
        storeTo(offsetof(QuickRecord, thirdTo), record.thirdTo, false, std::nullopt, G(pushed.thirdReg));
    } else {
        a_.B({0x41, 0x8B, 0x4C, 0x24, third});   // mov ecx, [r12 + third]
        storeTo(offsetof(QuickRecord, thirdTo), record.thirdTo, false, std::nullopt);
    }
    if (ready && before != nullptr && plainFirst) return;
    a_.B({0x48, 0x8B, 0x70, at(offsetof(QuickRecord, copyFrom)), 0x8B, 0x0E});   // mov rsi, [rax + copyFrom]; mov ecx, [rsi]
    storeTo(offsetof(QuickRecord, copyTo), record.copyTo, false, std::nullopt);
    if (before != nullptr && plainFirst) return;
    a_.B({0x48, 0x8B, 0x48, at(offsetof(QuickRecord, pointer))});   // mov rcx, [rax + pointer]
    storeTo(offsetof(QuickRecord, pointerTo), record.pointerTo, true, std::nullopt);
}

// A debugged statement's call made in place, outside the kept copy of a loop with no reals
// held: its first argument is a pushed constant of no kind, and the record's stores go to
// host words outside the arena. Its ordinary way leaves the unit (and goes on in the code
// after it, linked), so that the straight way after it knows what the call found.
const Emitter::PushedWords* Emitter::RecordedCallWords(const Ins& i) const {
    const size_t k = static_cast<size_t>(&i - ins_.data());
    if (loop_ != nullptr || i.depthIn != 0 || !i.call.recorded || b_.quickRecord == nullptr || k >= pushedWords_.size())
        return nullptr;
    return &pushedWords_[k];
}

bool Emitter::StatementCall(const Ins& i) const {
    const PushedWords* words = RecordedCallWords(i);
    if (words == nullptr) return false;
    const QuickRecord& record = *b_.quickRecord;
    const PushedWords& pushed = *words;
    if (!pushed.firstKnown || (pushed.first & record.firstClear) != 0) return false;
    const auto outside = [&](const void* p, uint64_t bytes) {
        const auto address = reinterpret_cast<uintptr_t>(p);
        return address + bytes <= b_.lo || address >= uint64_t{b_.lo} + b_.span;
    };
    return outside(record.pointerTo, sizeof(void*)) && outside(record.firstTo, 4) && outside(record.secondTo, 4) &&
           outside(record.thirdTo, 4) && outside(record.copyTo, 4);
}

// A call made in place, as StatementCall's, whose first argument is a pushed constant of the
// kind that pushes or pops the record's stack: after it the straight way knows the count and
// EDI its checks found, and its ordinary way meets it only where the call left the record
// armed for them (see EmitOrdinaryWays).
bool Emitter::RecordCall(const Ins& i) const {
    const PushedWords* words = RecordedCallWords(i);
    if (words == nullptr) return false;
    const QuickRecord& record = *b_.quickRecord;
    const PushedWords& pushed = *words;
    const uint32_t kind = pushed.first & record.firstClear;
    return pushed.firstKnown && kind != 0 &&
           (kind == record.pushKindA || kind == record.pushKindB || kind == record.popKind);
}

// Where the run's pushes give every word the record's way in place takes (see RecordStores)
// and that way is a statement's stores or a push of the record's stack, it reads none of them
// back from the stack; a pop reads the record's own stack. What its checks read (the
// trampoline's field and the function's, the block's context, the record's count) lies apart
// from the machine stack.
bool Emitter::RecordReadsNoSlot(const Ins& i, const PushedWords& pushed) const {
    const CompiledCall& g = i.call;
    if (b_.quickRecord == nullptr || i.form != Form::Plain || i.depthIn != 0 || !g.recorded || g.readAt != 0 ||
        g.rule != StepRule::None || g.addressSlots != 0 || !pushed.firstKnown || !pushed.secondKnown ||
        pushed.thirdReg < 0)
        return false;
    const auto apart = [&](uint32_t a) { return a + 4 <= b_.stackLo || a >= b_.stackHi; };
    if (!apart(i.trampolineAt) || !apart(i.fieldAt)) return false;
    const QuickRecord& record = *b_.quickRecord;
    const uint32_t kind = pushed.first & record.firstClear;
    return kind == 0 || kind == record.pushKindA || kind == record.pushKindB;
}

void Emitter::EmitRecordedWays() {
    for (const RecordedWay& way : recorded_) EmitRecordedWay(way);
}

// The function's direct form (RDX the form, which has one), with the guest state in the
// record and the held reals in the spill area from the second slot on. Where it runs and
// the unit goes on, a jump into `done`; where the unit must leave, to the common exit;
// where the ordinary way must run, into `ordinary` (RDX lost) with the held reals back.
void Emitter::DirectCall(const Ins& i, uint32_t after, std::vector<size_t>& done, std::vector<size_t>& ordinary) {
    const int held = i.depthIn;
    const int results = i.resultDepth - held;
    a_.B({0x48, 0x89, 0x97});         // mov [rdi + form], rdx
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, form)));
    a_.B(0xB9);                       // mov ecx, trampoline
    a_.D32(b_.trampoline);
    SetAfter(after, results, held);
    // A direct form reads ESP, ESI, EDI and EBP, and changes none but EAX, ESP, ESI, EDI
    // (and EBP, where the unit then leaves): only these go through the record.
    constexpr uint32_t kDirectRegisters = 1u << EAX | 1u << ESP | 1u << EBP | 1u << ESI | 1u << EDI;
    MoveGuest(0x89, kDirectRegisters);
    for (int k = 0; k < held; ++k) {
        a_.B({0xDB, 0xBF});           // fstp tword [rdi + spill + 16 (k + 1)]
        a_.D32(static_cast<uint32_t>(offsetof(UnitState, spill) + 16 * (k + 1)));
    }
    // The function is host code: it may use the scratch registers R9..R11, which hold the
    // guest's ECX, EDX and EBX, so they are kept on the host stack over the call (the fifth
    // push keeps the host stack 16-byte aligned at the call).
    // push rdi; push r9; push r10; push r11; push rdi; call [rdx + call];
    // pop rdi; pop r11; pop r10; pop r9; pop rdi
    a_.B({0x57, 0x41, 0x51, 0x41, 0x52, 0x41, 0x53, 0x57, 0xFF, 0x12});
    a_.B({0x5F, 0x41, 0x5B, 0x41, 0x5A, 0x41, 0x59, 0x5F});
    if (held != 0) {
        a_.B({0xC7, 0x87});           // mov dword [rdi + held], 0
        a_.D32(static_cast<uint32_t>(offsetof(UnitState, held)));
        a_.D32(0);
    }
    a_.B({0x89, 0xC1, 0x8D, 0x50, 0xFF});   // mov ecx, eax; lea edx, [rax - kLeaveUnit]
    MoveGuest(0x8B, kDirectRegisters);
    fHost_ = false;
    fMem_ = true;
    const auto reloadHeld = [&] {
        for (int k = held; k-- > 0;) {
            a_.B({0xDB, 0xAF});       // fld tword [rdi + spill + 16 (k + 1)]
            a_.D32(static_cast<uint32_t>(offsetof(UnitState, spill) + 16 * (k + 1)));
        }
    };
    a_.B({0x81, 0xF9});               // cmp ecx, kNotDirect; je: the ordinary way
    a_.D32(kNotDirect);
    const size_t notDirect = a_.Jcc32(kCcE);
    a_.B({0x48, 0x8D, 0x5B, 0x01});   // lea rbx, [rbx + 1]: a direct form that answers ran
    size_t asDouble = 0;
    if (results == 1) {
        a_.B({0x81, 0xF9});           // cmp ecx, kGoOnDouble; je: a double result
        a_.D32(kGoOnDouble);
        asDouble = a_.Jcc32(kCcE);
    }
    a_.B({0xE3, 0x05});               // jrcxz over the jump: 0 goes on here
    toExit_.push_back(a_.Jmp32());    // the held reals are the machine's by now
    reloadHeld();
    for (int k = results; k-- > 0;) {
        a_.B({0xDB, 0xAF});           // fld tword [rdi + spill + 16k]
        a_.D32(static_cast<uint32_t>(offsetof(UnitState, spill) + 16 * k));
    }
    done.push_back(a_.Jmp32());
    if (results == 1) {
        a_.Bind(asDouble, a_.Size());
        reloadHeld();
        a_.B({0xDD, 0x87});           // fld qword [rdi + spill]
        a_.D32(static_cast<uint32_t>(offsetof(UnitState, spill)));
        done.push_back(a_.Jmp32());
    }
    a_.Bind(notDirect, a_.Size());
    reloadHeld();
    ordinary.push_back(a_.Jmp32());
}

void Emitter::EmitOrdinaryWays() {
    ordinaryOnly_ = true;
    for (const OrdinaryWay& w : ordinaryWays_) {
        for (const size_t j : w.ordinary) a_.Bind(j, a_.Size());
        Ins& i = ins_[w.k];
        if (w.retBefore != 0) {
            // The call before left the trampoline's return word to this one.
            const auto address = reinterpret_cast<uintptr_t>(b_.kept[2]);
            if (address + 4 <= 0x80000000u) {
                a_.B({0xC7, 0x04, 0x25});        // mov dword [address], after
                a_.D32(static_cast<uint32_t>(address));
            } else {
                a_.B({0x48, 0xB8});              // mov rax, address; mov dword [rax], after
                for (int b = 0; b < 8; ++b) a_.B(static_cast<uint8_t>(static_cast<uint64_t>(address) >> (8 * b)));
                a_.B({0xC7, 0x00});
            }
            a_.D32(w.retBefore);
        }
        {
            // What the straight way left out up to the call: the guest EAX, then the stores.
            if (w.lea != SIZE_MAX) LoadAddress(G(ins_[w.lea].op.reg), ins_[w.lea].op);
            for (const OwedStore& o : w.owed) {
                const bool near = o.disp == static_cast<int8_t>(o.disp);
                if (o.reg >= 0) {
                    const int from = G(o.reg);                                    // mov [r12 + disp], its register
                    a_.Rex(false, from, 0, R12);
                    a_.B({0x89, static_cast<uint8_t>((near ? 0x44 : 0x84) | (from & 7) << 3), 0x24});
                } else {
                    a_.B({0x41, 0xC7, static_cast<uint8_t>(near ? 0x44 : 0x84), 0x24});   // mov dword [r12 + disp], word
                }
                if (near) a_.B(static_cast<uint8_t>(o.disp));
                else a_.D32(static_cast<uint32_t>(o.disp));
                if (o.reg < 0) a_.D32(o.word);
            }
        }
        pending_ = w.pending - i.count;   // One counts the call again
        fHost_ = false;
        fMem_ = true;
        // A call after a push that may have been left out, or its pop: the push first, for
        // whatever the call is.
        if (w.takesBack) MakeDeferredPushCall(i);
        One(i);
        std::vector<size_t> leave;
        if (w.pushesOrPops) {
            // A push or pop of the record's stack meets the straight way where the call left the
            // record armed for the count, EDI and the context's word, as the straight way knows
            // it, and the trampoline's field and the function's as it found them, which the
            // straight way takes to hold; else it leaves.
            Count();
            StoreFlags();
            MoveRecordToRax();
            ArmedForState(leave, false, false);
            for (const auto& [field, word] : {std::pair{i.trampolineAt, b_.trampoline}, std::pair{i.fieldAt, i.host}}) {
                a_.B({0x81, 0x3C, 0x25});            // cmp dword [field], word; jne leave
                a_.D32(field);
                a_.D32(word);
                leave.push_back(a_.Jcc32(kCcNE));
            }
        } else if (i.depthIn == 0 && (!i.call.recorded || w.leaves)) {
            // It leaves the unit, so that what the call in place finds holds after it. Another
            // record's call finds nothing that holds after it: both ways meet, and the code
            // after it is not made again as a unit of its own.
            Count();
            Exit(UnitExit::Continue, w.after, DepthAfter(i));
            continue;
        }
        // Both ways meet with the instructions since the last count not yet counted.
        Count();
        a_.B({0x48, 0x8D, 0x9B});   // lea rbx, [rbx - pending]
        a_.D32(static_cast<uint32_t>(-static_cast<int32_t>(w.inPlacePending)));
        a_.Bind(a_.Jmp32(), w.join);
        if (!leave.empty()) {
            for (const size_t j : leave) a_.Bind(j, a_.Size());
            Exit(UnitExit::Continue, w.after, DepthAfter(i));
        }
    }
    ordinaryOnly_ = false;
}

}  // namespace machine::translation
