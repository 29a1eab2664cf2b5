// toolbox/files/Files.h
#pragma once
// The File Manager on POSIX files: the Toolbox calls the program makes, and the host-edge
// helpers that turn the Toolbox's way of naming files into UTF-8 paths and back.
//
// How Toolbox names map onto the host file system:
// - One volume, vRefNum -1 (kHostVRefNum), named "/" (kHostVolumeName), holds the whole file
//   system. Its root folder "/" is dirID 2 (fsRtDirID); the root's parent is dirID 1.
// - Every other folder gets a dirID (from 16 up) the first time it is seen; the table keeps
//   path -> id and id -> path for the life of the process, and follows folders renamed or
//   moved through these calls.
// - vRefNum 0 with dirID 0 is the default directory, which is the process's current folder
//   (HSetVol/SetVol change both). vRefNum -1 with dirID 0 is the root.
// - Working-directory reference numbers are small POSITIVE numbers, 1 to kMaxWorkingDirs, so
//   that they never clash with the volume (-1) or the default (0), and so that callers may
//   treat any answer below 1 as an error code. A WD stands for (vRefNum -1, dirID); with a
//   dirID of 0 a call uses the WD's folder, with a non-zero dirID that folder.
// - A name may be a plain name, a partial path (":Folder:File", "::" for the parent) or a full
//   path ("/:home:File", starting with the volume name). As there is no other volume, a name
//   like "Folder:File" whose first part is not the volume's name is partial too. Names are
//   Mac Roman; on disk each
//   component is UTF-8, and a '/' in a Mac name is ':' on disk (and back). The components "."
//   and ".." are refused (bdNamErr): going up is written "::". A component that is missing
//   exactly is looked up ignoring ASCII case, as on the Macintosh.
// - Folder listings (PBGetCatInfo by index) are sorted by name ignoring ASCII case; entries
//   whose names have no Mac Roman form (or pass 255 characters) are left out, since the
//   program could not name them back.
// - Finder information (type, creator, flags) lives beside each file in the extended
//   attribute "user.korvan.finfo" (16 bytes, big-endian); where the file system has no user
//   extended attributes, in the folder's hidden side file ".korvan-finfo". A file with
//   neither gets a type from its extension (the file-type map below) and creator '????'.
// - There are no resource forks: FSpOpenRF/HOpenRF open the file itself (the resource file
//   is the whole file), and a file's resource-fork length reads as its whole length.
// - Reference numbers of open files are 1 to kMaxOpenFiles. Every call runs on the
//   application's thread.
#include <cstddef>
#include <string>

#include "toolbox/MacTypes.h"

constexpr int16_t kHostVRefNum = -1;
constexpr const char* kHostVolumeName = "/";
constexpr int32_t fsRtParID = 1;
constexpr int32_t fsRtDirID = 2;
// A folder keeps its working directory while the program runs (the recent-files list refers to
// it), so the table is sized for every folder a long session opens files in.
constexpr int kMaxWorkingDirs = 4096;
constexpr int kMaxOpenFiles = 256;

// Open permissions.
enum : SInt8 {
    fsCurPerm = 0,
    fsRdPerm = 1,
    fsWrPerm = 2,
    fsRdWrPerm = 3,
    fsRdWrShPerm = 4,
};

// Positioning modes of SetFPos.
enum : int16_t {
    fsAtMark = 0,
    fsFromStart = 1,
    fsFromLEOF = 2,
    fsFromMark = 3,
};

// ioFlAttrib bits.
enum : SInt8 {
    kioFlAttribLockedMask = 0x01,
    kioFlAttribResOpenMask = 0x04,
    kioFlAttribDataOpenMask = 0x08,
    kioFlAttribDirMask = 0x10,
    kioFlAttribFileOpenMask = static_cast<SInt8>(0x80),
};

// fdFlags bits the host sets: names starting with a point are invisible; symbolic links
// are aliases (ResolveAliasFile follows them), and a link to a folder lists as an alias
// file of type 'fdrp', so that walking a folder tree never loops.
constexpr uint16_t kIsInvisible = 0x4000;
constexpr uint16_t kIsAlias = 0x8000;
constexpr OSType kContainerFolderAliasType = 'fdrp';

constexpr OSType kUnknownType = 0x3F3F3F3F;   // four question marks, the unknown type

struct FSSpec {
    int16_t vRefNum;
    int32_t parID;
    Str255 name;        // the program keeps names of up to 255 characters
};

struct FInfo {
    OSType fdType;
    OSType fdCreator;
    uint16_t fdFlags;
    Point fdLocation;
    int16_t fdFldr;
};

