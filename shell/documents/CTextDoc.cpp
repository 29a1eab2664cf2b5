// shell/documents/CTextDoc.cpp
#include "shell/documents/CTextDoc.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "framework/controls/CScrollPane.h"
#include "framework/core/Failure.h"
#include "framework/fastedit/BFastEditChore.h"
#include "framework/core/PStrings.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/menus/CBartender.h"
#include "framework/text/CEditText.h"
#include "framework/windows/CDecorator.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "shell/CKorvanFile.h"
#include "shell/ErrorAlert.h"
#include "shell/OpenDocuments.h"
#include "shell/documents/CTextPane.h"
#include "shell/host/HostPaths.h"
#include "shell/printing/CTextPrinter.h"
#include "framework/app/CApplication.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/windows/Windows.h"

// Runs a plain text window from building it to reading, saving and reverting its file. Opening
// goes through NewFile, which builds the window under a numbered name, and then ReadIntoPane,
// which turns the file's bytes into the pane's carriage-return lines; DoSave goes the other way on
// a copy of the pane's text. The methods share file, textPane and dirty: with a null file DoSave
// turns to DoSaveFileAs and DoRevert does nothing, and BuildWindow must have run before text is
// read, shown or saved. The functions at the end work by path, for callers that hold no document.
DEFINE_CLASS_INFO(CTextDoc, CDocHdFt)

int16_t gDocCount = 0;

namespace {

// Text past 255 bytes is cut, as a Pascal string's length byte can count no further.
void SetPString(Str255 to, const std::string& text) {
    const size_t n = std::min<size_t>(text.size(), 255);
    to[0] = static_cast<unsigned char>(n);
    std::memcpy(to + 1, text.data(), n);
}

// Takes only what still fits: with to[0] at 250 and a length of 10, five bytes are copied and the
// length ends at 255. The string must be valid beforehand, since its length byte says where to
// write.
void AppendText(Str255 to, const unsigned char* bytes, size_t length) {
    const size_t n = std::min<size_t>(255 - to[0], length);
    std::memcpy(to + 1 + to[0], bytes, n);
    to[0] = static_cast<unsigned char>(to[0] + n);
}

// Pending update events first, so the alert's screen is current.
void UpdateTheScreen() {
    if (gDesktop != nullptr) gDesktop->UpdateWindows();
}

// The text handle a file's contents go in; released by the guard unless taken.
class TextBlock {
public:
    // Null is accepted, so ReadIntoPane can wrap the result of ReadAll first and test it
    // afterwards.
    explicit TextBlock(Handle h) : h_(h) {}
    ~TextBlock() {
        if (h_ != nullptr) DisposeHandle(h_);
    }
    // Two guards on one handle would dispose of it twice, so copying is ruled out.
    TextBlock(const TextBlock&) = delete;
    TextBlock& operator=(const TextBlock&) = delete;
    Handle get() const { return h_; }

private:
    Handle h_;
};

// Lines of a text file end in a line feed on this system, in a carriage return in files
// from older systems, or in both; the pane's lines end in carriage returns.
void LineEndsToReturns(Handle text) {
    const Size size = GetHandleSize(text);
    // The raw pointer holds through the loop because nothing there allocates memory; it is not
    // used after SetHandleSize, which may move the block.
    char* p = *text;
    Size out = 0;
    // Converts in place: each round reads at least one byte and writes one, so out never passes i
    // and no unread byte is overwritten. From "a\r\nb" the result is "a\rb", three bytes.
    for (Size i = 0; i < size; ++i) {
        if (p[i] == '\n') {
            p[out++] = '\r';
        } else {
            p[out++] = p[i];
            // The return already stands for the pair, so its line feed is skipped; the test of i +
            // 1 keeps a return in the last byte from looking past the end.
            if (p[i] == '\r' && i + 1 < size && p[i + 1] == '\n') ++i;
        }
    }
    SetHandleSize(text, out);
}

// The file is written with this system's line feeds.
void ReturnsToLineFeeds(Handle text) {
    const Size size = GetHandleSize(text);
    char* p = *text;
    Size out = 0;
    // Other bytes, a line feed among them, pass through as they are: "a\r\nb\rc" becomes
    // "a\nb\nc".
    for (Size i = 0; i < size; ++i) {
        if (p[i] == '\r' && i + 1 < size && p[i + 1] == '\n') continue;   // a pair is one line end
        p[out++] = p[i] == '\r' ? '\n' : p[i];
    }
    SetHandleSize(text, out);
}

}  // namespace

