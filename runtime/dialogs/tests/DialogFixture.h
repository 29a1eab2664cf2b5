// runtime/dialogs/tests/DialogFixture.h
#pragma once
// Block types compiled from Vorl with dialog items, placed on a worksheet whose blocks
// run their code in the block-code machine with the program's prototypes and slots.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "devtools/compiler/Prototypes.h"
#include "devtools/driver/tests/RunBlock.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/tests/BlockTestSupport.h"
#include "model/blocktypes/RunFlags.h"
#include "blockcall/math/tests/ErrorRecorder.h"
#include "shell/ErrorState.h"
#include "shell/ResourceSwap.h"
#include "testsupport/ProgramResources.h"
#include "toolbox/text/PascalStrings.h"

namespace dialogtest {

// Holds a Pascal string for a call that wants an unsigned char pointer. Written as PText(x).s in
// an argument, it lives until the full call expression ends, so the callee must not keep the
// pointer.
struct PText {
    Str255 s;
    explicit PText(const std::string& t) {
        // The length is cut to one byte and the copy uses the cut length, so the buffer cannot
        // overflow; a text of 300 characters keeps only its first 44.
        s[0] = static_cast<unsigned char>(t.size());
        std::memcpy(s + 1, t.data(), s[0]);
    }
};

inline std::string Text(const unsigned char* s) { return FromPascal(s); }

// Gives each test a worksheet and the means to compile block source at run time. A test calls
// AddCompiled for each block type, then Ready once, then PlaceBlock, and only then Send; Static
// and StaticText read what the block's code left in its variables.
class CompiledBlocks : public blocktest::BlockFixture {
protected:
    void SetUp() override {
        BlockFixture::SetUp();
        InstallResourceSwap();
        program_ = OpenResFileAtPath(testsupport::ProgramResourcePath(), 1);
        ASSERT_GT(program_, 0);
        // The previous table is kept so that TearDown can put it back after disposing of the one
        // loaded here.
        saved_ = vorl::gPrototypeTable;
        vorl::gPrototypeTable = vorl::LoadPrototypeTable();
        ASSERT_NE(vorl::gPrototypeTable, nullptr);
        // These are globals shared by all tests in the process, so they are set again for each
        // test and do not depend on what ran before.
        gActiveModelWorkSht = ws_;
        gSimulation = false;
        gInBlock = false;
        myEveryRa4 = 0;
    }
    void TearDown() override {
        // The placed blocks go first, while the worksheet, the prototype table and the program's
        // resource file are all still there.
        for (CBlock* b : placed_) b->Dispose();
        gActiveModelWorkSht = nullptr;
        myEveryRa4 = 0;
        gInBlock = false;
        // The fixture's own table is disposed of before the saved pointer replaces it; the other
        // way round its handle would be lost and the saved table freed.
        if (vorl::gPrototypeTable) DisposeHandle(vorl::gPrototypeTable);
        vorl::gPrototypeTable = saved_;
        if (program_ > 0) CloseResFile(program_);
        BlockFixture::TearDown();
    }
    // Compiles `source` with `items` into block type `name` of the scratch library; each
    // item's label in the item list is "Label <item number>".
    void AddCompiled(const std::string& name, const std::string& source, const std::vector<modeltest::MstaItem>& items) {
        vorl::BlockSource src;
        // The source is pointed to, not copied, so `source` must stay alive until Compile has
        // returned.
        src.text = reinterpret_cast<const unsigned char*>(source.data());
        src.size = static_cast<int32_t>(source.size());
        std::vector<std::string> labels;
        for (const modeltest::MstaItem& it : items) {
            vorl::DialogItemDescription item;
            item.kind = static_cast<int16_t>(it.kind);
            item.itemNumber = static_cast<int16_t>(it.item);
            // For an item of kind 8 the `rows` field carries the text length: {8, 4, "title", 32}
            // becomes a textLength of 32 with 0 rows. Other kinds keep their rows and get a
            // textLength of 0.
            item.rows = static_cast<int16_t>(it.kind == 8 ? 0 : it.rows);
            item.columns = static_cast<uint8_t>(it.columns);
            item.textLength = static_cast<int16_t>(it.kind == 8 ? it.rows : 0);
            item.messageName = it.name;
            src.items.push_back(item);
            // Labels are placed by item number, counted from 1, so items may come in any order.
            // The list only grows, and a number that no item uses keeps an empty label.
            if (labels.size() < static_cast<size_t>(it.item)) labels.resize(static_cast<size_t>(it.item));
            labels[static_cast<size_t>(it.item) - 1] = "Label " + std::to_string(it.item);
        }
        vorl::CompiledBlock compiled;
        vorl::CompileErrorReport error;
        // A compile error leaves this function before anything is added to the library. The
        // assertion ends only this function, not the caller.
        ASSERT_EQ(vorl::Compile(src, compiled, &error), 0) << error.message;
        modeltest::Bytes parm = modeltest::MakePARM(2800, {}, 0, {}, 84);
        // The count of data handles comes from the compiler and goes into the first byte of the
        // PARM resource, replacing what MakePARM put there.
        parm[0] = static_cast<unsigned char>(compiled.numDataHandles);
        lib_.Add('PARM', name, parm);
        lib_.Add('MSTA', name, modeltest::MakeMSTA(items));
        lib_.Add('DITL', name, modeltest::MakeDITL(labels));
        // Copies the bytes out of the handle, so the library's resources do not depend on the
        // compiled handles, which are disposed of below.
        auto bytes = [](Handle h) {
            const auto* p = reinterpret_cast<const unsigned char*>(*h);
            return modeltest::Bytes(p, p + GetHandleSize(h));
        };
        lib_.Add('MSTT', name, bytes(compiled.mstt));
        lib_.Add('MCOD', name, bytes(compiled.code));
        compiled.Dispose();
    }
    CBlock* PlaceBlock(const std::string& type) {
        CBlock* b = Place(type);
        // Remembered so that TearDown disposes of it; a test must not dispose of the block itself.
        placed_.push_back(b);
        return b;
    }
    // Reads the library and binds the jump tables of the fixture's fresh globals record.
    void Ready() {
        Read();
        BindJumpTables();
        // Replaced after the jump tables are bound, since binding them later could put another
        // target back into this slot.
        SetSlotTarget(64, machine::RegisterHostCall(machine::Native<&vorl::test::CountingAbort>, "test myAbort"));
        globals.abortCountdown = 1000;
    }
    // Sends `message` to `b` as the program does; answers true when its code failed.
    Boolean Send(CBlock* b, int16_t message) { return b->CallMod(message, false, false); }
    // Static variable bytes after the dialog values.
    template <typename T>
    T Static(CBlock* b, int32_t offset) const {
        // The offset counts from the first static variable. The header's size is the first four
        // bytes of the block's context, and the size of the dialog values is read at byte 4 of the
        // MSTT resource. With a header of 100 and 400 bytes of dialog values, offset 4 is read at
        // byte 504.
        int32_t header, dialog;
        std::memcpy(&header, b->BlockContext(), 4);
        Handle mstt = b->itsVocab->Res(kVocabMSTT);
        std::memcpy(&dialog, *mstt + 4, 4);
        return At<T>(b->BlockContext(), header + dialog + offset);
    }
    std::string StaticText(CBlock* b, int32_t offset) const {
        // Finds the place as Static does, but `offset` must be that of a string's length byte,
        // since the text is read from there as a Pascal string.
        int32_t header, dialog;
        std::memcpy(&header, b->BlockContext(), 4);
        std::memcpy(&dialog, *b->itsVocab->Res(kVocabMSTT) + 4, 4);
        return Text(reinterpret_cast<unsigned char*>(b->BlockContext() + header + dialog + offset));
    }

    runtime::test::ErrorRecorder errors_;
    // Stays -1 until the file is open, so TearDown does not close a file when opening it failed.
    int16_t program_ = -1;
    Handle saved_ = nullptr;
    std::vector<CBlock*> placed_;
};

}  // namespace dialogtest
