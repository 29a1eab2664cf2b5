// modelwindow/controls/CBlockControl.h
#pragma once
// The common base of the control blocks: a block of a built-in block type without code,
// dialog or library, whose face is a control pane made when the block is drawn. It draws
// the connectors, labels and selection around the pane and keeps the pane's size in step
// with the zoom.
#include "model/blocks/CBlock.h"

class CPane;
class CWorkShtPane;

// What sets one control block apart from the others: its built-in type, the tag of its
// record in model files and on the clipboard, its name, the sizes of its frame and
// pane, and how its pane is drawn.
struct ControlKind {
    CVocab** vocab;                 // the built-in block type
    OSType tag;
    int16_t nameItem;               // in the object type names (string list 200)
    int16_t frameWidth, frameHeight;
    int16_t paneWidth, paneHeight;
    int16_t paneH, paneV;           // the pane's place in the frame
    Boolean remakeWhenZoomed;       // the pane is made anew at every drawing off full size
    Boolean keepClip;               // the pane's drawing may change the port's clip
};

// The message the control panes send after a change by the user: INITSIM.
constexpr int16_t kControlItemMessage = 5;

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

    // The frame and pane size of a new control, the block already initialised.
    void Shape();

    void Dispose() override;
    int32_t GetSize(Boolean withIcon) override;
    // A control of a kind answers these from its table; the bare base has no type, tag
    // or name of its own.
    void GetTypeName(Str255 name) override;
    Boolean CallMod(int16_t message, Boolean inRun, Boolean checkLimit) override;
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
    // The table of the control's kind; null for the bare base.
    virtual const ControlKind* Kind() const { return nullptr; }
    // Makes the control's pane at (h, v) in the worksheet's pane, bound to the block
    // (BindPane), showing the block's values without drawing.
    virtual CPane* MakeControlPane(int16_t h, int16_t v, CWorkShtPane* wsPane) { (void)h; (void)v; (void)wsPane; return nullptr; }
    // Fits the pane's parts to its size before it draws.
    virtual void FitControlFace() {}
    // Draws the pane's face in the block's frame `r`, the pane prepared.
    virtual void DrawControlFace(const Rect& r) { (void)r; }
    // Makes `pane` the block's control pane: it changes the values after data handle 0's
    // header and sends the item message after a change by the user.
    template <typename Pane>
    Pane* BindPane(Pane* pane) {
        pane->itsBlock = this;
        pane->dataOffset = HeaderSize();
        pane->itemMessage = kControlItemMessage;
        controlPane = pane;
        return pane;
    }
    // The connectors, labels and selection around the pane.
    void DrawConnectorsAndLabels(Boolean plain);
    // The message's handling of the control; common frame of CallMod around it.
    virtual void HandleMessage(int16_t message) = 0;
    Boolean RunControl(int16_t message);
    // Disposes the pane when the block at `r` lies outside what the worksheet pane shows.
    void DisposeIfOutOfView(const Rect& r);
};
