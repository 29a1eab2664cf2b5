// The rules of block code's automation calls that need no partner: the shared argument
// list (what stays pending, what is refused), the conversions of results and arguments,
// the reading of introspection data, the member names the program's object answers to,
// and the type codes of the type-information queries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "blockcall/RuntimeErrorHook.h"
#include "host/bus/AutomationBus.h"
#include "runtime/links/AutomationCalls.h"
#include "runtime/links/AutomationServer.h"
#include "runtime/links/AutomationVariants.h"
#include "runtime/links/TypeInfoQueries.h"

namespace {

using namespace runtime;

// Builds the length-prefixed string the OLE calls take: one count byte, then the characters, so
// "text" becomes 4 t e x t. The count is cast to one byte, so a string over 255 characters would
// get a wrong length.
struct OleP {
    explicit OleP(const std::string& s) : bytes(1, static_cast<unsigned char>(s.size())) {
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    // Points into the object's own buffer, so a temporary OleP serves as a call argument but the
    // pointer is gone once that full expression ends.
    operator const unsigned char*() const { return bytes.data(); }
    std::vector<unsigned char> bytes;
};

// Takes the length from the first byte and looks for no terminator, so an empty string reads back
// as "".
std::string OleText(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

class AutomationArguments : public testing::Test {
protected:
    // The tests reach objects through free functions and not through the fixture, so what one test
    // leaves must be dropped before the next one runs.
    void TearDown() override { ForgetAutomationObjects(); }
};

// Three answers are told apart: -2 refuses the dispatch value and keeps the list, -3 reports a put
// without a value, and 0 means no object was called. The last two leave the list empty.
TEST_F(AutomationArguments, StayPendingOnlyWhenTheDispatchValueIsRefused) {
    OLELongParam(5);
    OLEStringParam(OleP("text"));
    EXPECT_EQ(OLEDispatchInvoke(7, 1), -2);
    // The second refusal finds the same two arguments still there, so the first one consumed
    // nothing.
    EXPECT_EQ(OLEDispatchInvoke(kDispatchNone, 1), -2);
    EXPECT_EQ(PendingArgumentCount(), 2) << "kept for the next call";
    // Block 0 without an item and dispatch 0: nothing is called, the list empties.
    EXPECT_EQ(OLEInvoke(0, OleP(""), 1), 0);
    EXPECT_EQ(PendingArgumentCount(), 0);

    // This test creates no object, yet the answer is -3 and not 0: the missing value is reported
    // without an object behind the number.
    EXPECT_EQ(OLEDispatchPropertyPut(0x10000, 1), -3) << "a put without a value";
    EXPECT_EQ(PendingArgumentCount(), 0);
    // One argument is pending again, so the count of 0 after the call shows that the list was
    // emptied and not merely empty before.
    OLERealParam(1.5);
    EXPECT_EQ(OLEDispatchInvoke(0, 1), 0);
    EXPECT_EQ(PendingArgumentCount(), 0);
}

// The list of pending arguments and the ten string slots have separate lives: a call empties the
// first, while the second can still be read afterwards.
TEST_F(AutomationArguments, ByReferenceStringsTakeTenSlotsAndResultsOutsideThemAreEmpty) {
    for (int i = 0; i < 10; ++i) EXPECT_EQ(OLEVariantParam(OleP("v" + std::to_string(i))), 0);
    // The refused argument is not appended either, so the count stays at ten.
    EXPECT_EQ(OLEVariantParam(OleP("eleventh")), -1);
    EXPECT_EQ(PendingArgumentCount(), 10);
    Str255 out;
    // Slots are numbered from 1, so slot 3 holds the third string, "v2". Numbers 0 and 11 lie just
    // outside the range and give an empty string, not an error.
    EXPECT_EQ(OleText(OLEVariantResult(out, 3)), "v2") << "slot k belongs to the argument appended after k others";
    EXPECT_EQ(OleText(OLEVariantResult(out, 0)), "");
    EXPECT_EQ(OleText(OLEVariantResult(out, 11)), "");
    // A call that finds no object empties the list and leaves the slots.
    EXPECT_EQ(OLEInvoke(0, OleP(""), 1), 0);
    EXPECT_EQ(OleText(OLEVariantResult(out, 10)), "v9");
    // Nothing called yet: the result is empty and converts to nothing.
    EXPECT_EQ(OLELongResult(), 0);
    EXPECT_EQ(OleText(OLEStringResult(out)), "");
    EXPECT_EQ(OLEDispatchResult(), 0);
}

// A new object starts with one reference held by its creator, which is why the first OLEAddRef
// answers 2 and two releases are needed to end it.
TEST_F(AutomationArguments, ObjectsAreCountedAndGoneAfterTheirLastRelease) {
    const int32_t d = NewAutomationObject("org.example.Calc", "/org/example/Calc", "");
    EXPECT_GT(d, 31);
    EXPECT_EQ(OLEAddRef(d), 2);
    EXPECT_EQ(OLERelease(d), 1);
    EXPECT_EQ(OLERelease(d), 0);
    EXPECT_EQ(FindAutomationObject(d), nullptr);
    // Releasing a number whose object is gone answers 0 again, so a surplus release does not take
    // the count below zero.
    EXPECT_EQ(OLERelease(d), 0);
    EXPECT_EQ(OLEAddRef(0), 0);
    EXPECT_EQ(OLERelease(0), 0);
}

TEST(AutomationNames, ProgrammaticIdentifiersMapToBusNamePathAndInterface) {
    // With a bus name alone the path is derived from it: dots become slashes, and a hyphen becomes
    // an underscore because D-Bus object paths do not allow hyphens. A second word gives the path
    // and must start with a slash; a third gives the interface. Extra blanks between words do not
    // count.
    const struct {
        const char* progID;
        bool ok;
        const char *bus, *path, *interface;
    } cases[] = {
        {"org.example.Calc", true, "org.example.Calc", "/org/example/Calc", ""},
        {"org.example.my-calc", true, "org.example.my-calc", "/org/example/my_calc", ""},
        {"org.example.Calc /calc/Main", true, "org.example.Calc", "/calc/Main", ""},
        {"  org.example.Calc  /calc  org.example.Calc2 ", true, "org.example.Calc", "/calc", "org.example.Calc2"},
        {"Korvan.Application", true, "org.korvan.Link.Korvan", "/org/korvan/Application", "org.korvan.Application1"},
        {kKorvanClassID, true, "org.korvan.Link.Korvan", "/org/korvan/Application", "org.korvan.Application1"},
        {"", false, "", "", ""},
        {"org.example.Calc relative", false, "", "", ""},
        {"a b c d", false, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progID);
        // Fresh strings for each case, so a result left by the previous one cannot pass for this
        // one's.
        std::string bus, path, interface;
        ASSERT_EQ(ResolveProgID(c.progID, &bus, &path, &interface), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(bus, c.bus);
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(interface, c.interface);
    }
}

// The match is case-sensitive and finds the method's name anywhere in the given one. When two
// names occur, as in "ExecuteAndPoke", Poke (3) wins over Execute (1). A name without a match
// gives 0.
TEST(AutomationNames, TheProgramsObjectAnswersToNamesThatContainAMethodsName) {
    const struct {
        const char* name;
        int32_t dispid;
    } cases[] = {{"Poke", 3}, {"Request", 2}, {"MyExecute", 1}, {"ExecutePoke", 3}, {"ExecuteAndPoke", 3},
                 {"xRequest", 2}, {"poke", 0}, {"execute", 0}, {"", 0}};
    for (const auto& c : cases) EXPECT_EQ(DispIdOfName(c.name), c.dispid) << c.name;
}

TEST(AutomationVariants, ResultsConvertAsBlockCodeReadsThem) {
    Variant arr;
    arr.vt = VT_ARRAY | VT_R8;
    arr.items = {MakeReal(1), MakeReal(2.5)};
    // Automation's true is -1, all bits set, and it keeps that value when converted to an integer.
    Variant yes;
    yes.vt = VT_BOOL;
    yes.integer = -1;
    Variant object;
    object.vt = VT_DISPATCH;
    object.dispatch = 0x10010;
    // Only the expected field that belongs to the target type is compared; the others are fillers.
    // Rounding takes halves to the even neighbour (2.5 gives 2), 3e10 is refused because it
    // exceeds 2147483647, and text must be a number as a whole, so "4 apples" does not give 4.
    const struct {
        const char* what;
        Variant in;
        uint16_t to;
        bool ok;
        int64_t integer;
        double real;
        const char* text;
    } cases[] = {
        {"integer to text", MakeLong(-12), VT_BSTR, true, 0, 0, "-12"},
        {"real to text", MakeReal(2.5), VT_BSTR, true, 0, 0, "2.5"},
        {"nothing to text", Variant{}, VT_BSTR, true, 0, 0, ""},
        {"array to text", arr, VT_BSTR, true, 0, 0, "1\t2.5"},
        {"true to text", yes, VT_BSTR, true, 0, 0, "True"},
        {"text to integer", MakeText(" 42 "), VT_I4, true, 42, 0, ""},
        {"half to even", MakeReal(2.5), VT_I4, true, 2, 0, ""},
        {"too big", MakeReal(3e10), VT_I4, false, 0, 0, ""},
        {"words to integer", MakeText("4 apples"), VT_I4, false, 0, 0, ""},
        {"text to real", MakeText("1e-3"), VT_R8, true, 0, 0.001, ""},
        {"true to integer", yes, VT_I4, true, -1, 0, ""},
        {"integer to object", MakeLong(5), VT_DISPATCH, false, 0, 0, ""},
        {"array to real", arr, VT_R8, false, 0, 0, ""},
        {"object to text", object, VT_BSTR, false, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Variant out;
        ASSERT_EQ(ChangeType(c.in, c.to, &out), c.ok);
        if (!c.ok) continue;
        // VT_DISPATCH has no branch here because its one case is refused and has left the loop
        // already.
        if (c.to == VT_I4) {
            EXPECT_EQ(out.integer, c.integer);
        } else if (c.to == VT_R8) {
            EXPECT_DOUBLE_EQ(out.real, c.real);
        } else if (c.to == VT_BSTR) {
            EXPECT_EQ(out.text, c.text);
        }
    }
}

TEST(AutomationVariants, ArgumentsTakeTheTypeTheMemberDeclares) {
    using host::bus::BusValue;
    // The signatures are D-Bus type codes: y is a byte, so 300 does not fit, and u is unsigned, so
    // -1 does not. An array takes text split at tabs, or a single value as its one element, while
    // empty text gives no elements instead of one empty string.
    const struct {
        const char* what;
        Variant in;
        const char* signature;
        bool ok;
        const char* sent;   // the value's type and text after sending
    } cases[] = {
        {"integer as int64", MakeLong(7), "x", true, "x7"},
        {"integer as byte out of range", MakeLong(300), "y", false, ""},
        {"negative as unsigned", MakeLong(-1), "u", false, ""},
        {"real rounded for an integer", MakeReal(2.6), "i", true, "i3"},
        {"text read as a real", MakeText("2.25"), "d", true, "d2.25"},
        {"text that is no number", MakeText("abc"), "d", false, ""},
        {"integer as text", MakeLong(9), "s", true, "s9"},
        {"text split at tabs", MakeText("1\t2\t3.5"), "ad", true, "ad[1,2,3.5]"},
        {"empty text, empty array", MakeText(""), "as", true, "as[]"},
        {"one number, one element", MakeReal(4), "ai", true, "ai[4]"},
        {"any type: its own", MakeReal(1.5), "v", true, "d1.5"},
        {"Mac text to UTF-8", MakeText("caf\x8e"), "s", true, "scaf\xc3\xa9"},
        {"no object paths from values", MakeText("/a"), "o", false, ""},
        {"no structures", MakeLong(1), "(ii)", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BusValue out;
        ASSERT_EQ(VariantToBus(c.in, c.signature, &out), c.ok);
        if (!c.ok) continue;
        // %g drops trailing zeros, so the element 1.0 of a real array shows as 1 and the expected
        // texts stay short.
        auto show = [](const BusValue& v) {
            if (v.kind == BusValue::kInteger) return std::to_string(v.integer);
            if (v.kind == BusValue::kReal) {
                char b[32];
                std::snprintf(b, sizeof b, "%g", v.real);
                return std::string(b);
            }
            return v.text;
        };
        // Starts from the signature of the value produced, not the one asked for: for "v" the
        // value goes out under its own type, so 1.5 shows as "d1.5".
        std::string sent = out.signature;
        if (out.kind == BusValue::kList) {
            sent += "[";
            for (size_t i = 0; i < out.items.size(); ++i) sent += (i ? "," : "") + show(out.items[i]);
            sent += "]";
        } else {
            sent += show(out);
        }
        EXPECT_EQ(sent, c.sent);
    }
}

TEST(AutomationIntrospection, MembersOfTheObjectItselfWithArgumentsAndAnnotations) {
    // The text holds traps for the parser: a tag inside a comment, escaped quotes and ampersands
    // in a value, an argument without direction, and a child node with an interface of its own.
    const std::string xml =
        "<?xml version=\"1.0\"?>\n<!-- a comment <node> -->\n<node name=\"/a\">\n"
        " <interface name=\"org.example.A1\">\n"
        "  <method name=\"Add\"><annotation name=\"org.korvan.HelpString\" value=\"Adds &quot;two&quot; &amp; more\"/>"
        "<arg name=\"a\" type=\"i\" direction=\"in\"/><arg name=\"b\" type=\"d\"/>"
        "<arg name=\"sum\" type=\"d\" direction=\"out\"/></method>\n"
        "  <signal name=\"Changed\"><arg name=\"what\" type=\"s\"/></signal>\n"
        "  <property name=\"Name\" type=\"s\" access=\"readwrite\"/>\n"
        "  <property name=\"Secret\" type=\"s\" access=\"write\"><annotation name=\"x.HelpContext\" value=\"12\"/>"
        "</property>\n"
        " </interface>\n"
        " <node name=\"child\"><interface name=\"org.example.Child\"><method name=\"Hidden\"/></interface></node>\n"
        "</node>\n";
    std::vector<host::bus::BusInterface> interfaces;
    ASSERT_TRUE(host::bus::ParseIntrospection(xml, &interfaces));
    ASSERT_EQ(interfaces.size(), 1u) << "a child node's interfaces are another object's";
    const auto& m = interfaces[0].members;
    // Methods, signals and properties share one list in document order, so the indexes below are
    // Add, Changed, Name and Secret.
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0].name, "Add");
    ASSERT_EQ(m[0].args.size(), 3u);
    EXPECT_FALSE(m[0].args[1].out) << "an argument without direction is an input";
    EXPECT_TRUE(m[0].args[2].out);
    // Annotations are found by the last part of their name, whatever the prefix:
    // "org.korvan.HelpString" here and "x.HelpContext" below.
    EXPECT_EQ(m[0].Annotation("HelpString"), "Adds \"two\" & more");
    EXPECT_EQ(m[1].kind, host::bus::BusMember::kSignal);
    EXPECT_TRUE(m[2].readable && m[2].writable);
    EXPECT_TRUE(!m[3].readable && m[3].writable);
    EXPECT_EQ(m[3].Annotation("HelpContext"), "12");

    // In turn: no text, an element never closed, an attribute value without its closing quote, no
    // element at all, and an attribute without a value.
    for (const char* broken : {"", "<node>", "<node><interface name=\"a></node>", "just text", "<node attr></node>"})
        EXPECT_FALSE(host::bus::ParseIntrospection(broken, &interfaces)) << broken;
    // The program's own description reads back as its three methods.
    ASSERT_TRUE(host::bus::ParseIntrospection(host::bus::AutomationIntrospection(), &interfaces));
    ASSERT_FALSE(interfaces.empty());
    EXPECT_EQ(interfaces[0].name, host::bus::kAutomationInterface);
    ASSERT_EQ(interfaces[0].members.size(), 3u);
    // Member numbers count from 1, so index 1 is member 2, the number DispIdOfName gives for
    // "Request".
    EXPECT_EQ(interfaces[0].members[1].name, "Request") << "Request is member 2";
}

TEST(AutomationTypeInfo, TypeCodesOfVariantTypesAndSignatures) {
    // An array's code is 10 plus its element's: "ai" gives 11 and "as" gives 13. Structures,
    // dictionaries and arrays of arrays have no variant type here, so they become VT_UNKNOWN with
    // the catch-all code 10.
    const struct {
        const char* signature;
        uint16_t vt;
        int32_t code;
    } cases[] = {
        {"i", VT_I4, 1},  {"n", VT_I2, 1},       {"d", VT_R8, 2},          {"s", VT_BSTR, 3},
        {"o", VT_DISPATCH, 4}, {"v", VT_VARIANT, 9}, {"b", VT_BOOL, 10},   {"x", VT_I8, 10},
        {"ai", VT_ARRAY | VT_I4, 11}, {"as", VT_ARRAY | VT_BSTR, 13}, {"a{sv}", VT_UNKNOWN, 10},
        {"(ii)", VT_UNKNOWN, 10}, {"aai", VT_UNKNOWN, 10}, {"", VT_EMPTY, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VarTypeOfSignature(c.signature), c.vt) << c.signature;
        // Uses the expected type and not the computed one, so a mistake in one function does not
        // show up as a failure of the other.
        EXPECT_EQ(translateVT(c.vt), c.code) << c.signature;
    }
    EXPECT_EQ(translateVT(VT_NULL), 0);
    EXPECT_EQ(translateVT(30), 3) << "an ANSI string";
    EXPECT_EQ(translateVT(VT_ARRAY | VT_VARIANT), 19);
}

// Signatures from another program's introspection data nest no deeper than the bus allows:
// a deeper one is no type, however long, and walking it costs no stack to speak of.
TEST(AutomationTypeInfo, SignaturesDeeperThanTheBusAllowsAreNoType) {
    const std::string deepArray = std::string(200000, 'a') + "i";
    // The brackets balance, so the length of 0 comes from the depth alone and not from a malformed
    // signature.
    const std::string deepStruct = std::string(100000, '(') + "i" + std::string(100000, ')');
    EXPECT_EQ(host::bus::FirstTypeLength(deepArray), 0u);
    EXPECT_EQ(host::bus::FirstTypeLength(deepStruct), 0u);
    EXPECT_EQ(VarTypeOfSignature(deepArray), VT_UNKNOWN);
    // Arrays and a structure nest 61 levels deep here and are still accepted. The type is 63
    // characters long, and a following "s" adds nothing because only the first complete type is
    // measured.
    const std::string allowed = std::string(30, 'a') + "(" + std::string(30, 'a') + "i)";
    EXPECT_EQ(host::bus::FirstTypeLength(allowed), allowed.size());
    EXPECT_EQ(host::bus::FirstTypeLength(allowed + "s"), allowed.size());
}

// Both ways of naming no object are covered: dispatch 0 or kDispatchNone, and block 0 with an
// empty item name. Unlike OLEDispatchInvoke, which answers -2 for kDispatchNone, the queries give
// 0 or an empty string.
TEST(AutomationTypeInfo, QueriesWithoutAnObjectAnswerNothing) {
    OleP item("");
    EXPECT_EQ(OLEDispatchGetFuncIndex(0, 1), 0);
    EXPECT_EQ(OLEDispatchGetFuncInfo(0, 0, 0), 0);
    EXPECT_EQ(OLEDispatchGetHelpContext(kDispatchNone, 1), 0);
    EXPECT_EQ(OLEGetDispID(0, item, OleP("Add")), 0);
    Str255 out;
    EXPECT_EQ(OleText(OLEGetDispatchName(out, 0, item, 1)), "");
    // The names query answers for "no object" before it looks at the array it was given.
    EXPECT_EQ(OLEDispatchGetNames(kDispatchNone, 0, 0, 0, 0, nullptr, 1), 0);
}

std::vector<int32_t> sErrors;
// Only records and returns, so the query carries on after raising the error and its answer can be
// checked as well.
void RecordError(int32_t number, const char*) { sErrors.push_back(number); }

TEST(AutomationTypeInfo, AnArrayOfTheWrongKindStopsTheBlockWithError216) {
    sErrors.clear();
    const RuntimeErrorHandler previous = SetRuntimeErrorHandler(RecordError);
    const struct {
        bool names;
        int16_t number, type;
        int32_t rowBytes;
    } cases[] = {
        {false, 1, kTypeInteger, 4},     // numbers for documentation
        {false, 0, kTypeString, 256},    // not a dynamic array
        {false, 1, kTypeString31, 32},   // names' strings for documentation
        {true, 1, kTypeString, 256},     // documentation's strings for names
        {true, 1, kTypeString31, 64},    // an element too large
    };
    for (const auto& c : cases) {
        sErrors.clear();
        // The two queries check in a different order. Documentation looks at its array first, so
        // kDispatchNone still raises the error; names answers 0 for kDispatchNone before looking
        // at the array, so it needs another dispatch value to get that far.
        const int32_t answer = c.names ? OLEDispatchGetNames(0x10000, c.number, c.type, c.rowBytes, 0, nullptr, 1)
                                       : OLEDispatchGetDoc(kDispatchNone, c.number, c.type, c.rowBytes, 0, nullptr, 1, 1);
        EXPECT_EQ(answer, 0);
        // The whole list is compared, so an error raised twice fails as well as one that is
        // missing.
        EXPECT_EQ(sErrors, std::vector<int32_t>{kErrBadNameArray}) << c.names << " " << c.type << " " << c.rowBytes;
    }
    // The handler is shared by the whole program. The loop uses only EXPECT checks, which do not
    // leave the test, so a failing case still gets here.
    SetRuntimeErrorHandler(previous);
}

}  // namespace
