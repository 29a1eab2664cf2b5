// app/tests/OneBlockModel.h
#pragma once
// A model of one block whose type is compiled from the given source: the library
// `name`.lik and the model `name`.mok side by side in `folder`, run for 5 steps from time
// 0 with its report on.
#include <gtest/gtest.h>

#include <string>

#include "app/Program.h"
#include "examples/BlockValues.h"
#include "examples/SampleProgram.h"
#include "framework/core/Failure.h"
#include "model/files/ModelFile.h"
#include "model/worksheet/CWorkSht.h"
#include "testsupport/TempPath.h"
#include "tools/vorlc/LibraryWriter.h"

inline void WriteOneBlockModel(const testsupport::TempFolder& folder, const std::string& name, const std::string& source) {
    const auto program = Program::Start(BuiltProgramFolder(KORVAN_BUILD_DIR));
    ASSERT_NE(program, nullptr);
    vorlc::BlockTypeFiles files;
    files.libraryPath = folder.Path(name + ".lik");
    files.blockName = name;
    files.source = source;
    files.sourceName = name + ".vorl";
    ASSERT_EQ(vorlc::CompileIntoLibrary(files), "");
    ASSERT_NE(sample::OpenSampleLibrary(files.libraryPath), nullptr);
    CWorkSht* ws = new CWorkSht;
    ws->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(sample::PlaceBlock(ws, name.c_str(), Point{40, 60}, name.c_str()), nullptr);
    ModelDocument doc;
    RunSetupValues setup;
    setup.startTime = 0.0;
    setup.endTime = 5.0;
    setup.numSteps = 6;
    setup.deltaTime = 1.0;
    setup.numSims = 1;
    sample::StoreRunSetup(setup, true, &doc.doc);
    bool written = true;
    TRY {
        WriteModelFile(folder.Path(name + ".mok"), ws, doc);
    } CATCH {
        written = false;
        NO_PROPAGATE;
    } ENDTRY
    ws->Dispose();
    sample::CloseLibraries();
    ASSERT_TRUE(written);
}
