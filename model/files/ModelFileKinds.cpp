// model/files/ModelFileKinds.cpp
#include "model/files/ModelFileKinds.h"

#include <cctype>

namespace {

// The current model type and the older ones.
constexpr OSType kModelTypes[] = {'KV2S', 'KVTS', 'AD08'};
// Types that name no format of their own: their ".mok" files are models.
constexpr OSType kLooseTypes[] = {'TEXT', 'BINA', 'pBIN', '?\?\?\?'};

template <size_t N>
bool Among(OSType type, const OSType (&types)[N]) {
    for (OSType t : types)
        if (t == type) return true;
    return false;
}

}  // namespace

bool EndsInModelExtension(ConstStr255Param name) {
    static const char kExtension[] = ".mok";
    if (name[0] < 4) return false;
    for (int i = 0; i < 4; ++i)
        if (std::tolower(name[name[0] - 3 + i]) != kExtension[i]) return false;
    return true;
}

bool IsModelFile(OSType fileType, ConstStr255Param fileName) {
    return Among(fileType, kModelTypes) || (Among(fileType, kLooseTypes) && EndsInModelExtension(fileName));
}
