// model/blocktypes/CVocab.h
#pragma once
// A block type of a library: its header copy, the handles of its resources (located at
// open, loaded on first use) and the load count of its compiled code.
#include "framework/core/CObject.h"

class CLibrary;
class CList;

// The 14 resources of a block type, in the order the block type keeps their handles.
enum VocabRes : int16_t {
    kVocabPICT, kVocabMCOD, kVocabMOBJ, kVocabHELP, kVocabStyl, kVocabVORL, kVocabCLST,
    kVocabDITL, kVocabMSTA, kVocabPARM, kVocabWKST, kVocabMSTT, kVocabMCO2, kVocabDBUG,
    kVocabResCount
};
extern const ResType kVocabResTypes[kVocabResCount];

class CVocab : public CObject {
    DECLARE_CLASS_INFO(CVocab)
public:
    // `name` receives "*BAD* " before it when a resource of the block type failed. The
    // library's resource file is the current one. False: no block type (no 'PARM').
    virtual Boolean IVocab(StringPtr name, CLibrary* library, int16_t* badFlag,
                           int16_t* recompileFlag);
    void Dispose() override;
    CObject* Copy() override;

    virtual void CreatePARMHandle();
    virtual void CloseDocs();
    virtual int32_t SizeOfVocab();
    virtual void RemoveResources();
    virtual void RenameVocab(ConstStr255Param newName);
    virtual void MCODUnload(Boolean force);
    // 0 loaded, 1 never compiled, 2 not enough memory.
    virtual int16_t MCODLoad(int32_t unused);
    virtual void GetTabString(int16_t index, Str255 text);
    virtual void GetBlockTypeString(Str255 text, Boolean* star);
    virtual uint8_t GetNumTabs();
    virtual void VariableNameToTabName(ConstStr255Param messageName, Str255 tabName);
    virtual int16_t GetTabNumFromTabName(ConstStr255Param tabName);

    // Header fields read through the header copy; 0 when there is none.
    uint8_t BlockKind() const;
    int16_t HeaderVersion() const;
    int16_t NumConnectors() const;    // never more records than the header holds
    int16_t MessageBase() const;      // the system-message count
    int16_t ConMsgBase() const;
    Handle Res(VocabRes which) const { return res[which]; }

    CLibrary* itsLibrary;
    int16_t selectedFlag;
    int16_t usedFlag;
    int32_t loadCount;
    // Changes at every load and release of the code, unique among all block types, so
    // that what is worked out from loaded code can tell when the code may have changed.
    uint32_t codeLoad;
    CObject* itsStructureDoc;
    Str31 vocabName;
    Handle iconPicture;
    Handle iconRegion;
    Handle res[kVocabResCount];
    Handle blockHeader;

private:
    bool MakeHeaderSound();
    int32_t StringsStart() const;   // offset of string 0, or -1 when there are none
};

// Sum of SizeOfVocab over a list of block types.
int32_t SizeOfVocabList(CList* vocabs);

// The Resource Manager's verdict on a resource just fetched: the handle, or null. A
// failure other than an optional resource's absence shows one alert per block type
// (while the bad flag is clear) and sets the bad flag. `loadingWasOff` restores
// loading off after the alert.
Handle libResCheck(Handle resource, ConstStr255Param libraryName, ConstStr255Param blockName,
                   Boolean optional, int16_t* badFlag, Boolean loadingWasOff = true);
// Reports a damaged resource the same way, with error number inputOutOfBounds.
void libResDamaged(ConstStr255Param libraryName, ConstStr255Param blockName, int16_t* badFlag);

// An independent copy of a resource's data, or null.
Handle CopyResToHandle(Handle resource);