struct FXInfo {
    int16_t fdIconID;
    int16_t fdUnused[3];
    SInt8 fdScript;
    SInt8 fdXFlags;
    int16_t fdComment;
    int32_t fdPutAway;
};

struct DInfo {
    Rect frRect;
    uint16_t frFlags;
    Point frLocation;
    int16_t frView;
};

struct DXInfo {
    Point frScroll;
    int32_t frOpenChain;
    SInt8 frScript;
    SInt8 frXFlags;
    int16_t frComment;
    int32_t frPutAway;
};

using IOCompletionUPP = void (*)(void* paramBlock);

// Catalog information: a file's or a folder's view of one parameter block. The shared
// head lets code read ioDirID of either view; names passed through ioNamePtr are Str255.
struct HFileInfo {
    IOCompletionUPP ioCompletion;
    OSErr ioResult;
    StringPtr ioNamePtr;
    int16_t ioVRefNum;
    int16_t ioFRefNum;       // out: a reference number of the file when it is open
    SInt8 ioFVersNum;
    SInt8 filler1;
    int16_t ioFDirIndex;     // > 0 by index in the folder, 0 by name, < 0 the folder itself
    SInt8 ioFlAttrib;
    SInt8 ioACUser;
    FInfo ioFlFndrInfo;
    int32_t ioDirID;         // in: the folder; out: the file number
    uint16_t ioFlStBlk;
    int32_t ioFlLgLen;
    int32_t ioFlPyLen;
    uint16_t ioFlRStBlk;
    int32_t ioFlRLgLen;
    int32_t ioFlRPyLen;
    uint32_t ioFlCrDat;      // seconds since 1904-01-01, local time as the Toolbox keeps it
    uint32_t ioFlMdDat;
    uint32_t ioFlBkDat;
    FXInfo ioFlXFndrInfo;
    int32_t ioFlParID;
    int32_t ioFlClpSiz;
};

struct DirInfo {
    IOCompletionUPP ioCompletion;
    OSErr ioResult;
    StringPtr ioNamePtr;
    int16_t ioVRefNum;
    int16_t ioFRefNum;
    SInt8 ioFVersNum;
    SInt8 filler1;
    int16_t ioFDirIndex;
    SInt8 ioFlAttrib;
    SInt8 ioACUser;
    DInfo ioDrUsrWds;
    int32_t ioDrDirID;       // in: the folder; out: this folder's own id
    uint16_t ioDrNmFls;      // entries in the folder
    int16_t filler3[9];
    uint32_t ioDrCrDat;
    uint32_t ioDrMdDat;
    uint32_t ioDrBkDat;
    DXInfo ioDrFndrInfo;
    int32_t ioDrParID;
};

union CInfoPBRec {
    HFileInfo hFileInfo;
    DirInfo dirInfo;
};
using CInfoPBPtr = CInfoPBRec*;

struct HFileParam {
    IOCompletionUPP ioCompletion;
    OSErr ioResult;
    StringPtr ioNamePtr;
    int16_t ioVRefNum;
    int16_t ioFRefNum;
    SInt8 ioFVersNum;
    SInt8 filler1;
    int16_t ioFDirIndex;     // > 0: the n-th file (folders skipped) of the folder
    SInt8 ioFlAttrib;
    SInt8 ioFlVersNum;
    FInfo ioFlFndrInfo;
    int32_t ioDirID;
    uint16_t ioFlStBlk;
    int32_t ioFlLgLen;
    int32_t ioFlPyLen;
    uint16_t ioFlRStBlk;
    int32_t ioFlRLgLen;
    int32_t ioFlRPyLen;
    uint32_t ioFlCrDat;
    uint32_t ioFlMdDat;
};

union HParamBlockRec {
    HFileParam fileParam;
};
using HParmBlkPtr = HParamBlockRec*;

struct WDPBRec {
    IOCompletionUPP ioCompletion;
    OSErr ioResult;
    StringPtr ioNamePtr;
    int16_t ioVRefNum;
    int16_t filler1;
    int16_t ioWDIndex;
    int32_t ioWDProcID;
    int16_t ioWDVRefNum;
    int16_t filler2[7];
    int32_t ioWDDirID;
};
using WDPBPtr = WDPBRec*;

struct FCBPBRec {
    IOCompletionUPP ioCompletion;
    OSErr ioResult;
    StringPtr ioNamePtr;     // out: the file's name (a Str255) when not null
    int16_t ioVRefNum;       // in with ioFCBIndx > 0: the volume to count on (0 for all)
    int16_t ioRefNum;        // in: the file (ioFCBIndx 0); out: the n-th open file
    int16_t filler;
    int16_t ioFCBIndx;
    int16_t filler1;
    int32_t ioFCBFlNm;
    int16_t ioFCBFlags;
    uint16_t ioFCBStBlk;
    int32_t ioFCBEOF;
    int32_t ioFCBPLen;
    int32_t ioFCBCrPs;
    int16_t ioFCBVRefNum;
    int32_t ioFCBClpSiz;
    int32_t ioFCBParID;
};
using FCBPBPtr = FCBPBRec*;