void CTextDoc::ITextDoc(CDirectorOwner* aSupervisor) {
    IDocHdFt(aSupervisor, true);
    footerText[0] = 0;
    textPane = nullptr;
    docName[0] = 0;
}

void CTextDoc::MakePrinter() {
    auto* p = new CTextPrinter;
    p->ITextPrinter(this, nullptr);
    printer = p;
    ownsPrinter = true;
}

void CTextDoc::Dispose() {
    // The window (and with it the pane) goes with the director; nothing may reach the
    // pane after this.
    textPane = nullptr;
    CDocHdFt::Dispose();
}

void CTextDoc::Activate() {
    // Set before the base class activates, so that it already finds the pane as the gopher.
    if (textPane != nullptr) gopher = textPane;
    CDocHdFt::Activate();
}

void CTextDoc::BuildWindow() {
    window = new CWindow;
    window->IWindow(kTextWindowID, false, gDesktop, this);
    if (gDecorator != nullptr) gDecorator->PlaceNewWindow(window);
    window->SetActClick(false);
    reinterpret_cast<WindowPeek>(window->GetMacPort())->windowKind = kDocumentKindWindow;
    // Measured after PlaceNewWindow, so the pane is made for the window as placed.
    MakeTextPane(window->GetMacPort()->portRect);
    gopher = textPane;
    mainPane = textPane;
    MakeHeaderAndFooter(window);
}

void CTextDoc::MakeTextPane(const Rect& content) {
    // The text scrolls in both directions inside the window, which the size box resizes.
    auto* scroll = new CScrollPane;
    // The sizes come from right and bottom alone, which suits a content rectangle starting at 0,0:
    // one 400 wide and 300 high gives a scroll pane of 401 by 301, one pixel past the right and
    // bottom edges.
    scroll->IScrollPane(window, this, static_cast<int16_t>(content.right + 1), static_cast<int16_t>(content.bottom + 1),
                        content.left, content.top, sizELASTIC, sizELASTIC, true, true, true);
    LongRect inside{};
    scroll->GetInterior(&inside);
    auto* pane = new CTextPane;
    pane->ITextPane(scroll, this, 0, 0, static_cast<int16_t>(inside.right - inside.left),
                    static_cast<int16_t>(inside.bottom - inside.top), this);
    scroll->InstallPanorama(pane);
    pane->FitToEnclosure(true, true);
    textPane = pane;
}

int32_t CTextDoc::LinesPerPage(int16_t pageHeight) {
    // A subclass may make another kind of pane; it counts one line a page.
    return member(textPane, CTextPane) ? static_cast<CTextPane*>(textPane)->LinesPerPage(pageHeight) : 1;
}

// Uses textPane without a test, so the window must have been built.
void CTextDoc::ShowTextStart() {
    textPane->Prepare();
    textPane->SelectStart();
    textPane->ScrollToSelection();
}

