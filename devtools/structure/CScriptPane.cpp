// devtools/structure/CScriptPane.cpp
#include "devtools/structure/CScriptPane.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "devtools/compiler/CompileError.h"
#include "devtools/driver/IncludeFiles.h"
#include "devtools/structure/CBreakPointMargin.h"
#include "framework/controls/CScrollBar.h"
#include "framework/core/Failure.h"
#include "framework/docs/CDocument.h"
#include "framework/fastedit/CFastTask.h"
#include "framework/fastedit/CScrptScrollP.h"
#include "framework/menus/CBartender.h"
#include "framework/text/CEditText.h"
#include "framework/text/ShellForText.h"
#include "framework/text/TabText.h"
#include "framework/windows/CDesktop.h"
#include "shell/Preferences.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/sound/Sound.h"
#include "toolbox/events/Events.h"

// Edits a block's source or an include file's text inside a scroll pane and a margin, and reports
// changes to the host document. IScriptPane builds the views from the outside in and has to run
// first; UpdateDisplay later replaces the text. Keys, commands and drops go through the inherited
// editor, with MakeDirty telling the host and clearing the compile note. Vertical positions count
// lines and horizontal ones count columns of horizScale, so the scrolling methods convert before
// they compare. Drawing, caret movement and the compile note share lineShown to decide what the
// line box shows. Printing borrows the scroll position between AboutToPrint and DonePrinting.
DEFINE_CLASS_INFO(CScriptPane, CFastEditUndo)

namespace {

constexpr int16_t kNoLineShown = -1;
constexpr unsigned char kScriptPaneCharEnter = 3;
constexpr unsigned char kCharTab = 9;
constexpr unsigned char kCharLF = 10;
constexpr unsigned char kScriptPaneCharReturn = 13;
constexpr Byte kKeyF3 = 0x63;
// The Insert key of a PC keyboard arrives as the Help key.
constexpr Byte kKeyInsert = kKeyHelp;
constexpr int32_t kCut = 18, kScriptPaneCopy = 19, kPaste = 20, kScriptPaneClear = 21;
constexpr int32_t kLineWidth = 2000;
constexpr int16_t kHorizBarInset = 80;
constexpr int16_t kScriptPanePrintBands = 42;   // header and footer of a printed page

// Keys that only move the caret or the view: they leave the document unchanged.
bool ScriptMovesOnly(unsigned char theChar, Byte keyCode) {
    // Enter counts as changing nothing, unlike Return, so DoKeyDown passes it on without marking
    // the document.
    if (theChar == kScriptPaneCharEnter) return true;
    if (TypesNoText(theChar) && keyCode != kKeyForwardDelete) return true;   // Num Lock, a function key
    if (theChar >= kCharLeft && theChar <= kCharDown) return true;
    return keyCode == kKeyHome || keyCode == kKeyEnd || keyCode == kKeyPageUp || keyCode == kKeyPageDown;
}

// A key may come without an event record; it is then handled as if no modifier were held.
int16_t Modifiers(const EventRecord* e) { return e != nullptr ? static_cast<int16_t>(e->modifiers) : 0; }

}  // namespace

