// machine/Machine.cpp
#include "machine/Machine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <sys/mman.h>

#include "machine/Decoder.h"
#include "machine/GuestCodeRead.h"
#include "machine/RunUnit.h"
#include "toolbox/memory/Arena.h"

namespace machine {
namespace {

struct HostEntry {
    HostFn fn;
    const char* name;
    bool controlsFlow;
};

// Host-call addresses are 8 bytes apart in the arena's reserved stretch 1; entry 0 is the
// return address of every entry from the host.
constexpr uint32_t kHostStride = 8;

std::vector<HostEntry>& Hosts() {
    static std::vector<HostEntry> hosts{{nullptr, "(return to host)", false}};
    return hosts;
}

// The table as calls read it, without the guard of the static: set again whenever a
// function is registered, and when the machine is made.
const HostEntry* gHostTable = nullptr;
uint32_t gHostCount = 0;

Trampoline gTrampoline;   // block code's system-call trampoline, once the program tells it
uint32_t gTrampolineAddress = 0;   // its host-call address, once bound

// The fast forms of host functions: by function, and by host-call entry (empty where none).
std::unordered_map<HostFn, FastForm>& FormsByFn() {
    static std::unordered_map<HostFn, FastForm> forms;
    return forms;
}
std::vector<FastForm>& Forms() {
    static std::vector<FastForm> forms{FastForm{}};
    return forms;
}
// The table as translated code reads it (through these two words, so that it may grow).
const FastForm* gFormTable = nullptr;
uint32_t gFormBytes = 0;

void PublishHosts() {
    gHostTable = Hosts().data();
    gHostCount = static_cast<uint32_t>(Hosts().size());
    gFormTable = Forms().data();
    gFormBytes = static_cast<uint32_t>(Forms().size()) * kHostStride;
}

// The function bound at `off` bytes into the host-call stretch, or null (entry 0 included).
inline const HostEntry* HostAt(uint32_t off) {
    return off % kHostStride == 0 && off / kHostStride < gHostCount ? &gHostTable[off / kHostStride] : nullptr;
}

ErrorReporter gReporter = nullptr;

// The two ways a return to the host can go wrong, the same wherever it is taken.
const char* const kLostStack = "Block code lost its stack in a system call.";
const char* const kOutOfBalance = "Block code returned with its stack out of balance.";

uint32_t HostBase() { return arena::ReservedStretch(1).base; }

// The host x87 unit runs the machine's real arithmetic; while block code runs it carries
// the block code's control word (all exceptions masked), so precision and rounding match.
uint16_t HostControlWord() {
    uint16_t cw;
    __asm__ volatile("fnstcw %0" : "=m"(cw) : : "memory");
    return cw;
}
void LoadHostControlWord(uint16_t cw) {
    __asm__ volatile("fldcw %0" : : "m"(cw) : "memory");
}
uint16_t HostExceptionFlags() {
    // Into AX: the form that stores to memory and is read back at once costs several times more.
    uint16_t sw;
    __asm__ volatile("fnstsw %%ax" : "=a"(sw) : : "memory");
    return sw & 0x3F;
}
void ClearHostExceptions() { __asm__ volatile("fnclex" : : : "memory"); }

inline uint8_t* Host(uint32_t a) { return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(a)); }
// The flags `sub a, b` leaves, as a unit's record keeps them (see RecordFlags): lahf and
// seto's AX.
inline uint64_t SubtractionFlags(uint32_t a, uint32_t b) {
    uint16_t ax;
    asm("subl %2, %1\n\tlahf\n\tseto %%al" : "=&a"(ax), "+r"(a) : "r"(b) : "cc");
    return static_cast<uint64_t>((ax & 0xD701) | 0x0200);
}
// Block code's loads and stores, made for it by the interpreter (see GuestCodeRead.h).
GUEST_CODE_READ inline uint32_t Ld32(uint32_t a) { return GuestWord(Host(a)); }
GUEST_CODE_READ inline void St32(uint32_t a, uint32_t v) { *reinterpret_cast<Guest32*>(Host(a)) = v; }
GUEST_CODE_READ inline uint16_t Ld16(uint32_t a) { return *reinterpret_cast<const Guest16*>(Host(a)); }
GUEST_CODE_READ inline void St16(uint32_t a, uint16_t v) { *reinterpret_cast<Guest16*>(Host(a)) = v; }
GUEST_CODE_READ inline double LdF64(uint32_t a) { return *reinterpret_cast<const GuestF64*>(Host(a)); }
GUEST_CODE_READ inline void StF64(uint32_t a, double v) { *reinterpret_cast<GuestF64*>(Host(a)) = v; }

// Whether the code at `code` still holds the `len` bytes saved in `saved` (zeros after them);
// whole words are read, so `code` must be readable up to len rounded up to 8.
inline bool SameBytes(const uint8_t* code, const uint8_t* saved, int len) {
    uint64_t diff = 0;
    int k = 0;
    for (; k + 8 <= len; k += 8) {
        uint64_t a, b;
        std::memcpy(&a, code + k, 8);
        std::memcpy(&b, saved + k, 8);
        diff |= a ^ b;
    }
    if (k < len) {
        uint64_t a, b;
        std::memcpy(&a, code + k, 8);
        std::memcpy(&b, saved + k, 8);
        diff |= (a ^ b) & ((uint64_t{1} << (8 * (len - k))) - 1);
    }
    return diff == 0;
}

// The code map: a byte per 16 bytes of the arena (blocks are 16-byte aligned, so the data
// of a neighbouring block never shares a unit with code).
constexpr int kCodeUnitShift = 4;
inline bool InCode(const uint8_t* map, uint32_t offset) { return map[offset >> kCodeUnitShift] != 0; }

// Instructions that are not code in the arena (host calls, stray addresses) check their
// guard against these zeros.
const uint8_t kNoCode[8] = {};

const long double kIndefinite = -std::numeric_limits<long double>::quiet_NaN();

std::string Hex(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%08X", v);
    return b;
}

// 8-bit register operands: 0-3 are the low bytes of EAX..EBX, 4-7 the second bytes.
inline uint8_t GetR8(const uint32_t* r, int n) { return static_cast<uint8_t>(r[n & 3] >> (n & 4 ? 8 : 0)); }
inline void SetR8(uint32_t* r, int n, uint8_t v) {
    const int shift = n & 4 ? 8 : 0;
    r[n & 3] = (r[n & 3] & ~(0xFFu << shift)) | (uint32_t{v} << shift);
}

}  // namespace

void SetErrorReporter(ErrorReporter reporter) { gReporter = reporter; }

uint32_t RegisterHostCall(HostFn fn, const char* name, bool controlsFlow) {
    auto& hosts = Hosts();
    for (size_t k = 1; k < hosts.size(); ++k) {
        if (hosts[k].fn == fn) return HostBase() + static_cast<uint32_t>(k) * kHostStride;
    }
    hosts.push_back({fn, name, controlsFlow});
    const auto form = FormsByFn().find(fn);
    Forms().push_back(form != FormsByFn().end() && !controlsFlow ? form->second : FastForm{});
    PublishHosts();
    const uint32_t address = HostBase() + static_cast<uint32_t>(hosts.size() - 1) * kHostStride;
    if (fn == gTrampoline.fn) gTrampolineAddress = address;
    return address;
}

namespace {

// Changes the fast form of `fn`, bound now or later; a function that steers has none.
template <typename Change>
void ChangeForm(HostFn fn, Change change) {
    FastForm& form = FormsByFn()[fn];
    change(form);
    auto& hosts = Hosts();
    for (size_t k = 1; k < hosts.size(); ++k) {
        if (hosts[k].fn == fn && !hosts[k].controlsFlow) Forms()[k] = form;
    }
    PublishHosts();
}

// The gated functions by function, as RegisterSkip was told them.
std::unordered_map<HostFn, SkipWhileClear>& GatedByFn() {
    static std::unordered_map<HostFn, SkipWhileClear> gated;
    return gated;
}

// The one-step integrators by function, as RegisterStepRule was told them: rule and state bytes.
std::unordered_map<HostFn, std::pair<StepRule, uint32_t>>& StepRulesByFn() {
    static std::unordered_map<HostFn, std::pair<StepRule, uint32_t>> rules;
    return rules;
}

// The tests of a real for no value (RegisterNoValueTest).
std::unordered_set<HostFn>& NoValueTests() {
    static std::unordered_set<HostFn> tests;
    return tests;
}

QuickRecord* gQuickRecord = nullptr;   // the record units translated from now on read

// The function bound at host-call `address` whose call translated code compiles in place
// (GuestBounds::compiledAt): a gated one, one whose result is read in place, a one-step
// integrator, a test of a real for no value, or the short way that keeps the record.
bool CompiledAtAddress(uint32_t address, CompiledCall& out) {
    const uint32_t off = address - HostBase();
    const HostEntry* const h = HostAt(off);
    if (h == nullptr || h->fn == nullptr || h->controlsFlow) return false;
    if (const auto rule = StepRulesByFn().find(h->fn); rule != StepRulesByFn().end()) {
        out = CompiledCall{};
        out.argBytes = kStepArgumentBytes;
        out.rule = rule->second.first;
        out.stateBytes = rule->second.second;
        return true;
    }
    if (NoValueTests().contains(h->fn)) {
        out = CompiledCall{};
        out.argBytes = 8;
        out.noValueTest = true;
        return true;
    }
    const auto it = GatedByFn().find(h->fn);
    if (it != GatedByFn().end() && it->second.word != nullptr && it->second.byte != nullptr) {
        const SkipWhileClear& g = it->second;
        // As the ordinary way checks them: at least a byte.
        out = CompiledCall{g.word, g.byte, std::max<uint32_t>(g.argBytes, 1), g.addressSlots, g.hasResult, g.result};
        return true;
    }
    const FastForm& f = Forms()[off / kHostStride];
    if (f.quick != nullptr && gQuickRecord != nullptr && f.quick == gQuickRecord->quick) {
        out = CompiledCall{};
        out.argBytes = std::max<uint32_t>(f.quickBytes, 1);
        out.recorded = true;
        return true;
    }
    if (f.readAt == 0) return false;
    out = CompiledCall{};
    out.argBytes = 1;
    out.readAt = f.readAt;
    out.readField = f.readField;
    out.readAdd = f.readAdd;
    out.readNone = f.readNone;
    return true;
}

}  // namespace

void RegisterSkip(HostFn fn, const SkipWhileClear& skip) {
    GatedByFn()[fn] = skip;
    ChangeForm(fn, [&](FastForm& f) {
        f.word = skip.word;
        f.byte = skip.byte;
        // As the ordinary way checks them: at least a byte. The form's own skip checks no
        // address.
        const bool gated = skip.word != nullptr && skip.byte != nullptr && skip.addressSlots == 0;
        f.skipBytes = gated ? std::max<uint32_t>(skip.argBytes, 1) : 0;
        f.skipSetsEax = skip.hasResult ? 1 : 0;
        f.skipEax = skip.result;
    });
}

void RegisterReadInPlace(HostFn fn, const ReadInPlace& read) {
    ChangeForm(fn, [&](FastForm& f) {
        f.readAt = read.at;
        f.readField = read.field;
        f.readAdd = read.add;
        f.readNone = read.none;
    });
}

void RegisterNoValueTest(HostFn fn) { NoValueTests().insert(fn); }

void RegisterStepRule(HostFn fn, StepRule rule, uint32_t stateBytes) {
    if (rule == StepRule::None) StepRulesByFn().erase(fn);
    else StepRulesByFn()[fn] = {rule, stateBytes};
}

