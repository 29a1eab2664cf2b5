// machine/TranslatorPlan.cpp
// What a unit holds, worked out before it is emitted: its instructions, their x87 depths and
// flags, the frames, the calls compiled in place, the loops that keep reals in registers, and
// the runs of pushes, returns and accesses that share one check.
#include "machine/TranslatorUnit.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "machine/Decoder.h"
#include "machine/GuestCodeRead.h"

namespace machine::translation {

bool TranslatorTranslated(const Op& op, int depth) {
    switch (op.kind) {
    case OpKind::MovRR: case OpKind::MovRM: case OpKind::MovMR: case OpKind::MovRI: case OpKind::MovMI:
    case OpKind::MovM16R: case OpKind::MovR16R:
    case OpKind::MovzxRR16: case OpKind::MovzxRM16: case OpKind::MovsxRR16: case OpKind::MovsxRM16:
    case OpKind::MovzxRM8: case OpKind::Lea:
    case OpKind::AddRR: case OpKind::AddRM: case OpKind::AddRI: case OpKind::AddMI:
    case OpKind::SubRR: case OpKind::SubRM: case OpKind::SubRI: case OpKind::SubMI:
    case OpKind::CmpRR: case OpKind::CmpRM: case OpKind::CmpMR: case OpKind::CmpRI: case OpKind::CmpMI:
    case OpKind::NegR: case OpKind::NegM: case OpKind::ShlRI: case OpKind::ShlMI:
    case OpKind::DecR16: case OpKind::DecM16:
    case OpKind::PushR: case OpKind::PushI: case OpKind::PushM: case OpKind::PopR:
    case OpKind::CallRel: case OpKind::CallR: case OpKind::CallM: case OpKind::Ret:
    case OpKind::Leave: case OpKind::Enter:
    case OpKind::JmpRel: case OpKind::JmpR: case OpKind::JmpM: case OpKind::Jcc:
    case OpKind::Sahf: case OpKind::Wait: case OpKind::CallPop:
        return true;
    case OpKind::MovzxRR8: return op.rm < 4;
    case OpKind::SetccR8: return op.reg < 4;
    case OpKind::SetccM8: return true;
    case OpKind::Fld: case OpKind::Fild: return depth >= 0 && depth < 7;
    case OpKind::Fstp: case OpKind::FcompM: case OpKind::FicompM:
    case OpKind::FaddM: case OpKind::FmulM: case OpKind::FsubM: case OpKind::FdivM:
    case OpKind::FiaddM: case OpKind::FimulM: case OpKind::FisubM: case OpKind::FidivM:
    case OpKind::Fchs:
        return depth >= 1;
    case OpKind::FstpSt: return depth >= 1 && op.cc == 0;
    default: return false;
    }
}

int DepthAfter(const Ins& i) {
    switch (i.op.kind) {
    case OpKind::Fld: case OpKind::Fild: return i.depthIn + 1;
    case OpKind::Fstp: case OpKind::FcompM: case OpKind::FicompM: case OpKind::FstpSt: return i.depthIn - 1;
    case OpKind::CallR: case OpKind::CallM: return i.ends ? i.depthIn : i.resultDepth;
    default: return i.depthIn;
    }
}

// The reals a host function called just before `addr` is expected to leave: 1 when the
// straight code there takes ST0 before it loads anything (the compiler stores or uses a
// real result at once), else 0. Only a guess: the unit checks it when the call returns.
int ResultDepth(uint32_t addr, const GuestBounds& b) {
    constexpr int kLookAhead = 8;
    for (int n = 0; n < kLookAhead; ++n) {
        if (!(addr - b.lo <= b.span && 96 <= b.span - (addr - b.lo))) return 0;
        Op op;
        const int len = Decode(TranslatorHost(addr), addr, op);
        switch (op.kind) {
        case OpKind::Fstp: case OpKind::FstpSt: case OpKind::Fistp: case OpKind::Fchs: case OpKind::Ftst:
        case OpKind::FaddM: case OpKind::FmulM: case OpKind::FsubM: case OpKind::FdivM: case OpKind::FcompM:
        case OpKind::FiaddM: case OpKind::FimulM: case OpKind::FisubM: case OpKind::FidivM: case OpKind::FicompM:
            return 1;
        case OpKind::MovRR: case OpKind::MovRM: case OpKind::MovMR: case OpKind::MovRI: case OpKind::MovMI:
        case OpKind::AddRR: case OpKind::AddRM: case OpKind::AddRI: case OpKind::AddMI:
        case OpKind::SubRR: case OpKind::SubRM: case OpKind::SubRI: case OpKind::SubMI:
        case OpKind::PushR: case OpKind::PushI: case OpKind::PushM: case OpKind::PopR: case OpKind::Lea:
            break;
        default:
            return 0;
        }
        if (len == 0) return 0;
        addr += static_cast<uint32_t>(len);
    }
    return 0;
}

// The pushes and calls that push a return address.
bool Pushes(const Ins& i) {
    switch (i.op.kind) {
    case OpKind::PushR: case OpKind::PushI: case OpKind::PushM:
    case OpKind::CallRel: case OpKind::CallR: case OpKind::CallM:
        return i.form == Form::Plain;
    default:
        return false;
    }
}

// Runs of pushes in straight code (the arguments of a call and the call), with nothing
// between them that writes ESP or that a branch lands on: where the machine stack holds no
// code and lies in the arena, one check at the run's first instruction finds room for all
// of its slots inside the stack, and its pushes store without a check of their own. Where
// there is no room, the interpreter runs the first push, with every check. A run goes on
// past a call compiled in place with no reals held, and past the `add esp` that drops its
// arguments: where the unit goes on after such a call, ESP is where the call found it.
void Emitter::PlanPushes(const std::vector<size_t>& order, const std::vector<bool>& landing) {
    unchecked_.assign(ins_.size(), false);
    room_.assign(ins_.size(), 0);
    runBytes_.assign(ins_.size(), 0);
    pushedWords_.assign(ins_.size(), {});
    joined_.assign(ins_.size(), false);
    slotOverwritten_.assign(ins_.size(), false);
    retOverwritten_.assign(ins_.size(), false);
    retBefore_.assign(ins_.size(), 0);
    elided_.assign(ins_.size(), false);
    owed_.assign(ins_.size(), {});
    const bool stackInArena = b_.stackLo - b_.lo <= b_.span && b_.stackHi - b_.lo <= b_.span &&
                              b_.stackLo < b_.stackHi;
    if (!b_.stackFree || !stackInArena) return;
    for (size_t n = 0; n < order.size(); ++n) {
        const size_t first = order[n];
        if (!Pushes(ins_[first]) || unchecked_[first]) continue;
        // `depth`: the bytes ESP lies below its value at the run's first; `room`: the most.
        uint32_t depth = 0, room = 0;
        bool inPlace = false;   // the instruction before is a call compiled in place
        // The return address slots of such calls, by depth, not yet stored into by a push;
        // forgotten at anything that may leave the unit or read memory.
        std::vector<std::pair<uint32_t, size_t>> slots;
        size_t callBefore = SIZE_MAX;   // the last call compiled in place, while the run is quiet since
        // Stores of constants (or of a register, `reg`) not yet stored over (see elided_): the
        // slot's depth, the store, its word, and how many of `calls` came before it.
        struct ConstantStore {
            uint32_t depth;
            size_t at;
            uint32_t word;
            size_t callsBefore;
            int reg = -1;
        };
        std::vector<ConstantStore> constants;
        std::vector<size_t> calls;   // the run's calls compiled in place since `constants` was last cleared
        // The constant each slot of the run holds, by depth, while nothing but a push can
        // have stored into it: what a recorded call finds as its arguments.
        std::map<uint32_t, uint32_t> pushedImm;
        std::map<uint32_t, int> pushedReg;   // the register each slot was pushed from, while it holds the same
        for (size_t m = n; m < order.size(); ++m) {
            const Ins& j = ins_[order[m]];
            if (m > n) {
                const Ins& before = ins_[order[m - 1]];
                if (landing[order[m]] || before.ends || before.addr + before.len != j.addr ||
                    DepthAfter(before) != j.depthIn)
                    break;
            }
            const bool wasInPlace = inPlace;
            inPlace = false;
            const bool quiet = j.op.kind == OpKind::PushI || (j.op.kind == OpKind::PushR && j.op.reg != ESP) ||
                               j.op.kind == OpKind::Lea || j.op.kind == OpKind::MovRI || j.op.kind == OpKind::MovRR ||
                               (wasInPlace && j.op.kind == OpKind::AddRI);
            bool recordedCall = false;
            if (j.op.kind == OpKind::CallM && j.compiled && j.call.recorded && Pushes(j)) {
                PushedWords& w = pushedWords_[order[m]];
                const auto first = pushedImm.find(depth), second = pushedImm.find(depth - 4);
                w.firstKnown = depth >= 4 && first != pushedImm.end();
                w.secondKnown = depth >= 8 && second != pushedImm.end();
                if (w.firstKnown) w.first = first->second;
                if (w.secondKnown) w.second = second->second;
                if (const auto third = pushedReg.find(depth - 8); depth >= 12 && third != pushedReg.end())
                    w.thirdReg = third->second;
                recordedCall = RecordReadsNoSlot(j, w);
            }
            if (quiet) {
                const uint32_t written = RegistersWritten(j.op);
                std::erase_if(pushedReg, [&](const auto& slot) { return written >> slot.second & 1; });
                std::erase_if(constants, [&](const ConstantStore& c) { return c.reg >= 0 && written >> c.reg & 1; });
            } else {
                slots.clear();
                pushedImm.clear();
                pushedReg.clear();
                if (!(j.op.kind == OpKind::CallM && j.compiled)) callBefore = SIZE_MAX;
            }
            // A gated call compiled in place reads no guest memory on its straight way and
            // leaves only by its ordinary way, which makes the stores it owes. So does a
            // recorded call whose words the run's pushes give (see RecordReadsNoSlot); another
            // record's stores read the arguments. Where the unit goes on after either, it has
            // EBP as it was, but not every other register.
            const bool gatedCall = (j.op.kind == OpKind::CallM && j.compiled && j.form == Form::Plain &&
                                    j.depthIn == 0 && j.call.readAt == 0 && j.call.rule == StepRule::None &&
                                    j.call.addressSlots == 0 && !j.call.recorded && !j.call.noValueTest) ||
                                   recordedCall;
            if (!quiet && !gatedCall) {
                constants.clear();
                calls.clear();
            }
            if (gatedCall)
                std::erase_if(constants, [&](const ConstantStore& c) { return c.reg >= 0 && c.reg != EBP; });
            if (Pushes(j)) {
                if (depth + 4 > kMaxRunRoom) break;
                depth += 4;
                room = std::max(room, depth);
                unchecked_[order[m]] = true;
                runBytes_[order[m]] = depth;
                // Its ordinary way may leave the unit before it pushes its return address.
                if (gatedCall) calls.push_back(order[m]);
                for (size_t s = 0; s < constants.size(); ++s) {
                    if (constants[s].depth != depth) continue;
                    const ConstantStore& c = constants[s];
                    elided_[c.at] = true;
                    for (size_t q = c.callsBefore; q < calls.size(); ++q)
                        owed_[calls[q]].push_back({static_cast<int32_t>(runBytes_[calls[q]] - 4 - c.depth), c.word, c.reg});
                    constants.erase(constants.begin() + static_cast<std::ptrdiff_t>(s));
                    break;
                }
                if (j.op.kind == OpKind::PushI) constants.push_back({depth, order[m], j.op.imm, calls.size()});
                if (j.op.kind == OpKind::PushR && j.op.reg != ESP)
                    constants.push_back({depth, order[m], 0, calls.size(), j.op.reg});
                if (j.op.kind == OpKind::PushI)
                    pushedImm[depth] = j.op.imm;
                else
                    pushedImm.erase(depth);
                if (j.op.kind == OpKind::PushR && j.op.reg != ESP)
                    pushedReg[depth] = j.op.reg;
                else
                    pushedReg.erase(depth);
                for (size_t s = 0; s < slots.size(); ++s) {
                    if (slots[s].first != depth) continue;
                    slotOverwritten_[slots[s].second] = true;
                    slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(s));
                    break;
                }
                const bool call = j.op.kind == OpKind::CallRel || j.op.kind == OpKind::CallR || j.op.kind == OpKind::CallM;
                if (!call) continue;
                if (j.op.kind != OpKind::CallM || !j.compiled || j.depthIn != 0) break;
                // Taken in place it leaves ESP as it was; its ordinary way leaves the unit.
                slots.emplace_back(depth, order[m]);
                if (gatedCall) constants.push_back({depth, order[m], b_.hostLo, calls.size()});   // as the call in place leaves it
                if (callBefore != SIZE_MAX) {
                    retOverwritten_[callBefore] = true;
                    retBefore_[order[m]] = ins_[callBefore].addr + ins_[callBefore].len;
                }
                callBefore = order[m];
                depth -= 4;
                inPlace = true;
            } else if (wasInPlace && j.op.kind == OpKind::AddRI && j.op.reg == ESP && j.form == Form::Plain &&
                       j.op.imm <= depth) {
                depth -= j.op.imm;   // the call's arguments dropped
            } else if (j.form != Form::Plain || j.ends || (RegistersWritten(j.op) >> ESP & 1)) {
                break;
            }
        }
        room_[first] = room;
    }
    // Pushes of a run that follow one another with nothing between them move ESP once (the
    // slots stay within reach of an 8-bit displacement).
    const auto storesOnly = [&](const Ins& j) {   // not push esp: it reads the moved ESP
        return (j.op.kind == OpKind::PushI || (j.op.kind == OpKind::PushR && j.op.reg != ESP)) &&
               j.form == Form::Plain;
    };
    uint32_t together = 0;
    for (size_t n = 0; n + 1 < order.size(); ++n) {
        const size_t k = order[n], next = order[n + 1];
        const bool join = unchecked_[k] && unchecked_[next] && room_[next] == 0 && storesOnly(ins_[k]) &&
                          storesOnly(ins_[next]) && !landing[next] && ins_[k].addr + ins_[k].len == ins_[next].addr &&
                          ins_[k].depthOut == ins_[next].depthIn && together + 8 <= 128;
        joined_[k] = join;
        together = join ? together + 4 : 0;
    }
}

