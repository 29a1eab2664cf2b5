// app/StartupGlobals.cpp
#include "app/StartupGlobals.h"

#include <fenv.h>

#include <algorithm>
#include <cctype>
#include <iterator>

#include "app/CKorvan2App.h"
#include "framework/core/Failure.h"
#include "framework/fastedit/CFastTask.h"
#include "model/libraries/CLibsHandler.h"
#include "model/run/RunStatus.h"
#include "shell/ByteOrder.h"
#include "shell/DialogFilter.h"
#include "shell/TextSettings.h"
#include "shell/dll/DLLs.h"
#include "shell/help/HelpCalls.h"
#include "toolbox/files/Files.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

namespace {

// Fills process-wide globals from the resource chain, the catalog and fixed defaults, for later
// code to read. The folder, text and colour steps read resources, so the program's resource file
// must be open before them. The folder step also needs gAppVRefNum and gAppDirID already set, and
// takes whichever resource file is current at that moment.
constexpr int16_t kFolderNames = 132;
constexpr int16_t kLibrariesFolderItem = 10;
constexpr int16_t kMessageParts = 500;
constexpr int16_t kWaitTextItem = 31;
constexpr int16_t kHelpStrings = 600, kMainHelpFileItem = 10;
constexpr int16_t kWebLinks = 611;
constexpr int16_t kDrawingColourTable = 1000;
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
    // Cleared first, so that an early return or a failed lookup leaves both at 0 instead of a
    // stale folder.
    libsFolderDirID = 0;
    gLibsFolderVRefNum = 0;
    Str255 name;
    GetIndString(name, kFolderNames, kLibrariesFolderItem);
    if (name[0] == 0 || gAppVRefNum == 0) return;
    // Zeroed, the block has a directory index of 0, which makes the catalog call look the item up
    // by name.
    CInfoPBRec info{};
    info.hFileInfo.ioNamePtr = name;
    info.hFileInfo.ioVRefNum = gAppVRefNum;
    info.hFileInfo.ioDirID = gAppDirID;
    // A library opened there records this volume, so that a model saved with it finds it again.
    if (PBGetCatInfoSync(&info) == noErr && (info.hFileInfo.ioFlAttrib & kFolderAttribute) != 0) {
        // A plain file of that name also answers noErr, hence the attribute test above. The ID
        // read here is the found folder's own, not the parent's passed in.
        libsFolderDirID = info.dirInfo.ioDrDirID;
        gLibsFolderVRefNum = gAppVRefNum;
    }
}

Str255 gUrl1 = {0}, gUrl2 = {0}, gUrl3 = {0}, gUrl4 = {0}, gUrl5 = {0};
Str255 gMainHelpExtension = {0};

void SetStartupTexts() {
    GetIndString(gWaitStr, kMessageParts, kWaitTextItem);
    GetIndString(gMainHelpFile, kHelpStrings, kMainHelpFileItem);
    const int n = gMainHelpFile[0];
    gMainHelpExtension[0] = static_cast<unsigned char>(n < 3 ? n : 3);
    // Pascal strings count from 1: with n = 9 and three to copy, bytes 7, 8 and 9 are taken.
    for (int i = 0; i < gMainHelpExtension[0]; ++i) gMainHelpExtension[1 + i] = gMainHelpFile[n - gMainHelpExtension[0] + 1 + i];
    auto is = [](const char* three) {
        if (gMainHelpExtension[0] != 3) return false;
        for (int i = 0; i < 3; ++i)
            if (std::tolower(gMainHelpExtension[1 + i]) != three[i]) return false;
        return true;
    };
    gMainHelpFileType = is("htm") || is("chm") ? 1 : 0;
    unsigned char* links[] = {gUrl1, gUrl2, gUrl3, gUrl4, gUrl5};
    for (int i = 0; i < 5; ++i) GetIndString(links[i], kWebLinks, static_cast<int16_t>(i + 1));
}

void SetTextDefaults() {
    gFontNum = kDefaultFont;
    gFontSize = kDefaultFontSize;
    gFontStyle = 0;
    gFontJust = 0;
    gFontBorder = 0;
    gFontChanged = 0;
    // A repeated call keeps the existing region, so pointers to it stay valid.
    if (textRgn == nullptr) textRgn = NewRgn();
}

RGBColor gColors[14] = {};

void LoadDrawingColours() {
    Handle table = GetResource('clut', kDrawingColourTable);
    FailNILRes(table);
    const auto* colours = reinterpret_cast<const ColorTable*>(*table);
    // ctSize is the last index, not the count: 3 means four entries, and the remaining gColors
    // keep their values; 15 means sixteen, cut to 14.
    const int count = std::min<int>(static_cast<int>(std::size(gColors)), colours->ctSize + 1);
    for (int i = 0; i < count; ++i) {
        const auto& c = colours->ctTable[i].rgb;
        gColors[i] = RGBColor{c.red, c.green, c.blue};
    }
}
