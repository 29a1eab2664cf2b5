// toolbox/appleevents/AEItems.cpp
#include "toolbox/appleevents/AEItems.h"

#include <algorithm>
#include <cstring>

#include "toolbox/memory/Memory.h"

namespace ae {

namespace {

// Converts between flat byte strings and item vectors, and between items and handle-based
// descriptors. Data read from a descriptor becomes a string through Bytes, is split by ParseItems
// or ParseEvent, and goes back through the matching Flatten function and NewHandleWith. Parsing
// and flattening work on copies, so a caller must store the new bytes for a change to take effect.
// Failures come back as an empty optional, a null handle or an OSErr.
void PutU32(std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }

bool GetU32(const std::string& in, size_t& at, uint32_t& v) {
    // The size test comes first because in.size() - 4 would wrap around on shorter input. A failed
    // read leaves both at and v unchanged.
    if (in.size() < 4 || at > in.size() - 4) return false;
    std::memcpy(&v, in.data() + at, 4);
    at += 4;
    return true;
}

}  // namespace

std::string Bytes(Handle h) {
    if (h == nullptr || *h == nullptr) return {};
    return std::string(*h, static_cast<size_t>(GetHandleSize(h)));
}

Handle NewHandleWith(const std::string& bytes) {
    Handle h = NewHandle(static_cast<Size>(bytes.size()));
    if (h != nullptr && !bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

std::optional<Items> ParseItems(const std::string& bytes) {
    size_t at = 0;
    uint32_t count = 0;
    // Even an empty list has its four-byte count, so an empty string is damaged data, not a list
    // without items.
    if (!GetU32(bytes, at, count)) return std::nullopt;
    Items items;
    for (uint32_t i = 0; i < count; ++i) {
        Item item;
        uint32_t size = 0;
        // Each successful read keeps at within bytes.size(), so the subtraction cannot wrap; at +
        // size could overflow where size_t is 32 bits.
        if (!GetU32(bytes, at, item.key) || !GetU32(bytes, at, item.type) || !GetU32(bytes, at, size) ||
            size > bytes.size() - at)
            return std::nullopt;
        item.data = bytes.substr(at, size);
        at += size;
        items.push_back(std::move(item));
    }
    // Leftover bytes mean the count and the data disagree, so the whole input is refused.
    if (at != bytes.size()) return std::nullopt;
    return items;
}

std::string FlattenItems(const Items& items) {
    std::string out;
    PutU32(out, static_cast<uint32_t>(items.size()));
    for (const Item& item : items) {
        PutU32(out, item.key);
        PutU32(out, item.type);
        PutU32(out, static_cast<uint32_t>(item.data.size()));
        out += item.data;
    }
    return out;
}

std::optional<EventParts> ParseEvent(const std::string& bytes) {
    size_t at = 0;
    uint32_t attrSize = 0;
    if (!GetU32(bytes, at, attrSize) || attrSize > bytes.size() - at) return std::nullopt;
    auto attributes = ParseItems(bytes.substr(at, attrSize));
    // The parameter record has no size of its own: it takes the rest, and ParseItems refuses any
    // excess.
    auto parameters = ParseItems(bytes.substr(at + attrSize));
    if (!attributes || !parameters) return std::nullopt;
    return EventParts{std::move(*attributes), std::move(*parameters)};
}

std::string FlattenEvent(const EventParts& parts) {
    const std::string attributes = FlattenItems(parts.attributes);
    std::string out;
    // The size includes the attribute record's own count, so an event with no items takes 4 + 4 +
    // 4 = 12 bytes.
    PutU32(out, static_cast<uint32_t>(attributes.size()));
    return out + attributes + FlattenItems(parts.parameters);
}

bool IsListType(DescType t) { return t == typeAEList || t == typeAERecord || t == typeAppleEvent; }

std::optional<Item> Coerce(const Item& item, DescType desiredType) {
    if (desiredType == typeWildCard || desiredType == item.type) return item;
    const auto isCode = [](DescType t) { return t == typeType || t == typeEnumerated || t == typeKeyword; };
    // The keyword stays on the new outer list and the wrapped item gets 0. A record or event asked
    // for as a list matches no case and ends in nullopt.
    if (desiredType == typeAEList && !IsListType(item.type)) {
        Item single = item;
        single.key = 0;
        return Item{item.key, typeAEList, FlattenItems(Items{single})};
    }
    if (isCode(item.type) && isCode(desiredType) && item.data.size() == 4) return Item{item.key, desiredType, item.data};
    if (item.type == typeShortInteger && desiredType == typeLongInteger && item.data.size() == 2) {
        int16_t s = 0;
        std::memcpy(&s, item.data.data(), 2);
        // Widening keeps the sign: -2 stays -2 in four bytes.
        const int32_t l = s;
        return Item{item.key, desiredType, std::string(reinterpret_cast<const char*>(&l), 4)};
    }
    if (item.type == typeLongInteger && desiredType == typeShortInteger && item.data.size() == 4) {
        int32_t l = 0;
        std::memcpy(&l, item.data.data(), 4);
        // Out-of-range values fail instead of being cut: 40000 would otherwise turn into -25536.
        if (l < INT16_MIN || l > INT16_MAX) return std::nullopt;
        const int16_t s = static_cast<int16_t>(l);
        return Item{item.key, desiredType, std::string(reinterpret_cast<const char*>(&s), 2)};
    }
    return std::nullopt;
}

OSErr ToDesc(const Item& item, AEDesc* result) {
    if (result == nullptr) return paramErr;
    result->descriptorType = item.type;
    // A handle already in result is overwritten, not released. A null item keeps this null handle
    // even if it carries data.
    result->dataHandle = nullptr;
    if (item.type == typeNull) return noErr;
    result->dataHandle = NewHandleWith(item.data);
    if (result->dataHandle == nullptr) {
        result->descriptorType = typeNull;
        return memFullErr;
    }
    return noErr;
}

std::optional<Item> FromDesc(const AEDesc* desc) {
    if (desc == nullptr) return std::nullopt;
    // A null handle is accepted and gives empty data; only a non-null handle that fails the check
    // is refused.
    if (desc->dataHandle != nullptr && !IsValidHandle(desc->dataHandle)) return std::nullopt;
    return Item{0, desc->descriptorType, Bytes(desc->dataHandle)};
}

void CopyOut(const Item& item, DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize) {
    if (typeCode != nullptr) *typeCode = item.type;
    if (actualSize != nullptr) *actualSize = static_cast<Size>(item.data.size());
    // A negative maximumSize must not reach the cast, where it would become a huge count. With 10
    // bytes and a maximum of 4, 4 are copied while actualSize reports 10, which reveals the cut.
    if (dataPtr != nullptr && maximumSize > 0)
        std::memcpy(dataPtr, item.data.data(), std::min(item.data.size(), static_cast<size_t>(maximumSize)));
}

}  // namespace ae