void Emitter::PlanDeadLeas(const std::vector<size_t>& order, const std::vector<bool>& landing) {
    deadLea_.assign(ins_.size(), false);
    leaBefore_.assign(ins_.size(), SIZE_MAX);
    const auto follows = [&](size_t m) {   // order[m] comes straight after order[m - 1], nothing joining
        const Ins& before = ins_[order[m - 1]];
        const Ins& j = ins_[order[m]];
        return !landing[order[m]] && !before.ends && before.addr + before.len == j.addr &&
               DepthAfter(before) == j.depthIn;
    };
    const auto quietPush = [&](size_t x) {   // a push of its run that cannot leave the unit
        const Ins& j = ins_[x];
        return j.form == Form::Plain && unchecked_[x] && room_[x] == 0 &&
               (j.op.kind == OpKind::PushI || (j.op.kind == OpKind::PushR && j.op.reg != EAX && j.op.reg != ESP));
    };
    const auto readsEax = [](const Op& op) { return op.base == EAX || op.index == EAX; };
    for (size_t m = 1; m < order.size(); ++m) {
        const size_t k = order[m], p = order[m - 1];
        const Ins& call = ins_[k];
        const Ins& lea = ins_[p];
        if (call.op.kind != OpKind::CallM || !call.compiled || call.form != Form::Plain || call.depthIn != 0 ||
            !unchecked_[k] || call.call.rule != StepRule::None || !follows(m) || lea.op.kind != OpKind::Lea ||
            lea.form != Form::Plain || lea.op.reg != EAX || readsEax(lea.op))
            continue;
        // The straight way sets EAX itself, or the code after it sets it before it reads it.
        bool dead = call.call.readAt != 0 || call.call.setsEax || call.call.noValueTest;
        for (size_t n = m + 1; !dead && n < order.size() && follows(n); ++n) {
            const Ins& j = ins_[order[n]];
            const Op& op = j.op;
            if (j.form != Form::Plain) break;
            if ((op.kind == OpKind::Lea && !readsEax(op)) || op.kind == OpKind::MovRI) {
                if (op.reg == EAX) dead = true;
                continue;
            }
            if ((op.kind == OpKind::AddRI || op.kind == OpKind::SubRI) && op.reg != EAX) continue;
            if (quietPush(order[n])) continue;
            break;
        }
        if (!dead) continue;
        deadLea_[p] = true;
        leaBefore_[k] = p;
    }
}

