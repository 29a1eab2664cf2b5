// framework/controls/tests/PopupTestSupport.h
#pragma once
// A resource file of the test's own with a few menus, written as stored (big-endian) and
// read back through the Resource Manager, opened after the program's resource file.
#include <cstdio>
#include <string>
#include <vector>

#include "testsupport/TempPath.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

namespace popuptest {

struct Item {
    std::string text;
    char key = 0;
    unsigned char mark = 0;
};

// A 'MENU' as stored: id, width, height, definition, enable flags, title and items.
inline std::vector<unsigned char> MenuBytes(int16_t id, const std::string& title, const std::vector<Item>& items) {
    std::vector<unsigned char> b;
    auto word = [&](int w) {
        b.push_back(static_cast<unsigned char>((w >> 8) & 0xFF));
        b.push_back(static_cast<unsigned char>(w & 0xFF));
    };
    auto pstr = [&](const std::string& s) {
        b.push_back(static_cast<unsigned char>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    };
    word(id);
    word(0);
    word(0);
    word(0);
    word(0);
    word(0xFFFF);
    word(0xFFFF);
    pstr(title);
    for (const Item& it : items) {
        pstr(it.text);
        b.push_back(0);
        b.push_back(static_cast<unsigned char>(it.key));
        b.push_back(it.mark);
        b.push_back(0);
    }
    b.push_back(0);
    return b;
}

class MenuFile {
public:
    struct Resource {
        ResType type;
        int16_t id;
        std::vector<unsigned char> bytes;
    };
    explicit MenuFile(const std::vector<Resource>& resources) : path_(testsupport::TempPath("popup.rsrc")) {
        const Boolean swapping = GetResByteSwapping();
        SetResByteSwapping(false);   // the bytes given are the stored ones
        CreateResFileAtPath(path_);
        const int16_t ref = OpenResFileAtPath(path_, 3);
        for (const Resource& r : resources) {
            Handle h = NewHandle(static_cast<Size>(r.bytes.size()));
            std::copy(r.bytes.begin(), r.bytes.end(), reinterpret_cast<unsigned char*>(*h));
            AddResource(h, r.type, r.id, nullptr);
        }
        CloseResFile(ref);
        SetResByteSwapping(swapping);
        ref_ = OpenResFileAtPath(path_, 1);
    }
    ~MenuFile() {
        CloseResFile(ref_);
        std::remove(path_.c_str());
    }

private:
    std::string path_;
    int16_t ref_ = -1;
};

}  // namespace popuptest
