// examples/SampleProgram.cpp
#include "examples/SampleProgram.h"

#include <cstring>

#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "model/blocks/CBlock.h"
#include "model/worksheet/CTextBlock.h"
#include "model/libraries/CLibrary.h"
#include "model/files/ModelFileRecords.h"
#include "model/libraries/CLibsHandler.h"
#include "model/libraries/OpenLibraries.h"
#include "model/run/ReportTrace.h"
#include "model/worksheet/CWorkSht.h"
#include "toolbox/files/Files.h"

namespace sample {

// Manages the open libraries and moves run settings between a model's document record and the run
// loop's own structure. The libraries live in the globals gLibsHandler and gLibs:
// OpenSampleLibrary sets up the handler on its first call, and CloseLibraries empties the list at
// the end. Open the library before blocks are placed by type name. UnboundBlocks then tells which
// blocks of a worksheet have no block type.
CLibrary* OpenSampleLibrary(const std::string& path) {
    if (gLibsHandler == nullptr) {
        gLibsHandler = new CLibsHandler;
        gLibsHandler->ILibsHandler();
    }
    FSSpec fsSpec;
    if (PathToFSSpec(path, &fsSpec) != noErr) return nullptr;
    fileGet where = {};
    where.vRefNum = fsSpec.vRefNum;
    where.dirID = fsSpec.parID;
    // A Pascal string is its length byte and then its characters, so a name of 10 characters
    // copies 11 bytes.
    std::memcpy(where.fileName, fsSpec.name, fsSpec.name[0] + 1u);
    // The place is known: look there without asking, whatever the preference says about
    // searching for the libraries of a model.
    const Boolean search = gAutoSearch;
    gAutoSearch = true;
    CLibrary* lib = gLibsHandler->OpenLibrary(&where, nullptr, nullptr, false);
    // The user's preference is put back before the result is looked at, so a library that fails to
    // open leaves it unchanged as well.
    gAutoSearch = search;
    return lib;
}

void CloseLibraries() {
    // Each library is taken off the list before it is disposed, so the list never holds a disposed
    // object, and the shrinking count ends the loop.
    while (gLibs != nullptr && gLibs->GetNumItems() > 0) {
        CObject* lib = gLibs->NthItem(1);
        gLibs->Remove(lib);
        lib->Dispose();
    }
    __ForgetObject(gLibs);
    __ForgetObject(gLibsHandler);
}

// Gives one entry per block, such as "Level plot (Plotter)". An empty result means that no unbound
// block was found, which is also the answer for a null worksheet.
std::vector<std::string> UnboundBlocks(CWorkSht* ws) {
    std::vector<std::string> out;
    for (int32_t i = 1; ws != nullptr && ws->objects != nullptr && i <= ws->objects->GetNumItems(); ++i) {
        CWorkShtObj* obj = static_cast<CWorkShtObj*>(ws->objects->NthItem(i));
        // A block whose type was not found stands aside in a text that says so.
        if (member(obj, CTextBlock) && static_cast<CTextBlock*>(obj)->missingBlock != nullptr)
            obj = static_cast<CTextBlock*>(obj)->missingBlock;
        // This test comes after the swap above, so a block that a text stands in for passes it
        // like any other.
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

// StoreRunSetup writes the same fields back, so a setting added to one has to be added to the
// other or it is lost on the way through the record.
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

// Of the report settings just the on/off flag is written; the trace flag and the report type that
// ReportSettingsOf reads keep what the record held.
void StoreRunSetup(const RunSetupValues& s, bool report, ModelDocRecord* doc) {
    doc->startTime = s.startTime;
    doc->endTime = s.endTime;
    doc->timeStep = s.deltaTime;
    doc->numSteps = s.numSteps;
    // The record keeps the number of runs in 16 bits, so it must not exceed 32767.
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

}  // namespace sample