void RegisterDirect(HostFn fn, DirectFn direct, UnitHostCall call) {
    ChangeForm(fn, [&](FastForm& f) {
        f.direct = reinterpret_cast<void (*)()>(direct);
        f.call = direct == nullptr ? nullptr : call != nullptr ? call : &Machine::DirectCallFromUnit;
    });
}

void SetQuickRecord(QuickRecord* record) { gQuickRecord = record; }

void SetQuickHostCall(HostFn fn, QuickHostFn quick, uint32_t argumentBytes) {
    ChangeForm(fn, [&](FastForm& f) {
        f.quick = quick;
        f.quickBytes = quick != nullptr ? argumentBytes : 0;
    });
}

const char* HostCallName(uint32_t address) {
    const uint32_t off = address - HostBase();
    if (off % kHostStride != 0 || off / kHostStride >= Hosts().size()) return nullptr;
    return Hosts()[off / kHostStride].name;
}

StackArea Stack() {
    const arena::Stretch s = arena::ReservedStretch(2);
    return {s.base + s.size - kStackBytes, s.base + s.size - 16};
}

struct Machine::Saved {
    uint32_t r[8];
    LazyFlags flags;
    long double st[8];
    uint8_t valid;
    int top;
    uint16_t cc;
};

Machine& Machine::Create() {
    static Machine m;
    instance_ = &m;
    return m;
}

