// devtools/include/CIncludeDoc.cpp
#include "devtools/include/CIncludeDoc.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "devtools/driver/IncludeFiles.h"
#include "devtools/include/CIncludePane.h"
#include "devtools/structure/IncludeWindows.h"
#include "framework/app/CApplication.h"
#include "framework/core/CList.h"
#include "framework/core/Failure.h"
#include "framework/core/PStrings.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/menus/CBartender.h"
#include "framework/text/CEditText.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "shell/dll/DLLs.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/stdfile/StandardFile.h"

// Edits an include file in a text window, where the file's name decides whether its text is
// scrambled on the way to and from the disk. Opening builds the window, sets the name, opens the
// file for writing or else for reading, and only then fills the pane. A successful save is passed
// on by name through TheIncludeWindows. Before a compile, CloseSaveOpenIncludes saves the changed
// include windows of an owner and closes them all.
DEFINE_CLASS_INFO(CIncludeDoc, CTextDoc)

namespace {

// Extends a Pascal string in place, so `to` must already hold a valid length byte. What goes
// beyond 255 characters is cut off: with 250 there and 10 to add, 5 are copied.
void Append(Str255 to, const unsigned char* bytes, size_t length) {
    const size_t n = std::min<size_t>(255 - to[0], length);
    std::memcpy(to + 1 + to[0], bytes, n);
    to[0] = static_cast<unsigned char>(to[0] + n);
}

// The run commands make no sense while an include file is edited.
constexpr int32_t kRunCommands[] = {6000, 6001, 6002};
constexpr int32_t kIncludeCommands[] = {1512, 1514, 1517, cmdNewInclude, cmdOpenInclude, cmdDeleteInclude, 1523};

}  // namespace

bool IsScrambledIncludeName(ConstStr255Param name) {
    // Characters count from 1, so in "lib.hc" (length 6) the dot is at 4, h at 5 and c at 6. A
    // shorter name would make the index of the dot reach the length byte or below it.
    if (name[0] < 3) return false;
    return name[name[0] - 2] == '.' && std::tolower(name[name[0] - 1]) == 'h' &&
           std::tolower(name[name[0]]) == 'c';
}

void CIncludeDoc::IIncludeDoc(CDirectorOwner* aSupervisor) {
    ITextDoc(aSupervisor);
}

int16_t CIncludeDoc::FileTypeFor(ConstStr255Param name) {
    return IsScrambledIncludeName(name) ? kScrambledIncludeFile : kIncludeFile;
}

// Goes by docName, which must be set before the text is read.
void CIncludeDoc::DecodeText(Handle text) {
    if (IsScrambledIncludeName(docName)) vorl::DecodeInclData(text);
}

void CIncludeDoc::EncodeText(Handle text) {
    if (IsScrambledIncludeName(docName)) vorl::EncodeInclData(text);
}

CView* CIncludeDoc::ScriptWindow() { return window; }

void CIncludeDoc::MakeTextPane(const Rect& content) {
    auto* pane = new CIncludePane;
    pane->IIncludePane(this, content.left, content.top, static_cast<int16_t>(content.right - content.left + 1),
                       static_cast<int16_t>(content.bottom - content.top + 1));
    textPane = pane;
}

int32_t CIncludeDoc::LinesPerPage(int16_t pageHeight) {
    // textPane has a more general type, so its class is checked before the cast.
    return member(textPane, CIncludePane) ? static_cast<CIncludePane*>(textPane)->LinesPerPage(pageHeight)
                                          : CTextDoc::LinesPerPage(pageHeight);
}

Boolean CIncludeDoc::DoSave() {
    const Boolean saved = CTextDoc::DoSave();
    // Sent after the base class has written the file, so whoever takes up the name finds the new
    // text on the disk. A save that did not succeed is not passed on.
    if (saved && file != nullptr) TheIncludeWindows().IncludeSaved(docName);
    return saved;
}

void CIncludeDoc::NewFile() {
    // The window comes first, since SetName puts the title on it.
    BuildWindow();
    Str255 name;
    GetIndString(name, kNewNameList, kNewIncludeNameItem);
    // The count is raised before use and gives names such as "Include-3.h".
    const std::string tail = "-" + std::to_string(++gDocCount) + ".h";
    Append(name, reinterpret_cast<const unsigned char*>(tail.data()), tail.size());
    SetName(name);
}

