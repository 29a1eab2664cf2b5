// devtools/compiler/tests/PrototypesTest.cpp
#include "devtools/compiler/Prototypes.h"
#include "devtools/compiler/tests/CompilerTestSupport.h"
#include "runtime/compilerslots/CompilerSlots.h"
#include "runtime/bindings/SlotBindings.h"
#include "shell/ResourceSwap.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "testsupport/TempPath.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vorl::test {
namespace {

// A prototype table as loaded (16-bit fields in this machine's order).
class TableBuilder {
public:
    // Appends one record: length byte and name, result type, slot, number of parameters, then four
    // bytes for each parameter. The name's length must fit in one byte. For "sqrt" with one
    // parameter this makes 6 + 6 + 4 = 16 bytes.
    TableBuilder& Add(const char* name, int16_t result, int16_t slot,
                      std::vector<std::array<uint8_t, 4>> parms) {
        ++count_;
        const size_t n = std::strlen(name);
        bytes_.push_back(static_cast<uint8_t>(n));
        bytes_.insert(bytes_.end(), name, name + n);
        // The length byte and the name together take an even number of bytes: "sqrt" needs 5 and
        // gets a pad, "first" needs 6 and gets none. The walk over the real table below rounds in
        // the same way.
        if ((n + 1) % 2) bytes_.push_back(0);
        Put16(result);
        Put16(slot);
        Put16(static_cast<int16_t>(parms.size()));
        for (const auto& p : parms) bytes_.insert(bytes_.end(), p.begin(), p.end());
        return *this;
    }
    // Leaves out the last cut bytes but keeps the count as it was, so a cut table promises more
    // records than it holds. Each call makes a new handle, which the caller owns, and the builder
    // can be used again.
    Handle Build(size_t cut = 0) const {
        std::vector<uint8_t> all(2);
        std::memcpy(all.data(), &count_, 2);
        all.insert(all.end(), bytes_.begin(), bytes_.end() - cut);
        Handle h = NewHandle(static_cast<Size>(all.size()));
        std::memcpy(*h, all.data(), all.size());
        return h;
    }

private:
    void Put16(int16_t v) {
        uint8_t b[2];
        std::memcpy(b, &v, 2);
        bytes_.insert(bytes_.end(), b, b + 2);
    }
    int16_t count_ = 0;
    std::vector<uint8_t> bytes_;
};

class PrototypeTest : public testing::Test {
protected:
    // The compiler finds the table through this global, so a table left behind would put its
    // functions into later compiles. Clearing it also keeps it from being disposed of twice.
    void TearDown() override {
        if (gPrototypeTable) DisposeHandle(gPrototypeTable);
        gPrototypeTable = nullptr;
    }
};

TEST_F(PrototypeTest, FunctionSymbolsFromPrototypes) {
    gPrototypeTable = TableBuilder()
                          .Add("sqrt", mtReal, 32, {{6, 3, 0, 0}})
                          .Add("Lookup", mtReal, 1300, {{6, 3, 0, 0}, {6, 3, 0, 1}})
                          .Add("NameOf", mtString, 1301, {{3, 3, 0, 0}, {7, 3, 0, 0}, {6, 4, 0, 0}})
                          .Add("Beep", mtNone, 1302, {})
                          .Build();
    ASSERT_TRUE(Compile("REAL x;"));
    struct Case { const char* name; int32_t slot; uint8_t type; int32_t parms; int32_t argSize; };
    // Every function starts with 8 bytes. A REAL adds 8, an array 20, an INTEGER or a string 4 and
    // a function 8; a string result adds 4 for its hidden place. NameOf comes to 8 + 4 + 4 + 4 + 8
    // = 28.
    const Case cases[] = {
        {"sqrt", 32, mtReal, 1, 16},
        {"lookup", 1300, mtReal, 2, 8 + 8 + 20},
        {"NameOf", 1301, mtString, 3, 8 + 4 + 4 + 4 + 8},   // hidden result, INTEGER, string, function
        {"beep", 1302, mtNone, 0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Symbol* s = findsym(c.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->kind, symFunction);
        EXPECT_EQ(s->storage, stGlobals);
        // Slots are six bytes apart from offset 288 on, so sqrt in slot 32 has the address 288 +
        // 192 = 480.
        EXPECT_EQ(s->address, 288 + 6 * c.slot);
        EXPECT_EQ(s->mathType, c.type);
        EXPECT_EQ(s->parmCount, c.parms);
        EXPECT_EQ(s->argSize, c.argSize);
        // String types have codes above mtReal, while mtNone does not, so Beep returns no string.
        EXPECT_EQ(s->returnsString != 0, c.type > mtReal);
    }
    // In the four bytes of a parameter the second is its kind and the fourth its number of
    // dimensions.
    EXPECT_EQ((*findsym("Lookup")->parms)[1].dimCount, 1);
    EXPECT_EQ((*findsym("NameOf")->parms)[2].kind, 4);
    // The table above lists neither slot 35 nor slot 1228. These addresses follow from the slot
    // numbers and need only that a table is there, as the end of the next test shows.
    EXPECT_EQ(gRemembered.makeArrayVal, 288 + 6 * 35);
    EXPECT_EQ(gRemembered.dllStdcall[3], 288 + 6 * 1228);
    // A system function named in an error is a system function.
    EXPECT_FALSE(Compile("REAL sqrt;"));
    EXPECT_EQ(gCompileError.kindText, kKindSystemFunction);
}

TEST_F(PrototypeTest, ADamagedTableEndsTheWalk) {
    TableBuilder b;
    b.Add("first", mtReal, 13, {{6, 3, 0, 0}}).Add("second", mtReal, 14, {{6, 3, 0, 0}, {6, 3, 0, 0}});
    // The second record ends in 8 bytes of parameters. Cuts of 1 and 4 bytes fall in its last
    // parameter, and 9 reaches into the count before them. In each case the record is dropped
    // whole, not entered with fewer parameters, and the first one stays.
    for (size_t cut : {1, 4, 9}) {
        SCOPED_TRACE(cut);
        gPrototypeTable = b.Build(cut);
        ASSERT_TRUE(Compile("REAL x;"));
        EXPECT_NE(findsym("first"), nullptr);
        EXPECT_EQ(findsym("second"), nullptr);
        // Build made a new handle for this pass, so it is released before the next one replaces
        // it.
        DisposeHandle(gPrototypeTable);
    }
    // The last handle is already disposed of; without this the compile below and TearDown would
    // use it again.
    gPrototypeTable = nullptr;
    ASSERT_TRUE(Compile("REAL x;"));
    EXPECT_EQ(gRemembered.makeArrayVal, 0) << "no table, nothing remembered";
}

TEST_F(PrototypeTest, TheTableJoinsTheResourcesInOrder) {
    const testsupport::TempFolder folder("prto");
    const std::string path = folder.Path("prototypes.rsr");
    ASSERT_EQ(CreateResFileAtPath(path), noErr);
    int16_t ref = OpenResFileAtPath(path, 3);
    ASSERT_GT(ref, 0);
    // AddResource makes the handle part of the open resource file, so the test does not dispose of
    // it.
    AddResource(TableBuilder().Add("a", 6, 13, {}).Build(), kPrototypeType, 256, nullptr);
    AddResource(TableBuilder().Add("b", 6, 14, {}).Add("c", 6, 15, {}).Build(), kPrototypeType, 257, nullptr);
    AddResource(TableBuilder().Add("d", 6, 16, {}).Build(), kPrototypeType, 259, nullptr);   // after a gap
    gPrototypeTable = LoadPrototypeTable();
    // Closed before the compile, so the joined table has to stand without the resources it was
    // made from.
    CloseResFile(ref);
    ASSERT_NE(gPrototypeTable, nullptr);
    ASSERT_TRUE(Compile("REAL x;"));
    EXPECT_NE(findsym("a"), nullptr);
    EXPECT_NE(findsym("c"), nullptr);
    EXPECT_EQ(findsym("d"), nullptr) << "257 ends the run of numbers";
}

std::string Upper(std::string s) {
    // toupper is undefined for negative values, which a char above 127 can be, hence the cast to
    // unsigned char.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// KORVAN_BUILD, else three folders above this program.
std::string BuildFolder() {
    if (const char* build = std::getenv("KORVAN_BUILD")) return build;
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "";
    // readlink writes no ending zero, so the length it returned bounds the string.
    std::string path(exe, static_cast<size_t>(n));
    // The first cut takes off the program's name and the other two a folder each: /b/x/y/prog
    // becomes /b.
    for (int i = 0; i < 3; ++i) path = path.substr(0, path.rfind('/'));
    return path;
}

TEST_F(PrototypeTest, EveryPrototypeOfTheProgramNamesABoundSlot) {
    std::string path = BuildFolder() + "/app/Korvan.RSR";
    struct stat st;
    if (stat(path.c_str(), &st) != 0) GTEST_SKIP() << path << " is not built";
    // This has to come before the table is loaded: the walk below reads its 16-bit fields in this
    // machine's order.
    InstallResourceSwap();
    int16_t ref = OpenResFileAtPath(path, 1);
    ASSERT_GT(ref, 0);
    gPrototypeTable = LoadPrototypeTable();
    CloseResFile(ref);
    ASSERT_NE(gPrototypeTable, nullptr);
    ASSERT_TRUE(Compile("REAL x;"));
    // Taken after the compile, since a pointer into a handle's block is good only until the block
    // moves. Nothing is compiled during the walk.
    const uint8_t* data = reinterpret_cast<const uint8_t*>(*gPrototypeTable);
    int16_t count;
    std::memcpy(&count, data, 2);
    EXPECT_GT(count, 0);
    int checked = 0;
    size_t pos = 2;
    std::set<std::string> declared;   // upper case: Vorl names ignore case
    for (int i = 0; i < count; ++i) {
        std::string name(reinterpret_cast<const char*>(data + pos + 1), data[pos]);
        SCOPED_TRACE(name);
        EXPECT_TRUE(declared.insert(Upper(name)).second) << "declared twice";
        // Steps over the length byte and the name, rounded up to even: a length of 4 or of 5 gives
        // 6.
        pos += (data[pos] + 2) & ~1;
        int16_t slot, parms;
        std::memcpy(&slot, data + pos + 2, 2);
        std::memcpy(&parms, data + pos + 4, 2);
        // Moves on to the next record before the checks, so that the continue below leaves pos in
        // the right place. Six bytes hold result, slot and count; each parameter takes four.
        pos += 6 + 4 * parms;
        // The DLL-call functions are recognised by their entry and call the address
        // given them; their slots stay unbound.
        if ((slot >= 1197 && slot <= 1204) || (slot >= 1225 && slot <= 1228)) {
            Symbol* s = findsym(name.c_str());
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->address, 288 + 6 * slot);
            EXPECT_EQ(parms, 0);
            continue;
        }
        const SlotBinding* bound = nullptr;
        for (const SlotBinding& b : SlotBindings())
            if (b.slot == slot) bound = &b;
        for (const SlotBinding& b : CompilerSlotBindings())
            if (b.slot == slot) bound = &b;
        // Both binding lists have been searched by now; a null pointer means that neither binds
        // the slot.
        ASSERT_NE(bound, nullptr) << "slot " << slot;
        // A function may be bound under its own name or under that name with "Extended" added.
        EXPECT_TRUE(name == bound->name || name + "Extended" == bound->name) << bound->name;
        Symbol* s = findsym(name.c_str());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->address, 288 + 6 * slot);
        // The call pushes what the bound function reads: the parameter area less its 8.
        if (bound->argBytes >= 0) {
            ++checked;
            EXPECT_EQ(s->argSize - 8, bound->argBytes) << "argument bytes of " << bound->name;
        }
    }
    // The records must fill the handle exactly; a wrong count or parameter number would end the
    // walk short of the end or beyond it.
    EXPECT_EQ(pos, static_cast<size_t>(GetHandleSize(gPrototypeTable)));
    EXPECT_GT(checked, 0);

    // Every function the run-time library runs can be called by its name, but for those
    // that compiled code reaches by slot number and the do-nothing operations of old code.
    const std::set<std::string> bySlotOnly = {
        "CALLEVERYONE", "STACKOVER", "DIMERROR", "DIMERROR2", "DIMERRORV5", "NILARRAY", "NILARRAY2",
        "NILARRAYV5", "MYSTRCPY", "MYSTRCPY15", "MYSTRCPY31", "MYSTRCAT", "STRCONVERT", "PSTRCMP", "GETDSTR",
        "__MSTAACTION", "DEBUGGERCALL",
    };
    auto reachable = [&](const SlotBinding& b) {
        std::string name = Upper(b.name);
        // rfind with position 0 finds a match only at the start, so these two tests look for a
        // prefix. A binding without a function has nothing to call and is passed over.
        if (!b.fn || bySlotOnly.count(name) || name.rfind("SANE", 0) == 0 || name.rfind("COMPAREOP", 0) == 0)
            return;
        // A bound "fooExtended" counts as declared under either name. The length test keeps a name
        // that is nothing but the suffix from becoming empty.
        const std::string plain = name.size() > 8 && name.ends_with("EXTENDED") ? name.substr(0, name.size() - 8) : name;
        EXPECT_TRUE(declared.count(name) || declared.count(plain)) << b.name << " (slot " << b.slot << ") has no prototype";
    };
    for (const SlotBinding& b : SlotBindings()) reachable(b);
    for (const SlotBinding& b : CompilerSlotBindings()) reachable(b);
}

}  // namespace
}  // namespace vorl::test