// One name goes three ways: bare into docName, quoted after the title word to the window and the
// header, and with the separator into the footer. For notes.txt the title is Text "notes.txt".
void CTextDoc::SetName(ConstStr255Param name) {
    CopyPString(name, docName);
    Str255 title;
    GetIndString(title, kTextTitleList, kTextTitleItem);
    static const unsigned char kQuote[] = {'"'};
    AppendText(title, kQuote, 1);
    AppendText(title, name + 1, name[0]);
    AppendText(title, kQuote, 1);
    if (window != nullptr) window->SetTitle(title);
    if (itsHeader != nullptr) itsHeader->SetTextPtr(title + 1, title[0]);
    CopyPString(name, footerText);
    // The footer ends in the separator because the page number is printed after it, as in
    // "notes.txt - 1".
    AppendText(footerText, kFooterSeparator + 1, kFooterSeparator[0]);
    updateFooter();
}

void CTextDoc::GetName(Str255 theName) { CopyPString(docName, theName); }

void CTextDoc::NewFile() {
    BuildWindow();
    Str255 name;
    GetIndString(name, kNewNameList, kNewTextNameItem);
    Str255 tail;
    // The counter is raised before use, so gDocCount holds the number last given out. Opening a
    // file uses up a number too, although the file's own name then replaces the numbered one.
    SetPString(tail, "-" + std::to_string(++gDocCount) + ".txt");
    AppendText(name, tail + 1, tail[0]);
    SetName(name);
}

void CTextDoc::OpenFile(SFReply* macSFReply) {
    NewFile();
    Boolean readOnly = false;
    // Failures of the inner blocks stop there and leave their mark in file: null after them means
    // no opening worked, and is turned into a new failure. The outer CATCH reports and lets the
    // failure go on, so the caller has to dispose of the document.
    TRY {
        auto* f = new CKorvanFile;
        f->IKorvanFile(kTextFile);
        f->SFSpecify(*macSFReply);
        file = f;
        TRY {
            f->Open(fsRdWrPerm);
        } CATCH {
            // Locked or read-only: offer to show the text as an unsaved copy.
            UpdateTheScreen();
            Str255 fileName;
            f->GetName(fileName);
            ParamText(fileName, nullptr, nullptr, nullptr);
            PositionDialog('ALRT', kTextReadOnlyAlert);
            if (NoteAlert(kTextReadOnlyAlert, nullptr) == 1) {
                UpdateTheScreen();
                TRY {
                    f->Open(fsRdPerm);
                    readOnly = true;
                } CATCH {
                    error(kNotEvenReadError, nullptr, false);
                    __ForgetObject(file);
                    NO_PROPAGATE;
                } ENDTRY
            } else {
                // Declining the copy leaves file null, which the test after the block turns into
                // the failure that ends the opening.
                __ForgetObject(file);
            }
            NO_PROPAGATE;
        } ENDTRY
        if (file == nullptr) Failure(fnfErr, 0);
        ReadIntoPane();
        Str255 fileName;
        file->GetName(fileName);
        SetName(fileName);
        if (window != nullptr) window->Select();
        if (readOnly) {
            // The text stays, as a document without a file that asks for a name to save.
            __ForgetObject(file);
            // With no file behind it the text counts as unsaved, so UpdateMenus enables Save.
            dirty = true;
        }
        ShowTextStart();
    } CATCH {
        if (gLastError != kSilentCancel) {
            // A file still set means it was opened and the failure came later, while its text was
            // read or shown.
            if (file == nullptr) error(kTextNotOpenedError, nullptr, false);
            else error(kTextNoMemoryError, nullptr, false);
        }
        __ForgetObject(file);
    } ENDTRY
}

