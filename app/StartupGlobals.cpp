// app/StartupGlobals.cpp
#include "app/StartupGlobals.h"

#include <fenv.h>

#include "app/CKorvan2App.h"
#include "framework/fastedit/CFastTask.h"
#include "model/libraries/CLibsHandler.h"
#include "model/run/RunStatus.h"
#include "shell/ByteOrder.h"
#include "shell/DialogFilter.h"
#include "shell/TextSettings.h"
#include "shell/dll/DLLs.h"
#include "toolbox/files/Files.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

namespace {

constexpr int16_t kFolderNames = 132;
constexpr int16_t kLibrariesFolderItem = 10;
constexpr int16_t kMessageParts = 500;
constexpr int16_t kWaitTextItem = 31;
constexpr int16_t kDefaultFont = 1;
constexpr int16_t kDefaultFontSize = 9;
constexpr SInt8 kFolderAttribute = 0x10;

}  // namespace

void MaskFloatingPointExceptions() { fedisableexcept(FE_ALL_EXCEPT); }

void SetProgramFolders() {
    gMachineType = kMachineIntel;
    gExtensionFiles = CurResFile();
    gLastVRefNum = gAppVRefNum;
    gLastDirID = gAppDirID;
    libsFolderDirID = 0;
    Str255 name;
    GetIndString(name, kFolderNames, kLibrariesFolderItem);
    if (name[0] == 0 || gAppVRefNum == 0) return;
    CInfoPBRec info{};
    info.hFileInfo.ioNamePtr = name;
    info.hFileInfo.ioVRefNum = gAppVRefNum;
    info.hFileInfo.ioDirID = gAppDirID;
    if (PBGetCatInfoSync(&info) == noErr && (info.hFileInfo.ioFlAttrib & kFolderAttribute) != 0)
        libsFolderDirID = info.dirInfo.ioDrDirID;
}

void SetStartupTexts() { GetIndString(gWaitStr, kMessageParts, kWaitTextItem); }

void SetTextDefaults() {
    gFontNum = kDefaultFont;
    gFontSize = kDefaultFontSize;
    gFontStyle = 0;
    gFontJust = 0;
    gFontBorder = 0;
    gFontChanged = 0;
    if (textRgn == nullptr) textRgn = NewRgn();
}
