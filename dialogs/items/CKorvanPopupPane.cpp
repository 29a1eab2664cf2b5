// dialogs/items/CKorvanPopupPane.cpp
#include "dialogs/items/CKorvanPopupPane.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/items/ItemCommit.h"
#include "model/blocks/BlockDialogView.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/VocabTables.h"
#include "model/worksheet/CWorkSht.h"
#include "shell/host/SystemColors.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/quickdraw/KeptPortState.h"
#include "toolbox/quickdraw/QuickDraw.h"

DEFINE_CLASS_INFO(CKorvanPopupPane, CPopupPane)

namespace {

constexpr unsigned char kSeparator = ';';
constexpr int16_t kLabelTextSize = 12;
constexpr int16_t kLongestFirstString = 253;   // then a ';'
const unsigned char kBlankItem[] = "\x05" "blank";

// The labels of a label text: the ten strings read as one text, cut at each ';'. A
// ';' at the very end opens no further label.
std::vector<std::string> Labels(const Str255* strings) {
    std::string text;
    for (int k = 0; k < kLabelStrings; ++k) text.append(reinterpret_cast<const char*>(strings[k] + 1), strings[k][0]);
    std::vector<std::string> labels;
    if (text.empty()) return labels;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(static_cast<char>(kSeparator), start);
        labels.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos || end + 1 == text.size()) break;
        start = end + 1;
    }
    return labels;
}

}  // namespace

Boolean PopupLabel(const Str255* strings, int32_t n, Str255 label) {
    label[0] = 0;
    const std::vector<std::string> labels = Labels(strings);
    if (n < 1 || n > static_cast<int32_t>(labels.size())) return false;
    const std::string& l = labels[static_cast<size_t>(n - 1)];
    if (l.empty()) {
        label[0] = 1;   // an empty label shows as one blank
        label[1] = ' ';
    } else {
        label[0] = static_cast<unsigned char>(std::min<size_t>(l.size(), 255));
        std::memcpy(label + 1, l.data(), label[0]);
    }
    return true;
}

int32_t PopupLabelCount(const Str255* strings) { return static_cast<int32_t>(Labels(strings).size()); }

void CKorvanPopupPane::IKorvanPopupPane(CView* anEnclosure, int16_t aWidth, int16_t aHeight, int16_t aHEncl,
                                        int16_t aVEncl, Boolean) {
    // The current label check-marked in the menu (auto-select), one label at a time.
    IPopupPane(kPopupMenuID, true, false, anEnclosure, anEnclosure, aWidth, aHeight, aHEncl, aVEncl, sizFIXEDSTICKY,
               sizFIXEDSTICKY);
    SetCanBeGopher(false);
    itsBlock = nullptr;
    itemMessage = 0;
    tabNumber = 0;
    for (auto& s : labelText) s[0] = 0;
    dataOffset = 0;
    choice = 1;
}

void CKorvanPopupPane::Dispose() {
    if (itsBlock != nullptr) itsBlock->RemoveServerItem(this);
    CPopupPane::Dispose();   // and the menu object
}

// ---- Labels --------------------------------------------------------------------------------

void CKorvanPopupPane::SetValue(int32_t value) {
    if (value > 0) choice = value;
    choice = std::clamp<int32_t>(choice, 0, kMaxPopupChoice);
    Refresh();
}

void CKorvanPopupPane::SetLabels(ConstStr255Param labels) {
    std::memcpy(labelText[0], labels, std::min<size_t>(labels[0], 254) + 1u);
    if (labels[0] > kLongestFirstString) {
        labelText[0][0] = kLongestFirstString + 1;
        labelText[0][kLongestFirstString + 1] = kSeparator;
    }
    for (int k = 1; k < kLabelStrings; ++k) labelText[k][0] = 0;
}

void CKorvanPopupPane::GetLabels(Str255 labels) { std::memcpy(labels, labelText[0], labelText[0][0] + 1u); }

Boolean CKorvanPopupPane::AppendLabels(ConstStr255Param s) {
    int k = kLabelStrings - 1;   // the last string in use: the one before the first empty successor
    for (int i = 0; i < kLabelStrings - 1; ++i) {
        if (labelText[i + 1][0] == 0) {
            k = i;
            break;
        }
    }
    unsigned char* last = labelText[k];
    const int n = s[0];
    if (last[0] + n <= 255) {
        // No empty label between a ';' at the end and one at the start.
        if (last[0] > 0 && n > 0 && s[1] == kSeparator && last[last[0]] == kSeparator) --last[0];
        std::memcpy(last + 1 + last[0], s + 1, static_cast<size_t>(n));
        last[0] = static_cast<unsigned char>(last[0] + n);
        return false;
    }
    if (k < kLabelStrings - 1) {
        std::memcpy(labelText[k + 1], s, static_cast<size_t>(n) + 1);
        return false;
    }
    return true;
}

