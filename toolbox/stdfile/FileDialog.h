// toolbox/stdfile/FileDialog.h
#pragma once
// The modal session behind every Standard File call: the dialog, the list of the folder's
// entries, moving between folders, and the answer.
#include "toolbox/stdfile/StandardFile.h"

namespace stdfile {

enum class Mode { get, put };

struct FileDialogOptions {
    Mode mode = Mode::get;
    Point where{-1, -1};
    ConstStr255Param prompt = nullptr;
    ConstStr255Param origName = nullptr;
    FileFilterUPP fileFilter = nullptr;
    int16_t numTypes = -1;
    ConstSFTypeListPtr typeList = nullptr;
    DlgHookUPP dlgHook = nullptr;
    int16_t dlgID = sfGetDialogID;
    ModalFilterUPP filterProc = nullptr;
};

struct FileDialogAnswer {
    bool good = false;
    int32_t dirID = 0;         // the folder, on the one volume
    Str255 name{};
    OSType type = 0;           // the type of the file opened (0 when saving)
    uint16_t flags = 0;        // its Finder flags
    bool replacing = false;    // saving over an existing file, confirmed by the user
};

FileDialogAnswer RunFileDialog(const FileDialogOptions& options);

}  // namespace stdfile
