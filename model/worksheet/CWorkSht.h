// model/worksheet/CWorkSht.h
#pragma once
// The worksheet: everything placed in a model or inside a hierarchical block, the nets
// between them and, at top level, the stores the whole model shares (connector values,
// their in-use map, the global block array, the block call stack).
#include "framework/core/CObject.h"
#include "framework/text/TextBoxWorksheet.h"
#include "model/worksheet/NetRec2.h"

struct LongPt;
class CDotBlock;
class CDrawList;
class CTextBlock;
class CFastStack;
class CHBlock;
class CKorvanFile;
class CResFile;
class CKorvanArray;
class CList;
class CNetList;
class CVocab;
class CWorkShtObj;
class CWorkShtDoc;
class CWorkShtPane;
class FreeValueSlots;
class CTextEdBox;

// The in-use map of value slots: capacity, last slot handed out, one flag per slot.
constexpr int32_t kNodeTrackCapacity = 0;
constexpr int32_t kNodeTrackLast = 4;
constexpr int32_t kNodeTrackFlags = 8;
constexpr int32_t kValueSlotStep = 10000;
// The value store is reserved at this many slots once, so that it never moves while
// block code holds addresses into it; the in-use map counts the slots in use.
constexpr int32_t kValueStoreReserve = 500000;
constexpr int16_t kWorkShtVersion = 2805;
constexpr int32_t kDisplayRecordSize = 20;
constexpr int32_t kBlockCallStackSize = 2000;
// Attributes of connections made without a model document: visible, 1 pixel, colour 0.
constexpr NetAttributes kPlainConnection = netattr::kVisible | (1u << netattr::kWidthShift);

class CWorkSht : public CObject, public TextBoxWorksheet {
    DECLARE_CLASS_INFO(CWorkSht)
public:
    // A null value store makes a top-level worksheet with stores of its own; otherwise
    // the three stores are the top level's.
    virtual void IWorkSht(CWorkShtDoc* modelDoc, CWorkShtDoc* windowDoc, Handle valueStore,
                          Handle nodeTrack, CKorvanArray* globalBlocks);
    void Dispose() override;
    virtual void DisposeBitPics();
    virtual void DoDocClosing();
    virtual void DoDocOpening(CWorkShtDoc* doc, CWorkShtPane* pane);
    virtual void SetName(ConstStr255Param name);
    virtual void GetName(Str255 name);
    virtual CNetList* FindNetsBetweenBlocks(int32_t blockA, uint8_t conA, int32_t blockB,
                                            uint8_t conB, CWorkSht** worksheet);
    virtual int32_t GetNewNode(char inOut, char conType, CNetList** net, int32_t storage);
    virtual void ReleaseNode(int32_t node);
    virtual int32_t GetNewStorageNode();
    virtual void ReleaseStorageNode(int32_t slot);
    virtual void RelinkAllBlockNodes();
    virtual CNetList* FindNetList(const NetRec2* wire, int32_t* index);
    virtual Boolean IsWireSelected(const NetRec2* wire);
    virtual void SelectWire(const NetRec2* wire);
    virtual void UnselectWire(const NetRec2* wire);
    virtual void UnselectWires();
    virtual void DrawNetList(const Rect* clip, CNetList* net, int16_t mode, Boolean unscaled);
    virtual void DrawSelectedNetList();
    virtual void DrawWire(const Rect* clip, const NetRec2* wire, int16_t mode, Boolean selected,
                          Boolean unscaled);
    virtual void DrawHollowWires(Boolean unscaled);
    virtual void DrawCopiedWires(Boolean unscaled);
    virtual unsigned char MakeCon(NetRec2* wire, Boolean draw);
    virtual unsigned char MakeRightAngleCon(NetRec2* wire, Boolean draw, CDotBlock** dot1,
                                            CDotBlock** dot2);
    virtual unsigned char CutWire(const NetRec2* wire);
    virtual void SplitNode(CNetList* source, CNetList* target, CWorkShtObj* obj, uint8_t con);
    virtual Boolean GetWirePts(const NetRec2* wire, Point* a, Point* b, Boolean unscaled);
    virtual Boolean GetWireHit(Point pt, CNetList* net, NetRec2* wire);
    virtual CObject* _ReadObjFromScrap();
    virtual CObject* _ReadObjFromFile();
    virtual Boolean CheckChangedVocab(CVocab* vocab);
    virtual void UpdateAllHBlocks(CVocab* vocab, CWorkShtObj* obj);
    virtual void SetDirty();
    virtual void ChangedRunSetup();
    virtual void CheckModelIntegrity();
    virtual void ToggleDesignMode();
    virtual void OleActivateWkDoc(unsigned char activate);
    virtual void OleActivateFrame(unsigned char activate);

