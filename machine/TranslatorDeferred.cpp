// machine/TranslatorDeferred.cpp
// A push of the short way's record of kind A, then a call that reaches a direct form, then
// the pop that takes the push back: the unit makes neither the push nor the pop where
// nothing looks at the record's stack in between. It leaves the push's arguments in the
// record instead (QuickRecord::deferredFirst), and whatever may look while the direct form
// runs, or takes any other way out of the call, makes the push first
// (Machine::MakeDeferredPush); the pop then finds it there and takes it off as before.
#include "machine/Machine.h"
#include "machine/TranslatorUnit.h"

#include <cstddef>

namespace machine::translation {

namespace {

// Instructions that may lie between the three calls: none branches, runs host code or
// leaves the unit for another but by ending it (a check the interpreter or a fault takes
// over), so that no unit goes on past the push with the record armed and the push not made.
bool QuietBetween(const Ins& i) {
    if (i.form != Form::Plain || i.ends || i.hasTarget) return false;
    switch (i.op.kind) {
    case OpKind::AddRI: case OpKind::SubRI: case OpKind::MovRR: case OpKind::MovRI: case OpKind::MovRM:
    case OpKind::Lea: case OpKind::PushR: case OpKind::PushI: case OpKind::PushM: case OpKind::Fstp:
        return true;
    default:
        return false;
    }
}

constexpr size_t kMostBetween = 24;   // instructions looked at past the push

}  // namespace

// The pushes of kind A made in place (see RecordStores) that a call of a system function and
// a pop made in place follow in straight code of the plain copy, outside every loop, with
// nothing a branch lands on after the push and nothing between but moves, pushes and stores
// (a real result into the frame) whose only ways out end the unit. Their calls:
// `deferredPush_` at the push, the pop's index; `deferredCall_` at the call between,
// `deferredPop_` at the pop.
void Emitter::PlanDeferredPushes(const std::vector<size_t>& order, const std::vector<bool>& landing) {
    deferredPush_.assign(ins_.size(), SIZE_MAX);
    deferredCall_.assign(ins_.size(), false);
    deferredPop_.assign(ins_.size(), false);
    if (loop_ != nullptr || b_.quickRecord == nullptr || b_.trampoline == 0) return;
    const QuickRecord& record = *b_.quickRecord;
    const auto inPlace = [&](size_t k) {
        const Ins& i = ins_[k];
        return i.op.kind == OpKind::CallM && i.form == Form::Plain && i.compiled && i.call.recorded &&
               !i.call.readAt && i.call.rule == StepRule::None && unchecked_[k] && !inLoop_[k] && RecordCall(i);
    };
    const auto kindOf = [&](size_t k) { return pushedWords_[k].first & record.firstClear; };
    for (size_t n = 0; n < order.size(); ++n) {
        const size_t push = order[n];
        if (!inPlace(push) || record.pushKindA == 0 || kindOf(push) != record.pushKindA) continue;
        size_t call = SIZE_MAX;
        for (size_t m = n + 1; m < order.size() && m <= n + kMostBetween; ++m) {
            const size_t k = order[m];
            const Ins& i = ins_[k];
            if (landing[k] || inLoop_[k] || ins_[order[m - 1]].addr + ins_[order[m - 1]].len != i.addr) break;
            // The call: through the trampoline, or compiled in place with no record's stores
            // (whose ordinary way makes the push first, see EmitOrdinaryWays).
            if (call == SIZE_MAX && i.op.kind == OpKind::CallM && i.form == Form::Plain && !i.ends && i.depthIn == 0 &&
                !(i.compiled && i.call.recorded)) {
                call = k;
                continue;
            }
            if (call != SIZE_MAX && inPlace(k)) {
                const uint32_t kind = kindOf(k);
                if (record.popKind != 0 && kind == record.popKind && kind != record.pushKindA &&
                    kind != record.pushKindB) {
                    deferredPush_[push] = k;
                    deferredCall_[call] = true;
                    deferredPop_[k] = true;
                }
                break;
            }
            if (!QuietBetween(i)) break;
        }
    }
}

// The push at a call planned to leave it out, the record in RAX: while the record is armed
// for the unit's state (as RecordStores looks) and still pushes this kind, its three
// arguments go into the record; else a jump into `no`, nothing stored. RCX.
void Emitter::DeferPush(const PushedWords& pushed, std::vector<size_t>& no, bool armedKnown, bool ready) {
    ArmedForState(no, armedKnown, ready);
    const QuickRecord& record = *b_.quickRecord;
    const auto field = [](size_t offset) { return static_cast<uint32_t>(offset); };
    a_.B({0x81, 0xB8});                          // cmp dword [rax + pushKindA], kind; jne no
    a_.D32(field(offsetof(QuickRecord, pushKindA)));
    a_.D32(pushed.first & record.firstClear);
    no.push_back(a_.Jcc32(kCcNE));
    const auto store = [&](size_t to, bool known, uint32_t word, int reg, uint8_t argAt) {
        if (known) {
            a_.B({0xC7, 0x80});                  // mov dword [rax + to], word
            a_.D32(field(to));
            a_.D32(word);
            return;
        }
        int from = RCX;
        if (reg >= 0) {
            from = G(reg);
        } else {
            a_.B({0x41, 0x8B, 0x4C, 0x24, argAt});   // mov ecx, [r12 + argAt]
        }
        if (from >= 8) a_.B(0x44);
        a_.B({0x89, static_cast<uint8_t>(0x80 | (from & 7) << 3)});   // mov [rax + to], from
        a_.D32(field(to));
    };
    // The first word last: the push stands once it is there.
    store(offsetof(QuickRecord, deferredSecond), pushed.secondKnown, pushed.second, -1, 4);
    store(offsetof(QuickRecord, deferredThird), false, 0, pushed.thirdReg, 8);
    store(offsetof(QuickRecord, deferredFirst), true, pushed.first, -1, 0);
}

// The pop at a call planned to take back a push left out, the record in RAX: where the push
// still waits in the record, nobody looked and there is nothing to take off; the push is
// dropped and a jump into `made`. Else it falls through to the pop's stores.
void Emitter::TakeBackDeferredPush(std::vector<size_t>& made) {
    const auto at = static_cast<uint32_t>(offsetof(QuickRecord, deferredFirst));
    a_.B({0x83, 0xB8});                          // cmp dword [rax + deferredFirst], 0; je: the pop
    a_.D32(at);
    a_.B(0x00);
    const size_t pop = a_.Jcc32(kCcE);
    a_.B({0xC7, 0x80});                          // mov dword [rax + deferredFirst], 0
    a_.D32(at);
    a_.D32(0);
    made.push_back(a_.Jmp32());
    a_.Bind(pop, a_.Size());
}

// A call of Machine::MakeDeferredPushFromUnit with the unit's record, every register the
// unit keeps across it kept (RDI, RCX and the guest's R8..R11; the host stack 16-byte aligned
// at the call), before the call `i` goes on; where making the push failed, the unit leaves
// stopped there, the guest flags in the record. RAX, RDX, RSI and the host flags are lost.
void Emitter::MakeDeferredPushCall(const Ins& i) {
    a_.B({0x57, 0x51, 0x41, 0x50, 0x41, 0x51, 0x41, 0x52, 0x41, 0x53, 0x48, 0x83, 0xEC, 0x08});
    a_.B({0x48, 0xB8});                          // mov rax, the function; call rax
    const auto fn = reinterpret_cast<uint64_t>(&Machine::MakeDeferredPushFromUnit);
    for (int k = 0; k < 8; ++k) a_.B(static_cast<uint8_t>(fn >> (8 * k)));
    a_.B({0xFF, 0xD0});
    a_.B({0x48, 0x83, 0xC4, 0x08, 0x41, 0x5B, 0x41, 0x5A, 0x41, 0x59, 0x41, 0x58, 0x59, 0x5F});
    a_.B({0x84, 0xC0});                          // test al, al; jnz: stopped
    Stub& s = NewStub(UnitExit::Stopped, i.addr, i.depthIn);
    s.jumps.push_back(a_.Jcc32(kCcNE));
}

}  // namespace machine::translation
