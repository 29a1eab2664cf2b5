// devtools/debugger/CDebugArrayDoc.cpp
#include "devtools/debugger/CDebugArrayDoc.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "devtools/debugger/CDebugSourceDoc.h"
#include "devtools/debugger/CVariablesPane.h"
#include "framework/app/CApplication.h"
#include "framework/controls/CScrollIntercept.h"
#include "framework/core/CList.h"
#include "framework/core/PStrings.h"
#include "framework/menus/CBartender.h"
#include "framework/text/CEditText.h"
#include "framework/views/CPaneBorder.h"
#include "framework/windows/CDecorator.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "devtools/structure/StructureGlobals.h"
#include "model/blocks/BlockDebugging.h"
#include "model/blocks/CBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "shell/documents/CTextDoc.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/windows/Windows.h"

// Shows one array of a stopped block in its own window, working from a private copy of the
// variable's record. Setup copies the record first and then builds the window, whose title is read
// from that copy and whose table comes from a replaceable pane maker. Save commands go on to the
// model's document, and continue and step commands to the debugger window. The debugger window
// also supplies the frame number and may hold the viewer in its list, which Dispose takes it out
// of.
DEFINE_CLASS_INFO(CDebugArrayDoc, CDocHdFt)

namespace {

ArrayViewerPanes sNoPanes;
ArrayViewerPanes* sPanes = &sNoPanes;

// Appends to a Pascal string, whose first byte is its length, and drops what would pass 255
// characters: with 250 there already, 10 new bytes add only 5.
void ArrayAppend(Str255 to, const unsigned char* bytes, size_t n) {
    n = std::min<size_t>(n, 255u - to[0]);
    std::memcpy(to + 1 + to[0], bytes, n);
    to[0] = static_cast<unsigned char>(to[0] + n);
}
void ArrayAppendP(Str255 to, ConstStr255Param s) { ArrayAppend(to, s + 1, s[0]); }
void ArrayAppendC(Str255 to, const char* s) { ArrayAppend(to, reinterpret_cast<const unsigned char*>(s), std::strlen(s)); }

constexpr int32_t kDebugArrayDocUndo = 16;
constexpr int32_t kFindInSource = 1512, kFindAgain = 1514, kGoToLine = 1523, kDebugArrayDocNewTextFile = 1601;

CDocument* ModelDocumentOf(CBlock* block) {
    if (block == nullptr || block->itsWorkSht == nullptr) return nullptr;
    return reinterpret_cast<CDocument*>(block->itsWorkSht->modelDoc);
}

}  // namespace

ArrayViewerPanes& TheArrayViewerPanes() { return *sPanes; }
// Only the address is kept, so the object must live until ResetArrayViewerPanes or another call
// here replaces it.
void SetArrayViewerPanes(ArrayViewerPanes& panes) { sPanes = &panes; }
void ResetArrayViewerPanes() { sPanes = &sNoPanes; }

void CDebugArrayDoc::IDebugArrayDoc(CDebugSourceDoc* aDebugger, const uint8_t* aRecord) {
    IDocHdFt(gApplication, true);
    itsDebugger = aDebugger;
    itsVariables = aDebugger->itsVariables;
    itsBlock = aDebugger->itsBlock;
    itsArrayPane = nullptr;
    docName[0] = 0;
    int32_t length;
    std::memcpy(&length, aRecord, 4);
    // The copy holds at least the name's length byte and at most that byte with 255 characters
    // after it, whatever the length word says. It must be made before BuildWindow, which reads the
    // name from it.
    length = std::clamp(length, varloc::kName + 1, varloc::kName + 256);
    record.assign(aRecord, aRecord + length);
    BuildWindow();
    Select();
}

int32_t CDebugArrayDoc::Frame() const {
    return itsDebugger != nullptr && itsDebugger->inStepLoop ? itsDebugger->shownFrame : 0;
}

void CDebugArrayDoc::BuildWindow() {
    window = new CWindow;
    window->IWindow(kArrayViewerWindowID, false, gDesktop, this);
    if (gDecorator != nullptr) gDecorator->PlaceNewWindow(window);
    window->SetActClick(false);
    reinterpret_cast<WindowPeek>(window->GetMacPort())->windowKind = kStructureWindowKind;

    auto* scroll = new CScrollIntercept;
    scroll->IScrollPane(window, this, 10, 10, 0, 0, sizELASTIC, sizELASTIC, true, true, true);
    scroll->FitToEnclFrame(true, true);
    // A one-pixel frame round the table inside the window.
    auto* border = new CPaneBorder;
    border->IPaneBorder(kBorderFrame, scroll);
    border->SetPenSize(1, 1);
    const Rect margin{1, 1, -1, -1};
    border->SetMargin(&margin);
    scroll->SetBorder(border);
    itsArrayPane = TheArrayViewerPanes().NewArrayPane(scroll, this);
    // The table gets its rows and columns here, before its extent is measured for the window size.
    UpdateDisplay();
    if (itsArrayPane != nullptr) {
        LongRect bounds{};
        itsArrayPane->GetFrame(&bounds);
        int32_t w = 0, h = 0;
        itsArrayPane->GetPixelExtent(&w, &h);
        const Rect screen = gDesktop != nullptr ? qd.screenBits.bounds : Rect{0, 0, 480, 640};
        // The window takes the table's size plus 20 pixels, but stays within the screen. On a 640
        // by 480 screen the caps are 600 and 400, so a table 700 wide and 200 high gives a window
        // of 600 by 220.
        window->ChangeSize(static_cast<int16_t>(std::min<int32_t>(w + 20, screen.right - 40)),
                           static_cast<int16_t>(std::min<int32_t>(h + 20, screen.bottom - 80)));
        mainPane = itsArrayPane;
        gopher = itsArrayPane;
    }
    MakeHeaderAndFooter(window);
    Str255 title;
    title[0] = 0;
    ArrayAppendP(title, record.data() + varloc::kName);
    ArrayAppendC(title, ", ");
    if (itsBlock != nullptr) {
        Str255 part;
        itsBlock->GetIndexString(part);
        ArrayAppendP(title, part);
        ArrayAppendC(title, " ");
        itsBlock->GetName(part);
        ArrayAppendP(title, part);
    }
    window->SetTitle(title);
    // The header takes plain characters and a count, so the length byte is skipped.
    // MakeHeaderAndFooter has to run before this.
    if (itsHeader != nullptr) itsHeader->SetTextPtr(title + 1, title[0]);
    window->Show();
}

