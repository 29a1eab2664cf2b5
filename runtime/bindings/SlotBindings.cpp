// runtime/bindings/SlotBindings.cpp
#include "runtime/bindings/SlotBindings.h"

#include <cstddef>

#include "blockcall/Trampoline.h"
#include "blockcall/ErrorContext.h"
#include "machine/HostCall.h"
#include "blockcall/GlobalsRecord.h"
#include "blockcall/FormatString.h"
#include "blockcall/NoValue.h"
#include "blockcall/NumberFormat.h"
#include "runtime/arrays/DynamicArrays.h"
#include "runtime/animation/AnimationFunctions.h"
#include "runtime/animation/BlockToBlock.h"
#include "runtime/dllcalls/DLLCalls.h"
#include "runtime/xcmd/XCMDHost.h"
#include "runtime/help/HelpFunctions.h"
#include "runtime/launch/OpenURL.h"
#include "runtime/sound/SoundFunctions.h"
#include "runtime/mailslots/MailSlotFunctions.h"
#include "runtime/odbc/OdbcFunctions.h"
#include "runtime/links/AutomationCalls.h"
#include "runtime/links/IPCFunctions.h"
#include "runtime/links/TypeInfoQueries.h"
#include "runtime/serial/SerialFunctions.h"
#include "runtime/arrays/Sorting.h"
#include "model/blocks/AbortPoll.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/DebuggerEntry.h"
#include "runtime/environment/BlockLabels.h"
#include "runtime/environment/ProofEncode.h"
#include "runtime/environment/Versions.h"
#include "runtime/files/FileFunctions.h"
#include "runtime/files/TableText.h"
#include "model/globalarrays/GlobalArrayCells.h"
#include "runtime/globalarrays/GlobalArraySort.h"
#include "runtime/globalarrays/GlobalArrayClipboard.h"
#include "runtime/globalarrays/GlobalArrays.h"
#include "blockcall/math/Bits.h"
#include "blockcall/math/Fft.h"
#include "blockcall/math/Finance.h"
#include "blockcall/math/Integration.h"
#include "blockcall/math/RealMath.h"
#include "blockcall/math/Statistics.h"
#include "runtime/matrices/MatrixFunctions.h"
#include "runtime/messages/BlockKinds.h"
#include "runtime/messages/BlockMessages.h"
#include "runtime/messages/BlockNumbers.h"
#include "runtime/messages/ConnectedBlocks.h"
#include "runtime/messages/ConnectorNames.h"
#include "runtime/messages/ConnectorValues.h"
#include "runtime/messages/FindBlock.h"
#include "runtime/messages/Selection.h"
#include "runtime/environment/Environment.h"
#include "runtime/modelbuilding/ModelBuilding.h"
#include "runtime/modelstate/ModelState.h"
#include "runtime/simcontrol/RunParameters.h"
#include "runtime/simcontrol/SimControl.h"
#include "runtime/simcontrol/TimeUnits.h"
#include "model/blocks/ArrayCheckErrors.h"
#include "model/blocktypes/DebugInfo.h"
#include "runtime/dialogs/DialogVariables.h"
#include "runtime/dialogs/EquationStatics.h"
#include "runtime/dialogs/FindInHierarchy.h"
#include "runtime/dialogs/DialogPicture.h"
#include "runtime/dialogs/DraggedClones.h"
#include "runtime/dialogs/PopupMenus.h"
#include "runtime/dialogs/DialogWindowFunctions.h"
#include "runtime/dialogs/TabFunctions.h"
#include "runtime/dialogs/ReadChanges.h"
#include "runtime/dialogs/TableFunctions.h"
#include "runtime/dialogs/TablePaneFunctions.h"
#include "model/blocks/MstaAction.h"
#include "runtime/prompts/UserPrompts.h"
#include "runtime/queues/Queues.h"
#include "blockcall/random/RandomDistributions.h"
#include "blockcall/random/RandomGenerator.h"
#include "blockcall/DateText.h"
#include "runtime/strings/AttributeStrings.h"
#include "runtime/strings/StringFunctions.h"
#include "runtime/strings/ValueText.h"
#include "shell/Preferences.h"
#include "shell/UserMessages.h"
#include "blockcall/RuntimeErrors.h"

