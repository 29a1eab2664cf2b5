// model/libraries/StandardNames.cpp
// The names of the standard libraries that come with the program, in their Windows and
// Macintosh forms, and the old names some of them were renamed from. A model records its
// libraries by file name, so these let a model written elsewhere or long ago find them.
#include <cstring>

#include "model/libraries/CLibsHandler.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/text/TextUtils.h"

namespace {

constexpr int16_t kMacNames = 1100;        // Macintosh form
constexpr int16_t kOldMacNames = 1101;
constexpr int16_t kWindowsNames = 1103;    // the same libraries' Windows form
constexpr int16_t kRenamedTo = 1104;       // what each old name became
constexpr int16_t kOldWindowsNames = 1105;

// File names compare as the file system does: case and diacritical marks ignored.
bool SameName(ConstStr255Param a, ConstStr255Param b) { return EqualString(a, b, false, false); }

// The 1-based entry of `list` that names `name`, 0 when none does; the list ends at its
// first empty entry.
int16_t EntryOf(int16_t list, ConstStr255Param name) {
    for (int16_t i = 1;; ++i) {
        Str255 entry;
        GetIndString(entry, list, i);
        if (entry[0] == 0) return 0;
        if (SameName(entry, name)) return i;
    }
}

}  // namespace

Boolean OneOfOurs(ConstStr255Param name) { return EntryOf(kWindowsNames, name) != 0; }

Boolean OneOfOurOldOnes(ConstStr255Param name, Str255 newName) {
    // The Macintosh list sets the length of both old-name lists.
    for (int16_t i = 1;; ++i) {
        Str255 mac, windows;
        GetIndString(mac, kOldMacNames, i);
        if (mac[0] == 0) return false;
        GetIndString(windows, kOldWindowsNames, i);
        if (SameName(mac, name) || (windows[0] != 0 && SameName(windows, name))) {
            GetIndString(newName, kRenamedTo, i);
            return true;
        }
    }
}

Boolean LibraryNameConvert(Str255 name) {
    const int16_t i = EntryOf(kMacNames, name);
    if (i == 0) return false;
    Str255 windows;
    GetIndString(windows, kWindowsNames, i);
    if (windows[0] == 0) return false;   // the lists disagree: keep the name as given
    std::memcpy(name, windows, windows[0] + 1u);
    return true;
}
