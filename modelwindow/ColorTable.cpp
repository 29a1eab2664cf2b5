// modelwindow/ColorTable.cpp
#include "modelwindow/ColorTable.h"

#include <algorithm>

#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

bool LoadRGBColors() {
    // Blackening the whole palette first means each early return leaves it black; slot 0 stays
    // black afterwards because the loop starts at item 1.
    std::fill(std::begin(gRGBColors), std::end(gRGBColors), RGBColor{0, 0, 0});
    Handle table = GetResource('clut', kPaletteTableID);
    if (table == nullptr) return false;
    const auto* ct = reinterpret_cast<const ColorTable*>(*table);
    const size_t have = static_cast<size_t>(GetHandleSize(table));
    const size_t needed = offsetof(ColorTable, ctTable) + sizeof(ColorSpec) * kPaletteItems;
    // ctSize holds the index of the last entry, hence the minus one; the byte count is tested
    // first, so ctSize is read only from a large enough handle.
    if (have < needed || ct->ctSize < kPaletteItems - 1) return false;
    for (int16_t item = 1; item <= kPaletteItems; ++item) {
        const ColorSpec& entry = ct->ctTable[PaletteEntryOfItem(item)];
        gRGBColors[item] = RGBColor{entry.rgb.red, entry.rgb.green, entry.rgb.blue};
    }
    return true;
}