Boolean CDebugArrayDoc::AlreadyOpen(const uint8_t* other) {
    int32_t length;
    std::memcpy(&length, other, 4);
    // The lengths are compared first, so memcmp runs only when the other record claims exactly as
    // many bytes as the copy holds.
    return length == static_cast<int32_t>(record.size()) && std::memcmp(other, record.data(), record.size()) == 0;
}

void CDebugArrayDoc::UpdateDisplay() {
    if (itsArrayPane != nullptr) TheArrayViewerPanes().UpdateArrayPane(itsArrayPane);
}

void CDebugArrayDoc::Select() {
    if (window == nullptr) return;
    window->Show();
    window->Select();
}

void CDebugArrayDoc::SetName(ConstStr255Param name) {
    // BuildWindow titles the window without touching docName, so GetName gives an empty string
    // until a name is set here.
    CopyPString(name, docName);
    TitleDebugDocument(this, name);
}

void CDebugArrayDoc::NewFile() {
    BuildWindow();
    Str255 name;
    NewDebugDocumentName(name);
    SetName(name);
}

void CDebugArrayDoc::GetName(Str255 theName) { CopyPString(docName, theName); }

void CDebugArrayDoc::DoCommand(int32_t theCommand) {
    switch (theCommand) {
    case cmdSave:
    case cmdSaveAs:
        // A viewer has nothing of its own to save. Without a model the command is dropped and does
        // not reach the inherited handler.
        if (CDocument* model = ModelDocumentOf(itsBlock)) model->DoCommand(theCommand);
        return;
    case kCmdContinue:
    case kCmdStep:
    case kCmdStepInto:
    case kCmdStepOut:
        if (itsDebugger != nullptr) itsDebugger->DoCommand(theCommand);
        return;
    default:
        CDocHdFt::DoCommand(theCommand);
    }
}

// The debugger's commands act only while code waits in the debugger window.
void CDebugArrayDoc::UpdateMenus() {
    // The inherited menu state is set first, so that the choices below override it.
    CDocHdFt::UpdateMenus();
    if (gBartender == nullptr) return;
    for (int32_t command : {kFindInSource, kFindAgain, kGoToLine, kDebugArrayDocNewTextFile}) gBartender->EnableCmd(command);
    const Boolean waiting = itsDebugger != nullptr && itsDebugger->inStepLoop;
    for (int32_t command : {kCmdContinue, kCmdStep, kCmdStepInto, kCmdStepOut}) {
        if (waiting) gBartender->EnableCmd(command);
        else gBartender->DisableCmd(command);
    }
    CDocument* model = ModelDocumentOf(itsBlock);
    // Save follows the model's dirty flag, while Save As needs only a model, matching where
    // DoCommand sends them.
    if (model != nullptr && model->dirty) gBartender->EnableCmd(cmdSave);
    else gBartender->DisableCmd(cmdSave);
    gBartender->DisableCmd(cmdRevert);   // nothing to revert here; the model's window reverts
    if (model != nullptr) gBartender->EnableCmd(cmdSaveAs);
    else gBartender->DisableCmd(cmdSaveAs);
    gBartender->DisableCmd(kDebugArrayDocUndo);
    constexpr std::pair<int32_t, int16_t> kTexts[] = {{cmdSave, 9}, {cmdSaveAs, 10}};
    for (const auto& [command, item] : kTexts) {
        Str255 text;
        GetIndString(text, kDebuggerSaveItems, item);
        // An empty string leaves the item's present text alone.
        if (text[0] > 0) gBartender->SetCmdText(command, text);
    }
}

void CDebugArrayDoc::Activate() {
    ActivateDebuggedModel(itsBlock != nullptr ? itsBlock->itsWorkSht : nullptr);
    CDocHdFt::Activate();
}

void CDebugArrayDoc::Dispose() {
    // The viewer leaves the debugger's list before it is torn down, or the list would keep a
    // pointer to a dead window. The inherited Dispose comes last, and nothing here touches the
    // object after it.
    if (itsDebugger != nullptr && itsDebugger->arrayViewers != nullptr) itsDebugger->arrayViewers->Remove(this);
    itsDebugger = nullptr;
    CDocHdFt::Dispose();
}
