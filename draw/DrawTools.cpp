// draw/DrawTools.cpp
#include "draw/DrawTools.h"

#include "shell/DrawColor.h"
#include "shell/TextSettings.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Holds the current tool and pattern, the pattern palette and the host through which draw code
// reaches its windows. The palette is read on the first valid request and kept. Until another host
// is set, a plain DrawHost answers, and its text settings are read from and written to the
// program's globals.
int16_t gDrawTool = 1;
int16_t gPatternID = 1;
Pattern gPattern = {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};

namespace {

Pattern sPalette[kPaletteSize];
bool sPaletteLoaded = false;

DrawHost sHeadless;
DrawHost* sHost = &sHeadless;

}  // namespace

const Pattern* PaletteEntry(int16_t n) {
    if (n < 1 || n > kPaletteSize) return nullptr;
    if (!sPaletteLoaded) {
        // Entries missing from the list stay black, the first entry's look.
        for (int16_t i = 0; i < kPaletteSize; ++i) {
            sPalette[i] = Pattern{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
            GetIndPattern(&sPalette[i], kPatternPalette, static_cast<int16_t>(i + 1));
        }
        sPaletteLoaded = true;
    }
    // Entries are numbered from 1, so 38 is the last element, index 37.
    return &sPalette[n - 1];
}

DrawHost& TheDrawHost() { return *sHost; }
// Only the address is kept, so the host must outlive its use or be replaced through ResetDrawHost
// first.
void SetDrawHost(DrawHost& host) { sHost = &host; }
void ResetDrawHost() { sHost = &sHeadless; }

DrawTextSettings DrawHost::TextSettings(CObject*) {
    DrawTextSettings s;
    s.font = gFontNum;
    s.fontItem = gFontItem;
    s.size = gFontSize;
    s.sizeItem = gSizeItem;
    s.style = gFontStyle;
    s.just = gFontJust;
    s.border = gFontBorder;
    s.transparent = gFontTransparent;
    s.drawColor = gDrawColor;
    s.customTextColor = gCustomTextColor;
    return s;
}

void DrawHost::ChangeTextSettings(CObject*, int16_t, const DrawTextSettings& s, CBureaucrat*) {
    // Without the model windows there is no undo step: the program's settings change.
    gFontNum = s.font;
    gFontItem = s.fontItem;
    gFontSize = s.size;
    gSizeItem = s.sizeItem;
    gFontStyle = s.style;
    gFontJust = s.just;
    gFontBorder = s.border;
    gFontTransparent = s.transparent;
}
