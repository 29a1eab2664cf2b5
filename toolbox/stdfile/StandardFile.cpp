// toolbox/stdfile/StandardFile.cpp
// The Standard File calls: each runs the file dialog and turns its answer into the reply
// record the caller asked for.
#include "toolbox/stdfile/StandardFile.h"

#include <cstring>

#include "toolbox/stdfile/FileDialog.h"

namespace {

// These two values outlive each call and are shared with callers through the LM accessors at the
// end.
int32_t gCurDirStore = 0;
// Holds the volume reference with its sign flipped; negation widens to int, hence the cast back to
// 16 bits.
int16_t gSFSaveDisk = static_cast<int16_t>(-kHostVRefNum);

// The classic reply names the folder by a working directory.
void FillSFReply(const stdfile::FileDialogAnswer& answer, SFReply* reply) {
    // Clearing comes first so that both early returns below leave an all-zero reply, whatever the
    // caller's record held before.
    std::memset(reply, 0, sizeof *reply);
    if (!answer.good) return;
    int16_t wd = 0;
    if (OpenWD(kHostVRefNum, answer.dirID, 0, &wd) != noErr) return;   // no reply without its folder
    reply->good = true;
    reply->fType = answer.type;
    reply->vRefNum = wd;
    // A Pascal string carries its length in byte 0, so the copy takes one byte more than the
    // length: "Gamma" copies 6 bytes. The longest name, 255, copies 256 and just fills a Str255.
    std::memcpy(reply->fName, answer.name, static_cast<size_t>(answer.name[0]) + 1);
}

// Names the file by an FSSpec instead of a working directory, so nothing is opened here. Fields
// not assigned below, such as sfScript and sfIsFolder, stay zero.
void FillStandardReply(const stdfile::FileDialogAnswer& answer, StandardFileReply* reply) {
    std::memset(reply, 0, sizeof *reply);
    if (!answer.good) return;
    const OSErr err = FSMakeFSSpec(kHostVRefNum, answer.dirID, answer.name, &reply->sfFile);
    // fnfErr is the normal result when saving under a new name: the spec is still filled in and
    // only the file is absent. Other errors give no usable spec.
    if (err != noErr && err != fnfErr) {
        // Clears again because the failed call was handed sfFile to write into, and a reply that
        // is not good must be all zero.
        std::memset(reply, 0, sizeof *reply);
        return;
    }
    reply->sfGood = true;
    reply->sfReplacing = answer.replacing;
    reply->sfType = answer.type;
    reply->sfFlags = answer.flags;
}

// Options not set here keep their defaults: every type listed, no filter and no hooks.
stdfile::FileDialogOptions DialogOptions(stdfile::Mode mode, Point where, int16_t dlgID) {
    stdfile::FileDialogOptions o;
    o.mode = mode;
    o.where = where;
    o.dlgID = dlgID;
    return o;
}

stdfile::FileDialogOptions PutOptions(Point where, ConstStr255Param prompt, ConstStr255Param origName,
                                      int16_t dlgID) {
    stdfile::FileDialogOptions o = DialogOptions(stdfile::Mode::put, where, dlgID);
    o.prompt = prompt;
    o.origName = origName;
    return o;
}

}  // namespace

void SFGetFile(Point where, ConstStr255Param prompt, FileFilterUPP fileFilter, int16_t numTypes,
               ConstSFTypeListPtr typeList, DlgHookUPP dlgHook, SFReply* reply) {
    // The null check on reply is left to SFPGetFile.
    SFPGetFile(where, prompt, fileFilter, numTypes, typeList, dlgHook, reply, sfGetDialogID, nullptr);
}

void SFPGetFile(Point where, ConstStr255Param /*prompt*/, FileFilterUPP fileFilter, int16_t numTypes,
                ConstSFTypeListPtr typeList, DlgHookUPP dlgHook, SFReply* reply, int16_t dlgID,
                ModalFilterUPP filterProc) {
    // Returning before the dialog runs means the user is never asked for an answer that has
    // nowhere to go.
    if (!reply) return;
    stdfile::FileDialogOptions o = DialogOptions(stdfile::Mode::get, where, dlgID);
    o.fileFilter = fileFilter;
    o.numTypes = numTypes;
    o.typeList = typeList;
    o.dlgHook = dlgHook;
    o.filterProc = filterProc;
    // The dialog runs to its end before FillSFReply is entered, so the caller's reply keeps its
    // old contents while a hook or filter is being called.
    FillSFReply(stdfile::RunFileDialog(o), reply);
}

void SFPutFile(Point where, ConstStr255Param prompt, ConstStr255Param origName, DlgHookUPP dlgHook,
               SFReply* reply) {
    SFPPutFile(where, prompt, origName, dlgHook, reply, sfPutDialogID, nullptr);
}

void SFPPutFile(Point where, ConstStr255Param prompt, ConstStr255Param origName, DlgHookUPP dlgHook,
                SFReply* reply, int16_t dlgID, ModalFilterUPP filterProc) {
    if (!reply) return;
    stdfile::FileDialogOptions o = PutOptions(where, prompt, origName, dlgID);
    o.dlgHook = dlgHook;
    o.filterProc = filterProc;
    FillSFReply(stdfile::RunFileDialog(o), reply);
}

void SFPPutFileOfTypes(Point where, ConstStr255Param prompt, ConstStr255Param origName, int16_t numTypes,
                       ConstSFTypeListPtr typeList, SFReply* reply, int16_t dlgID) {
    if (!reply) return;
    stdfile::FileDialogOptions o = PutOptions(where, prompt, origName, dlgID);
    // In put mode the type list only narrows what is listed; the reply's type still comes from the
    // answer.
    o.numTypes = numTypes;
    o.typeList = typeList;
    FillSFReply(stdfile::RunFileDialog(o), reply);
}

void StandardGetFile(FileFilterUPP fileFilter, int16_t numTypes, ConstSFTypeListPtr typeList,
                     StandardFileReply* reply) {
    if (!reply) return;
    // The default position of (-1, -1) is kept, so the dialog is centred.
    stdfile::FileDialogOptions o;
    o.mode = stdfile::Mode::get;
    o.fileFilter = fileFilter;
    o.numTypes = numTypes;
    o.typeList = typeList;
    o.dlgID = sfGetDialogID;
    FillStandardReply(stdfile::RunFileDialog(o), reply);
}

void StandardPutFile(ConstStr255Param prompt, ConstStr255Param defaultName, StandardFileReply* reply) {
    if (!reply) return;
    // numTypes stays -1, so files of every type are listed beside the folders.
    stdfile::FileDialogOptions o;
    o.mode = stdfile::Mode::put;
    o.prompt = prompt;
    o.origName = defaultName;
    o.dlgID = sfPutDialogID;
    FillStandardReply(stdfile::RunFileDialog(o), reply);
}

int32_t LMGetCurDirStore() { return gCurDirStore; }
void LMSetCurDirStore(int32_t dirID) { gCurDirStore = dirID; }
int16_t LMGetSFSaveDisk() { return gSFSaveDisk; }
// Stores the value as given: the caller does the negating.
void LMSetSFSaveDisk(int16_t negatedVRefNum) { gSFSaveDisk = negatedVRefNum; }
