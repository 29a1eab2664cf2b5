// toolbox/appleevents/AEDescriptors.cpp
// Descriptors, lists, records and the parameters and attributes of Apple events.
#include <cstring>
#include <map>
#include <set>

#include "toolbox/appleevents/AEItems.h"
#include "toolbox/memory/Memory.h"

using ae::Item;
using ae::Items;

namespace {

// The parameters of each event that a handler has read, for the missed-keyword attribute.
std::map<Handle, std::set<AEKeyword>>& Seen() {
    // Keyed by the event's data handle, so a mark lasts only as long as that handle: Store moves
    // the marks to a new handle and AEDisposeDesc drops them.
    static std::map<Handle, std::set<AEKeyword>> seen;
    return seen;
}

// An Apple event is accepted wherever a keyed record is, which lets the parameter calls run
// through the same code as the record calls.
bool IsRecordLike(DescType t) { return t == typeAERecord || t == typeAppleEvent; }

// Replaces the descriptor's data with a new handle. The new handle is made first, so when memory
// runs out the descriptor keeps its old data. Any other copy of the AEDesc still holding the old
// handle is stale afterwards.
OSErr Store(AEDesc* desc, const std::string& bytes) {
    Handle h = ae::NewHandleWith(bytes);
    if (h == nullptr) return memFullErr;
    if (desc->dataHandle != nullptr) {
        // The marks follow the event to its new handle; otherwise adding a parameter or attribute
        // while handling it would make those already read count as missed. The old entry goes
        // before the handle is disposed, so a later handle at the same address cannot inherit it.
        auto it = Seen().find(desc->dataHandle);
        if (it != Seen().end()) {
            Seen()[h] = std::move(it->second);
            Seen().erase(it);
        }
        DisposeHandle(desc->dataHandle);
    }
    desc->dataHandle = h;
    return noErr;
}

// The items of a list or record descriptor (the parameters of an Apple event).
OSErr ReadList(const AEDesc* list, Items& items) {
    if (list == nullptr || !ae::IsListType(list->descriptorType)) return errAEWrongDataType;
    if (list->dataHandle == nullptr || !IsValidHandle(list->dataHandle)) return errAENotAEDesc;
    const std::string bytes = ae::Bytes(list->dataHandle);
    // An event holds attributes beside its parameters. Only the parameters come back here, so
    // counts and indexes on an event leave the attributes out.
    if (list->descriptorType == typeAppleEvent) {
        auto parts = ae::ParseEvent(bytes);
        if (!parts) return errAECorruptData;
        items = std::move(parts->parameters);
        return noErr;
    }
    auto parsed = ae::ParseItems(bytes);
    if (!parsed) return errAECorruptData;
    items = std::move(*parsed);
    return noErr;
}

// Expects a descriptor that ReadList has already accepted, as it checks neither the pointer nor
// the handle.
OSErr WriteList(AEDesc* list, const Items& items) {
    if (list->descriptorType != typeAppleEvent) return Store(list, ae::FlattenItems(items));
    // The event is parsed again to recover its attributes, which the caller's items lack;
    // flattening the items alone would lose them.
    auto parts = ae::ParseEvent(ae::Bytes(list->dataHandle));
    if (!parts) return errAECorruptData;
    parts->parameters = items;
    return Store(list, ae::FlattenEvent(*parts));
}

// Unlike ReadList, this gives attributes and parameters together, and it accepts nothing but an
// Apple event.
OSErr ReadEvent(const AppleEvent* event, ae::EventParts& parts) {
    if (event == nullptr || event->descriptorType != typeAppleEvent) return errAENotAppleEvent;
    if (event->dataHandle == nullptr || !IsValidHandle(event->dataHandle)) return errAENotAEDesc;
    auto parsed = ae::ParseEvent(ae::Bytes(event->dataHandle));
    if (!parsed) return errAECorruptData;
    parts = std::move(*parsed);
    return noErr;
}

// Gives the first match. The pointer leads into the vector, so it holds only until items are added
// or removed.
Item* FindKey(Items& items, AEKeyword key) {
    for (Item& i : items)
        if (i.key == key) return &i;
    return nullptr;
}

// Replacing in place keeps the item's position and stops a second item with the same key from
// arising; a new key goes to the end.
void PutKey(Items& items, const Item& item) {
    if (Item* existing = FindKey(items, item.key)) *existing = item;
    else items.push_back(item);
}

// Shared by the record getters and the parameter getters. A missing key answers errAEDescNotFound
// and a failed conversion errAECoercionFail, so callers can tell them apart; out is written only
// on success.
OSErr KeyItem(const AERecord* record, AEKeyword key, DescType desiredType, Item& out) {
    if (record == nullptr || !IsRecordLike(record->descriptorType)) return errAEWrongDataType;
    Items items;
    if (OSErr err = ReadList(record, items)) return err;
    Item* found = FindKey(items, key);
    if (found == nullptr) return errAEDescNotFound;
    auto coerced = ae::Coerce(*found, desiredType);
    if (!coerced) return errAECoercionFail;
    out = *coerced;
    return noErr;
}

// Reads every item, changes one and writes the whole record back. An error while reading leaves
// the record as it was.
OSErr PutKeyItem(AERecord* record, const Item& item) {
    if (record == nullptr || !IsRecordLike(record->descriptorType)) return errAEWrongDataType;
    Items items;
    if (OSErr err = ReadList(record, items)) return err;
    PutKey(items, item);
    return WriteList(record, items);
}

// Looks an attribute up among the stored ones, except the missed-keyword attribute, which is
// worked out afresh from the read marks on each call.
OSErr AttributeItem(const AppleEvent* event, AEKeyword key, DescType desiredType, Item& out) {
    ae::EventParts parts;
    if (OSErr err = ReadEvent(event, parts)) return err;
    Item found;
    if (key == keyMissedKeywordAttr) {
        // The first parameter not read yet, unless the sender marked it optional.
        std::set<AEKeyword> skip = Seen()[event->dataHandle];
        // The sender's optional keywords come as a flattened list of four-byte items. They join a
        // local copy of the read marks, so this query does not itself mark them as read. A list
        // that does not parse, or an item of another size, is passed over.
        if (Item* optional = FindKey(parts.attributes, keyOptionalKeywordAttr)) {
            if (auto list = ae::ParseItems(optional->data))
                for (const Item& k : *list)
                    if (k.data.size() == 4) {
                        AEKeyword optionalKey = 0;
                        std::memcpy(&optionalKey, k.data.data(), 4);
                        skip.insert(optionalKey);
                    }
        }
        bool missed = false;
        // Parameters are tried in stored order. With A, B and C present, A read and B optional,
        // the answer is C; once C is read too, the answer is errAEDescNotFound.
        for (const Item& p : parts.parameters) {
            if (skip.count(p.key) == 0) {
                // The keyword's four bytes are stored in host order, the same form the memcpy
                // above reads back.
                found = Item{keyMissedKeywordAttr, typeKeyword,
                             std::string(reinterpret_cast<const char*>(&p.key), 4)};
                missed = true;
                break;
            }
        }
        // Here errAEDescNotFound is the good result for a handler: no required parameter was left
        // unread.
        if (!missed) return errAEDescNotFound;
    } else {
        Item* attr = FindKey(parts.attributes, key);
        if (attr == nullptr) return errAEDescNotFound;
        found = *attr;
    }
    auto coerced = ae::Coerce(found, desiredType);
    if (!coerced) return errAECoercionFail;
    out = *coerced;
    return noErr;
}

}  // namespace