// ---- Host edge ----------------------------------------------------------------------

// The UTF-8 path of what an FSSpec names. The item itself need not exist; its folder
// must (dirNFErr), and the volume must be known (nsvErr).
OSErr FSSpecToPath(const FSSpec* fsSpec, std::string* utf8Path);
// An FSSpec for a host path (absolute, or relative to the current folder). Answers
// like FSMakeFSSpec: fnfErr with the FSSpec filled when only the item is missing,
// dirNFErr when its folder is missing, bdNamErr when its name has no Mac Roman form.
OSErr PathToFSSpec(const std::string& utf8Path, FSSpec* fsSpec);
// The host path of a folder named by volume (or working directory) and dirID; empty when
// the pair names no folder known to the table. (0, 0) is the current folder.
std::string PathForDirID(int16_t vRefNum, int32_t dirID);
// The dirID of an existing host folder, given its place in the table on first sight.
OSErr DirIDForPath(const std::string& utf8Path, int32_t* dirID);
// The UTF-8 path of a file named as the Toolbox calls name it (volume or WD, dirID, name).
OSErr MacNameToPath(int16_t vRefNum, int32_t dirID, ConstStr255Param name, std::string* utf8Path);

// Type derivation for files that carry no Finder information: a table of extensions (with
// their point, compared ignoring case) and types; the first match wins. The program hands
// its own table at start-up; until then (and after a null table) a built-in one of the
// program's types serves.
struct FileTypeMapEntry {
    OSType type;
    const char* extension;
};
void SetFileTypeMap(const FileTypeMapEntry* entries, size_t count);
OSType FileTypeForName(const std::string& utf8Name);

// ---- FSSpec records --------------------------------------------------------------------
OSErr FSMakeFSSpec(int16_t vRefNum, int32_t dirID, ConstStr255Param fileName, FSSpec* fsSpec);
OSErr ResolveAliasFile(FSSpec* fileSpec, Boolean resolveAliasChains, Boolean* targetIsFolder,
                       Boolean* wasAliased);

// ---- Opening, reading, writing --------------------------------------------------------
OSErr FSpOpenDF(const FSSpec* fsSpec, SInt8 permission, int16_t* refNum);
OSErr FSpOpenRF(const FSSpec* fsSpec, SInt8 permission, int16_t* refNum);
OSErr HOpen(int16_t vRefNum, int32_t dirID, ConstStr255Param fileName, SInt8 permission,
            int16_t* refNum);
OSErr HOpenDF(int16_t vRefNum, int32_t dirID, ConstStr255Param fileName, SInt8 permission,
              int16_t* refNum);
OSErr HOpenRF(int16_t vRefNum, int32_t dirID, ConstStr255Param fileName, SInt8 permission,
              int16_t* refNum);
OSErr FSOpen(ConstStr255Param fileName, int16_t vRefNum, int16_t* refNum);
OSErr OpenDF(ConstStr255Param fileName, int16_t vRefNum, int16_t* refNum);
OSErr FSClose(int16_t refNum);
// Reading past the end answers eofErr with *count set to the bytes actually read.
OSErr FSRead(int16_t refNum, int32_t* count, void* buffPtr);
OSErr FSWrite(int16_t refNum, int32_t* count, const void* buffPtr);
OSErr GetFPos(int16_t refNum, int32_t* filePos);
// A position before the start answers posErr (the mark stays); one past the end answers
// eofErr and leaves the mark at the end.
OSErr SetFPos(int16_t refNum, int16_t posMode, int32_t posOff);
OSErr GetEOF(int16_t refNum, int32_t* logEOF);
OSErr SetEOF(int16_t refNum, int32_t logEOF);
OSErr Allocate(int16_t refNum, int32_t* count);
OSErr PBGetFCBInfoSync(FCBPBPtr paramBlock);

// ---- Creating, deleting, renaming, moving ---------------------------------------------
OSErr HCreate(int16_t vRefNum, int32_t dirID, ConstStr255Param fileName, OSType creator,
              OSType fileType);
OSErr FSpCreate(const FSSpec* fsSpec, OSType creator, OSType fileType, int16_t scriptTag);
OSErr Create(ConstStr255Param fileName, int16_t vRefNum, OSType creator, OSType fileType);
OSErr DirCreate(int16_t vRefNum, int32_t parentDirID, ConstStr255Param directoryName,
                int32_t* createdDirID);