// The bytes an instruction's memory operand reaches (0: none, or one that is not checked
// as an operand of its own).
uint32_t OperandBytes(const Ins& i) {
    switch (i.op.kind) {
    case OpKind::MovzxRM8: case OpKind::SetccM8: return 1;
    case OpKind::MovM16R: case OpKind::MovzxRM16: case OpKind::MovsxRM16: case OpKind::DecM16: return 2;
    case OpKind::MovRM: case OpKind::MovMR: case OpKind::MovMI:
    case OpKind::AddRM: case OpKind::SubRM: case OpKind::CmpRM: case OpKind::CmpMR:
    case OpKind::AddMI: case OpKind::SubMI: case OpKind::CmpMI: case OpKind::NegM: case OpKind::ShlMI:
    case OpKind::PushM: case OpKind::Fild: case OpKind::FiaddM: case OpKind::FimulM: case OpKind::FisubM: case OpKind::FidivM:
    case OpKind::FicompM:
        return 4;
    case OpKind::Fld: case OpKind::Fstp: case OpKind::FaddM: case OpKind::FmulM: case OpKind::FsubM:
    case OpKind::FdivM: case OpKind::FcompM:
        return 8;
    default:
        return 0;   // calls and jumps through memory read their targets on their own
    }
}

// What an instruction does to the registers known to hold a base plus a constant (see
// PlanGroups): false when none is left.
bool FollowBase(const Ins& i, std::array<int64_t, 8>& offset, std::array<bool, 8>& known) {
    const Op& op = i.op;
    const uint32_t written = RegistersWritten(op);
    if (i.form == Form::Plain) {
        switch (op.kind) {
        case OpKind::AddRI: case OpKind::SubRI:
            if (known[op.reg]) {
                const int64_t imm = static_cast<int32_t>(op.imm);
                offset[op.reg] += op.kind == OpKind::AddRI ? imm : -imm;
                return true;
            }
            break;
        case OpKind::Lea:
            if (op.index == kNoReg && op.base != kNoReg && known[op.base]) {
                offset[op.reg] = offset[op.base] + op.disp;
                known[op.reg] = true;
                return true;
            }
            break;
        case OpKind::MovRR:
            if (known[op.rm]) {
                offset[op.reg] = offset[op.rm];
                known[op.reg] = true;
                return true;
            }
            break;
        default:
            break;
        }
    }
    bool any = false;
    for (int r = 0; r < 8; ++r) {
        if (written >> r & 1) known[r] = false;
        any = any || known[r];
    }
    return any;
}

