// blockcall/math/RealMath.h
#pragma once
// Elementary real and integer mathematics called by block code: trigonometry,
// exponentials and logarithms, rounding, remainders, 32-bit integer arithmetic and
// rounding to significant digits. No state; NaN and infinity pass through as values.
#include <cstdint>

namespace runtime {

double acosExtended(double x);              // 13
double asinExtended(double x);              // 14
double atanExtended(double x);              // 15
double atan2Extended(double y, double x);   // 16
double ceilExtended(double x);              // 17
double cosExtended(double x);               // 18
double coshExtended(double x);              // 19
double expExtended(double x);               // 20
double realAbs(double x);                   // 21
double floorExtended(double x);             // 22
double realMod(double x, double y);         // 23
double logExtended(double x);               // 27
double log10Extended(double x);             // 28
double sinExtended(double x);               // 30
double sinhExtended(double x);              // 31
double sqrtExtended(double x);              // 32
double tanExtended(double x);               // 33
double tanhExtended(double x);              // 34

int32_t longMpy(int32_t a, int32_t b);      // 7
int32_t longDiv(int32_t a, int32_t b);      // 8
int32_t longMod(int32_t a, int32_t b);      // 9
int32_t longExp(int32_t a, int32_t b);      // 10
int32_t myInt(double x);                    // 52
double max2(double a, double b);            // 53
double min2(double a, double b);            // 54
double MyRound(double x, int32_t digits);   // 1241
double fixDecimal(double x, int32_t places);  // 1357

// Slots 214-218 and 220-231 carry the names of floating-point package operations that
// this program never needed; each returns at once and touches nothing.
void saneFONEG();                  // 214
void saneFOCLASS();                // 215
void saneFOTTI();                  // 216
void saneFOX2ZpFFLNG();            // 217
void saneFOZ2XpFFLNG();            // 218
void saneBinopFOADD();             // 220
void saneBinopFOSUB();             // 221
void saneBinopFOMUL();             // 222
void saneBinopFODIV();             // 223
void saneBinopFOADDFFLNG();        // 224
void saneBinopFOSUBFFLNG();        // 225
void saneBinopFOMULFFLNG();        // 226
void saneBinopFODIVFFLNG();        // 227
void compareOpFOCPX();             // 228
void compareOpFOCMP();             // 229
void compareOpFOCPXFFLNG();        // 230
void compareOpFOCMPFFLNG();        // 231

}  // namespace runtime