void CTextDoc::ReadIntoPane() {
    auto* f = static_cast<CKorvanFile*>(file);
    // DoRevert reads again through the same open file, whose mark need not be at the start.
    f->SetMark(0, fsFromStart);
    TextBlock text(f->ReadAll());
    FailNIL(text.get());
    // Decoding precedes the line ends, because scrambled bytes have no line ends to find yet;
    // DoSave does the two steps in the opposite order.
    DecodeText(text.get());
    LineEndsToReturns(text.get());
    const int32_t size = GetHandleSize(text.get());
    const auto* bytes = reinterpret_cast<const unsigned char*>(*text.get());
    // Counted after the conversion, so a pair counts once: 32766 line ends pass and 32767 are
    // refused.
    if (std::count(bytes, bytes + size, '\r') > kMaxTextLineEnds) {
        error(kTooManyLinesError, nullptr, false);
        Failure(kSilentCancel, 0);
    }
    // Room to edit: a tenth more than the text must be there, or the text is not shown.
    Handle room = NewHandle(size + size / 10);
    if (room == nullptr) Failure(memFullErr, 0);
    // The block is only a probe: a text of 5000 bytes needs another 5500 free at this moment, and
    // they are given back before the pane gets the text.
    DisposeHandle(room);
    // The pane gets a raw pointer, so the block must not move while it works. The error is looked
    // at only after HUnlock, which therefore runs on failure as well.
    HLock(text.get());
    OSErr err = textPane->SetTextPtr(*text.get(), size);
    HUnlock(text.get());
    FailOSErr(err);
}

void CTextDoc::Paginate() {
    if (printer == nullptr) return;
    CDocHdFt::Paginate();
    if (textPane == nullptr) return;
    // Whole lines on every page: as many pages as runs of them.
    const int32_t perPage = std::max<int32_t>(1, LinesPerPage(pageHeight));
    // Rounds up: 120 lines at 50 a page give (120 + 49) / 50 = 3 pages. An empty text still has
    // one page.
    const int32_t pages = std::max<int32_t>(1, (textPane->numLines + perPage - 1) / perPage);
    // The cap is applied before the count is narrowed to 16 bits.
    printer->SetStrips(1, static_cast<int16_t>(std::min<int32_t>(pages, kMaxPrintPages)));
}

Boolean CTextDoc::DoSave() {
    if (file == nullptr) return DoSaveFileAs();
    auto* f = static_cast<CKorvanFile*>(file);
    uint32_t free = 0, total = 0;
    int16_t volume = 0;
    // If the volume cannot be asked, or answers 0, a billion bytes are assumed and the write
    // itself decides.
    if (HGetVInfo(f->volNum, nullptr, &volume, &free, &total) != noErr || free < 1) free = 1000000000;
    // Keys typed just before the save are in the text that is saved.
    if (textPane->chore != nullptr) textPane->chore->FlushBuffer();
    const int32_t length = textPane->GetLength();
    // Summed in 64 bits, so the reserve cannot overflow the length. A text of 5000 bytes is
    // refused at 15000 free bytes and goes ahead at 15001.
    if (static_cast<int64_t>(length) + kSaveReserve >= static_cast<int64_t>(free)) {
        error(kDiskFullError, nullptr, false);
        return false;
    }
    Handle copy = textPane->GetTextHandle();
    FailOSErr(HandToHand(&copy));
    // The guard comes only after HandToHand has succeeded: until then copy is the pane's own
    // handle, which must not be disposed of here. The conversions below change the duplicate and
    // leave the shown text alone.
    TextBlock held(copy);
    ReturnsToLineFeeds(copy);
    EncodeText(copy);
    // A failed write is reported and answered with false, and dirty is cleared only after the
    // write, so the text still counts as unsaved.
    Boolean saved = true;
    TRY {
        // Written beside the file and renamed over it: a failed save leaves the old text.
        f->WriteAll(copy);
        f->UpdateType();
        dirty = false;
        if (gBartender != nullptr) gBartender->DisableCmd(cmdSave);
    } CATCH {
        error(kTextNotSavedError, nullptr, true);
        saved = false;
        NO_PROPAGATE;
    } ENDTRY
    return saved;
}

void CTextDoc::PickFileName(SFReply* macSFReply) {
    Point where{};
    FindDlogPosition('DLOG', sfPutDialogID, &where);
    Str255 suggested;
    GetName(suggested);
    StringHandle prompt = GetString(kSavePromptString);
    FailNILRes(prompt);
    Str255 promptText;
    // Copied out of its handle, since the block could move while the dialog runs.
    CopyPString(*prompt, promptText);
    SFPutFile(where, promptText, suggested, nullptr, macSFReply);
}

