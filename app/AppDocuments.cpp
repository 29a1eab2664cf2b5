// app/AppDocuments.cpp
// The application's documents: a new model, the open dialog with the program's file
// types, and opening a file by its type (a model, a library; a model already open comes
// to the front instead of opening twice, and an untitled model never changed takes the
// first model opened).
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/CKorvan2App.h"
#include "devtools/structure/CDebugToolsGrid.h"
#include "framework/core/CList.h"
#include "framework/core/Failure.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/views/CPane.h"
#include "model/blocks/BlockCallState.h"
#include "model/files/ModelFileKinds.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/CLibsHandler.h"
#include "modelwindow/CWorkShtDoc.h"
#include "shell/ErrorAlert.h"
#include "shell/OpenDocuments.h"
#include "shell/PreferenceGlobals.h"
#include "toolbox/files/Files.h"
#include "toolbox/stdfile/StandardFile.h"

const OSType kOpenFileTypes[kOpenFileTypeCount] = {'KV2S', 'TEXT', 'DATA', 'HTML', 'LAY ', 'ATF ',
                                                   '?\?\?\?', 'KVTS', 'AD08', 'BINA', 'pBIN'};
int16_t gLastVRefNum = 0;
int32_t gLastDirID = 0;

namespace {

// Message of list 300 for a file that is no model, library or text; the file's name follows.
constexpr int16_t kNotAnOpenableFileError = 270;

// The older library formats and the current one.
constexpr OSType kLibraryTypes[] = {'KVTL', 'KV2L', 'AD09', kLibraryType};
constexpr OSType kTextTypes[] = {'TEXT', 'HTML'};

template <size_t N>
bool Among(OSType type, const OSType (&types)[N]) {
    for (OSType t : types)
        if (t == type) return true;
    return false;
}

// The automatic library search is on while a library opens from a file, whatever the
// preference says, and gets its value back however the open ends.
class AutoSearchOn {
public:
    AutoSearchOn() : saved_(gAutoSearch) { gAutoSearch = true; }
    ~AutoSearchOn() { gAutoSearch = saved_; }
    AutoSearchOn(const AutoSearchOn&) = delete;
    AutoSearchOn& operator=(const AutoSearchOn&) = delete;

private:
    Boolean saved_;
};

std::string PathOf(const SFReply* reply) {
    std::string path;
    if (MacNameToPath(reply->vRefNum, 0, reply->fName, &path) != noErr) return {};
    return path;
}

// The model document open on `path`: the one of its file name, when it is this very
// file; a model of that name from another folder is another model.
CWorkShtDoc* FindOpenModel(const std::string& path) {
    if (path.empty()) return nullptr;
    auto* doc = static_cast<CWorkShtDoc*>(FindOpenDoc(path, "CWorkShtDoc"));
    if (doc == nullptr || doc->path.empty()) return doc;
    std::error_code ec;
    return std::filesystem::weakly_canonical(doc->path, ec) == std::filesystem::weakly_canonical(path, ec) ? doc
                                                                                                         : nullptr;
}

void OpenLibraryFile(const SFReply* reply) {
    fileGet where{};
    where.vRefNum = reply->vRefNum;
    int16_t volume = 0;
    int32_t procID = 0;
    if (GetWDInfo(reply->vRefNum, &volume, &where.dirID, &procID) != noErr) where.dirID = 0;
    HGetVol(where.volName, &volume, &procID);
    std::memcpy(where.fileName, reply->fName, reply->fName[0] + 1u);
    AutoSearchOn searching;
    gLibsHandler->OpenLibrary(&where, nullptr, nullptr, true);
}

}  // namespace

DocumentKind DocumentKindOf(OSType fileType, ConstStr255Param fileName) {
    if (IsModelFile(fileType, fileName)) return DocumentKind::model;
    if (Among(fileType, kTextTypes)) {
        const std::string name(reinterpret_cast<const char*>(fileName + 1), fileName[0]);
        return IsIncludeFileName(name) ? DocumentKind::include : DocumentKind::text;
    }
    if (Among(fileType, kLibraryTypes)) return DocumentKind::library;
    return DocumentKind::other;
}

void CKorvan2App::CreateDocument() {
    if (AppResourceCheck()) return;
    auto* doc = new CWorkShtDoc;
    doc->IWorkShtDoc(this);
    doc->NewFile();
    doc->Select();
}

