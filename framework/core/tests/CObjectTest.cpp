// framework/core/tests/CObjectTest.cpp
#include <gtest/gtest.h>

#include <string>

#include "framework/core/COLEObject.h"
#include "framework/core/CObject.h"
#include "framework/core/tests/TestSupport.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

// Exercises object lifetime and class records with small classes of its own: the chain CSquare,
// CShape, CObject, a watcher that looks at a variable from inside Dispose, and a class with an
// oversized name. Objects are made with new and ended with Dispose or __ForgetObject, never with
// delete. Later tests take the __Forget family through handles, pointers, resources and drawing
// records, where the variable must end null whether or not anything was released.
class CShape : public CObject {
    DECLARE_CLASS_INFO(CShape)
public:
    int32_t width;
    double area;
    char label[40];
    CObject* owner;
};
DEFINE_CLASS_INFO(CShape, CObject)

class CSquare : public CShape {
    DECLARE_CLASS_INFO(CSquare)
public:
    int64_t side;
};
DEFINE_CLASS_INFO(CSquare, CShape)

// Records the variable it is forgotten through, as seen while Dispose runs.
class CWatcher : public CObject {
    DECLARE_CLASS_INFO(CWatcher)
public:
    // Both pointers lead outside the object, so the test can set them up beforehand and read the
    // result once the object is gone.
    CWatcher** variable;
    bool* sawNull;
    void Dispose() override {
        *sawNull = (*variable == nullptr);
        // Comes last, because the fields read above must not be used once the object is disposed.
        CObject::Dispose();
    }
};
DEFINE_CLASS_INFO(CWatcher, CObject)

const std::string kLongName(300, 'L');
class CLongName : public CObject {
    DECLARE_CLASS_INFO(CLongName)
};
// Written out by hand instead of with DEFINE_CLASS_INFO, so that the record can carry a
// 300-character name. It must stand after kLongName, whose c_str is taken during initialisation.
const __StatClassStruct CLongName::classCLongName = {&CObject::classCObject, kLongName.c_str()};

using ObjectModel = coretest::ArenaLeakCheck;

TEST_F(ObjectModel, NewZeroFillsRecordsSizeAndLivesInTheArena) {
    // Dirty the arena first so that zeroes cannot come from fresh pages.
    void* junk = arena::Allocate(sizeof(CSquare), false);
    // The junk block has exactly CSquare's size, so the allocation below can land on these bytes;
    // any field that is not cleared would then show 0xA5.
    std::memset(junk, 0xA5, sizeof(CSquare));
    arena::Free(junk);

    CSquare* sq = new CSquare;
    EXPECT_TRUE(arena::Contains(sq, sizeof(CSquare)));
    // An address below 2 GB fits a signed 32-bit integer without turning negative.
    EXPECT_LT(reinterpret_cast<uintptr_t>(sq), uintptr_t{1} << 31);
    // The size is that of the class made with new, side included, not that of the base class that
    // holds the field.
    EXPECT_EQ(sq->objectSize, sizeof(CSquare));
    EXPECT_EQ(sq->width, 0);
    EXPECT_EQ(sq->area, 0.0);
    EXPECT_EQ(sq->owner, nullptr);
    EXPECT_EQ(sq->side, 0);
    for (char c : sq->label) EXPECT_EQ(c, 0);
    EXPECT_EQ(sq->KorvanGetClassInfo(), &CSquare::classCSquare);
    sq->Dispose();
}

TEST_F(ObjectModel, CopyIsAnIndependentBlockOfTheSameSizeAndClass) {
    CShape* original = new CShape;
    original->width = 17;
    original->area = 2.5;
    std::strcpy(original->label, "box");
    CShape* copy = static_cast<CShape*>(original->Copy());
    ASSERT_NE(copy, original);
    EXPECT_EQ(copy->objectSize, original->objectSize);
    EXPECT_EQ(copy->KorvanGetClassInfo(), &CShape::classCShape);
    EXPECT_EQ(copy->width, 17);
    EXPECT_STREQ(copy->label, "box");
    // Changing and then disposing of the copy must leave the original intact; its number and its
    // text are both read afterwards.
    copy->width = 3;
    copy->Dispose();
    EXPECT_EQ(original->width, 17);
    EXPECT_STREQ(original->label, "box");
    original->Dispose();
}

TEST_F(ObjectModel, StatMemberFollowsTheBaseChain) {
    struct Case {
        const __StatClassStruct* start;
        const __StatClassStruct* wanted;
        bool member;
    };
    // Covers a grandparent, a parent, the class itself, a subclass, an unrelated class and a null
    // start. The chain is followed only upwards, so CShape is not a member of CSquare.
    const Case cases[] = {
        {&CSquare::classCSquare, &CObject::classCObject, true},
        {&CSquare::classCSquare, &CShape::classCShape, true},
        {&CSquare::classCSquare, &CSquare::classCSquare, true},
        {&CShape::classCShape, &CSquare::classCSquare, false},   // a subclass's record
        {&COLEObject::classCOLEObject, &CObject::classCObject, true},
        {&CShape::classCShape, &COLEObject::classCOLEObject, false},
        {nullptr, &CObject::classCObject, false},
    };
    for (const Case& c : cases) {
        // The last case has a null start, so its name is not read.
        SCOPED_TRACE(testing::Message() << (c.start ? c.start->name : "null") << " in " << c.wanted->name);
        EXPECT_EQ(__stat_Member(c.start, c.wanted), c.member);
    }
    CSquare* sq = new CSquare;
    // This form takes an object and a bare class name instead of two records.
    EXPECT_TRUE(member(sq, CShape));
    EXPECT_FALSE(member(sq, COLEObject));
    sq->Dispose();
}

