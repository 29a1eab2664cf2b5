// shell/OpenDocuments.cpp
#include "shell/OpenDocuments.h"

#include <cstring>

#include "framework/app/CApplication.h"
#include "framework/core/CList.h"
#include "framework/docs/CDocument.h"
#include "toolbox/text/TextUtils.h"
#include "toolbox/resources/Resources.h"

namespace {

// The part after the last separator; host paths use '/', stored ones '\'.
void FileNameOf(const std::string& path, Str255 name) {
    const size_t cut = path.find_last_of("/\\");
    const std::string tail = cut == std::string::npos ? path : path.substr(cut + 1);
    // A length byte can't hold more than 255, so longer names are cut.
    const size_t n = tail.size() < 255 ? tail.size() : 255;
    name[0] = static_cast<unsigned char>(n);
    std::memcpy(name + 1, tail.data(), n);
}

bool HasUntitledName(ConstStr255Param name) {
    Str255 prefix;
    GetIndString(prefix, kUntitledNameList, kUntitledNameItem);
    // An empty prefix would make every name that starts with "-" look untitled, and a prefix of
    // 255 characters has no room for the hyphen.
    if (prefix[0] == 0 || prefix[0] == 255) return false;
    // Raises the length byte and puts the hyphen in the new last place.
    prefix[++prefix[0]] = '-';
    return name[0] >= prefix[0] && std::memcmp(name + 1, prefix + 1, prefix[0]) == 0;
}

}  // namespace

CDirector* FindOpenDoc(const std::string& path, const char* className) {
    // Without an application or its list of directors nothing can be open.
    if (gApplication == nullptr || gApplication->directors == nullptr) return nullptr;
    Str255 fileName;
    FileNameOf(path, fileName);
    CList* directors = gApplication->directors;
    // CList positions run from 1 to the item count.
    for (int32_t i = 1; i <= directors->GetNumItems(); ++i) {
        CObject* item = directors->NthItem(i);
        Str255 itsClass;
        item->GetClassNameTCL(itsClass);
        if (itsClass[0] != std::strlen(className) || std::memcmp(itsClass + 1, className, itsClass[0]) != 0) continue;
        // The class name alone doesn't prove the type; this test makes the cast below valid.
        if (!member(item, CDocument)) continue;
        auto* doc = static_cast<CDocument*>(item);
        Str255 name;
        doc->GetName(name);
        // Case is ignored but accents still count.
        if (!EqualString(name, fileName, false, true)) continue;
        // The search ends at the first match, even when its untitled name turns the answer into
        // null.
        return HasUntitledName(name) ? nullptr : doc;
    }
    return nullptr;
}

CDirector* FindOpenDoc(ConstStr255Param path, const char* className) {
    return FindOpenDoc(std::string(reinterpret_cast<const char*>(path + 1), path[0]), className);
}