// The views nest as scroll pane, margin, editor. Each is given its enclosure when it is
// initialised, so the order is fixed: the margin needs the scroll pane, and the editor takes its
// width and height from the margin's frame. InstallPanorama then ties the scroll bars to the
// editor, and InstallMargin comes last because it needs the finished editor.
void CScriptPane::IScriptPane(int16_t hEncl, int16_t vEncl, int16_t aWidth, int16_t aHeight, ScriptPaneHost* aHost,
                              CVocab* aBlockType, CObject* aBlock) {
    itsDoc = aHost;
    itsVocab = aBlockType;
    itsBlock = aBlock;
    sourceChangeCount = 1;
    printOffset = 0;
    printState = 0;
    lineShown = kNoLineShown;
    CView* window = itsDoc->ScriptWindow();
    CDocument* doc = itsDoc->ScriptDocument();

    itsScroll = new CScrptScrollP;
    itsScroll->IScrptScrollP(window, doc, aWidth, aHeight, hEncl, vEncl, sizELASTIC, sizELASTIC, true, true, true);
    itsScroll->SetSteps(kScriptScrollStep, kScriptScrollStep);
    itsMargin = new CBreakPointMargin;
    MarginDocument* debugger = itsDoc->DebuggerDocument();
    itsMargin->IBreakPointMargin(itsScroll, doc, 10, 10, 0, 0, sizELASTIC, sizELASTIC, aBlock, debugger);
    itsMargin->FitToEnclosure(true, true);
    LongRect inside{};
    itsMargin->GetFrame(&inside);
    IFastEditUndo(itsMargin, doc, static_cast<int16_t>(inside.right - inside.left),
                  static_cast<int16_t>(inside.bottom - inside.top), 0, 0, sizELASTIC, sizELASTIC, kLineWidth, this, 0);
    itsScroll->InstallPanorama(this);
    FitToEnclosure(true, true);
    itsMargin->InstallMargin(this, debugger != nullptr ? kDebuggerMarginWidth : kSourceMarginWidth);
    SetWholeLines(true);
    // A click in the source gives it the keyboard.
    SetCanBeGopher(true);
    // The font number and, two bytes further on, the size are read from the preferences. Zero or
    // less in either field leaves the editor's own setting alone.
    if (prefs != nullptr) {
        const int16_t font = PrefsInt16(prefsfield::kScriptFont);
        const int16_t size = PrefsInt16(prefsfield::kScriptFont + 2);
        if (font > 0) SetFontNumber(font);
        if (size > 0) SetFontSize(size);
    }
    SetFontStyle(0);
    if (itsScroll->horizBar != nullptr) {
        // Room for the line box at the bar's left.
        itsScroll->horizBar->Offset(kHorizBarInset, 0, false);
        // Offset has moved the whole bar 80 pixels to the right; taking 80 off its right side puts
        // the right end back where it was. Only the left end has moved in the end.
        const Rect narrower{0, 0, 0, static_cast<int16_t>(-kHorizBarInset)};
        itsScroll->horizBar->ChangeSize(&narrower, false);
    }
    Handle source = itsDoc->BlockSource();
    if (source != nullptr) {
        SetTextHandle(source);
        // Remembering the count of the text just loaded keeps the next UpdateDisplay without a
        // name from loading the same source again.
        sourceChangeCount = itsDoc->BlockSourceChangeCount();
    }
}

void CScriptPane::Dispose() {
    // The keyboard goes on while the text is still there: giving it up hides the caret.
    if (gGopher == this && supervisor != nullptr) supervisor->BecomeGopher(true);
    CFastEditUndo::Dispose();
}

void CScriptPane::ChangeBlock(CObject* aBlock) {
    // The margin holds the block as well, so both must change together.
    itsBlock = aBlock;
    itsMargin->ChangeBlock(aBlock);
}

void CScriptPane::MakeDirty() {
    itsDoc->MakeSourceDirty();
    ForgetCompiled();   // the code no longer matches the text
}

// --- Showing a text -------------------------------------------------------------------------------------------

void CScriptPane::UpdateDisplay(ConstStr255Param includeName) {
    // A null or empty name means the block's own source. It is reloaded only when the host's
    // change count differs from the one remembered here, because a reload replaces the text in the
    // editor.
    if (includeName == nullptr || includeName[0] == 0) {
        if (itsVocab == nullptr && itsDoc->BlockSource() == nullptr) return;
        const int32_t count = itsDoc->BlockSourceChangeCount();
        if (count == sourceChangeCount) return;
        sourceChangeCount = count;
        Handle source = itsDoc->BlockSource();
        if (source != nullptr) SetTextHandle(source);
        Refresh();
        return;
    }
    sourceChangeCount = 1;
    std::string name(reinterpret_cast<const char*>(includeName + 1), includeName[0]);
    std::replace(name.begin(), name.end(), ':', '\\');
    std::string bytes;
    bool read = false;
    if (!vorl::gExtensionsFolder.empty() && vorl::IncludeNameAllowed(name)) {
        std::string relative = name;
        std::replace(relative.begin(), relative.end(), '\\', '/');
        std::ifstream in(vorl::gExtensionsFolder + "/" + relative, std::ios::binary);
        if (in) {
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            read = !in.bad();
        }
    }
    if (!read) {
        NoteAlert(kIncludeUnreadableAlert, nullptr);
        return;
    }
    // Two bytes more than the file are reserved for the two returns that close the text.
    Handle text = NewHandle(static_cast<Size>(bytes.size() + 2));
    FailNIL(text);
    std::memcpy(*text, bytes.data(), bytes.size());
    // A name ending in .hc, in capitals or not, marks a file that has to be decoded. The handle is
    // cut to the file's own bytes for that and grown again afterwards; the closing returns go in
    // at the file's length, so the decode must not change that length.
    if (name.size() >= 3 && name[name.size() - 3] == '.' && std::tolower(name[name.size() - 2]) == 'h' &&
        std::tolower(name.back()) == 'c') {
        SetHandleSize(text, static_cast<Size>(bytes.size()));
        vorl::DecodeInclData(text);
        SetHandleSize(text, static_cast<Size>(bytes.size() + 2));
    }
    (*text)[bytes.size()] = (*text)[bytes.size() + 1] = kScriptPaneCharReturn;
    SetTextHandle(text);
    // The handle built here stays this method's own after SetTextHandle, so it is disposed here.
    DisposeHandle(text);
    Refresh();
}

