/*
 * Adds style runs to the undo of text edits and format commands. The edit task keeps one style
 * scrap beside each saved text range: SaveRange fills it, RestoreRange inserts text and runs
 * together, and the two delete keys extend the old scrap character by character before the
 * inherited method removes anything. The style task keeps the runs of one fixed range, and its
 * Undo exchanges them with the current ones, so the same call also redoes. Each task owns its
 * scraps and frees them in Dispose. The I-methods must run first, since they clear the handles
 * that later calls dispose of.
 */
#include "framework/text/StyleTextTasks.h"

#include <cstring>

#include "framework/core/CanFail.h"
#include "framework/core/Failure.h"
#include "framework/text/CClipboard.h"
#include "framework/text/CStyleText.h"
#include "toolbox/memory/Memory.h"

DEFINE_CLASS_INFO(CStyleTEEditTask, CTextEditTask)
DEFINE_CLASS_INFO(CStyleTEStyleTask, CTextStyleTask)

namespace {

// Clears the caller's own variable through the reference, so a second call does nothing.
void ForgetScrap(StScrpHandle& h) {
    if (h != nullptr) DisposeHandle(reinterpret_cast<Handle>(h));
    h = nullptr;
}

}  // namespace

// --- Edits -----------------------------------------------------------------------------------------------------

void CStyleTEEditTask::IStyleTEEditTask(CStyleText* aPane, int32_t anEditCmd, int16_t firstTaskIndex) {
    savedClipStyles = nullptr;
    oldStyles = newStyles = nullptr;
    paneTE = aPane->macTE;
    ITextEditTask(aPane, anEditCmd, firstTaskIndex);
    // Kept just as the clipboard gave them, since StoreToClip hands them back without a byte-order
    // change.
    if (gClipboard != nullptr) gClipboard->GetData('styl', &savedClipStyles);
}

void CStyleTEEditTask::Dispose() {
    if (savedClipStyles != nullptr) DisposeHandle(savedClipStyles);
    savedClipStyles = nullptr;
    ForgetScrap(oldStyles);
    ForgetScrap(newStyles);
    CTextEditTask::Dispose();
}

// The cast holds because the I-method accepts only a CStyleText as the pane.
CStyleText* CStyleTEEditTask::StylePane() { return static_cast<CStyleText*>(textPane); }

void CStyleTEEditTask::SaveRange(tRangeSelector which) {
    CTextEditTask::SaveRange(which);
    int32_t s, e;
    textPane->GetSelection(&s, &e);
    const int32_t start = which == kNewRange ? newStart : oldStart;
    const int32_t end = which == kNewRange ? newEnd : oldEnd;
    // GetTheStyleScrap reads the selection, so the selection is moved to the range for a moment
    // and then put back, both without redrawing.
    textPane->SetSelection(start, end, false);
    StScrpHandle scrap = StylePane()->GetTheStyleScrap();
    textPane->SetSelection(s, e, false);
    StScrpHandle& field = which == kNewRange ? newStyles : oldStyles;
    // The former scrap is freed only once the new one is in hand.
    ForgetScrap(field);
    field = scrap;
}

void CStyleTEEditTask::RestoreRange(tRangeSelector which, Boolean dispose) {
    Handle text = which == kNewRange ? newText : oldText;
    StScrpHandle scrap = which == kNewRange ? newStyles : oldStyles;
    const int32_t start = which == kNewRange ? newStart : oldStart;
    // The fields are cleared here while the local copies keep the handles, which are freed after
    // the insertion.
    if (dispose) {
        (which == kNewRange ? newText : oldText) = nullptr;
        (which == kNewRange ? newStyles : oldStyles) = nullptr;
    }
    if (text != nullptr) {
        if (scrap != nullptr && (*scrap)->scrpNStyles > 0) {
            // Runs saved from the middle of the text count from the range's start.
            const int32_t first = (*scrap)->scrpStyleTab[0].scrpStartChar;
            // The value is a copy, as the loop changes element 0 too. Starts 12 and 17 become 0
            // and 5; the negative starts that DoBackspace makes are moved as well, -2 and 0
            // becoming 0 and 2.
            if (first != 0)
                for (int16_t i = 0; i < (*scrap)->scrpNStyles; ++i) (*scrap)->scrpStyleTab[i].scrpStartChar -= first;
        }
        textPane->SetSelection(start, start, true);
        // The insertion works from the raw pointer *text, so the block must not move; it is moved
        // high first to keep the locked block from splitting the heap.
        MoveHHi(text);
        HLock(text);
        StylePane()->InsertWithStyles(*text, GetHandleSize(text), scrap);
        HUnlock(text);
    }
    if (dispose) {
        if (text != nullptr) DisposeHandle(text);
        ForgetScrap(scrap);
    }
    // This comes last, because the insertion changes the selection.
    if (which == kNewRange)
        textPane->SetSelection(newSelStart, newSelEnd, true);
    else
        textPane->SetSelection(oldSelStart, oldSelEnd, true);
}

