// toolbox/resources/Resources.h
#pragma once
// The Resource Manager: resource files in the standard big-endian resource-fork layout
// (the whole file is the fork), a chain of open files searched from the current one
// down to the first one opened, and resource handles from the Memory Manager.
//
// Byte order in memory: resources of the standard Toolbox types listed in
// ResourceByteSwap.cpp ('WIND', 'DLOG', 'ALRT', 'CNTL', 'DITL', 'MENU', 'MBAR', 'STR#',
// 'CURS', 'acur', 'vers', 'PAT#', 'clut') have their multi-byte fields in this machine's
// order while loaded and are written back big-endian; the application's own types are
// converted by its callback (SetAppByteSwap); every other type ('PICT', 'ICON', 'SICN',
// 'cicn', unknown types ...) stays exactly as stored.
#include <string>

#include "toolbox/MacTypes.h"

struct FSSpec;

// Resource attributes (GetResAttrs / SetResAttrs).
constexpr int16_t resSysHeap = 64;
constexpr int16_t resPurgeable = 32;
constexpr int16_t resLocked = 16;
constexpr int16_t resProtected = 8;
constexpr int16_t resPreload = 4;
constexpr int16_t resChanged = 2;

// Resource file attributes (GetResFileAttrs / SetResFileAttrs).
constexpr int16_t mapReadOnly = 128;
constexpr int16_t mapCompact = 64;
constexpr int16_t mapChanged = 32;

// The Resource Manager's file reference numbers are positive; -1 answers a failed open.
constexpr int16_t kResFileNotOpened = -1;

// --- Files and the chain -------------------------------------------------------------
// Opening answers the file's reference number, or -1 with ResError set. A file already
// open answers its reference number again without becoming current. A new file is put
// on top of the chain and made current. Permission: 0 current (read and write when the
// file allows it), 1 read, 2 write, 3 read/write, 4 shared read/write.
int16_t OpenResFile(ConstStr255Param fileName);
int16_t HOpenResFile(int16_t vRefNum, int32_t dirID, ConstStr255Param fileName, SInt8 permission);
int16_t FSpOpenResFile(const FSSpec* fsSpec, SInt8 permission);
// Creating writes an empty resource map into a new or empty file; a file that already
// holds bytes is left alone and answers dupFNErr.
void CreateResFile(ConstStr255Param fileName);
void HCreateResFile(int16_t vRefNum, int32_t dirID, ConstStr255Param fileName);
void FSpCreateResFile(const FSSpec* fsSpec, OSType creator, OSType fileType, int16_t scriptTag);
// Writes the file when its map changed (and is not read-only), disposes of its resource
// handles and takes it off the chain; when it was current, the top of the chain becomes
// current.
void CloseResFile(int16_t refNum);
// Writes the whole file anew when the map changed (deterministic layout: types and
// resources in map order, data in the same order, names in the same order).
void UpdateResFile(int16_t refNum);

// The host-path core under the calls above, for tools and tests.
int16_t OpenResFileAtPath(const std::string& utf8Path, SInt8 permission);
OSErr CreateResFileAtPath(const std::string& utf8Path);
// The reference number of the open resource file that is the file at `utf8Path`, by
// whatever name it was opened; 0 when none is.
int16_t ResFileAtPath(const std::string& utf8Path);

int16_t CurResFile();               // 0 when no file is open
// 0 selects the bottom of the chain (the program's own file stands where the system
// file stood).
void UseResFile(int16_t refNum);
int16_t HomeResFile(Handle theResource);
// The reference number of the program's own resource file, the first one opened (the
// bottom of the chain); 0 while no file is open.
int16_t LMGetCurApRefNum();

// --- Finding resources ----------------------------------------------------------------
// Get* searches the chain from the current file down; Get1* the current file alone.
Handle GetResource(ResType theType, int16_t theID);
Handle Get1Resource(ResType theType, int16_t theID);
Handle GetNamedResource(ResType theType, ConstStr255Param name);
Handle Get1NamedResource(ResType theType, ConstStr255Param name);
int16_t CountResources(ResType theType);
int16_t Count1Resources(ResType theType);
Handle GetIndResource(ResType theType, int16_t index);   // index from 1
Handle Get1IndResource(ResType theType, int16_t index);
int16_t CountTypes();
int16_t Count1Types();
void GetIndType(ResType* theType, int16_t index);        // index from 1; 0 when none
void Get1IndType(ResType* theType, int16_t index);

// With loading off, the Get calls answer empty handles for resources not yet loaded;
// LoadResource fills them. Preloading at open time also waits for loading to be on.
void SetResLoad(Boolean load);
void LoadResource(Handle theResource);
inline void MacLoadResource(Handle theResource) { LoadResource(theResource); }
void ReleaseResource(Handle theResource);   // disposes of the handle; not for changed ones
void DetachResource(Handle theResource);    // the handle stays the caller's

// --- Information and change ----------------------------------------------------------
void GetResInfo(Handle theResource, int16_t* theID, ResType* theType, StringPtr name);
void SetResInfo(Handle theResource, int16_t theID, ConstStr255Param name);   // name null: kept
int16_t GetResAttrs(Handle theResource);
void SetResAttrs(Handle theResource, int16_t attrs);
int16_t GetResFileAttrs(int16_t refNum);
void SetResFileAttrs(int16_t refNum, int16_t attrs);
int32_t GetResourceSizeOnDisk(Handle theResource);
int32_t GetMaxResourceSize(Handle theResource);

// Adds a handle (not yet a resource) to the current file, marked changed.
void AddResource(Handle theData, ResType theType, int16_t theID, ConstStr255Param name);
void RemoveResource(Handle theResource);    // the handle is not disposed of
void ChangedResource(Handle theResource);
// Takes the data of a changed resource for the file now; UpdateResFile stores it.
void WriteResource(Handle theResource);
// An id above 0 that no file of the chain (UniqueID) or the current file (Unique1ID)
// uses for the type; the ids are drawn from a fixed pseudo-random sequence.
int16_t UniqueID(ResType theType);
int16_t Unique1ID(ResType theType);

OSErr ResError();

// --- Strings ----------------------------------------------------------------------------
// String `index` (from 1) of 'STR#' strListID; an empty string when there is none.
void GetIndString(Str255 theString, int16_t strListID, int16_t index);
// The 'STR ' resource theID (a length-prefixed string), or null.
StringHandle GetString(int16_t theID);

// --- Byte order -------------------------------------------------------------------------
// The application's converter of its own resource types. direction 0: from memory order
// to file order (the data is about to be written); non-zero: from file order to memory
// order (the data was just loaded). typeIndex is the type's position in the table given
// to SetAppByteSwap. Converts in place and answers 1 (0 when it refused the data).
using ResByteSwapProc = int32_t (*)(int16_t direction, int16_t typeIndex, int32_t size, void* data);
// typeTable ends with a zero entry and must outlive its use; a null proc removes it.
void SetAppByteSwap(const ResType* typeTable, ResByteSwapProc proc);
// On by default; off, resources are loaded and written as the stored bytes (tools, tests).
void SetResByteSwapping(Boolean enabled);
Boolean GetResByteSwapping();