void Emitter::PlanGroups(const std::vector<size_t>& order, const std::vector<bool>& landing) {
    constexpr int64_t kMaxStretch = 4096;
    groups_.assign(ins_.size(), AccessGroup{});
    if (loop_) return;
    // An access checked on its own: not inside a frame of the unit's enter (needs none).
    auto operand = [&](const Ins& i) -> uint32_t {
        const Op& op = i.op;
        const uint32_t n = i.form == Form::Plain ? OperandBytes(i) : 0;
        if (n == 0 || op.base == kNoReg || op.index != kNoReg) return 0;
        const bool inFrame = op.base == EBP && i.frame >= 0 && op.disp >= -i.frame &&
                             b_.stackLo - b_.lo <= b_.span && static_cast<int64_t>(op.disp) + n <= 4;
        return inFrame ? 0 : n;
    };
    for (size_t n = 0; n < order.size(); ++n) {
        const size_t first = order[n];
        const uint32_t firstBytes = operand(ins_[first]);
        if (firstBytes == 0 || groups_[first].member) continue;
        // The registers known to hold the first's base plus a constant (the base itself, and
        // what add, sub, lea and mov make of it): an access through any of them reaches the
        // base plus that constant plus its displacement, all taken modulo 2^32.
        std::array<int64_t, 8> offset{};
        std::array<bool, 8> known{};
        known[ins_[first].op.base] = true;
        int64_t low = ins_[first].op.disp, high = low + firstBytes;
        std::vector<size_t> members;
        for (size_t m = n + 1; m < order.size(); ++m) {
            const Ins& before = ins_[order[m - 1]];
            const Ins& j = ins_[order[m]];
            // Straight code (a host call may change any register), and no branch: an access
            // a branch may pass over is not checked beforehand.
            if (landing[order[m]] || before.ends || before.hasTarget || before.addr + before.len != j.addr ||
                before.op.kind == OpKind::CallR || before.op.kind == OpKind::CallM || j.form != Form::Plain)
                break;
            if (!FollowBase(before, offset, known)) break;
            const uint32_t bytes = operand(j);
            if (bytes == 0 || !known[j.op.base]) continue;
            const int64_t at = offset[j.op.base] + j.op.disp;
            const int64_t from = std::min<int64_t>(low, at), to = std::max<int64_t>(high, at + int64_t{bytes});
            if (to - from > kMaxStretch || to - from > int64_t{b_.span}) continue;
            low = from;
            high = to;
            members.push_back(order[m]);
        }
        if (members.empty()) continue;
        groups_[first].from = static_cast<int32_t>(low);
        groups_[first].bytes = static_cast<uint32_t>(high - low);
        for (const size_t k : members) groups_[k].member = true;
    }
}

void Emitter::PlanReturns(const std::vector<size_t>& order, const std::vector<bool>& landing) {
    framedReturn_.assign(ins_.size(), false);
    const bool topInArena = b_.stackHi - b_.lo <= b_.span && 4 <= b_.span - (b_.stackHi - b_.lo) &&
                            b_.stackLo - b_.lo <= b_.span;
    if (!b_.stackFree || !topInArena) return;
    for (size_t n = 1; n < order.size(); ++n) {
        const Ins& leave = ins_[order[n - 1]];
        const Ins& ret = ins_[order[n]];
        framedReturn_[order[n]] = ret.op.kind == OpKind::Ret && ret.form == Form::Plain && !landing[order[n]] &&
                                  leave.op.kind == OpKind::Leave && leave.form == Form::Plain && leave.frame >= 0 &&
                                  ret.addr == leave.addr + leave.len && ret.depthIn == leave.depthOut;
    }
}

namespace {

constexpr size_t kNone = SIZE_MAX;

// Instructions by an address of theirs (where they begin, or end), in a table of open
// addressing made in one allocation. A unit is made many times in a run and looks up each
// address only once or twice: a hash map's nodes, one allocation each, cost more than the
// lookups. An address put again names the later instruction, as a map's [] keeps it.
class AddressTable {
public:
    // Room for `most` addresses.
    explicit AddressTable(size_t most) {
        while ((size_t{1} << bits_) < 2 * most) ++bits_;   // half empty: a search soon meets an empty slot
        slots_.assign(size_t{1} << bits_, Slot{});
    }
    void Put(uint32_t addr, size_t k) {
        size_t s = Home(addr);
        while (slots_[s].k != kNone && slots_[s].addr != addr) s = Next(s);
        slots_[s] = Slot{addr, k};
    }
    // The instruction at `addr`, or kNone.
    size_t Find(uint32_t addr) const {
        for (size_t s = Home(addr); slots_[s].k != kNone; s = Next(s)) {
            if (slots_[s].addr == addr) return slots_[s].k;
        }
        return kNone;
    }
    bool Holds(uint32_t addr) const { return Find(addr) != kNone; }

private:
    struct Slot {
        uint32_t addr = 0;
        size_t k = kNone;   // kNone: empty
    };
    size_t Home(uint32_t addr) const { return static_cast<uint32_t>(addr * 2654435769u) >> (32 - bits_); }
    size_t Next(size_t s) const { return (s + 1) & (slots_.size() - 1); }
    int bits_ = 4;
    std::vector<Slot> slots_;
};

// The instructions by where they begin.
AddressTable ByStart(const std::vector<Ins>& ins) {
    AddressTable at(ins.size());
    for (size_t k = 0; k < ins.size(); ++k) at.Put(ins[k].addr, k);
    return at;
}

// The returns a call of the function at `target` may come back by, within the unit's
// instructions so far (`at` by address): every return reachable from the function's start
// through fall-through, branches and the calls it makes whose return sites the unit holds.
// Empty where a way leads out of what the unit holds.
std::vector<size_t> ReturnsOf(const std::vector<Ins>& ins, const AddressTable& at, uint32_t target) {
    std::vector<size_t> rets, work;
    std::vector<bool> seen(ins.size(), false);
    const auto visit = [&](uint32_t addr) {
        const size_t k = at.Find(addr);
        if (k == kNone) return false;
        if (!seen[k]) {
            seen[k] = true;
            work.push_back(k);
        }
        return true;
    };
    if (!visit(target)) return {};
    while (!work.empty()) {
        const Ins& i = ins[work.back()];
        const size_t k = work.back();
        work.pop_back();
        if (i.form == Form::Interpret) return {};
        switch (i.op.kind) {
        case OpKind::Ret: rets.push_back(k); continue;
        case OpKind::JmpR: case OpKind::JmpM: return {};
        case OpKind::CallRel:
            // A call the function makes: on after it where the unit holds its return site.
            if (!visit(i.addr + i.len)) return {};
            continue;
        default: break;
        }
        if (!i.ends && !visit(i.addr + i.len)) return {};
        if (i.hasTarget && !visit(i.target)) return {};
    }
    return rets;
}

}  // namespace