// --- Descriptors ---------------------------------------------------------------------------------

OSErr AECreateDesc(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* result) {
    // A null pointer is accepted only with size 0, which makes a descriptor with empty data.
    if (result == nullptr || dataSize < 0 || (dataPtr == nullptr && dataSize > 0)) return paramErr;
    std::string data;
    if (dataSize > 0) data.assign(static_cast<const char*>(dataPtr), static_cast<size_t>(dataSize));
    // Lists, records and events are made by their own calls, so their data is always whole.
    if (ae::IsListType(typeCode)) {
        // Parsing is used purely as a check: the bytes are stored unchanged, but bytes that the
        // later list calls could not read are refused now.
        const bool whole = typeCode == typeAppleEvent ? ae::ParseEvent(data).has_value()
                                                      : ae::ParseItems(data).has_value();
        if (!whole) return errAECorruptData;
    }
    return ae::ToDesc(Item{0, typeCode, data}, result);
}

// Clears the caller's descriptor to typeNull, so disposing of it a second time finds no handle and
// still answers noErr.
OSErr AEDisposeDesc(AEDesc* theAEDesc) {
    if (theAEDesc == nullptr) return paramErr;
    if (theAEDesc->dataHandle != nullptr) {
        // The marks are dropped even when the handle is no longer valid, so that none remain under
        // an address that may be used again.
        Seen().erase(theAEDesc->dataHandle);
        if (IsValidHandle(theAEDesc->dataHandle)) DisposeHandle(theAEDesc->dataHandle);
    }
    theAEDesc->descriptorType = typeNull;
    theAEDesc->dataHandle = nullptr;
    return noErr;
}

