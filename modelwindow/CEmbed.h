// modelwindow/CEmbed.h
#pragma once
// One embedded object of another program, kept in its stored form (a compound file) and
// shown from its cached picture: the wrapper that a worksheet OLE object and a dialog's
// embedded-object item hold. Its verbs hand the object's own data to the desktop's opener
// as a file and take that file back when it changes.
#include <ctime>
#include <string>

#include "framework/core/COLEObject.h"
#include "shell/embed/CompoundFile.h"
#include "shell/embed/OleStreams.h"
#include "toolbox/quickdraw/QDTypes.h"

class CBlock;
class CPane;

// Tenant types.
enum : uint8_t { kTenantNone = 0, kTenantStatic = 1, kTenantEmbedded = 2, kTenantFromFile = 3, kTenantLinked = 5 };
// State flags.
constexpr uint32_t kEmbedSelected = 0x1;
constexpr uint32_t kEmbedShownOpen = 0x2;
// Verbs.
constexpr int32_t kVerbPrimary = 0;
constexpr int32_t kVerbShow = -1;
constexpr int32_t kVerbOpen = -2;
constexpr int32_t kVerbEdit = 1;

// Messages of string list 300.
constexpr int16_t kMsgObjectNotMade = 212;
constexpr int16_t kMsgObjectOnlyAtNormalSize = 213;
constexpr int16_t kMsgObjectOtherMachine = 214;
constexpr int16_t kMsgObjectNotLoaded = 231;
constexpr int16_t kMsgObjectNotOpened = 233;
constexpr int16_t kMsgObjectNoStorage = 251;

// The next tenant number (starts at 1).
extern int32_t embedID;
// The embed last bound to a pane.
class CEmbed;
extern CEmbed* theCurrentEmbed;

class CEmbed : public CObject {
    DECLARE_CLASS_INFO(CEmbed)
public:
    void IEmbed(COLEObject* anOwner, CBlock* aBlock, int32_t anItem, const Rect* r, Boolean isDialogItem);
    void Dispose() override;

    // Storage: the compound file's bytes. No bytes makes an empty storage. 1 done.
    int32_t EstablishStorage(const void* bytes, int32_t count);
    // Reads the storage: its picture, its name, its native data. 1 loaded; 0 with the
    // reason shown in words (and kept for drawing).
    int32_t Load(Rect r);
    // A packaged object of any file. 1 made; 0 with the reason shown.
    int32_t CreateFromFile(const std::string& path);
    // Takes back an opened file that changed; always 0.
    int32_t Update();
    // A new pointer block with the storage's bytes (the caller frees it), or null.
    Ptr GetDataPtr();
    // The extent of the cached picture in tenths of a millimetre; false without one.
    bool PresentationExtent(int32_t* width, int32_t* height) const;
    bool HasStorage() const { return !storage.empty(); }
    const StreamBytes& StorageBytes() const { return storage; }

    // Display.
    void SetCurrentWindow(CPane* aPane, COLEObject* anOwner, CBlock* aBlock, int32_t anItem, Rect r,
                          Boolean noInPlaceUpdate);
    void RectSet(const Rect& r, Boolean tellObject);
    Rect GetRect() const;
    void Draw(const Rect* area, Boolean printing, Boolean force);
    void Select(Boolean select, Boolean activate);
    // Runs a verb: Open and Edit (and the primary verb) hand the object's data to the
    // desktop's opener. Always false, as for every activation.
    Boolean Activate(int32_t verb);
    // Whether the object has verbs (a static picture has none).
    Boolean HasVerbs() const;
    void ShowAsOpen(Boolean open);
    // The object's name as it is shown: its file's name, or its type.
    const std::string& Name() const { return name; }
    const std::string& LoadError() const { return loadError; }
    // The exported file while the object is open in another program; empty otherwise.
    const std::string& OpenedPath() const { return exportPath; }
    // Whether the opened file changed since it was last taken; takes it back when so.
    bool TakeBackOpenedFile();
    // Every live embed with an opened file takes it back when it changed: the program's
    // idle time calls this.
    static void TakeBackAllOpenedFiles();

    COLEObject* owner;
    CPane* pane;
    CBlock* block;
    int32_t itemNumber;
    int32_t tenantNumber;
    Boolean created;
    uint8_t tenantType;
    uint8_t objectPresent;
    uint8_t dialogItem;
    uint32_t stateFlags;
    int32_t left, top, right, bottom;

private:
    bool ParseStorage(std::string* error);
    void DrawIcon(const Rect& r, const std::string& line2);
    bool ExportNative(std::string* path, std::string* error);
    bool ReplaceNative(const StreamBytes& contents, std::string* error);
    void ForgetExport();
    // The object's data changed: its worksheet is marked changed and it is redrawn.
    void Changed();
    void Redraw();

    StreamBytes storage;             // the compound file, byte for byte as stored
    CompoundFile content;            // its streams, once loaded
    PicHandle picture;               // from the cached presentation; null without one
    std::string name;
    std::string loadError;
    bool isPackage;
    std::string exportDir, exportPath;
    struct timespec exportTime;
    off_t exportSize;
};

// Told when an embed's data changed, so that a dialog item's record takes the new bytes.
extern void (*gEmbedChanged)(CEmbed* embed);

// Shows a numbered error of string list 300 with an extra text in words.
void EmbedError(int16_t message, const std::string& text);
// The error of an object asked for by its class: no program here makes objects of it.
void EmbedClassError(ConstStr255Param classString);
