// runtime/simcontrol/tests/SimControlFixture.h
#pragma once
// A worksheet of two placed blocks and a stand-in for the active model document that
// records what the run-time library asks of it.
#include <string>
#include <vector>

#include "blockcall/Trampoline.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/tests/BlockTestSupport.h"
#include "model/blocktypes/RunFlags.h"
#include "model/files/ModelFileRecords.h"
#include "model/run/RunLoop.h"
#include "model/run/SimOrder.h"
#include "blockcall/math/tests/ErrorRecorder.h"
#include "model/worksheet/ModelDocuments.h"
#include "runtime/simcontrol/ModelDocument.h"
#include "shell/ErrorState.h"
#include "toolbox/memory/Arena.h"

namespace simtest {

// Stands in for the open model, so that tests can see what the run-control code asks for and
// choose how it is answered. One Document object, registered under both interfaces, keeps its
// state in the static members of FakeDocument: requests are appended in order to calls, and the
// preset fields decide the answers. SimControlFixture installs it and places two blocks, and RunAs
// then makes one of them the caller. As the state is static, it lasts from one test to the next
// until Install resets it.
struct FakeDocument {
    static inline ModelDocRecord record;
    static inline bool active = true;
    static inline std::vector<std::string> calls;
    static inline int16_t setupResult = 3;
    static inline Boolean runFails = false;
    static inline bool runRaises = false;
    static inline bool changed = false;
    // When set, the document runs the active worksheet through the run loop.
    static inline RunSetupValues* runLoopSetup = nullptr;

    // The document as the run-time library and the model see it.
    class Document : public ActiveModelDocument, public ModelDocuments {
    public:
        ModelDocRecord* ActiveRecord() override { return active ? &record : nullptr; }
        void DoCommand(int32_t c) override { calls.push_back("command " + std::to_string(c)); }
        int16_t RunSetup(int16_t flag) override {
            calls.push_back("setup " + std::to_string(flag));
            return setupResult;
        }
        Boolean RunsSimulations() override { return true; }
        Boolean RunSimulation() override {
            // The flag is read when the run begins, so the log shows whether the caller had
            // lowered it by then; the entry is made before a raised failure can leave the method.
            calls.push_back(gForceUnload ? "run (forced unload)" : "run");
            if (runRaises) Failure(kSilentCancel, 0);
            // A raised failure takes precedence over the run loop, and the loop over runFails. The
            // leading :: is needed because the member of the same name hides the global function.
            if (runLoopSetup != nullptr) return ::RunSimulation(gActiveModelWorkSht, *runLoopSetup);
            return runFails;
        }
        void SetActiveModelChanged(Boolean c) override { changed = c; }
        void OpenNotebook() override { calls.push_back("notebook"); }
        void AppCommand(int32_t c) override { calls.push_back("application " + std::to_string(c)); }
    };
    // Back to no model document.
    static void Remove() {
        ResetActiveModelDocument();
        ResetModelDocuments();
    }

    static void Install() {
        record = ModelDocRecord{};
        active = true;
        calls.clear();
        setupResult = 3;
        runFails = false;
        runRaises = false;
        changed = true;
        runLoopSetup = nullptr;
        // A local static, so the object both setters receive outlives this call.
        static Document document;
        SetActiveModelDocument(document);
        SetModelDocuments(document);
    }
};

class SimControlFixture : public blocktest::BlockFixture {
protected:
    void SetUp() override {
        BlockFixture::SetUp();
        FakeDocument::Install();
        gActiveModelWorkSht = ws_;
        gSimulation = false;
        gInBlock = false;
        gSimulationPhase = 0;
        gAbortedBlock = nullptr;
        blocktest::BlockTypeDescription s;
        s.name = "Step";
        s.cons = {{1, 15}};
        s.items = {{5, 1, "V"}};
        AddType(s);
        Read();
        a_ = Place("Step");
        b_ = Place("Step");
    }
    void TearDown() override {
        // A block stays null if SetUp stopped before placing it, and TearDown still runs then.
        for (CBlock* x : {a_, b_})
            if (x != nullptr) x->Dispose();
        FakeDocument::Remove();
        gActiveModelWorkSht = nullptr;
        gSimulation = false;
        gInBlock = false;
        gAbortedBlock = nullptr;
        gForceUnload = true;
        myEveryRa4 = 0;
        BlockFixture::TearDown();
    }
    // Block code of `b` handling `message` is running.
    void RunAs(CBlock* b, int16_t message) {
        // The library finds the calling block through this address, so it must be set before the
        // call under test; it stays in force until the next RunAs or TearDown.
        myEveryRa4 = arena::AddressOf(b->BlockContext());
        b->currentMessage = message;
        gInBlock = true;
    }
    runtime::test::ErrorRecorder errors_;
    CBlock* a_ = nullptr;
    CBlock* b_ = nullptr;
};

}  // namespace simtest
