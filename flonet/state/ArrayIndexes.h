// flonet/state/ArrayIndexes.h
#pragma once
// Which element of a block's array of doubles carries which table field. Block code of the
// fluid-network library fixes these positions; every export reads and writes through them.

namespace flonet {

// The link array, passed to every link export.
namespace linkarray {
enum : int {
    kId = 0,          // 10000 + table index
    kFR = 1,          // from-node id
    kTO = 2,          // to-node id, found by ExecTopology5
    kRVLVSET = 3,
    kK = 4,
    kAREA = 5,
    kI = 6,
    kELEV = 7,
    kW = 8,
    kWG = 9,
    kWL = 10,
    kVR = 11,
    kISEP = 12,
    kSEPFAC = 13,
    kPUMPA = 14,
    kPUMPB = 15,
    kIPUMP = 16,
    kRGHNESS = 18,
    kXL = 19,
    kXHYD = 20,
    kNSTAR = 21,
    kMSTAR = 22,
    kJPMP = 23,
    kDISLNK = 24,
    kRVLVRATE = 25,
    kHGJ = 26,
    kHLJ = 27,
    kICHECK = 29,
    kCVDP = 30,
    kCVFRAC = 31,
    kWFIX = 32,
    kDIFLNK = 33,
    kPMPEFF = 34,
    kSEPNODE = 35,
    kFRIC = 36,
    kKTOT = 37,
    kPMPHEAT = 38,
    kPCURVE = 39,     // 39..57: the pump curve row
    kPCURVELast = 57,
    kCOURANT = 58,
    kPhilink = 60,    // species 1..NSPEC at 60..59 + NSPEC
};
}  // namespace linkarray

// The node array, the first array of the node exports.
namespace nodearray {
enum : int {
    kId = 0,          // 20000 + table index
    kINLINK1 = 1,
    kOUTLINK = 2,
    kAV = 3,
    kVOLUME = 4,
    kP = 5,
    kH = 6,
    kZN = 7,
    kQ = 8,
    kBFLAG = 9,
    kTANKLEV = 10,
    kPHRATE = 11,
    kINLINK2 = 12,
    kINLINK3 = 13,
    kINLINK4 = 14,
    kGFRAC = 15,
    kGFRACB = 16,
    kHCopy = 17,
    kTF = 18,
    kD = 19,
    kOutlinkFlow = 20,
    kInlink1Flow = 21,
    kInlink1FromH = 23,
    kStored24 = 24,
    kPhi = 60,        // species 1..NSPEC at 60..69
    kPHISRC = 70,     // 70..79
    kInlink1FromPhi = 80,   // 80..89
};
}  // namespace nodearray

// The node auxiliary array of Node5 and NodeSimInit5.
namespace nodeaux {
enum : int {
    kMTOL = 0,
    kTKF = 1,
    kTKLINK = 2,
    kLEVEL = 3,
    kNODEKIND = 4,
    kLEVFRAC = 5,
    kEXC1 = 6,
    kEXC2 = 7,
    kEXLINK = 8,
    kGasMixture = 9,  // 9..16: YFUEL, YO2, YPROD, YCO2, YH2O, YN2, CPMIX, RMIX
    kSXF = 19,
    kSXU = 20,
    kSXP = 21,
    kSXC = 22,
    kTXF = 23,
    kTXP = 24,
    kTXEXP = 25,
    kTXC1 = 26,
    kTXC2 = 27,
    kTS = 28,
    kTB = 29,
    kEXC3 = 30,
    kPHOLDP = 31,
    kPHOLD = 32,
};
}  // namespace nodeaux

// The shaft array of InitSim_Shaft5 and Simulate_Shaft5.
namespace shaftarray {
enum : int {
    kNumber = 0,
    kLink1 = 1,
    kLink2 = 2,
    kInertia = 3,
    kSpeedIn = 4,
    kFractionNum = 5,  // the shaft fraction is [5] x 0.5 / ([6] + 0.0001)
    kSC6 = 6,          // the fraction's denominator, also a constant of the shaft dynamics
    kSC7 = 7,
    kSC8 = 8,
    kSC9 = 9,
    kSpeedOut = 10,
    kPMPFAC = 11,
    kPower1 = 12,
    kPower2 = 13,
    kImposeSpeed = 14,
};
}  // namespace shaftarray

// Node kinds (auxiliary element 4) and boundary flags (node element 9).
constexpr int kTwoPhaseNode = 0;
constexpr int kGasMixtureNode = 1;
constexpr int kInteriorNode = 0;
constexpr int kBoundaryNode = 1;
constexpr int kSpecialSetupNode = -1;

}  // namespace flonet
