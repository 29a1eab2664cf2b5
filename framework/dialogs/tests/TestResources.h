#pragma once
// A resource file of test dialogs, opened above the program's resource file.
//
// 'DLOG' 1000 (a plain dialog box, 380 x 200) with 'DITL' 1000:
//   1 OK#100, 2 Cancel#101, 3 a static text, 4 "@#0#100", 5 "@!31", 6 "@RadioGroupPane",
//   7 and 8 radio buttons inside 6, 9 a radio button outside it, 10 a disabled check
//   box, 11 "@" (no pane), 12 "@Unknown" (no pane), 13 a user item, 14 a plain edit text,
//   15 a resource control (no pane), 16 a disabled "@RadioGroupPane" with radio 17 inside,
//   18 icon 128 (a frame with a line across its middle).
// 'DLOG' 1001: a document window (definition 0), which scrolls, with 'DITL' 1001: OK#100.
// 'DLOG' 1002 with 'DITL' 1002: an item whose list claims more items than it holds.
// 'DLOG' 1003 with 'DITL' 1003: "@$CThing$Tmpl$300", a template that is missing.
// 'DLOG' 1004 with 'DITL' 1004: "@$CThing$Vtmp$301", a template that exists.
#include <cstring>
#include <string>
#include <vector>

#include "testsupport/StoredBytes.h"
#include "testsupport/TempPath.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

namespace dialogtest {

constexpr int16_t kTestDLOG = 1000;
constexpr int16_t kScrollingDLOG = 1011;
constexpr int16_t kDamagedDLOG = 1002;
constexpr int16_t kTemplateDLOG = 1003;
constexpr int16_t kPresentTemplateDLOG = 1004;

inline const testsupport::DitlEntry kTestItems[] = {
    {4, {160, 290, 180, 360}, "OK#100"},
    {4, {160, 200, 180, 270}, "Cancel#101"},
    {8, {20, 20, 36, 80}, "Count:"},
    {16, {20, 90, 36, 160}, "@#0#100"},
    {16, {50, 90, 66, 260}, "@!31"},
    {8, {80, 20, 150, 180}, "@RadioGroupPane"},
    {6, {90, 30, 106, 170}, "Fast"},
    {6, {115, 30, 131, 170}, "Slow"},
    {6, {80, 200, 96, 300}, "Alone"},
    {5 | 128, {110, 200, 126, 300}, "Animate"},
    {16, {20, 300, 36, 360}, "@"},
    {8, {50, 300, 66, 360}, "@Unknown"},
    {0, {130, 200, 150, 240}, ""},
    {16, {20, 180, 36, 280}, "plain"},
    {7, {0, 0, 0, 0}, std::string("\x00\x80", 2)},
    {8 | 128, {80, 300, 150, 370}, "@radiogrouppane"},
    {6, {90, 305, 106, 365}, "In"},
    {32, {10, 330, 42, 362}, std::string("\x00\x80", 2)},
};

inline std::vector<unsigned char> DLOG(Rect bounds, int16_t procID, int16_t items, const char* title) {
    std::vector<unsigned char> b;
    testsupport::PutRect(b, bounds);
    testsupport::Put16(b, procID);
    testsupport::Put16(b, 0);        // visible
    testsupport::Put16(b, 0x0100);   // close box
    testsupport::Put16(b, 0);
    testsupport::Put16(b, 0);        // refCon
    testsupport::Put16(b, items);
    b.push_back(static_cast<unsigned char>(std::strlen(title)));
    b.insert(b.end(), title, title + std::strlen(title));
    if (b.size() & 1) b.push_back(0);
    return b;
}

// Writes the file and opens it (read only) above the files already open; answers its number.
inline int16_t OpenTestDialogResources(const std::string& path) {
    using testsupport::ItemList;
    CreateResFileAtPath(path);
    const int16_t ref = OpenResFileAtPath(path, 3);
    SetResByteSwapping(false);
    auto add = [ref](ResType type, int16_t id, const std::vector<unsigned char>& bytes) {
        Handle h = NewHandle(static_cast<Size>(bytes.size()));
        std::memcpy(*h, bytes.data(), bytes.size());
        UseResFile(ref);
        AddResource(h, type, id, nullptr);
    };
    add('DLOG', kTestDLOG, DLOG({60, 100, 260, 480}, 1, kTestDLOG, "Test dialog"));
    add('DITL', kTestDLOG, ItemList({std::begin(kTestItems), std::end(kTestItems)}));
    std::vector<unsigned char> icon(128);
    for (int row = 0; row < 32; ++row)
        for (int col = 0; col < 4; ++col) {
            const bool line = row == 0 || row == 31 || row == 16;
            icon[row * 4 + col] = line ? 0xFF : col == 0 ? 0x80 : col == 3 ? 0x01 : 0x00;
        }
    add('ICON', 128, icon);
    add('DLOG', kScrollingDLOG, DLOG({60, 100, 200, 400}, 0, kScrollingDLOG, "Scrolling"));
    add('DITL', kScrollingDLOG, ItemList({{4, {100, 200, 120, 270}, "OK#100"}}));
    add('DLOG', kDamagedDLOG, DLOG({60, 100, 200, 400}, 1, kDamagedDLOG, "Damaged"));
    std::vector<unsigned char> damaged = ItemList({{4, {100, 200, 120, 270}, "OK#100"}});
    damaged[1] = 5;   // claims six items
    add('DITL', kDamagedDLOG, damaged);
    add('DLOG', kTemplateDLOG, DLOG({60, 100, 200, 400}, 1, kTemplateDLOG, "Template"));
    add('DITL', kTemplateDLOG, ItemList({{16, {20, 20, 36, 200}, "@$CThing$Tmpl$300"}}));
    add('DLOG', kPresentTemplateDLOG, DLOG({60, 100, 200, 400}, 1, kPresentTemplateDLOG, "Template"));
    add('DITL', kPresentTemplateDLOG, ItemList({{16, {20, 20, 36, 200}, "@$CThing$Vtmp$301"}}));
    add('Vtmp', 301, std::vector<unsigned char>(40, 0));
    CloseResFile(ref);
    SetResByteSwapping(true);
    return OpenResFileAtPath(path, 1);
}

}  // namespace dialogtest
