// dialogs/DialogItems.cpp
#include "dialogs/DialogItems.h"

#include <cstring>

#include "dialogs/ItemMessage.h"
#include "dialogs/SharedPictures.h"
#include "framework/core/CList.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/ServerPanes.h"
#include "model/blocks/BlockDialogView.h"
#include "model/blocktypes/RunFlags.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/VocabTables.h"
#include "shell/Drawing.h"
#include "toolbox/quickdraw/KeptPortState.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

// Carries clicks on a block dialog's controls into the block's dialog values and message code, and
// carries values pushed by the block back to the controls. A check box or radio click marks the
// worksheet changed and writes a 16-bit value at dataOffset before the item's message or action
// runs; a push button stores nothing and sends its message. Push buttons share the global
// buttonDisposed: Dispose sets it and DoGoodClick reads it, because a message may close the dialog
// that holds the button. Each Dispose takes the item off its block's server list before the base
// class's own disposal.
DEFINE_CLASS_INFO(CEnterButtonKorvan, CButton)
DEFINE_CLASS_INFO(CCheckBoxKorvan, CCheckBox)
DEFINE_CLASS_INFO(CRadioButtonKorvan, CRadioButton)
DEFINE_CLASS_INFO(CStaticTextKorvan, CStaticText)

Boolean buttonDisposed = false;

namespace {

// DialogValueAt is asked for the full two bytes, and a null answer drops the write. memcpy is used
// because the value may sit at an odd address.
void WriteInt16(CBlock* block, int32_t offset, int16_t value) {
    if (unsigned char* at = DialogValueAt(block, offset, 2)) std::memcpy(at, &value, 2);
}

// Moves the keyboard focus to the view around the control, so a field that was being typed in
// loses it before the click's message goes out. Skipped when that view has the focus already.
void MakeEnclosureGopher(CView* view) {
    if (view->enclosure != nullptr && gGopher != view->enclosure) view->enclosure->BecomeGopher(true);
}

// Asks the block and not the control, since the control itself may be gone by the time this is
// called.
bool DialogStillOpen(CBlock* block) { return block->openDoc != nullptr; }

// The printed box of a check box or radio button: 12 by 12 pixels at the left of the
// control, centred on its height; the title follows 16 pixels from the left. False when
// the control misses the area being printed.
bool PrintedBox(CControl* control, const Rect* area, Rect* r, Rect* box, int16_t* half) {
    LongRect lr = control->frame;
    // FrameToEnclR converts its argument in place, so it works on a copy and the control's own
    // frame stays as it was.
    control->FrameToEnclR(&lr);
    LongToQDRect(&lr, r);
    int32_t eh = 0, ev = 0;
    control->enclosure->GetOrigin(&eh, &ev);
    // Only the vertical origin of the enclosure applies.
    r->top = static_cast<int16_t>(r->top - ev);
    r->bottom = static_cast<int16_t>(r->bottom - ev);
    Rect met{};
    // A null area skips the test and the control prints. The intersection itself is not used, only
    // whether there is one.
    if (area != nullptr && !SectRect(r, area, &met)) return false;
    *half = static_cast<int16_t>((r->bottom - r->top) / 2);
    *box = Rect{static_cast<int16_t>(r->top + *half - 8), r->left, static_cast<int16_t>(r->top + *half + 8),
                static_cast<int16_t>(r->left + 16)};
    // Takes the 16-pixel square down to 12. For r.top 100 and r.bottom 120, half is 10, the square
    // runs from 102 to 118 and the box from 104 to 116.
    MacInsetRect(box, 2, 2);
    return true;
}

void PrintTitle(CControl* control, const Rect& r, int16_t half) {
    Str255 title{};
    control->GetTitle(title);
    {
        const KeptTextState kept;   // for the panes printed after this one
        SetKorvanDialogFont(0, nullptr);
        TextMode(srcOr);
        // The baseline lies three pixels below the centre: with r.bottom 120 and half 10 it is at
        // 113, which sets the letters about level with the box.
        MoveTo(static_cast<int16_t>(r.left + 16), static_cast<int16_t>(r.bottom - half + 3));
        DrawString(title);
    }
    // Must come last: the box and the title are both drawn by now, so greying the whole rectangle
    // dims them together.
    if (!control->enabled) {
        const LongRect dimmed{r.top, r.left, r.bottom, r.right};
        myGrayOut(&dimmed);
    }
}

}  // namespace

// --- Push button -------------------------------------------------------------------------------

void CEnterButtonKorvan::Dispose() {
    if (itsBlock != nullptr) itsBlock->RemoveServerItem(this);
    // Read by a DoGoodClick still on the stack when its own message led here. The flag is global
    // because the button's members can no longer be read at that point.
    buttonDisposed = true;
    CButton::Dispose();
}

