// model/libraries/CLibrary.h
#pragma once
// One open block library: its resource file and place on disk, its block list (one
// CVocab per 'PARM', sorted by name with case and marks ignored), its menu id and item,
// and its window while one is open. The libraries handler opens and closes libraries.
#include "framework/core/CObject.h"

class CList;
class CVocab;

// The program's creator code, which library files carry.
constexpr OSType kKorvanCreator = 'DORO';

// File types of libraries.
constexpr OSType kLibraryType = 'KV2L';      // current format; new libraries
constexpr OSType kOldLibraryType = 'KVTL';
constexpr OSType kOtherLibraryType = 'AD09';
constexpr OSType kRunTimeLibraryType = 'KVRL';

// A library file that reaches this size (with a margin of 50,000 bytes) is near the limit.
constexpr int32_t kLibrarySizeLimit = 15000000;

class CLibrary : public CObject {
    DECLARE_CLASS_INFO(CLibrary)
public:
    // `fileName` is kept in upper case. `finderInfo` may be null.
    virtual void ILibrary(ConstStr255Param fileName, int16_t vRefNum, int32_t dirID,
                          ConstStr255Param volName, int16_t refNum, int16_t menuID,
                          const void* finderInfo);
    // A library over an open resource file, with no place on disk recorded.
    void ILibrary(ConstStr255Param fileName, int16_t refNum);
    // Closes its window and resource file and takes this user's record of it out of the
    // shared-library registry.
    void Dispose() override;

    virtual void UpdateItsDoc();
    // Rebuilds the block list from the file; false when memory ran short or a 'PARM'
    // could not be fetched. Alert 192 once when any block type needs recompiling.
    virtual Boolean ReadLibrary();
    // Rebuilds the library's menu from the block list: item 1 opens the library's window,
    // a separator, then the block types ("> " before hierarchical ones, three blanks before
    // the others), grouped in submenus by block type when the preferences say so.
    virtual void MakeHierMenu();
    // Writes the file back; true when it has grown near the size limit (error 198 when
    // `warn`). A failed write raises a failure and leaves the file as it was.
    virtual Boolean UpdateLibraryFile(Boolean warn);
    // 0 old, 2 or 3 current.
    virtual uint8_t CheckVersion();
    // Asks (alert 511) before an old library is changed; false when the user declines.
    virtual Boolean CheckVersionPrompt();
    virtual void RemoveFromModList(CVocab* vocab);
    // Enters `vocab` in name order, replacing (not disposing) an entry of the same name.
    virtual void AddToModList(CVocab* vocab);
    // The first block type named `name` (case and marks ignored) of header kind `kind`
    // (negative: any); null and false when there is none.
    virtual Boolean FindModName(ConstStr255Param name, CVocab** vocab, int16_t kind);
    // True when any block type of `vocabs` has a namesake here.
    virtual Boolean FindModNames(CList* vocabs, int16_t kind);
    virtual Boolean HasDebuggingBlocks();
    // Takes a renamed block type out of the block list and enters it again.
    virtual void ReenterVocab(CVocab* vocab);

    Boolean selected;
    CObject* itsDoc;            // the library window, when one is open
    int16_t vRefNum;
    Str255 volName;
    int32_t dirID;
    Str255 fileName;            // upper case
    int16_t refNum;
    int16_t inUse;              // set by the used-library scan
    int16_t menuNumber;         // menu id, 20 to 49
    int16_t menuItem;           // item in the Library menu: position in gLibs + 5
    Handle menu;
    CList* blockList;           // CVocab, in name order
    Boolean debugNoticeShown;   // the one-time block warning was shown
};

// Upper case of ASCII letters a to z; nothing else changes.
void UpperCaseName(Str255 name);