Boolean CTextDoc::DoSaveAs(SFReply* macSFReply) {
    __ForgetObject(file);
    auto* f = new CKorvanFile;
    f->IKorvanFile(FileTypeFor(macSFReply->fName));
    f->SFSpecify(*macSFReply);
    // With file set, the DoSave at the end writes to it and does not ask for a name again.
    file = f;
    if (f->ExistsOnDisk()) f->ThrowOut();
    f->CreateNew(gSignature, 'TEXT');
    f->Open(fsRdWrPerm);
    SetName(macSFReply->fName);
    return DoSave();
}

void CTextDoc::DoRevert() {
    if (file == nullptr) return;
    NotifyClean(nullptr);
    ReadIntoPane();
    ShowTextStart();
    // Cleared last, as handing the pane new text may mark the document changed through SetDirty.
    dirty = false;
}

void CTextDoc::DoCommand(int32_t theCommand) {
    switch (theCommand) {
    case cmdPageSetup:
        if (printer != nullptr) printer->DoPageSetup();
        break;
    case cmdPrint:
        if (printer != nullptr) printer->DoPrint();
        break;
    default: CDocHdFt::DoCommand(theCommand); break;
    }
}

void CTextDoc::UpdateMenus() {
    CDocHdFt::UpdateMenus();
    if (dirty) {
        gBartender->EnableCmd(cmdRevert);
        gBartender->EnableCmd(cmdSave);
    }
    gBartender->EnableCmd(cmdSaveAs);
    gBartender->EnableCmd(cmdNewText);
    const std::pair<int32_t, int16_t> items[] = {
        {cmdSave, kTextSaveItem}, {cmdSaveAs, kTextSaveAsItem}, {cmdRevert, kTextRevertItem}};
    for (const auto& [command, item] : items) {
        Str255 text;
        GetIndString(text, kTextTitleList, item);
        // A wording missing from the list comes back empty, and the command then keeps the text it
        // has.
        if (text[0] > 0) gBartender->SetCmdText(command, text);
    }
}

bool TextReplyForPath(const std::string& path, SFReply* reply) {
    // Zeroed first, so that good stays false on the early returns.
    std::memset(reply, 0, sizeof *reply);
    FSSpec fileSpec{};
    if (PathToFSSpec(path, &fileSpec) != noErr || fileSpec.name[0] == 0) return false;
    int16_t wd = 0;
    // A reply has no field for a folder, only vRefNum, so the folder is passed as a working
    // directory.
    if (OpenWD(fileSpec.vRefNum, fileSpec.parID, kKorvanWDProcID, &wd) != noErr) return false;
    reply->good = true;
    reply->fType = 'TEXT';
    reply->vRefNum = wd;
    CopyPString(fileSpec.name, reply->fName);
    return true;
}

void DeleteTextDoc(const std::string& path) {
    CDirector* window = FindOpenDoc(path, "CTextDoc");
    if (window == nullptr) return;
    // Disposed of directly, not through Close, so nothing is asked and unsaved edits go with the
    // window.
    window->Dispose();
    // Either slash makes it a path: "run.txt" is looked for in AppFolder(), "out/run.txt" is taken
    // as given.
    const bool bare = path.find_first_of("/\\") == std::string::npos;
    const std::filesystem::path file = bare ? std::filesystem::path(AppFolder()) / path : std::filesystem::path(path);
    std::error_code ignored;   // a file already gone is what was wanted
    std::filesystem::remove(file, ignored);
}

bool CloseTextDoc(const std::string& path) {
    // No window counts as closed.
    CDirector* window = FindOpenDoc(path, "CTextDoc");
    // Closed as the user closes it: unsaved edits are saved or let go on the user's word.
    return window == nullptr || window->Close(false);
}
