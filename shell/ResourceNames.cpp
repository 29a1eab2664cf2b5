// shell/ResourceNames.cpp
#include "shell/ResourceNames.h"

#include <algorithm>
#include <array>
#include <vector>

#include "toolbox/resources/Resources.h"
#include "toolbox/text/TextUtils.h"

namespace {
// Looks for equal resource names by copying them out, sorting them and comparing neighbours.
constexpr int kMaxNames = 200;
using Name = std::array<unsigned char, 256>;
}  // namespace

Boolean DuplicateResources(ResType type, int16_t file) {
    const int16_t previous = CurResFile();
    UseResFile(file);
    std::vector<Name> names;
    // Only the names are wanted, so handles come without their data; the setting is global and
    // must be turned on again after the loop.
    SetResLoad(false);
    const int16_t count = std::min<int16_t>(Count1Resources(type), kMaxNames);
    for (int16_t i = 1; i <= count; ++i) {
        Handle h = Get1IndResource(type, i);
        if (h == nullptr) continue;
        Name name{};
        int16_t id;
        ResType t;
        GetResInfo(h, &id, &t, name.data());
        names.push_back(name);
    }
    SetResLoad(true);
    const int16_t app = LMGetCurApRefNum();
    UseResFile(app > 0 ? app : previous);

    // Sorting and the test below use the same RelString options, which is what brings equal names
    // side by side.
    auto less = [](const Name& a, const Name& b) { return RelString(a.data(), b.data(), false, false) < 0; };
    std::sort(names.begin(), names.end(), less);
    for (size_t i = 1; i < names.size(); ++i)
        if (RelString(names[i - 1].data(), names[i].data(), false, false) == 0) return true;
    return false;
}
