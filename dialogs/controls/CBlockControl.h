// dialogs/controls/CBlockControl.h
#pragma once
// The common base of the control blocks: a block of a built-in block type without code,
// dialog or library, whose face is a control pane made when the block is drawn. It draws
// the connectors, labels and selection around the pane and keeps the pane's size in step
// with the zoom.
#include "model/blocks/CBlock.h"

class CPane;

class CBlockControl : public CBlock {
    DECLARE_CLASS_INFO(CBlockControl)
public:
    virtual void IBlockControl(CVocab* vocab, CWorkSht* worksheet, Point where);
    // Fits the pane to the worksheet's zoom.
    virtual void adaptToScale();
    // Gives the pane back its size at full size.
    virtual void restoreFrame();
    // The block's values changed from outside: the pane shows them again.
    virtual void changedValue();

    void Dispose() override;
    int32_t GetSize(Boolean withIcon) override;
    void CopyTypeHandle(Boolean ignored) override;
    void OpenDialogBox(Boolean flag) override;
    Boolean LinkModVocab() override;
    void DrawBlock(const Rect* clip, Boolean plain) override;
    void DoubleClick(Point pt, int16_t modifiers, int32_t animate, Boolean force) override;
    int16_t LoadMod(int16_t message) override;
    void WriteKorvanTypeHandle(CKorvanFile* file) override;
    void CorrectOldBlockControlVars() override;
    // The pane stays where it was made: moving disposes it, the next drawing makes it anew.
    void Move(int16_t h, int16_t v, Boolean redraw) override;

    // The block's values: right after data handle 0's header; null without it.
    Ptr Values() const;
    CPane* Pane() const { return reinterpret_cast<CPane*>(controlPane); }
    // Disposes the pane (it is made again at the next drawing).
    void DisposeControlPane();

    Rect controlFrame;   // the pane's frame at full size

protected:
    // The message's handling of the control; common frame of CallMod around it.
    virtual void HandleMessage(int16_t message) = 0;
    Boolean RunControl(int16_t message);
    // Disposes the pane when the block at `r` lies outside what the worksheet pane shows.
    void DisposeIfOutOfView(const Rect& r);
};
