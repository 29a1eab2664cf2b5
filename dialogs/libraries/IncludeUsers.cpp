// dialogs/libraries/IncludeUsers.cpp
#include "dialogs/libraries/IncludeUsers.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "dialogs/libraries/BlockTypeCompile.h"
#include "dialogs/libraries/LibraryCompiles.h"
#include "framework/core/CList.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/DebugInfo.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/CLibsHandler.h"
#include "model/libraries/LibraryBlockTypes.h"
#include "model/libraries/OpenLibraries.h"
#include "shell/ErrorAlert.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/text/PascalStrings.h"

// Finds the block types whose debug information lists an include file and compiles them again,
// library by library. UsesInclude answers for one block type, and RecompileIncludeUsers walks the
// open libraries with it. The open models' code is unloaded once, before the first compile, and
// their blocks are checked after each block type that compiled. A failed compile ends the whole
// walk, yet its library is still written if earlier block types in it compiled.
bool UsesInclude(CVocab* vocab, const std::string& includeName) {
    Handle dbug = vocab->res[kVocabDBUG];
    if (dbug == nullptr) return false;
    // HomeResFile gives -1 for a handle that is no resource, and LoadResource would have nothing
    // to read for it.
    if (HomeResFile(dbug) != -1) LoadResource(dbug);
    if (*dbug == nullptr) return false;
    Str255 name;
    // Index 0 is asked for the count; the names follow from 1.
    const int32_t count = GetIncludeFileName(dbug, 0, name);
    for (int32_t i = 1; i <= count; ++i) {
        GetIncludeFileName(dbug, i, name);
        std::string listed = FromPascal(name);
        // A name written with a folder ("sub\\lib.h") is the file "lib.h" of that folder.
        const auto folder = listed.rfind('\\');
        const std::string leaf = folder == std::string::npos ? listed : listed.substr(folder + 1);
        if (strcasecmp(listed.c_str(), includeName.c_str()) == 0 || strcasecmp(leaf.c_str(), includeName.c_str()) == 0)
            return true;
    }
    return false;
}

int32_t RecompileIncludeUsers(const std::string& includeName) {
    if (gLibs == nullptr) return 0;
    int32_t compiled = 0;
    // Set at the first user found, so a run without users leaves the models' code loaded.
    bool released = false;
    for (int32_t l = 1; l <= gLibs->GetNumItems(); ++l) {
        auto* library = static_cast<CLibrary*>(gLibs->NthItem(l));
        if (library == nullptr || lockedResFile(library) != 0) continue;
        int32_t here = 0;
        bool stopped = false;
        for (int32_t i = 1; CVocab* vocab = NthVocab(library, i); ++i) {
            if (!UsesInclude(vocab, includeName)) continue;
            if (!released) {
                // The open models' code of these block types is about to be replaced.
                TheLibraryCompileApplication().UnloadMods(true);
                released = true;
            }
            Handle header = vocab->blockHeader;
            // The size test keeps the read inside the header; the block type is compiled with the
            // debugging setting it had.
            const Boolean debugging =
                header != nullptr && GetHandleSize(header) > parm::kDebugCode && (*header)[parm::kDebugCode] != 0;
            std::string problem;
            if (!RecompileBlockType(vocab, debugging, &problem)) {
                if (!problem.empty()) {
                    Str255 text;
                    ToPascal(problem, text);
                    error(0, text, false);
                }
                stopped = true;
                break;
            }
            ++here;
            TheLibraryCompileApplication().CheckChangedVocab(vocab);
        }
        // One write per library, also after a stop, for what compiled before the error.
        if (here > 0) library->UpdateLibraryFile(true);
        compiled += here;
        if (stopped) break;
    }
    return compiled;
}