namespace {

// The standard absolute value of a 32-bit integer; the most negative one stays as it is,
// as the processor's negation leaves it.
int32_t labs32(int32_t v) { return v < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v; }

// The bytes of arguments a host function reads from the machine's stack.
template <typename R, typename... A>
constexpr int16_t ArgBytes(R (*)(A...)) {
    // The sizes of the parameter types are added up at compile time; the pointer parameter is
    // unnamed because only its type matters, and the result type R plays no part. The closing 0u
    // is the start value of the fold: without it a function with no parameters would not compile,
    // with it such a function counts 0 bytes. The sum is narrowed to int16_t, so the arguments of
    // one function have to stay below 32768 bytes.
    return static_cast<int16_t>((machine::detail::SlotBytes<A>() + ... + 0u));
}

// The name a slot's function goes by: the function's own name without its namespace.
constexpr const char* Unqualified(const char* name) {
    // Starting at the beginning makes a name without any :: come back whole, so dimError stays
    // dimError. The macros pass #fn, which is the argument as spelled in the row, so that spelling
    // decides the slot's name, leading underscores included, as in __mstaAction. A row whose
    // function is called something else has to give the name itself through BOUND_AS, as labs32
    // does for labs.
    const char* last = name;
    // Each :: moves the mark to the character behind it, so the last one wins: in runtime::FFT the
    // mark goes to index 9 and FFT remains. Reading p[1] stays inside the text, because the loop
    // has just seen that p[0] is not the terminator, so p[1] is at worst the terminator itself.
    for (const char* p = name; *p != 0; ++p)
        if (p[0] == ':' && p[1] == ':') last = p + 2;
    // The result points into the text it was given and copies nothing. In the table that text is a
    // string literal, which lives as long as the program, so the names need no owner and may be
    // kept by whoever receives them.
    return last;
}

// A row that names its function once: the slot, the function (its name is the slot's),
// the host call that runs it and the bytes of arguments it reads.
#define BOUND(slot, fn) {slot, Unqualified(#fn), machine::Native<&fn>, false, ArgBytes(&fn)}
// A slot whose function here has another name than the slot's.
#define BOUND_AS(slot, name, fn) {slot, name, machine::Native<&fn>, false, ArgBytes(&fn)}

// Every bound slot of the five jump tables: slot, function name, and the host function
// that runs it (null: not part of this system yet, the slot leads to `undefined`). Stored
// block code calls these numbers, so they never change. Slots not listed lead to
// `undefined` too.
constexpr SlotBinding kSlotBindings[] = {
    {0, "showPlot", nullptr, false},
    {1, "installAxis", nullptr, false},
    {2, "installFunction", nullptr, false},
    {3, "installArray", nullptr, false},
    {4, "plotNewPoint", nullptr, false},
    {5, "pushPlotPic", nullptr, false},
    BOUND(6, runtime::FFT),
    BOUND(7, runtime::longMpy),
    BOUND(8, runtime::longDiv),
    BOUND(9, runtime::longMod),
    BOUND(10, runtime::longExp),
    BOUND(11, dimError),
    BOUND(12, __mstaAction),
    BOUND(13, runtime::acosExtended),
    BOUND(14, runtime::asinExtended),
    BOUND(15, runtime::atanExtended),
    BOUND(16, runtime::atan2Extended),
    BOUND(17, runtime::ceilExtended),
    BOUND(18, runtime::cosExtended),
    BOUND(19, runtime::coshExtended),
    BOUND(20, runtime::expExtended),
    BOUND(21, runtime::realAbs),
    BOUND(22, runtime::floorExtended),
    BOUND(23, runtime::realMod),
    BOUND(24, dimError2),
    BOUND_AS(25, "labs", labs32),
    BOUND(26, nilArray2),
    BOUND(27, runtime::logExtended),
    BOUND(28, runtime::log10Extended),
    BOUND(29, nilArrayV5),
    BOUND(30, runtime::sinExtended),
    BOUND(31, runtime::sinhExtended),
    BOUND(32, runtime::sqrtExtended),
    BOUND(33, runtime::tanExtended),
    BOUND(34, runtime::tanhExtended),
    BOUND(35, runtime::makeArray),
    BOUND(36, runtime::getDimension),
    BOUND(37, runtime::disposeArray),
    BOUND(38, nilArray),
    BOUND(39, stackOver),
    BOUND(40, runtime::myStrcpy),
    BOUND(41, runtime::myStrcat),
    BOUND(42, getDStr),
    BOUND(43, runtime::strConvert),
    {44, "callEveryOne", callEveryOne, true},
    BOUND(45, runtime::pstrcmp),
    BOUND(46, mNoValue),
    BOUND(47, userError),
    BOUND(48, userPrompt),
    BOUND(49, runtime::integrateInit),
    BOUND(50, runtime::integrateEuler),
    BOUND(51, runtime::integrateTrap),
    BOUND(52, runtime::myInt),
    BOUND(53, runtime::max2),
    BOUND(54, runtime::min2),
    BOUND(55, myPow),
    BOUND(56, runtime::gaussian),
    BOUND(57, runtime::randomReal),
    BOUND(58, runtime::mean),
    BOUND(59, runtime::stdDevSample),
    BOUND(60, runtime::stdDevPop),
    {61, "disposePlot", nullptr, false},
    {62, "removeSignal", nullptr, false},
    BOUND_AS(63, "userAbort", userAbortCode),
    BOUND_AS(64, "myAbort", myAbortPoll),
    {65, "retimeAxis", nullptr, false},
    {67, "getAxis", nullptr, false},
    BOUND(68, runtime::myRandom),
    BOUND(69, runtime::queLength),
    BOUND(70, ShowHelp),
    BOUND(71, runtime::queInit),
    BOUND(72, runtime::GetFront),
    BOUND(73, runtime::PutFront),
    BOUND(74, runtime::GetRear),
    BOUND(75, runtime::PutRear),
    BOUND(76, runtime::delayInit),
    BOUND(77, runtime::delay),
    BOUND(78, runtime::now),
    BOUND(79, runtime::dateToString),
    BOUND(80, runtime::timeToString),
    BOUND(81, runtime::calcPV),
    BOUND(82, runtime::calcFV),
    BOUND(83, runtime::calcNPER),
    BOUND(84, runtime::calcPMT),
    BOUND(85, runtime::calcRATE),
    BOUND(86, beep),
    {87, "getSignalValue", nullptr, false},
    BOUND(88, runtime::passArray),
    BOUND(89, runtime::getPassedArray),
    BOUND(90, runtime::fileOpen),
    BOUND(91, runtime::fileRead),
    BOUND(92, runtime::fileGetDelimiter),
    BOUND(93, runtime::fileWrite),
    BOUND(94, runtime::fileRewind),
    BOUND(95, runtime::fileNew),
    BOUND(96, runtime::fileClose),
    BOUND(97, runtime::fileEndOfFile),
    BOUND(98, runtime::strToReal),
    BOUND(99, runtime::myStrlen),
    BOUND(100, runtime::strPart),
    BOUND(101, runtime::strFind),
    BOUND(102, runtime::strReplace),
    BOUND(103, runtime::strPutAscii),
    BOUND(104, runtime::strGetAscii),
    BOUND(105, myTickCount),
    BOUND(106, runtime::myBitTst),
    BOUND(107, runtime::myBitSet),
    BOUND(108, runtime::myBitClr),
    BOUND(109, runtime::myBitAnd),
    BOUND(110, runtime::myBitOr),
    BOUND(111, runtime::myBitXor),
    BOUND(112, runtime::myBitNot),
    BOUND(113, runtime::myBitShift),
    BOUND(114, userParameter),
    {115, "makeScatter", nullptr, false},
    {116, "plotNewScatter", nullptr, false},
    BOUND(117, openDialogBox),
    BOUND(118, speak),
    {119, "plotSignalFormat", nullptr, false},
    BOUND(120, runtime::serialReset),
    BOUND(121, runtime::serialRead),
    BOUND(122, runtime::serialWrite),
    BOUND(123, runtime::blockName),
    BOUND(124, myBlockNumber),
    BOUND(125, closeDialogBox),
    {126, "mAutoScaleX", nullptr, false},
    {127, "mAutoScaleY", nullptr, false},
    BOUND(128, getNumBlocks),
    BOUND(129, runtime::dLogNormal),
    BOUND(130, runtime::dExponential),
    BOUND(131, runtime::dGamma),
    BOUND(132, runtime::dPoisson),
    BOUND(133, runtime::dPascal),
    BOUND(134, runtime::dBinomial),
    BOUND(135, runtime::gammaFunction),
    BOUND(136, runtime::Identity),
    BOUND(137, runtime::MatScalarProd),
    BOUND(138, runtime::MatCopy),
    BOUND(139, runtime::myTranspose),
    BOUND(140, runtime::myInner),
    BOUND(141, runtime::myOuter),
    BOUND(142, runtime::MatVectorProd),
    BOUND(143, runtime::MatMatProd),
    BOUND(144, runtime::MatInvert),
    BOUND(145, runtime::Determinant),
    BOUND(146, runtime::Eigenvalues),
    BOUND(147, runtime::myRoots),
    BOUND(148, runtime::LUdecomp),
    BOUND(149, runtime::IdentityC),
    BOUND(150, runtime::MatScalarProdC),
    BOUND(151, runtime::MatCopyC),
    BOUND(152, runtime::myTransposeC),
    BOUND(153, runtime::InnerC),
    BOUND(154, runtime::OuterC),
    BOUND(155, runtime::MatVectorProdC),
    BOUND(156, runtime::MatMatProdC),
    BOUND(157, runtime::MatInvertC),
    BOUND(158, runtime::DeterminantC),
    BOUND(159, runtime::LUdecompC),
    BOUND(160, runtime::ConjugateC),
    BOUND(161, runtime::multc),
    BOUND(162, runtime::divc),
    BOUND(163, runtime::addc),
    BOUND(164, runtime::subc),
    BOUND(165, runtime::QueSetN),
    BOUND(166, runtime::QueLookN),
    BOUND(167, runtime::QueGetN),
    BOUND(168, runtime::myOpenDriver),
    BOUND(169, runtime::myCloseDriver),
    BOUND(170, runtime::myFSRead),
    BOUND(171, runtime::myFSWrite),
    BOUND(172, runtime::myDeviceControl),
    BOUND(173, runtime::myDeviceStatus),
    BOUND(174, runtime::myDevKillIO),
    BOUND(175, WaitNTicks),
    BOUND(176, runtime::Import),
    BOUND(177, runtime::Export),
    {178, "ChangePlotType", nullptr, false},
    {179, "barGraph", nullptr, false},
    {180, "installV2Function", nullptr, false},
    BOUND(181, runtime::IPCSendCalcReceive),
    BOUND(182, runtime::myStrcpy15),
    BOUND(183, runtime::XCMD),
    BOUND(184, runtime::XCMDParam),
    BOUND(185, PlaySound),
    BOUND(186, runtime::XCMDArray),
    {187, "numPlotPoints", nullptr, false},
    BOUND(188, SendMsgToInputs),
    BOUND(189, SendMsgToOutputs),
    BOUND(190, SendMsgToAllCons),
    BOUND(191, GetSimulateMsgs),
    BOUND(192, SelectBlock),
    BOUND(193, PauseSim),
    {194, "EquationCompile", nullptr, false},
    {195, "EquationCalculate", nullptr, false},
    BOUND(196, runtime::animationRectangle),
    BOUND(197, runtime::animationRndRectangle),
    BOUND(198, runtime::animationOval),
    BOUND(199, runtime::animationText),
    BOUND(200, runtime::animationLevel),
    BOUND(201, runtime::animationShow),
    BOUND(202, runtime::animationHide),
    BOUND(203, runtime::animationColor),
    BOUND(204, runtime::animationMoveTo),
    BOUND(205, runtime::animationStretchTo),
    BOUND(206, runtime::animationGetLeft),
    BOUND(207, runtime::animationGetTop),
    BOUND(208, runtime::animationGetWidth),
    BOUND(209, runtime::animationGetHeight),
    BOUND(210, SendMsgToBlock),
    BOUND(211, ConnectorMsgBreak),
    BOUND(212, GetConnectedType),
    BOUND(213, ShowFunctionHelp),
    BOUND(214, runtime::saneFONEG),
    BOUND(215, runtime::saneFOCLASS),
    BOUND(216, runtime::saneFOTTI),
    BOUND(217, runtime::saneFOX2ZpFFLNG),
    BOUND(218, runtime::saneFOZ2XpFFLNG),
    BOUND(219, dimErrorV5),
    BOUND(220, runtime::saneBinopFOADD),
    BOUND(221, runtime::saneBinopFOSUB),
    BOUND(222, runtime::saneBinopFOMUL),
    BOUND(223, runtime::saneBinopFODIV),
    BOUND(224, runtime::saneBinopFOADDFFLNG),
    BOUND(225, runtime::saneBinopFOSUBFFLNG),
    BOUND(226, runtime::saneBinopFOMULFFLNG),
    BOUND(227, runtime::saneBinopFODIVFFLNG),
    BOUND(228, runtime::compareOpFOCPX),
    BOUND(229, runtime::compareOpFOCMP),
    BOUND(230, runtime::compareOpFOCPXFFLNG),
    BOUND(231, runtime::compareOpFOCMPFFLNG),
    {232, "changeSignalColor", nullptr, false},
    {233, "changeSignalWidth", nullptr, false},
    BOUND(234, AbortAllSims),
    {235, "changeSignalSymbol", nullptr, false},
    BOUND(236, runtime::RandomSetSeed),
    BOUND(237, runtime::RandomGetSeed),
    BOUND(238, runtime::AnimationPicture),
    BOUND(239, runtime::AnimationMovie),
    BOUND(240, GetNumCons),
    BOUND(241, GetConBlocks),
    BOUND(243, GetConName),
    BOUND(244, runtime::FileGetPathName),
    BOUND(245, runtime::FileDelete),
    BOUND(246, runtime::FileExists),
    BOUND(247, RealToStr),
    BOUND(248, runtime::MatAdd),
    BOUND(249, runtime::MatAddC),
    BOUND(250, runtime::MatSub),
    BOUND(251, runtime::MatSubC),
    BOUND(252, LocalNumBlocks),
    BOUND(253, __LocalToGlobal),
    BOUND(254, MyLocalBlockNumber),
    BOUND(255, runtime::AnimationMovieFinish),
    BOUND(1156, runtime::ImportText),
    BOUND(1157, runtime::ExportText),
    {1158, "closePlotter", nullptr, false},
    BOUND(1159, SaveModel),
    BOUND(1160, SimulateConnectorMsgs),
    BOUND(1161, runtime::IPCOpenFile),
    {1162, "PlotterSquare", nullptr, false},
    BOUND(1163, runtime::GetModelName),
    BOUND(1164, GetConnectorMsgsFirst),
    BOUND(1165, GetIndexedConValue),
    BOUND(1166, SetIndexedConValue),
    BOUND(1167, GetDialogVariable),
    BOUND(1168, SetDialogVariable),
    BOUND(1169, OpenEnclosingHBlock),
    BOUND(1170, CloseEnclosingHBlock),
    BOUND(1171, SendConnectorMsgToBlock),
    BOUND(1172, runtime::calcDate),
    BOUND(1173, vorlRunSimulation),
    BOUND(1174, runtime::AnimationPixelRect),
    BOUND(1175, runtime::AnimationPixelSet),
    {1176, "SwitchPlotterRedraw", nullptr, false},
    BOUND(1177, __CrackTheMonitor),
    {1178, "RenamePlotter", nullptr, false},
    BOUND(1179, GetBlockTypePosition),
    BOUND(1180, vorlOpenNotebook),
    BOUND(1181, MsgEmulationOptimize),
    BOUND(1182, runtime::GetAttributeValue),
    BOUND(1183, runtime::RemoveAttribute),
    BOUND(1184, runtime::SetAttribute),
    BOUND(1185, OpenBlockDialogBox),
    BOUND(1186, CloseBlockDialogBox),
    BOUND(1187, runtime::GetBlockLabel),
    BOUND(1188, runtime::SetBlockLabel),
    BOUND(1189, runtime::ShowBlockLabel),
    BOUND(1190, GetEnclosingHBlockNum),
    BOUND(1191, ShowBlockHelp),
    BOUND(1192, runtime::updatePublishers),
    {1193, "ChangeAxisValues", nullptr, false},
    BOUND(1194, runtime::XCMD),
    BOUND(1195, runtime::XCMDParam),
    BOUND(1196, runtime::XCMDArray),
    BOUND(1205, runtime::DLLMakeProcInstance),
    BOUND(1206, runtime::tStatisticValue),
    BOUND(1207, SetDataTableLabels),
    BOUND(1208, GetDataTableSelection),
    BOUND(1209, runtime::animationObjectExists),
    BOUND(1210, runtime::GetKorvanVersionString),
    {1211, "retimeAxisNStep", nullptr, false},
    BOUND(1212, ChangePreference),
    BOUND(1213, DebugMsg),
    BOUND(1214, runtime::fileWrite),
    BOUND(1215, runtime::GetBlockDates),
    BOUND(1216, runtime::ModifyDate),
    BOUND(1217, runtime::DiffDate),
    BOUND(1218, StopDataTableEditing),
    BOUND(1219, SetDataTableSelection),
    BOUND(1220, runtime::IPCConnect),
    BOUND(1221, runtime::IPCDisconnect),
    BOUND(1222, runtime::IPCPoke),
    BOUND(1223, runtime::IPCExecute),
    BOUND(1224, runtime::IPCRequest),
    BOUND_AS(1229, "IPCOpenFile", runtime::IPCOpenFile),
    BOUND_AS(1230, "IPCSendCalcReceive", runtime::IPCSendCalcReceive),
    BOUND(1231, runtime::IPCSpreadSheetName),
    BOUND(1232, SetPopupLabels),
    BOUND(1233, KvHideDialogItem),
    {1234, "SetTickCounts", nullptr, false},
    {1235, "CodeExecute", nullptr, false},
    {1236, "EquationCompile20", nullptr, false},
    {1237, "EquationCalculate20", nullptr, false},
    BOUND(1238, makeFeedbackBlock),
    BOUND(1239, SendMsgToHBlock),
    BOUND(1240, runtime::IPCGetDocName),
    BOUND(1241, runtime::MyRound),
    BOUND(1242, ResumeSimulation),
    BOUND(1243, runtime::SortArray),
    BOUND(1244, runtime::FileIsOpen),
    BOUND(1245, runtime::GetCurrentPlatform),
    BOUND(1246, AbortSilent),
    BOUND(1247, runtime::FreeMemory),
    BOUND(1248, GetDialogNames),
    BOUND(1249, FormatStringReal),
    BOUND(1250, FormatString),
    BOUND(1251, GetMouseX),
    BOUND(1252, GetMouseY),
    BOUND(1253, SpinCursor),
    BOUND(1254, GetBlockType),
    BOUND(1255, ScrollDTTo),
    BOUND(1263, SetDTRowStart),
    BOUND(1264, runtime::stringCompare),
    BOUND(1265, isFirstReport),
    BOUND(1266, GAGetIndex),
    BOUND(1267, GACreate),
    BOUND(1268, GAResize),
    BOUND(1269, GAGetRows),
    BOUND(1270, GAGetName),
    BOUND(1271, GADispose),
    BOUND(1272, GAGetString),
    BOUND(1273, GAGetString15),
    BOUND(1274, GAGetLong),
    BOUND(1275, GAGetReal),
    BOUND(1276, GASetString),
    BOUND(1277, GASetString15),
    BOUND(1278, GASetLong),
    BOUND(1279, GASetReal),
    BOUND(1281, GetGlobalSimulationOrder),
    BOUND(1282, GAGetColumns),
    BOUND(1283, GAGetType),
    BOUND(1284, GASort),
    BOUND(1285, runtime::AnimationBlockToBlock),
    BOUND(1286, AppendPopupLabels),
    BOUND(1287, OpenDialogBoxToTabName),
    BOUND(1288, VariableNameToTabName),
    BOUND(1289, GetCurrentTabName),
    BOUND(1290, DisableTabName),
    BOUND(1291, SetDialogVariableNoMsg),
    BOUND(1292, WhichDialogItemClicked),
    BOUND(1293, NumToFormat),
    {1294, "GetTickCount", nullptr, false},
    BOUND(1295, GetTimeUnits),
    BOUND(1296, convertTimeUnits),
    BOUND(1297, setTimeConstants),
    {1298, "GetY1Y2Axis", nullptr, false},
    BOUND(1299, runtime::IPCAdvise),
    BOUND(1300, runtime::IPCStopAdvise),
    BOUND(1301, runtime::IPCLaunch),
    BOUND(1302, PlaceBlock),
    BOUND(1303, dynamicDataTable),
    BOUND(1304, runtime::myStrcpy31),
    BOUND(1305, runtime::StringCase),
    BOUND(1306, vorlRunSetup),
    BOUND(1307, ExecuteMenuCommand),
    BOUND(1308, ActivateWorksheet),
    BOUND(1309, MoveBlock),
    BOUND(1310, GetWorksheetFrame),
    BOUND(1311, MoveBlockTo),
    BOUND(1312, GetConNumber),
    BOUND(1313, MakeConnection),
    BOUND(1314, runtime::pictureList),
    BOUND(1315, GAGetString31),
    BOUND(1316, GASetString31),
    BOUND(1317, GASetArray),
    BOUND(1318, GAGetArray),
    BOUND(1319, SetDefaultTabName),
    BOUND(1320, GetReportType),
    BOUND(1321, CreatePopupMenu),
    BOUND(1322, WhichDTCellClicked),
    {1323, "GetAxisName", nullptr, false},
    {1324, "SetAxisName", nullptr, false},
    BOUND(1325, GAFindStringAny),
    BOUND(1326, DisableDialogItem),
    BOUND(1327, GetSimulationPhase),
    BOUND(1328, runtime::GetFileReadVersion),
    BOUND(1329, ResizeDTDuringRead),
    BOUND(1330, DialogPicture),
    BOUND(1331, GetEnclosingHBlockNum2),
    BOUND(1332, OpenEnclosingHBlock2),
    BOUND(1333, CloseEnclosingHBlock2),
    BOUND(1334, GetIndexedConValue2),
    BOUND(1335, SetIndexedConValue2),
    BOUND(1336, GetConnectedType2),
    BOUND(1337, SelectBlock2),
    BOUND(1338, LocalNumBlocks2),
    BOUND(1339, GANonSaving),
    BOUND(1341, ClearBlock),
    BOUND(1342, createHBlock),
    BOUND(1343, runtime::animationTextTransparent),
    BOUND(1344, RefreshDatatableCells),
    BOUND(1345, SetDTColumnWidth),
    BOUND(1346, OpenKorvanFile),
    BOUND(1347, GAPopupMenu),
    BOUND(1348, runtime::GetAppPath),
    BOUND(1349, runtime::CreateFolder),
    BOUND(1350, setTimeUnits),
    BOUND(1351, GetModifierKey),
    BOUND(1352, GetConnectedTextBlock),
    {1353, "GetSignalName", nullptr, false},
    {1354, "SetSignalName", nullptr, false},
    BOUND(1355, PlaceTextBlock),
    BOUND(1356, runtime::GetFileReadVersionString),
    BOUND(1357, runtime::fixDecimal),
    BOUND(1358, runtime::IPCCheckConversation),
    BOUND(1359, GASetLong),
    BOUND(1360, GAGetLong),
    BOUND(1361, ClearConnection),
    BOUND(1362, runtime::FindMinimum),
    BOUND(1388, SaveModelAs),
    BOUND(1389, IsMenuItemOn),
    BOUND(1390, SetRunParameters),
    BOUND(1391, runtime::RandomCalculate),
    BOUND(1392, runtime::RandomCheckParam),
    BOUND(1393, runtime::GetModelPath),
    BOUND(1394, GADataTable),
    BOUND(1395, GACreateRandom),
    BOUND(1396, runtime::DLLLoadLibrary),
    BOUND(1397, MakeBlockInvisible),
    BOUND(1398, DuplicateBlock),
    BOUND(1399, MakeDialogModal),
    BOUND(1400, ClearBlockUndo),
    BOUND(1401, DisableDTTabbing),
    BOUND(1402, AddBlockToClipboard),
    BOUND(1403, RandomString),
    BOUND(1404, GAClipboard),
    BOUND(1405, GAPtr),
    BOUND(1406, DebuggerCall),
    BOUND(1407, DTHasDDELink),
    BOUND(1408, GAResizeByIndex),
    BOUND(1409, GAGetRowsByIndex),
    BOUND(1410, GAGetColumnsByIndex),
    BOUND(1411, GAGetTypeByIndex),
    BOUND(1412, GACreateQuick),
    BOUND(1413, GADisposeByIndex),
    BOUND(1414, runtime::ODBCDriverConnect),
    BOUND(1415, runtime::ODBCConnect),
    BOUND(1416, runtime::ODBCExecuteQuery),
    BOUND(1417, runtime::ODBCDisconnect),
    BOUND(1418, runtime::ODBCFreeStatement),
    BOUND(1419, runtime::ODBCNumResultCols),
    BOUND(1420, runtime::ODBCCountRows),
    BOUND(1421, runtime::ODBCColAttribute),
    BOUND(1422, runtime::ODBCFetchRows),
    BOUND(1423, runtime::ODBCSuccessInfo),
    BOUND(1424, runtime::ODBCTables),
    BOUND(1425, runtime::ODBCColumns),
    BOUND(1426, PlaceBlockInHBlock),
    BOUND(1427, runtime::ODBCBindColumn),
    BOUND(1428, runtime::OLEGetInterface),
    BOUND(1429, runtime::OLERelease),
    BOUND(1430, runtime::OLEGetDispID),
    BOUND(1431, runtime::OLEGetDispatchName),
    BOUND(1432, runtime::DLLPtoCString),
    BOUND(1433, runtime::OLEGetFuncInfo),
    BOUND(1434, runtime::OLEInvoke),
    BOUND(1435, runtime::OLELongParam),
    BOUND(1436, runtime::OLERealParam),
    BOUND(1437, runtime::OLEGetDoc),
    BOUND(1438, runtime::OLELongResult),
    BOUND(1439, runtime::OLERealResult),
    BOUND_AS(1440, "CallHelp", CallHelpFromBlock),
    BOUND(1443, runtime::OLEGetNames),
    BOUND(1444, runtime::IPCSetTimeOut),
    BOUND(1445, runtime::GetDraggedCloneList),
    BOUND(1446, runtime::OLEStringParam),
    BOUND(1447, runtime::OLEStringResult),
    BOUND(1448, runtime::OLEGetGUID),
    BOUND(1449, runtime::OLEInsertObject),
    BOUND(1450, runtime::ODBCConnectName),
    BOUND(1451, runtime::ODBCSetRows),
    BOUND(1453, RestrictConnectorMsgs),
    BOUND(1454, runtime::GetLibraryPathName),
    BOUND(1455, AddBlockToSelection),
    BOUND(1456, runtime::animationTextAlign),
    BOUND(1457, runtime::myTextWidth),
    BOUND(1458, runtime::OLEActivate),
    BOUND(1459, runtime::OLEDeactivate),
    {1460, "closePlotter2", nullptr, false},
    BOUND(1461, runtime::GetLibraryInfo),
    BOUND(1462, runtime::MailSlotCreate),
    BOUND(1463, runtime::MailSlotClose),
    BOUND(1464, runtime::MailSlotRead),
    BOUND(1465, runtime::MailSlotSend),
    BOUND(1466, SetDirty),
    BOUND(1467, OpenAndSelectDialogItem),
    BOUND(1468, EquationSetStatic),
    BOUND(1469, EquationGetStatic),
    BOUND(1470, isBlockSelected),
    BOUND(1471, runtime::stripLFs),
    BOUND(1472, startTimer),
    BOUND(1473, lastKeyPressed),
    BOUND(1474, stopTimer),
    BOUND(1475, PopupMenuArray),
    BOUND(1476, runtime::UseRandomizedSeed),
    BOUND(1477, runtime::ODBCCreateTable),
    BOUND(1478, runtime::ODBCInsertRow),
    BOUND(1479, FindBlock),
    BOUND(1480, FindNext),
    BOUND(1481, getPreference),
    BOUND(1482, runtime::StripPathIfLocal),
    BOUND(1483, runtime::IPCServerAsync),
    BOUND(1484, runtime::DLLCtoPString),
    BOUND(1485, MakeOptimizerBlock),
    BOUND(1486, runtime::ProofEncodeReset),
    BOUND(1487, runtime::ProofEncode),
    {1488, "plotNewBarPoint", nullptr, false},
    BOUND(1489, runtime::RandomGetModelSeedUsed),
    BOUND(1490, runtime::OLEPropertyPut),
    BOUND(1491, runtime::OLEPropertyGet),
    BOUND(1492, runtime::OpenURL),
    BOUND(1493, runtime::IPCRequestArray),
    BOUND(1494, DebuggerBreakpoint),
    BOUND(1495, GetWindowsHndl),
    BOUND(1496, SetBlockSimulationOrder),
    BOUND(1497, SetModelSimulationOrder),
    BOUND(1498, runtime::OLEDispatchInvoke),
    BOUND(1499, runtime::OLEDispatchPropertyPut),
    BOUND(1500, runtime::OLEDispatchPropertyGet),
    BOUND(1501, runtime::OLEDispatchGetNames),
    BOUND(1502, runtime::OLEDispatchResult),
    BOUND(1503, runtime::OLEGetHelpContext),
    BOUND(1504, runtime::OLEDispatchGetHelpContext),
    BOUND(1505, runtime::OLEAddRef),
    BOUND(1506, runtime::IPCPokeArray),
    BOUND(1507, runtime::queSetAlloc),
    BOUND(1508, runtime::GetDirectoryContents),
    BOUND(1509, runtime::OLEVariantResult),
    BOUND(1510, runtime::OLEVariantParam),
    BOUND(1511, runtime::FindMinimumWithThreshhold),
    BOUND(1512, runtime::ArrayDataMove),
    BOUND(1513, SetDataTableCornerLabel),
    BOUND(1514, SelectConnection),
    BOUND(1515, SetSelectedConnectionColor),
    BOUND(1516, SetConnectionColor),
    BOUND(1517, LocalToGlobal2),
    BOUND(1518, KorvanMaximize),
    BOUND(1519, KorvanMinimize),
    BOUND(1520, runtime::OLECreateObject),
    BOUND(1521, StringToStaticDuringRead),
    {1522, "RefreshPlotter", nullptr, false},
    BOUND(1523, DialogItemVisible),
    BOUND(1524, runtime::stringTrim),
    BOUND(1525, FindInHierarchy),
    BOUND(1526, GAInitializing),
    BOUND(1527, GAGetInfo),
    BOUND(1528, runtime::GetLibraryVersion),
    BOUND(1529, runtime::ODBCColumns2),
    BOUND(1530, runtime::OLEDispatchGetDoc),
    BOUND(1531, runtime::ODBCSetRowsType),
    BOUND(1532, runtime::ODBCExecuteArray),
    BOUND(1533, runtime::ODBCKeyword),
    BOUND(1534, runtime::OLEDispatchParam),
    BOUND(1535, GAMultisim),
    BOUND(1536, GAInitValue),
    BOUND(1563, GAGetInitValue),
    BOUND(1564, runtime::OLEDispatchGetFuncInfo),
    BOUND(1565, runtime::OLEGetFuncIndex),
    BOUND(1566, runtime::OLEDispatchGetFuncIndex),
    BOUND(1567, runtime::OLESetNamedParam),
    BOUND(1568, GetDTOffset),
};

#undef BOUND
#undef BOUND_AS

}  // namespace

