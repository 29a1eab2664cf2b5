// machine/TranslatorReload.cpp
// A real the compiled code stores into its frame and loads straight back (the compiler's
// temporary between two steps of an expression): the store and the load through memory
// hold the value up for the store's round trip. The store becomes fst, leaving the
// register where it is; the load compares what memory holds with it and loads memory only
// where the two differ. Memory, the x87 stack and its status come out as the store and load
// leave them.
#include "machine/TranslatorUnit.h"

namespace machine::translation {

namespace {

// Whether the access is inside a frame the unit's enter made, of a stack that holds no
// code: it needs neither the arena's check nor the code map's.
bool InFrame(const Ins& i, uint32_t bytes, const GuestBounds& b) {
    const Op& op = i.op;
    return op.base == EBP && op.index == kNoReg && i.frame >= 0 && op.disp >= -i.frame &&
           static_cast<int64_t>(op.disp) + bytes <= 4 && b.stackLo - b.lo <= b.span && b.stackFree;
}

}  // namespace

// Between the store and its load only instructions whose host code can neither leave the
// unit nor touch the x87 stack or memory: the x87 depth the unit's ways out assume is one
// less than the register left on the stack, so none of them may be taken.
void Emitter::PlanReloads(const std::vector<size_t>& order, const std::vector<bool>& landing) {
    constexpr size_t kMaxBetween = 4;
    keepsStored_.assign(ins_.size(), false);
    reloads_.assign(ins_.size(), false);
    if (loop_) return;
    for (size_t n = 0; n < order.size(); ++n) {
        const Ins& store = ins_[order[n]];
        if (store.op.kind != OpKind::Fstp || store.form != Form::Plain || !InFrame(store, 8, b_)) continue;
        for (size_t m = n + 1; m < order.size() && m <= n + 1 + kMaxBetween; ++m) {
            const Ins& before = ins_[order[m - 1]];
            const Ins& j = ins_[order[m]];
            if (landing[order[m]] || before.ends || before.addr + before.len != j.addr || j.form != Form::Plain ||
                j.depthIn != store.depthOut)
                break;
            if (j.op.kind == OpKind::Fld) {
                // The check loads a second copy above the kept one.
                const bool same = j.op.base == store.op.base && j.op.index == kNoReg && j.op.disp == store.op.disp &&
                                  InFrame(j, 8, b_) && DepthAfter(j) + 1 <= kX87Room;
                if (same) {
                    keepsStored_[order[n]] = true;
                    reloads_[order[m]] = true;
                }
                break;
            }
            const size_t k = order[m];
            bool quiet = false;
            switch (j.op.kind) {
            case OpKind::MovRI: case OpKind::MovRR: case OpKind::Lea: case OpKind::AddRR: case OpKind::SubRR:
            case OpKind::CmpRR: case OpKind::AddRI: case OpKind::SubRI: case OpKind::CmpRI:
                quiet = true;
                break;
            case OpKind::MovRM:   // through a register whose stretch a check before it took
                quiet = groups_[k].member && groups_[k].bytes == 0;
                break;
            default:
                break;
            }
            if (!quiet || (RegistersWritten(j.op) >> EBP & 1)) break;
        }
    }
}

// The load after its store left the real in ST0: a second copy from memory, compared with
// it, and dropped where they are the same value; else the kept one gives way to it. The
// same value means the same register: the store rounded nothing (fst sets C1 as fstp does,
// and the compare clears it as fld does), and the copy raised what the load raises (a
// denormal's flag). A not-a-number is never the same and goes the long way.
void Emitter::ReloadChecked(const Ins& i) {
    const bool keep = Guard(i.liveOut, nextReads_);
    if (keep) SaveFlags();
    AtOperand({}, {0xDD}, 0, i.op);     // fld qword [operand]
    a_.B({0xDF, 0xE9});                 // fucomip st(0), st(1)
    const size_t unordered = a_.Jcc32(0xA);   // jp
    const size_t same = a_.Jcc32(kCcE);
    a_.Bind(unordered, a_.Size());
    a_.B({0xDD, 0xD8});                 // fstp st(0)
    AtOperand({}, {0xDD}, 0, i.op);     // fld qword [operand]
    a_.Bind(same, a_.Size());
    if (keep) RestoreFlags();
}

}  // namespace machine::translation
