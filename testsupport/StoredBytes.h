// testsupport/StoredBytes.h
#pragma once
// Resources as they are stored (big-endian), built by tests: 16-bit values, rectangles
// and item lists ('DITL').
#include <cstdint>
#include <string>
#include <vector>

#include "toolbox/MacTypes.h"

namespace testsupport {

inline void Put16(std::vector<unsigned char>& b, int16_t v) {
    b.push_back(static_cast<unsigned char>(static_cast<uint16_t>(v) >> 8));
    b.push_back(static_cast<unsigned char>(v & 0xFF));
}

inline void PutRect(std::vector<unsigned char>& b, Rect r) {
    Put16(b, r.top);
    Put16(b, r.left);
    Put16(b, r.bottom);
    Put16(b, r.right);
}

struct DitlEntry {
    uint8_t type;       // with 128 added when disabled
    Rect box;
    std::string data;   // the text, or the bytes of a resource id
};

// A stored item list: the count less one, then each item padded to an even length.
inline std::vector<unsigned char> ItemList(const std::vector<DitlEntry>& items) {
    std::vector<unsigned char> b;
    Put16(b, static_cast<int16_t>(items.size() - 1));
    for (const DitlEntry& item : items) {
        b.insert(b.end(), 4, 0);
        PutRect(b, item.box);
        b.push_back(item.type);
        b.push_back(static_cast<unsigned char>(item.data.size()));
        b.insert(b.end(), item.data.begin(), item.data.end());
        if (item.data.size() & 1) b.push_back(0);
    }
    return b;
}

}  // namespace testsupport
