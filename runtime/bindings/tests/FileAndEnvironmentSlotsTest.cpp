// The slots of the file, table text, version and path, block label, serial and driver,
// and animation check-code functions all lead to their functions.
#include <gtest/gtest.h>

#include <string>

#include "runtime/bindings/SlotBindings.h"

namespace {

// Keeps expected slot numbers and names in six lists, one per family, and checks them against the
// binding table. The single test walks the lists and looks each number up in SlotBindings(), then
// compares name, function pointer and argument size. It reads only the table: no jump table is
// filled and no block code runs, so no set-up is needed. A slot added to a list must also be added
// to the total at the end of the test.
struct Slot {
    int16_t slot;
    const char* name;
};

// Stored block code calls these numbers.
constexpr Slot kFileSlots[] = {
    {90, "fileOpen"}, {95, "fileNew"}, {91, "fileRead"}, {93, "fileWrite"}, {1214, "fileWrite"},
    {94, "fileRewind"}, {96, "fileClose"}, {97, "fileEndOfFile"}, {92, "fileGetDelimiter"},
    {1471, "stripLFs"}, {246, "FileExists"}, {245, "FileDelete"}, {1244, "FileIsOpen"},
    {244, "FileGetPathName"}, {1349, "CreateFolder"}, {1482, "StripPathIfLocal"},
    {1508, "GetDirectoryContents"}};
constexpr Slot kTableTextSlots[] = {{176, "Import"}, {177, "Export"}, {1156, "ImportText"}, {1157, "ExportText"}};
constexpr Slot kVersionSlots[] = {
    {1210, "GetKorvanVersionString"}, {1528, "GetLibraryVersion"}, {1461, "GetLibraryInfo"},
    {1215, "GetBlockDates"}, {78, "now"}, {1217, "DiffDate"}, {1216, "ModifyDate"}, {1348, "GetAppPath"},
    {1393, "GetModelPath"}, {1245, "GetCurrentPlatform"}, {1328, "GetFileReadVersion"},
    {1356, "GetFileReadVersionString"}, {1247, "FreeMemory"}};
constexpr Slot kLabelSlots[] = {{123, "blockName"}, {1187, "GetBlockLabel"}, {1188, "SetBlockLabel"},
                                {1189, "ShowBlockLabel"}, {1454, "GetLibraryPathName"}};
constexpr Slot kSerialSlots[] = {{120, "serialReset"},     {121, "serialRead"},     {122, "serialWrite"},
                                 {168, "myOpenDriver"},    {169, "myCloseDriver"},  {170, "myFSRead"},
                                 {171, "myFSWrite"},       {172, "myDeviceControl"}, {173, "myDeviceStatus"},
                                 {174, "myDevKillIO"}};
constexpr Slot kCheckCodeSlots[] = {{1486, "ProofEncodeReset"}, {1487, "ProofEncode"}};

TEST(FileAndEnvironmentSlots, EverySlotIsBoundToItsFunction) {
    // The spans only view the constexpr arrays above, so lists of different lengths fit in one
    // array without copying.
    const std::pair<const char*, std::span<const Slot>> families[] = {
        {"files", kFileSlots},     {"table text", kTableTextSlots}, {"versions", kVersionSlots},
        {"labels", kLabelSlots},   {"serial", kSerialSlots},        {"check code", kCheckCodeSlots}};
    int walked = 0;
    for (const auto& [family, slots] : families)
        for (const Slot& s : slots) {
            SCOPED_TRACE(std::string(family) + " " + std::to_string(s.slot));
            // The scan has no break, so if a slot were bound twice the last entry would be the one
            // checked.
            const SlotBinding* bound = nullptr;
            for (const SlotBinding& b : SlotBindings())
                if (b.slot == s.slot) bound = &b;
            // The fatal form leaves the test here, because the lines below dereference the
            // pointer.
            ASSERT_NE(bound, nullptr);
            EXPECT_EQ(std::string(bound->name), s.name);
            EXPECT_NE(bound->fn, nullptr) << "leads to undefined";
            // An unknown size is stored as -1, so this demands a stated size; 0 is valid for a
            // function without arguments.
            EXPECT_GE(bound->argBytes, 0);
            ++walked;
        }
    // One term per list, in the order of families: 51 slots in all.
    EXPECT_EQ(walked, 17 + 4 + 13 + 5 + 10 + 2);
}

}  // namespace