void CEnterButtonKorvan::DoGoodClick(int16_t whichPart) {
    // Cleared first, so that a button disposed before this click does not count.
    buttonDisposed = false;
    if (itsBlock == nullptr) return;
    // Kept in a local because the button may be gone once SendItemMessage returns; nothing of this
    // object is touched after that until the checks below have passed.
    CBlock* block = itsBlock;
    MakeEnclosureGopher(this);
    const int16_t base = block->itsVocab != nullptr ? block->itsVocab->MessageBase() : 0;
    // Messages up to the base plus 1 count as OK and Cancel. With a base of 100, message 101
    // leaves the worksheet unmarked and does not resume a run, while 102 marks it and, during a
    // simulation, resumes.
    const bool okOrCancel = itemMessage <= base + 1;
    if (!okOrCancel) MarkWorksheetChanged(block);
    const Boolean aborted = SendItemMessage(block, itemMessage);
    if (!aborted) {
        if (gSimulation && !okOrCancel) block->DoResumeSim();
        // Both tests are needed: the message may have closed the dialog, or have disposed a button
        // while a dialog is open. The base class then runs the button's command.
        if (DialogStillOpen(block) && !buttonDisposed) CButton::DoGoodClick(whichPart);
    }
    buttonDisposed = false;
}

// --- Check box ---------------------------------------------------------------------------------

void CCheckBoxKorvan::Dispose() {
    if (itsBlock != nullptr) itsBlock->RemoveServerItem(this);
    CCheckBox::Dispose();
}

void CCheckBoxKorvan::DoGoodClick(int16_t) {
    if (itsBlock == nullptr) return;
    CBlock* block = itsBlock;
    MarkWorksheetChanged(block);
    MakeEnclosureGopher(this);
    // Toggles between 0 and 1, and so relies on the value being one of the two;
    // DialogWindows::RefreshPane keeps to this by turning any nonzero value into 1.
    SetValue(static_cast<int16_t>(1 - GetValue()));
    // Stored before the message goes out, so that block code answering it reads the new state.
    WriteInt16(block, dataOffset, GetValue());
    SendItemMessage(block, static_cast<int16_t>(itemMessage), true, RunResume::doResumeSim);
    RunItemAction(block, this, dmItem1, kMstaCheckBox, dataOffset, 2);
}

void CCheckBoxKorvan::PrintWindowsControl(const Rect* area) {
    Rect r, box;
    int16_t half = 0;
    if (!PrintedBox(this, area, &r, &box, &half)) return;
    PenNormal();
    FrameRect(&box);
    if (GetValue() != 0) {
        MoveTo(box.left, box.top);
        // The QuickDraw pen hangs below and to the right of its point, so right - 1 and bottom - 1
        // are the last pixels inside the box and the cross ends on the frame's corners.
        LineTo(static_cast<int16_t>(box.right - 1), static_cast<int16_t>(box.bottom - 1));
        MoveTo(box.left, static_cast<int16_t>(box.bottom - 1));
        LineTo(static_cast<int16_t>(box.right - 1), box.top);
    }
    PrintTitle(this, r, half);
}

// --- Radio button ------------------------------------------------------------------------------

void CRadioButtonKorvan::Dispose() {
    // Off the group list as well, since SetPValue of the other buttons walks that list and calls
    // into what it finds.
    if (itsBlock != nullptr && itsBlock->radioList != nullptr) itsBlock->radioList->Remove(this);
    if (itsBlock != nullptr) itsBlock->RemoveServerItem(this);
    CRadioButton::Dispose();
}

void CRadioButtonKorvan::DoGoodClick(int16_t) {
    if (itsBlock == nullptr) return;
    CBlock* block = itsBlock;
    MarkWorksheetChanged(block);
    MakeEnclosureGopher(this);
    // Read before SetValue(1) below, which would hide the old state.
    const bool wasOn = GetValue() != 0;
    WriteInt16(block, dataOffset, 1);
    RunItemAction(block, nullptr, dmItem1, kMstaRadio, dataOffset, 2);
    // Written a second time in case the action changed it: the first write lets the action see 1,
    // this one makes sure 1 is what stays.
    WriteInt16(block, dataOffset, 1);
    SetValue(1);
    // A click on a button that is already on still runs the action, but sends no message.
    if (!wasOn) {
        SendItemMessage(block, itemMessage, true, RunResume::doResumeSim);
    }
}

void CRadioButtonKorvan::SetPValue(int16_t value) {
    if (value != 0) {
        if (itsBlock != nullptr && itsBlock->radioList != nullptr) {
            CList* group = itsBlock->radioList;
            for (int32_t i = 1; i <= group->GetNumItems(); ++i) {
                auto* other = static_cast<CRadioButtonKorvan*>(group->NthItem(i));
                // A button with the same dmItem1 is the same item and stays on. With items 5, 6
                // and 7 in one group, switching 6 on sends 5 and 7 to SetToFalse, which comes back
                // here with 0; that value skips the group walk, so the recursion ends there.
                if (other != this && other->radioGroup == radioGroup && other->dmItem1 != dmItem1)
                    other->SetToFalse();
            }
        }
        // Any nonzero value becomes 1, which SetToFalse relies on when it tests for exactly 1.
        value = 1;
        // The clones of the whole group follow: this item's go on, the others' go off.
        if (itsBlock != nullptr) {
            for (CObject* o : ServerPanes(itsBlock)) {
                if (!member(o, CRadioButtonKorvan) || o == this) continue;
                auto* clone = static_cast<CRadioButtonKorvan*>(o);
                // Plain SetValue, so the clones neither write the block's data nor start another
                // walk of the group.
                if (clone->radioGroup == radioGroup) clone->SetValue(clone->dmItem1 == dmItem1 ? 1 : 0);
            }
        }
    }
    if (itsBlock != nullptr) WriteInt16(itsBlock, dataOffset, value);
    SetValue(value);
}

