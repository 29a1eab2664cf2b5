// model/worksheet/tests/NetFileTest.cpp
// Wire records read from model files of either byte order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "framework/core/Failure.h"
#include "model/worksheet/CNetList.h"
#include "model/blocktypes/tests/ModelTestSupport.h"
#include "shell/ByteOrder.h"
#include "shell/CKorvanFile.h"
#include "shell/ScrapItems.h"
#include "testsupport/Failures.h"
#include "testsupport/TempPath.h"
#include "toolbox/files/Files.h"

namespace {

using modeltest::PStr;

// 'WIRE' record bodies: the length and the 16 bytes, in big-endian order.
std::vector<uint8_t> BigEndianWire(uint32_t attributes, int32_t a, int32_t b, uint8_t ca, uint8_t cb,
                                   uint16_t flags) {
    // The length word goes first and is always 16, so one record takes 4 + 16 = 20 bytes. A caller
    // that wants a damaged record has to patch the result.
    std::vector<uint8_t> out;
    auto put32 = [&](uint32_t v) {
        // The shifts 24, 16, 8, 0 put the highest byte first whatever the byte order of the host.
        for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
    };
    put32(16);
    put32(attributes);
    put32(static_cast<uint32_t>(a));
    put32(static_cast<uint32_t>(b));
    out.push_back(ca);
    out.push_back(cb);
    out.push_back(static_cast<uint8_t>(flags >> 8));
    out.push_back(static_cast<uint8_t>(flags));
    return out;
}

TEST(NetFile, ReadsSwappedRecordsAndGivesOldOnesColour5) {
    const testsupport::TempFolder temp("wires");
    const std::string& folder = temp.Path();
    int32_t dirID = 0;
    ASSERT_EQ(DirIDForPath(folder, &dirID), noErr);
    std::vector<uint8_t> bytes = BigEndianWire(0x8012F0C0u, 4, 9, 1, 2, 0x4C00);
    std::vector<uint8_t> second = BigEndianWire(0x8012F0C0u, 5, 6, 0, 0, 0);
    // Byte 3 is the lowest byte of the big-endian length. The header now claims 20 while 16 bytes
    // still follow.
    second[3] = 20;   // a record of the wrong length
    bytes.insert(bytes.end(), second.begin(), second.end());
    std::ofstream(folder + "/wires.mok", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    CKorvanFile* file = new CKorvanFile;
    file->IKorvanFile(kModelFile);
    file->SpecifyHFS(PStr("wires.mok"), kHostVRefNum, dirID);
    file->Open(fsRdPerm);
    // The bytes above are big-endian, so the file has to count as PowerPC data before the first
    // read; otherwise the length 16 would be taken for 0x10000000.
    file->SetMachine(gMachineType, kMachinePowerPC);
    CNetList* net = new CNetList;
    net->INetList(nullptr, 0, 0, 0);
    EXPECT_TRUE(net->ReadNetFromFile(file, 2601));
    NetRec2 w;
    net->GetNet(1, &w);
    EXPECT_EQ(w.attributes, 0x8005F0C0u);   // colour index 0x12 becomes 5
    // After a read the pointer fields hold the stored object numbers, not addresses, and must not
    // be dereferenced until they are resolved.
    EXPECT_EQ(reinterpret_cast<intptr_t>(w.objA), 4);
    EXPECT_EQ(reinterpret_cast<intptr_t>(w.objB), 9);
    EXPECT_EQ(w.conA, 1);
    EXPECT_EQ(w.conB, 2);
    EXPECT_EQ(w.flags, 0x4C00);

    // The first read used up its 20 bytes, so this one starts at the second record. The wrong
    // length fails with kSilentCancel, and nothing is appended: the list keeps its one wire.
    EXPECT_EQ(testsupport::FailureOf([&] { net->ReadNetFromFile(file, 2805); }), kSilentCancel);
    EXPECT_EQ(net->GetNumItems(), 1);
    net->Dispose();
    file->Dispose();
}

}  // namespace

namespace {

TEST(NetScrap, ReadsRecordsInThisMachinesOrder) {
    NetRec2 wire = {0x80120000u | (2u << netattr::kWidthShift), nullptr, nullptr, 1, 0, 0x0800};
    uint8_t stored[kStoredWireSize];
    // The numbers 3 and 8 are stored in place of the two object pointers, which are therefore free
    // to be null here.
    WriteStoredWire(wire, 3, 8, stored);
    gScrapHandle = NewHandle(0);
    gScrapOffset = 0;
    // The same bytes go in twice, so a difference between the two wires read back can only come
    // from the number passed to the reader.
    PutInScrap('WIRE', kStoredWireSize, stored, true);
    PutInScrap('WIRE', kStoredWireSize, stored, true);
    gScrapOffset = 4;   // past the first tag
    CNetList* net = new CNetList;
    net->INetList(nullptr, 0, 0, 0);
    EXPECT_TRUE(net->ReadNetFromScrap(2805));
    // The first read left the offset at the end of its record, which is the second tag; four more
    // bytes lead to the length behind it.
    gScrapOffset += 4;
    EXPECT_TRUE(net->ReadNetFromScrap(2601));
    NetRec2 now, old;
    net->GetNet(1, &now);
    net->GetNet(2, &old);
    EXPECT_EQ(now.attributes, wire.attributes);
    EXPECT_EQ(reinterpret_cast<intptr_t>(now.objB), 8);
    EXPECT_EQ(now.flags, 0x0800);
    // Read with 2601, colour index 0x12 becomes 5 and the width of 2 stays; read with 2805, the
    // attributes come back unchanged.
    EXPECT_EQ(netattr::ColorIndex(old.attributes), 5);
    EXPECT_EQ(netattr::Width(old.attributes), 2);
    net->Dispose();
    DisposeHandle(gScrapHandle);
    // The scrap handle is global, so it must not keep pointing at the disposed block.
    gScrapHandle = nullptr;
}

}  // namespace