void CIncludeDoc::SetName(ConstStr255Param name) {
    CopyPString(name, docName);
    Str255 title;
    GetIndString(title, kTextTitleList, kIncludeTitleItem);
    // The title is the resource text with the name in quotes, such as: Include file "lib.hc".
    static const unsigned char kQuote[] = {'"'};
    Append(title, kQuote, 1);
    Append(title, name + 1, name[0]);
    Append(title, kQuote, 1);
    if (window != nullptr) window->SetTitle(title);
    if (itsHeader != nullptr) itsHeader->SetTextPtr(title + 1, title[0]);
    CopyPString(name, footerText);
    Append(footerText, kFooterSeparator + 1, kFooterSeparator[0]);
    updateFooter();
}

void CIncludeDoc::OpenFileName(ConstStr255Param name, int16_t vRefNum, int32_t dirID) {
    NewFile();
    // The name first: it says whether the file is scrambled.
    CopyPString(name, docName);
    auto* f = new CKorvanFile;
    f->IKorvanFile(FileTypeFor(name));
    f->SpecifyHFS(name, vRefNum, dirID);
    file = f;
    Boolean readOnly = false;
    // For opWrErr the file is dropped and the failure travels on to the caller. Any other failure
    // stops here and is only noted, so that the alert and the second Open run outside the handler.
    TRY {
        f->Open(fsRdWrPerm);
    } CATCH {
        // Held for writing by another window: that is the caller's to report.
        if (gLastError == opWrErr) __ForgetObject(file);
        else readOnly = true, NO_PROPAGATE;
    } ENDTRY
    if (readOnly) {
        if (gDesktop != nullptr) gDesktop->UpdateWindows();
        PositionDialog('ALRT', kIncludeReadOnlyAlert);
        NoteAlert(kIncludeReadOnlyAlert, nullptr);
        if (gDesktop != nullptr) gDesktop->UpdateWindows();
        // Outside the TRY, so if reading is refused as well the failure goes to the caller.
        f->Open(fsRdPerm);
    }
    ReadIntoPane();
    SetName(name);
    // The text is in the pane by now, so the file opened for reading is let go. f must not be used
    // after this.
    if (readOnly) __ForgetObject(file);
    if (window != nullptr) window->Select();
    ShowTextStart();
    gopher = textPane;
}

void CIncludeDoc::PickFileName(SFReply* macSFReply) {
    // The dialog starts in the Extensions folder; the folder it ended in is forgotten.
    const int32_t savedDir = LMGetCurDirStore();
    const int16_t savedDisk = LMGetSFSaveDisk();
    // With no Extensions folder known (0), the dialog starts where it was last.
    if (extensionsFolderDirID != 0) LMSetCurDirStore(extensionsFolderDirID);
    CTextDoc::PickFileName(macSFReply);
    LMSetCurDirStore(savedDir);
    LMSetSFSaveDisk(savedDisk);
}

void CIncludeDoc::UpdateMenus() {
    CTextDoc::UpdateMenus();
    const std::pair<int32_t, int16_t> items[] = {
        {cmdSave, kIncludeSaveItem}, {cmdSaveAs, kIncludeSaveAsItem}, {cmdRevert, kIncludeRevertItem}};
    for (const auto& [command, item] : items) {
        Str255 text;
        GetIndString(text, kTextTitleList, item);
        // An empty string leaves the command with the text it had.
        if (text[0] > 0) gBartender->SetCmdText(command, text);
    }
    // Comes after the base class's update, which could otherwise enable these commands again.
    for (int32_t command : kRunCommands) gBartender->DisableCmd(command);
}

Boolean CloseSaveOpenIncludes(CDirectorOwner* owner) {
    if (owner == nullptr) owner = gApplication;
    if (owner == nullptr || owner->directors == nullptr) return false;
    // The windows are collected first because closing one changes the list of directors, which
    // would upset a loop over its indexes.
    std::vector<CIncludeDoc*> includes;
    for (int32_t i = 1; i <= owner->directors->GetNumItems(); ++i)
        if (CObject* d = owner->directors->NthItem(i); member(d, CIncludeDoc))
            includes.push_back(static_cast<CIncludeDoc*>(d));
    for (CIncludeDoc* doc : includes) {
        if (doc->dirty) {
            TRY {
                doc->DoSave();
            } CATCH {
                NO_PROPAGATE;   // reported by the save; the window closes all the same
            } ENDTRY
        }
    }
    for (CIncludeDoc* doc : includes) {
        // Cleared even if the save failed, so that Close finds no changes to ask about.
        doc->dirty = false;
        doc->Close(false);
    }
    return false;
}
