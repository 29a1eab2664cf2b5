// model/files/ModelConversion.cpp
#include "model/files/ModelConversion.h"

#include <algorithm>
#include <cstring>

#include "model/files/ModelFileKinds.h"

namespace {

// Decides whether opening a file converts it, builds the converted model's name in place and picks
// the old version's digit.
constexpr unsigned char kModelExtension[] = ".mok";
constexpr int kExtensionLength = 4;

}  // namespace

bool NeedsConversion(int16_t version, bool hasName, bool hasPositionTarget) {
    return version < kFirstUnconvertedVersion && hasName && !hasPositionTarget;
}

void MakeConvertedName(Str255 name, ConstStr255Param suffix) {
    const bool extension = EndsInModelExtension(name);
    int base = name[0] - (extension ? kExtensionLength : 0);
    const int tail = extension ? kExtensionLength : 0;
    const int suffixLength = std::min<int>(suffix[0], 255 - tail);
    // The suffix and extension keep their room and the base gives way: 254 characters ending in
    // ".mok" with a suffix of 4 cut the base from 250 to 247, giving 255.
    base = std::min(base, 255 - tail - suffixLength);
    std::memcpy(name + 1 + base, suffix + 1, size_t(suffixLength));
    if (extension)
        std::memcpy(name + 1 + base + suffixLength, kModelExtension, kExtensionLength);
    name[0] = uint8_t(base + suffixLength + tail);
}

char OldMajorVersion(int16_t version) {
    return version < 2100 ? '2' : version < 2600 ? '3' : '4';
}