// Read marks are not copied along with the data, since they belong to the source's handle.
OSErr AEDuplicateDesc(const AEDesc* theAEDesc, AEDesc* result) {
    auto item = ae::FromDesc(theAEDesc);
    if (!item) return errAENotAEDesc;
    return ae::ToDesc(*item, result);
}

// The source is only read. A source that cannot be read gives errAENotAEDesc, and one that can be
// read but not converted gives errAECoercionFail.
OSErr AECoerceDesc(const AEDesc* theAEDesc, DescType toType, AEDesc* result) {
    auto item = ae::FromDesc(theAEDesc);
    if (!item) return errAENotAEDesc;
    auto coerced = ae::Coerce(*item, toType);
    if (!coerced) return errAECoercionFail;
    return ae::ToDesc(*coerced, result);
}

// --- Lists and records ----------------------------------------------------------------------------

OSErr AECreateList(const void* /*factoringPtr*/, Size /*factoredSize*/, Boolean isRecord, AEDescList* resultList) {
    // The factoring arguments are ignored. Even an empty list stores the flattened form of zero
    // items, so that ReadList has something to parse on the first put or count.
    if (resultList == nullptr) return paramErr;
    return ae::ToDesc(Item{0, isRecord ? typeAERecord : typeAEList, ae::FlattenItems({})}, resultList);
}

OSErr AECountItems(const AEDescList* theAEDescList, int32_t* theCount) {
    // On an error theCount is left untouched, so the caller must look at the result before using
    // it.
    if (theCount == nullptr) return paramErr;
    Items items;
    if (OSErr err = ReadList(theAEDescList, items)) return err;
    *theCount = static_cast<int32_t>(items.size());
    return noErr;
}

// Indexes count from 1, and 0 means append. With three items, 0 and 4 both append, 2 replaces the
// second, and 5 or a negative index gives errAEIllegalIndex.
OSErr AEPutPtr(AEDescList* theAEDescList, int32_t index, DescType typeCode, const void* dataPtr, Size dataSize) {
    if (theAEDescList == nullptr || dataSize < 0 || (dataPtr == nullptr && dataSize > 0)) return paramErr;
    Items items;
    if (OSErr err = ReadList(theAEDescList, items)) return err;
    Item item{0, typeCode, std::string(static_cast<const char*>(dataPtr), static_cast<size_t>(dataSize))};
    if (index < 0 || index > static_cast<int32_t>(items.size()) + 1) return errAEIllegalIndex;
    if (index == 0 || index == static_cast<int32_t>(items.size()) + 1) {
        items.push_back(item);
    } else {
        // Replacing by index changes type and data only; the old key is kept, so a record's item
        // can still be found by its keyword. An appended item has key 0.
        item.key = items[static_cast<size_t>(index - 1)].key;
        items[static_cast<size_t>(index - 1)] = item;
    }
    return WriteList(theAEDescList, items);
}

// The descriptor's contents are unpacked and handed to AEPutPtr, so index rules and list checks
// are the same for both; theAEDesc stays the caller's to dispose of.
OSErr AEPutDesc(AEDescList* theAEDescList, int32_t index, const AEDesc* theAEDesc) {
    auto item = ae::FromDesc(theAEDesc);
    if (!item) return errAENotAEDesc;
    return AEPutPtr(theAEDescList, index, item->type, item->data.data(), static_cast<Size>(item->data.size()));
}

// The common step of both indexed getters. Valid indexes run from 1 to the count, so an empty list
// refuses every index; 0 has no append meaning here.
static OSErr NthItem(const AEDescList* list, int32_t index, DescType desiredType, Item& out) {
    Items items;
    if (OSErr err = ReadList(list, items)) return err;
    if (index < 1 || index > static_cast<int32_t>(items.size())) return errAEIllegalIndex;
    auto coerced = ae::Coerce(items[static_cast<size_t>(index - 1)], desiredType);
    if (!coerced) return errAECoercionFail;
    out = *coerced;
    return noErr;
}

