// model/hblocks/CHBlock.h
#pragma once
// A hierarchical block: a block whose contents are a worksheet of its own. It carries a
// private copy of its block type; each of its connectors is joined to the net of the
// connector text inside that names it, so both sides share one value slot; every message
// it receives goes to every block of its contents, in their simulation order.
#include <functional>
#include <vector>

#include "model/blocks/CBlock.h"
#include "model/worksheet/WorkShtRecord.h"

class CHBlock : public CBlock {
    DECLARE_CLASS_INFO(CHBlock)
public:
    // Type and contents null: a block about to be read or pasted. Type alone: a new block
    // from a library type, built from its stored worksheet. Contents given: a block made
    // from a selection.
    virtual void IHBlock(CVocab* type, CWorkSht* ws, Point where, CWorkSht* contents);
    void Dispose() override;
    CObject* Copy() override { return nullptr; }
    void GetTypeName(Str255 name) override;
    Boolean GotClick(Point, int16_t, int32_t) override { return false; }
    // Opens the contents in a window of their own (or brings it to the front), then
    // tells the inner blocks (not while the model prints); a block that answers closes
    // the window again.
    void DoubleClick(Point pt, int16_t modifiers, int32_t when, Boolean force) override;
    // The documents of the blocks inside first, then the block's own: its window, its
    // private type's structure window, its dialog.
    void CloseDocs(CVocab* type) override;
    // The block with its contents, its private type's image and resources.
    int32_t GetSize(Boolean withIcon) override;
    // Closes the window of the contents, then the block's own dialog.
    void CloseDialogBox() override;
    void RelinkAllNodes() override {}

    // Contents.
    virtual void RebuildWKST(Handle image, Boolean update);
    virtual void DisposeWorkSht();
    virtual void MakeConTextList();
    virtual void CopyPaneIndexes(CWorkSht* old);
    // Rebuilds the contents from a stored image, keeping the wires outside (HBlockUpdate.cpp).
    virtual void UpdateFromWKST(Handle image);
    // Takes in a changed block type of the same name; the initiator keeps its contents.
    void UpdateFromVocab(CVocab* type, CWorkShtObj* initiator) override;
    // Opens the private type's structure window; true when it stays open.
    Boolean OpenStructure() override;
    int32_t GetCorrectPaneIndex(int32_t oldNumber) override;
    CWorkSht* Inner() const { return reinterpret_cast<CWorkSht*>(hWorkSht); }
    CWorkShtObj* ConTextOf(int16_t con) const;
    // A worksheet sharing the stores of `outer`, with this block as its parent.
    CWorkSht* NewInnerWorkSht(CWorkSht* outer);

    // Connectors.
    CNetList* LinkHConnectorNode(int16_t con) override;
    void LinkHConnectorNodes(int16_t con) override;
    void ReceiveConnectorMsg(int16_t mode, int16_t con) override;
    Boolean LinkModVocab() override;
    void FlagUsed() override;

    // Messages and run phases, passed to the contents.
    int16_t LoadMod(int16_t message) override;
    void UnloadMod(Boolean all) override;
    void CleanMod() override;
    Boolean CallMod(int16_t message, Boolean inRun, Boolean checkLimit) override;
    void DoStepSizeMsg(double step, double* result) override;
    void DoResumeSim() override;
    Boolean CalcSimOrder() override;
    void CalcGlobalSimIndexes() override;
    void SetNodeValues(Boolean setAll, double value, Boolean setConnected, double connected) override;
    Boolean GetReportOn() override;
    void SetReportOn(Boolean on) override;
    Boolean GetTraceOn() override;
    void SetTraceOn(Boolean on) override;
    Boolean DoOwnBlock(CWorkShtObj* obj) override;
    void HidePanes() override;
    void ShowPanes() override;
    void RestoreHClones(CHBlock* updated) override;
    Boolean OpenDebuggingWindow() override;

    // The record (HBlockRecord.cpp): the block record under 'HBLK', the private type
    // ('VOCB' and its resources), then the contents' whole worksheet section.
    void WriteKorvanTypeHandle(CKorvanFile* file) override;
    void WriteKorvanDataFile(CKorvanFile* file, CResFile* resFile, Boolean selectedOnly) override;
    void ReadKorvanDataFile(CWorkSht* ws, CKorvanFile* file, CResFile* resFile) override;
    void LinkNodes(CKorvanFile* file) override;
    // The clipboard form, in this machine's order: the block's items under 'HBLK', the
    // private type, then the whole contents.
    void CopyTypeHandle(Boolean) override;
    void CopyCmd(Boolean selectedOnly) override;
    void PasteCmd(CWorkSht* ws, Boolean keepIndexes) override;
    Boolean RefusedInWorkSht(CWorkSht* ws) override;
    // Converts the seven kinds kept in Macintosh order: toward this machine or away.
    virtual void ByteSwapResources(Boolean toNative);

    CVocab* libraryType = nullptr;   // the library's type of the same name, or null
    int16_t codeLoads = 0;

private:
    // From the file, or from the private scrap when `file` is null.
    void ReadPrivateType(CKorvanFile* file);
    void PrivateTypeImage(uint8_t* image) const;
    void ForEachStoredResource(const std::function<void(int, Handle)>& put) const;
    std::vector<CWorkShtObj*> conTexts_;
};

// The window of a block's contents, made by the model window; the block keeps it in
// itsWindow. Without one installed a double click opens nothing.
struct HBlockWindows {
    CObject* (*open)(CHBlock* block) = nullptr;
    void (*close)(CObject* window) = nullptr;
    void (*select)(CObject* window) = nullptr;
    // The structure window of the block's private type: made (failing as it fails; the
    // private type records it), disposed, and brought forward with its worksheet pane
    // taking the keyboard.
    CObject* (*openStructure)(CHBlock* block) = nullptr;
    void (*closeStructure)(CObject* doc) = nullptr;
    void (*showStructure)(CObject* doc) = nullptr;
};
extern HBlockWindows gHBlockWindows;

// Placing from a library type and making blocks for 'HBLK' records; installed by the
// model file reader and the program.
CWorkShtObj* PlaceHBlock(CVocab* type, CWorkSht* ws, Point where);
void InstallHBlocks();