// ---- Drawing ---------------------------------------------------------------------------------

void CKorvanPopupPane::Draw(Rect*) {
    // The panes drawn after this one find the window's text and pen as this one found them.
    const KeptTextState keptText;
    const KeptPenState keptPen;
    const Boolean clone = TheBlockDialogView().CloneOwner(this, nullptr) != nullptr;
    if (printing || clone) BackColor(whiteColor);
    else SetBackgroundToWindowsSystemColor(3);
    Rect box{};
    LongToQDRect(&frame, &box);
    box.top = static_cast<int16_t>(box.top + 1);
    box.left = static_cast<int16_t>(box.left + 1);
    PenNormal();
    PaintRect(&box);                   // the shadow, one pixel right and below
    OffsetRect(&box, -1, -1);
    EraseRect(&box);
    FrameRect(&box);
    Str255 label;
    PopupLabel(labelText, choice, label);
    TextFont(systemFont);
    TextSize(kLabelTextSize);
    TextMode(srcOr);
    MoveTo(static_cast<int16_t>(box.left + 3), static_cast<int16_t>(box.top + 12));
    DrawString(label);
    if (!printing) {
        // The popup's mark: a small triangle pointing down at the right end.
        const auto midV = static_cast<int16_t>((box.top + box.bottom) / 2 - 1);
        for (int16_t row = 0; row < 4; ++row) {
            MoveTo(static_cast<int16_t>(box.right - 12 + row), static_cast<int16_t>(midV + row));
            LineTo(static_cast<int16_t>(box.right - 6 - row), static_cast<int16_t>(midV + row));
        }
        Rect all{};
        LongToQDRect(&frame, &all);
        CPopupPane::Draw(&all);   // greyed while inactive
    }
}

// ---- Clicks ------------------------------------------------------------------------------------

void CKorvanPopupPane::RebuildMenu() {
    MenuHandle menu = Menu();
    if (menu == nullptr) return;
    while (CountMItems(menu) > 0) DeleteMenuItem(menu, 1);
    const int32_t count = std::min(PopupLabelCount(labelText), kMaxPopupChoice);
    for (int32_t i = 1; i <= count; ++i) {
        // Added as a plain word, then given its text: menu control characters in a label
        // are taken literally.
        AppendMenu(menu, kBlankItem);
        Str255 label;
        PopupLabel(labelText, i, label);
        SetMenuItemText(menu, static_cast<int16_t>(i), label);
    }
}

// The menu opens with the current label under the pointer and check-marked.
int32_t CKorvanPopupPane::CalcPopupCmd() {
    MenuHandle menu = Menu();
    if (menu == nullptr) return 0;
    const int16_t items = CountMItems(menu);
    for (int16_t i = 1; i <= items; ++i) CheckItem(menu, i, i == choice);
    popupMenu->SetFirstSelection(static_cast<int16_t>(std::clamp<int32_t>(choice, 0, items)));
    return 0;
}

// The click point on the screen, 3 pixels higher.
Point CKorvanPopupPane::CalcPopupPoint(Point hitPt, int16_t, int32_t) {
    LongPt p{hitPt.v, hitPt.h};
    Point global{};
    FrameToWind(&p, &global);
    GrafPtr saved;
    GetPort(&saved);
    MacSetPort(macPort);
    const Rect portRect = macPort->portRect;
    SetOrigin(0, 0);             // window coordinates are the port's at origin (0, 0)
    LocalToGlobal(&global);
    SetOrigin(portRect.left, portRect.top);
    MacSetPort(saved);
    ForceNextPrepare();
    return Point{static_cast<int16_t>(global.v - 3), global.h};
}

void CKorvanPopupPane::DoClick(Point hitPt, int16_t modifierKeys, int32_t when) {
    if (!active) return;
    BecomeGopher(true);   // ends typing in an edit field, which sends its message
    Prepare();
    RebuildMenu();
    // A right click offers the link tool; otherwise the menu pops up, its command goes to
    // the supervisor and a picked label comes back through NewMenuSelection.
    CPopupPane::DoClick(hitPt, modifierKeys, when);
    // Picked or not, the block hears of the click; its answer is not looked at.
    if (itsBlock != nullptr) {
        if (itsBlock->itsWorkSht != nullptr) itsBlock->itsWorkSht->SetDirty();
        itsBlock->CallMod(itemMessage, false, false);
    }
}

void CKorvanPopupPane::NewMenuSelection(int16_t item) {
    choice = item;
    if (itsBlock != nullptr) {
        if (Ptr value = ItemValue(itsBlock, dataOffset, 2)) {
            const auto stored = static_cast<int16_t>(choice);
            std::memcpy(value, &stored, 2);
        }
        RunItemAction(itsBlock, this, dmItem1, kMstaPopup, dataOffset, 2);
    }
    Refresh();
}
