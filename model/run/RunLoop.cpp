// model/run/RunLoop.cpp
#include "model/run/RunLoop.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "framework/core/Failure.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/PrefetchBlock.h"
#include "model/blocks/ResolvedBlockCall.h"
#include "model/blocks/TypedValues.h"
#include "model/blocktypes/CVocab.h"
#include "model/libraries/CLibrary.h"
#include "model/blocks/DebuggerEntry.h"
#include "model/blocks/RunStop.h"
#include "model/worksheet/CNetList.h"
#include "blockcall/BlockMessages.h"
#include "model/blocktypes/RunFlags.h"
#include "model/run/ProfileFile.h"
#include "model/run/ReportTrace.h"
#include "model/run/ContextOrder.h"
#include "model/run/OrderItems.h"
#include "model/run/ResolvedCalls.h"
#include "model/run/RunStatus.h"
#include "model/run/CTimeWindow.h"
#include "model/run/SimOrder.h"
#include "model/run/StepSizeRule.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "blockcall/GlobalsRecord.h"
#include "model/blocks/AbortPoll.h"
#include "model/globalarrays/KvDBReset.h"
#include "model/globalarrays/KvDB.h"
#include "blockcall/random/RandomGenerator.h"
#include "machine/Machine.h"
#include "shell/ErrorAlert.h"
#include "shell/ErrorState.h"
#include "shell/Preferences.h"
#include "toolbox/sound/Sound.h"
#include "toolbox/events/Events.h"
#include "toolbox/memory/Arena.h"

Boolean gStructWindows = false;
Boolean gShowSimulateMsgs = false;
Boolean gForceUnload = true;
Boolean gResolvedBlockCalls = true;   // ResolvedCalls.h
int16_t gRunAlerts[16];

namespace {

constexpr int16_t kAbortCountdownStart = 127;
constexpr uint8_t kRunSoundBit = 0x08;   // "runSound", bit 3 of the first preferences byte
constexpr int16_t kWorksheetVersion = 2805;

// Status texts of list 500 shown while a run starts and ends.
constexpr int16_t kStatusStarting = 15;
constexpr int16_t kStatusCheckData = 16;
constexpr int16_t kStatusStepSize = 17;
constexpr int16_t kStatusInitSim = 18;
constexpr int16_t kStatusFinishing = 53;

Boolean sSaveShowBlockMessages = false;
int32_t sRunSeedUsed = 0;   // RunSeedUsed
constexpr int16_t kErrBlockTypeWithoutCode = 184;
// The block type whose missing code stopped the last load of the blocks' code.
CVocab* sNoCodeBlockType = nullptr;

// A run refused for a block type without code names it and its library, and says what
// makes the code.
void TellNoCode(CVocab* vocab) {
    Str255 text;
    text[0] = 0;
    auto append = [&text](const unsigned char* from, size_t n) {
        n = std::min<size_t>(n, 255u - text[0]);
        std::memcpy(text + 1 + text[0], from, n);
        text[0] = static_cast<unsigned char>(text[0] + n);
    };
    if (vocab != nullptr) {
        append(vocab->vocabName + 1, vocab->vocabName[0]);
        if (vocab->itsLibrary != nullptr) {
            append(reinterpret_cast<const unsigned char*>(" ("), 2);
            append(vocab->itsLibrary->fileName + 1, vocab->itsLibrary->fileName[0]);
            append(reinterpret_cast<const unsigned char*>(")"), 1);
        }
    }
    error(kErrBlockTypeWithoutCode, text, false);
}
Boolean sAborted = false;
// The model whose run this is and how deep its debugger call stack was as the run began
// (not empty where a run starts while code waits in the debugger): a failure that ends a
// phase cuts it back there, the block calls it unwound having had no end of their own.
CWorkSht* sDebuggedModel = nullptr;
int32_t sDebuggerDepth = 0;

// A run's model and depth for as long as it lasts: a run started by an event that a stop's
// wait serves gives the outer run's back when it ends, however it ends.
class DebuggedRunScope {
public:
    explicit DebuggedRunScope(CWorkSht* model) : outerModel_(sDebuggedModel), outerDepth_(sDebuggerDepth) {
        sDebuggedModel = model;
        sDebuggerDepth = DebuggerStackDepth(model);
    }
    ~DebuggedRunScope() {
        sDebuggedModel = outerModel_;
        sDebuggerDepth = outerDepth_;
    }
    DebuggedRunScope(const DebuggedRunScope&) = delete;
    DebuggedRunScope& operator=(const DebuggedRunScope&) = delete;

private:
    CWorkSht* outerModel_;
    int32_t outerDepth_;
};

}  // namespace

