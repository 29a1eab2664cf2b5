// flonet/exports/Exports.h
#pragma once
// The library's exports, called by name from block code (C calling convention). Most take
// the calling block's array of doubles and return the flonet status.
#include <cstdint>

// extern "C" leaves the names unmangled, so a lookup by plain name finds them, and default
// visibility keeps them exported even where the rest of the library is built with hidden symbols.
#define FLONET_EXPORT extern "C" __attribute__((visibility("default")))

// Block code lays its reals out as 32-bit x86 does, aligned to 4 bytes, not 8: the arrays
// it hands over are reached through this type, so that no access counts on 8.
typedef double BlockReal __attribute__((aligned(4)));

FLONET_EXPORT double version();
FLONET_EXPORT int32_t FlonetObjects(BlockReal* a);
FLONET_EXPORT int32_t ExecSimInit5(BlockReal* p);
FLONET_EXPORT int32_t ExecTopology5();
FLONET_EXPORT int32_t ExecSimReady5(BlockReal* p);
FLONET_EXPORT int32_t Exec5(BlockReal* p);
FLONET_EXPORT int32_t EndExec5();
FLONET_EXPORT int32_t FluidSelect5(BlockReal* a);

// A SimInit call that succeeds takes a new row and writes its id into the caller's array. The
// Start and step exports find the row again through that element, so the block must keep it
// between calls.
FLONET_EXPORT int32_t LinkSimInit5(BlockReal* link);
FLONET_EXPORT int32_t PumpSimInit5(BlockReal* link);
FLONET_EXPORT int32_t LinkVSimInit5(BlockReal* link);
FLONET_EXPORT int32_t JetPumpSimInit5(BlockReal* link);
// flag holds reals here but 32-bit integers in chemLink5. In both, species 1 sits at element 0.
FLONET_EXPORT int32_t chemLinkSimInit5(BlockReal* link, BlockReal* flag, BlockReal* frac);
FLONET_EXPORT int32_t LinkSimStart5(BlockReal* link);
FLONET_EXPORT int32_t chemLinkSimStart5(BlockReal* link);
FLONET_EXPORT int32_t LinkVSimStart5(BlockReal* link);
FLONET_EXPORT int32_t PumpSimStart5(BlockReal* link);
FLONET_EXPORT int32_t JetPumpSimStart5(BlockReal* link);
FLONET_EXPORT int32_t Link5(BlockReal* link, BlockReal* out, double a, double b, double c, double d);
FLONET_EXPORT int32_t Pump5(BlockReal* link, BlockReal* out);
FLONET_EXPORT int32_t LinkV5(BlockReal* link, BlockReal* out);
FLONET_EXPORT int32_t JetPump5(BlockReal* link, BlockReal* out);
FLONET_EXPORT int32_t chemLink5(BlockReal* link, int32_t* flag, BlockReal* frac, BlockReal* conc, BlockReal* out);
FLONET_EXPORT int32_t LinkSimCheck5();
FLONET_EXPORT int32_t LinkSimEnd5();
FLONET_EXPORT int32_t LinkVSimCheck5();
FLONET_EXPORT int32_t LinkVSimEnd5();
FLONET_EXPORT int32_t PumpSimCheck5();
FLONET_EXPORT int32_t PumpSimEnd5();
FLONET_EXPORT int32_t chemLinkSimCheck5();
FLONET_EXPORT int32_t chemLinkSimEnd5();
// These two return the link's id where the other Check and End exports return a status.
FLONET_EXPORT int32_t JetPumpSimCheck5(BlockReal* link);
FLONET_EXPORT int32_t JetPumpSimEnd5(BlockReal* link);
FLONET_EXPORT int32_t InitSim_Shaft5(BlockReal* shaft);
FLONET_EXPORT int32_t Simulate_Shaft5(BlockReal* shaft);

// The nodes must all pass through their Check export before the first boundary node is registered,
// because boundary rows are numbered after the interior nodes counted there.
FLONET_EXPORT int32_t NodeSimCheck5(BlockReal* node);
FLONET_EXPORT int32_t chemNodeSimCheck5(BlockReal* node);
FLONET_EXPORT int32_t NodeSimInit5(BlockReal* node, double unused, double nfluid, BlockReal* aux);
FLONET_EXPORT int32_t chemNodeSimInit5(BlockReal* node, double unused, BlockReal* ca, double nfluid);
FLONET_EXPORT int32_t NodeSimStart5(BlockReal* node);
FLONET_EXPORT int32_t chemNodeSimStart5(BlockReal* node);
FLONET_EXPORT int32_t Node5(BlockReal* node, double nodefac, double nfluid, BlockReal* aux);
FLONET_EXPORT int32_t chemNode5(BlockReal* node, double nodefac, BlockReal* ca, BlockReal* phi, double nfluid, double heatnode);
FLONET_EXPORT int32_t NodeSimEnd5();
FLONET_EXPORT int32_t chemNodeSimEnd5();
// t[0] carries the id and t[1] the code. The value comes back in t[2], for some codes with a
// second one in t[3].
FLONET_EXPORT int32_t Transmitter5(BlockReal* t);
// a, b, kf and kb are read from element 0, but c7, c8, c9 and dh from element 1.
FLONET_EXPORT int32_t KineticTable5(int32_t nspec, int32_t nreac, BlockReal* a, BlockReal* b, BlockReal* kf, BlockReal* kb,
                                    BlockReal* c7, BlockReal* c8, BlockReal* c9, BlockReal* dh);
// n is the degree of the polynomial, so x, y and coef each hold n + 1 values.
FLONET_EXPORT int32_t polcoe5(BlockReal* x, BlockReal* y, int32_t n, BlockReal* coef);