OSErr AEGetNthPtr(const AEDescList* theAEDescList, int32_t index, DescType desiredType, AEKeyword* theAEKeyword,
                  DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize) {
    Item item;
    if (OSErr err = NthItem(theAEDescList, index, desiredType, item)) return err;
    // Key and type are both taken from the coerced item, so typeCode describes the data handed out
    // and not the form stored in the list.
    if (theAEKeyword != nullptr) *theAEKeyword = item.key;
    ae::CopyOut(item, typeCode, dataPtr, maximumSize, actualSize);
    return noErr;
}

// As AEGetNthPtr, but the result is a descriptor of its own, which the caller disposes of with
// AEDisposeDesc.
OSErr AEGetNthDesc(const AEDescList* theAEDescList, int32_t index, DescType desiredType, AEKeyword* theAEKeyword,
                   AEDesc* result) {
    Item item;
    if (OSErr err = NthItem(theAEDescList, index, desiredType, item)) return err;
    if (theAEKeyword != nullptr) *theAEKeyword = item.key;
    return ae::ToDesc(item, result);
}

// Later items move down by one: after deleting item 2 of 3, the old item 3 answers to index 2. A
// loop that deletes several items should therefore run from the last to the first.
OSErr AEDeleteItem(AEDescList* theAEDescList, int32_t index) {
    Items items;
    if (OSErr err = ReadList(theAEDescList, items)) return err;
    if (index < 1 || index > static_cast<int32_t>(items.size())) return errAEIllegalIndex;
    items.erase(items.begin() + (index - 1));
    return WriteList(theAEDescList, items);
}

// Adds the key or replaces its present value. The record itself is checked in PutKeyItem, so a
// null or unkeyed descriptor gives errAEWrongDataType.
OSErr AEPutKeyPtr(AERecord* theAERecord, AEKeyword theAEKeyword, DescType typeCode, const void* dataPtr,
                  Size dataSize) {
    if (dataSize < 0 || (dataPtr == nullptr && dataSize > 0)) return paramErr;
    return PutKeyItem(theAERecord, Item{theAEKeyword, typeCode,
                                        std::string(static_cast<const char*>(dataPtr), static_cast<size_t>(dataSize))});
}

OSErr AEPutKeyDesc(AERecord* theAERecord, AEKeyword theAEKeyword, const AEDesc* theAEDesc) {
    auto item = ae::FromDesc(theAEDesc);
    if (!item) return errAENotAEDesc;
    // The key given by the caller overrides whatever key the unpacked item has, since the item is
    // filed under it.
    item->key = theAEKeyword;
    return PutKeyItem(theAERecord, *item);
}

// The output arguments are written only after the key has been found and coerced; on an error they
// keep the caller's values.
OSErr AEGetKeyPtr(const AERecord* theAERecord, AEKeyword theAEKeyword, DescType desiredType, DescType* typeCode,
                  void* dataPtr, Size maximumSize, Size* actualSize) {
    Item item;
    if (OSErr err = KeyItem(theAERecord, theAEKeyword, desiredType, item)) return err;
    ae::CopyOut(item, typeCode, dataPtr, maximumSize, actualSize);
    return noErr;
}

// On success the caller owns the descriptor in result; on a lookup or coercion error result is not
// touched.
OSErr AEGetKeyDesc(const AERecord* theAERecord, AEKeyword theAEKeyword, DescType desiredType, AEDesc* result) {
    Item item;
    if (OSErr err = KeyItem(theAERecord, theAEKeyword, desiredType, item)) return err;
    return ae::ToDesc(item, result);
}

// --- Apple events -------------------------------------------------------------------------------------

