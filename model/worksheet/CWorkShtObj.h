// model/worksheet/CWorkShtObj.h
#pragma once
// The base of everything placed on a worksheet: frame, indexes in the block lists,
// selection, time stamps, open window, and the operations through which the worksheet,
// its pane, the model file and the run loop treat all placed objects alike.
#include "framework/core/COLEObject.h"

class CHBlock;
class CKorvanFile;
class CNetList;
class CResFile;
class CVocab;
class CWorkSht;

// The simulation index of an object whose order is not computed yet.
constexpr int32_t kNoSimIndex = 2000000000;
constexpr int16_t kObjVersion = 2805;
// Part code of GetPartHit for a point inside the frame.
constexpr int32_t kPartBody = 'BODY';
// The other part codes of hit tests: a connector, an object's text, a dot, a wire, a
// draw object.
constexpr int32_t kPartConn = 'CONN';
constexpr int32_t kPartText = 'TEXB';
constexpr int32_t kPartDot = 'DOTB';
constexpr int32_t kPartWire = 'WIRE';
constexpr int32_t kPartDraw = 'DRAW';

// Kind bytes.
enum : uint8_t { kObjOther = 0, kObjLibraryBlock = 1, kObjHBlock = 2, kObjControl = 4 };

class CWorkShtObj : public COLEObject {
    DECLARE_CLASS_INFO(CWorkShtObj)
public:
    void Dispose() override;
    CObject* Copy() override;
    void SelectWkObj(Boolean redraw, Boolean force) override;
    void UnselectWkObj(Boolean redraw) override;
    int32_t GetItsEmbedAsALong() override;

