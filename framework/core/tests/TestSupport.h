// framework/core/tests/TestSupport.h
#pragma once
// Fixtures shared by the framework core's tests: a scratch resource file that holds
// alerts and strings built in memory, and a check that a test leaves no object or
// handle behind in the arena.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <unistd.h>
#include <vector>

#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "testsupport/TempPath.h"
#include "toolbox/text/PascalStrings.h"

namespace coretest {

// A Str255 from a C string.
struct PStr {
    unsigned char s[256];
    explicit PStr(const char* text) {
        size_t n = std::strlen(text);
        s[0] = static_cast<unsigned char>(n);
        std::memcpy(s + 1, text, n);
    }
    operator const unsigned char*() const { return s; }
};

inline std::string ToString(const unsigned char* p) {
    return FromPascal(p);
}

struct DitlItem {
    uint8_t type;   // with itemDisable when disabled
    Rect bounds;
    std::string text;
};

// A resource file of its own for one test; resources added to it are in memory order.
class ScratchResources {
public:
    ScratchResources() {
        CreateResFileAtPath(path_);
        refNum_ = OpenResFileAtPath(path_, 3);
    }
    ~ScratchResources() {
        if (refNum_ > 0) CloseResFile(refNum_);
    }
    int16_t refNum() const { return refNum_; }

    // Writes the file and opens it again: the resources are then read from disk as the
    // program reads its own resource file.
    void Reopen() {
        CloseResFile(refNum_);
        refNum_ = OpenResFileAtPath(path_, 3);
    }

    void Add(ResType type, int16_t id, const std::vector<unsigned char>& bytes) {
        Handle h = NewHandle(static_cast<Size>(bytes.size()));
        if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
        UseResFile(refNum_);
        AddResource(h, type, id, nullptr);
    }
    void AddAlert(int16_t id, int16_t itemsID, uint16_t stages, Rect bounds = Rect{60, 80, 180, 440}) {
        std::vector<unsigned char> b;
        PutRect(b, bounds);
        Put16(b, itemsID);
        Put16(b, static_cast<int16_t>(stages));
        Add('ALRT', id, b);
    }
    void AddItems(int16_t id, std::initializer_list<DitlItem> items) {
        std::vector<unsigned char> b;
        Put16(b, static_cast<int16_t>(items.size() - 1));
        for (const DitlItem& item : items) {
            b.insert(b.end(), 4, 0);
            PutRect(b, item.bounds);
            b.push_back(item.type);
            b.push_back(static_cast<unsigned char>(item.text.size()));
            b.insert(b.end(), item.text.begin(), item.text.end());
            if (item.text.size() & 1) b.push_back(0);
        }
        Add('DITL', id, b);
    }
    // A plain two-item alert: an OK button and a static text showing `text`.
    void AddSimpleAlert(int16_t id, const std::string& text, uint16_t stages = 0x5555) {
        AddAlert(id, id, stages);
        AddItems(id, {{4, {88, 278, 108, 348}, "OK"}, {8 | 128, {10, 60, 78, 350}, text}});
    }
    void AddStrings(int16_t id, std::initializer_list<std::string> strings) {
        std::vector<unsigned char> b;
        Put16(b, static_cast<int16_t>(strings.size()));
        for (const std::string& s : strings) {
            b.push_back(static_cast<unsigned char>(s.size()));
            b.insert(b.end(), s.begin(), s.end());
        }
        Add('STR#', id, b);
    }
    void AddPString(ResType type, int16_t id, const std::string& s) {
        std::vector<unsigned char> b;
        b.push_back(static_cast<unsigned char>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        Add(type, id, b);
    }

private:
    static void Put16(std::vector<unsigned char>& b, int16_t v) {
        unsigned char raw[2];
        std::memcpy(raw, &v, 2);
        b.insert(b.end(), raw, raw + 2);
    }
    static void PutRect(std::vector<unsigned char>& b, Rect r) {
        Put16(b, r.top);
        Put16(b, r.left);
        Put16(b, r.bottom);
        Put16(b, r.right);
    }
    const testsupport::TempFolder folder_{"core"};
    const std::string path_ = folder_.Path("scratch.rsr");
    int16_t refNum_ = -1;
};

// Fails the test when it ends with more arena bytes in use than it began with: an
// object or handle that nobody disposed.
class ArenaLeakCheck : public testing::Test {
protected:
    void SetUp() override {
        dialogs::ClearAlertLog();
        before_ = arena::BytesInUse();
    }
    void TearDown() override {
        EXPECT_EQ(arena::BytesInUse(), before_) << "arena blocks left behind";
        dialogs::ClearAlertLog();
    }

private:
    size_t before_ = 0;
};

}  // namespace coretest
