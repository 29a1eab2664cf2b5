// blockcall/random/RandomGenerator.cpp
#include "blockcall/random/RandomGenerator.h"

#include <cstddef>

#include "blockcall/GlobalsRecord.h"
#include "blockcall/math/RealValues.h"
#include "toolbox/events/Events.h"

namespace runtime {

namespace {

constexpr uint32_t kInitialised = 0x80000000u;   // modern: the state has been mixed
constexpr int32_t kModulus = 2147483647;         // 2^31 - 1
constexpr uint32_t kModernTop = 2147483645;      // largest modern draw

RandomGlobals sGlobals{nullptr, nullptr, nullptr};

// A field of the globals record; the record is packed, but these fields lie on 4-byte
// boundaries of a 16-byte aligned record.
int32_t* RecordField(size_t offset) {
    return reinterpret_cast<int32_t*>(reinterpret_cast<unsigned char*>(&globals) + offset);
}

// The predefined globals of the record, unless others were bound.
const RandomGlobals& Globals() {
    if (!sGlobals.modern)
        sGlobals = {RecordField(offsetof(globRec, MODERNRANDOM)),
                    RecordField(offsetof(globRec, ANTITHETICRANDOMVARIATES)),
                    RecordField(offsetof(globRec, RANDOMSEED))};
    return sGlobals;
}

ModelSeedSource sModelSeedSource = nullptr;

uint32_t gKorvanRandSeed = 0;
uint32_t gLcgState = 1;

// Schrage's step for 41358 x mod (2^31 - 1), on the whole 32-bit word as the program
// always did (a word with bit 31 set counts as 2^31 + x', i.e. x' + 1).
uint32_t ModernStep(uint32_t x) {
    // The low 31 bits 0 or 2^31-1 would lock the generator at 2^31-1, every draw then
    // giving 1.0 from randomReal; such a state restarts from 1 instead.
    if ((x & 0x7FFFFFFFu) == 0 || (x & 0x7FFFFFFFu) == 0x7FFFFFFFu) x = 1;
    const uint32_t k = x / 51924u;
    const int32_t low = static_cast<int32_t>(x - 51924u * k);
    int32_t z = 41358 * low - 10855 * static_cast<int32_t>(k);
    if (z <= 0) z += kModulus;
    gKorvanRandSeed = static_cast<uint32_t>(z) | kInitialised;
    return static_cast<uint32_t>(z);
}

uint32_t ModernDraw() {
    uint32_t x;
    if (gKorvanRandSeed & kInitialised) {
        x = gKorvanRandSeed & ~kInitialised;
    } else {
        if (gKorvanRandSeed == 0) gKorvanRandSeed = TickCount() & 0x7FFFFFFFu;
        const uint32_t n = (gKorvanRandSeed & 15) + 1;
        LcgSeedRand(static_cast<uint16_t>(gKorvanRandSeed & 0xFFFF));
        for (uint32_t i = 0; i < n; ++i) LcgRand();
        gKorvanRandSeed = gLcgState | kInitialised;
        for (int i = 0; i < 16; ++i) ModernStep(gKorvanRandSeed & ~kInitialised);
        x = gKorvanRandSeed;   // bit 31 still set for this first step
    }
    const uint32_t z = ModernStep(x);
    const uint32_t draw = z - 1;
    return *Globals().antithetic ? kModernTop - draw : draw;
}

uint32_t ClassicDraw() {
    const uint32_t s = gKorvanRandSeed;
    const uint32_t lo = (s & 0xFFFF) * 16807u;
    const uint32_t hi = (s >> 16) * 16807u + (lo >> 16);
    uint32_t t = (lo & 0xFFFF) + ((hi & 0x7FFF) << 16) + (hi >> 15);
    if (t >= static_cast<uint32_t>(kModulus)) t -= kModulus;
    gKorvanRandSeed = t;
    uint32_t v = t & 0xFFFF;
    if (v == 32768) v = 0;
    return *Globals().antithetic ? 65535 - v : v;
}

}  // namespace

void BindRandomGlobals(const RandomGlobals& bound) { sGlobals = bound; }
RandomGlobals BoundRandomGlobals() { return Globals(); }

void SetModelSeedSource(ModelSeedSource source) { sModelSeedSource = source; }

uint32_t RandomState() { return gKorvanRandSeed; }
void SetRandomState(uint32_t state) { gKorvanRandSeed = state; }
bool ModernRandomOn() { return *Globals().modern != 0; }

int32_t LcgRand() {
    gLcgState = gLcgState * 1103515245u + 12345u;
    return static_cast<int32_t>((gLcgState >> 16) & 0x7FFF);
}

void LcgSeedRand(uint16_t seed) {
    gLcgState = seed;
    LcgRand();
}

uint32_t LcgState() { return gLcgState; }

uint32_t RandomKorvan() { return ModernRandomOn() ? ModernDraw() : ClassicDraw(); }

double randomReal() {
    if (ModernRandomOn()) return ModernDraw() * (1.0 / 2147483646.0);
    return ClassicDraw() / 65536.0;
}

int32_t myRandom(int32_t n) {
    if (ModernRandomOn()) return TruncToInt32(ModernDraw() * (1.0 / 2147483647.0) * n);
    return TruncToInt32(ClassicDraw() / 65536.0 * n);
}

void RandomSetSeed(int32_t seed) {
    gKorvanRandSeed = seed != 0 ? static_cast<uint32_t>(seed) : TickCount() & 0x7FFFFFFFu;
}

int32_t RandomGetSeed() { return static_cast<int32_t>(gKorvanRandSeed); }

void UseRandomizedSeed() {
    *Globals().seed = 0;
    gKorvanRandSeed = TickCount() & 0x7FFFFFFFu;
}

int32_t RandomGetModelSeedUsed() { return sModelSeedSource ? sModelSeedSource() : 0; }

}  // namespace runtime
