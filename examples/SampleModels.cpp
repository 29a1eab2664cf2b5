// examples/SampleModels.cpp
#include "examples/SampleModels.h"

#include <algorithm>
#include <cstring>

#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/SenseStuff.h"
#include "model/blocktypes/CLibrary.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/VocabTables.h"
#include "model/libraries/CLibsHandler.h"
#include "model/libraries/OpenLibraries.h"
#include "model/files/ModelFileRecords.h"
#include "model/run/ReportTrace.h"
#include "model/worksheet/CWorkSht.h"
#include "runtime/ErrorReporter.h"
#include "runtime/GlobalsRecord.h"
#include "runtime/bindings/SlotBindings.h"
#include "shell/ResourceSwap.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/windows/Windows.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

namespace sample {

namespace {

constexpr int16_t kMathReal = 6;   // the math type of a REAL variable

void ToPascal(const std::string& s, Str255 out) {
    out[0] = static_cast<unsigned char>(std::min<size_t>(s.size(), 255));
    std::memcpy(out + 1, s.data(), out[0]);
}

// The address of a dialog item's value in the block's data, with its item kind and its
// size; null when the block type has no item of that name or its value lies outside.
Ptr ItemValue(CBlock* block, const char* item, uint8_t* kind, int32_t* size) {
    if (block == nullptr || block->itsVocab == nullptr) return nullptr;
    Handle msta = block->itsVocab->Res(kVocabMSTA);
    Ptr data = block->BlockContext();
    if (msta == nullptr || data == nullptr) return nullptr;
    LoadResource(msta);
    Str255 name;
    ToPascal(item, name);
    const unsigned char* record = nullptr;
    int32_t offset = 0;
    int16_t number = 0;
    if (GetMstaNameOffset(msta, name, &record, &offset, &number, nullptr) < 0 || record == nullptr) return nullptr;
    *kind = record[0];
    *size = MstaDataSize(record);
    if (offset < 0 || offset + *size > block->dialogSize) return nullptr;
    return data + block->HeaderSize() + offset;
}

}  // namespace

bool StartProgram(const std::string& resourcePath) {
    arena::Init();
    InstallResourceSwap();
    if (OpenResFileAtPath(resourcePath, 1) == kResFileNotOpened) return false;
    InitGlobals();
    BindJumpTables();
    InstallRuntimeErrorReporting();
    InitGraf(&qd.thePort);
    InitWindows();
    return true;
}

CLibrary* OpenSampleLibrary(const std::string& path) {
    if (gLibsHandler == nullptr) {
        gLibsHandler = new CLibsHandler;
        gLibsHandler->ILibsHandler();
    }
    FSSpec spec;
    if (PathToFSSpec(path, &spec) != noErr) return nullptr;
    fileGet where = {};
    where.vRefNum = spec.vRefNum;
    where.dirID = spec.parID;
    std::memcpy(where.fileName, spec.name, spec.name[0] + 1u);
    // The place is known: look there without asking, whatever the preference says about
    // searching for the libraries of a model.
    const Boolean search = gAutoSearch;
    gAutoSearch = true;
    CLibrary* lib = gLibsHandler->OpenLibrary(&where, nullptr, nullptr, false);
    gAutoSearch = search;
    return lib;
}

void CloseLibraries() {
    while (gLibs != nullptr && gLibs->GetNumItems() > 0) {
        CObject* lib = gLibs->NthItem(1);
        gLibs->Remove(lib);
        lib->Dispose();
    }
    __ForgetObject(gLibs);
    __ForgetObject(gLibsHandler);
}

CBlock* PlaceBlock(CWorkSht* ws, const char* typeName, Point where, const char* label) {
    Str255 name;
    ToPascal(typeName, name);
    CVocab* vocab = nullptr;
    for (int32_t i = 1; gLibs != nullptr && i <= gLibs->GetNumItems() && vocab == nullptr; ++i)
        if (!static_cast<CLibrary*>(gLibs->NthItem(i))->FindModName(name, &vocab, 0)) vocab = nullptr;
    if (vocab == nullptr) return nullptr;
    CBlock* b = new CBlock;
    b->IBlock(vocab, ws, where);
    b->PutInBlockLists(false);
    Str255 text;
    ToPascal(label, text);
    b->SetLabel(text);
    return b;
}

bool Connect(CWorkSht* ws, CBlock* from, int fromCon, CBlock* to, int toCon) {
    NetRec2 wire = {kPlainConnection, from, to, static_cast<uint8_t>(fromCon), static_cast<uint8_t>(toCon), 0};
    return ws->MakeCon(&wire, false) != 0;
}

CBlock* FindBlock(CWorkSht* ws, const char* label) {
    Str255 wanted;
    ToPascal(label, wanted);
    for (int32_t i = 1; ws != nullptr && ws->objects != nullptr && i <= ws->objects->GetNumItems(); ++i) {
        CWorkShtObj* obj = static_cast<CWorkShtObj*>(ws->objects->NthItem(i));
        if (obj == nullptr || obj->objKind != kObjLibraryBlock) continue;
        CBlock* b = static_cast<CBlock*>(obj);
        Str255 l;
        b->GetLabel(l);
        if (l[0] == wanted[0] && std::memcmp(l + 1, wanted + 1, l[0]) == 0) return b;
    }
    return nullptr;
}

bool SetNumber(CBlock* block, const char* item, double value) {
    uint8_t kind = 0;
    int32_t size = 0;
    Ptr at = ItemValue(block, item, &kind, &size);
    if (at == nullptr || kind != kMstaNumber) return false;
    std::memcpy(at, &value, 8);
    return true;
}

double Number(CBlock* block, const char* item) {
    uint8_t kind = 0;
    int32_t size = 0;
    Ptr at = ItemValue(block, item, &kind, &size);
    double v = 0.0;
    if (at != nullptr && kind == kMstaNumber) std::memcpy(&v, at, 8);
    return v;
}

bool SetChoice(CBlock* block, const char* item, int16_t on) {
    uint8_t kind = 0;
    int32_t size = 0;
    Ptr at = ItemValue(block, item, &kind, &size);
    if (at == nullptr || (kind != kMstaCheckBox && kind != kMstaRadio)) return false;
    if (kind == kMstaRadio && on != 0) {
        // The other buttons of the group go off.
        Handle msta = block->itsVocab->Res(kVocabMSTA);
        const unsigned char* record = nullptr;
        int32_t length = 0, offset = 0;
        Str255 name;
        ToPascal(item, name);
        int32_t mine = 0;
        int16_t dummy = 0;
        GetMstaNameOffset(msta, name, &record, &mine, &dummy, nullptr);
        const uint8_t group = record[1];
        for (int16_t k = 1; k <= GetMstaNumItems(msta); ++k) {
            const unsigned char* other = nullptr;
            offset = 0;
            if (GetMstaItem(msta, static_cast<int16_t>(-k), &other, &length, &offset) == 0) break;
            if (other[0] == kMstaRadio && other[1] == group) {
                const int16_t off = 0;
                std::memcpy(block->BlockContext() + block->HeaderSize() + offset, &off, 2);
            }
        }
    }
    std::memcpy(at, &on, 2);
    return true;
}

bool SetText(CBlock* block, const char* item, const std::string& text) {
    uint8_t kind = 0;
    int32_t size = 0;
    Ptr at = ItemValue(block, item, &kind, &size);
    if (at == nullptr || kind != kMstaText || size < 1) return false;
    const size_t n = std::min<size_t>({text.size(), static_cast<size_t>(size - 1), 255});
    at[0] = static_cast<char>(n);
    std::memcpy(at + 1, text.data(), n);
    return true;
}

double StaticReal(CBlock* block, const char* variable) {
    if (block == nullptr || block->itsVocab == nullptr || block->BlockContext() == nullptr) return 0.0;
    Handle mstt = block->itsVocab->Res(kVocabMSTT);
    if (mstt == nullptr) return 0.0;
    LoadResource(mstt);
    Str255 name;
    ToPascal(variable, name);
    const unsigned char* record = nullptr;
    int32_t offset = 0;
    if (GetMsttNameOffset(mstt, name, &record, &offset) != kMathReal || offset < 0 || offset + 8 > block->staticSize)
        return 0.0;
    double v = 0.0;
    std::memcpy(&v, block->BlockContext() + block->HeaderSize() + block->dialogSize + offset, 8);
    return v;
}

bool AddSteppedSensitivity(CBlock* block, const char* item, double start, double step) {
    uint8_t kind = 0;
    int32_t size = 0;
    Ptr at = ItemValue(block, item, &kind, &size);
    if (at == nullptr || kind != kMstaNumber) return false;
    Handle msta = block->itsVocab->Res(kVocabMSTA);
    Str255 name;
    ToPascal(item, name);
    const unsigned char* record = nullptr;
    int32_t offset = 0;
    int16_t number = 0, position = 0;
    GetMstaNameOffset(msta, name, &record, &offset, &number, &position);
    senseStuff s = DefaultSenseStuff(start);
    s.stepOn = 1;
    s.randomOn = s.fileOn = 0;
    s.senseActive = 1;
    s.senseItem = number;
    s.senseMstaIndex = position;
    s.senseDataOffset = static_cast<int32_t>(at - block->BlockContext());
    s.startValue = start;
    s.stepValue = step;
    StoreSensitivity(block, s);
    return true;
}

std::vector<std::string> UnboundBlocks(CWorkSht* ws) {
    std::vector<std::string> out;
    for (int32_t i = 1; ws != nullptr && ws->objects != nullptr && i <= ws->objects->GetNumItems(); ++i) {
        CWorkShtObj* obj = static_cast<CWorkShtObj*>(ws->objects->NthItem(i));
        if (obj == nullptr || obj->objKind != kObjLibraryBlock) continue;
        CBlock* b = static_cast<CBlock*>(obj);
        if (b->itsVocab != nullptr) continue;
        Str255 label;
        b->GetLabel(label);
        out.push_back(std::string(reinterpret_cast<char*>(label + 1), label[0]) + " (" +
                      std::string(reinterpret_cast<char*>(b->blockTypeName + 1), b->blockTypeName[0]) + ")");
    }
    return out;
}

RunSetupValues RunSetupOf(const ModelDocRecord& doc) {
    RunSetupValues s;
    s.startTime = doc.startTime;
    s.endTime = doc.endTime;
    s.deltaTime = doc.timeStep;
    s.numSteps = doc.numSteps;
    s.numSims = doc.numRuns;
    s.stepMode = doc.timeStepChoice;
    s.randomSeed = doc.randomSeed;
    s.simOrder = doc.simOrder;
    s.modernRandom = doc.modernRandom;
    s.antithetic = doc.antithetic;
    s.lastSeed = doc.lastSeed;
    s.animationOn = doc.animationOn;
    s.movieOn = doc.movieOn;
    s.sensitivityOff = doc.sensitivitySuspended;
    return s;
}

ReportTraceSettings ReportSettingsOf(const ModelDocRecord& doc) {
    ReportTraceSettings r;
    r.reportOn = doc.generateReport;
    r.traceOn = doc.generateTrace;
    r.reportType = doc.reportType;
    return r;
}

void StoreRunSetup(const RunSetupValues& s, bool report, ModelDocRecord* doc) {
    doc->startTime = s.startTime;
    doc->endTime = s.endTime;
    doc->timeStep = s.deltaTime;
    doc->numSteps = s.numSteps;
    doc->numRuns = static_cast<int16_t>(s.numSims);
    doc->timeStepChoice = s.stepMode;
    doc->randomSeed = s.randomSeed;
    doc->simOrder = s.simOrder;
    doc->modernRandom = static_cast<uint8_t>(s.modernRandom);
    doc->antithetic = static_cast<uint8_t>(s.antithetic);
    doc->lastSeed = s.lastSeed;
    doc->animationOn = s.animationOn;
    doc->movieOn = s.movieOn;
    doc->sensitivitySuspended = s.sensitivityOff;
    doc->generateReport = report ? 1 : 0;
}

CWorkSht* BuildTankModel(const TankParameters& p) {
    CWorkSht* ws = new CWorkSht;
    ws->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
    auto at = [](int h, int v) { return Point{static_cast<int16_t>(v), static_cast<int16_t>(h)}; };
    CBlock* base = PlaceBlock(ws, "Constant", at(20, 20), kInflowBase);
    CBlock* random = PlaceBlock(ws, "RandomInput", at(20, 80), kRandomInflow);
    CBlock* inflow = PlaceBlock(ws, "Add", at(120, 50), kInflow);
    CBlock* rate = PlaceBlock(ws, "Constant", at(20, 160), kDemandRate);
    CBlock* factor = PlaceBlock(ws, "Constant", at(20, 220), kDemandFactor);
    CBlock* demand = PlaceBlock(ws, "Multiply", at(120, 190), kDemand);
    CBlock* tank = PlaceBlock(ws, "Tank", at(220, 100), kTank);
    CBlock* drained = PlaceBlock(ws, "Integrator", at(320, 160), kDrained);
    CBlock* alarm = PlaceBlock(ws, "Decision", at(320, 40), kAlarm);
    CBlock* levelShown = PlaceBlock(ws, "Display", at(320, 100), kLevelDisplay);
    CBlock* drainedShown = PlaceBlock(ws, "Display", at(420, 160), kDrainedDisplay);
    CBlock* alarmShown = PlaceBlock(ws, "Display", at(420, 40), kAlarmDisplay);
    CBlock* all[] = {base, random, inflow, rate, factor, demand, tank, drained, alarm, levelShown, drainedShown, alarmShown};
    for (CBlock* b : all)
        if (b == nullptr) {
            ws->Dispose();
            return nullptr;
        }
    SetNumber(base, "ConstantValue", p.inflowBase);
    SetChoice(random, "UniformDist", 1);
    SetNumber(random, "FirstArgument", p.randomMin);
    SetNumber(random, "SecondArgument", p.randomMax);
    SetNumber(rate, "ConstantValue", p.demandRate);
    SetNumber(factor, "ConstantValue", p.demandFactor);
    SetNumber(demand, "Gain", 1.0);
    SetNumber(tank, "InitialLevel", p.initialLevel);
    SetNumber(tank, "Capacity", p.capacity);
    SetNumber(drained, "InitialValue", 0.0);
    SetChoice(drained, p.trapezoid ? "Trapezoid" : "Euler", 1);
    SetNumber(alarm, "Threshold", p.alarmLevel);
    SetChoice(alarm, "Above", 1);
    SetText(levelShown, "Title", "Level");
    SetText(drainedShown, "Title", "Drained");
    SetText(alarmShown, "Title", "Alarm");

    // Connectors: Constant/RandomInput ValueOut 0; Add and Multiply FirstIn 0, SecondIn 1,
    // result 2; Tank InflowIn 0, OutflowIn 1, LevelOut 2, OutflowOut 3; Integrator and
    // Decision ValueIn 0, out 1; Display ValueIn 0.
    const bool wired = Connect(ws, base, 0, inflow, 0) && Connect(ws, random, 0, inflow, 1) &&
                       Connect(ws, rate, 0, demand, 0) && Connect(ws, factor, 0, demand, 1) &&
                       Connect(ws, inflow, 2, tank, 0) && Connect(ws, demand, 2, tank, 1) &&
                       Connect(ws, tank, 3, drained, 0) && Connect(ws, tank, 2, alarm, 0) &&
                       Connect(ws, tank, 2, levelShown, 0) && Connect(ws, drained, 1, drainedShown, 0) &&
                       Connect(ws, alarm, 1, alarmShown, 0);
    if (!wired) {
        ws->Dispose();
        return nullptr;
    }
    for (CBlock* b : {levelShown, drainedShown, alarmShown}) b->SetReportOn(true);
    return ws;
}

CWorkSht* BuildTankRunsModel(const TankParameters& p, double start, double step) {
    CWorkSht* ws = BuildTankModel(p);
    if (ws != nullptr && !AddSteppedSensitivity(FindBlock(ws, kDemandFactor), "ConstantValue", start, step)) {
        ws->Dispose();
        return nullptr;
    }
    return ws;
}

RunSetupValues TankRunSetup() {
    RunSetupValues s;
    s.startTime = 0.0;
    s.endTime = 50.0;
    s.deltaTime = 0.5;
    s.numSteps = 101;
    s.numSims = 1;
    s.randomSeed = 1234;
    return s;
}

}  // namespace sample
