// toolbox/appleevents/AEItems.h
#pragma once
// How lists, records and Apple events keep their items in a descriptor's data handle, in
// memory only (this machine's order; the form never leaves the process):
//   list, record: uint32 count, then per item: uint32 keyword (0 in lists), uint32 type,
//                 uint32 size, the data
//   Apple event:  uint32 size of the attributes, the attribute record, the parameter record
#include <optional>
#include <string>
#include <vector>

#include "toolbox/appleevents/AppleEvents.h"

namespace ae {

struct Item {
    AEKeyword key = 0;
    DescType type = typeNull;
    std::string data;
};
using Items = std::vector<Item>;

// The bytes of a handle (empty for none).
std::string Bytes(Handle h);
// A new handle holding the bytes; null when there is no memory.
Handle NewHandleWith(const std::string& bytes);

// Items of a list or record; nothing when the data is damaged.
std::optional<Items> ParseItems(const std::string& bytes);
std::string FlattenItems(const Items& items);

// The two records of an Apple event.
struct EventParts {
    Items attributes;
    Items parameters;
};
std::optional<EventParts> ParseEvent(const std::string& bytes);
std::string FlattenEvent(const EventParts& parts);

bool IsListType(DescType t);
// The data converted to the wanted type (see AECoerceDesc); nothing when it cannot be.
std::optional<Item> Coerce(const Item& item, DescType desiredType);
// Fills a descriptor with a copy of the item.
OSErr ToDesc(const Item& item, AEDesc* result);
// The descriptor as an item; nothing when it is damaged.
std::optional<Item> FromDesc(const AEDesc* desc);
// Copies at most maximumSize bytes out.
void CopyOut(const Item& item, DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize);

}  // namespace ae
