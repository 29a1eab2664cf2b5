// framework/views/PanWorlds.cpp
#include "framework/views/PanWorlds.h"

#include "framework/views/CPanMarkWorld.h"

// Keeps a replaceable maker of pan worlds behind one pointer that starts at the built-in default.
// Installing stores only an address, so the maker must outlive its use here.
DEFINE_CLASS_INFO(CPanWorld, CObject)

CPanWorld* PanWorlds::NewOriginWorld(PicHandle picture) {
    auto* world = new CPanMarkWorld;
    world->IGWorldOrigin(picture);
    return world;
}

namespace {

PanWorlds sPlainWorlds;
PanWorlds* sWorlds = &sPlainWorlds;

}  // namespace

PanWorlds& ThePanWorlds() { return *sWorlds; }
void SetPanWorlds(PanWorlds& worlds) { sWorlds = &worlds; }
void ResetPanWorlds() { sWorlds = &sPlainWorlds; }