// Reads the unit's instructions from `entry`: every instruction reachable through
// fall-through and direct branches, each with the x87 depth it is reached with; and, after
// a call of a function whose every return the unit holds with one x87 depth, the code the
// call returns to, with that depth.
std::vector<Ins> Discover(uint32_t entry, const GuestBounds& b) {
    std::vector<Ins> ins;
    // The instructions read so far, by address.
    AddressTable at(kMaxUnitInstructions);
    std::vector<std::pair<uint32_t, int>> work{{entry, 0}};
    auto codeAt = [&](uint32_t a) {
        return a != 0 && !(a - b.hostLo < b.hostSpan) && a - b.lo <= b.span && 96 <= b.span - (a - b.lo);
    };
    const bool stackFree = b.stackFree && b.stackLo - b.lo <= b.span && b.stackHi - b.lo <= b.span &&
                           b.stackLo < b.stackHi;
    // The calls of functions the unit holds whole, once all else is read: the code after each,
    // reached from the function's returns with their one depth. False where there is none new.
    std::unordered_set<uint32_t> returnSites;
    const auto addReturnSites = [&] {
        // Each function's returns once a round, however many calls of it wait: the unit
        // grows by a site or so a round, and many calls of one long function would
        // otherwise walk it again for each call in each round.
        std::unordered_map<uint32_t, std::vector<size_t>> returnsOf;
        for (size_t k = 0; k < ins.size(); ++k) {
            const Ins& call = ins[k];
            const uint32_t site = call.addr + call.len;
            if (call.op.kind != OpKind::CallRel || call.form != Form::Plain || at.Holds(site) ||
                returnSites.contains(site) || !codeAt(site))
                continue;
            auto known = returnsOf.find(call.target);
            if (known == returnsOf.end()) known = returnsOf.emplace(call.target, ReturnsOf(ins, at, call.target)).first;
            const std::vector<size_t>& rets = known->second;
            if (rets.empty()) continue;
            const int depth = ins[rets[0]].depthIn;
            if (std::any_of(rets.begin(), rets.end(), [&](size_t r) { return ins[r].depthIn != depth; })) continue;
            for (const size_t r : rets) ins[r].returnsTo.push_back(site);
            returnSites.insert(site);
            work.emplace_back(site, depth);
        }
        return !work.empty();
    };
    while (ins.size() < kMaxUnitInstructions && (!work.empty() || addReturnSites())) {
        const auto [addr, depth] = work.back();
        work.pop_back();
        if (at.Holds(addr) || !codeAt(addr)) continue;
        Ins i;
        i.addr = addr;
        i.depthIn = depth;
        const int len = Decode(TranslatorHost(addr), addr, i.op);
        if (len == 0 || !TranslatorTranslated(i.op, depth)) {
            i.form = Form::Interpret;
            i.ends = true;
            if (ins.empty()) return {};
            at.Put(addr, ins.size());
            ins.push_back(i);
            continue;
        }
        i.len = static_cast<uint32_t>(len);
        // A call over a constant to the pop of its address, in a stack that holds no code
        // and lies in the arena: one instruction that gives the register the address.
        Op pop;
        int popLen = 0;
        if (i.op.kind == OpKind::CallRel && stackFree && i.op.imm - (addr + i.len) <= kMaxCallOver &&
            codeAt(i.op.imm) && (popLen = Decode(TranslatorHost(i.op.imm), i.op.imm, pop)) != 0 &&
            pop.kind == OpKind::PopR && pop.reg != ESP) {
            i.op.kind = OpKind::CallPop;
            i.op.reg = pop.reg;
            i.len = i.op.imm + static_cast<uint32_t>(popLen) - addr;
            i.op.imm = addr + 5;
            i.count = 2;
        }
        if ((i.op.kind == OpKind::FcompM || i.op.kind == OpKind::FicompM) &&
            SameGuestCode(TranslatorHost(addr + i.len), kTranslatorToFlags, sizeof kTranslatorToFlags)) {
            i.form = Form::CompareFlags;
            i.len += sizeof kTranslatorToFlags;
            i.count = 6;
        }
        i.depthOut = DepthAfter(i);
        switch (i.op.kind) {
        case OpKind::Jcc: i.hasTarget = true; i.target = i.op.imm; break;
        case OpKind::JmpRel: case OpKind::CallRel: i.hasTarget = true; i.target = i.op.imm; i.ends = true; break;
        case OpKind::Ret: case OpKind::JmpR: case OpKind::JmpM: i.ends = true; break;
        // A call through a register or memory goes on after it when it reaches a host function;
        // with reals on the guest's x87 stack, only a system function's direct form does.
        case OpKind::CallR: case OpKind::CallM:
            i.ends = b.hostSpan == 0 || (depth != 0 && (b.trampoline == 0 || depth > kMaxHeld));
            if (!i.ends) i.depthOut = i.resultDepth = depth + ResultDepth(addr + i.len, b);
            break;
        default: break;
        }
        at.Put(addr, ins.size());
        ins.push_back(i);
        if (!i.ends) work.emplace_back(addr + i.len, i.depthOut);
        if (i.hasTarget) work.emplace_back(i.target, i.depthIn);
    }
    for (Ins& i : ins) i.returnSite = returnSites.contains(i.addr);
    return ins;
}

// The guest registers an instruction writes, as a mask.
uint32_t RegistersWritten(const Op& op) {
    constexpr uint32_t esp = 1u << ESP, ebp = 1u << EBP;
    switch (op.kind) {
    case OpKind::MovRR: case OpKind::MovRM: case OpKind::MovRI:
    case OpKind::MovzxRR16: case OpKind::MovzxRM16: case OpKind::MovsxRR16: case OpKind::MovsxRM16:
    case OpKind::MovzxRR8: case OpKind::MovzxRM8: case OpKind::Lea:
    case OpKind::AddRR: case OpKind::AddRM: case OpKind::AddRI:
    case OpKind::SubRR: case OpKind::SubRM: case OpKind::SubRI:
    case OpKind::NegR: case OpKind::ShlRI: case OpKind::DecR16: case OpKind::SetccR8:
        return 1u << op.reg;
    case OpKind::MovR16R: return 1u << op.rm;
    case OpKind::PopR: case OpKind::CallPop: return 1u << op.reg | esp;
    case OpKind::Leave: case OpKind::Enter: return ebp | esp;
    // A host function may change any register, but the unit goes on after it only when
    // EBP is as it was.
    case OpKind::PushR: case OpKind::PushI: case OpKind::PushM:
    case OpKind::CallRel: case OpKind::CallR: case OpKind::CallM: case OpKind::Ret:
        return esp;
    default:
        return 0;   // the compare-to-flags sequence pushes and pops EAX: both come back
    }
}

namespace {

// Each instruction's way on, as the unit's own instructions: the one at its fall-through
// and the one at its branch target (kNone where the unit holds none there). The passes
// below go over the unit until nothing changes, and look these up at every step.
struct WaysOn {
    std::vector<size_t> next, target;
};

WaysOn WaysOnOf(const std::vector<Ins>& ins) {
    const AddressTable at = ByStart(ins);
    const auto find = [&](uint32_t addr) { return at.Find(addr); };
    WaysOn ways{std::vector<size_t>(ins.size(), kNone), std::vector<size_t>(ins.size(), kNone)};
    for (size_t k = 0; k < ins.size(); ++k) {
        ways.next[k] = find(ins[k].addr + ins[k].len);
        if (ins[k].hasTarget) ways.target[k] = find(ins[k].target);
    }
    return ways;
}

}  // namespace