namespace {

// The open dialog lists only what Open opens: a file of a listed type that opens as
// nothing (the program itself, a data file) stays out of the list.
Boolean OpensAsNothing(CInfoPBPtr pb) {
    if (pb == nullptr || pb->hFileInfo.ioNamePtr == nullptr) return false;
    return DocumentKindOf(pb->hFileInfo.ioFlFndrInfo.fdType, pb->hFileInfo.ioNamePtr) == DocumentKind::other;
}

}  // namespace

void CKorvan2App::ChooseFile(SFReply* reply) {
    Point where;
    FindDlogPosition('DLOG', sfGetDialogID, &where);
    const int32_t savedDir = LMGetCurDirStore();
    const int16_t savedDisk = LMGetSFSaveDisk();
    if (gLastVRefNum != 0 && gLastDirID != 0) {
        LMSetSFSaveDisk(gLastVRefNum);
        LMSetCurDirStore(gLastDirID);
    }
    static const unsigned char kNoPrompt[1] = {0};
    SFPGetFile(where, kNoPrompt, OpensAsNothing, kOpenFileTypeCount, kOpenFileTypes, nullptr, reply, sfGetDialogID,
               nullptr);
    gLastVRefNum = LMGetSFSaveDisk();
    gLastDirID = LMGetCurDirStore();
    LMSetCurDirStore(savedDir);
    LMSetSFSaveDisk(savedDisk);
}

void CKorvan2App::OpenDocument(SFReply* reply) {
    if (AppResourceCheck()) return;
    if (DocumentKindOf(reply->fType, reply->fName) == DocumentKind::model) reply->fType = kModelFileType;
    myOpenFailed = false;
    documentOpened = true;
    switch (DocumentKindOf(reply->fType, reply->fName)) {
    case DocumentKind::text:
        OpenTextDocument(reply);
        break;
    case DocumentKind::include:
        OpenIncludeDocument(reply->fName, reply->vRefNum, 0, 0);
        break;
    case DocumentKind::library:
        if (gLibsHandler != nullptr) OpenLibraryFile(reply);
        break;
    case DocumentKind::model: {
        const std::string path = PathOf(reply);
        if (path.empty()) {
            myOpenFailed = true;
            Failure(fnfErr, 0);
        }
        if (CWorkShtDoc* open = FindOpenModel(path)) {
            gActiveModelDoc = open;
            gActiveModelWorkSht = open->worksheet;
        } else {
            CWorkShtDoc* before = gActiveModelDoc;
            TRY {
                if (before != nullptr && !before->dirty && before->path.empty() && before->file == nullptr) {
                    // The untouched untitled model takes the file; a failed read disposes of it.
                    if (!before->OpenPath(path)) {
                        if (before->window == nullptr) before->Dispose();
                        myOpenFailed = true;
                    }
                } else {
                    auto* doc = new CWorkShtDoc;
                    doc->IWorkShtDoc(this);
                    if (!doc->OpenPath(path) || doc->window == nullptr) {
                        if (gActiveModelDoc == doc) gActiveModelDoc = nullptr, gActiveModelWorkSht = nullptr;
                        if (doc->window == nullptr) doc->Dispose();
                        if (before != nullptr) {
                            before->Select();
                            gActiveModelDoc = before;
                            gActiveModelWorkSht = before->worksheet;
                        }
                        myOpenFailed = true;
                    }
                }
            } CATCH {
                gActiveModelDoc = nullptr;
                gActiveModelWorkSht = nullptr;
                myOpenFailed = true;
                NO_PROPAGATE;
            } ENDTRY
        }
        if (CWorkShtDoc* model = gActiveModelDoc) {
            model->ActivateAllEmbeds();
            model->OpenModelMsgs();
            model->Select();
            if (model->mainPane != nullptr) model->mainPane->Refresh();
            if (!myOpenFailed) AnnounceOpened(path);
        }
        gDuringModelRead = false;
        break;
    }
    case DocumentKind::other:
        // Nothing the program can show: it says what the file is not and opens nothing.
        error(kNotAnOpenableFileError, reply->fName, false);
        myOpenFailed = true;
        break;
    }
    StartRunAskedWhileOpening();
}
