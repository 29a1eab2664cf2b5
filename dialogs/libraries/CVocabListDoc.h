// dialogs/libraries/CVocabListDoc.h
#pragma once
// The window of one open library: the list of its block types under a status line with
// the library's version, size and date. The block author duplicates, renames and deletes
// block types here, opens the library's version dialog, and drags block types onto
// worksheets or into other library windows. A library has at most one such window.
//
//     ExpandLibrary(library);   // opens the window on first use, then brings it forward
#include "shell/printing/CDocHdFt.h"

class CBorder;
class CLibrary;
class CList;
class CScrollPane;
class CStaticText;
class CVocabSelector;

constexpr int16_t kLibraryWindowID = 202;
constexpr int16_t kLibraryWindowMinWidth = 40;
constexpr int16_t kStatusLineHeight = 15;
constexpr int16_t kErrClosingWhileCompiling = 243;

// The library window's commands.
enum : int32_t {
    kCmdLibPageSetup = 8, kCmdLibPrint = 9, kCmdLibDelete = 21, kCmdLibSelectAll = 23,
    kCmdLibRename = 1509, kCmdLibRenameToo = 2509, kCmdLibDuplicate = 2013, kCmdLibOpen = 2047,
    kCmdLibOpenToo = 3047, kCmdLibVersion = 2064, kCmdLibTakeDrop = 21000,
};

class CVocabListDoc : public CDocHdFt {
    DECLARE_CLASS_INFO(CVocabListDoc)
public:
    virtual void IVocabListDoc(CLibrary* aLibrary, CDirectorOwner* aSupervisor);
    virtual void SetCompileFlag(Boolean flag);
    virtual void UpdateVocabListDoc();
    // Compiles the library's selected code block types from their stored source: mode 0
    // as they are, 1 those with debugging code without it, 2 the others with it (asking
    // first with alert 155 when `ask` and no compile is pending). Each block type taken
    // is unselected, so that a compile resumed later goes on with the rest. True when it
    // stopped on an error: the window is then left in gContinueCompile and the compiler
    // chore asks, at the next idle turn, whether to go on.
    virtual Boolean CompileLibrary(Boolean ask, int32_t mode);
    virtual void DeleteSelectedVocabs();
    virtual void DuplicateSelectedVocabs();
    // A new list of `library`'s selected block types; the caller disposes of the list only.
    virtual CList* MakeSelectedList(CLibrary* library);
    // Renames the selected block type through the save-block dialog.
    virtual void GetInfo();

    void Dispose() override;
    void DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) override;
    void DoCommand(int32_t theCommand) override;
    void UpdateMenus() override;
    Boolean Close(Boolean quitting) override;
    void Activate() override;
    void Deactivate() override;
    // Printing: the window has a printer of its own; a page shows the page header, the
    // status line and the rows that fit whole below it.
    void MakePrinter() override;
    void AboutToPrint(int16_t* firstPage, int16_t* lastPage) override;
    void Paginate() override;
    void PrintRestOfPage(int16_t pageNum) override;
    void DonePrinting() override;

    CLibrary* itsLibrary;
    CVocabSelector* itsSelector;
    CScrollPane* itsScrollPane;
    CBorder* itsBorder;
    CStaticText* itsStatusText;
    Boolean compileFlag;

private:
    // The printed header "Library NAME" and footer "NAME - ".
    void SetPrintHeader();
    // The Print command's text while the window is in front.
    void UpdatePrintItem();
};

// Opens, when the library is selected, its window (on first use) and brings it forward.
void ExpandLibrary(CLibrary* library);
// The library windows as the libraries see them, and as the wheel scrolls them.
void InstallLibraryWindows();
void RemoveLibraryWindows();