void CStyleTEEditTask::StoreToClip(tClipSelector which) {
    CTextEditTask::StoreToClip(which);
    if (gClipboard == nullptr) return;
    if (which == kSavedClip) {
        if (savedClipStyles != nullptr) gClipboard->PutData('styl', savedClipStyles);
    } else if (oldStyles != nullptr) {
        // The scrap carries runs in its own byte order.
        Handle copy = reinterpret_cast<Handle>(oldStyles);
        // HandToHand puts a new handle in copy, so the conversion leaves oldStyles in native order
        // for undo.
        FailOSErr(HandToHand(&copy));
        StyleScrapByteOrder(true, *copy, GetHandleSize(copy));
        gClipboard->PutData('styl', copy);
        DisposeHandle(copy);
    }
}

ScrpSTElement CStyleTEEditTask::ElementAt(int32_t offset, int32_t start) {
    TextStyle style;
    int16_t lineHeight, ascent;
    TEGetStyle(static_cast<int16_t>(offset), &style, &lineHeight, &ascent, paneTE);
    ScrpSTElement e{};
    e.scrpStartChar = start;
    e.scrpHeight = lineHeight;
    e.scrpAscent = ascent;
    e.scrpFont = style.tsFont;
    e.scrpFace = style.tsFace;
    // CheckNewStyle compares this byte too, so it needs a fixed value.
    e.filler = 0;
    e.scrpSize = style.tsSize;
    e.scrpColor = style.tsColor;
    return e;
}

Boolean CStyleTEEditTask::CheckNewStyle(const ScrpSTElement& element, StScrpHandle styles, Boolean atFront) {
    const int16_t count = (*styles)->scrpNStyles;
    if (count > 0) {
        const ScrpSTElement& neighbour = (*styles)->scrpStyleTab[atFront ? 0 : count - 1];
        // Height, ascent, font, face and its filler: the 8 bytes from the height on.
        if (std::memcmp(&neighbour.scrpHeight, &element.scrpHeight, 8) == 0) return false;
    }
    ResizeHandleCanFail(reinterpret_cast<Handle>(styles), StScrpSize(count + 1));
    // A failed resize leaves here before the count or any run has changed.
    FailMemError();
    // Dereferenced only after the resize, which may move the block.
    StScrpPtr p = *styles;
    if (atFront) {
        // The areas overlap, hence memmove. A run takes 20 bytes, so 3 runs move 60 bytes up by
        // one slot.
        std::memmove(&p->scrpStyleTab[1], &p->scrpStyleTab[0], static_cast<size_t>(count) * 20);
        p->scrpStyleTab[0] = element;
    } else {
        p->scrpStyleTab[count] = element;
    }
    p->scrpNStyles = static_cast<int16_t>(count + 1);
    return true;
}

