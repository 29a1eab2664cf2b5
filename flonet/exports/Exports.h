// flonet/exports/Exports.h
#pragma once
// The library's exports, called by name from block code (C calling convention). Most take
// the calling block's array of doubles and return the flonet status.
#include <cstdint>

#define FLONET_EXPORT extern "C" __attribute__((visibility("default")))

FLONET_EXPORT double version();
FLONET_EXPORT int32_t FlonetObjects(double* a);
FLONET_EXPORT int32_t ExecSimInit5(double* p);
FLONET_EXPORT int32_t ExecTopology5();
FLONET_EXPORT int32_t ExecSimReady5(double* p);
FLONET_EXPORT int32_t Exec5(double* p);
FLONET_EXPORT int32_t EndExec5();
FLONET_EXPORT int32_t FluidSelect5(double* a);

FLONET_EXPORT int32_t LinkSimInit5(double* link);
FLONET_EXPORT int32_t PumpSimInit5(double* link);
FLONET_EXPORT int32_t LinkVSimInit5(double* link);
FLONET_EXPORT int32_t JetPumpSimInit5(double* link);
FLONET_EXPORT int32_t chemLinkSimInit5(double* link, double* flag, double* frac);
FLONET_EXPORT int32_t LinkSimStart5(double* link);
FLONET_EXPORT int32_t chemLinkSimStart5(double* link);
FLONET_EXPORT int32_t LinkVSimStart5(double* link);
FLONET_EXPORT int32_t PumpSimStart5(double* link);
FLONET_EXPORT int32_t JetPumpSimStart5(double* link);
FLONET_EXPORT int32_t Link5(double* link, double* out, double a, double b, double c, double d);
FLONET_EXPORT int32_t Pump5(double* link, double* out);
FLONET_EXPORT int32_t LinkV5(double* link, double* out);
FLONET_EXPORT int32_t JetPump5(double* link, double* out);
FLONET_EXPORT int32_t chemLink5(double* link, int32_t* flag, double* frac, double* conc, double* out);
FLONET_EXPORT int32_t LinkSimCheck5();
FLONET_EXPORT int32_t LinkSimEnd5();
FLONET_EXPORT int32_t LinkVSimCheck5();
FLONET_EXPORT int32_t LinkVSimEnd5();
FLONET_EXPORT int32_t PumpSimCheck5();
FLONET_EXPORT int32_t PumpSimEnd5();
FLONET_EXPORT int32_t chemLinkSimCheck5();
FLONET_EXPORT int32_t chemLinkSimEnd5();
FLONET_EXPORT int32_t JetPumpSimCheck5(double* link);
FLONET_EXPORT int32_t JetPumpSimEnd5(double* link);
FLONET_EXPORT int32_t InitSim_Shaft5(double* shaft);
FLONET_EXPORT int32_t Simulate_Shaft5(double* shaft);

FLONET_EXPORT int32_t NodeSimCheck5(double* node);
FLONET_EXPORT int32_t chemNodeSimCheck5(double* node);
FLONET_EXPORT int32_t NodeSimInit5(double* node, double unused, double nfluid, double* aux);
FLONET_EXPORT int32_t chemNodeSimInit5(double* node, double unused, double* ca, double nfluid);
FLONET_EXPORT int32_t NodeSimStart5(double* node);
FLONET_EXPORT int32_t chemNodeSimStart5(double* node);
FLONET_EXPORT int32_t Node5(double* node, double nodefac, double nfluid, double* aux);
FLONET_EXPORT int32_t chemNode5(double* node, double nodefac, double* ca, double* phi, double nfluid, double heatnode);
FLONET_EXPORT int32_t NodeSimEnd5();
FLONET_EXPORT int32_t chemNodeSimEnd5();
FLONET_EXPORT int32_t Transmitter5(double* t);
FLONET_EXPORT int32_t KineticTable5(int32_t nspec, int32_t nreac, double* a, double* b, double* kf, double* kb,
                                    double* c7, double* c8, double* c9, double* dh);
FLONET_EXPORT int32_t polcoe5(double* x, double* y, int32_t n, double* coef);
