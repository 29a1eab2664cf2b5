// toolbox/stdfile/StandardFile.h
#pragma once
// The Standard File Package: the modal dialogs that ask for a file to open (a list of the
// folder's files of the wanted types) or a name to save under, and the reply records they
// answer. The dialogs come from 'DLOG' -4000 and -3999 in the open resource files. In the
// open dialog the arrow keys and typing a name's first letters move the selection; a
// double-click or Open on a folder goes into it, "Up a Folder" out of it.
#include "toolbox/MacTypes.h"
#include "toolbox/dialogs/DialogManager.h"
#include "toolbox/files/Files.h"

// In memory the fields are naturally aligned; a stored reply is written field by field
// (266 bytes: good 0, copy 1, fType 2, vRefNum 6, version 8, fName 10).
struct SFReply {
    Boolean good;        // non-zero when a file was chosen
    Boolean copy;
    OSType fType;        // the file's four-character type
    int16_t vRefNum;     // a working-directory reference to the file's folder
    int16_t version;
    Str255 fName;        // the file's name, up to 255 characters
};

struct StandardFileReply {
    Boolean sfGood;
    Boolean sfReplacing;   // saving over a file that exists
    OSType sfType;
    FSSpec sfFile;
    int16_t sfScript;
    uint16_t sfFlags;      // the Finder flags of the file chosen to open
    Boolean sfIsFolder;
    Boolean sfIsVolume;
    int32_t sfReserved1;
    int16_t sfReserved2;
};

using SFTypeList = OSType[4];
using ConstSFTypeListPtr = const OSType*;
// Answers true to leave the file described by the block out of the list.
using FileFilterProcPtr = Boolean (*)(CInfoPBPtr pb);
using FileFilterUPP = FileFilterProcPtr;
// Sees every item the dialog answers (first sfHookFirstItem) and answers the item to act on.
using DlgHookProcPtr = int16_t (*)(int16_t item, DialogPtr theDialog);
using DlgHookUPP = DlgHookProcPtr;

constexpr int16_t sfGetDialogID = -4000;
constexpr int16_t sfPutDialogID = -3999;
constexpr int16_t sfReplaceAlertID = -3996;
constexpr int16_t sfHookFirstItem = -1;

// Items of the open dialog.
constexpr int16_t getOpen = 1;
constexpr int16_t getCancel = 3;
constexpr int16_t getPath = 4;        // the folder shown
constexpr int16_t getParent = 5;      // up a folder
constexpr int16_t getNmList = 7;
// Items of the save dialog.
constexpr int16_t putSave = 1;
constexpr int16_t putCancel = 2;
constexpr int16_t putPrompt = 3;
constexpr int16_t putPath = 4;
constexpr int16_t putParent = 5;
constexpr int16_t putName = 7;
constexpr int16_t putNmList = 8;

// `where` is the dialog's top left in global coordinates; (-1, -1) centres it. numTypes
// -1 lists files of every type, otherwise those whose type is among the first numTypes of
// typeList. The prompt of the open dialogs is not shown. A reply that is not good is all
// zero.
void SFGetFile(Point where, ConstStr255Param prompt, FileFilterUPP fileFilter, int16_t numTypes,
               ConstSFTypeListPtr typeList, DlgHookUPP dlgHook, SFReply* reply);
void SFPGetFile(Point where, ConstStr255Param prompt, FileFilterUPP fileFilter, int16_t numTypes,
                ConstSFTypeListPtr typeList, DlgHookUPP dlgHook, SFReply* reply, int16_t dlgID,
                ModalFilterUPP filterProc);
void SFPutFile(Point where, ConstStr255Param prompt, ConstStr255Param origName, DlgHookUPP dlgHook,
               SFReply* reply);
void SFPPutFile(Point where, ConstStr255Param prompt, ConstStr255Param origName, DlgHookUPP dlgHook,
                SFReply* reply, int16_t dlgID, ModalFilterUPP filterProc);
// As SFPPutFile, but the list shows, beside the folders, only the files whose type is among
// the first numTypes of typeList: the files of the kind about to be saved.
void SFPPutFileOfTypes(Point where, ConstStr255Param prompt, ConstStr255Param origName, int16_t numTypes,
                       ConstSFTypeListPtr typeList, SFReply* reply, int16_t dlgID);
void StandardGetFile(FileFilterUPP fileFilter, int16_t numTypes, ConstSFTypeListPtr typeList,
                     StandardFileReply* reply);
void StandardPutFile(ConstStr255Param prompt, ConstStr255Param defaultName, StandardFileReply* reply);

// The folder the next dialog starts in (CurDirStore, a dirID on the one volume; 0 for the
// current folder) and the negated volume (SFSaveDisk). A good reply sets both.
int32_t LMGetCurDirStore();
void LMSetCurDirStore(int32_t dirID);
int16_t LMGetSFSaveDisk();
void LMSetSFSaveDisk(int16_t negatedVRefNum);