void CStyleTEEditTask::DoBackspace() {
    int32_t s, e;
    textPane->GetSelection(&s, &e);
    // Only a caret at the front of the text already held takes this path, so the character about
    // to go belongs before the first run. If that run starts at 0, a differing style adds a run at
    // -1; a matching one moves the start to -1. RestoreRange later counts from 0 again.
    if (s == e && s > 0 && s == oldStart && oldStyles != nullptr) {
        const int32_t firstStart = (*oldStyles)->scrpNStyles > 0 ? (*oldStyles)->scrpStyleTab[0].scrpStartChar : 0;
        const ScrpSTElement element = ElementAt(s - 1, firstStart - 1);
        if (!CheckNewStyle(element, oldStyles, true) && (*oldStyles)->scrpNStyles > 0)
            (*oldStyles)->scrpStyleTab[0].scrpStartChar -= 1;
    }
    CTextEditTask::DoBackspace();
}

void CStyleTEEditTask::DoFwdDelete() {
    int32_t s, e;
    textPane->GetSelection(&s, &e);
    if (s == e && s < textPane->GetLength() && oldStyles != nullptr) {
        const int32_t firstStart = (*oldStyles)->scrpNStyles > 0 ? (*oldStyles)->scrpStyleTab[0].scrpStartChar : 0;
        // The new run starts behind the text already held: with oldStart 10, oldEnd 14 and a first
        // start of 0 it starts at 4. When the last run matches, nothing needs changing, since it
        // simply reaches further.
        const ScrpSTElement element = ElementAt(s, (oldEnd - oldStart) + firstStart);
        CheckNewStyle(element, oldStyles, false);
    }
    CTextEditTask::DoFwdDelete();
}

// --- Format commands -------------------------------------------------------------------------------------------

void CStyleTEStyleTask::IStyleTEStyleTask(CStyleText* aPane, int32_t aStyleCmd, int16_t aNameIndex) {
    savedStyles = nullptr;
    paneTE = aPane->macTE;
    ITextStyleTask(aPane, aStyleCmd, aNameIndex);
    // Undo selects this range again, whatever is selected by then.
    aPane->GetSelection(&rangeStart, &rangeEnd);
}

void CStyleTEStyleTask::Dispose() {
    ForgetScrap(savedStyles);
    CTextStyleTask::Dispose();
}

CStyleText* CStyleTEStyleTask::StylePane() { return static_cast<CStyleText*>(textPane); }

void CStyleTEStyleTask::SaveStyle() {
    CTextStyleTask::SaveStyle();
    // Frees whatever savedStyles holds, so Undo sets it to null before calling here.
    ForgetScrap(savedStyles);
    savedStyles = StylePane()->GetTheStyleScrap();
}

void CStyleTEStyleTask::RestoreStyle() {
    // Kinds from kChangedAlignment on are left to the inherited task; this relies on the order of
    // the enumeration.
    if (changeKind >= kChangedAlignment) {
        CTextStyleTask::RestoreStyle();
        return;
    }
    // undone changes only at the end of Undo, so it is still true while the command is being
    // redone.
    if (styleCmd == 30 && undone)
        textPane->SetFontStyle(0);   // Plain again
    else
        StylePane()->SetTheStyleScrap(rangeStart, rangeEnd, savedStyles, true);
}

void CStyleTEStyleTask::Undo() {
    if (changeKind >= kChangedAlignment) {
        CTextStyleTask::Undo();
        return;
    }
    // Each scrap has one owner at a time, and the nulls let the handler free just what exists. If
    // plain text was made bold, applied holds the plain runs and current takes the bold ones;
    // afterwards savedStyles holds bold, ready for the next call.
    StScrpHandle applied = nullptr;
    StScrpHandle current = nullptr;
    TRY {
        textPane->Prepare();
        textPane->SetSelection(rangeStart, rangeEnd, true);
        applied = savedStyles;
        savedStyles = nullptr;
        SaveStyle();
        current = savedStyles;
        savedStyles = applied;
        RestoreStyle();
        savedStyles = current;
        current = nullptr;
        ForgetScrap(applied);
        textPane->SetSpacingCmd(textPane->GetSpacingCmd());
        textPane->SetWholeLines(textPane->GetWholeLines());
        StylePane()->AdjustBounds();
        undone = !undone;
    } CATCH {
        if (savedStyles != applied && savedStyles != current) ForgetScrap(savedStyles);
        ForgetScrap(applied);
        ForgetScrap(current);
        savedStyles = nullptr;
    } ENDTRY
}