void CScriptPane::ShowCompileError(const vorl::CompileErrorReport& report) {
    // An offset beyond the text is moved to its end. In x = foo+1, offset 4 selects 4 to 7, the
    // name foo, and offset 7 selects only the plus sign. At a return or at the end of the text the
    // selection stays empty and is just a caret.
    const int32_t at = std::clamp<int32_t>(report.offset, 0, textLength);
    // The offending token is selected: a name or number whole, else its one character.
    const unsigned char* text = Text();
    auto word = [](unsigned char c) { return std::isalnum(c) != 0 || c == '_'; };
    int32_t end = at;
    if (end < textLength && word(text[end]))
        while (end < textLength && word(text[end])) ++end;
    else if (end < textLength && text[end] != kScriptPaneCharReturn)
        ++end;
    SetSelect(at, end);
    CentreOn(FindLine(at), at);
    Refresh();
    DoCaret();   // the line box shows the error's line
}

// --- Scrolling ------------------------------------------------------------------------------------------------

void CScriptPane::HorizontalTo(int32_t offset, bool onlyWhenOutside) {
    int16_t hSpan, vSpan;
    GetFrameSpan(&hSpan, &vSpan);
    int16_t line, character;
    int32_t h;
    GetLineCharLoc(offset, &line, &character, &h);
    // GetLineCharLoc gives a distance that is divided by horizScale to compare it with position.h.
    // A column that fits in the first view always brings the view back to the left edge. Otherwise
    // the column is centred: with 80 columns visible, column 100 gives a left edge of 100 - 40 =
    // 60. With onlyWhenOutside, a column already in view moves nothing.
    const int32_t column = horizScale > 0 ? h / horizScale : 0;
    int32_t left = position.h;
    if (column < hSpan) left = 0;
    else if (!onlyWhenOutside || column < position.h || column >= position.h + hSpan) left = column - hSpan / 2;
    if (left != position.h) {
        const LongPt to{position.v, left};
        ScrollTo(&to, true);
    }
}

void CScriptPane::CentreOn(int32_t line, int32_t offset) {
    int16_t hSpan, vSpan;
    GetFrameSpan(&hSpan, &vSpan);
    const LongPt to{std::max<int32_t>(0, line - vSpan / 2), position.h};
    if (to.v != position.v) ScrollTo(&to, true);
    HorizontalTo(offset, false);
}

void CScriptPane::ScrollToSelectionCenter() { CentreOn(FindLine(selStart), selStart); }

void CScriptPane::ScrollToSelection() {
    if (!visible) return;
    const int16_t first = FindLine(selStart);
    // For a range, its end is what has to be in view, both for the line here and for the column
    // below. Unlike CentreOn, this leaves the vertical position alone when that line is already
    // visible.
    const int16_t line = selStart == selEnd ? first : FindLine(selEnd);
    int16_t hSpan, vSpan;
    GetFrameSpan(&hSpan, &vSpan);
    if (line < position.v || line >= position.v + vSpan) {
        const LongPt to{std::max<int32_t>(0, line - vSpan / 2), position.h};
        ScrollTo(&to, true);
    }
    HorizontalTo(selStart == selEnd ? selStart : selEnd, true);
}

void CScriptPane::Scroll(int32_t hDelta, int32_t vDelta, Boolean redraw) {
    CFastEditUndo::Scroll(hDelta, vDelta, redraw);
    // The margin marks lines, so it moves with them.
    if (vDelta != 0 && redraw && itsMargin != nullptr) itsMargin->Refresh();
}

// --- Keys -----------------------------------------------------------------------------------------------------