OSErr FSpDirCreate(const FSSpec* fsSpec, int16_t scriptTag, int32_t* createdDirID);
OSErr HDelete(int16_t vRefNum, int32_t dirID, ConstStr255Param fileName);
OSErr FSpDelete(const FSSpec* fsSpec);
OSErr FSDelete(ConstStr255Param fileName, int16_t vRefNum);
OSErr HRename(int16_t vRefNum, int32_t dirID, ConstStr255Param oldName, ConstStr255Param newName);
OSErr FSpRename(const FSSpec* fsSpec, ConstStr255Param newName);
OSErr Rename(ConstStr255Param oldName, int16_t vRefNum, ConstStr255Param newName);
// Puts the data of file `source` in place of file `target` of the same folder with one
// rename, so that the target's name always names a whole file: the old data, or the new.
// A target that is a link is its file, which must then lie in the source's folder.
// The target's Finder information and permissions pass to the new data; access paths
// open on the target go on at their marks over the new data; `source`'s name is gone.
// Nothing changes when it fails.
OSErr FSpReplaceFile(const FSSpec* source, const FSSpec* target);
OSErr CatMove(int16_t vRefNum, int32_t dirID, ConstStr255Param oldName, int32_t newDirID,
              ConstStr255Param newName);
OSErr FSpCatMove(const FSSpec* source, const FSSpec* dest);
// Swaps the contents of two files of one volume in one step (each name keeps its Finder
// information), so that a new version takes a file's place without a moment in which
// neither is there.
OSErr FSpExchangeFiles(const FSSpec* source, const FSSpec* dest);

// ---- File and catalog information ------------------------------------------------------
OSErr HGetFInfo(int16_t vRefNum, int32_t dirID, ConstStr255Param fileName, FInfo* fndrInfo);
OSErr HSetFInfo(int16_t vRefNum, int32_t dirID, ConstStr255Param fileName, const FInfo* fndrInfo);
OSErr FSpGetFInfo(const FSSpec* fsSpec, FInfo* fndrInfo);
OSErr FSpSetFInfo(const FSSpec* fsSpec, const FInfo* fndrInfo);
OSErr GetFInfo(ConstStr255Param fileName, int16_t vRefNum, FInfo* fndrInfo);
OSErr SetFInfo(ConstStr255Param fileName, int16_t vRefNum, const FInfo* fndrInfo);
OSErr PBHGetFInfoSync(HParmBlkPtr paramBlock);
OSErr PBHSetFInfoSync(HParmBlkPtr paramBlock);
OSErr PBGetCatInfoSync(CInfoPBPtr paramBlock);
// Runs synchronously; the completion routine, when given, is called before it answers.
OSErr PBGetCatInfo(CInfoPBPtr paramBlock, Boolean async);

// ---- Volumes, the default directory, working directories -------------------------------
// GetVol answers a working directory (owner 0) for the default folder, or -1 when that is
// the root; HGetVol and PBHGetVolSync answer the volume (-1) and the folder's dirID.
// Setting the default changes the process's current folder.
OSErr GetVol(StringPtr volName, int16_t* vRefNum);
OSErr SetVol(ConstStr255Param volName, int16_t vRefNum);
OSErr HGetVol(StringPtr volName, int16_t* vRefNum, int32_t* dirID);
OSErr HSetVol(ConstStr255Param volName, int16_t vRefNum, int32_t dirID);
OSErr PBHGetVolSync(WDPBPtr paramBlock);
OSErr PBHSetVolSync(WDPBPtr paramBlock);
OSErr OpenWD(int16_t vRefNum, int32_t dirID, int32_t procID, int16_t* wdRefNum);
OSErr CloseWD(int16_t wdRefNum);
OSErr GetWDInfo(int16_t wdRefNum, int16_t* vRefNum, int32_t* dirID, int32_t* procID);
// Writes every open file through to the disk, and the folders of files written and closed
// since the last flush.
OSErr FlushVol(ConstStr63Param volName, int16_t vRefNum);
// Free space, in bytes, of the file system that holds the volume's (or WD's) folder,
// capped at 0x7FFFFFFF for the signed count of GetVInfo and 0xFFFFFFFF for HGetVInfo.
OSErr GetVInfo(int16_t drvNum, StringPtr volName, int16_t* vRefNum, int32_t* freeBytes);
OSErr HGetVInfo(int16_t volReference, StringPtr volName, int16_t* vRefNum, uint32_t* freeBytes,
                uint32_t* totalBytes);