    virtual void IWorkShtObj(const Rect* frame, CWorkSht* worksheet);
    virtual void DisposeBitPic();
    virtual void CloseTextAnimation();
    virtual void CloseDocs(CVocab* vocab);
    virtual void CloseDebuggerDocs(CVocab* vocab);
    virtual int32_t GetSize(Boolean flag);
    virtual void CopyCmd(Boolean toClipboard);
    virtual void PasteCmd(CWorkSht* worksheet, Boolean flag);
    // True, after an error shown, when a pasted object may not stand on `ws`; the paste
    // then disposes it and goes on.
    virtual Boolean RefusedInWorkSht(CWorkSht*) { return false; }
    virtual void ClearCmd();
    virtual void GetLabel(Str255 label);
    virtual void SetLabel(ConstStr255Param label);
    virtual Handle GetText();
    virtual void GetName(Str255 name);
    virtual void OpenDialogBox(Boolean flag);
    virtual void CloseDialogBox();
    virtual void EraseWires();
    virtual void DrawWires(Boolean flag);
    virtual int32_t GetNode(uint8_t con);
    virtual int32_t GetRealNode(uint8_t con);
    virtual void SetNode(uint8_t con, int32_t node);
    virtual uint8_t GetConInOut(uint8_t con);
    virtual void SetConInOut(uint8_t con, uint8_t inOut);
    virtual char GetConType(uint8_t con);
    virtual void SetConType(uint8_t con, char type);
    virtual CNetList* GetNetList(uint8_t con);
    virtual int16_t HowConnected();
    virtual void GetModWhere(Rect* r, Boolean flag, Boolean unscaled);
    virtual void GetConRect(uint8_t con, Rect* r, Boolean unscaled);
    virtual int32_t GetPartHit(Point pt, uint8_t* part);
    virtual void Move(int16_t h, int16_t v, Boolean redraw);
    virtual void MoveRightAngle(CWorkShtObj* other, uint8_t con, int16_t h, int16_t v, Boolean flag);
    virtual void DrawBlock(const Rect* r, Boolean flag);
    virtual void DrawBlockText(const Rect* r, Boolean flag);
    virtual void Draw(const Rect* r, Boolean flag);
    virtual void DoubleClick(Point pt, int16_t modifiers, int32_t when, Boolean flag);
    virtual void SelectAndScrollTo(Boolean redraw, Boolean force);
    virtual Boolean BlockOrParentSelected(CWorkSht* worksheet);
    virtual Boolean GotClick(Point pt, int16_t modifiers, int32_t when);
    virtual Boolean DoClickObj(Point pt, int16_t modifiers, int32_t when);
    virtual int16_t GetServerIndex(CObject* pane);
    virtual void RemoveServerItem(CObject* pane);
    virtual void KillDot();
    virtual Boolean CalcConstrain();
    virtual void FlagUsed();
    virtual void PutInBlockLists(Boolean keepIndexes);
    virtual void RemoveFromBlockLists();
    virtual Boolean LinkModVocab();
    // A block read whose block type was not found.
    virtual Boolean TypeMissing() { return false; }
    virtual Boolean CheckChangedVocab(CVocab* vocab);
    virtual void UpdateFromVocab(CVocab* vocab, CWorkShtObj* obj);
    virtual void ReadKorvanDataFile(CWorkSht* worksheet, CKorvanFile* file, CResFile* resFile);
    virtual void WriteKorvanDataFile(CKorvanFile* file, CResFile* resFile, Boolean selectedOnly);
    virtual void CorrectOldBlockControlVars();
    virtual void SetModWhere(const Rect* r);
    virtual int16_t LoadMod(int16_t flag);
    virtual void RelinkAllNodes();
    virtual void UnloadMod(Boolean flag);
    virtual void CleanMod();
    virtual Boolean CallMod(int16_t message, Boolean inRun, Boolean limitCheck);
    virtual void DoStepSizeMsg(double step, double* result);
    virtual void DoResumeSim();
    virtual Boolean CalcSimOrder();
    virtual void CalcGlobalSimIndexes();
    virtual void OpenGetInfo();
    virtual void MakeDirtyNow();
    virtual void GetTypeName(Str255 name);
    virtual void GetIndexString(Str255 text);
    virtual void HidePanes();
    virtual void ShowPanes();
    virtual void RefreshAllClients();
    virtual void UpdateAllTables();
    virtual void AllocateNodes();
    virtual void DisposeNodes();
    virtual CNetList* LinkHConnectorNode(int16_t con);
    virtual void LinkHConnectorNodes(int16_t con);
    virtual int16_t GetHCon();
    virtual void SetHCon(int16_t con);
    virtual void ReceiveConnectorMsg(int16_t mode, int16_t con);
    virtual void MakeParentHBlockFirst();
    virtual void SetNodeValues(Boolean flag1, double value1, Boolean flag2, double value2);
    virtual void TextConnect();
    virtual Boolean DoOwnBlock(CWorkShtObj* obj);
    virtual int32_t GetCorrectPaneIndex(int32_t index);
    virtual void RestoreHClones(CHBlock* hblock);
    virtual void checkSensitivity();
    virtual Boolean OpenStructure();
    virtual Boolean OpenDebuggingWindow();
    virtual int32_t LineIsBreakPoint(int32_t a, int32_t b, Boolean c, int32_t d);
    virtual void UpdateDialog();
    virtual Boolean ObjectReallyVisible();
    virtual void TweekMenu();
    virtual Boolean GetReportOn();
    virtual void SetReportOn(Boolean on);
    virtual Boolean GetTraceOn();
    virtual void SetTraceOn(Boolean on);
    virtual void ActivateEmbed();
    // Blocks whose code takes clones dragged onto them, and the flag that frames one
    // while a clone is dragged over it (null for objects that are never framed).
    virtual Boolean HandlesDragClone();
    virtual uint8_t* FramedFlag();

    CWorkSht* itsWorkSht;
    int16_t objVersion;
    int32_t globalIndex;
    int32_t objIndex;
    uint8_t selected;
    uint8_t numCons;
    uint8_t invisible;
    uint8_t objKind;
    Rect modWhere;
    uint32_t createdStamp;
    uint32_t modifiedStamp;
    int16_t wireCount;
    CObject* itsWindow;
    CObject* getInfoWindow;   // its Get Info window's director while one is open
    uint8_t conState;
    uint8_t showLabel;
    int32_t oldGlobalIndex;
    int32_t simIndex;
    uint8_t animateOn;
    CObject* dynTableList;
    // Hit tests pass the object over and a plain selection request ignores it.
    uint8_t skip = 0;

private:
    void RedrawSelection(Boolean redraw, int16_t grow);
};

// Seconds since 1 January 1904, the toolbox clock.
uint32_t CurrentMacTime();
// The error read once per model read for objects found off the worksheet; the model
// reader clears it before it starts.
extern Boolean gShownOffSheetError;