void CRadioButtonKorvan::SetToFalse() {
    // A button that is off already is skipped, and its stored value is not written again.
    if (GetValue() == 1) SetPValue(0);
}

void CRadioButtonKorvan::PrintWindowsControl(const Rect* area) {
    Rect r, box;
    int16_t half = 0;
    if (!PrintedBox(this, area, &r, &box, &half)) return;
    PenNormal();
    FrameOval(&box);
    if (GetValue() != 0) {
        // Takes 3 pixels off each side of the 12-pixel circle, leaving a 6-pixel dot.
        MacInsetRect(&box, 3, 3);
        PaintOval(&box);
    }
    PrintTitle(this, r, half);
}

// --- Static text -------------------------------------------------------------------------------

void CStaticTextKorvan::IStaticTextKorvan(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth,
                                          int16_t aHeight, int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing,
                                          SizingOption aVSizing, int16_t aLineWidth, Boolean noFont) {
    // Set before the base class is initialised, so that a draw or disposal reached from there
    // finds no block and no picture.
    itsBlock = nullptr;
    itsPicture = nullptr;
    fitPicture = false;
    pictureIsResource = false;
    placeholderFrame = false;
    IStaticText(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing, aLineWidth);
    if (!noFont) SetWholeLines(false);
}

void CStaticTextKorvan::SetPicture(PicHandle picture, Boolean fit, Boolean isResource) {
    // The same picture under the same ownership takes no second hold, which LetGoOfPicture's
    // single release would not balance; only the fit changes.
    if (picture != itsPicture || isResource != pictureIsResource) {
        if (!isResource) HoldSharedPicture(picture);   // before letting go: it may be the same one
        LetGoOfPicture();
        itsPicture = picture;
        // Changed only after LetGoOfPicture, which reads the old flag to decide whether the old
        // picture is released.
        pictureIsResource = isResource;
    }
    fitPicture = fit;
    Refresh();
}

void CStaticTextKorvan::LetGoOfPicture() {
    if (itsPicture != nullptr && !pictureIsResource) ReleaseSharedPicture(itsPicture);
    // With the pointer cleared, a second call releases nothing.
    itsPicture = nullptr;
}

void CStaticTextKorvan::Draw(Rect* area) {
    if (itsPicture == nullptr) {
        CStaticText::Draw(area);
    } else {
        // A purgeable picture may have left memory since the last draw. LoadResource reads it
        // back, and does nothing when it is still there.
        if (pictureIsResource) LoadResource(reinterpret_cast<Handle>(itsPicture));
        Rect box{static_cast<int16_t>(frame.top), static_cast<int16_t>(frame.left), static_cast<int16_t>(frame.bottom),
                 static_cast<int16_t>(frame.right)};
        if (!fitPicture) {
            // Centred at its own size; a larger picture overhangs the frame equally.
            Rect own;
            QDGetPictureBounds(itsPicture, &own);
            const int16_t w = static_cast<int16_t>(own.right - own.left);
            const int16_t h = static_cast<int16_t>(own.bottom - own.top);
            // With a frame 100 wide starting at 20 and a picture 140 wide, left is 20 + (100 -
            // 140) / 2 = 0, so 20 pixels stick out on either side.
            const int16_t left = static_cast<int16_t>(box.left + (box.right - box.left - w) / 2);
            const int16_t top = static_cast<int16_t>(box.top + (box.bottom - box.top - h) / 2);
            box = Rect{top, left, static_cast<int16_t>(top + h), static_cast<int16_t>(left + w)};
        }
        DrawPicture(itsPicture, &box);
        PenNormal();
    }
    if (placeholderFrame) {
        PenSize(2, 2);
        PenPat(&qd.gray);
        Rect edge{static_cast<int16_t>(frame.top), static_cast<int16_t>(frame.left),
                  static_cast<int16_t>(frame.bottom), static_cast<int16_t>(frame.right)};
        FrameRect(&edge);
        // Keeps the thick grey pen from carrying over into what is drawn next.
        PenNormal();
    }
}

void CStaticTextKorvan::Dispose() {
    if (itsBlock != nullptr) itsBlock->RemoveServerItem(this);
    LetGoOfPicture();
    CStaticText::Dispose();
}