OSErr AECreateAppleEvent(AEEventClass theAEEventClass, AEEventID theAEEventID, const AEAddressDesc* target,
                         int16_t returnID, int32_t transactionID, AppleEvent* result) {
    if (result == nullptr) return paramErr;
    static int16_t nextReturnID = 1;
    // Generated IDs run from 1 to 32767. After 32767 the increment turns the 16-bit counter
    // negative, and it restarts at 1, so generated IDs are never 0 or negative.
    if (returnID == kAutoGenerateReturnID) {
        returnID = nextReturnID++;
        if (nextReturnID <= 0) nextReturnID = 1;
    }
    // Codes are stored as their four bytes in host order, the form in which AEDispatch.cpp reads
    // them back into an OSType.
    const auto code = [](OSType v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    ae::EventParts parts;
    parts.attributes.push_back(Item{keyEventClassAttr, typeType, code(theAEEventClass)});
    parts.attributes.push_back(Item{keyEventIDAttr, typeType, code(theAEEventID)});
    parts.attributes.push_back(
        Item{keyReturnIDAttr, typeShortInteger, std::string(reinterpret_cast<const char*>(&returnID), 2)});
    parts.attributes.push_back(
        Item{keyTransactionIDAttr, typeLongInteger, std::string(reinterpret_cast<const char*>(&transactionID), 4)});
    // The target is optional: without one the event simply has no address attribute, while a
    // target that cannot be read fails the whole call.
    if (target != nullptr) {
        auto address = ae::FromDesc(target);
        if (!address) return errAENotAEDesc;
        address->key = keyAddressAttr;
        parts.attributes.push_back(*address);
    }
    return ae::ToDesc(Item{0, typeAppleEvent, ae::FlattenEvent(parts)}, result);
}

OSErr AEPutParamPtr(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType typeCode, const void* dataPtr,
                    Size dataSize) {
    // The record calls would accept a plain record as well, so the event type is checked here
    // before passing on.
    if (theAppleEvent == nullptr || theAppleEvent->descriptorType != typeAppleEvent) return errAENotAppleEvent;
    return AEPutKeyPtr(theAppleEvent, theAEKeyword, typeCode, dataPtr, dataSize);
}

OSErr AEPutParamDesc(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, const AEDesc* theAEDesc) {
    if (theAppleEvent == nullptr || theAppleEvent->descriptorType != typeAppleEvent) return errAENotAppleEvent;
    return AEPutKeyDesc(theAppleEvent, theAEKeyword, theAEDesc);
}

OSErr AEGetParamPtr(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType,
                    DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize) {
    if (theAppleEvent == nullptr || theAppleEvent->descriptorType != typeAppleEvent) return errAENotAppleEvent;
    Item item;
    if (OSErr err = KeyItem(theAppleEvent, theAEKeyword, desiredType, item)) return err;
    // Marked only once the value was found and coerced, so a failed attempt leaves the parameter
    // missed. The mark does not depend on maximumSize: a call that asks only for the size counts
    // as reading.
    Seen()[theAppleEvent->dataHandle].insert(theAEKeyword);
    ae::CopyOut(item, typeCode, dataPtr, maximumSize, actualSize);
    return noErr;
}

OSErr AEGetParamDesc(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType, AEDesc* result) {
    if (theAppleEvent == nullptr || theAppleEvent->descriptorType != typeAppleEvent) return errAENotAppleEvent;
    Item item;
    if (OSErr err = KeyItem(theAppleEvent, theAEKeyword, desiredType, item)) return err;
    // Set before the descriptor is made, under the same rule as in AEGetParamPtr, so either way of
    // reading satisfies the missed-keyword check.
    Seen()[theAppleEvent->dataHandle].insert(theAEKeyword);
    return ae::ToDesc(item, result);
}

OSErr AEPutAttributePtr(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType typeCode, const void* dataPtr,
                        Size dataSize) {
    if (dataSize < 0 || (dataPtr == nullptr && dataSize > 0)) return paramErr;
    ae::EventParts parts;
    if (OSErr err = ReadEvent(theAppleEvent, parts)) return err;
    // Only the attributes change; the parameters travel through the parsed parts and are flattened
    // again with them. Store then keeps the read marks.
    PutKey(parts.attributes, Item{theAEKeyword, typeCode,
                                  std::string(static_cast<const char*>(dataPtr), static_cast<size_t>(dataSize))});
    return Store(theAppleEvent, ae::FlattenEvent(parts));
}

// Reading an attribute sets no read mark, because the missed-keyword check concerns parameters
// alone.
OSErr AEGetAttributePtr(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType,
                        DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize) {
    Item item;
    if (OSErr err = AttributeItem(theAppleEvent, theAEKeyword, desiredType, item)) return err;
    ae::CopyOut(item, typeCode, dataPtr, maximumSize, actualSize);
    return noErr;
}

OSErr AEGetAttributeDesc(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType,
                         AEDesc* result) {
    Item item;
    if (OSErr err = AttributeItem(theAppleEvent, theAEKeyword, desiredType, item)) return err;
    return ae::ToDesc(item, result);
}
