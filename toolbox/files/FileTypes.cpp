// toolbox/files/FileTypes.cpp
// File types for files that carry no Finder information, from their extensions.
#include <string>
#include <vector>

#include "toolbox/files/Files.h"
#include "toolbox/files/MacNames.h"

namespace {

// The program's own types, until it hands its table at start-up.
constexpr FileTypeMapEntry kBuiltInTypes[] = {
    {'KV2L', ".lik"},
    {'KV2S', ".mok"},
    {'DATA', ".dat"},
    {'TEXT', ".txt"},
    {'HTML', ".htm"},
    {0x48, ".h"},
    {'KVRL', ".lrk"},
    {'rsrc', ".rsr"},
    {'DXF ', ".dxf"},
    {0x4C4159, ".lay"},
    {0x415446, ".atf"},
    {0x4843, ".hc"},
};

// Holds its own copy of the extension, so the caller's table need not outlive SetFileTypeMap.
struct TypeByExtension {
    OSType type;
    std::string extension;
};

// Brings the extensions to one form, keeping their order: ".dat  " becomes ".dat" and "lay"
// becomes ".lay", while null, blank and wildcard entries such as ".*" are dropped.
std::vector<TypeByExtension> MakeMap(const FileTypeMapEntry* entries, size_t count) {
    std::vector<TypeByExtension> map;
    for (size_t i = 0; i < count; ++i) {
        if (entries[i].extension == nullptr) continue;
        std::string extension = entries[i].extension;
        // Suffixes are stored blank-padded; wildcard ones only filter file dialogs.
        while (!extension.empty() && extension.back() == ' ') extension.pop_back();
        if (extension.empty() || extension.find('*') != std::string::npos) continue;
        if (extension[0] != '.') extension = std::string(".") + extension;
        map.push_back({entries[i].type, extension});
    }
    return map;
}

std::vector<TypeByExtension>& TypeMap() {
    // Built on first use, so a lookup made before SetFileTypeMap finds the built-in types.
    static std::vector<TypeByExtension> map = MakeMap(kBuiltInTypes, std::size(kBuiltInTypes));
    return map;
}

}  // namespace

// Replaces the whole map and merges nothing. A non-null table with a count of 0 leaves no types,
// and then each name is kUnknownType.
void SetFileTypeMap(const FileTypeMapEntry* entries, size_t count) {
    TypeMap() = entries ? MakeMap(entries, count) : MakeMap(kBuiltInTypes, std::size(kBuiltInTypes));
}

// Expects a bare name, not a path. The last point counts: "a.b.txt" is looked up as ".txt". A name
// whose single point comes first, like ".profile", has no extension.
OSType FileTypeForName(const std::string& utf8Name) {
    const size_t point = utf8Name.rfind('.');
    if (point == std::string::npos || point == 0) return kUnknownType;
    // The view is made before substr so that it points into utf8Name; the string's own substr
    // would return a temporary and leave the view dangling.
    const std::string_view extension = std::string_view(utf8Name).substr(point);
    for (const TypeByExtension& entry : TypeMap())
        if (EqualIgnoringAsciiCase(extension, entry.extension)) return entry.type;
    return kUnknownType;
}
