// model/libraries/LibraryBlockTypes.h
#pragma once
// What a library window does to its library's block types, apart from showing them:
// the selection kept in the block types, duplicating, deleting, renaming, taking block
// types dragged from another library, which block types a compile of the library takes,
// and the texts of the window's status line and rows.
#include "toolbox/MacTypes.h"

class CLibrary;
class CList;
class CObject;
class CVocab;

// Names longer than this lose six characters before " Copy" is added.
constexpr int32_t kLongestNameToCopy = 25;
// Messages and alerts of the library window's work.
constexpr int16_t kDuplicateProgressMessage = 79;   // 'STR#' 500
constexpr int16_t kDeleteBlocksAlert = 505;
constexpr int16_t kReplaceBlocksAlert = 506;
constexpr int16_t kErrBlockInUseNotDeleted = 19;
constexpr int16_t kErrBlockInUseNotReplaced = 58;
constexpr int16_t kErrBlockInUseNotRenamed = 105;
constexpr int16_t kErrCopyNameShortened = 121;

// The library windows' shared state of dragging and compiling.
extern CObject* gSourceLibDoc;      // the library window whose block types are dragged
extern Boolean gMovedVocabs;        // a window took the dragged block types
extern Boolean gPlacingBlocks;      // dragged block types are being placed on a worksheet
extern CObject* gContinueCompile;   // the library window whose compile stopped on a failure
extern int16_t gDebugStatusCompile; // the compile mode to go on with
extern Boolean gStopAllCompiles;    // the user declined to go on compiling

// Compile modes of a library's compile.
enum CompileMode : int16_t {
    kCompileAsTheyAre = 0,      // every selected code block type with source
    kCompileWithoutDebug = 1,   // those of them that carry debugger code, compiled without
    kCompileWithDebug = 2,      // those of them that carry none, compiled with it
};
// Whether a compile in `mode` takes `vocab`: a selected code block type with 'VORL' source
// whose debugger code is as the mode asks.
Boolean CompileTakes(CVocab* vocab, int16_t mode);

// A new list of the library's selected block types, in list order; the caller disposes of
// the list but not of its items.
CList* MakeSelectedList(CLibrary* library);
void UnselectAllVocabs(CLibrary* library);
// The library's `n`-th block type (from 1), or null.
CVocab* NthVocab(CLibrary* library, int32_t n);

// The name the copy of a block type named `name` takes in `library`: the name, shortened
// when longer than 25 characters (`shortened` set), then " Copy", then, while the library
// has a block type of that name, the digits 1 to 9 at its end. False when all ten names
// are taken.
Boolean DuplicateName(ConstStr255Param name, CLibrary* library, Str255 copyName, Boolean* shortened);
// Copies every selected block type into its own library under the next free copy name
// and selects the copies (error 121 for a name that had to be shortened). Answers the
// number of copies.
int32_t DuplicateVocabs(CLibrary* library);
// Asks (alert 505), then deletes every selected block type that no open model or
// structure window uses; error 19 names each one in use. Answers the number deleted.
int32_t DeleteVocabs(CLibrary* library);
// Copies the selected block types of `from` into `into` (a drop from another library
// window): alert 506 before replacing namesakes, error 58 when a namesake is in use.
// True when the block types were copied.
Boolean TakeVocabs(CLibrary* from, CLibrary* into);
// The first selected block type that may be renamed: null when the library is locked,
// none is selected, or it is in use (error 105).
CVocab* VocabToRename(CLibrary* library);
// Renames `vocab` and writes its library back.
void RenameBlockType(CVocab* vocab, ConstStr255Param newName);

// The status line of a library window: version, size in kilobytes, modification date.
void LibraryStatusLine(CLibrary* library, Str255 line);
// The library's version for the status line: its 'vers' 1, else derived from its type.
void LibraryVersionText(CLibrary* library, Str255 text);
// The date line of a block type's row: its modification date and, for a compiled code
// block type, its compile date and the machines it was compiled for.
void BlockDateLine(CVocab* vocab, Str255 line);
// The header's machine flags as the row shows them: " Win", then " PPC" and " 68k",
// each after the first preceded by ",".
void MachineNames(uint8_t machineFlags, Str255 text);