void RunAlert(int16_t error) {
    for (int i = 0; i < 15; ++i) {
        if (gRunAlerts[i] == 0) {
            gRunAlerts[i] = error;
            return;
        }
    }
}

namespace {

// How many blocks ahead a pass over the blocks asks for the fields a message call reads.
constexpr int32_t kMessageAhead = 8;
// How many ahead a pass that does little with each block (a field or two, a call that returns
// at once) asks for its lines: a line from memory takes the time of many such blocks.
constexpr int32_t kLightAhead = 24;

// What a pass over a worksheet's `count` objects that loads, releases or cleans the blocks'
// code and data asks for ahead (BlockDataAhead::Ahead at each slot).
inline auto LoadAhead(CKorvanArray* objects, int32_t count) {
    return BlockDataAhead(
            [objects, count](int32_t k) { return k < count ? static_cast<CWorkShtObj*>(objects->Slot(k)) : nullptr; },
            &PrefetchBlockForLoad);
}

// In the pass over a large model's nets, at net i (from 1): a net's wires lie two dependent
// lines past it (its data handle's master pointer, then the records), so each is asked for
// in its own stage, nearer than the one before, which by then brought the line it reads.
inline void PrefetchNetAhead(CKorvanArray* nets, int32_t i, int32_t count) {
    constexpr int32_t kNetAhead = 12, kHandleAhead = 6, kWiresAhead = 3;
    const auto netAt = [nets](int32_t k) { return static_cast<const CNetList*>(nets->Slot(k - 1)); };
    if (i + kNetAhead <= count)
        if (const CNetList* net = netAt(i + kNetAhead)) {
            __builtin_prefetch(net);
            __builtin_prefetch(&net->data);
        }
    if (i + kHandleAhead <= count)
        if (const CNetList* net = netAt(i + kHandleAhead); net != nullptr && net->data != nullptr)
            __builtin_prefetch(net->data);
    if (i + kWiresAhead <= count)
        if (const CNetList* net = netAt(i + kWiresAhead); net != nullptr && net->data != nullptr && *net->data != nullptr)
            __builtin_prefetch(*net->data);
}

// In the pass that ends a run's reports and plots: the class, the report mark it clears and
// the plotters it ends.
inline void PrefetchBlockForEnd(const CWorkShtObj* obj) {
    if (obj == nullptr) return;
    __builtin_prefetch(obj);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    const char* const at = reinterpret_cast<const char*>(obj);
    __builtin_prefetch(at + offsetof(CBlock, reportSent), 1);
    __builtin_prefetch(at + offsetof(CBlock, plotters));
    __builtin_prefetch(at + offsetof(CBlock, plotters) + sizeof CBlock::plotters - 1);
#pragma GCC diagnostic pop
}

// In the pass that applies the blocks' sensitivity settings: the class, and the field that
// tells a block without settings (most blocks) at once.
inline void PrefetchBlockForSensitivity(const CWorkShtObj* obj) {
    if (obj == nullptr) return;
    __builtin_prefetch(obj);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    __builtin_prefetch(reinterpret_cast<const char*>(obj) + offsetof(CBlock, sensitivity));
#pragma GCC diagnostic pop
}

// The run's first steps each read the clock as they begin: the time-left estimate counts
// from the last of them.
constexpr int32_t kStepsReadingTheClock = 3;

// What the step loop does between two steps, where none of it runs host code: the status's
// count of steps (not due, the clock not read), the time advanced and the next step begun,
// with no trace line to write. False, nothing done, where the loop must do it itself
// (ResolvedCalls::BetweenSteps).
bool StepInLine(void* clock) {
    auto& status = *static_cast<StatusClock*>(clock);
    if (!status.QuietNext() || gReportTraceSettings.traceOn) return false;
    const int64_t next = int64_t{globals.CURRENTSTEP} + 1;
    if (next < kStepsReadingTheClock || next >= globals.NUMSTEPS) return false;
    status.Due();
    globals.CURRENTTIME += globals.DELTATIME;
    globals.CURRENTSTEP = static_cast<int32_t>(next);
    globals.runWord0 = globals.runWord1 = 0;
    return true;
}

// A run's seed from the clock: the tick count, which runs from the system's start, so
// that each start of the program seeds afresh. A run that would begin in the tick of the
// run before waits for the next: every run gets a stream of its own, and no seed runs
// ahead of the clock into those a later start of the program will take.
int32_t ClockSeed() {
    static uint32_t last = 0;
    uint32_t seed = TickCount() & 0x7FFFFFFFu;
    if (seed == last) {
        Delay(1, nullptr);
        seed = TickCount() & 0x7FFFFFFFu;
    }
    if (seed == 0) seed = 1;   // 0 would ask the clock again at the first draw
    last = seed;
    return static_cast<int32_t>(seed);
}

// The blocks of the order, fetched once per run so that the step loop allocates nothing.
struct Order {
    CList* list;
    int32_t count;
    CWorkShtObj* At(int32_t i) const { return OrderItem(list, i); }
};

// In a pass over the order, at position i.
inline void PrefetchAhead(const Order& order, int32_t i) {
    if (i + kMessageAhead <= order.count) PrefetchBlockForMessage(order.At(i + kMessageAhead));
}

// A plain library block whose call now takes the resolved way, as a step's does: its class
// adds nothing to CallMod, and nothing that the way leaves out is on.
inline CBlock* ResolvedBlock(CWorkShtObj* obj) {
    if (!gResolvedBlockCalls || obj->KorvanGetClassInfo() != &CBlock::classCBlock || GeneralPathNeeded())
        return nullptr;
    return static_cast<CBlock*>(obj);
}

// Sends one phase message to each block in order; a failure passes on with `current`
// naming the block. The pass's entries into block code share what the machine makes ready
// for them.
void SendPhase(const Order& order, int16_t message, CWorkShtObj** current, bool updateTables) {
    const BlockCallWords words = BlockCallWords::Now();
    machine::EntryStretch entries;
    for (int32_t i = 1; i <= order.count; ++i) {
        PrefetchAhead(order, i);
        CWorkShtObj* obj = order.At(i);
        *current = obj;
        if (obj == nullptr) continue;
        if (CBlock* block = ResolvedBlock(obj))
            CallPhaseResolved(block, message, words, entries);
        else
            obj->CallMod(message, true, true);
        if (updateTables) obj->UpdateAllTables();
    }
}

// What every phase handler does before its own alert: the phase ends and the block's
// call is over. The program's silent abort becomes the plain silent failure.
void PhaseFailed(bool setAborted) {
    CutDebuggerStackAfterFailure(sDebuggedModel, sDebuggerDepth);
    gSimulationPhase = kPhaseNone;
    if (setAborted) sAborted = true;
    gInBlock = false;
    if (gLastError == kSilentAbort) gLastError = kSilentCancel;
}

void AlertFor(int16_t error, CWorkShtObj* block) {
    if (gLastError != kSilentCancel) RunAlert(error);
    if (member(block, CBlock)) gAbortedBlock = static_cast<CBlock*>(block);
}

void SimUnload(CWorkSht* ws) {
    if (gShowSimulateMsgs) gShowBlockMessages = sSaveShowBlockMessages;
    gSimulateMsgsPhase = false;
    gSimulation = false;
    gInBlock = false;
    gInAbort = false;
    gSimPause = false;
    gSimStepMode = false;
    gAnimationOn = gMovieOn = true;
    globals.runWord0 = globals.runWord1 = 0;
    UnloadMods(ws, gForceUnload);
    gForceUnload = true;
    CloseTimeWindow();
    // Show the user the block that failed.
    if (gAbortedBlock != nullptr) {
        gAbortedBlock->SelectAndScrollTo(true, true);
        gAbortedBlock = nullptr;
    }
}

void OneRun(CWorkSht* ws, RunSetupValues& setup, const Order& order) {
    CWorkShtObj* current = nullptr;
    const DebuggedRunScope debugged(gActiveModelWorkSht);
    gAlreadyPaused = false;
    gEmulationOptimize = false;
    WriteRunHeaders();
    gSimulateMsgsPhase = false;
    globals.CURRENTTIME = globals.STARTTIME;
    globals.CURRENTSTEP = 0;
    if (timeWindow != nullptr) {
        timeWindow->SetNumSteps(0);
        timeWindow->SetSimNumber(globals.CURRENTSIM);
        timeWindow->EnablePauseButton();
    }
    gCurrentTimeStr[0] = 0;
    std::memcpy(gTimeLeftStr, gWaitStr, gWaitStr[0] + 1u);
    if (timeWindow != nullptr) timeWindow->SetTimeText(gTimeLeftStr, gCurrentTimeStr);
    gAbortedBlock = nullptr;
    if (gShowBlockMessages) {
        if (!gShowSimulateMsgs) gSimStepMode = true;
        else gShowBlockMessages = false;
    }
    sAborted = false;
    globals.runWord0 = globals.runWord1 = 0;
    ShowRunStatus(kStatusCheckData);
    BlockDataAhead cleanAhead([&order](int32_t k) { return k <= order.count ? order.At(k) : nullptr; },
                              &PrefetchBlockForLoad);
    for (int32_t i = 1; i <= order.count; ++i) {
        cleanAhead.Ahead(i);
        if (CWorkShtObj* obj = order.At(i)) obj->CleanMod();
    }
    SetNodeValues(ws, true, 0.0, true, 1.0);

    TRY {
        if (!setup.sensitivityOff && ws->globalBlocks != nullptr) {
            const int32_t count = ws->globalBlocks->GetNumItems();
            for (int32_t i = 0; i < count; ++i) {
                if (i + kLightAhead < count)
                    PrefetchBlockForSensitivity(static_cast<CWorkShtObj*>(ws->globalBlocks->Slot(i + kLightAhead)));
                if (auto* obj = static_cast<CWorkShtObj*>(ws->globalBlocks->Slot(i))) obj->checkSensitivity();
            }
        }
        gSimulationPhase = kPhaseCheckData;
        const int32_t seed = (globals.RANDOMSEED != 0 ? globals.RANDOMSEED : ClockSeed()) & 0x7FFFFFFF;
        setup.lastSeed = seed;
        sRunSeedUsed = seed;
        runtime::SetRandomState(static_cast<uint32_t>(seed));
        SendPhase(order, CHECKDATA, &current, true);
    } CATCH {
        PhaseFailed(true);
        AlertFor(kRunErrCheckData, current);
    } ENDTRY
    SetNodeValues(ws, true, 0.0, true, 0.0);
    ShowRunStatus(kStatusStepSize);

    int32_t stepsBefore = globals.NUMSTEPS;
    double proposal = setup.deltaTime;
    TRY {
        globals.DELTATIME = setup.deltaTime;
        gSimulationPhase = kPhaseStepSize;
        const BlockCallWords words = BlockCallWords::Now();
        machine::EntryStretch entries;
        for (int32_t i = 1; i <= order.count; ++i) {
            PrefetchAhead(order, i);
            current = order.At(i);
            if (current == nullptr) continue;
            globals.DELTATIME = setup.deltaTime;
            if (CBlock* block = ResolvedBlock(current))
                StepSizeResolved(block, setup.deltaTime, &proposal, words, entries);
            else
                current->DoStepSizeMsg(setup.deltaTime, &proposal);
            globals.NUMSTEPS = stepsBefore;   // a block's change of the count is undone
        }
    } CATCH {
        PhaseFailed(true);
        AlertFor(kRunErrStepSize, current);
    } ENDTRY
    StepSize rule = ApplyStepSizeRule(globals.SIMMODE, setup.deltaTime, proposal, globals.STARTTIME,
                                      globals.ENDTIME, stepsBefore);
    globals.DELTATIME = rule.deltaTime;
    globals.NUMSTEPS = rule.numSteps;
    ShowRunStatus(kStatusInitSim);

    TRY {
        gSimulationPhase = kPhaseInitSim;
        InitKvDBs(ActiveKvDB(), globals.CURRENTSIM);   // the model's global arrays, as each asks
        SendPhase(order, INITSIM, &current, true);
    } CATCH {
        PhaseFailed(true);
        AlertFor(kRunErrInitSim, current);
    } ENDTRY

    // Steps shows the run's count once INITSIM has settled it.
    if (timeWindow != nullptr) timeWindow->SetNumSteps(globals.NUMSTEPS);
    globals.CURRENTTIME = globals.STARTTIME;
    myAbort();
    StatusClock status(TickCount());
    if (gShowSimulateMsgs) {
        gShowBlockMessages = sSaveShowBlockMessages;
        if (gShowBlockMessages) gSimStepMode = true;
    }
    gAnimationOn = gMovieOn = false;

    ResolvedCalls resolved;
    // One handler for all the steps rather than one entered and left per step; `inStep`
    // tells a failure of a step's messages from one of the status between steps.
    bool inStep = false;
    TRY {
        gSimulationPhase = kPhaseSteps;
        for (globals.CURRENTSTEP = 0; globals.CURRENTSTEP < globals.NUMSTEPS; ++globals.CURRENTSTEP) {
            if (globals.CURRENTSTEP < kStepsReadingTheClock) {
                startTicks = TickCount();
                status = StatusClock(startTicks);
            }
            globals.runWord0 = globals.runWord1 = 0;
            inStep = true;
            if (globals.CURRENTSTEP != 0) WriteTraceStep();
            gSimulateMsgsPhase = true;
            if (gResolvedBlockCalls) {
                resolved.SendSimulate(order.list, order.count, &current, {&StepInLine, &status});
            } else {
                for (int32_t i = 1; i <= order.count; ++i) {
                    current = order.At(i);
                    if (current != nullptr) current->CallMod(SIMULATE, true, true);
                }
            }
            gSimulateMsgsPhase = false;
            inStep = false;
            if (status.Due()) UpdateSimulationStatusBar();
            globals.CURRENTTIME += globals.DELTATIME;
        }
    } CATCH {
        if (inStep) {
            PhaseFailed(true);
            gSimulateMsgsPhase = false;
        }
        NO_PROPAGATE;   // a failed step ends the steps quietly
    } ENDTRY

    if (gUseProfile && profile != nullptr) ProfileWrite(ws);
    gAnimationOn = gMovieOn = true;
    sSaveShowBlockMessages = gShowBlockMessages;
    if (gShowSimulateMsgs) gShowBlockMessages = false;
    if (sAborted) CallMods(ws, setup.simOrder, ABORTSIM, false, &current, true);
    ShowRunStatus(kStatusFinishing);

    TRY {
        sAborted = false;
        gSimulationPhase = kPhaseFinalCalc;
        gSimulateMsgsPhase = true;
        SendPhase(order, FINALCALC, &current, false);
        gSimulateMsgsPhase = false;
        for (int32_t i = 1; i <= order.count; ++i) {
            if (i + kLightAhead <= order.count) PrefetchBlockForTables(order.At(i + kLightAhead));
            if (CWorkShtObj* obj = order.At(i)) obj->UpdateAllTables();
        }
        // Every block may be reported again in this run's BLOCKREPORT phase, and its
        // plots are ended.
        const int32_t blocks = ws->globalBlocks != nullptr ? ws->globalBlocks->GetNumItems() : 0;
        for (int32_t i = 0; i < blocks; ++i) {
            if (i + kLightAhead < blocks)
                PrefetchBlockForEnd(static_cast<CWorkShtObj*>(ws->globalBlocks->Slot(i + kLightAhead)));
            if (auto* obj = static_cast<CWorkShtObj*>(ws->globalBlocks->Slot(i)); member(obj, CBlock)) {
                static_cast<CBlock*>(obj)->reportSent = 0;
                static_cast<CBlock*>(obj)->FinishPlots();
            }
        }
    } CATCH {
        PhaseFailed(false);
        gSimulateMsgsPhase = false;
        AlertFor(kRunErrFinalCalc, current);
        NO_PROPAGATE;
    } ENDTRY
    TRY {
        sAborted = false;
        gSimulationPhase = kPhaseBlockReport;
        SendReports(ws, &current);
    } CATCH {
        PhaseFailed(false);
        AlertFor(kRunErrBlockReport, current);
        NO_PROPAGATE;
    } ENDTRY
    TRY {
        sAborted = false;
        gSimulationPhase = kPhaseEndSim;
        SendPhase(order, ENDSIM, &current, false);
    } CATCH {
        PhaseFailed(false);
        AlertFor(kRunErrFinalCalc, current);
        NO_PROPAGATE;
    } ENDTRY
    ++globals.CURRENTSIM;
    ++globals.CURRENTSENSE;
}

}  // namespace

