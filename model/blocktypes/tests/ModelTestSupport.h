// model/blocktypes/tests/ModelTestSupport.h
#pragma once
// Fixtures of the model's tests: the program's error alert and message texts in a
// scratch resource file, and builders of block-type resources in memory order.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "framework/core/tests/TestSupport.h"
#include "shell/ResourceSwap.h"
#include "toolbox/dialogs/AlertLog.h"

namespace modeltest {

using Bytes = std::vector<unsigned char>;
using coretest::PStr;
using coretest::ToString;

inline void Put8(Bytes& b, int v) { b.push_back(static_cast<unsigned char>(v)); }
inline void Put16(Bytes& b, int v) {
    int16_t s = static_cast<int16_t>(v);
    unsigned char raw[2];
    std::memcpy(raw, &s, 2);
    b.insert(b.end(), raw, raw + 2);
}
inline void Put32(Bytes& b, int32_t v) {
    unsigned char raw[4];
    std::memcpy(raw, &v, 4);
    b.insert(b.end(), raw, raw + 4);
}
inline void PutName(Bytes& b, const std::string& s, bool pad) {
    Put8(b, static_cast<int>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    if (pad && (s.size() + 1) % 2 != 0) Put8(b, 0);
}

// The texts the model's alerts read: alert 134 and list 300.
class ProgramTexts {
public:
    ProgramTexts() {
        InstallResourceSwap();
        file_.AddSimpleAlert(134, "^0^1");
        std::map<int, std::string> messages = {
            {2, "two outputs"}, {4, "both have outputs"}, {9, "already connected"},
            {50, "no such connector "}, {82, "Could not read the library "}, {87, "types differ"},
            {97, "too new"}, {130, "two named"}, {192, "recompile "}, {207, "too old"},
            {220, "damaged model"}, {221, "sound model"}, {244, "moved into view"},
        };
        Bytes list;
        Put16(list, 244);
        for (int i = 1; i <= 244; ++i) PutName(list, messages.count(i) ? messages[i] : "", false);
        file_.Add('STR#', 300, list);
        file_.AddStrings(138, {"The library ", " holds the block ", ", compiled for debugging."});
        file_.Reopen();
    }
    int16_t refNum() const { return file_.refNum(); }

private:
    coretest::ScratchResources file_;
};

// The texts of the alerts shown since the log was cleared, item 2 of each (^0^1).
inline std::vector<std::string> AlertTexts() {
    std::vector<std::string> texts;
    for (const auto& shown : dialogs::AlertLog())
        texts.push_back(shown.alert.items.size() > 1 ? shown.alert.items[1].text : "");
    return texts;
}

struct Connector {
    int inOut;
    int type;
};

// A 'PARM' in memory order: the 2800 layout, or the older one without the 16 bytes at 30.
inline Bytes MakePARM(int version, const std::vector<Connector>& cons, int kind = 0,
                      std::vector<std::string> strings = {}, int sysMsgs = 84) {
    Bytes b;
    Put8(b, 1);          //  0 data handles
    Put8(b, kind);       //  1
    Put16(b, version);   //  2
    Put32(b, 0);         //  4
    Put32(b, 1000);      //  8 modified
    Put16(b, 0);         // 12 connector-message base
    Put8(b, 0);          // 14
    Put8(b, 0);          // 15
    Put8(b, 2);          // 16 machine flags
    Put8(b, sysMsgs);    // 17
    Put8(b, 0);          // 18 debug messages
    Put8(b, strings.empty() ? 0 : static_cast<int>(strings.size()) - 1);   // 19 tabs
    Put32(b, 0x1234);    // 20 crc
    Put16(b, 0);         // 24
    Put32(b, 2000);      // 26 compile date
    if (version >= 2800) b.insert(b.end(), 16, 0);   // 30..45
    Put16(b, static_cast<int>(cons.size()));
    for (size_t i = 0; i < cons.size(); ++i) {
        Put8(b, cons[i].inOut);
        Put8(b, cons[i].type);
        int16_t base = static_cast<int16_t>(10 * i);
        Put16(b, base); Put16(b, 0); Put16(b, base + 8); Put16(b, 8);
    }
    for (const std::string& s : strings) PutName(b, s, true);
    return b;
}

struct MstaItem {
    int kind;
    int item;
    std::string name;
    int rows = 0;
    int columns = 0;
    int flags = 0;
};

// An 'MSTA' in memory order (columns at 6, flags at 7).
inline Bytes MakeMSTA(const std::vector<MstaItem>& items) {
    Bytes b;
    Put16(b, 0); Put16(b, 0); Put16(b, 100); Put16(b, 200);
    Put32(b, 0);
    Put32(b, 0);
    Put16(b, static_cast<int>(items.size()));
    for (const MstaItem& it : items) {
        Put8(b, it.kind);
        Put8(b, 0);
        Put8(b, it.item & 0xFF);
        Put8(b, 0);
        Put16(b, it.rows);
        Put8(b, it.columns);
        Put8(b, (it.flags & 0x3F) | (((it.item >> 8) & 3) << 6));
        PutName(b, it.name, true);
    }
    return b;
}

// 'MSTT' in memory order: static size, dialog size, count, records (kind, handle, count,
// name).
struct StaticVar {
    int kind;
    int handle;
    int32_t count;
    std::string name;
};
inline Bytes MakeMSTT(int32_t statics, int32_t dialog, const std::vector<StaticVar>& vars) {
    Bytes b;
    Put32(b, statics);
    Put32(b, dialog);
    Put16(b, static_cast<int>(vars.size()));
    Put16(b, 0);
    for (const StaticVar& v : vars) {
        Put8(b, v.kind);
        Put8(b, v.handle);
        Put16(b, 0);
        Put32(b, v.count);
        PutName(b, v.name, true);
    }
    return b;
}

// A 'DITL' in memory order with `count` static-text items.
inline Bytes MakeDITL(const std::vector<std::string>& texts) {
    Bytes b;
    Put16(b, static_cast<int>(texts.size()) - 1);
    for (const std::string& t : texts) {
        Put32(b, 0);
        Put16(b, 0); Put16(b, 0); Put16(b, 10); Put16(b, 50);
        Put8(b, 8);
        PutName(b, t, false);
        if (t.size() % 2 != 0) Put8(b, 0);   // items are padded to an even length
    }
    return b;
}

inline Bytes MakeCLST(const std::vector<std::string>& names) {
    Bytes b;
    for (const std::string& n : names) {
        PutName(b, n, false);
        Put8(b, 0xFF);
    }
    Put8(b, 0);
    return b;
}

// A library file: resources added by type and name with fresh numbers from 1024.
class ScratchLibrary {
public:
    void Add(ResType type, const std::string& name, const Bytes& bytes) {
        Handle h = NewHandle(static_cast<Size>(bytes.size()));
        if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
        UseResFile(file_.refNum());
        AddResource(h, type, next_++, PStr(name.c_str()));
    }
    void Reopen() { file_.Reopen(); }
    int16_t refNum() const { return file_.refNum(); }

private:
    coretest::ScratchResources file_;
    int16_t next_ = 1024;
};

}  // namespace modeltest
