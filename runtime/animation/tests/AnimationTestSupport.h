// runtime/animation/tests/AnimationTestSupport.h
#pragma once
// A block type whose icon carries animation objects: compiled from Vorl into a library of
// the test's folder, the library builder writing the animation objects into its icon.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "draw/CDrawAnimation.h"
#include "draw/CDrawList.h"
#include "draw/CDrawObj.h"
#include "examples/BlockValues.h"
#include "framework/windows/CWindow.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/files/ModelFile.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtPane.h"
#include "modelwindow/tests/ModelWindowFixture.h"
#include "toolbox/quickdraw/Screen.h"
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
    files.animations = objects;
    return vorlc::CompileIntoLibrary(files);
}

// One block type per model; blocks placed by the test, the model saved with animation on
// or off and opened in its window.
struct PlacedBlock {
    const char* type;
    Point where;
    const char* label;
};

class AnimatedModel : public ModelWindow {
protected:
    // Compiles `type` into a library of its own folder with animation objects at `homes`.
    void AddType(const std::string& type, const std::string& source, const std::vector<Rect>& homes,
                 const std::vector<std::string>& connectors = {}) {
        const std::string dir = folder_.Path(type);
        std::filesystem::create_directories(dir);
        const std::string lib = dir + "/" + type + ".lik";
        ASSERT_EQ(MakeAnimatedType(lib, type, source, homes, connectors), "");
        ASSERT_NE(sample::OpenSampleLibrary(lib), nullptr);
    }
    // A new worksheet with the blocks placed; the caller may wire it, then Save it.
    CWorkSht* Sheet(const std::vector<PlacedBlock>& blocks) {
        CWorkSht* ws = new CWorkSht;
        ws->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
        for (const PlacedBlock& b : blocks) EXPECT_NE(sample::PlaceBlock(ws, b.type, b.where, b.label), nullptr);
        return ws;
    }
    std::string Save(CWorkSht* ws, const std::string& name, bool animationOn) {
        ModelDocument doc;
        doc.doc.endTime = 2.0;
        doc.doc.numSteps = 3;
        doc.doc.animationOn = animationOn ? 1 : 0;
        const std::string path = folder_.Path(name + ".mok");
        WriteModelFile(path, ws, doc);
        ws->Dispose();
        return path;
    }
    bool Open(const std::string& path) {
        if (!app_->OpenModelPath(path)) return false;
        gActiveModelDoc->window->Select();
        gActiveModelDoc->window->Show();
        return true;
    }
    static CBlock* Block(const char* label) { return sample::FindBlock(gActiveModelWorkSht, label); }
    static CDrawObj* Object(CBlock* b, int n) { return static_cast<CDrawList*>(b->drawList)->ObjectAt(n); }
    // The screen pixel at a point of the worksheet pane.
    static uint32_t ScreenAtPane(Point local) {
        gActiveModelDoc->pane->Prepare();
        LocalToGlobal(&local);
        return ScreenPixels()[local.v * ScreenWidth() + local.h] & 0xFFFFFF;
    }
    // The screen pixel at a point of a block's icon.
    static uint32_t ScreenAt(CBlock* b, int16_t h, int16_t v) {
        return ScreenAtPane(Point{static_cast<int16_t>(b->modWhere.top + v), static_cast<int16_t>(b->modWhere.left + h)});
    }
};

}  // namespace animationtest
