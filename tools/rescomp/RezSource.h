// tools/rescomp/RezSource.h
#pragma once
// The resource compiler's source format (resources/README.md): text sources that
// describe resources field by field, compiled to the bytes stored in a resource file.
#include <cstdint>
#include <string>
#include <vector>

#include "toolbox/MacTypes.h"

struct CompiledResource {
    ResType type = 0;
    int16_t id = 0;
    bool hasName = false;
    std::string name;                // Mac Roman
    int16_t attrs = 0;               // resPurgeable, resPreload, resLocked, resProtected, resSysHeap
    std::vector<uint8_t> data;       // as stored (big-endian)
    std::string where;               // "file:line" of its `resource` line
};

// Compiles one source text. `path` names the source in messages ("path:line: message")
// and anchors the relative paths of `file` statements. Answers false with *error set at
// the first error.
bool CompileRezSource(const std::string& text, const std::string& path,
                      std::vector<CompiledResource>* out, std::string* error);

// Reads and compiles one source file.
bool CompileRezFile(const std::string& path, std::vector<CompiledResource>* out, std::string* error);

// Writes the resources, in the order given, to a new resource file at path through the
// Resource Manager (as stored bytes, no conversion). A type and id given twice is an
// error naming both places. Nothing is left at path after a failure.
bool WriteCompiledResources(const std::string& path, const std::vector<CompiledResource>& resources,
                            std::string* error);