int16_t LoadMods(CWorkSht* ws, int16_t value) {
    if (ws->objects == nullptr) return 0;
    // Loading a block adds and removes no object of the worksheet.
    const int32_t count = ws->objects->GetNumItems();
    auto ahead = LoadAhead(ws->objects, count);
    for (int32_t i = 0; i < count; ++i) {
        ahead.Ahead(i);
        auto* obj = static_cast<CWorkShtObj*>(ws->objects->Slot(i));
        if (obj == nullptr) continue;
        if (int16_t result = obj->LoadMod(value)) {
            // The innermost block is named: a hierarchical block fails through its contents.
            if (result == 1 && sNoCodeBlockType == nullptr && member(obj, CBlock))
                sNoCodeBlockType = static_cast<CBlock*>(obj)->itsVocab;
            return result;
        }
    }
    return 0;
}

void UnloadMods(CWorkSht* ws, Boolean force) {
    if (ws->objects == nullptr) return;
    const int32_t count = ws->objects->GetNumItems();
    auto ahead = LoadAhead(ws->objects, count);
    for (int32_t i = 0; i < count; ++i) {
        ahead.Ahead(i);
        if (auto* obj = static_cast<CWorkShtObj*>(ws->objects->Slot(i))) obj->UnloadMod(force);
    }
}