// The span refers to the one constant table, so it stays valid for the whole run and costs no
// copy. It hands out the rows with a null function as well, which name slots that still lead to
// undefined; a caller has to test fn before using it. Rows written out by hand, such as the one
// for callEveryOne, state no argument bytes and leave that member at its default, so only rows
// made by the two macros carry a computed count.
std::span<const SlotBinding> SlotBindings() { return kSlotBindings; }

namespace {

// The negated gate exists as a function of its own because BindDirect takes its condition as a
// template argument, which has to be the address of a function. A function can also be asked anew,
// whereas a plain value would keep the state the gate had at start-up, and animation may be
// switched on later.
bool AnimationOff() { return !runtime::AnimationGateOpen(); }

// Where a block object keeps its global index (myBlockNumber is that less one).
uint16_t GlobalIndexOffset() {
    // Plain bytes with the size and alignment of a CBlock stand in for a block, so the layout can
    // be measured without running a constructor. They are static and stay untouched; only
    // addresses inside them are worked out. The alignment matters because the pointer made from
    // them below is typed as a CBlock.
    alignas(CBlock) static unsigned char probe[sizeof(CBlock)];
    const auto* block = reinterpret_cast<const CBlock*>(probe);
    // The index is a member of the base class, and a base need not begin where the derived object
    // begins. The static_cast applies whatever shift the compiler chose, where a reinterpret_cast
    // would keep the address and lose that shift. The pointer is const and serves for address
    // arithmetic alone.
    const auto* object = static_cast<const CWorkShtObj*>(block);   // no object is read
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    const size_t field = offsetof(CWorkShtObj, globalIndex);
#pragma GCC diagnostic pop
    // Two distances are added: from the start of the block to its CWorkShtObj part, and from there
    // to the field. With the part at 8 and the field at 20, say, the result would be 28. Since
    // both come from the compiler, a member added before the field moves the result along without
    // a change here. The cast to 16 bits requires the sum to stay below 65536.
    return static_cast<uint16_t>(reinterpret_cast<const unsigned char*>(object) - probe + field);
}

// Direct forms for translated code (intrinsics): the small numeric functions block code calls
// every step, and the animation functions while animation is off, when they do nothing and
// what they cost is only the way there.
void BindDirectForms() {
    using machine::BindDirect;
    // A binding is tied to the function's address, given as a template argument, and not to a slot
    // number. It comes in addition to the function's row in kSlotBindings and does not replace it:
    // the slot still needs its own target, which BindJumpTables sets. The bindings from here to
    // myBlockNumber have no condition, so their direct form is not tied to the animation gate.
    BindDirect<&runtime::acosExtended>();
    BindDirect<&runtime::asinExtended>();
    BindDirect<&runtime::atanExtended>();
    BindDirect<&runtime::atan2Extended>();
    BindDirect<&runtime::ceilExtended>();
    BindDirect<&runtime::cosExtended>();
    BindDirect<&runtime::coshExtended>();
    BindDirect<&runtime::expExtended>();
    // Function and row have to name the same thing for both ways to agree. Slot 21 registers
    // runtime::realAbs, and this line binds exactly that function; if the row were pointed at
    // another function, this line would have to follow, or the slot and the direct form would run
    // different code.
    BindDirect<&runtime::realAbs>();
    BindDirect<&runtime::floorExtended>();
    BindDirect<&runtime::realMod>();
    // Slot 25 is called labs but runs labs32, and the binding goes by the function, so labs32 is
    // the name needed here. It computes the magnitude through unsigned arithmetic, where wrapping
    // is defined: for -5 the subtraction 0 - 4294967291 gives 5, and for -2147483648 it gives the
    // same bit pattern again instead of overflowing.
    BindDirect<&labs32>();
    BindDirect<&runtime::logExtended>();
    BindDirect<&runtime::log10Extended>();
    BindDirect<&runtime::sinExtended>();
    BindDirect<&runtime::sinhExtended>();
    BindDirect<&runtime::sqrtExtended>();
    BindDirect<&runtime::tanExtended>();
    BindDirect<&runtime::tanhExtended>();
    // The three integration functions get direct forms together, but only the Euler and trapezoid
    // ones are given a step rule below. Initializing is therefore still a call, while the steps
    // themselves may be made without one.
    BindDirect<&runtime::integrateInit>();
    BindDirect<&runtime::integrateEuler>();
    BindDirect<&runtime::integrateTrap>();
    // Translated code makes their steps itself where it compiles their calls in place.
    machine::BindStepRule<&runtime::integrateEuler>(machine::StepRule::Euler, runtime::kIntegratorStateBytes);
    // Both rules are given the same state size, so the two functions have to keep to a state of
    // kIntegratorStateBytes. Because translated code can take a step without entering
    // integrateEuler or integrateTrap, a change to the arithmetic or the state layout of either
    // function must be made in the matching step rule too; otherwise results would depend on how a
    // call happened to be compiled.
    machine::BindStepRule<&runtime::integrateTrap>(machine::StepRule::Trapezoid, runtime::kIntegratorStateBytes);
    // Of the random functions in the table only this one gets a direct form. The others, such as
    // gaussian, randomReal and myRandom, are reached through their slots alone, so a new binding
    // for one of them belongs here next to its row and not in place of it.
    BindDirect<&runtime::RandomCalculate>();
    BindDirect<&runtime::myInt>();
    BindDirect<&runtime::max2>();
    BindDirect<&runtime::min2>();
    // myPow, mNoValue and myBlockNumber are declared outside the runtime namespace, so they are
    // named without a prefix here just as in their rows.
    BindDirect<&myPow>();
    // The missing-value test is bound twice. This direct form serves the calls that are still made
    // as calls, and the binding that follows serves those compiled in place. Both have to give the
    // same answer for the same real, so a change to what mNoValue accepts concerns the in-place
    // test as well.
    BindDirect<&mNoValue>();
    // Translated code tests the real itself where it compiles the call in place.
    machine::BindNoValueTest<&mNoValue>();
    // This direct form is joined at the end of the function by a read in place, which needs no
    // call. The number is the block's global index less one, so a block whose stored index is 7
    // answers 6 either way.
    BindDirect<&myBlockNumber>();
    // From here on the second template argument limits the direct form to the time when
    // AnimationOff holds. Once the gate opens, the functions have real drawing to do and are
    // reached the ordinary way. A further animation function bound here needs the same condition,
    // since without it the binding would not depend on the gate at all.
    BindDirect<&runtime::animationRectangle, &AnimationOff>();
    BindDirect<&runtime::animationRndRectangle, &AnimationOff>();
    BindDirect<&runtime::animationOval, &AnimationOff>();
    BindDirect<&runtime::animationText, &AnimationOff>();
    BindDirect<&runtime::animationTextTransparent, &AnimationOff>();
    BindDirect<&runtime::animationTextAlign, &AnimationOff>();
    BindDirect<&runtime::animationLevel, &AnimationOff>();
    BindDirect<&runtime::animationShow, &AnimationOff>();
    BindDirect<&runtime::animationHide, &AnimationOff>();
    BindDirect<&runtime::animationColor, &AnimationOff>();
    BindDirect<&runtime::animationMoveTo, &AnimationOff>();
    BindDirect<&runtime::animationStretchTo, &AnimationOff>();
    // The four getters stand under the same condition although they return something. Nothing
    // special is needed at this point, because the direct form still runs the function and takes
    // its result; the difference shows further down, where leaving out the call means that a
    // result has to be supplied.
    BindDirect<&runtime::animationGetLeft, &AnimationOff>();
    BindDirect<&runtime::animationGetTop, &AnimationOff>();
    BindDirect<&runtime::animationGetWidth, &AnimationOff>();
    BindDirect<&runtime::animationGetHeight, &AnimationOff>();
    // Functions such as animationObjectExists, AnimationPicture, AnimationMovie and
    // AnimationMovieFinish have rows in the table but appear neither in this list nor in the one
    // for skipped calls. They are reached through their slots whether the gate is open or closed,
    // so block code still gets their own answer and effect while animation is off.
    BindDirect<&runtime::AnimationPixelRect, &AnimationOff>();
    BindDirect<&runtime::AnimationPixelSet, &AnimationOff>();
    // The nineteen functions bound with AnimationOff are the same nineteen that get a skip binding
    // below, though in another order. Adding one to the first list and not the second leaves its
    // calls in place; adding it to the second also requires that it does nothing while the gate is
    // closed.
    BindDirect<&runtime::AnimationBlockToBlock, &AnimationOff>();
    // Those without a result make no call at all while both flags that open the animation
    // gate are clear (with their address arguments checked as the ordinary way checks them).
    const auto* run = &globals.ANIMATIONON;
    // The flags are handed over by address, so their values at the time of a call can be tested
    // and not the ones they had when the bindings were made. Both variables must therefore stay
    // where they are for the whole run. The static_cast converts nothing: it compiles only while
    // gAnimationOn is a byte of type uint8_t, so a change of its type is caught here.
    const auto* program = static_cast<const uint8_t*>(&gAnimationOn);
    using machine::BindSkipWhileClear;
    // A skip needs both flags to be zero. With the run flag at 0 and the other at 1 the call is
    // still made, and the function decides for itself. The pair has to cover everything that opens
    // AnimationGateOpen: if the gate gained a third way to open, calls would be left out although
    // animation was on.
    BindSkipWhileClear<&runtime::animationRectangle>(run, program);
    BindSkipWhileClear<&runtime::animationRndRectangle>(run, program);
    BindSkipWhileClear<&runtime::animationOval>(run, program);
    BindSkipWhileClear<&runtime::animationTextAlign>(run, program);
    BindSkipWhileClear<&runtime::animationLevel>(run, program);
    BindSkipWhileClear<&runtime::animationShow>(run, program);
    // Leaving out the call is only right for functions that have no effect while the gate is
    // closed. If one of them came to record something even then, such as a state to show later,
    // its line here and its condition above would have to go, or the record would silently be
    // missing.
    BindSkipWhileClear<&runtime::animationHide>(run, program);
    BindSkipWhileClear<&runtime::animationColor>(run, program);
    BindSkipWhileClear<&runtime::animationMoveTo>(run, program);
    BindSkipWhileClear<&runtime::animationStretchTo>(run, program);
    BindSkipWhileClear<&runtime::AnimationPixelSet>(run, program);
    // This function works with two blocks and not with one object, yet it follows the same rule as
    // the drawing calls: no result is expected from it, so two flag addresses are enough and no
    // third argument is given.
    BindSkipWhileClear<&runtime::AnimationBlockToBlock>(run, program);
    // The text functions carry address arguments, and skipping the call does not skip the checks
    // on those. A block that passes a bad address thus meets the same error with animation off as
    // with it on, which keeps its behaviour from depending on the flags.
    BindSkipWhileClear<&runtime::animationText>(run, program);
    BindSkipWhileClear<&runtime::animationTextTransparent>(run, program);
    BindSkipWhileClear<&runtime::AnimationPixelRect>(run, program);
    // Those with a result give 0 then.
    BindSkipWhileClear<&runtime::animationGetLeft>(run, program, 0);
    // The last argument is the value the calling block receives in place of a result. It has to
    // equal what the function itself returns while the gate is closed, because the same call may
    // be skipped in one place and run through its direct form in another; if that value changes,
    // all four getters need the new one here.
    BindSkipWhileClear<&runtime::animationGetTop>(run, program, 0);
    BindSkipWhileClear<&runtime::animationGetWidth>(run, program, 0);
    // An object's height thus reads as 0 with animation off, as do its width, left and top. Block
    // code that divides by such a size or compares positions sees these zeros and not the last
    // values drawn.
    BindSkipWhileClear<&runtime::animationGetHeight>(run, program, 0);
    // The caller's block number is read where the block context names its block.
    machine::BindReadInPlace<&myBlockNumber>({kContextBlockAt, GlobalIndexOffset(), -1, -1});
}

}  // namespace

