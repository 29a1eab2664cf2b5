// model/worksheet/tests/WorksheetTestSupport.h
#pragma once
// A library block as the worksheet sees it, for the worksheet's tests: connectors with
// nodes, in/out and types, a name, and records of the calls the worksheet makes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/core/CKorvanArray.h"
#include "model/blocktypes/tests/ModelTestSupport.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"

namespace modeltest {

struct Received {
    CWorkShtObj* obj;
    int16_t mode;
    int16_t con;
};
inline std::vector<Received>& ReceivedLog() {
    static std::vector<Received> log;
    return log;
}

class TestBlock : public CWorkShtObj {
public:
    static const __StatClassStruct classTestBlock;
    const __StatClassStruct* KorvanGetClassInfo() const override { return &classTestBlock; }

    // A library block at `frame` with connectors of the given in/out and type, each
    // owning a fresh value slot, entered in the block lists.
    void ITestBlock(CWorkSht* ws, Rect frame, const std::vector<Connector>& cons, const char* label) {
        IWorkShtObj(&frame, ws);
        objKind = kObjLibraryBlock;
        numCons = static_cast<uint8_t>(cons.size());
        for (size_t i = 0; i < cons.size(); ++i) {
            inOut[i] = static_cast<uint8_t>(cons[i].inOut);
            type[i] = static_cast<char>(cons[i].type);
            node[i] = ws->GetNewStorageNode();
        }
        std::snprintf(name, sizeof name, "%s", label);
        PutInBlockLists(false);
    }
    void Dispose() override {
        for (int i = 0; i < numCons; ++i)
            if (node[i] < 0) itsWorkSht->ReleaseStorageNode(node[i]);
        CWorkShtObj::Dispose();
    }
    int32_t GetNode(uint8_t c) override { return node[c]; }
    void SetNode(uint8_t c, int32_t n) override { node[c] = n; }
    uint8_t GetConInOut(uint8_t c) override { return inOut[c]; }
    char GetConType(uint8_t c) override { return type[c]; }
    void GetName(Str255 out) override {
        out[0] = static_cast<unsigned char>(std::strlen(name));
        std::memcpy(out + 1, name, out[0]);
    }
    // Connector c's rectangle: 8 x 8 at the frame's left (inputs) or right (outputs).
    void GetConRect(uint8_t c, Rect* r, Boolean unscaled) override {
        Rect f;
        GetModWhere(&f, false, unscaled);
        int16_t h = inOut[c] ? static_cast<int16_t>(f.right - 8) : f.left;
        *r = Rect{static_cast<int16_t>(f.top + 10 * c), h, static_cast<int16_t>(f.top + 10 * c + 8),
                  static_cast<int16_t>(h + 8)};
    }
    void RelinkAllNodes() override {
        ++relinks;
        for (int i = 0; i < numCons; ++i) {
            CNetList* net = GetNetList(static_cast<uint8_t>(i));
            int32_t slot = node[i] < 0 ? -node[i] : (net ? net->GetNodeStorageIndex() : 0);
            pointer[i] = itsWorkSht->ValueSlot(slot);
        }
    }
    void ReceiveConnectorMsg(int16_t mode, int16_t con) override {
        ReceivedLog().push_back({this, mode, con});
    }
    Boolean CallMod(int16_t message, Boolean, Boolean) override {
        if (messageCount < 8) messages[messageCount++] = message;
        return answer;
    }

    int32_t node[8];
    uint8_t inOut[8];
    char type[8];
    double* pointer[8];
    int relinks;
    Boolean answer;
    // Plain fields only: placed objects are copied byte for byte.
    char name[32];
    int16_t messages[8];
    int messageCount;
};
inline const __StatClassStruct TestBlock::classTestBlock = {&CWorkShtObj::classCWorkShtObj, "TestBlock"};

// A top-level worksheet for one test, disposed with everything on it.
class WorksheetTest : public testing::Test {
protected:
    void SetUp() override {
        dialogs::ClearAlertLog();
        ReceivedLog().clear();
        ws_ = new CWorkSht;
        ws_->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        __ForgetObject(ws_);
        dialogs::ClearAlertLog();
    }
    TestBlock* Block(std::vector<Connector> cons, Rect frame = {0, 0, 40, 40}, const char* name = "Block") {
        TestBlock* b = new TestBlock;
        b->ITestBlock(ws_, frame, cons, name);
        return b;
    }
    unsigned char Connect(CWorkShtObj* a, int conA, CWorkShtObj* b, int conB) {
        NetRec2 w = {kPlainConnection, a, b, static_cast<uint8_t>(conA), static_cast<uint8_t>(conB), 0};
        return ws_->MakeCon(&w, false);
    }

    ProgramTexts texts_;
    CWorkSht* ws_ = nullptr;
};

}  // namespace modeltest
