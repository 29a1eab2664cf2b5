// dialogs/SharedPictures.cpp
#include "dialogs/SharedPictures.h"

#include <unordered_map>

#include "toolbox/quickdraw/QuickDraw.h"

namespace {

// Counts holds per picture handle in one map shared by the whole program: two holds need two
// releases, and the second erases the entry before killing the picture. Holding null does nothing,
// and releasing an unheld handle changes nothing.
std::unordered_map<PicHandle, int>& Holders() {
    static std::unordered_map<PicHandle, int> holders;
    return holders;
}

}  // namespace

void HoldSharedPicture(PicHandle picture) {
    if (picture != nullptr) ++Holders()[picture];
}

void ReleaseSharedPicture(PicHandle picture) {
    auto it = Holders().find(picture);
    if (it == Holders().end()) return;   // never held: not ours to kill
    if (--it->second > 0) return;
    Holders().erase(it);
    KillPicture(picture);
}

int SharedPictureHolders(PicHandle picture) {
    auto it = Holders().find(picture);
    return it == Holders().end() ? 0 : it->second;
}