// Connects the numbers stored in block code with the host functions that run them, and has to be
// called before any block code runs through the tables. It works from the general to the
// particular: first the direct forms, then one common target for every slot, then the real targets
// of the bound rows, and last the hook for dynamic arrays. Each call registers all bound functions
// afresh, so once at start-up is enough.
void BindJumpTables() {
    // The direct forms do not depend on the slot targets set below: they are keyed by function,
    // while the loops work by slot number. Neither replaces the other, and a function bound in
    // only one of the two places is still reachable through that one.
    BindDirectForms();
    // The address is fetched once and shared, so all slots without a function lead to the very
    // same place and need no entry of their own.
    const uint32_t none = UndefinedAddress();
    // The bound is inclusive, so 2181 is tried as well. The numbers of the jump tables are not
    // continuous, and IsSlot sorts out those that fall between them; setting a target for such a
    // number would address an entry that does not exist. A table reaching beyond 2181 would need a
    // higher bound here, or its slots would be left without a target.
    for (int slot = 0; slot <= 2181; ++slot) {
        // Filling every slot first means that no row is needed for an unused number. Slot 66, for
        // one, is not listed in kSlotBindings, and the second loop never touches it, so whatever
        // is set here is what it keeps.
        if (IsSlot(slot)) SetSlotTarget(slot, none);
    }
    // This loop has to come after the one that fills the slots, since it overwrites the common
    // target; in the other order every bound function would be wiped out again. If two rows gave
    // the same slot, the later row would be the last one set.
    for (const SlotBinding& b : kSlotBindings) {
        // Rows with a null function are passed over and keep the common target, as slot 0,
        // showPlot, does. For the others the registered call's address becomes the target. Some
        // functions stand in two rows, such as fileWrite in 93 and 1214, and are registered once
        // for each. The flag for changing control flow is true for callEveryOne alone. The
        // argument bytes are not passed on here; they remain available through SlotBindings.
        if (b.fn) SetSlotTarget(b.slot, machine::RegisterHostCall(b.fn, b.name, b.controlsFlow));
    }
    // A disposed block takes the aliases of its dynamic arrays along.
    runtime::InstallBlockArrays();
}
