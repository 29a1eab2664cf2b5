/*
 * Copies data between handles and the desk scrap, keeps track of which side changed the scrap
 * last, and rebuilds the view in the clipboard window. Reads pass through GetGlobalScrap, which
 * leaves the length in dataSize; writes by PutData end in PrivateChanged, which redraws. Status
 * weighs the privateChanged flag and the saved scrapCount against the system's count, so each
 * conversion has to be followed by ScrapConverted. UpdateDisplay hands a fetched handle to the
 * virtual MakeClipView, which then owns it; the subclasses override that step to add style runs or
 * to cut long text.
 */
#include "framework/text/CClipboard.h"

#include "framework/app/CApplication.h"
#include "framework/controls/CScrollPane.h"
#include "framework/core/Failure.h"
#include "framework/text/CStyleText.h"
#include "framework/views/CPicture.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/scrap/Scrap.h"
#include "toolbox/textedit/TextEdit.h"

DEFINE_CLASS_INFO(CClipboard, CDirector)
DEFINE_CLASS_INFO(CStyleTEClipboard, CClipboard)
DEFINE_CLASS_INFO(CClipboardKorvan, CStyleTEClipboard)

CClipboard* gClipboard = nullptr;

// Both routes ask with a null handle, so only the size is looked up and trailing zero bytes are
// still counted. GetScrap answers a missing type with a negative error code, which becomes 0 here.
int32_t ClipboardTextSize() {
    if (gClipboard != nullptr) return gClipboard->DataSize('TEXT');
    int32_t offset = 0;
    const int32_t size = GetScrap(nullptr, 'TEXT', &offset);
    return size > 0 ? size : 0;
}

namespace {

// Restores a handle's state on leaving.
class HandleStateScope {
public:
    // Saves the state instead of assuming an unlocked handle: one that the caller had already
    // locked stays locked afterwards.
    explicit HandleStateScope(Handle h) : h_(h), state_(HGetState(h)) {}
    ~HandleStateScope() { HSetState(h_, state_); }
    HandleStateScope(const HandleStateScope&) = delete;
    HandleStateScope& operator=(const HandleStateScope&) = delete;

private:
    Handle h_;
    SignedByte state_;
};

}  // namespace

// --- Set-up ----------------------------------------------------------------------------------------------------

void CClipboard::IClipboard(CDirectorOwner* aSupervisor, Boolean hasWindow) {
    IDirector(aSupervisor);
    clipView = nullptr;
    scrollPane = nullptr;
    if (hasWindow) {
        window = new CWindow;
        window->IWindow(kClipboardWindID, false, gDesktop, this);
        scrollPane = new CScrollPane;
        scrollPane->IScrollPane(window, this, 0, 0, 0, 0, sizELASTIC, sizELASTIC, true, true, true);
        scrollPane->FitToEnclFrame(true, true);
    }
    dataSize = 0;
    dataOffset = 0;
    // With 0 saved, a system count above 0 reads as scrapGlobalNewer, so the first Toggle takes in
    // whatever the scrap already holds.
    scrapCount = 0;
    privateChanged = false;
    showing = false;
    gClipboardDirector = this;
}

void CStyleTEClipboard::IStyleTEClipboard(CDirectorOwner* aSupervisor, Boolean hasWindow) {
    IClipboard(aSupervisor, hasWindow);
}

void CClipboardKorvan::IClipboardKorvan(CDirectorOwner* aSupervisor, Boolean hasWindow) {
    IStyleTEClipboard(aSupervisor, hasWindow);
}

// --- Scrap access ----------------------------------------------------------------------------------------------

void CClipboard::PutGlobalScrap(ResType theType, Handle data) {
    if (data == nullptr) return;
    // Declared outside the block so that the handle's state is restored before FailOSErr can leave
    // the function.
    OSErr err;
    {
        HandleStateScope keep(data);
        // PutScrap gets a bare pointer into the block, which must not move while the scrap is
        // written.
        HLock(data);
        err = PutScrap(GetHandleSize(data), theType, *data);
    }
    FailOSErr(err);
}

// A negative length is GetScrap's error code and gives false; an entry of length 0 still gives
// true. Zero bytes are trimmed only when a handle is passed: five bytes ending in two zeros arrive
// as three, while a size query for the same entry says five.
Boolean CClipboard::GetGlobalScrap(ResType theType, Handle data) {
    int32_t length = GetScrap(data, theType, &dataOffset);
    if (theType == 'TEXT' && data != nullptr) {
        // Trailing zero bytes are not text.
        while (length > 0 && (*data)[length - 1] == 0) {
            --length;
            SetHandleSize(data, length);
        }
    }
    dataSize = length;
    return length >= 0;
}

