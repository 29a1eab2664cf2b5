// tools/rescomp/RezWriter.cpp
// Writes compiled resources to a resource file through the program's own Resource Manager.
#include <unistd.h>

#include <map>
#include <utility>

#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "tools/rescomp/RezSource.h"

namespace {

// Writes the compiled resources to a new file. Duplicates are looked for first, so that error
// leaves an existing file at the path untouched. Then the old file is removed, a new one is
// created and opened, and each resource is copied into a handle and added. Byte swapping is off
// from before the open until after the close, and the caller's setting is put back on each way
// out.
std::string TypeText(ResType type) {
    return {static_cast<char>(type >> 24), static_cast<char>(type >> 16), static_cast<char>(type >> 8),
            static_cast<char>(type)};
}

// Answers false so that a caller can return it directly. An open file is closed before this is
// called.
bool Fail(const std::string& path, const std::string& message, std::string* error) {
    *error = message;
    ::unlink(path.c_str());
    return false;
}

}  // namespace

bool WriteCompiledResources(const std::string& path, const std::vector<CompiledResource>& resources,
                            std::string* error) {
    std::map<std::pair<ResType, int16_t>, const CompiledResource*> seen;
    for (const CompiledResource& r : resources) {
        // emplace keeps the entry already there, so on a duplicate `it` leads to the first
        // definition, which the message names.
        auto [it, fresh] = seen.emplace(std::make_pair(r.type, r.id), &r);
        if (!fresh) {
            *error = r.where + ": '" + TypeText(r.type) + "' " + std::to_string(r.id) + " is already defined at " +
                     it->second->where;
            return false;
        }
    }

    ::unlink(path.c_str());
    if (OSErr err = CreateResFileAtPath(path); err != noErr)
        return Fail(path, path + ": cannot create the file (error " + std::to_string(err) + ")", error);
    const Boolean swapping = GetResByteSwapping();
    SetResByteSwapping(kFalse);                 // the bytes given are the stored bytes
    const int16_t refNum = OpenResFileAtPath(path, 3);
    if (refNum <= 0) {
        SetResByteSwapping(swapping);
        return Fail(path, path + ": cannot open the new file (error " + std::to_string(ResError()) + ")", error);
    }
    for (const CompiledResource& r : resources) {
        Handle h = NewHandle(static_cast<Size>(r.data.size()));
        if (h == nullptr) {
            CloseResFile(refNum);
            SetResByteSwapping(swapping);
            return Fail(path, r.where + ": out of memory", error);
        }
        // Skipped for empty data, where there is nothing to copy and data() may be null.
        if (!r.data.empty()) BlockMoveData(r.data.data(), *h, static_cast<Size>(r.data.size()));
        Str255 name;
        // The length byte of a Pascal string holds at most 255, the limit BeginResource sets for
        // names.
        name[0] = static_cast<unsigned char>(r.hasName ? r.name.size() : 0);
        std::copy(r.name.begin(), r.name.begin() + name[0], name + 1);
        AddResource(h, r.type, r.id, name);
        // SetResAttrs replaces the whole attribute set, so resChanged is passed along to keep the
        // resource marked for writing.
        if (ResError() == noErr) SetResAttrs(h, static_cast<int16_t>(r.attrs | resChanged));
        if (ResError() != noErr) {
            // Saved before the close, which sets a result of its own.
            const OSErr err = ResError();
            CloseResFile(refNum);
            SetResByteSwapping(swapping);
            return Fail(path, r.where + ": cannot add the resource (error " + std::to_string(err) + ")", error);
        }
    }
    CloseResFile(refNum);
    // Changed resources are written during the close, so write errors show up only now.
    const OSErr err = ResError();
    SetResByteSwapping(swapping);
    if (err != noErr) return Fail(path, path + ": cannot write the file (error " + std::to_string(err) + ")", error);
    return true;
}
