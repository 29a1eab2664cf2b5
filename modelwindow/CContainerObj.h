// modelwindow/CContainerObj.h
#pragma once
// A worksheet object that holds an embedded object of another program: its place among
// the worksheet's objects (frame, selection, moving, resizing by its handle, clearing,
// drawing, the verb commands) and its records '*OLB', '*OLS' and '*OLF' in the model file.
#include <string>
#include <vector>

#include "model/worksheet/CWorkShtObj.h"

class CEmbed;

constexpr uint8_t kObjContainerKind = 3;
constexpr int32_t kTagContainer = '*OLB';
constexpr int32_t kTagContainerStorage = '*OLS';
constexpr int32_t kTagContainerTenant = '*OLF';
constexpr int32_t kContainerImageSize = 480;
// The square in the bottom-right corner that resizes the object.
constexpr int16_t kContainerHandleSize = 6;
// The undo name of a resize.
constexpr int16_t kUndoContainerResize = 18;

// The worksheet object whose verbs the menus show.
extern CWorkShtObj* theCurrentObject;

class CContainerObj : public CWorkShtObj {
    DECLARE_CLASS_INFO(CContainerObj)
public:
    virtual void IContainerObj(const Rect* r, CWorkSht* worksheet);
    void Dispose() override;
    CObject* Copy() override;

    int32_t EmbedActivate(int32_t verb) override;
    int32_t UpdateRect(Rect r) override;
    void SelectWkObj(Boolean redraw, Boolean force) override;
    void UnselectWkObj(Boolean redraw) override;
    Boolean CantActivateNow() override { return false; }
    int32_t GetItsEmbedAsALong() override;

    void CopyCmd(Boolean toClipboard) override;
    void ClearCmd() override;
    void Move(int16_t h, int16_t v, Boolean redraw) override;
    void DrawBlock(const Rect* area, Boolean printing) override;
    void Draw(const Rect* area, Boolean printing) override;
    void DoubleClick(Point pt, int16_t modifiers, int32_t when, Boolean force) override;
    Boolean DoClickObj(Point pt, int16_t modifiers, int32_t when) override;
    void ReadKorvanDataFile(CWorkSht* worksheet, CKorvanFile* file, CResFile* resFile) override;
    void WriteKorvanDataFile(CKorvanFile* file, CResFile* resFile, Boolean selectedOnly) override;
    void SetModWhere(const Rect* r) override;
    int16_t LoadMod(int16_t flag) override;
    void TweekMenu() override;
    void ActivateEmbed() override;
    void GetName(Str255 name) override;

    virtual Boolean PtInObjectHandle(Point pt);
    virtual void SkipOleData(CWorkSht* worksheet, CKorvanFile* file);
    virtual void DrawObjectHandle();

    CEmbed* embed;
    // The storage read, until ActivateEmbed hands it to the embed.
    std::vector<uint8_t> storedBytes;
    // The image read, written back with this object's indexes and frame; empty for an
    // object made here.
    std::vector<uint8_t> storedImage;
};

// Makes an object of a packaged copy of the file at `path` and places it at (h, v), or at
// the worksheet's next place when both are -1; 1 when the object was made.
uint8_t KorvanInsertObjectFromFile(CWorkSht* worksheet, const std::string& path, int32_t h, int32_t v);
// Asks for a file and inserts it; 0 when the user cancelled. A class string names a class
// of object servers, which this computer has none of: error 212 and 0.
uint8_t KorvanInsertObject(CWorkSht* worksheet, ConstStr255Param classString, int32_t h, int32_t v);
CWorkShtObj* CreateAndReadContainerObj(CWorkSht* worksheet, Point where, CKorvanFile* file, CResFile* resFile);

// The worksheet reader makes these objects from '*OLB'; installed at start-up.
void InstallContainerObjects();
