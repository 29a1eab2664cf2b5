// draw/CDrawList.h
#pragma once
// The ordered draw objects of one owner (a worksheet, a notebook, a block's animation
// objects, an undo task's snapshot): drawn first to last, hit last to first, with the
// selection, the stored and scrap forms, clicks with the current tool, polygon entry and
// in-place text editing.
#include "framework/core/CList.h"
#include "framework/core/LongCoords.h"

class CDocument;
class CDrawObj;
class CDrawTextEdBox;
class CKorvanFile;
class CPane;
class CResFile;

// The 'endM' marker of an object list, and the scrap and file tags.
constexpr int32_t kObjListEnd = 'endM';
constexpr int32_t kTagDraw = 'DRAW';
constexpr int32_t kTagDrawData = 'BLKD';
// Room for the points of a polygon being entered.
constexpr int16_t kPolyPointRoom = 257;

class CDrawList : public CList {
    DECLARE_CLASS_INFO(CDrawList)
public:
    virtual void IDrawList(CDocument* doc, CPane* pane, CObject* block, Boolean scaled);
    // The owners' way to dispose a list with its objects.
    void DisposeAll() override;
    virtual void CloseTextResources();
    virtual void MakeAllVisible();
    virtual Boolean DoClickObj(Point p, int16_t modifiers, int32_t when, CDrawObj** hit);
    virtual CDrawObj* WhatObjectHit(Point p);
    virtual void DrawObjects(const Rect* area, Boolean showSelection, Boolean drawHidden);
    virtual int32_t GetSize(Boolean selectedOnly);
    virtual RgnHandle GetSelectedRgn(Point unused);
    virtual void GetSizeRect(Rect* r, Boolean selectedOnly, Boolean unused);
    virtual void SelectDrawObjsInRect(const Rect* r, int16_t modifiers);
    virtual void UnselectAll();
    virtual void SelectAll();
    virtual int16_t SetNumSelected();
    virtual int16_t GetNumCons();
    virtual int16_t GetNumAnimations();
    // False when the user declines deleting the selected connectors or animation objects
    // of the block type that `structureDoc` holds.
    virtual Boolean WarnDelete(CDocument* structureDoc);
    virtual void ClearCmd();
    virtual void CopyCmd(Boolean selectedOnly, Boolean drawFirst);
    virtual void PasteCmd();
    virtual void ReadKorvanDataFile(CKorvanFile* file, CResFile* resFile, Point* where, Rect* bounds);
    virtual void WriteKorvanDataFile(CKorvanFile* file, CResFile* resFile, Boolean selectedOnly);
    virtual void AppendObjHandle(Handle h, Boolean includeConnectors);
    virtual void AppendObjList(Handle h, CObject* blockType, Boolean animationsOnly);
    virtual PicHandle MakePict();
    // The global clipboard: 'PICT' and 'MOBJ' of the whole list; pasting prefers 'MOBJ'
    // and falls back to 'PICT', the pasted objects' top-left corner at the point.
    virtual Boolean CopyCmdIcon();
    virtual Boolean PasteCmdIcon(Point p);
    virtual void DoPolyPoint(Point p);
    virtual void DawdlePoly();
    virtual void FinishPoly();
    virtual Boolean DoTheClick(Point p, int16_t modifiers, int32_t when, CDrawObj** made);
    virtual Boolean DoTheCommand(int32_t command);
    virtual void UpdateTheMenus();
    virtual void UpdateDrawMenus();
    virtual Boolean AdjustTheCursor(Point p, RgnHandle rgn);
    virtual int16_t GetScale();

    CDrawObj* ObjectAt(int32_t index) { return reinterpret_cast<CDrawObj*>(NthItem(index)); }
    // Prepares the pane; false without one.
    Boolean PreparePane();
    // Hands a task to the pane's supervisor.
    void NotifyTask(class CTask* task);
    // The pane's size in pixels (its frame).
    void PaneSize(int32_t* width, int32_t* height);
    // A new object of a kind, initialised for this list; null for kinds not made here.
    CDrawObj* MakeObject(uint8_t kind);

    CDocument* itsDocument;
    CObject* modelDoc;
    CPane* itsPane;
    CObject* itsBlock;
    uint8_t numSelected;
    Boolean scaled;
    Handle polyPoints;       // Point each, v then h
    int16_t polyLast;
    CDrawTextEdBox* textEditor;
};
