// modelwindow/CBlockLabel.cpp
#include "modelwindow/CBlockLabel.h"

#include <algorithm>
#include <cstring>

#include "framework/core/Failure.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/textedit/TextEdit.h"

// Edits a short label and hands it to a block as a Pascal string when the field loses the focus.
// The initialiser sets up the framework's edit field and remembers the block. Insertions are
// measured against the limit before the framework sees them. Disposal clears the block pointer
// before the base class tears the field down, so a loss of focus from then on skips the hand-over.
DEFINE_CLASS_INFO(CBlockLabel, CEditText)

namespace {
constexpr int16_t kApplicationFont = 1;
constexpr int16_t kLabelFontSize = 9;
}

void CBlockLabel::IBlockLabel(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                              int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                              int16_t aLineWidth, CBlock* aBlock) {
    IEditText(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing, aLineWidth);
    SetWholeLines(false);
    SetFontNumber(kApplicationFont);
    SetFontSize(kLabelFontSize);
    CalcTERects();
    SetHorizontalScroll(true);
    block = aBlock;
}

void CBlockLabel::Dispose() {
    block = nullptr;
    CEditText::Dispose();
}

void CBlockLabel::CheckInsertion(int32_t count, Boolean replacesSelection) {
    int32_t n = count;
    if (Handle h = GetTextHandle()) n += GetHandleSize(h);
    // Selected text that is about to be replaced does not count: with 14 characters, 4 of them
    // selected, pasting 5 gives 14 + 5 - 4 = 15, which still fits.
    if (replacesSelection && macTE != nullptr) n -= (*macTE)->selEnd - (*macTE)->selStart;
    if (n > kLabelLimit) {
        // The literal is a Pascal string: \002 is the length byte and the characters 15 follow. It
        // is separate from kLabelLimit, so the two must change together.
        ParamText(reinterpret_cast<const unsigned char*>("\00215"), reinterpret_cast<const unsigned char*>(""),
                  reinterpret_cast<const unsigned char*>(""), reinterpret_cast<const unsigned char*>(""));
        NoteAlert(kLabelTooLongAlert, nullptr);
        Failure(kSilentCancel, kSilentCancelMessage);
    }
    CEditText::CheckInsertion(count, replacesSelection);
}

Boolean CBlockLabel::BecomeGopher(Boolean becoming) {
    if (!CEditText::BecomeGopher(becoming)) return false;
    if (!becoming && block != nullptr) {
        Str255 text{};
        if (Handle h = GetTextHandle(); h != nullptr && *h != nullptr) {
            // The buffer starts zeroed, so a missing text handle yields an empty label rather than
            // the old one.
            const int32_t n = std::min<int32_t>(GetHandleSize(h), kLabelLimit);
            text[0] = static_cast<unsigned char>(n);
            std::memcpy(text + 1, *h, n);
        }
        block->SetLabel(text);
        block->CallMod(kBlockLabelMessage, false, true);
    }
    if (gActiveModelWorkSht != nullptr) gActiveModelWorkSht->SetDirty();
    return true;
}
