/*
 * Checks the descriptor calls through their public functions: lists addressed by index, records
 * addressed by keyword, coercion and duplication, and events whose parameters are tracked as they
 * are read. Each test builds its own descriptors, reads them back and disposes of them at the end,
 * so the tests share no state and can run in any order. Within a test the order matters, because
 * later counts and errors depend on the items put, deleted or read before. ASSERT guards steps
 * that the rest of the test needs, while EXPECT lets the remaining checks run.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "toolbox/appleevents/AppleEvents.h"

TEST(AEDescriptors, ListsKeepItemsInOrder) {
    AEDescList list{};
    ASSERT_EQ(AECreateList(nullptr, 0, kFalse, &list), noErr);
    const int32_t values[] = {10, 20, 30};
    // Index 0 appends, so the three values land at indexes 1, 2 and 3.
    for (int32_t v : values) ASSERT_EQ(AEPutPtr(&list, 0, typeLongInteger, &v, sizeof v), noErr);
    const int16_t replacement = 25;
    // An index already in use replaces that item: the count stays 3 and item 2 becomes 25, now two
    // bytes long between four-byte neighbours.
    ASSERT_EQ(AEPutPtr(&list, 2, typeShortInteger, &replacement, sizeof replacement), noErr);
    int32_t count = 0;
    ASSERT_EQ(AECountItems(&list, &count), noErr);
    EXPECT_EQ(count, 3);

    // The value and type columns are compared only when err is noErr; the failing rows leave them
    // 0.
    struct Case { int32_t index; DescType desired; OSErr err; int32_t value; DescType type; };
    const Case cases[] = {
        {1, typeLongInteger, noErr, 10, typeLongInteger},
        {2, typeLongInteger, noErr, 25, typeLongInteger},   // a short read as a long
        {3, typeWildCard, noErr, 30, typeLongInteger},
        {0, typeWildCard, errAEIllegalIndex, 0, 0},
        {4, typeWildCard, errAEIllegalIndex, 0, 0},
        {1, typeFSS, errAECoercionFail, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        int32_t value = 0;
        DescType type = 0;
        Size actual = 0;
        EXPECT_EQ(AEGetNthPtr(&list, c.index, c.desired, nullptr, &type, &value, sizeof value, &actual), c.err);
        if (c.err == noErr) {
            EXPECT_EQ(value, c.value);
            EXPECT_EQ(type, c.type);
            // Four bytes even for item 2, which is stored as two: the size reported is that of the
            // coerced value.
            EXPECT_EQ(actual, 4);
        }
    }
    // A short buffer takes what fits and learns the whole size.
    char small[2] = {};
    Size actual = 0;
    EXPECT_EQ(AEGetNthPtr(&list, 1, typeWildCard, nullptr, nullptr, small, 2, &actual), noErr);
    EXPECT_EQ(actual, 4);

    // Deleting item 1 leaves 25 and 30.
    EXPECT_EQ(AEDeleteItem(&list, 1), noErr);
    AECountItems(&list, &count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(AEDisposeDesc(&list), noErr);
    // Disposing also resets the caller's descriptor, so it reads as an empty one afterwards.
    EXPECT_EQ(list.descriptorType, typeNull);
    EXPECT_EQ(list.dataHandle, nullptr);
}

TEST(AEDescriptors, RecordsByKeywordAndNesting) {
    AERecord record{};
    ASSERT_EQ(AECreateList(nullptr, 0, kTrue, &record), noErr);
    const char text[] = "tank";
    // The length 4 leaves out the terminating null, so only the letters are stored.
    ASSERT_EQ(AEPutKeyPtr(&record, 'name', typeChar, text, 4), noErr);
    AEDescList inner{};
    AECreateList(nullptr, 0, kFalse, &inner);
    const OSType code = 'WKST';
    AEPutPtr(&inner, 0, typeType, &code, 4);
    // The inner list stays the caller's after it is put in the record and is disposed separately
    // at the end.
    ASSERT_EQ(AEPutKeyDesc(&record, 'kids', &inner), noErr);

    char got[8] = {};
    Size actual = 0;
    EXPECT_EQ(AEGetKeyPtr(&record, 'name', typeChar, nullptr, got, sizeof got, &actual), noErr);
    // The stored text has no terminator, so the string is built from the reported size.
    EXPECT_EQ(std::string(got, static_cast<size_t>(actual)), "tank");
    EXPECT_EQ(AEGetKeyPtr(&record, 'none', typeWildCard, nullptr, got, sizeof got, &actual), errAEDescNotFound);

    AEDesc back{};
    ASSERT_EQ(AEGetKeyDesc(&record, 'kids', typeAEList, &back), noErr);
    OSType item = 0;
    // Starts as 1 so that the 0 expected below proves the call wrote it: items of a plain list
    // have no keyword.
    AEKeyword key = 1;
    EXPECT_EQ(AEGetNthPtr(&back, 1, typeEnumerated, &key, nullptr, &item, 4, nullptr), noErr);   // type read as enum
    EXPECT_EQ(item, code);
    EXPECT_EQ(key, 0u);
    // A single descriptor asked for as a list is a list of one.
    AEDesc one{};
    ASSERT_EQ(AEGetKeyDesc(&record, 'name', typeAEList, &one), noErr);
    int32_t count = 0;
    AECountItems(&one, &count);
    EXPECT_EQ(count, 1);

    // A record counts its keyed entries, here 'name' and 'kids'; the nested list is one entry
    // whatever it holds.
    EXPECT_EQ(AECountItems(&record, &count), noErr);
    EXPECT_EQ(count, 2);
    AEDisposeDesc(&one);
    AEDisposeDesc(&back);
    AEDisposeDesc(&inner);
    AEDisposeDesc(&record);
}

TEST(AEDescriptors, DamagedDataIsRefused) {
    AEDesc desc{};
    const char junk[] = "\x05\x00\x00\x00garbage";
    // sizeof counts the literal's terminating null, so twelve bytes are passed. A list made from
    // raw bytes is checked when it is created, not first when it is read.
    EXPECT_EQ(AECreateDesc(typeAEList, junk, sizeof junk, &desc), errAECorruptData);
    const int32_t n = 7;
    ASSERT_EQ(AECreateDesc(typeLongInteger, &n, sizeof n, &desc), noErr);
    int32_t count = 0;
    EXPECT_EQ(AECountItems(&desc, &count), errAEWrongDataType);   // not a list
    AEDesc copy{};
    ASSERT_EQ(AEDuplicateDesc(&desc, &copy), noErr);
    // A duplicate has its own data, which is why both descriptors are disposed below.
    EXPECT_NE(copy.dataHandle, desc.dataHandle);
    AEDesc as16{};
    ASSERT_EQ(AECoerceDesc(&desc, typeShortInteger, &as16), noErr);
    // A handle is a pointer to a pointer, hence the two dereferences to reach the 16-bit value.
    EXPECT_EQ(**reinterpret_cast<int16_t**>(as16.dataHandle), 7);
    const int32_t big = 100000;
    AEDesc wide{};
    AECreateDesc(typeLongInteger, &big, sizeof big, &wide);
    // 100000 is above 32767, the largest 16-bit value, and the coercion fails instead of cutting
    // it down.
    EXPECT_EQ(AECoerceDesc(&wide, typeShortInteger, &as16), errAECoercionFail);   // does not fit
    for (AEDesc* d : {&desc, &copy, &as16, &wide}) AEDisposeDesc(d);
}

TEST(AEDescriptors, EventParametersAndAttributes) {
    AppleEvent event{};
    ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEOpenDocuments, nullptr, kAutoGenerateReturnID, 0, &event),
              noErr);
    OSType cls = 0, id = 0;
    EXPECT_EQ(AEGetAttributePtr(&event, keyEventClassAttr, typeType, nullptr, &cls, 4, nullptr), noErr);
    EXPECT_EQ(AEGetAttributePtr(&event, keyEventIDAttr, typeType, nullptr, &id, 4, nullptr), noErr);
    EXPECT_EQ(cls, kCoreEventClass);
    EXPECT_EQ(id, kAEOpenDocuments);

    // Without parameters nothing is missed.
    EXPECT_EQ(AEGetAttributePtr(&event, keyMissedKeywordAttr, typeWildCard, nullptr, nullptr, 0, nullptr),
              errAEDescNotFound);
    const int32_t n = 3;
    ASSERT_EQ(AEPutParamPtr(&event, keyDirectObject, typeLongInteger, &n, sizeof n), noErr);
    ASSERT_EQ(AEPutParamPtr(&event, 'extr', typeLongInteger, &n, sizeof n), noErr);
    AEKeyword missed = 0;
    // The missed-keyword attribute names a parameter not yet read. With two unread it gives the
    // direct object, which was put first, and asking for it does not mark anything as read.
    EXPECT_EQ(AEGetAttributePtr(&event, keyMissedKeywordAttr, typeWildCard, nullptr, &missed, 4, nullptr), noErr);
    EXPECT_EQ(missed, static_cast<AEKeyword>(keyDirectObject));
    AEDesc direct{};
    ASSERT_EQ(AEGetParamDesc(&event, keyDirectObject, typeLongInteger, &direct), noErr);
    AEGetAttributePtr(&event, keyMissedKeywordAttr, typeWildCard, nullptr, &missed, 4, nullptr);
    // missed still held the direct object's keyword from the earlier call, so this also shows that
    // the attribute was written anew once that parameter had been read.
    EXPECT_EQ(missed, static_cast<AEKeyword>('extr'));
    int32_t value = 0;
    ASSERT_EQ(AEGetParamPtr(&event, 'extr', typeLongInteger, nullptr, &value, 4, nullptr), noErr);
    // Both parameters have been read by now, one as a descriptor and one through a pointer; either
    // way counts.
    EXPECT_EQ(AEGetAttributePtr(&event, keyMissedKeywordAttr, typeWildCard, nullptr, nullptr, 0, nullptr),
              errAEDescNotFound);
    EXPECT_EQ(AEGetParamDesc(&event, 'nope', typeWildCard, &direct), errAEDescNotFound);

    AEDesc notEvent{};
    AECreateList(nullptr, 0, kTrue, &notEvent);
    // A plain record is keyed like an event but is not one, so asking it for an attribute gives
    // its own error, not the one for a missing keyword.
    EXPECT_EQ(AEGetAttributePtr(&notEvent, keyEventClassAttr, typeType, nullptr, &cls, 4, nullptr),
              errAENotAppleEvent);
    for (AEDesc* d : {&event, &direct, &notEvent}) AEDisposeDesc(d);
}
