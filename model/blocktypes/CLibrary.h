// model/blocktypes/CLibrary.h
#pragma once
// An open block library as the block types see it: its file, its flags and its block
// list. Opening, closing, its window and menus belong to the libraries handler.
#include "framework/core/CObject.h"

class CList;
class CVocab;

class CLibrary : public CObject {
    DECLARE_CLASS_INFO(CLibrary)
public:
    // A library over the open resource file `refNum`, named `fileName`.
    virtual void ILibrary(ConstStr255Param fileName, int16_t refNum);
    void Dispose() override;   // disposes its block types; the file stays open

    // One block type per 'PARM' of the file; alert 192 once when any needs recompiling.
    virtual void ReadLibrary();
    // Takes a renamed block type out of the block list and enters it again.
    virtual void ReenterVocab(CVocab* vocab);
    // The first block type named `name` (case ignored) of header kind `kind` (-1 any).
    virtual Boolean FindModName(ConstStr255Param name, CVocab** vocab, int16_t kind);

    Str63 fileName;
    int16_t refNum;
    int16_t menuNumber;
    Boolean selected;
    Boolean inUse;
    Boolean debugNoticeShown;   // the debug-messages notice was shown since opening
    CObject* itsDoc;            // the library window, when one is open
    CList* blockList;           // CVocab, in the library's order
};
