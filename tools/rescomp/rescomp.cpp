// tools/rescomp/rescomp.cpp
// rescomp -o OUTPUT SOURCE...: compiles the resource sources, in name order, into one
// resource file.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/rescomp/RezSource.h"

// Collects the output path and the sources from the arguments, compiles every source into one list
// and writes it in a single step. The output is not touched until all sources have compiled. Exit
// codes are 2 for wrong usage and 1 for a failed compile or write.
int main(int argc, char** argv) {
    std::string output;
    std::vector<std::string> sources;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-o" && i + 1 < argc)
            output = argv[++i];
        else
            sources.push_back(arg);
    }
    if (output.empty() || sources.empty()) {
        std::fprintf(stderr, "usage: rescomp -o OUTPUT SOURCE.rtext...\n");
        return 2;
    }
    // Makes the order of resources in the file independent of the argument order.
    std::sort(sources.begin(), sources.end());
    std::vector<CompiledResource> resources;
    std::string error;
    for (const std::string& source : sources) {
        if (!CompileRezFile(source, &resources, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    if (!WriteCompiledResources(output, resources, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