void CScriptPane::DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    const int16_t modifiers = Modifiers(macEvent);
    if (theChar == kCharEscape && keyCode != kKeyForwardDelete) return;
    // The editing shortcuts are tested before the general MakeDirty below, so that finding or
    // copying does not mark the document. Cut and Paste go through DoCommand, which marks it
    // itself.
    if (keyCode == kKeyF3) {
        DoCommand(cmdFindAgain);
        return;
    }
    if (keyCode == kKeyF8 || (theChar == kCharTab && (modifiers & kShiftKey))) {
        CompleteCode();
        return;
    }
    if (keyCode == kKeyInsert && (modifiers & kShiftKey)) {
        DoCommand(kPaste);
        return;
    }
    if (keyCode == kKeyForwardDelete && (modifiers & kShiftKey)) {
        DoCommand(kCut);
        return;
    }
    if (keyCode == kKeyInsert && (modifiers & kControlKey)) {
        DoCommand(kScriptPaneCopy);
        return;
    }
    // Command keys belong to the supervisor and must leave before the text is marked as changed.
    if (modifiers & kCmdKey) {
        if (supervisor != nullptr) supervisor->DoKeyDown(theChar, keyCode, macEvent);
        return;
    }
    if (!ScriptMovesOnly(theChar, keyCode) && editable) MakeDirty();
    if (theChar == kScriptPaneCharReturn && editable) {
        // The new line starts with the tabs and blanks that begin the caret's line.
        chore->FlushBuffer();
        // The buffer is flushed before selStart and the text are read here. The scan stops at the
        // caret, so with two leading tabs and the caret between them only one tab is repeated on
        // the new line.
        const int32_t lineStart = LineStart(FindLine(selStart));
        int32_t indentEnd = lineStart;
        while (indentEnd < selStart && (Text()[indentEnd] == ' ' || Text()[indentEnd] == kCharTab)) ++indentEnd;
        std::string indent(reinterpret_cast<const char*>(Text()) + lineStart,
                           static_cast<size_t>(indentEnd - lineStart));
        CFastEditUndo::DoKeyDown(theChar, keyCode, macEvent);
        chore->FlushBuffer();
        if (!indent.empty()) {
            // The indentation is inserted as a typing task of its own, after the return has gone
            // through the normal key path and been flushed.
            CFastTask* task = NewTask(kTaskTyping, 0);
            InsertTextPtr(indent.data(), static_cast<int32_t>(indent.size()), true);
            if (task != nullptr) {
                task->SetUndo();
                Notify(task);
            }
            // CStructureDoc's Notify leaves typingTask alone when it is handed a CFastTask, so the
            // pane lets go of it here.
            typingTask = nullptr;
            AdjustBounds();
            ScrollToSelection();
        }
        return;
    }
    if (theChar == kCharBackspace && editable && selStart == selEnd && selStart >= 2 &&
        Text()[selStart - 1] == kCharLF && Text()[selStart - 2] == kScriptPaneCharReturn) {
        // A CR LF pair goes as one line end.
        chore->FlushBuffer();
        // Only the LF is removed here, and the ordinary Backspace below takes the CR. With the
        // caret at 10, the LF at 9 is selected and deleted, which leaves the caret at 9 behind the
        // CR.
        SetSelect(selStart - 1, selStart);
        FastTextDelete(true);
    }
    CFastEditUndo::DoKeyDown(theChar, keyCode, macEvent);
}

// --- Commands -------------------------------------------------------------------------------------------------

void CScriptPane::DoCommand(int32_t theCommand) {
    switch (theCommand) {
    case kCut:
    case kPaste:
    case kScriptPaneClear:
        MakeDirty();
        CFastEditUndo::DoCommand(theCommand);
        Refresh();
        return;
    case cmdShiftLeft:
    case cmdShiftRight:
        MakeDirty();
        CFastEditUndo::DoCommand(theCommand);
        Refresh();
        return;
    default:
        // The find commands get the first try; what they do not handle goes on to the inherited
        // editor.
        if (!DoFindCommand(theCommand)) CFastEditUndo::DoCommand(theCommand);
    }
}

void CScriptPane::ShowFound() { ScrollToSelectionCenter(); }

void CScriptPane::UpdateMenus() {
    CFastEditUndo::UpdateMenus();
    EnableFindCommands();
}

// --- Focus, drawing, drags ------------------------------------------------------------------------------------

Boolean CScriptPane::BecomeGopher(Boolean becoming) {
    const Boolean ok = CFastEditUndo::BecomeGopher(becoming);
    if (becoming) Activate();
    else Deactivate();
    return ok;
}

void CScriptPane::Activate() {
    gCurTE = nullptr;
    CFastEditUndo::Activate();
}

void CScriptPane::Deactivate() {
    gCurTE = nullptr;
    CFastEditUndo::Deactivate();
}

int32_t CScriptPane::CaretLineNumber() { return FindLine(selStart) + 1; }