Machine::Machine() {
    arena::Init();
    Refresh();
    const StackArea s = Stack();
    stackLo_ = s.low;
    stackHi_ = s.high;
    r_[ESP] = s.high;
    r_[kNoReg] = 0;
    keys_.assign(1024, 0);
    vals_.assign(1024, nullptr);
    // Fresh zero pages, reserved only: just the parts of the map over code cost memory.
    void* map = mmap(nullptr, (span_ >> kCodeUnitShift) + 2, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    codeMap_ = map == MAP_FAILED ? nullptr : static_cast<uint8_t*>(map);
    if (!codeMap_) {
        std::fprintf(stderr, "The block-code machine could not get memory for its code map.\n");
        std::abort();
    }
    // Translated code finds a store's map byte by the address alone: that needs an arena
    // aligned to the map's units.
    const char* interpret = std::getenv("KORVAN_INTERPRET");
    translating_ = (lo_ & ((1u << kCodeUnitShift) - 1)) == 0 && !(interpret && *interpret && *interpret != '0');
    bounds_ = {lo_, span_, stackLo_, stackHi_, hostLo_, hostSpan_, true, 0};
    unitMap_ = codeMap_ - (lo_ >> kCodeUnitShift);
    links_.assign(size_t{1} << kLinkBits, UnitLink{});
    PublishHosts();
    arena::SetChangeWatcher([](uint32_t addr, uint32_t len) { Get().CodeChanged(addr, len); });
}

void Machine::Refresh() {
    lo_ = arena::Base();
    span_ = arena::Limit() - lo_;
    hostLo_ = HostBase();
    hostSpan_ = arena::ReservedStretch(1).size;
}

void Machine::ClearError() {
    errorNumber_ = 0;
    errorText_.clear();
}

void Machine::MakePendingNow() {
    const uint32_t object = pendingObject_;
    pendingObject_ = 0;
    pendingMaker_(pendingOwner_, object);
}

// As the unit's push in place would have made it where the stack has room, else as the
// whole function makes it; the record was armed for a push of kind A when the unit left it
// out, and what the push reads of it changes only where it is armed again, which makes the
// push first.
void Machine::MakeDeferredPushNow() {
    QuickRecord& r = *quickRecord_;
    const auto first = static_cast<int32_t>(r.deferredFirst);
    const auto second = static_cast<int32_t>(r.deferredSecond), third = static_cast<int32_t>(r.deferredThird);
    r.deferredFirst = 0;
    fastFormsRan_ = 1;
    MakePending();
    const int32_t n = *r.copyFrom;
    if (n >= 0 && n <= r.pushRoom - 4) {
        intptr_t* const slots = static_cast<intptr_t*>(r.pushBase) + n;
        slots[0] = r.pushWord0;
        slots[1] = static_cast<int32_t>((static_cast<uint32_t>(first) & r.firstKeep) | r.pushBitsA);
        slots[2] = second;
        slots[3] = third;
        *r.copyFrom = n + 4;
        return;
    }
    if (r.whole != nullptr) r.whole(first, second, third);
}

uint32_t Machine::MakeDeferredPushFromUnit(UnitState* s) noexcept {
    Machine& m = *static_cast<Machine*>(s->owner);
    try {
        m.MakeDeferredPush();
    } catch (...) {
        // A stack that cannot grow: no failure may unwind through the unit's code.
        m.unitFailure_ = std::current_exception();
        return 1;
    }
    return 0;
}

void Machine::Abandon(int16_t number, const std::string& text) {
    MakeDeferredPush();
    MakePending();
    errorNumber_ = number;
    errorText_ = text;
    stop_ = true;
    ++hostRuns_;
    if (gReporter) gReporter(number, text.empty() ? nullptr : text.c_str());
}

bool Machine::Fault(int16_t number, const std::string& text) {
    Abandon(number, text);
    return false;
}

// Kept out of the run loop, so that the loop's code stays small.
bool Machine::FaultOutside(uint32_t address, uint32_t instruction) {
    return Fault(kErrorNoNumber, "Block code reached memory outside its space at " + Hex(address) + " (instruction at " +
                                     Hex(instruction) + ").");
}

// ---- x87 ----

void Machine::X87Overflow() {
    xflags_ |= 0x41;   // invalid operation, stack fault
    cc_ |= 0x0200;     // C1: overflow
}

long double Machine::X87Underflow() {
    xflags_ |= 0x41;
    cc_ &= ~0x0200;
    return kIndefinite;
}

void Machine::PushReal(long double v) {
    const int t = (top_ - 1) & 7;
    if (valid_ & (1 << t)) {
        X87Overflow();
        v = kIndefinite;
    }
    st_[t] = v;
    valid_ |= static_cast<uint8_t>(1 << t);
    top_ = t;
}

long double Machine::St0() const {
    return (valid_ & (1 << top_)) ? st_[top_] : kIndefinite;
}

long double Machine::PopReal() {
    long double v = (valid_ & (1 << top_)) ? st_[top_] : X87Underflow();
    valid_ &= static_cast<uint8_t>(~(1 << top_));
    top_ = (top_ + 1) & 7;
    return v;
}

uint16_t Machine::StatusWord() const {
    const uint16_t flags = static_cast<uint16_t>(xflags_ | HostExceptionFlags());
    const bool es = (flags & ~cw_ & 0x3F) != 0;
    return static_cast<uint16_t>(flags | cc_ | (top_ << 11) | (es ? 0x8080 : 0));
}

// fcom/ficom/ftst: C3 C2 C0 = 000 greater, 001 less, 100 equal, 111 unordered.
void Machine::X87Compare(long double a, long double b) {
    uint16_t c;
    if (std::isnan(a) || std::isnan(b)) {
        xflags_ |= 0x01;
        c = 0x4500;
    } else if (a > b) {
        c = 0;
    } else if (a < b) {
        c = 0x0100;
    } else {
        c = 0x4000;
    }
    cc_ = c;
}

int32_t Machine::TruncateToInt32(long double v) {
    if (std::isnan(v)) return std::numeric_limits<int32_t>::min();
    const long double t = truncl(v);
    if (t < -2147483648.0L || t > 2147483647.0L) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(t);
}

// ---- flags ----

bool Machine::CF() const {
    switch (lf_.kind) {
    case FAdd: return lf_.r < lf_.a;
    case FSub: return lf_.a < lf_.b;
    default: return lf_.cf;
    }
}

bool Machine::OF() const {
    switch (lf_.kind) {
    case FAdd: return ((lf_.a ^ lf_.r) & (lf_.b ^ lf_.r)) >> 31;
    case FSub: return ((lf_.a ^ lf_.b) & (lf_.a ^ lf_.r)) >> 31;
    case FDec16: return (lf_.a & 0xFFFF) == 0x8000;
    default: return lf_.of;
    }
}

void Machine::SetFlagsExplicit(uint8_t ah) {
    lf_.of = OF();
    lf_.bits = ah;
    lf_.cf = ah & 1;
    lf_.kind = FExplicit;
}

namespace {

// Condition codes by flags: bit (CF | ZF << 1 | SF << 2 | OF << 3 | PF << 4) of entry cc
// tells whether condition cc holds.
constexpr std::array<uint32_t, 16> kCondTable = [] {
    std::array<uint32_t, 16> t{};
    for (int cc = 0; cc < 16; ++cc) {
        for (int i = 0; i < 32; ++i) {
            const bool cf = i & 1, zf = i & 2, sf = i & 4, of = i & 8, pf = i & 16;
            bool v = false;
            switch (cc >> 1) {
            case 0: v = of; break;
            case 1: v = cf; break;
            case 2: v = zf; break;
            case 3: v = cf || zf; break;
            case 4: v = sf; break;
            case 5: v = pf; break;
            case 6: v = sf != of; break;
            default: v = zf || sf != of; break;
            }
            if (cc & 1) v = !v;
            if (v) t[cc] |= 1u << i;
        }
    }
    return t;
}();

inline uint32_t ParityBit(uint32_t result) { return (__builtin_parity(result & 0xFF) ^ 1) << 4; }

// The flags index of a - b (cmp, sub).
inline uint32_t SubFlags(uint32_t a, uint32_t b) {
    const uint32_t r = a - b;
    return (a < b) | (a == b) << 1 | (r >> 31) << 2 | (((a ^ b) & (a ^ r)) >> 31) << 3 | ParityBit(r);
}

inline bool CondOf(int cc, uint32_t flags) { return (kCondTable[cc] >> flags) & 1; }

// Condition cc after a - b (cmp, sub): the conditions compilers use read straight off the
// operands; the rest go through the flags.
inline bool SubCond(int cc, uint32_t a, uint32_t b) {
    const int32_t sa = static_cast<int32_t>(a), sb = static_cast<int32_t>(b);
    switch (cc) {
    case 0x2: return a < b;
    case 0x3: return a >= b;
    case 0x4: return a == b;
    case 0x5: return a != b;
    case 0x6: return a <= b;
    case 0x7: return a > b;
    case 0xC: return sa < sb;
    case 0xD: return sa >= sb;
    case 0xE: return sa <= sb;
    case 0xF: return sa > sb;
    default: return CondOf(cc, SubFlags(a, b));
    }
}

}  // namespace

inline __attribute__((always_inline)) bool Machine::Cond(int cc) const {
    uint32_t i;
    switch (lf_.kind) {
    case FSub:
        return SubCond(cc, lf_.a, lf_.b);
    case FAdd:
        i = (lf_.r < lf_.a) | (lf_.r == 0) << 1 | (lf_.r >> 31) << 2 | (((lf_.a ^ lf_.r) & (lf_.b ^ lf_.r)) >> 31) << 3 | ParityBit(lf_.r);
        break;
    case FDec16:
        i = lf_.cf | ((lf_.r & 0xFFFF) == 0) << 1 | ((lf_.r >> 15) & 1) << 2 | ((lf_.a & 0xFFFF) == 0x8000) << 3 | ParityBit(lf_.r);
        break;
    case FShl:
        i = lf_.cf | (lf_.r == 0) << 1 | (lf_.r >> 31) << 2 | lf_.of << 3 | ParityBit(lf_.r);
        break;
    default:
        i = lf_.cf | ((lf_.bits >> 6) & 1) << 1 | ((lf_.bits >> 7) & 1) << 2 | lf_.of << 3 | ((lf_.bits >> 2) & 1) << 4;
        break;
    }
    return CondOf(cc, i);
}

// ---- the decoded-code cache ----

void Machine::FlushCode() {
    if (mapTo_ >= mapFrom_) std::memset(codeMap_ + mapFrom_, 0, mapTo_ - mapFrom_ + 1);
    mapFrom_ = UINT32_MAX;
    mapTo_ = 0;
    bounds_.stackFree = true;
    ++epoch_;
    ops_.clear();
    runs_.clear();
    iruns_.clear();
    // The link table keeps its entries: they name older epochs, so none is taken again.
    units_.clear();
    ++unitsGone_;
    // Host code that still runs (a unit waiting for the host function that flushes) keeps
    // its memory until the next flush with no unit running.
    if (unitsRunning_ == 0) codeSpace_.Clear();
    keys_.assign(1024, 0);
    vals_.assign(1024, nullptr);
    used_ = 0;
}

void Machine::SetFusing(bool on) {
    fusing_ = on;
    FlushCode();
}

void Machine::SetTranslating(bool on) {
    translating_ = on && (lo_ & ((1u << kCodeUnitShift) - 1)) == 0;
    FlushCode();
}

void Machine::PrepareBounds() {
    const bool words = gTrampoline.esi != nullptr && gTrampoline.edi != nullptr && gTrampoline.ret != nullptr;
    bounds_.trampoline = words ? gTrampolineAddress : 0;
    bounds_.registers = r_;
    bounds_.compiledAt = words ? &CompiledAtAddress : nullptr;
    bounds_.kept[0] = gTrampoline.esi;
    bounds_.kept[1] = gTrampoline.edi;
    bounds_.kept[2] = gTrampoline.ret;
    // A record new to the machine: the ways in so far took down no vouching for its push
    // (MakeDeferredPush), and the code under way was entered by none that vouches.
    if (quickRecord_ != gQuickRecord && gQuickRecord != nullptr) gQuickRecord->pushEmpty = 0;
    bounds_.quickRecord = quickRecord_ = gQuickRecord;
    bounds_.executed = &executed_;
}

Unit* Machine::TranslateAt(Op* op) {
    PrepareBounds();
    std::unique_ptr<Unit> unit = Translate(op->addr, bounds_, codeSpace_);
    if (!unit) return nullptr;
    const bool stackFree = bounds_.stackFree;
    for (const auto& [addr, bytes] : unit->Stretches()) MarkCode(addr, std::max<uint32_t>(static_cast<uint32_t>(bytes.size()), 8));
    // The unit covers code in the stack: made again without the promise it was made on.
    if (bounds_.stackFree != stackFree) return TranslateAt(op);
    unit->seen = epoch_;
    units_.push_back(std::move(unit));
    return units_.back().get();
}

void Machine::Link(Unit* u) {
    // Linked in the epoch whose bytes the unit was made from or found unchanged in.
    const uint32_t entry = u->Entry();
    const uint32_t stub = Readable(entry, sizeof kEntryStub) && IsEntryStub(Host(entry));
    links_[LinkIndex(entry)] = UnitLink{entry, stub, epoch_, u->Body(), u};
}

void Machine::DropUnit(Unit* u) {
    UnitLink& link = links_[LinkIndex(u->Entry())];
    if (link.unit == u) link = UnitLink{};
    std::erase_if(units_, [u](const std::unique_ptr<Unit>& p) { return p.get() == u; });
    ++unitsGone_;
}

void SetTrampoline(const Trampoline& trampoline) {
    gTrampoline = trampoline;
    gTrampolineAddress = 0;
    const auto& hosts = Hosts();
    for (size_t k = 1; k < hosts.size(); ++k) {
        if (hosts[k].fn == trampoline.fn) gTrampolineAddress = HostBase() + static_cast<uint32_t>(k) * kHostStride;
    }
}

// The bound host function the trampoline would call now (EAX holds the address of the field
// that names it), or null when the trampoline must run itself: the field or the stack is
// outside the arena, or the target is block code or steers the machine.
HostFn Machine::TrampolineCallee() const {
    const uint32_t field = r_[EAX];
    if (!Readable(field, 4) || !Readable(r_[ESP], 4)) return nullptr;
    const uint32_t off = Word(field) - hostLo_;
    const HostEntry* const callee = HostAt(off);
    return off != 0 && callee != nullptr && !callee->controlsFlow ? callee->fn : nullptr;
}

// Runs `fn` as the trampoline does: the caller's ESI, EDI and return address kept in the
// trampoline's globals, the arguments in place above the return address, which the host's
// takes the place of (the trampoline pops the one and its call pushes the other), ESI and
// EDI given back from the globals afterwards; `next` becomes the kept return address.
UnitExit Machine::RunTrampolineCallee(HostFn fn, uint32_t& next) {
    const uint32_t sp = r_[ESP];
    *gTrampoline.esi = r_[ESI];
    *gTrampoline.edi = r_[EDI];
    *gTrampoline.ret = Word(sp);
    std::memcpy(Host(sp), &hostLo_, 4);
    ++executed_;
    fn(*this);
    if (stop_) return UnitExit::Stopped;
    if (r_[ESP] != sp) {
        Fault(kErrorNoNumber, kOutOfBalance);
        return UnitExit::Stopped;
    }
    ++executed_;
    r_[ESP] = sp + 4;
    r_[ESI] = *gTrampoline.esi;
    r_[EDI] = *gTrampoline.edi;
    next = *gTrampoline.ret;
    return UnitExit::Continue;
}

uint32_t Machine::HostCallFromUnit(UnitState* s) {
    Machine& m = *static_cast<Machine*>(s->owner);
    const uint32_t target = s->next;
    s->hostCount = 0;
    s->depth = 0;
    const uint32_t off = target - m.hostLo_;
    const HostEntry* const bound = HostAt(off);
    // The return to the host and addresses between host functions: the interpreter's.
    if (off == 0 || bound == nullptr) return kLeaveUnit + static_cast<uint32_t>(UnitExit::Continue);
    const HostEntry h = *bound;
    m.SetRecordFlags(s->flags);
    m.cc_ = s->status & 0x4700;
    const uint64_t gone = m.unitsGone_;
    const uint32_t ebp = m.r_[EBP];
    s->hostCount = 1;
    ++m.hostRuns_;
    m.MakePending();
    UnitExit why = UnitExit::Continue;
    uint32_t next = s->after;
    // A system function reached through the trampoline runs here at once, as the trampoline
    // would run it: no second way through the machine for every call block code makes.
    const HostFn callee = h.fn == gTrampoline.fn ? m.TrampolineCallee() : nullptr;
    try {
        m.next_ = 0;
        m.MakeDeferredPush();
        if (callee != nullptr) {
            why = m.RunTrampolineCallee(callee, next);
        } else if (h.fn(m); m.stop_) {
            why = UnitExit::Stopped;
        } else if (h.controlsFlow) {
            next = m.next_;
        } else {
            const uint32_t sp = m.r_[ESP];
            if (!m.Readable(sp, 4)) {
                m.Fault(kErrorNoNumber, kLostStack);
                why = UnitExit::Stopped;
            } else {
                m.r_[ESP] = sp + 4;
                next = Ld32(sp);
            }
        }
    } catch (...) {
        m.unitFailure_ = std::current_exception();
        why = UnitExit::Stopped;
    }
    s->flags = m.UnitFlags();
    s->status = m.cc_;
    s->next = next;
    if (why != UnitExit::Continue) return kLeaveUnit + static_cast<uint32_t>(why);
    // The unit goes on only where it was left, as it was made, with the x87 depth it was
    // made for, every exception masked and the frame EBP heads unchanged (its accesses are
    // not checked again); else the machine takes over at `next`.
    const uint32_t depth = s->afterDepth;
    if (next != s->after || static_cast<uint32_t>(m.Depth()) != depth || (m.cw_ & 0x3F) != 0x3F ||
        m.r_[EBP] != ebp || m.unitsGone_ != gone || !m.translating_) {
        return kLeaveUnit + static_cast<uint32_t>(UnitExit::Continue);
    }
    for (uint32_t k = 0; k < depth; ++k) {
        const int at = (m.top_ + static_cast<int>(k)) & 7;
        if (!(m.valid_ & (1 << at))) return kLeaveUnit + static_cast<uint32_t>(UnitExit::Continue);
    }
    if (s->unit->seen != m.epoch_) {
        if (!s->unit->SameCode()) return kLeaveUnit + static_cast<uint32_t>(UnitExit::Continue);
        s->unit->seen = m.epoch_;
        m.Link(s->unit);
    }
    // The reals move to the unit, which loads them onto its own x87 stack.
    for (uint32_t k = 0; k < depth; ++k) s->spill[k] = m.st_[(m.top_ + static_cast<int>(k)) & 7];
    m.valid_ = 0;
    m.top_ = (m.top_ + static_cast<int>(depth)) & 7;
    return 0;
}

// The direct call of a function whose direct form was registered on its own (see
// Machine::DirectCallWith): the unit found the form.
uint32_t Machine::DirectCallFromUnit(UnitState* s) {
    const DirectFn direct = reinterpret_cast<DirectFn>(s->form->direct);
    return DirectCallWith<DirectResult>(s, [direct](Machine& m, DirectResult& out) { return direct(m, out); });
}

// The unit leaves after a direct call, the machine holding what the function left.
uint32_t Machine::LeaveAfterDirect(UnitState* s, UnitExit why, uint32_t reals, long double real) {
    // The code after the call, which pops the record, runs elsewhere. This runs inside the
    // unit's call: a failure to make it ends the call as a failure of the function would.
    try {
        MakeDeferredPush();
    } catch (...) {
        if (!unitFailure_) unitFailure_ = std::current_exception();
        why = UnitExit::Stopped;
    }
    // The function ran (the unit counts it) and the reals are the machine's.
    s->hostCount = 1;
    s->depth = 0;
    if (why == UnitExit::Stopped) s->next = s->after;
    // The reals the guest kept over the call lie beneath what the function left.
    for (uint32_t k = s->held; k > 0; --k) PushReal(s->spill[k]);
    s->held = 0;
    if (reals != 0 && why == UnitExit::Continue) PushReal(real);
    SetRecordFlags(s->flags);
    s->flags = UnitFlags();
    cc_ = s->status & 0x4700;
    s->status = cc_;
    return kLeaveUnit + static_cast<uint32_t>(why);
}

uint32_t Machine::ConditionFlags() const {
    // Flags that came from host code (a unit, a host call) stand as they were given.
    if (lf_.kind == FExplicit)
        return static_cast<uint32_t>(lf_.cf) | (lf_.bits & 0xC4u) | 0x02 | static_cast<uint32_t>(lf_.of) << 11;
    bool zf, sf, pf;
    switch (lf_.kind) {
    case FAdd:
    case FSub:
    case FShl:
        zf = lf_.r == 0;
        sf = lf_.r >> 31;
        pf = ParityBit(lf_.r) != 0;
        break;
    case FDec16:
        zf = (lf_.r & 0xFFFF) == 0;
        sf = (lf_.r >> 15) & 1;
        pf = ParityBit(lf_.r) != 0;
        break;
    default:
        zf = (lf_.bits >> 6) & 1;
        sf = (lf_.bits >> 7) & 1;
        pf = (lf_.bits >> 2) & 1;
        break;
    }
    return static_cast<uint32_t>(CF()) | 0x02 | pf << 2 | zf << 6 | sf << 7 | static_cast<uint32_t>(OF()) << 11;
}

void Machine::SetRecordFlags(uint64_t flags) {
    const uint32_t image = ImageFlags(flags);
    lf_.kind = FExplicit;
    lf_.bits = static_cast<uint8_t>(image & 0xD7);
    lf_.cf = image & 1;
    lf_.of = (image >> 11) & 1;
}

void Machine::Rehash() {
    std::vector<uint32_t> keys(keys_.size() * 2, 0);
    std::vector<Op*> vals(keys.size(), nullptr);
    const size_t mask = keys.size() - 1;
    for (size_t i = 0; i < keys_.size(); ++i) {
        if (!keys_[i]) continue;
        size_t h = (keys_[i] * 0x9E3779B1u) & mask;
        while (keys[h]) h = (h + 1) & mask;
        keys[h] = keys_[i];
        vals[h] = vals_[i];
    }
    keys_.swap(keys);
    vals_.swap(vals);
}

Op* Machine::Resolve(uint32_t addr) {
    size_t mask = keys_.size() - 1;
    size_t h = (addr * 0x9E3779B1u) & mask;
    while (keys_[h]) {
        if (keys_[h] == addr) return vals_[h];
        h = (h + 1) & mask;
    }
    Op op;
    op.fetch = kNoCode;
    if (addr - hostLo_ < hostSpan_) {
        const uint32_t off = addr - hostLo_;
        op.addr = addr;
        if (off % kHostStride == 0 && off / kHostStride < Hosts().size()) {
            op.kind = off == 0 ? OpKind::Exit : OpKind::Host;
            op.imm = off / kHostStride;
        } else {
            op.imm2 = 2;
        }
    } else if (addr == 0 || !Readable(addr, 96)) {
        op.addr = addr;
        op.imm2 = 1;
    } else {
        DecodeAt(addr, op);
    }
    ops_.push_back(op);
    Op* placed = &ops_.back();
    if (addr) {
        keys_[h] = addr;
        vals_[h] = placed;
        if (++used_ * 2 > keys_.size()) Rehash();
    }
    return placed;
}

Op* Machine::LinkNext(Op* op) {
    Op* n = Resolve(op->addr + op->len);
    op->next = n;
    return n;
}

Op* Machine::LinkTarget(Op* op) {
    Op* t = Resolve(op->imm);
    op->target = t;
    return t;
}

// The bytes at an op's address changed: decode them again in place, so that every link
// to this address stays valid.
void Machine::Redecode(Op* op) {
    const uint32_t addr = op->addr;
    DecodeAt(addr, *op);
}

// Whether the bytes at the op's address are still the ones it was decoded from.
GUEST_CODE_READ bool Machine::SameCode(const Op& op) {
    uint64_t w;
    std::memcpy(&w, op.fetch, 8);
    if ((w & op.mask) != op.guard) return false;
    if (op.mask2) {
        std::memcpy(&w, op.fetch + 8, 8);
        if ((w & op.mask2) != op.guard2) return false;
    }
    if (op.run) return SameBytes(op.fetch, op.run->bytes, op.run->len);
    if (op.kind == OpKind::EntryStub) return IsEntryStub(op.fetch);
    if (op.irun) {
        const IntRun& run = *op.irun;
        for (int k = 1; k < run.words; ++k) {
            std::memcpy(&w, op.fetch + 8 * k, 8);
            if (k == run.words - 1) w &= run.lastMask;
            if (w != run.bytes[k]) return false;
        }
    }
    return true;
}

// An op is run for the first time in this epoch: its bytes are compared, and decoded again
// when they changed.
GUEST_CODE_READ void Machine::Recheck(Op* op, uint64_t epoch) {
    if (!SameCode(*op)) Redecode(op);
    op->seen = epoch;
}

// Marks the units that hold [addr, addr + len), and the 7 bytes before, so that a store of
// up to 8 bytes that reaches the code is seen by the unit of its first byte.
void Machine::MarkCode(uint32_t addr, uint32_t len) {
    const uint32_t from = (addr - lo_ < 7 ? 0 : addr - lo_ - 7) >> kCodeUnitShift;
    const uint32_t to = (std::min(addr - lo_ + len, span_) - 1) >> kCodeUnitShift;
    std::memset(codeMap_ + from, 1, to - from + 1);
    mapFrom_ = std::min(mapFrom_, from);
    mapTo_ = std::max(mapTo_, to);
    if (bounds_.stackFree && addr < stackHi_ && addr + len > stackLo_) {
        // Units made so far store into their frames without looking at the map.
        bounds_.stackFree = false;
        DropUnits();
    }
}

void Machine::DropUnits() {
    for (Op& op : ops_) {
        op.unit = nullptr;
        op.tried = false;
    }
    units_.clear();
    ++unitsGone_;
    std::fill(links_.begin(), links_.end(), UnitLink{});
}

void Machine::CodeChanged(uint32_t addr, uint32_t len) {
    if (len == 0 || addr - lo_ > span_ || mapTo_ < mapFrom_) return;
    const uint32_t from = std::max((addr - lo_) >> kCodeUnitShift, mapFrom_);
    const uint32_t to = std::min((std::min(addr - lo_ + (len - 1), span_)) >> kCodeUnitShift, mapTo_);
    if (from > to) return;
    const uint8_t* const first = codeMap_ + from;
    if (std::any_of(first, first + (to - from + 1), [](uint8_t b) { return b != 0; })) ++epoch_;
}

void Machine::DecodeAt(uint32_t addr, Op& op) {
    X87Run run;
    IntRun irun;
    if (fusing_) {
        DecodeFused(Host(addr), addr, op, run, irun);
    } else {
        Decode(Host(addr), addr, op);
    }
    MarkCode(addr, std::max<uint32_t>(op.len, 8));
    if (op.kind == OpKind::X87Run) {
        runs_.push_back(run);
        op.run = &runs_.back();
    } else if (op.kind == OpKind::RunCompare || op.kind == OpKind::RunUpdate || op.kind == OpKind::RunComparePlain ||
               op.kind == OpKind::RunUpdatePlain) {
        if (op.kind == OpKind::RunCompare || op.kind == OpKind::RunComparePlain) {
            // The jcc tests the 0 or 1 the setcc made against a constant: its outcome for
            // either value is known now.
            const uint32_t imm = irun.ops[5].imm;
            irun.taken = static_cast<uint8_t>(SubCond(op.cc, 0, imm) | SubCond(op.cc, 1, imm) << 1);
        }
        if (op.kind == OpKind::RunUpdate || op.kind == OpKind::RunUpdatePlain) {
            irun.subtracts = irun.ops[1].kind == OpKind::SubRI;
            irun.delta = irun.subtracts ? 0u - irun.ops[1].imm : irun.ops[1].imm;
        }
        iruns_.push_back(irun);
        op.irun = &iruns_.back();
    }
    op.longer = op.mask2 != 0 || op.run || op.irun || op.kind == OpKind::EntryStub;
    op.more = op.kind >= OpKind::SetccMovzx ? static_cast<uint8_t>(op.imm2 - 1) : 0;
}

// ---- calls from the host ----

bool Machine::CallInPlace(uint32_t address) {
    MakeDeferredPush();
    // An outermost one has no caller to pass a run-time error on to: the error that ended
    // it (or the last one) must not stop the next before it starts.
    const bool outermost = depth_ == 0 && inPlace_ == 0;
    if (outermost) stop_ = false;
    Push(hostLo_);   // the return address leads to the Exit op
    if (stop_) return false;
    // Block code runs from here on without a Call around it: a call that a host function
    // it reaches makes must go on below its frames, not start on the empty stack over them.
    struct Running {
        Machine& m;
        bool outermost;
        Running(Machine& machine, bool first) : m(machine), outermost(first) { ++m.inPlace_; }
        ~Running() {
            --m.inPlace_;
            if (outermost) m.stop_ = false;
        }
    } running{*this, outermost};
    return CallPushed(address, r_[ESP] + 4);
}

bool Machine::CallPushed(uint32_t address, uint32_t exitEsp) {
    // A host function reached from the host (a run-time function called through the
    // trampoline) is called here as a run would call it, without starting one.
    const uint32_t off = address - hostLo_;
    if (off != 0 && off < hostSpan_) {
        const HostEntry* const h = HostAt(off);
        if (h != nullptr && !h->controlsFlow) return CallHost(h->fn, exitEsp);
    }
    return Enter(address, exitEsp);
}

// The host function's op, then the return through the address it leaves at [ESP]: the
// Exit op as a rule, or block code that a run goes on with.
bool Machine::CallHost(HostFn fn, uint32_t exitEsp) {
    ++executed_;
    ++hostRuns_;
    MakePending();
    fn(*this);
    if (stop_) return false;
    const uint32_t sp = r_[ESP];
    if (!Readable(sp, 4)) return Fault(kErrorNoNumber, kLostStack);
    r_[ESP] = sp + 4;
    const uint32_t back = Ld32(sp);
    if (back != hostLo_) return Run(back, exitEsp);
    ++executed_;
    if (r_[ESP] != exitEsp) return Fault(kErrorNoNumber, kOutOfBalance);
    return true;
}

void Machine::SetControlWord(uint16_t cw) {
    cw_ = cw;
    const uint16_t wanted = static_cast<uint16_t>(cw | 0x3F);
    if (depth_ > 0 && unitCw_ != wanted) {
        LoadHostControlWord(wanted);
        unitCw_ = wanted;
    }
}

void Machine::HoldControlWord() {
    if (held_++ > 0) return;
    // The run's block code starts with no exception flags raised; they gather over its
    // calls, as the machine's own do, instead of being looked at before every call.
    if (depth_ == 0) ClearHostExceptions();
    heldHostCw_ = depth_ > 0 ? unitCw_ : HostControlWord();
    const uint16_t wanted = static_cast<uint16_t>(cw_ | 0x3F);
    if (wanted != heldHostCw_) LoadHostControlWord(wanted);
    unitCw_ = wanted;
}

void Machine::ReleaseControlWord() {
    if (held_ == 0 || --held_ > 0) return;
    if (depth_ == 0) ClearHostExceptions();
    if (unitCw_ != heldHostCw_) LoadHostControlWord(heldHostCw_);
    unitCw_ = heldHostCw_;
}

bool Machine::Call(uint32_t address, std::span<const uint32_t> args) {
    MakeDeferredPush();
    Saved s;
    std::memcpy(s.r, r_, sizeof s.r);
    s.flags = lf_;
    // Registers not in use are never read: an empty x87 stack needs no copy.
    if (valid_ != 0) std::memcpy(s.st, st_, sizeof s.st);
    s.valid = valid_; s.top = top_; s.cc = cc_;
    // Inside a call or a hold the machine knows what the unit carries; otherwise host code
    // may have set anything.
    const uint16_t hostCw = depth_ > 0 || held_ > 0 ? unitCw_ : HostControlWord();
    // An outermost call has no caller to pass its error on to, and an error reported while
    // no block code ran had nothing to stop: either way the machine is left unstopped.
    const bool wasStopped = stop_ && (depth_ != 0 || inPlace_ != 0);
    const uint16_t wanted = static_cast<uint16_t>(cw_ | 0x3F);
    struct Restore {
        Machine& m;
        Saved& s;
        uint16_t hostCw;
        bool wasStopped;
        [[gnu::always_inline]] ~Restore() {
            const uint32_t eax = m.r_[EAX];
            std::memcpy(m.r_, s.r, sizeof s.r);
            m.r_[EAX] = eax;
            m.lf_ = s.flags;
            if (s.valid != 0) std::memcpy(m.st_, s.st, sizeof s.st);
            m.valid_ = s.valid; m.top_ = s.top; m.cc_ = s.cc;
            m.stop_ = wasStopped;
            --m.depth_;
            // Put back only when the call (or block code through SetControlWord) changed it.
            if (m.unitCw_ != hostCw) LoadHostControlWord(hostCw);
            m.unitCw_ = hostCw;
        }
    } restore{*this, s, hostCw, wasStopped};
    // Worked out before depth_ is written: read back at once as part of a wider word, it
    // would wait for the store.
    const bool outermost = depth_ == 0;
    const bool fresh = outermost && inPlace_ == 0;
    ++depth_;
    stop_ = false;
    // Block code starts with no exception flags raised, whatever the program's own
    // arithmetic left (in a hold, when the hold began). fnclex costs more than a whole
    // short handler, and the flags are usually clear already.
    if (outermost && held_ == 0 && HostExceptionFlags() != 0) ClearHostExceptions();
    if (wanted != hostCw) LoadHostControlWord(wanted);
    unitCw_ = wanted;
    if (depth_ > 256) return Fault(kErrorStackOverrun, "");
    // A fresh outermost call starts on the empty machine stack; one made while block code
    // runs in place keeps that code's frames.
    if (fresh) r_[ESP] = stackHi_;
    // The arguments, right to left, and the return address to the Exit op, written as one
    // stretch of the stack with one check.
    const uint64_t bytes = 4 * (static_cast<uint64_t>(args.size()) + 1);
    const uint32_t sp = r_[ESP] - static_cast<uint32_t>(bytes);
    if (bytes > r_[ESP] - stackLo_ || sp < stackLo_ || !Readable(sp, static_cast<uint32_t>(bytes)))
        return Fault(kErrorStackOverrun, "");
    std::memcpy(Host(sp), &hostLo_, 4);
    // A few words: a library copy costs more than the stores.
    uint8_t* const to = Host(sp + 4);
    for (size_t i = 0; i < args.size(); ++i) std::memcpy(to + 4 * i, &args[i], 4);
    r_[ESP] = sp;
    const bool ok = CallPushed(address, sp + 4);
    if (!ok) r_[EAX] = 0;
    return ok;
}

bool Machine::CallEntry(uint32_t address, uint32_t message, uint32_t context, uint32_t globals) {
    MakeDeferredPush();
    EntryRecord record;
    PrepareEntries(record.unit);
    record.plan = EntryPlan(address, message);
    return CallEntry(record.plan, context, globals, record);
}

// The fields of a unit's record that stay the same from one outermost entry to the next;
// CallEntry sets the others.
void Machine::PrepareEntries(UnitState& s) {
    PrepareUnitState(s);
}

// An entry that takes Call's way, the short way's record of a short way not armed.
bool Machine::CallEntryInFull(uint32_t address, uint32_t message, uint32_t context, uint32_t globals) {
    // Call makes a push left out first.
    entryRecord_ = nullptr;
    const uint32_t args[] = {message, context, globals};
    return Call(address, args);
}

const void* Machine::RunCode(const EntryPlan& plan, uint32_t context, uint32_t globals) {
    Unit* const handler = plan.unit;
    const uint32_t top = stackHi_ - 16;
    if (!gRunUnits || !translating_ || handler->ForRuns()) return handler->FromRun();
    std::unique_ptr<Unit::ForRunsMade>& made = handler->forRuns;
    if (made == nullptr || made->entry != plan.address || made->message != plan.message || made->globals != globals ||
        made->stackTop != top) {
        made = std::make_unique<Unit::ForRunsMade>();
        made->entry = plan.address;
        made->message = plan.message;
        made->globals = globals;
        made->stackTop = top;
        // What the entry stub leaves, as RunEntry makes it.
        const uint32_t back = plan.address + 5, scaled = (plan.message & 0xFFFF) << 2;
        RunFacts facts;
        facts.globals = globals;
        facts.stackTop = top;
        facts.eax = back + 0x20 + plan.word;
        facts.ecx = scaled;
        facts.ebx = back;
        facts.flags = static_cast<uint16_t>(SubtractionFlags(plan.Table() + plan.word, scaled));
        facts.cc = &cc_;
        facts.map = unitMap_;
        facts.eaxAt = static_cast<int32_t>(reinterpret_cast<const char*>(&r_[EAX]) - reinterpret_cast<const char*>(this));
        facts.executedAt = static_cast<int32_t>(reinterpret_cast<const char*>(&executed_) - reinterpret_cast<const char*>(this));
        facts.machine = this;
        PrepareBounds();
        made->unit = TranslateForRuns(handler->Entry(), facts, bounds_, codeSpace_);
    }
    const Unit* const u = made->unit.get();
    if (u == nullptr || u->leftEarly > kMostLeftEarly) return handler->FromRun();
    // The context's first bytes, which the unit reaches unchecked, lie in the arena above the
    // machine stack (whose stretch ends 16 bytes above its top).
    const uint64_t end = uint64_t{context} + u->ContextReach();
    if (uint64_t{context} < uint64_t{stackHi_} + 16 || context - lo_ > span_ || end > uint64_t{lo_} + span_)
        return handler->FromRun();
    return u->FromRun();
}

bool Machine::WorkOutPlan(EntryPlan& plan) {
    const UnitLink& link = links_[LinkIndex(plan.address)];
    if (link.guest != plan.address || link.seen != epoch_) {
        plan.stamp = 0;
        return false;
    }
    return MakePlan(plan, link);
}

// Works out `plan` for a block's entry stub at its address (whose unit's `link` is good in
// this epoch) that leads to a handler with a unit good in this epoch; false, nothing worked
// out, where the entry is no stub or its handler has no such unit. The stub's push needs no
// look at the code map while no decoded code lies in the machine stack.
bool Machine::MakePlan(EntryPlan& plan, const UnitLink& link) {
    plan.stamp = 0;
    if (link.stub == 0 || !bounds_.stackFree) return false;
    const uint32_t table = plan.Table();
    if (!Readable(table, 4)) return false;
    const uint32_t word = Ld32(table);
    const uint32_t minuend = table + word;
    const uint32_t scaled = (plan.message & 0xFFFF) << 2;
    const uint32_t handler = minuend - scaled;
    const UnitLink& to = links_[LinkIndex(handler)];
    if (to.guest != handler || to.seen != epoch_) return false;
    plan.stamp = epoch_ + unitsGone_;
    plan.unit = to.unit;
    plan.word = word;
    // As for any unit: the flags it starts with only where it reads them.
    plan.flags = to.unit->ReadsFlags() ? static_cast<uint32_t>(SubtractionFlags(minuend, scaled)) : 0;
    return true;
}

// Whether the machine is as a fresh outermost entry may find it: the unit's own checks
// (Enter's) and Call's state, the control word held (HeldControlWord) and in the unit
// already. Where it is, `record` keeps what Call gives back, but for the x87 stack, empty
// before and after, and the control word, the hold's before and after.
inline bool Machine::KeepEntryState(EntryRecord& record) {
    // depth_ on its own: read together with inPlace_ as one wider word, it would wait for
    // the store of the entry just made.
    int depth = depth_;
    __asm__("" : "+r"(depth));
    if (depth != 0 || inPlace_ != 0 || held_ == 0 || stop_ || valid_ != 0 || !translating_ ||
        (cw_ & 0x3F) != 0x3F || unitCw_ != (cw_ | 0x3F))
        return false;
    std::memcpy(record.r, r_, sizeof record.r);
    record.flags = lf_;
    record.top = top_;
    record.cc = cc_;
    record.cw = unitCw_;
    return true;
}

// An entry's unit is good in this epoch when its link says so: a unit is linked only in the
// epoch it was found good in, as the units' own link lookups rely on. A plan that holds
// says so for the entry's stub and its handler's unit at once.
bool Machine::CallEntryChecked(EntryPlan& plan, uint32_t context, uint32_t globals, EntryRecord& record) {
    const uint32_t address = plan.address, message = plan.message;
    const bool planned = PlanHolds(plan);
    const auto linked = [this, address] {
        const UnitLink& link = links_[LinkIndex(address)];
        return link.guest == address && link.seen == epoch_;
    };
    if (!record.warm) {
        if ((!planned && !linked()) || !KeepEntryState(record))
            return CallEntryInFull(address, message, context, globals);
    } else if (!planned && !linked()) {
        // The state the last entry checked holds, and the record has what it gives back.
        record.warm = false;
        return CallEntryInFull(address, message, context, globals);
    }
    return RunEntry(plan, planned, context, globals, record);
}

// The machine kept as the first entry of a held stretch keeps it, and held, with no entry
// made: what the first entry would check and keep holds as much before it as after it.
bool Machine::HoldBeforeEntries(EntryRecord& record) {
    if (!record.warm) {
        if (!KeepEntryState(record)) return false;
        record.warm = true;
    }
    HoldEntries(record);
    return true;
}

// CallEntryHeld's way for an entry not held or whose plan no longer holds.
bool Machine::CallEntryToHold(EntryPlan& plan, uint32_t context, uint32_t globals, EntryRecord& record) {
    if (record.held) ReleaseEntries(record);
    const bool ok = CallEntry(plan, context, globals, record);
    if (record.warm) HoldEntries(record);
    return ok;
}

// The end of an entry whose unit did not run straight back to the host: the unit's flags,
// condition bits and reals taken back, and the call goes on from where the unit left.
bool Machine::EndEntry(UnitExit why, const UnitState& s, uint32_t exitEsp) {
    SetRecordFlags(s.flags);
    cc_ = s.status & 0x4700;
    for (uint32_t k = s.depth; k-- > 0;) PushReal(s.spill[k]);
    CountUnitLeft(why, s);
    const bool ok = AfterUnit(why, s, exitEsp);
    if (!ok) r_[EAX] = 0;
    return ok;
}

void Machine::LoadControlWord(uint16_t cw) {
    LoadHostControlWord(cw);
}

// ---- running units ----

inline void Machine::PrepareUnitState(UnitState& s) {
    s.r = r_;
    s.held = 0;
    s.fromRun = 0;
    s.map = unitMap_;
    s.hostCall = &HostCallFromUnit;
    s.forms = &gFormTable;
    s.formBytes = &gFormBytes;
    s.form = nullptr;
    s.kept[0] = gTrampoline.esi;
    s.kept[1] = gTrampoline.edi;
    s.kept[2] = gTrampoline.ret;
    s.owner = this;
    s.links = links_.data();
    s.epoch = &epoch_;
}

// Runs a unit with the machine's state, and takes back what the unit leaves (but the
// instructions it ran, in `s.count`).
inline UnitExit Machine::RunUnit(Unit* u, UnitState& s) {
    if (u->ReadsFlags()) s.flags = UnitFlags();
    s.status = cc_;
    s.depth = 0;
    s.unit = u;
    ++unitsRunning_;
    const UnitExit why = u->Run(s);
    --unitsRunning_;
    SetRecordFlags(s.flags);
    cc_ = s.status & 0x4700;
    for (uint32_t k = s.depth; k-- > 0;) PushReal(s.spill[k]);
    return why;
}

// The usual block call: the unit at the entry, good in this epoch, runs straight back to
// the host without the run loop. Anything else goes on in the run loop from where the
// unit left, as the loop itself would go on.
bool Machine::Enter(uint32_t address, uint32_t exitEsp) {
    if (!translating_ || valid_ != 0 || (cw_ & 0x3F) != 0x3F) return Run(address, exitEsp);
    // The link table names the units found good in this epoch by their entries.
    const UnitLink& link = links_[LinkIndex(address)];
    if (link.guest != address || link.seen != epoch_ || link.unit->seen != epoch_) return Run(address, exitEsp);
    Unit* const u = link.unit;
    UnitState s;
    PrepareUnitState(s);
    const UnitExit why = RunUnit(u, s);
    CountUnitLeft(why, s);
    return AfterUnit(why, s, exitEsp);
}

// A unit that left in the middle of the code goes on in the run loop at once, as the units
// of one run of the loop go on from each other: the short way's record armed for the count
// the unit saw stays armed for the count past it. One that returned to the host ended the
// call, and what runs next may change what the record stands on; a push the unit left out
// is for its own pop alone to take back (see QuickRecord::deferredFirst).
inline void Machine::CountUnitLeft(UnitExit why, const UnitState& s) {
    const bool goesOn = why == UnitExit::Interpret || why == UnitExit::WroteCode ||
                        (why == UnitExit::Continue && s.next != hostLo_);
    if (QuickRecord* const armed = quickRecord_;
        goesOn && armed != nullptr && armed->armedCount == executed_ && armed->deferredFirst == 0)
        armed->armedCount = executed_ + s.count;
    executed_ += s.count;
}

// Where a call's first unit left: back to the host, or on in the run loop from there.
inline bool Machine::AfterUnit(UnitExit why, const UnitState& s, uint32_t exitEsp) {
    switch (why) {
    case UnitExit::Continue:
        if (s.next != hostLo_) return Run(s.next, exitEsp);
        ++executed_;   // the return to the host, as its op would take it
        if (r_[ESP] != exitEsp) return Fault(kErrorNoNumber, kOutOfBalance);
        return true;
    case UnitExit::Interpret:
        return Run(s.next, exitEsp);
    case UnitExit::Outside:
        return FaultOutside(s.fault, s.next);
    case UnitExit::Overrun:
        return Fault(kErrorStackOverrun, "");
    case UnitExit::WroteCode:
        ++epoch_;
        return Run(s.next, exitEsp);
    case UnitExit::Stopped:
        if (unitFailure_) std::rethrow_exception(std::exchange(unitFailure_, nullptr));
        return false;
    }
    __builtin_unreachable();
}

// ---- the run loop ----

GUEST_CODE_READ bool Machine::Run(uint32_t start, uint32_t exitEsp) {
    Op* op = Resolve(start);
    uint32_t* const r = r_;
    uint64_t count = 0;   // instructions run, added to executed_ on the way out
    // Code host code changed since the last run was reported (CodeChanged) and began an epoch.
    uint64_t epoch = epoch_;
    const uint8_t* const map = codeMap_;
#define LEAVE(x)               \
    {                          \
        executed_ += count;    \
        return (x);            \
    }
#define EA (r[op->base] + (r[op->index] << op->scale) + static_cast<uint32_t>(op->disp))
    // The arena bounds, held in registers: an access of n bytes at a is inside when
    // a - lo <= span - n (span is far larger than any n).
    const uint32_t lo = lo_, span = span_;
    const bool translate = translating_;
    // The record units of this run work on (a nested run has its own).
    UnitState s;
    PrepareUnitState(s);
#define NEED(a, n) \
    if (__builtin_expect((a) - lo > span - (n), 0)) LEAVE(FaultOutside(a, op->addr));
#define DISPATCH                                                             \
    {                                                                        \
        if (__builtin_expect(op->seen != epoch, 0)) {                        \
            uint64_t w_;                                                     \
            std::memcpy(&w_, op->fetch, 8);                                  \
            if ((w_ & op->mask) != op->guard || op->longer) Recheck(op, epoch); \
            else op->seen = epoch;                                           \
        }                                                                    \
        ++count;                                                             \
        goto *kLabels[static_cast<int>(op->kind)];                           \
    }
// Where a branch, a call, a return or an entry lands: translated code runs from here when
// there is (or can be made) a unit for the address.
#define DISPATCH_ENTRY                                                       \
    {                                                                        \
        if (__builtin_expect(op->seen != epoch, 0)) {                        \
            uint64_t w_;                                                     \
            std::memcpy(&w_, op->fetch, 8);                                  \
            if ((w_ & op->mask) != op->guard || op->longer) Recheck(op, epoch); \
            else op->seen = epoch;                                           \
        }                                                                    \
        if (translate) goto L_Unit;                                          \
        ++count;                                                             \
        goto *kLabels[static_cast<int>(op->kind)];                           \
    }
// After a store of block code at a (inside the arena): a store into a line that holds
// decoded code begins a new epoch, so that changed code is decoded again before it runs.
#define WROTE(a) \
    if (__builtin_expect(InCode(map, (a) - lo), 0)) epoch = ++epoch_;
// After a host function: it may have reported changed code.
#define HOST_DONE epoch = epoch_;
#define NEXT                                   \
    {                                          \
        Op* n_ = op->next;                     \
        op = n_ ? n_ : LinkNext(op);           \
        DISPATCH                               \
    }
#define JUMP                                   \
    {                                          \
        Op* t_ = op->target;                   \
        op = t_ ? t_ : LinkTarget(op);         \
        DISPATCH_ENTRY                         \
    }
#define JUMP_TO(a)                                           \
    {                                                        \
        const uint32_t a_ = (a);                             \
        Op* t_ = op->target;                                 \
        if (!t_ || t_->addr != a_) {                         \
            t_ = Resolve(a_);                                \
            op->target = t_;                                 \
        }                                                    \
        op = t_;                                             \
        DISPATCH_ENTRY                                       \
    }
#define PUSH(v)                                                         \
    {                                                                   \
        const uint32_t sp_ = r[ESP] - 4;                                \
        if (sp_ < stackLo_ || !Readable(sp_, 4)) LEAVE(Fault(kErrorStackOverrun, "")); \
        St32(sp_, (v));                                                 \
        WROTE(sp_)                                                      \
        r[ESP] = sp_;                                                   \
    }
#define POP(dst)                 \
    {                            \
        const uint32_t sp_ = r[ESP]; \
        NEED(sp_, 4);            \
        dst = Ld32(sp_);         \
        r[ESP] = sp_ + 4;        \
    }
#define SUBF(x, y) { lf_.a = (x); lf_.b = (y); lf_.r = lf_.a - lf_.b; lf_.kind = FSub; }
#define ADDF(x, y) { lf_.a = (x); lf_.b = (y); lf_.r = lf_.a + lf_.b; lf_.kind = FAdd; }

    static const void* const kLabels[] = {&&L_Bad, &&L_Host, &&L_Exit, &&L_MovRR, &&L_MovRM, &&L_MovMR, &&L_MovRI, &&L_MovMI, &&L_MovM16R, &&L_MovR16R, &&L_MovzxRR16, &&L_MovzxRM16, &&L_MovsxRR16, &&L_MovsxRM16, &&L_MovzxRR8, &&L_MovzxRM8, &&L_Lea, &&L_AddRR, &&L_AddRM, &&L_AddRI, &&L_AddMI, &&L_SubRR, &&L_SubRM, &&L_SubRI, &&L_SubMI, &&L_CmpRR, &&L_CmpRM, &&L_CmpMR, &&L_CmpRI, &&L_CmpMI, &&L_NegR, &&L_NegM, &&L_ShlRI, &&L_ShlMI, &&L_DecR16, &&L_DecM16, &&L_PushR, &&L_PushI, &&L_PushM, &&L_PopR, &&L_CallRel, &&L_CallR, &&L_CallM, &&L_Ret, &&L_Leave, &&L_Enter, &&L_JmpRel, &&L_JmpR, &&L_JmpM, &&L_Jcc, &&L_Loop, &&L_SetccR8, &&L_SetccM8, &&L_Sahf, &&L_Wait, &&L_Fld, &&L_Fstp, &&L_Fild, &&L_Fistp, &&L_FaddM, &&L_FmulM, &&L_FsubM, &&L_FdivM, &&L_FcompM, &&L_FiaddM, &&L_FimulM, &&L_FisubM, &&L_FidivM, &&L_FicompM, &&L_Fchs, &&L_Ftst, &&L_FstpSt, &&L_FnstswAx, &&L_SetccMovzx, &&L_CmpRRSetcc, &&L_CmpRRJcc, &&L_CmpRIJcc, &&L_DecM16Jcc, &&L_FcompFlags, &&L_FicompFlags, &&L_X87Run, &&L_RunCompare, &&L_RunUpdate, &&L_RunComparePlain, &&L_RunUpdatePlain, &&L_DecM16Sign, &&L_EntryStub};
    static_assert(sizeof kLabels / sizeof kLabels[0] == static_cast<size_t>(OpKind::EntryStub) + 1);
    static_assert(FSub == FAdd + 1);   // update runs pick their flag kind by adding
    DISPATCH_ENTRY
    {
        L_Unit: {
            // A unit starts with an empty x87 stack and every exception masked: none is made
            // or run for code reached otherwise (a return that leaves a real).
            if (valid_ != 0 || (cw_ & 0x3F) != 0x3F) goto L_Interpret;
            {
            Unit* u = op->unit;
            if (!u) {
                if (op->tried) goto L_Interpret;
                op->tried = true;
                u = op->unit = TranslateAt(op);
                if (!u) goto L_Interpret;
                Link(u);
            } else if (u->seen != epoch) {
                if (!u->SameCode()) {
                    // The code changed under the unit: made again from the bytes now there.
                    op->unit = nullptr;
                    DropUnit(u);
                    u = op->unit = TranslateAt(op);
                    if (!u) goto L_Interpret;
                }
                u->seen = epoch;
                Link(u);
            }
            {
            const UnitExit why = RunUnit(u, s);
            count += s.count;
            // Host functions the unit called may have reported changed code.
            epoch = epoch_;
            switch (why) {
            case UnitExit::Continue:
                // The return to the host, as its op would take it (counted as one).
                if (s.next == hostLo_) {
                    ++count;
                    if (r[ESP] != exitEsp) LEAVE(Fault(kErrorNoNumber, kOutOfBalance));
                    LEAVE(true);
                }
                op = Resolve(s.next);
                DISPATCH_ENTRY
            case UnitExit::Interpret:
                op = Resolve(s.next);
                DISPATCH
            case UnitExit::Outside:
                LEAVE(FaultOutside(s.fault, s.next));
            case UnitExit::Overrun:
                LEAVE(Fault(kErrorStackOverrun, ""));
            case UnitExit::WroteCode:
                epoch = ++epoch_;
                op = Resolve(s.next);
                DISPATCH_ENTRY
            case UnitExit::Stopped:
                if (unitFailure_) {
                    executed_ += count;
                    std::rethrow_exception(std::exchange(unitFailure_, nullptr));
                }
                LEAVE(false);
            }
            __builtin_unreachable();
            }
            }
        L_Interpret:
            ++count;
            goto *kLabels[static_cast<int>(op->kind)];
        }
        L_Bad:
            if (op->imm2 == 1) LEAVE(Fault(kErrorNoNumber, "Block code jumped outside its space to " + Hex(op->addr) + "."));
            if (op->imm2 == 2) LEAVE(Fault(kErrorNoNumber, "Block code called " + Hex(op->addr) + ", which is no system function."));
            LEAVE(Fault(kErrorNoNumber, "Block code holds an instruction that cannot be run at " + Hex(op->addr) + "."));
        L_Exit:
            if (r[ESP] != exitEsp) LEAVE(Fault(kErrorNoNumber, kOutOfBalance));
            LEAVE(true);
        L_Host: {
            const HostEntry h = gHostTable[op->imm];
            ++hostRuns_;
            MakePending();
            if (h.controlsFlow) {
                next_ = 0;
                h.fn(*this);
                HOST_DONE
                if (stop_) LEAVE(false);
                op = Resolve(next_);
                DISPATCH_ENTRY
            }
            h.fn(*this);
            HOST_DONE
            if (stop_) LEAVE(false);
            // The function may have run other code, even flushed the decoded code: `op`
            // is not used again; the return address is looked up afresh.
            const uint32_t sp = r[ESP];
            if (!Readable(sp, 4)) LEAVE(Fault(kErrorNoNumber, kLostStack));
            r[ESP] = sp + 4;
            op = Resolve(Ld32(sp));
            DISPATCH_ENTRY
        }
        L_MovRR: r[op->reg] = r[op->rm]; NEXT
        L_MovRM: { const uint32_t a = EA; NEED(a, 4); r[op->reg] = Ld32(a); NEXT }
        L_MovMR: { const uint32_t a = EA; NEED(a, 4); St32(a, r[op->reg]); WROTE(a) NEXT }
        L_MovRI: r[op->reg] = op->imm; NEXT
        L_MovMI: { const uint32_t a = EA; NEED(a, 4); St32(a, op->imm); WROTE(a) NEXT }
        L_MovM16R: { const uint32_t a = EA; NEED(a, 2); St16(a, static_cast<uint16_t>(r[op->reg])); WROTE(a) NEXT }
        L_MovR16R: r[op->rm] = (r[op->rm] & 0xFFFF0000u) | (r[op->reg] & 0xFFFF); NEXT
        L_MovzxRR16: r[op->reg] = r[op->rm] & 0xFFFF; NEXT
        L_MovzxRM16: { const uint32_t a = EA; NEED(a, 2); r[op->reg] = Ld16(a); NEXT }
        L_MovsxRR16: r[op->reg] = static_cast<uint32_t>(static_cast<int16_t>(r[op->rm])); NEXT
        L_MovsxRM16: { const uint32_t a = EA; NEED(a, 2); r[op->reg] = static_cast<uint32_t>(static_cast<int16_t>(Ld16(a))); NEXT }
        L_MovzxRR8: r[op->reg] = GetR8(r, op->rm); NEXT
        L_MovzxRM8: { const uint32_t a = EA; NEED(a, 1); r[op->reg] = *Host(a); NEXT }
        L_Lea: r[op->reg] = EA; NEXT
        L_AddRR: ADDF(r[op->reg], r[op->rm]); r[op->reg] = lf_.r; NEXT
        L_AddRM: { const uint32_t a = EA; NEED(a, 4); ADDF(r[op->reg], Ld32(a)); r[op->reg] = lf_.r; NEXT }
        L_AddRI: ADDF(r[op->reg], op->imm); r[op->reg] = lf_.r; NEXT
        L_AddMI: { const uint32_t a = EA; NEED(a, 4); ADDF(Ld32(a), op->imm); St32(a, lf_.r); WROTE(a) NEXT }
        L_SubRR: SUBF(r[op->reg], r[op->rm]); r[op->reg] = lf_.r; NEXT
        L_SubRM: { const uint32_t a = EA; NEED(a, 4); SUBF(r[op->reg], Ld32(a)); r[op->reg] = lf_.r; NEXT }
        L_SubRI: SUBF(r[op->reg], op->imm); r[op->reg] = lf_.r; NEXT
        L_SubMI: { const uint32_t a = EA; NEED(a, 4); SUBF(Ld32(a), op->imm); St32(a, lf_.r); WROTE(a) NEXT }
        L_CmpRR: SUBF(r[op->reg], r[op->rm]); NEXT
        L_CmpRM: { const uint32_t a = EA; NEED(a, 4); SUBF(r[op->reg], Ld32(a)); NEXT }
        L_CmpMR: { const uint32_t a = EA; NEED(a, 4); SUBF(Ld32(a), r[op->reg]); NEXT }
        L_CmpRI: SUBF(r[op->reg], op->imm); NEXT
        L_CmpMI: { const uint32_t a = EA; NEED(a, 4); SUBF(Ld32(a), op->imm); NEXT }
        L_NegR: SUBF(0, r[op->reg]); lf_.cf = lf_.r != 0; r[op->reg] = lf_.r; NEXT
        L_NegM: { const uint32_t a = EA; NEED(a, 4); SUBF(0, Ld32(a)); St32(a, lf_.r); WROTE(a) NEXT }
        L_ShlRI:
        L_ShlMI: {
            uint32_t a = 0, v;
            if (op->kind == OpKind::ShlMI) {
                a = EA;
                NEED(a, 4);
                v = Ld32(a);
            } else {
                v = r[op->reg];
            }
            const uint32_t c = op->imm;
            if (c != 0) {
                const uint32_t res = v << c;
                lf_.cf = (v >> (32 - c)) & 1;
                lf_.of = ((res >> 31) & 1) != static_cast<uint32_t>(lf_.cf);
                lf_.r = res;
                lf_.kind = FShl;
                v = res;
            }
            if (op->kind == OpKind::ShlMI) {
                St32(a, v);
                WROTE(a)
            } else {
                r[op->reg] = v;
            }
            NEXT
        }
        L_DecR16:
        L_DecM16: {
            uint32_t a = 0;
            uint16_t v;
            if (op->kind == OpKind::DecM16) {
                a = EA;
                NEED(a, 2);
                v = Ld16(a);
            } else {
                v = static_cast<uint16_t>(r[op->reg]);
            }
            lf_.cf = CF();
            lf_.a = v;
            lf_.r = static_cast<uint16_t>(v - 1);
            lf_.kind = FDec16;
            if (op->kind == OpKind::DecM16) {
                St16(a, static_cast<uint16_t>(lf_.r));
                WROTE(a)
            } else {
                r[op->reg] = (r[op->reg] & 0xFFFF0000u) | lf_.r;
            }
            NEXT
        }
        L_PushR: PUSH(r[op->reg]); NEXT
        L_PushI: PUSH(op->imm); NEXT
        L_PushM: { const uint32_t a = EA; NEED(a, 4); PUSH(Ld32(a)); NEXT }
        L_PopR: { uint32_t v; POP(v); r[op->reg] = v; NEXT }
        L_CallRel: PUSH(op->addr + op->len); JUMP
        L_CallR: { const uint32_t t = r[op->reg]; PUSH(op->addr + op->len); JUMP_TO(t) }
        L_CallM: { const uint32_t a = EA; NEED(a, 4); const uint32_t t = Ld32(a); PUSH(op->addr + op->len); JUMP_TO(t) }
        L_Ret: { uint32_t t; POP(t); JUMP_TO(t) }
        L_Leave: { r[ESP] = r[EBP]; uint32_t v; POP(v); r[EBP] = v; NEXT }
        L_Enter: {
            PUSH(r[EBP]);
            r[EBP] = r[ESP];
            const uint32_t sp = r[ESP] - op->imm;
            if (sp < stackLo_ || sp > r[ESP]) LEAVE(Fault(kErrorStackOverrun, ""));
            r[ESP] = sp;
            NEXT
        }
        L_JmpRel: JUMP
        L_JmpR: JUMP_TO(r[op->reg])
        L_JmpM: { const uint32_t a = EA; NEED(a, 4); JUMP_TO(Ld32(a)) }
        L_Jcc: if (Cond(op->cc)) JUMP NEXT
        L_Loop: if (--r[ECX] != 0) JUMP NEXT
        L_SetccR8: SetR8(r, op->reg, Cond(op->cc) ? 1 : 0); NEXT
        L_SetccM8: { const uint32_t a = EA; NEED(a, 1); *Host(a) = Cond(op->cc) ? 1 : 0; WROTE(a) NEXT }
        L_Sahf: SetFlagsExplicit(static_cast<uint8_t>(r[EAX] >> 8)); NEXT
        L_Wait: NEXT
        L_Fld: { const uint32_t a = EA; NEED(a, 8); PushReal(LdF64(a)); NEXT }
        L_Fstp: {
            const uint32_t a = EA;
            NEED(a, 8);
            StF64(a, static_cast<double>(PopReal()));
            WROTE(a)
            // A return with a real left it here (units start with an empty x87 stack): where its
            // store empties the stack, translated code runs again from the next instruction.
            if (valid_ == 0) {
                Op* n_ = op->next;
                op = n_ ? n_ : LinkNext(op);
                DISPATCH_ENTRY
            }
            NEXT
        }
        L_Fild: { const uint32_t a = EA; NEED(a, 4); PushReal(static_cast<int32_t>(Ld32(a))); NEXT }
        L_Fistp: {
            const uint32_t a = EA;
            NEED(a, 4);
            // Rounded by the control word's rounding mode (the host unit carries it).
            const long double v = nearbyintl(PopReal());
            int32_t n = std::numeric_limits<int32_t>::min();
            if (!std::isnan(v) && v >= -2147483648.0L && v <= 2147483647.0L) n = static_cast<int32_t>(v);
            else xflags_ |= 0x01;
            St32(a, static_cast<uint32_t>(n));
            WROTE(a)
            NEXT
        }
#define X87M64(expr) { const uint32_t a = EA; NEED(a, 8); const long double m = LdF64(a); \
            long double& s0 = st_[top_]; if (!(valid_ & (1 << top_))) { s0 = X87Underflow(); valid_ |= static_cast<uint8_t>(1 << top_); } expr; NEXT }
#define X87M32(expr) { const uint32_t a = EA; NEED(a, 4); const long double m = static_cast<int32_t>(Ld32(a)); \
            long double& s0 = st_[top_]; if (!(valid_ & (1 << top_))) { s0 = X87Underflow(); valid_ |= static_cast<uint8_t>(1 << top_); } expr; NEXT }
        L_FaddM: X87M64(s0 = s0 + m)
        L_FmulM: X87M64(s0 = s0 * m)
        L_FsubM: X87M64(s0 = s0 - m)
        L_FdivM: X87M64(s0 = s0 / m)
        L_FcompM: X87M64((X87Compare(s0, m), PopReal()))
        L_FiaddM: X87M32(s0 = s0 + m)
        L_FimulM: X87M32(s0 = s0 * m)
        L_FisubM: X87M32(s0 = s0 - m)
        L_FidivM: X87M32(s0 = s0 / m)
        L_FicompM: X87M32((X87Compare(s0, m), PopReal()))
        L_Fchs: {
            if (!(valid_ & (1 << top_))) { st_[top_] = X87Underflow(); valid_ |= static_cast<uint8_t>(1 << top_); }
            st_[top_] = -st_[top_];
            NEXT
        }
        L_Ftst: X87Compare(St0(), 0.0L); if (!(valid_ & (1 << top_))) X87Underflow(); NEXT
        L_FstpSt: {
            const long double v = St0();
            const int dst = (top_ + op->cc) & 7;
            st_[dst] = v;
            valid_ |= static_cast<uint8_t>(1 << dst);
            PopReal();
            NEXT
        }
        L_FnstswAx: r[EAX] = (r[EAX] & 0xFFFF0000u) | StatusWord(); NEXT
// A fused op counts the instructions it stands for.
#define TAIL count += op->more;
        L_SetccMovzx: {
            TAIL
            const uint8_t v = Cond(op->cc) ? 1 : 0;
            SetR8(r, op->r8, v);
            r[op->dst] = v;
            NEXT
        }
        L_CmpRRSetcc: {
            TAIL
            SUBF(r[op->reg], r[op->rm]);
            const uint8_t v = Cond(op->cc) ? 1 : 0;
            SetR8(r, op->r8, v);
            r[op->dst] = v;
            NEXT
        }
        L_CmpRRJcc: TAIL SUBF(r[op->reg], r[op->rm]); if (Cond(op->cc)) JUMP NEXT
        L_CmpRIJcc: TAIL SUBF(r[op->reg], static_cast<uint32_t>(op->disp)); if (Cond(op->cc)) JUMP NEXT
        L_DecM16Jcc: {
            TAIL
            const uint32_t a = EA;
            NEED(a, 2);
            const uint16_t v = Ld16(a);
            const uint16_t res = static_cast<uint16_t>(v - 1);
            const bool cf = CF();
            lf_.cf = cf;
            lf_.a = v;
            lf_.r = res;
            lf_.kind = FDec16;
            St16(a, res);
            WROTE(a)
            // js/jns (the countdown's) read the sign alone.
            if ((op->cc >> 1) == 4) {
                if (((res >> 15) ^ op->cc) & 1) JUMP
                NEXT
            }
            const uint32_t flags = cf | (res == 0) << 1 | (res >> 15) << 2 | (v == 0x8000) << 3 | ParityBit(res);
            if (CondOf(op->cc, flags)) JUMP
            NEXT
        }
        L_DecM16Sign: {
            TAIL
            const uint32_t a = r[op->base] + static_cast<uint32_t>(op->disp);
            NEED(a, 2);
            const uint16_t v = Ld16(a);
            const uint16_t res = static_cast<uint16_t>(v - 1);
            lf_.cf = CF();
            lf_.a = v;
            lf_.r = res;
            lf_.kind = FDec16;
            St16(a, res);
            WROTE(a)
            if (((res >> 15) ^ op->cc) & 1) JUMP
            NEXT
        }
// Faults inside the entry stub name the instruction at offset `at`, as the single
// instructions would.
#define STUB_NEED(a, n, at) \
    if (__builtin_expect((a) - lo > span - (n), 0)) LEAVE(FaultOutside(a, op->addr + (at)));
        L_EntryStub: {
            TAIL
            const uint32_t back = op->addr + 5;   // call 5; pop ebx
            PUSH(back)
            r[ESP] += 4;
            r[EBX] = back;
            const uint32_t sp = r[ESP];
            STUB_NEED(sp + 12, 4, 6);
            r[ESI] = Ld32(sp + 12);
            STUB_NEED(sp + 8, 4, 10);
            r[EDI] = Ld32(sp + 8);
            STUB_NEED(sp + 4, 2, 14);
            const uint32_t scaled = static_cast<uint32_t>(Ld16(sp + 4)) << 2;
            r[ECX] = scaled;
            const uint32_t entry = scaled + 0x20 + back;   // the message's handler-table entry
            r[EAX] = entry;
            STUB_NEED(entry, 4, 31);
            SUBF(entry + Ld32(entry), scaled);
            r[EAX] = lf_.r;
            JUMP_TO(lf_.r)
        }
        L_FcompFlags:
        L_FicompFlags: {
            TAIL
            const uint32_t a = EA;
            long double m;
            if (op->kind == OpKind::FcompFlags) {
                NEED(a, 8);
                m = LdF64(a);
            } else {
                NEED(a, 4);
                m = static_cast<int32_t>(Ld32(a));
            }
            X87Compare(St0(), m);
            PopReal();
            // push eax; fnstsw ax; sahf; pop eax: EAX comes back, the slot below ESP keeps it.
            const uint32_t sp = r[ESP] - 4;
            if (sp < stackLo_ || !Readable(sp, 4)) LEAVE(Fault(kErrorStackOverrun, ""));
            St32(sp, r[EAX]);
            WROTE(sp)
            SetFlagsExplicit(static_cast<uint8_t>(StatusWord() >> 8));
            NEXT
        }
        L_X87Run: {
            const X87Run& run = *op->run;
            TAIL
            // The push of the first op; a full stack gives the indefinite value and loses
            // the register, as the x87 does.
            const int t = (top_ - 1) & 7;
            const bool overflow = valid_ & (1 << t);
            // The run is a load, arithmetic, and the fstp that ends it. The value stays in a
            // host register throughout: a loop over the steps (not threaded code, which
            // would keep it in memory between steps).
            const X87Micro* u = run.ops;
#define XEA (r[u->base] + (r[u->index] << u->scale) + static_cast<uint32_t>(u->disp))
#define PEA (r[u->base] + static_cast<uint32_t>(u->disp))
#define XNEED(a, n) \
    if (__builtin_expect((a) - lo > span - (n), 0)) LEAVE(FaultOutside(a, op->addr + u->at));
            long double acc;
            {
                const uint32_t a = u->step == kX87Plain + uint8_t(X87Step::Other) ? PEA : XEA;
                if (u->kind == OpKind::Fld) {
                    XNEED(a, 8);
                    acc = LdF64(a);
                } else {
                    XNEED(a, 4);
                    acc = static_cast<int32_t>(Ld32(a));
                }
            }
            if (overflow) acc = kIndefinite;
            uint32_t a;
            for (;;) {
                ++u;
                constexpr uint8_t P = kX87Plain;
#define R64(ea, expr) { a = ea; XNEED(a, 8); const double m = LdF64(a); expr; continue; }
#define R32(ea, expr) { a = ea; XNEED(a, 4); const int32_t m = static_cast<int32_t>(Ld32(a)); expr; continue; }
                switch (u->step) {
                case uint8_t(X87Step::Add): R64(XEA, acc = acc + m)
                case uint8_t(X87Step::Mul): R64(XEA, acc = acc * m)
                case uint8_t(X87Step::Sub): R64(XEA, acc = acc - m)
                case uint8_t(X87Step::Div): R64(XEA, acc = acc / m)
                case uint8_t(X87Step::IAdd): R32(XEA, acc = acc + m)
                case uint8_t(X87Step::IMul): R32(XEA, acc = acc * m)
                case uint8_t(X87Step::ISub): R32(XEA, acc = acc - m)
                case uint8_t(X87Step::IDiv): R32(XEA, acc = acc / m)
                case P + uint8_t(X87Step::Add): R64(PEA, acc = acc + m)
                case P + uint8_t(X87Step::Mul): R64(PEA, acc = acc * m)
                case P + uint8_t(X87Step::Sub): R64(PEA, acc = acc - m)
                case P + uint8_t(X87Step::Div): R64(PEA, acc = acc / m)
                case P + uint8_t(X87Step::IAdd): R32(PEA, acc = acc + m)
                case P + uint8_t(X87Step::IMul): R32(PEA, acc = acc * m)
                case P + uint8_t(X87Step::ISub): R32(PEA, acc = acc - m)
                case P + uint8_t(X87Step::IDiv): R32(PEA, acc = acc / m)
                case uint8_t(X87Step::Chs): acc = -acc; continue;
                case uint8_t(X87Step::Store): a = XEA; break;
                case P + uint8_t(X87Step::Store): a = PEA; break;
                default: __builtin_unreachable();   // the decoder makes no other steps
                }
                break;
            }
#undef R64
#undef R32
            XNEED(a, 8);
            StF64(a, static_cast<double>(acc));
            WROTE(a)
#undef PEA
#undef XNEED
#undef XEA
            if (overflow) {
                X87Overflow();
                st_[t] = acc;
                valid_ &= static_cast<uint8_t>(~(1 << t));
            }
            NEXT
        }
// Runs of integer instructions that the code generator emits again and again, each run as
// one straight piece of code. Every access faults as the single instruction would (at its
// own address); a store into the run's own bytes ends the run there, so that the changed
// code is decoded before it runs.
#define RUN_GUARD                \
    const IntRun& run = *op->irun; \
    TAIL
#define UEA(u) (r[(u).base] + static_cast<uint32_t>((u).disp) + (plain ? 0u : r[(u).index] << (u).scale))
#define UNEED(u, a, n) \
    if (__builtin_expect((a) - lo > span - (n), 0)) LEAVE(FaultOutside(a, op->addr + (u).at));
#define RUN_END                                                 \
    if (run.branch == OpKind::JmpRel) JUMP                      \
    if (run.branch == OpKind::Jcc && Cond(op->cc)) JUMP         \
    NEXT
// mov x, m0; mov y, m1; cmp x, y; setcc r8; movzx d, r8; cmp d, imm; jcc. The
// decoder takes only the usual registers (x != y, r8 a low byte, the movzx
// reading r8 and the last cmp testing d), so the values stay in host registers.
#define RUN_COMPARE                                                                           \
            RUN_GUARD                                                                         \
            const IntMicro& l0 = run.ops[0];                                                  \
            const IntMicro& l1 = run.ops[1];                                                  \
            const IntMicro& set = run.ops[3];                                                 \
            const IntMicro& test = run.ops[5];                                                \
            const uint32_t a0 = UEA(l0);                                                      \
            UNEED(l0, a0, 4);                                                                 \
            const uint32_t x = Ld32(a0);                                                      \
            r[l0.reg] = x;   /* the second load may address through it */                     \
            const uint32_t a1 = UEA(l1);                                                      \
            UNEED(l1, a1, 4);                                                                 \
            const uint32_t y = Ld32(a1);                                                      \
            const uint32_t bit = SubCond(set.cc, x, y);                                       \
            r[l1.reg] = y;                                                                    \
            r[set.reg] = (r[set.reg] & ~0xFFu) | bit;                                         \
            r[test.reg] = bit;                                                                \
            SUBF(bit, test.imm);                                                              \
            if ((run.taken >> bit) & 1) JUMP                                                  \
            NEXT
        L_RunCompare: { constexpr bool plain = false; RUN_COMPARE }
        L_RunComparePlain: { constexpr bool plain = true; RUN_COMPARE }
// mov x, m; add/sub x, imm; mov m2, x; (jmp or jcc), all on one register x.
#define RUN_UPDATE                                                                        \
            RUN_GUARD                                                                     \
            const IntMicro& l = run.ops[0];                                               \
            const IntMicro& c = run.ops[1];                                               \
            const IntMicro& st = run.ops[2];                                              \
            const uint32_t a0 = UEA(l);                                                   \
            UNEED(l, a0, 4);                                                              \
            const uint32_t v = Ld32(a0);                                                  \
            const uint32_t res = v + run.delta;                                           \
            r[l.reg] = res;                                                               \
            lf_.a = v;                                                                      \
            lf_.b = c.imm;                                                                  \
            lf_.r = res;                                                                    \
            lf_.kind = static_cast<FlagKind>(FAdd + run.subtracts);                         \
            const uint32_t a2 = UEA(st);                                                  \
            UNEED(st, a2, 4);                                                             \
            St32(a2, res);                                                                \
            if (__builtin_expect(InCode(map, a2 - lo), 0)) {                              \
                epoch = ++epoch_;                                                         \
                if (a2 + 3u - op->addr < run.len + 3u) {                                  \
                    count -= run.branch != OpKind::Bad;                                   \
                    op = Resolve(op->addr + st.end);                                      \
                    DISPATCH                                                              \
                }                                                                         \
            }                                                                             \
            RUN_END
        L_RunUpdate: { constexpr bool plain = false; RUN_UPDATE }
        L_RunUpdatePlain: { constexpr bool plain = true; RUN_UPDATE }
#undef RUN_COMPARE
#undef RUN_UPDATE
#undef RUN_GUARD
#undef RUN_END
#undef UEA
#undef UNEED
    }
#undef EA
#undef NEED
#undef NEXT
#undef TAIL
#undef WROTE
#undef HOST_DONE
#undef LEAVE
#undef DISPATCH
#undef DISPATCH_ENTRY
#undef JUMP
#undef JUMP_TO
#undef PUSH
#undef POP
#undef SUBF
#undef ADDF
#undef X87M64
#undef X87M32
}

}  // namespace machine