void CleanMods(CWorkSht* ws) {
    if (ws->objects == nullptr) return;
    const int32_t count = ws->objects->GetNumItems();
    auto ahead = LoadAhead(ws->objects, count);
    for (int32_t i = 0; i < count; ++i) {
        ahead.Ahead(i);
        if (auto* obj = static_cast<CWorkShtObj*>(ws->objects->Slot(i))) obj->CleanMod();
    }
}

void SetNodeValues(CWorkSht* ws, Boolean setAll, double value, Boolean setConnected, double connectedValue) {
    if (ws->IsTopLevel()) {
        // Every slot up to the capacity, in one pass: the store is one array (ValueSlot).
        const int32_t capacity = ws->ValueCapacity();
        if (capacity > 0) std::fill_n(ws->ValueSlot(0), capacity, value);
    }
    if (connectedValue != value && ws->nets != nullptr) {
        const int32_t nets = ws->nets->GetNumItems();
        for (int32_t i = 1; i <= nets; ++i) {
            PrefetchNetAhead(ws->nets, i, nets);
            auto* net = static_cast<CNetList*>(ws->nets->Slot(i - 1));
            if (net == nullptr) continue;
            if (net->storageIndex < 0) net->storageIndex = -net->storageIndex;
            if (!net->optimised) net->OptimizeNetList();
            int inputs = 0;
            for (int32_t w = 1; w <= net->GetNumItems() && inputs < 2; ++w) {
                const NetRec2* r = net->WireAt(w);
                using namespace netflag;
                if ((r->flags & kAEntered) && (r->flags & kABlock) && !(r->flags & kAOutput)) ++inputs;
                if (inputs < 2 && (r->flags & kBEntered) && (r->flags & kBBlock) && !(r->flags & kBOutput)) ++inputs;
            }
            if (setConnected && ((net->GetNodeInOut() && inputs >= 1) || inputs >= 2))
                if (double* v = ws->ValueSlot(net->storageIndex)) *v = connectedValue;
        }
    }
    if (ws->objects == nullptr) return;
    // One value for all: the fill above set every slot of the model, a hierarchical block's
    // worksheet sharing the top level's store, and its nets would be passed over alike.
    if (connectedValue == value && ws->IsTopLevel()) return;
    // Only a hierarchical block has values of its own to set: of the others the call reads
    // the class alone, and that is all that is asked for ahead (the lines a message call
    // reads would be fetched for nothing).
    const int32_t count = ws->objects->GetNumItems();
    for (int32_t i = 0; i < count; ++i) {
        if (i + kLightAhead < count) __builtin_prefetch(ws->objects->Slot(i + kLightAhead));
        if (auto* obj = static_cast<CWorkShtObj*>(ws->objects->Slot(i)))
            obj->SetNodeValues(setAll, value, setConnected, connectedValue);
    }
}