void CScriptPane::ShowCompiled() {
    if (itsScroll == nullptr) return;
    Str255 note;
    GetIndString(note, kLineBoxStrings, kLineBoxCompiled);
    itsScroll->SetLineBoxNote(note);
    // lineShown is set to the caret's line along with the note. Otherwise DoCaret could take an
    // old number for a move to another line and remove the note at once.
    lineShown = CaretLineNumber();
    if (!printing && ReallyVisible()) DrawLineBox();
}

void CScriptPane::ForgetCompiled() {
    // MakeDirty comes through here on each change, so without a note there is nothing to redraw.
    if (itsScroll == nullptr || !itsScroll->HasLineBoxNote()) return;
    itsScroll->SetLineBoxNote(nullptr);
    lineShown = CaretLineNumber();
    if (!printing && ReallyVisible()) DrawLineBox();
}

void CScriptPane::DrawLineBox() {
    if (itsScroll == nullptr) return;
    itsScroll->Prepare();
    itsScroll->DrawLineBox(lineShown);
    // Drawing the box prepared the scroll pane's coordinates and port settings. The forced Prepare
    // brings back the editor's own, which the callers go on drawing with.
    ForceNextPrepare();
    Prepare();
}

void CScriptPane::DoCaret() {
    const int32_t line = CaretLineNumber();
    if (line != lineShown && !printing) {
        lineShown = line;
        if (itsScroll != nullptr) itsScroll->SetLineBoxNote(nullptr);
        DrawLineBox();
    }
    CFastEditUndo::DoCaret();
}

void CScriptPane::Prepare() {
    CFastEditUndo::Prepare();
    if (!printing) BackColor(whiteColor);
}

void CScriptPane::Draw(Rect* area) {
    if (!printing) BackColor(whiteColor);
    CFastEditUndo::Draw(area);
    if (printing) return;
    lineShown = CaretLineNumber();
    DrawLineBox();
}

OSErr CScriptPane::UnwrapDragStuff(DragReference theDrag, ItemReference theItem) {
    const OSErr err = CFastEditUndo::UnwrapDragStuff(theDrag, theItem);
    MakeDirty();
    return err;
}

void CScriptPane::ClearDragSource(Boolean copy) {
    CFastEditUndo::ClearDragSource(copy);
    MakeDirty();
}

// --- Printing -------------------------------------------------------------------------------------------------

void CScriptPane::AboutToPrint(int16_t* firstPage, int16_t* lastPage) {
    CFastEditUndo::AboutToPrint(firstPage, lastPage);
    // The position is saved before the view goes to the top, so DonePrinting can return to it.
    // Both scrolls are made without redrawing.
    printSavedPosition = position;
    const LongPt home{0, 0};
    ScrollTo(&home, false);
    printOffset = 0;
    printState = 1;
}

void CScriptPane::PrintPage(int16_t pageNum, int16_t pageWidth, int16_t pageHeight, PrinterPages*) {
    PrintPageAt(pageNum, pageWidth, pageHeight, 0);
}

int32_t CScriptPane::LinesPerPage(int16_t pageHeight) {
    // A height of 700 with lines of 12 gives (700 - 42) / 12 = 54 whole lines. The result is at
    // least 1, so that a very low page still moves the printing forward.
    return std::max<int32_t>(1, (pageHeight - kScriptPanePrintBands) / std::max<int16_t>(LineHeight(), 1));
}

void CScriptPane::PrintPageAt(int16_t pageNum, int16_t pageWidth, int16_t pageHeight, int16_t top) {
    const int16_t lh = std::max<int16_t>(LineHeight(), 1);
    const int32_t perPage = LinesPerPage(pageHeight);
    const int32_t first = (pageNum - 1) * perPage;
    if (first >= numLines) {
        printState = 2;
        return;
    }
    printState = first + perPage < numLines ? 1 : 2;
    printOffset = first * lh;
    // Scrolling brings the scroll pane's bars up to date in the window: the page's port is
    // made current again after it.
    GrafPtr pagePort;
    GetPort(&pagePort);
    const LongPt topLine{first, 0};
    ScrollTo(&topLine, false);
    MacSetPort(pagePort);
    ForceNextPrepare();
    Prepare();
    // The lines are drawn from 0 down: the page's first line goes `top` pixels below the
    // page's top.
    if (top != 0) SetOrigin(0, static_cast<int16_t>(-top));
    // The clip is exactly the page's whole lines high, so no part of the following line is
    // printed.
    Rect page{0, 0, static_cast<int16_t>(perPage * lh), pageWidth};
    ClipRect(&page);
    Draw(&page);
    ForceNextPrepare();
}

void CScriptPane::DonePrinting() {
    CFastEditUndo::DonePrinting();
    ScrollTo(&printSavedPosition, false);
    printState = 0;
    Refresh();
}