TEST_F(ObjectModel, ClassNameComesFromTheRecordCutAt255) {
    Str255 name;
    CSquare* sq = new CSquare;
    sq->GetClassNameTCL(name);
    EXPECT_EQ(coretest::ToString(name), "CSquare");
    // The answer is true for either argument.
    EXPECT_TRUE(sq->Lock(false));
    EXPECT_TRUE(sq->Lock(true));
    sq->Dispose();

    CLongName* longName = new CLongName;
    longName->GetClassNameTCL(name);
    // The 300-character name is cut to 255, not wrapped to 44 as CtoP would do.
    EXPECT_EQ(name[0], 255);
    EXPECT_EQ(coretest::ToString(name), kLongName.substr(0, 255));
    longName->Dispose();
}

TEST_F(ObjectModel, ForgetClearsTheVariableBeforeReleasing) {
    CWatcher* w = nullptr;
    __ForgetObject(w);   // null: nothing happens
    EXPECT_EQ(w, nullptr);

    bool sawNull = false;
    w = new CWatcher;
    // The watcher gets the address of the very variable that __ForgetObject clears, so its Dispose
    // can see whether the clearing came first. Released first, the variable would still hold the
    // object and sawNull would stay false.
    w->variable = &w;
    w->sawNull = &sawNull;
    __ForgetObject(w);
    EXPECT_EQ(w, nullptr);
    EXPECT_TRUE(sawNull);

    Handle h = NewHandle(10);
    __ForgetHandle(h);
    EXPECT_EQ(h, nullptr);
    // The variable is already null here, so forgetting it twice must be harmless.
    __ForgetHandle(h);
    StringHandle s = reinterpret_cast<StringHandle>(NewHandle(4));
    __ForgetHandle(s);
    EXPECT_EQ(s, nullptr);
    Ptr p = NewPtr(12);
    __ForgetPtr(p);
    EXPECT_EQ(p, nullptr);
}

TEST_F(ObjectModel, ForgetResourceReleasesAllButTheProgramsOwn) {
    {
        coretest::ScratchResources program;   // opened first: the bottom of the chain
        program.AddPString('STR ', 501, "shared");
        program.Reopen();
        coretest::ScratchResources library;
        library.AddPString('STR ', 500, "released");
        library.Reopen();
        // The rest of the test depends on this: only the application's own file is exempt from
        // release.
        ASSERT_EQ(LMGetCurApRefNum(), program.refNum());
        Handle own = GetResource('STR ', 501);
        Handle res = GetResource('STR ', 500);
        ASSERT_NE(own, nullptr);
        ASSERT_NE(res, nullptr);
        // The variable passed in is cleared, so a copy is used and res still holds the handle for
        // the validity check.
        Handle variable = res;
        __ForgetResource(variable);
        EXPECT_EQ(variable, nullptr);
        EXPECT_FALSE(IsValidHandle(res));
        variable = own;
        __ForgetResource(variable);
        EXPECT_EQ(variable, nullptr);
        EXPECT_TRUE(IsValidHandle(own));      // stays loaded for its other users
    }
    Handle plain = NewHandle(8);   // belongs to no file: cleared, not released
    Handle variable = plain;
    __ForgetResource(variable);
    EXPECT_EQ(variable, nullptr);
    EXPECT_TRUE(IsValidHandle(plain));
    // Forgetting only cleared the variable, so the block is still the test's to free.
    DisposeHandle(plain);
}

TEST_F(ObjectModel, ForgetDrawingRecords) {
    RgnHandle rgn = NewRgn();
    ASSERT_NE(rgn, nullptr);
    __ForgetRgn(rgn);
    EXPECT_EQ(rgn, nullptr);
    __ForgetRgn(rgn);   // null: nothing happens
    // Pictures and polygons are tried with null only.
    PicHandle pict = nullptr;
    __ForgetPicture(pict);
    PolyHandle poly = nullptr;
    __ForgetPoly(poly);
    EXPECT_EQ(pict, nullptr);
    EXPECT_EQ(poly, nullptr);
}

TEST(OLEObjectDefaults, AnswerNoEmbeddedObject) {
    COLEObject* o = new COLEObject;
    // Starts as "abc", so finding it unchanged below shows that GetDispatchName writes nothing.
    Str255 name = {3, 'a', 'b', 'c'};
    EXPECT_EQ(o->EmbedActivate(1), 0);
    // An unknown name answers -1, whereas the other numeric defaults here are 0.
    EXPECT_EQ(o->GetDispID(name), -1);
    o->GetDispatchName(7, name);
    EXPECT_EQ(coretest::ToString(name), "abc");
    EXPECT_EQ(o->UpdateRect(Rect{0, 0, 10, 10}), 0);
    EXPECT_FALSE(o->CantActivateNow());
    EXPECT_EQ(o->GetItsEmbedAsALong(), 0);
    o->Dispose();
}

}  // namespace
