// modelwindow/CTypePop.h
#pragma once
// The popup of the block type dialog: item 1 (no type), item 2 ("__"), then every type name
// the program knows, in the table's order. Its value counts the type names from 1 (items 1
// and 2 are 0); choosing an item hands its text to the dialog's type field.
#include "framework/controls/CKorvanStdPopup.h"

constexpr int16_t kTypePopMenu = 14;
constexpr int16_t kTypeDialogStrings = 146;   // string 1: the text of item 1
constexpr int16_t kTypePopFirstName = 3;      // the menu item of the first type name

class CTypeDialog;

class CTypePop : public CKorvanStdPopup {
    DECLARE_CLASS_INFO(CTypePop)
public:
    // `aSupervisor` is the dialog the chosen texts go to.
    virtual void ITypePop(int16_t id, CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth,
                          int16_t aHeight, int16_t aHEncl, int16_t aVEncl);
    virtual int16_t GetValue();
    virtual void SetValue(int16_t value);
    virtual void GetText(int16_t item, Str255 text);
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void NewMenuSelection(int16_t newItem) override;

private:
    int16_t chosenItem = 0;   // set when a click chooses an item
};