// The frames EBP heads: after the unit's own `enter` of a known size, until EBP is written.
// Unknown at the unit's entry and wherever paths with different frames meet.
void Frames(std::vector<Ins>& ins) {
    const WaysOn ways = WaysOnOf(ins);
    for (Ins& i : ins) i.frame = i.returnSite ? kFrameUnknown : kFrameUnseen;
    ins[0].frame = kFrameUnknown;
    auto flow = [&](size_t to, int depth, int64_t frame, bool& changed) {
        if (to == kNone || ins[to].depthIn != depth) return;
        int64_t& f = ins[to].frame;
        const int64_t met = f == kFrameUnseen || f == frame ? frame : kFrameUnknown;
        if (met != f) {
            f = met;
            changed = true;
        }
    };
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t k = 0; k < ins.size(); ++k) {
            const Ins& i = ins[k];
            if (i.form == Form::Interpret || i.frame == kFrameUnseen) continue;
            const bool writesEbp = RegistersWritten(i.op) >> EBP & 1;
            const int64_t out = i.op.kind == OpKind::Enter ? static_cast<int64_t>(i.op.imm)
                                : writesEbp                ? kFrameUnknown
                                                           : i.frame;
            if (!i.ends) flow(ways.next[k], i.depthOut, out, changed);
            if (i.hasTarget) flow(ways.target[k], i.depthIn, i.frame, changed);
        }
    }
}

// The calls of system functions that the unit compiles in place (see Ins::compiled):
// `lea eax, [r + f]; call [r + t]`, the two adjacent and nothing branching to the call,
// where the value r is taken to hold (the `mov r, imm` before them in straight code, else
// the machine's register when the unit is made) names a trampoline field that holds the
// trampoline and a function field that holds such a function. The unit checks that r and
// both fields are still so before it takes the call in place.
void ResolveCompiled(std::vector<Ins>& ins, const GuestBounds& b) {
    if (b.compiledAt == nullptr || b.trampoline == 0 || b.kept[0] == nullptr || b.kept[1] == nullptr ||
        b.kept[2] == nullptr)
        return;
    std::vector<bool> landing(ins.size(), false);
    const AddressTable at = ByStart(ins);
    for (size_t k = 0; k < ins.size(); ++k) {
        if (ins[k].returnSite) landing[k] = true;
        if (ins[k].form == Form::Interpret) continue;
        if (ins[k].hasTarget) {
            if (const size_t t = at.Find(ins[k].target); t != kNone) landing[t] = true;
        }
    }
    // The instruction that ends where each begins (kNone: none), looked up once: the walks
    // back through straight code below take it at every step.
    AddressTable byEnd(ins.size());
    for (size_t k = 0; k < ins.size(); ++k) {
        if (ins[k].form != Form::Interpret) byEnd.Put(ins[k].addr + ins[k].len, k);
    }
    std::vector<size_t> before(ins.size(), kNone);
    for (size_t k = 0; k < ins.size(); ++k) before[k] = byEnd.Find(ins[k].addr);
    // The walk back from an instruction through straight code to the last that wrote a
    // register, kept for each instruction it passed: the calls of debugged code, one before
    // every statement, mostly share the base register of a frame set once, and would each
    // walk back to it again. kNone: the walk ends without a writer; kUnwalked: not yet walked.
    constexpr size_t kUnwalked = kNone - 1;
    std::array<std::vector<size_t>, 8> writer;
    const auto lastWriter = [&](size_t from, int reg) {
        std::vector<size_t>& found = writer[static_cast<size_t>(reg)];
        if (found.empty()) found.assign(ins.size(), kUnwalked);
        std::vector<size_t> path;
        size_t j = from, w = kNone;
        for (;;) {
            if (found[j] != kUnwalked) {
                w = found[j];
                break;
            }
            path.push_back(j);
            if (RegistersWritten(ins[j].op) >> reg & 1) {
                w = j;
                break;
            }
            if (landing[j] || before[j] == kNone) break;
            j = before[j];
        }
        for (const size_t p : path) found[p] = w;
        return w;
    };
    // A 4-byte field the unit may address absolutely.
    const auto field = [&](uint32_t a) {
        return a - b.lo <= b.span && 4 <= b.span - (a - b.lo) && a + 4 <= 0x80000000u;
    };
    const auto word = [&](uint32_t a) { return GuestWord(TranslatorHost(a)); };
    for (size_t k = 0; k < ins.size(); ++k) {
        Ins& call = ins[k];
        const Op& c = call.op;
        if (call.op.kind != OpKind::CallM || call.form != Form::Plain || call.ends || landing[k] ||
            c.base == kNoReg || c.base == ESP || c.index != kNoReg)
            continue;
        if (before[k] == kNone) continue;
        const Op& lea = ins[before[k]].op;
        if (lea.kind != OpKind::Lea || lea.reg != EAX || lea.base != c.base || lea.index != kNoReg) continue;
        // What the base register holds: back through straight code to the instruction that
        // wrote it last.
        // (Straight code runs to lower addresses only: the walk never meets the call itself.)
        bool known = b.registers != nullptr;
        uint32_t guess = known ? b.registers[c.base] : 0;
        if (const size_t w = lastWriter(before[k], c.base); w != kNone) {
            known = ins[w].op.kind == OpKind::MovRI && ins[w].op.reg == c.base;
            guess = ins[w].op.imm;
        }
        const uint32_t trampolineAt = guess + static_cast<uint32_t>(c.disp);
        const uint32_t fieldAt = guess + static_cast<uint32_t>(lea.disp);
        CompiledCall compiled;
        if (!known || !field(trampolineAt) || !field(fieldAt) || word(trampolineAt) != b.trampoline ||
            !b.compiledAt(word(fieldAt), compiled))
            continue;
        // An integrator step gives a real, which the code after the call takes at once; the
        // others give none.
        const int results = compiled.rule != StepRule::None ? 1 : 0;
        if (call.resultDepth != call.depthIn + results) continue;
        // The record's stores are made where its short way would be tried: with no reals held.
        if (compiled.recorded && (b.quickRecord == nullptr || b.executed == nullptr || call.depthIn != 0)) continue;
        call.compiled = true;
        call.call = compiled;
        call.guessReg = c.base;
        call.guess = guess;
        call.trampolineAt = trampolineAt;
        call.fieldAt = fieldAt;
        call.host = word(fieldAt);
    }
}

