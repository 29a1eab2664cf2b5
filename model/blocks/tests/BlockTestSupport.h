// model/blocks/tests/BlockTestSupport.h
#pragma once
// Fixtures of the block tests: block types written into a scratch library (header,
// dialog items, static sizes, icon and hand-assembled code), read back as a library,
// and a top-level worksheet to place blocks on.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "blockcall/Trampoline.h"
#include "blockcall/tests/TestAssembler.h"
#include "framework/core/CList.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/libraries/CLibrary.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/VocabTables.h"
#include "model/blocktypes/tests/ModelTestSupport.h"
#include "model/worksheet/CWorkSht.h"
#include "blockcall/GlobalsRecord.h"
#include "toolbox/memory/Memory.h"
#include "testsupport/SlotCalls.h"

namespace blocktest {

using namespace modeltest;

// Block code with one handler per message in `messages`, each calling `slot` with
// (the block, the message) and returning.
inline std::vector<uint8_t> RecordingCode(int tableSize, const std::vector<int>& messages, int slot) {
    std::vector<std::pair<int, int>> handlers;
    for (int message : messages) handlers.push_back({message, slot});
    return testsupport::MessageCallCode(tableSize, handlers);
}

struct BlockTypeDescription {
    std::string name;
    std::vector<Connector> cons;
    int variables = 1;
    int conMsgBase = 0;
    int msgLimit = 84;
    bool hasMsta = true;
    std::vector<MstaItem> items{};
    int dialogSize = 0;    // written at 'MSTA' offset 12
    int staticSize = 0;    // written at 'MSTA' offset 8
    Rect icon = {0, 0, 0, 0};   // a 'PICT' of this frame when not empty
    std::vector<uint8_t> code{};  // 'MCOD' when not empty
    std::string typeString{};   // the block-type string, none when empty
};

// The bytes of a dialog item's value, by kind, as the item table defines them.
inline int ItemBytes(const MstaItem& it) {
    switch (it.kind) {
    case 2: case 3: case 12: case 16: case 17: return 2;
    case 4: case 6: return 24;
    case 5: return 8;
    case 7: return 8 * it.rows * it.columns;
    case 8: return it.rows;
    case 13: return 16 * it.rows * it.columns;
    default: return 0;
    }
}

class BlockFixture : public testing::Test {
protected:
    void SetUp() override {
        dialogs::ClearAlertLog();
        InitGlobals();
        ws_ = new CWorkSht;
        ws_->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        __ForgetObject(ws_);
        __ForgetObject(library_);
        dialogs::ClearAlertLog();
    }

    void AddType(const BlockTypeDescription& s) {
        Bytes parm = MakePARM(2800, s.cons, 0,
                              s.typeString.empty() ? std::vector<std::string>{} : std::vector<std::string>{s.typeString},
                              s.msgLimit);
        parm[0] = static_cast<unsigned char>(s.variables);
        int16_t base = static_cast<int16_t>(s.conMsgBase);
        std::memcpy(&parm[12], &base, 2);
        lib_.Add('PARM', s.name, parm);
        if (s.hasMsta) {
            Bytes msta = MakeMSTA(s.items);
            int32_t dialog = s.dialogSize;
            if (dialog == 0)
                for (const MstaItem& it : s.items) dialog += ItemBytes(it);
            int32_t statics = s.staticSize;
            std::memcpy(&msta[8], &statics, 4);
            std::memcpy(&msta[12], &dialog, 4);
            lib_.Add('MSTA', s.name, msta);
            lib_.Add('DITL', s.name, MakeDITL({"Item"}));
        }
        if (s.icon.bottom != 0 || s.icon.right != 0) {
            Bytes pict;
            Put16(pict, 20);
            Put16(pict, s.icon.top); Put16(pict, s.icon.left);
            Put16(pict, s.icon.bottom); Put16(pict, s.icon.right);
            Put16(pict, 0x1101); Put8(pict, 0xFF);
            lib_.Add('PICT', s.name, pict);
        }
        if (!s.code.empty())
            lib_.Add('MCOD', s.name, Bytes(s.code.begin(), s.code.end()));
    }
    CLibrary* Read() {
        lib_.Reopen();
        library_ = new CLibrary;
        library_->ILibrary(PStr("Blocks.lik"), lib_.refNum());
        library_->ReadLibrary();
        return library_;
    }
    CVocab* Type(const std::string& name) {
        CVocab* v = nullptr;
        library_->FindModName(PStr(name.c_str()), &v, -1);
        return v;
    }
    CBlock* Place(const std::string& type, Point where = {0, 0}) {
        CBlock* b = new CBlock;
        b->IBlock(Type(type), ws_, where);
        b->PutInBlockLists(false);
        return b;
    }
    unsigned char Connect(CWorkShtObj* a, int conA, CWorkShtObj* b, int conB) {
        NetRec2 w = {kPlainConnection, a, b, static_cast<uint8_t>(conA), static_cast<uint8_t>(conB), 0};
        return ws_->MakeCon(&w, false);
    }
    // The in-use flag of a value slot.
    uint8_t SlotInUse(int32_t node) const {
        return reinterpret_cast<uint8_t*>(*ws_->nodeTrack)[kNodeTrackFlags - node];
    }
    template <typename T>
    static T At(Ptr base, int32_t offset) {
        T v;
        std::memcpy(&v, base + offset, sizeof v);
        return v;
    }

    ProgramTexts texts_;
    ScratchLibrary lib_;
    CLibrary* library_ = nullptr;
    CWorkSht* ws_ = nullptr;
};

}  // namespace blocktest