    // The 'WKST' section of a model file (WorkShtRecord.cpp). Reading with a null paste
    // point fills this (empty) worksheet; with one, merges what it reads at that point,
    // selected. `bounds` (may be null) receives the rectangle covered, grown by 5.
    virtual void WriteKorvanDataFile(CKorvanFile* file, CResFile* resFile, Boolean selectedOnly);
    virtual void ReadKorvanDataFile(CKorvanFile* file, CResFile* resFile, Point* pastePoint,
                                    Rect* bounds);

    // The clipboard commands on the private scrap (WorkShtClipboard.cpp). A paste point
    // is in unscaled worksheet units and converted in place; the bounds come out at the
    // display scale.
    virtual void CopyCmd(Boolean selectedOnly, Boolean toClipboard);
    virtual void PasteCmd(Point* pastePoint, Rect* bounds, Boolean keepIndexes);
    virtual void ClearCmd(Boolean selectedOnly);
    // Stored worksheet images (model/blocks/WorkShtImage.cpp, beside the libraries they
    // name). The caller owns the image; ExpandWKST fills an empty worksheet from one.
    Handle GetWorkShtHandle();
    void ExpandWKST(Handle image, Boolean keepIndexes);

    // Selection and moving (WorkShtSelection.cpp). WhatMod answers the part code under
    // `pt` (pane coordinates) for the current tool, 0 for nothing.
    virtual int32_t WhatMod(Boolean wires, Point pt, CWorkShtObj** obj, uint8_t* con, NetRec2* wire,
                            CObject** drawObj);
    // The caller disposes the region.
    virtual RgnHandle GetSelectedRgn(Point pt);
    virtual void MoveSelectedObjs(Point from, Point to);
    virtual void SelectAllBlocks(Boolean wholeNets);
    virtual CTextBlock* UnselectAllBlocks();
    virtual int32_t GetSize(Boolean selectedOnly);
    virtual void SelectConsAdd();
    virtual unsigned char SelectConsForDelete();
    virtual void FrameBlock(const LongPt* globalPt);
    virtual unsigned char DragCloneToBlock();

    // Placing and worksheet-wide commands (WorkShtCommands.cpp, and, beside the blocks
    // they make, model/blocks/PlaceBlocks.cpp). PlaceNewBlock takes a pane point and
    // answers the new object, null when nothing was placed.
    CWorkShtObj* PlaceNewBlock(CVocab* vocab, Point where);
    // A library menu's command: minus (menu number x 65536 + item number).
    CWorkShtObj* NewMenuBlock(int32_t command);
    // The block chosen from a library's submenu (the last menu choice).
    CWorkShtObj* NewMenuBlockByMenu();
    // Commands 1301 to 1303: a new slider, switch or meter at the place point.
    CWorkShtObj* NewControl(int32_t command);
    void OpenSelectedDebuggingWindows();
    virtual void GetPlacePt(Point* where);
    virtual void FlagUsedVocabs(Boolean selectedOnly);
    virtual void GetSizeRect(Rect* r, Boolean selectedOnly, Boolean unscaled);
    virtual void GetInfoSelected();
    virtual void CloseAllTextAnimation();
    virtual void CloseAllDocs(CVocab* vocab);
    virtual void CloseAllDebuggerDocs(CVocab* vocab);
    virtual void HideAllPanes();
    virtual void ShowAllPanes();
    virtual Boolean HBlockInParent(CVocab* vocab);
    virtual void OpenSelectedStructures();
    // The debugger window of the model goes and this worksheet's block call stack is
    // emptied.
    virtual void HideDebugger();
    // The notebook of the model (on its top-level worksheet, a CNotebook): made when
    // missing and its window opened, or built hidden; never deleted (the command only unselects and beeps); the check
    // marks of the notebook commands say whether it holds anything.
    virtual void OpenNotebook(int32_t command, Boolean hidden);
    virtual void DeleteNotebook(int32_t command);
    virtual Boolean NotebookMenuUpdate();
    // The breakpoint and debugger windows of the model.
    virtual void OpenBreakPoints();
    virtual void ShowDebugger(Boolean select);
    // The worksheet at the top of the model.
    CWorkSht* TopWorkSht();
    // Whether `worksheet` is a model's top worksheet with its debugger call stack, not yet
    // disposed (a call of block code may outlive the model it began in).
    static bool HoldsCallStack(const CWorkSht* worksheet);