void CClipboard::EmptyGlobalScrap() { FailOSErr(ZeroScrap()); }
void CClipboard::EmptyScrap() { EmptyGlobalScrap(); }

// Adds one type without emptying the scrap, so several forms of the same data can be put in turn.
// To replace the old contents, call EmptyScrap first.
void CClipboard::PutData(ResType theType, Handle data) {
    PutGlobalScrap(theType, data);
    PrivateChanged();
}

Boolean CClipboard::GetData(ResType theType, Handle* data) {
    *data = NewHandle(0);
    FailNIL(*data);
    if (!GetGlobalScrap(theType, *data)) {
        // On failure the caller gets null and has nothing to dispose.
        DisposeHandle(*data);
        *data = nullptr;
        return false;
    }
    return true;
}

// After a failed lookup dataSize holds the negative error code, hence the explicit 0.
int32_t CClipboard::DataSize(ResType theType) { return GetGlobalScrap(theType, nullptr) ? dataSize : 0; }

// --- Change tracking -------------------------------------------------------------------------------------------

ScrapStatus CClipboard::Status() {
    // Tested before the counts, because ZeroScrap called by this program raises the system's count
    // too and would otherwise look like a change from outside.
    if (privateChanged) return scrapPrivateNewer;
    return InfoScrap()->scrapCount > scrapCount ? scrapGlobalNewer : scrapSame;
}

void CClipboard::ScrapConverted() {
    scrapCount = InfoScrap()->scrapCount;
    privateChanged = false;
}

void CClipboard::PrivateChanged() {
    privateChanged = true;
    UpdateDisplay();
}

// The program keeps no scrap of its own forms: nothing to convert either way.
void CClipboard::ConvertGlobal() {}
void CClipboard::ConvertPrivate() {}

// --- Window ----------------------------------------------------------------------------------------------------

void CClipboard::Toggle() {
    if (window == nullptr) return;
    if (Status() == scrapGlobalNewer) {
        ConvertGlobal();
        ScrapConverted();
    }
    window->Select();
    // Has to be set before UpdateDisplay, which returns at once while showing is false.
    showing = true;
    UpdateDisplay();
}

void CClipboard::DoCommand(int32_t theCommand) {
    if (theCommand == cmdToggleClip)
        Toggle();
    else
        CDirector::DoCommand(theCommand);
}

void CClipboard::CloseWind(CWindow* theWindow) {
    // The window is hidden, not disposed, so Toggle can bring it back with its scroll pane.
    theWindow->Hide();
    showing = false;
    Deactivate();
}

// The clipboard stays when its window closes.
Boolean CClipboard::Close(Boolean quitting) {
    (void)quitting;
    if (showing && window != nullptr) {
        window->ShowResume();
        CloseWind(window);
    }
    return true;
}

// Private data is converted before another program can read the scrap. ScrapConverted then records
// the count, against which Resume detects changes made in the meantime.
void CClipboard::Suspend() {
    if (Status() == scrapPrivateNewer) {
        ConvertPrivate();
        ScrapConverted();
    }
    if (showing && window != nullptr) {
        window->HideSuspend();
        if (active) {
            window->Deactivate();
            // Set again after the window's Deactivate, since Resume reads it to decide whether to
            // reactivate the window and take the gopher role.
            active = true;
        }
    }
}

void CClipboard::Resume() {
    // While the window is closed the new scrap is left unconverted and the old count stays, so the
    // next Toggle still sees it as newer.
    if (Status() == scrapGlobalNewer && showing) {
        ConvertGlobal();
        ScrapConverted();
        UpdateDisplay();
    }
    if (showing && window != nullptr) {
        window->ShowResume();
        if (active) {
            window->Activate();
            BecomeGopher(true);
        }
    }
}

void CClipboard::UpdateDisplay() {
    if (!showing || scrollPane == nullptr) return;
    if (clipView != nullptr) {
        clipView->Refresh();
        clipView->Dispose();
        clipView = nullptr;
        // Cleared along with clipView, so the scroll pane does not keep a pointer to the disposed
        // view if no new one is installed below.
        scrollPane->panorama = nullptr;
    }
    // A picture before text.
    Handle data = nullptr;
    ResType type = 'PICT';
    if (!GetData(type, &data)) {
        type = 'TEXT';
        GetData(type, &data);
    }
    // Neither type is present: the old view is already gone and the pane stays empty.
    if (data == nullptr) return;
    clipView = MakeClipView(type, data);
    if (clipView != nullptr) {
        scrollPane->InstallPanorama(clipView);
        clipView->Refresh();
    }
}

// --- Views -----------------------------------------------------------------------------------------------------

