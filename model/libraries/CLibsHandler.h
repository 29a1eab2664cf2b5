// model/libraries/CLibsHandler.h
#pragma once
// The libraries handler: opens library files as CLibrary objects in gLibs (alphabetical
// by file name, at most 30), makes new libraries, tells which libraries are in use,
// copies block types into libraries, and keeps this user's records in the shared-library
// registry "libshare.dat" beside each open library.
#include "framework/core/CObject.h"
#include "shell/PreferenceGlobals.h"

class CLibrary;
class CList;
class CVocab;
class CWorkSht;

// Where a library lies: the entry of a model's library list ('LIBS'). A volume reference
// of 0 marks an empty entry.
struct fileGet {
    int16_t vRefNum;
    Str255 volName;
    int32_t dirID;
    Str255 fileName;
};

constexpr int16_t kFirstLibraryMenu = 20;
constexpr int16_t kLastLibraryMenu = 49;
constexpr int32_t kMaxLibraryNameLength = 31;

// What the handler asks of the user is in LibraryDialogs.h, and what it asks of the open
// model documents in model/worksheet/ModelDocuments.h.

// The preferences the handler reads.
// gAutoSearch and gLibPath are in shell/PreferenceGlobals.h.
extern int16_t gLibsFolderVRefNum;   // the libraries folder beside the program
extern int32_t libsFolderDirID;      // 0 when there is none
// The program's own short version string ('vers' 1 of the program).
extern Str255 gProgramShortVersion;
// The program's whole version text ("5.0.4"), for block code.
extern Str255 gProgramVersion;
// The program's folder; both 0 while it is not known.
extern int16_t gAppVRefNum;
extern int32_t gAppDirID;
// The host's Windows family: 1 Win32s (short file names only), 2 the Windows 95 family,
// 5 and 6 the NT family. This host reaches every file by its full name, as NT does.
constexpr uint8_t kWin32s = 1;
constexpr uint8_t kWindowsNT = 5;
extern uint8_t gWindowsVersion;
// Where the last library was found or chosen.
extern int16_t libVRefNum;
extern int32_t libDirID;
extern Str255 libVolName;

class CLibsHandler : public CObject {
    DECLARE_CLASS_INFO(CLibsHandler)
public:
    virtual void ILibsHandler();
    virtual void CloseAllVocabDocs();
    virtual CLibrary* NewLibrary();
    // Opens the library that `where` names (null: the user picks one). `blockName` is
    // given when a block needs a library; `flag` by the same caller. Without
    // `allowDialog` the user is never asked.
    virtual CLibrary* OpenLibrary(fileGet* where, ConstStr255Param blockName, int16_t* flag,
                                  Boolean allowDialog);
    // -1 on failure.
    virtual int16_t LibHOpenResFile(int16_t vRefNum, int32_t dirID, Str255 fileName, SInt8 permission);
    virtual Boolean CopyVocabs(CList* vocabs, CLibrary* library);
    // Marks the libraries that the worksheet (null: every open model) uses; with `list`
    // fills its 30 entries; with `makeList` answers a new list of the used libraries.
    virtual CList* GetUsedLibsList(CWorkSht* worksheet, Boolean selectedOnly, fileGet* list,
                                   Boolean makeList, Boolean countOpenStructures);

    // The shared-library registry. A user's record names the process that wrote it; a
    // record of a process of this machine that has ended counts as gone at once.
    // IsLibraryShared leaves in `sharedNote` what the user is told beyond error 206 when
    // the other user's record cannot be checked (another machine's): when it stops counting.
    virtual Boolean IsLibraryShared(CLibrary* library);
    virtual int16_t UpdateSharedLibraries();
    virtual void RemoveSharedLibrary(CLibrary* library);
    virtual void SetShareLibData(CLibrary* library, ConstStr255Param stamp);
    virtual int16_t ReadShareLibFile(int16_t vRefNum, int32_t dirID, Boolean fromChore);
    virtual int16_t WriteShareLibFile(int16_t vRefNum, int32_t dirID);
    virtual int32_t GetUser(int32_t position, int32_t size);
    virtual int32_t GetMinutes(int32_t position, int32_t size);
    virtual void GetLibraryName(int32_t position, int32_t size, Str255 name);
    virtual int32_t NextUserRecord(int32_t position, int32_t size);
    virtual int32_t DeleteUserRecord(int32_t position, int32_t size);

    // The close-libraries command's work: closes every selected library that nothing
    // uses and names each used one with error 83. Answers the number closed.
    virtual int32_t CloseSelectedLibs();

    // The registry file now read: its place, and its whole contents.
    int16_t shareVRefNum;
    int32_t shareDirID;
    Handle shareData;
    Str255 sharedNote;

private:
    void DropShareData();
};

extern CLibsHandler* gLibsHandler;
extern CLibrary* gOpenedLib;

// An open library that `fileName` denotes: by name alone when `where` is given, else by
// name, volume name and directory id.
CLibrary* FindOpenLibrary(const fileGet* where, ConstStr255Param fileName, ConstStr255Param volName,
                          int32_t dirID);
// The standard libraries by name (string lists 1100 to 1105 of the program's resources;
// names compare with case and diacritical marks ignored).
// True when `name` is the Windows name of a standard library.
Boolean OneOfOurs(ConstStr255Param name);
// True when `name` is an old name, in either form, of a renamed standard library;
// `newName` then receives the name that replaced it.
Boolean OneOfOurOldOnes(ConstStr255Param name, Str255 newName);
// Replaces the Macintosh name of a standard library with its Windows name; true when it
// was one.
Boolean LibraryNameConvert(Str255 name);
// Looks for the library file `name` in the folder tree below (vRefNum, *dirID), then in
// the tree below the program's folder. Answers the volume where a library of that name
// was found, with *dirID its folder, or 0 (also when the user stops the search).
int16_t myLibSearch(ConstStr255Param name, ConstStr255Param volName, int32_t* dirID, int16_t vRefNum);

// Compares two short version strings as numbers, part by part ("10.0" is newer than
// "5.0.4"); text after a part's digits ("b2") compares after the number. <0, 0, >0.
int CompareVersions(ConstStr255Param a, ConstStr255Param b);

// Whether a library may be changed: 0 yes; 1 no, after error 76 (file locked or no
// registry beside it) or 206 (another user has it open). A null library gives 1.
int16_t lockedResFile(CLibrary* library);
// Copies every resource of `vocab` into `library` under `name` and enters the new block
// type in its block list; null when there was no room.
CVocab* CopyVocabToLib(CVocab* vocab, ConstStr255Param name, CLibrary* library);
void copyRes(ResType type, Handle source, ConstStr255Param name);
int32_t putResource(Boolean doIt, Handle h, ResType type, ConstStr255Param name);
void chuckResource(Boolean remove, Handle h);

// The current minute of the hour as the registry stamps it; replaceable for tests.
extern int16_t (*gRegistryMinute)();
// The program's user number and its text are preferences (shell/PreferenceGlobals.h).