int32_t RunSeedUsed() { return sRunSeedUsed; }

Boolean RunSimulation(CWorkSht* ws, RunSetupValues& setup) {
    std::memset(gRunAlerts, 0, sizeof gRunAlerts);
    ClearRunStopped();
    ResetDebuggerForRun();
    // A damaged setting would divide by zero in the speed buttons.
    gAnimationPixelsPerDraw = setup.animationStep < 1 ? 1 : setup.animationStep > kMaxPixelsPerDraw ? kMaxPixelsPerDraw
                                                                                            : setup.animationStep;
    gInAbort = false;
    ws->conMsgSimulation = 1;
    globals.abortCountdown = kAbortCountdownStart;
    if (ws->globalBlocks == nullptr || ws->globalBlocks->GetNumItems() == 0) return false;
    ReportTraceOpen();
    if (gUseProfile) ProfileStart(ws->globalBlocks->GetNumItems());
    // Refusals close what was just opened.
    if (gStructWindows) {
        RunAlert(kRunErrStructWindows);
        ProfileEnd();
        ReportTraceClose();
        return false;
    }

    Boolean failed = false;
    sSaveShowBlockMessages = gShowBlockMessages;
    // Block code's control word stays in the x87 unit for the whole run, instead of being
    // loaded and put back around each of its many calls.
    machine::HeldControlWord heldControlWord;
    TRY {
        OpenTimeWindow(ws, &setup);
        gTimeLeftStr[0] = 0;
        ShowRunStatus(kStatusStarting);
        gSimulation = true;
        gSimulationPhase = kPhaseNone;
        ws->SetDirty();
        globals.ANIMATIONON = setup.animationOn;
        globals.MOVIEON = setup.movieOn;
        gAnimationOn = gMovieOn = true;
        globals.runWord0 = globals.runWord1 = 0;
        globals.runWorksheet = arena::AddressOf(ws);
        globals.stopFlag = 0;
        globals.worksheetVersion = kWorksheetVersion;
        globals.blockCount = ws->globalBlocks->GetNumItems();
        globals.NUMSTEPS = setup.numSteps;
        globals.RANDOMSEED = setup.randomSeed;
        globals.SIMMODE = setup.stepMode == 20 ? 1 : setup.stepMode == 100 ? 2 : 0;
        globals.CURRENTSIM = 0;
        globals.NUMSIMS = setup.numSims;
        globals.SIMDELAY = setup.simOrder;
        globals.CURRENTSENSE = 0;
        globals.MODERNRANDOM = setup.modernRandom;
        globals.ANTITHETICRANDOMVARIATES = setup.antithetic;
        globals.STARTTIME = setup.startTime;
        globals.ENDTIME = setup.endTime;
        globals.DELTATIME = setup.deltaTime;

        sNoCodeBlockType = nullptr;
        // Every block is relinked below, once all are loaded: a large model's blocks each
        // come from memory, and are not relinked twice.
        const int16_t loaded = [ws] {
            struct Leave {
                Leave() { gLoadLeavesRelinking = true; }
                ~Leave() { gLoadLeavesRelinking = false; }
            } leave;
            return LoadMods(ws, 6);
        }();
        if (loaded == 1) TellNoCode(sNoCodeBlockType);
        if (loaded != 0) {
            RunAlert(loaded == 1 ? kRunErrNoCode : kRunErrNoMemory);
            Failure(kSilentCancel, 0);
        }
        ws->RelinkAllBlockNodes();
        if (ChangedSimOrder(ws, ws, setup.simOrder)) {
            RunAlert(kRunErrNoMemory);
            Failure(kSilentCancel, 0);
        }
        Order order{GetSimOrder(ws, setup.simOrder), 0};
        order.count = order.list->GetNumItems();
        // The step's resolved calls read the contexts in this order.
        if (gResolvedBlockCalls) LayContextsInOrder(order.list, order.count);
        gSimPause = false;
        gSimStepMode = false;
        globals.CURRENTSIM = 0;
        globals.CURRENTSENSE = 0;
        while (globals.CURRENTSIM < globals.NUMSIMS && globals.stopFlag == 0) OneRun(ws, setup, order);
        CloseTimeWindow();
        if (gShowSimulateMsgs) gShowBlockMessages = sSaveShowBlockMessages;
    } CATCH {
        failed = true;
        NO_PROPAGATE;
    } ENDTRY

    TRY {
        gSimulationPhase = kPhaseEnd;
        CWorkShtObj* current = nullptr;
        if (sAborted && ws->simOrder != nullptr) CallMods(ws, setup.simOrder, ABORTSIM, false, &current, true);
        gSimulateMsgsPhase = false;
        SimUnload(ws);
        // The "runSound" preference: a beep says the run has ended.
        if (prefs != nullptr && (PrefsByte(prefsfield::kFlags0) & kRunSoundBit) != 0) SysBeep(2);
        ProfileEnd();   // a run that failed before its steps ended never wrote it
        ReportTraceClose();
    } CATCH {
        failed = true;
        NO_PROPAGATE;
    } ENDTRY
    globals.CURRENTSIM = -1;
    gSimulationPhase = kPhaseNone;
    // The runs' sensitivity values leave the dialogs: what the modeller typed comes back.
    TRY {
        PutTypedValuesBack();
    } CATCH {
        failed = true;
        NO_PROPAGATE;
    } ENDTRY
    ReportUnshownStops();
    return failed;
}