namespace {

// One liveness of the guest flags, read and written as `reads` and `writes` say: whether they
// can be read before each instruction (in) and after it (out). An exit reads them all; a
// call compiled in place goes on like an ordinary instruction that keeps them: the guest sees
// them again only after it.
template <class Reads, class Writes>
std::pair<std::vector<bool>, std::vector<bool>> SolveFlags(const std::vector<Ins>& ins, const WaysOn& ways,
                                                           const Reads& reads, const Writes& writes) {
    std::vector<bool> in(ins.size(), false), out(ins.size(), false);
    const auto liveAt = [&](size_t to, int depth) { return to == kNone || ins[to].depthIn != depth || in[to]; };
    for (size_t k = 0; k < ins.size(); ++k) in[k] = ins[k].form == Form::Interpret;
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t k = ins.size(); k-- > 0;) {
            const Ins& i = ins[k];
            if (i.form == Form::Interpret) continue;
            const OpKind kind = i.op.kind;
            bool o = false;
            if (kind == OpKind::Ret || kind == OpKind::JmpR || kind == OpKind::JmpM || kind == OpKind::CallR ||
                (kind == OpKind::CallM && !i.compiled)) {
                o = true;
            } else {
                if (!i.ends) o = o || liveAt(ways.next[k], i.depthOut);
                if (i.hasTarget) o = o || liveAt(ways.target[k], i.depthIn);
            }
            const bool n = reads(i) || (!writes(i) && o);
            if (n != in[k] || o != out[k]) {
                in[k] = n;
                out[k] = o;
                changed = true;
            }
        }
    }
    return {std::move(in), std::move(out)};
}

}  // namespace

// Flags liveness: whether the guest flags an instruction sees (liveIn) or leaves
// (liveOut) can still be read.
void Liveness(std::vector<Ins>& ins) {
    const auto [in, out] = SolveFlags(ins, WaysOnOf(ins), ReadsFlags, WritesFlags);
    for (size_t k = 0; k < ins.size(); ++k) {
        ins[k].liveIn = in[k];
        ins[k].liveOut = out[k];
    }
}

// Whether the guest flags can still be read, worked out for OF apart from the others: sahf
// writes every flag a condition reads but OF, which it keeps, so the flags before it are read
// through it only where OF is read after it. The flags as a whole (Ins::liveIn and liveOut,
// which Liveness works out with sahf a reader of them all) are live where either part is.
// Gives OF's liveness after each instruction.
std::vector<bool> SplitLiveness(std::vector<Ins>& ins) {
    const auto keepsOf = [](const Ins& i) { return i.op.kind == OpKind::Sahf || i.form == Form::CompareFlags; };
    const auto readsOf = [](const Ins& i) {
        switch (i.op.kind) {
        case OpKind::Jcc: case OpKind::SetccR8: case OpKind::SetccM8: {
            const int test = i.op.cc >> 1;
            return test == 0 || test == 6 || test == 7;   // o, l and le, and their opposites
        }
        case OpKind::ShlRI: case OpKind::ShlMI:
            return i.op.imm == 0;   // a shift by 0 keeps the flags
        default:
            return false;
        }
    };
    const auto writesOf = [](const Ins& i) {
        return WritesFlags(i) || i.op.kind == OpKind::DecR16 || i.op.kind == OpKind::DecM16;
    };
    const auto readsOthers = [&](const Ins& i) { return ReadsFlags(i) && !keepsOf(i); };
    const auto writesOthers = [&](const Ins& i) { return WritesFlags(i) || keepsOf(i); };
    const WaysOn ways = WaysOnOf(ins);
    const auto [ofIn, ofOut] = SolveFlags(ins, ways, readsOf, writesOf);
    const auto [othersIn, othersOut] = SolveFlags(ins, ways, readsOthers, writesOthers);
    for (size_t k = 0; k < ins.size(); ++k) {
        if (ins[k].form == Form::Interpret) continue;
        ins[k].liveIn = ins[k].liveIn && (ofIn[k] || othersIn[k]);
        ins[k].liveOut = ins[k].liveOut && (ofOut[k] || othersOut[k]);
    }
    return ofOut;
}

// The guest memory an instruction stores into: its address operand and byte count.
bool Stores(const Ins& i, Op& at, uint32_t& n) {
    at = i.op;
    switch (i.op.kind) {
    case OpKind::MovMR: case OpKind::MovMI: case OpKind::AddMI: case OpKind::SubMI:
    case OpKind::NegM: case OpKind::ShlMI:
        n = 4;
        return true;
    case OpKind::MovM16R: case OpKind::DecM16: n = 2; return true;
    case OpKind::SetccM8: n = 1; return true;
    case OpKind::Fstp: n = 8; return true;
    case OpKind::PushR: case OpKind::PushI: case OpKind::PushM:
    case OpKind::CallRel: case OpKind::CallR: case OpKind::CallM: case OpKind::Enter: case OpKind::CallPop:
        break;
    default:
        if (i.form != Form::CompareFlags) return false;
        break;
    }
    at = Op{};
    at.base = ESP;
    at.disp = -4;
    n = 4;
    return true;
}

// Whether [a, a + n) and [b, b + m) meet, 32-bit addresses wrapping.
bool Meet(uint32_t a, uint32_t n, uint32_t b, uint32_t m) { return b - a < n || a - b < m; }

// ESP inside a loop's kept copy, as an offset from its value at the header, where every
// path agrees on it and a pass ends where it began (the compiler's pushes and pops, and its
// call to the next instruction that takes a constant's address): empty when not known.
std::vector<int64_t> StackOffsets(const std::vector<Ins>& ins, const KeptLoop& loop,
                                  const std::map<uint32_t, size_t>& at) {
    constexpr int64_t kUnseen = INT64_MIN;
    std::vector<int64_t> esp(ins.size(), kUnseen);
    esp[loop.header] = 0;
    std::vector<size_t> work{loop.header};
    bool known = true;
    auto flow = [&](uint32_t addr, int64_t offset) {
        const auto it = at.find(addr);
        if (it == at.end() || !loop.in[it->second]) return;
        int64_t& e = esp[it->second];
        if (e == kUnseen) {
            e = offset;
            work.push_back(it->second);
        } else {
            known &= e == offset;
        }
    };
    while (!work.empty() && known) {
        const Ins& i = ins[work.back()];
        const int64_t e = esp[work.back()];
        work.pop_back();
        const Op& op = i.op;
        int64_t out = e;
        switch (op.kind) {
        case OpKind::PushR: case OpKind::PushI: case OpKind::PushM: case OpKind::CallRel: out = e - 4; break;
        case OpKind::PopR: out = e + 4; known &= op.reg != ESP; break;
        case OpKind::CallPop: break;
        case OpKind::AddRI: case OpKind::SubRI:
            if (op.reg == ESP) {
                const int64_t imm = static_cast<int32_t>(op.imm);
                out = op.kind == OpKind::AddRI ? e + imm : e - imm;
            }
            break;
        default:
            known &= !(RegistersWritten(op) >> ESP & 1);
            break;
        }
        known &= out > -(int64_t{1} << 24) && out < (int64_t{1} << 24);
        if (!i.ends) flow(i.addr + i.len, out);
        if (i.hasTarget) flow(i.target, op.kind == OpKind::CallRel ? out : e);
    }
    if (!known) esp.clear();
    return esp;
}