CPanorama* CClipboard::MakePlainClipView(ResType theType, Handle data) {
    CPanorama* view = nullptr;
    TRY {
        if (theType == 'PICT') {
            auto* picture = new CPicture;
            // Assigned before the set-up calls so that CATCH can dispose of a half-built view.
            view = picture;
            picture->IPicture(scrollPane, this, 1, 1, 0, 0, sizELASTIC, sizELASTIC);
            picture->SetMacPicture(reinterpret_cast<PicHandle>(data));
            data = nullptr;   // the picture's now
            picture->FitToEnclosure(true, true);
        } else if (theType == 'TEXT') {
            auto* text = new CEditText;
            view = text;
            text->IEditText(scrollPane, this, 1, 1, 0, 0, sizELASTIC, sizELASTIC, 1000);
            text->Specify(false, false, false);
            text->FitToEnclosure(true, true);
            const Rect margin{2, 2, -2, -2};   // 2 pixels on every side
            text->ChangeSize(&margin, false);
            text->SetTextHandle(data);
            // Unlike the picture, the text handle is still owned here after the pane has been
            // filled. Clearing the variable keeps CATCH from disposing of it twice.
            DisposeHandle(data);
            data = nullptr;
        } else {
            // The handle was taken over even when its type cannot be shown, so it is freed and
            // null is returned.
            DisposeHandle(data);
            data = nullptr;
        }
    } CATCH {
        __ForgetObject(view);
        __ForgetHandle(data);
    } ENDTRY
    return view;
}

CPanorama* CClipboard::MakeClipView(ResType theType, Handle data) { return MakePlainClipView(theType, data); }

// Frees neither handle; the callers dispose of both, on success and on failure. The text is locked
// during the insertion because InsertWithStyles receives a pointer into it.
CPanorama* CClipboard::MakeStyledClipView(Handle text, Handle styles) {
    CStyleText* view = nullptr;
    TRY {
        view = new CStyleText;
        view->IStyleText(scrollPane, this, 1, 1, 0, 0, sizELASTIC, sizELASTIC, 1000);
        view->Specify(false, false, false);
        view->FitToEnclosure(true, true);
        view->Offset(2, 2, false);
        const Rect margin{0, 0, -2, -2};
        view->ChangeSize(&margin, false);
        // The runs come in the scrap's byte order; runs that do not fit the text are
        // left out and the text shown plain.
        StScrpHandle runs = nullptr;
        if (styles != nullptr && StyleScrapByteOrder(false, *styles, GetHandleSize(styles)) &&
            StyleScrapFits(*styles, GetHandleSize(styles), GetHandleSize(text)))
            runs = reinterpret_cast<StScrpHandle>(styles);
        MoveHHi(text);
        HLock(text);
        view->InsertWithStyles(*text, GetHandleSize(text), runs);
        HUnlock(text);
    } CATCH {
        __ForgetObject(view);
    } ENDTRY
    return view;
}

CPanorama* CStyleTEClipboard::MakeClipView(ResType theType, Handle data) {
    Handle styles = nullptr;
    // Without a 'styl' entry GetData leaves styles null, and the text goes to the plain view
    // below.
    if (theType == 'TEXT' && GetData('styl', &styles)) {
        CPanorama* view = nullptr;
        TRY {
            view = MakeStyledClipView(data, styles);
        } CATCH {
            __ForgetHandle(data);
            __ForgetHandle(styles);
        } ENDTRY
        DisposeHandle(data);
        DisposeHandle(styles);
        return view;
    }
    return CClipboard::MakeClipView(theType, data);
}

CPanorama* CClipboardKorvan::MakeClipView(ResType theType, Handle data) {
    if (theType != 'TEXT') return CClipboard::MakeClipView(theType, data);
    // 29,999 bytes can still be shown with styles; 30,000 already takes the path with the note.
    if (GetHandleSize(data) < kClipShowLimit) {
        Handle styles = nullptr;
        if (GetData('styl', &styles) && styles != nullptr) {
            CPanorama* view = nullptr;
            TRY {
                view = MakeStyledClipView(data, styles);
            } CATCH {
                __ForgetHandle(data);
                __ForgetHandle(styles);
            } ENDTRY
            DisposeHandle(data);
            DisposeHandle(styles);
            return view;
        }
        return CClipboard::MakeClipView(theType, data);
    }
    // Too long to show whole: cut with a note after a Return.
    SetHandleSize(data, kClipShowLimit);
    Str255 note;
    GetIndString(note, kClipNoteList, 1);
    const unsigned char cr = 13;
    PtrAndHand(&cr, data, 1);
    // note[0] is the Pascal length byte, so the characters start at note + 1. The handle ends up
    // with 30,000 + 1 + note[0] bytes. It is GetData's own copy, so the scrap itself keeps the
    // full text.
    PtrAndHand(note + 1, data, note[0]);
    return CClipboard::MakeClipView(theType, data);
}
