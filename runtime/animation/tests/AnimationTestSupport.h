// runtime/animation/tests/AnimationTestSupport.h
#pragma once
// A block type whose icon carries animation objects: compiled from Vorl into a library of
// the test's folder, its icon's 'MOBJ' object list made from draw records, as the icon
// editor saves it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/CDrawAnimation.h"
#include "draw/CDrawList.h"
#include "model/blocktypes/BlockHeader.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "tools/vorlc/LibraryWriter.h"

namespace animationtest {

// Compiles the block type into the library and gives its icon animation objects with
// these home rectangles (icon coordinates), numbered 1, 2, ... in this order.
inline std::string MakeAnimatedType(const std::string& library, const std::string& name, const std::string& source,
                                    const std::vector<Rect>& objects,
                                    const std::vector<std::string>& connectors = {}) {
    vorlc::BlockTypeFiles files;
    files.libraryPath = library;
    files.blockName = name;
    files.source = source;
    files.sourceName = name + ".vorl";
    files.iconText = name;
    files.connectors = connectors;
    std::string error = vorlc::CompileIntoLibrary(files);
    if (!error.empty()) return error;

    CDrawList* icon = new CDrawList;
    icon->IDrawList(nullptr, nullptr, nullptr, false);
    for (const Rect& r : objects) {
        auto* a = static_cast<CDrawAnimation*>(icon->MakeObject(kDrawAnimation));
        a->bounds = r;
        a->objNum = static_cast<uint8_t>(icon->GetNumAnimations() + 1);
        icon->Append(a);
    }
    Handle mobj = NewHandle(0);
    icon->AppendObjHandle(mobj, true);
    icon->DisposeAll();

    const int16_t saved = CurResFile();
    const int16_t ref = OpenResFileAtPath(library, 3);
    if (ref == kResFileNotOpened) return "the library cannot be opened";
    UseResFile(ref);
    Str255 pname;
    pname[0] = static_cast<unsigned char>(name.size());
    std::memcpy(pname + 1, name.data(), name.size());
    Handle parm = Get1NamedResource('PARM', pname);
    if (parm == nullptr) return "no PARM";
    (*parm)[parm::kHasAnimation] = 1;
    ChangedResource(parm);
    AddResource(mobj, 'MOBJ', Unique1ID('MOBJ'), pname);
    UpdateResFile(ref);
    const OSErr err = ResError();
    CloseResFile(ref);
    UseResFile(saved);
    return err == noErr ? "" : "the library was not written";
}

}  // namespace animationtest