bool RealOperand(OpKind kind) {
    switch (kind) {
    case OpKind::Fld: case OpKind::FaddM: case OpKind::FmulM: case OpKind::FsubM: case OpKind::FdivM:
    case OpKind::FcompM:
        return true;
    default:
        return false;
    }
}

// The loops whose reals may stay in host registers (see KeptLoop): a direct branch back to
// an instruction reached with an empty x87 stack heads one, its instructions those between.
// Inner loops are taken first; loops do not overlap.
std::vector<KeptLoop> KeptLoops(std::vector<Ins>& ins) {
    std::map<uint32_t, size_t> at;
    for (size_t k = 0; k < ins.size(); ++k) at[ins[k].addr] = k;
    std::map<size_t, uint32_t> ends;   // header -> its last back edge
    for (const Ins& i : ins) {
        if (!i.hasTarget || (i.op.kind != OpKind::Jcc && i.op.kind != OpKind::JmpRel) || i.target > i.addr) continue;
        const auto it = at.find(i.target);
        if (it == at.end() || ins[it->second].depthIn != 0 || i.depthIn != 0) continue;
        uint32_t& end = ends[it->second];
        end = std::max(end, i.addr);
    }
    std::vector<KeptLoop> loops;
    std::vector<std::pair<size_t, uint32_t>> order(ends.begin(), ends.end());
    std::sort(order.begin(), order.end(), [&](const auto& x, const auto& y) {
        return x.second - ins[x.first].addr < y.second - ins[y.first].addr;
    });
    for (const auto& [header, last] : order) {
        KeptLoop loop;
        loop.header = header;
        loop.from = ins[header].addr;
        loop.to = last;
        bool overlaps = false;
        for (const KeptLoop& l : loops) overlaps |= loop.from <= l.to && l.from <= loop.to;
        if (overlaps) continue;
        // The kept copy: what the header reaches inside the loop, up to a host call (the
        // function runs with the guest's x87 stack alone) or an instruction left to the
        // interpreter.
        loop.in.assign(ins.size(), false);
        std::vector<size_t> work{header};
        auto reach = [&](uint32_t addr, int depth) {
            const auto it = at.find(addr);
            if (it == at.end() || addr < loop.from || addr > loop.to || loop.in[it->second]) return;
            const Ins& i = ins[it->second];
            const bool hostCall = (i.op.kind == OpKind::CallR || i.op.kind == OpKind::CallM) && !i.ends;
            if (i.depthIn != depth || i.form == Form::Interpret || hostCall) return;
            loop.in[it->second] = true;
            work.push_back(it->second);
        };
        loop.in[header] = true;
        bool again = false;   // a pass can come round to the header in the kept copy
        while (!work.empty()) {
            const Ins& i = ins[work.back()];
            work.pop_back();
            if (!i.ends) reach(i.addr + i.len, i.depthOut);
            if (i.hasTarget) reach(i.target, i.depthIn);
            again |= (!i.ends && i.addr + i.len == loop.from) || (i.hasTarget && i.target == loop.from);
        }
        // Else every pass would enter the kept copy only to leave it (a host call on every pass).
        if (!again) continue;
        uint32_t written = 0;
        int depth = 0;
        for (size_t k = 0; k < ins.size(); ++k) {
            if (!loop.in[k]) continue;
            written |= RegistersWritten(ins[k].op);
            depth = std::max({depth, ins[k].depthIn, ins[k].depthOut});
        }
        auto invariant = [&](uint8_t reg) { return reg == kNoReg || !(written >> reg & 1); };
        // Stores through ESP reach fixed addresses when its offset is known everywhere.
        const std::vector<int64_t> esp = StackOffsets(ins, loop, at);
        const size_t room = depth < kX87Room ? std::min<size_t>(kMaxKept, kX87Room - depth) : 0;
        // Candidates: read with a real operand and stored with fstp, through an unchanged base,
        // and apart from every other store of the loop (so from the other kept locations too).
        auto names = [](const Op& op, const KeptPlace& p) {
            return op.base == p.base && op.index == kNoReg && op.disp == p.disp;
        };
        for (size_t k = 0; k < ins.size() && loop.places.size() < room; ++k) {
            const Op& read = ins[k].op;
            if (!loop.in[k] || !RealOperand(read.kind) || read.index != kNoReg || !invariant(read.base)) continue;
            const KeptPlace p{read.base, read.disp};
            bool seen = false, storedTo = false, apart = true;
            for (const KeptPlace& q : loop.places) seen |= q.base == p.base && q.disp == p.disp;
            std::vector<AliasCheck> checks;
            for (size_t j = 0; j < ins.size() && !seen && apart; ++j) {
                Op to;
                uint32_t n;
                if (!loop.in[j] || !Stores(ins[j], to, n)) continue;
                if (ins[j].op.kind == OpKind::Fstp && names(to, p)) {
                    storedTo = true;
                    continue;
                }
                if (to.base == ESP && !esp.empty() && to.index == kNoReg) {
                    to.disp = static_cast<int32_t>(to.disp + esp[j]);
                    checks.push_back({to, n, loop.places.size()});
                } else if (to.base == p.base && to.index == kNoReg) {
                    apart = !Meet(static_cast<uint32_t>(p.disp), 8, static_cast<uint32_t>(to.disp), n);
                } else if (invariant(to.base) && (to.index == kNoReg || invariant(to.index))) {
                    checks.push_back({to, n, loop.places.size()});
                } else {
                    apart = false;
                }
            }
            if (seen || !storedTo || !apart) continue;
            loop.places.push_back(p);
            loop.checks.insert(loop.checks.end(), checks.begin(), checks.end());
        }
        if (loop.places.empty()) continue;
        for (size_t k = 0; k < ins.size(); ++k) {
            if (!loop.in[k] || !(RealOperand(ins[k].op.kind) || ins[k].op.kind == OpKind::Fstp)) continue;
            for (size_t slot = 0; slot < loop.places.size(); ++slot) {
                if (names(ins[k].op, loop.places[slot])) ins[k].keptSlot = static_cast<int>(slot);
            }
        }
        ins[header].headOf = static_cast<int>(loops.size());
        loops.push_back(std::move(loop));
    }
    return loops;
}

}  // namespace machine::translation