    // Text objects edited in place (WorkShtTextEditing.cpp). Editing begins on `text`
    // (null: a new text at `where`) in the pane; ending it answers the text object kept,
    // null when there was no editing or the text was refused and deleted.
    void BeginTextEditing(CTextBlock* text, Rect where, Point click);
    CTextBlock* EndTextEditing();
    // The block whose block type was not found becomes a text object that says so, in
    // the block's slots; the block is kept inside it and written back in its place.
    CWorkShtObj* MissingBlockToText(CWorkShtObj* block);
    TextBoxBlock* NewTextBlock(const Rect* bounds) override;
    void GetTextSettings(TextBoxSettings* settings) override;
    CDocument* OwnerDocument() override;
    CBureaucrat* WorksheetPane() override;
    void UnselectAll() override { (void)UnselectAllAndText(); }
    void GiveSettingsDocument(CTask* task) override;
    void RememberTextFormat(const TextBoxSettings& settings) override;
    Boolean SymbolChar(unsigned char c) override;
    // UnselectAll with the text object whose editing it ended.
    CTextBlock* UnselectAllAndText();

    // The display record's scale in percent; 0 unscaled.
    int16_t GetScale() const;
    void SetScale(int16_t scale);
    bool IsTopLevel() const { return parentBlock == nullptr; }
    bool ConnectionsHidden() const { return displayRecord[0] != 0; }
    int32_t ValueCapacity() const;
    double* ValueSlot(int32_t slot) const;   // null outside the capacity
    CNetList* NetAt(int32_t node) const;      // null for no net

    CWorkShtDoc* modelDoc;
    CHBlock* parentBlock;
    CWorkShtDoc* windowDoc;
    CWorkShtPane* pane;
    CObject* notebook;
    CObject* breakpointWindow;
    CObject* debuggerWindow;
    CFastStack* blockCallStack;
    int32_t reserved;
    uint8_t dirty;
    uint8_t conMsgSimulation;
    uint8_t displayRecord[kDisplayRecordSize];
    Str255 name;
    int16_t version;
    int16_t selectionCount;
    CNetList* selectedWires;
    CDrawList* drawList;
    CKorvanArray* objects;
    CObject* simOrder;
    CList* moveList;
    CKorvanArray* nets;
    Handle valueStore;
    Handle nodeTrack;
    CKorvanArray* globalBlocks;
    Handle cloneList;
    CObject* clearState;
    CObject* keptRecords;   // CKeptRecords: notebook and clones as read
    CTextEdBox* textEditor;   // the text being edited in place; in the pane's view tree

private:
    void GrowStores();
    FreeValueSlots& FreeSlots() const;
};

// Wires shown while named connections are shown, whatever their visible bit.
extern Boolean gShowNamedSigs;

// Drawing modes of wires: QuickDraw's pattern copy draws, inverse pattern copy erases;
// the hollow pass draws the inner lines of hollow wires.
constexpr int16_t kWireDraw = 8;
constexpr int16_t kWireErase = 12;
constexpr int16_t kWireHollowPass = 32000;

// Hollow wires of the current drawing pass, waiting for their inner line.
extern CNetList* gHollowWires;
// Wires of a paste, waiting to be drawn.
extern CNetList* gCopiedWires;
// Width, hollow and pattern bits per net kind while connections are drawn by kind.
extern NetAttributes gDefaultNetAttrs[4];

// The clones being dragged onto a block, while its code takes the drop; the pane's
// selected clones.
extern CObject* gDragCloneSelectedList;
extern CObject* gSelectedList;
// Recomputes the simulation order of the model after a block was added or removed;
// installed by the run (null: the order is simply dropped, to be made again).
extern void (*gChangedSimOrder)(CWorkSht* ws);
void ChangedSimOrderOf(CWorkSht* ws);
