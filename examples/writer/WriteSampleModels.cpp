// examples/writer/WriteSampleModels.cpp
// write_sample_models KORVAN.RSR SAMPLE.LIK FOLDER
// Writes the sample models with the program's model-file writer: Tank.mok, the tank model
// of one run with its report; TankRuns.mok, three runs whose demand factor is stepped
// by the sensitivity settings (2, 3 and 4); and Cooling.mok, a cup cooling towards the
// room's temperature through a feedback loop of an Integrator, an Add and a Multiply.
#include <cstdio>
#include <string>

#include "app/Program.h"
#include "examples/SampleModels.h"
#include "framework/core/Failure.h"
#include "framework/core/CKorvanArray.h"
#include "model/files/ModelFile.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"

namespace {

bool Write(const std::string& path, CWorkSht* ws, const RunSetupValues& setup) {
    if (ws == nullptr) {
        std::fprintf(stderr, "write_sample_models: a block type of the sample library is missing\n");
        return false;
    }
    // A new model's settings, and its connection word in every wire, as the program
    // makes a new model.
    ModelDocument doc;
    SetNewModelDefaults(&doc);
    sample::StoreRunSetup(setup, true, &doc.doc);
    for (int32_t n = 1; n <= ws->nets->GetNumItems(); ++n)
        if (auto* net = static_cast<CNetList*>(ws->nets->NthItem(n)))
            for (int32_t i = 1; i <= net->GetNumItems(); ++i)
                net->WireAt(i)->attributes = static_cast<NetAttributes>(doc.doc.connectionAttributes);
    bool ok = true;
    TRY {
        WriteModelFile(path, ws, doc);
    } CATCH {
        std::fprintf(stderr, "write_sample_models: %s could not be written (error %d)\n", path.c_str(), gLastError);
        ok = false;
        NO_PROPAGATE;
    } ENDTRY
    ws->Dispose();
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: write_sample_models KORVAN.RSR SAMPLE.LIK FOLDER\n");
        return 2;
    }
    // The program whose resource file is argv[1]: the folder it lies in.
    const std::string resourceFile = argv[1];
    const auto program = Program::Start(resourceFile.substr(0, resourceFile.find_last_of('/')));
    if (program == nullptr) return 1;
    if (sample::OpenSampleLibrary(argv[2]) == nullptr) {
        std::fprintf(stderr, "write_sample_models: cannot open the library %s\n", argv[2]);
        return 1;
    }
    const std::string folder = argv[3];
    const sample::TankParameters p;
    RunSetupValues runs = sample::TankRunSetup();
    runs.numSims = sample::kTankRuns;
    const bool ok = Write(folder + "/Tank.mok", sample::BuildTankModel(p), sample::TankRunSetup()) &&
                    Write(folder + "/TankRuns.mok", sample::BuildTankRunsModel(p, 2.0, 1.0), runs) &&
                    Write(folder + "/Cooling.mok", sample::BuildCoolingModel(sample::Cooling{}), sample::CoolingRunSetup(2));
    sample::CloseLibraries();
    return ok ? 0 : 1;
}
