// dialogs/items/CKorvanPopupPane.h
#pragma once
// The popup item of a block: one of a list of labels, chosen from a menu that pops up
// over the item. The labels are one text with ';' between them, kept in ten strings of
// 255 characters that continue one another; the block keeps the number of the chosen
// label (from 1) as a 16-bit value in its dialog data. The framework's popup pane owns
// the menu (2000, shared by every popup item through the bartender); the pane puts its
// labels in as the menu's items before every use.
#include "framework/controls/CPopupPane.h"
#include "framework/text/RightClickPopup.h"   // kLabelStrings, the ten label strings

class CBlock;

constexpr int16_t kPopupMenuID = 2000;
constexpr int32_t kMaxPopupChoice = 500;

// Label `n` (from 1) of a label text kept in `strings`: an empty label is one blank, a
// number past the last label the empty string. False past the last label.
Boolean PopupLabel(const Str255* strings, int32_t n, Str255 label);
// How many labels the text holds (a ';' at the very end opens none).
int32_t PopupLabelCount(const Str255* strings);

class CKorvanPopupPane : public CPopupPane {
    DECLARE_CLASS_INFO(CKorvanPopupPane)
public:
    virtual void IKorvanPopupPane(CView* anEnclosure, int16_t aWidth, int16_t aHeight, int16_t aHEncl, int16_t aVEncl,
                                  Boolean clone);
    // A value above 0 becomes the choice (at most 500); others are ignored.
    virtual void SetValue(int32_t value);
    // The whole label text, cut to 253 characters and a ';' when longer.
    virtual void SetLabels(ConstStr255Param labels);
    // The first of the ten strings.
    virtual void GetLabels(Str255 labels);
    // Appends to the last string in use, or starts the next; true when the text is full
    // and nothing was appended.
    virtual Boolean AppendLabels(ConstStr255Param labels);
    // The popup pane's part: the label picked from the menu, where the menu pops up and
    // which item it opens on.
    void NewMenuSelection(int16_t item) override;
    Point CalcPopupPoint(Point hitPt, int16_t modifierKeys, int32_t when) override;
    int32_t CalcPopupCmd() override;

    void Dispose() override;
    void Draw(Rect* area) override;
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;

    // The menu made anew from the labels.
    void RebuildMenu();
    MenuHandle Menu() { return popupMenu != nullptr ? popupMenu->GetMacMenu() : nullptr; }

    CBlock* itsBlock;
    int16_t itemMessage;
    Str255 labelText[kLabelStrings];
    int32_t dataOffset;
    int32_t choice;
};
