// model/libraries/CRunTimeUtilities.cpp
#include "model/libraries/CRunTimeUtilities.h"

#include <cstring>

#include "framework/core/Failure.h"
#include "framework/core/PStrings.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/CLibsHandler.h"
#include "model/libraries/LibraryDialogs.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/text/TextUtils.h"

// Copies a library the user picks into another file, leaving out its 'VORL' resources.
// ConvertLibraryRTOrProtect runs both commands: it asks for confirmation, opens the library,
// checks the room, settles the target name and hands the work to WriteLibraryCopy. That routine
// builds the copy under a temporary name and moves it to its real name last. The Resource
// Manager's current file is shared state that the copy loop keeps switching, so a guard object
// restores it on the way out. Errors travel as failures up to ConvertLibraryRTOrProtect, which
// turns them into an alert.
DEFINE_CLASS_INFO(CRunTimeUtilities, CObject)

namespace {

constexpr uint32_t kUnknownFreeSpace = 1000000000u;
// Pascal strings start with their length in octal: \004 is 4 and \022 is 18, so a changed text
// needs its count changed too.
constexpr unsigned char kRunTimeSuffix[] = "\004.lrk";
constexpr unsigned char kTemporaryName[] = "\022Korvan copying.tmp";

// Puts the program's own resource file back whatever way the copy ends.
struct RunTimeProgramResFile {
    ~RunTimeProgramResFile() { UseResFile(LMGetCurApRefNum()); }
};

// Closes the new file (and forgets the temporary one) when a failure stops the copy.
struct NewFile {
    int16_t refNum = -1;
    int16_t vRefNum;
    int32_t dirID;
    // Becomes true only after the rename or replacement; until then the destructor deletes the
    // temporary file, closing it first because an open file cannot be deleted.
    Boolean done = false;
    ~NewFile() {
        if (refNum != -1) CloseResFile(refNum);
        if (!done) HDelete(vRefNum, dirID, kTemporaryName);
    }
};

// The Resource Manager keeps only the result of its latest call, so this must come before another
// of its calls overwrites the error.
void FailRes() {
    const OSErr err = ResError();
    if (err != noErr) Failure(err, 0);
}

// Answers the data and resource forks' lengths added together. The zeroed parameter block leaves
// the directory index at 0, which makes the File Manager look the file up by name.
int32_t LibraryLength(CLibrary* library, uint32_t* created, uint32_t* modified) {
    HParamBlockRec pb{};
    Str255 name;
    CopyPString(library->fileName, name);
    pb.fileParam.ioNamePtr = name;
    pb.fileParam.ioVRefNum = library->vRefNum;
    pb.fileParam.ioDirID = library->dirID;
    FailOSErr(PBHGetFInfoSync(&pb));
    *created = pb.fileParam.ioFlCrDat;
    *modified = pb.fileParam.ioFlMdDat;
    return pb.fileParam.ioFlLgLen + pb.fileParam.ioFlRLgLen;
}

// Copies every resource of the library file but the block sources into the current file.
void CopyResources(int16_t from, int16_t into) {
    UseResFile(from);
    const int16_t types = Count1Types();
    for (int16_t t = 1; t <= types; ++t) {
        // The inner loop leaves the new file current, and the Count1 and Get1 calls look only in
        // the current file, so the source must be selected again for each type and each resource.
        UseResFile(from);
        ResType type = 0;
        Get1IndType(&type, t);
        FailRes();
        if (type == 'VORL') continue;
        const int16_t count = Count1Resources(type);
        for (int16_t i = 1; i <= count; ++i) {
            UseResFile(from);
            Handle source = Get1IndResource(type, i);
            if (source == nullptr) Failure(ResError() != noErr ? ResError() : OSErr{resNotFound}, 0);
            int16_t id = 0;
            ResType sameType = 0;
            Str255 name;
            GetResInfo(source, &id, &sameType, name);
            const int16_t attributes = GetResAttrs(source);
            // The source stays loaded: open block types hold these very handles (their
            // icons, connectors and code), and releasing one would blank every block drawn
            // from it.
            const SignedByte state = HGetState(source);
            // Allocating the copy can purge unlocked purgeable blocks. The source is held for that
            // moment and then gets its former state back, before a failed copy is reported.
            HNoPurge(source);
            Handle copy = source;
            // AddResource refuses a handle that is already a resource, so it needs a duplicate of
            // the data.
            const OSErr err = HandToHand(&copy);
            HSetState(source, state);
            FailOSErr(err);
            UseResFile(into);
            AddResource(copy, type, id, name);
            // Until AddResource succeeds the copy is an ordinary handle that must be disposed of
            // here; afterwards it belongs to the resource map and ReleaseResource lets it go.
            if (ResError() != noErr) {
                DisposeHandle(copy);
                FailRes();
            }
            // Setting the attributes overwrites the changed mark as well, so ChangedResource has
            // to follow for WriteResource to write the data.
            SetResAttrs(copy, attributes);
            ChangedResource(copy);
            WriteResource(copy);
            FailRes();
            ReleaseResource(copy);
        }
    }
}

}  // namespace

// Only the length byte is cut before the suffix goes on: "Tools.lib" shrinks from 9 to 5 and
// becomes "Tools.lrk". A dot anywhere counts, so "My.Library" gives "My.Lib.lrk". A dotted name
// shorter than four characters, such as "a.b", just gets the suffix.
void RunTimeLibraryName(ConstStr255Param libraryName, Str255 runTimeName) {
    CopyPString(libraryName, runTimeName);
    const bool hasDot = std::memchr(libraryName + 1, '.', libraryName[0]) != nullptr;
    if (hasDot && runTimeName[0] >= 4) {
        runTimeName[0] = static_cast<unsigned char>(runTimeName[0] - 4);
    } else if (runTimeName[0] > 27) {
        runTimeName[0] = 27;
    }
    ConcatPStrings(runTimeName, kRunTimeSuffix);
}

// The product is taken in 64 bits because twice a large size overflows 32. With 3,000,000 bytes
// free, a library of 1,500,000 passes and one of 1,500,001 does not; a negative size counts as 0.
Boolean RoomToConvert(uint32_t freeBytes, int32_t librarySize) {
    const uint64_t room = freeBytes == 0 ? kUnknownFreeSpace : freeBytes;
    return room >= 2ull * static_cast<uint64_t>(librarySize < 0 ? 0 : librarySize);
}

void WriteLibraryCopy(CLibrary* library, int16_t vRefNum, int32_t dirID, ConstStr255Param name, OSType type) {
    uint32_t created = 0, modified = 0;
    LibraryLength(library, &created, &modified);
    RunTimeProgramResFile restore;
    // Destroyed before `restore`, so the new file is closed first and the program's file is made
    // current last.
    NewFile file{-1, vRefNum, dirID};
    // Clears a leftover temporary file, which would make HCreate fail; finding none is normal, so
    // the result is ignored.
    HDelete(vRefNum, dirID, kTemporaryName);
    FailOSErr(HCreate(vRefNum, dirID, kTemporaryName, kKorvanCreator, type));
    HCreateResFile(vRefNum, dirID, kTemporaryName);
    FailRes();
    file.refNum = HOpenResFile(vRefNum, dirID, kTemporaryName, fsRdWrPerm);
    if (file.refNum == -1) Failure(ResError() != noErr ? ResError() : OSErr{ioErr}, 0);
    CopyResources(library->refNum, file.refNum);
    UpdateResFile(file.refNum);
    FailRes();
    CloseResFile(file.refNum);
    // Keeps the destructor from closing the same file a second time.
    file.refNum = -1;

    HParamBlockRec pb{};
    Str255 temporary;
    CopyPString(kTemporaryName, temporary);
    pb.fileParam.ioNamePtr = temporary;
    pb.fileParam.ioVRefNum = vRefNum;
    pb.fileParam.ioDirID = dirID;
    // The dates are set after closing, since writing would change them again. Reading the block
    // first keeps the type and creator, which the set call writes back too.
    FailOSErr(PBHGetFInfoSync(&pb));
    pb.fileParam.ioFlCrDat = created;
    pb.fileParam.ioFlMdDat = modified;
    // The get call returns the file's number in this same field, so the directory must be put back
    // before the set call.
    pb.fileParam.ioDirID = dirID;
    FailOSErr(PBHSetFInfoSync(&pb));

    // The finished copy takes the place of a file of its name in one step.
    FSSpec from, to;
    FailOSErr(FSMakeFSSpec(vRefNum, dirID, kTemporaryName, &from));
    if (FSMakeFSSpec(vRefNum, dirID, name, &to) == noErr)
        FailOSErr(FSpReplaceFile(&from, &to));
    else
        FailOSErr(HRename(vRefNum, dirID, kTemporaryName, name));
    file.done = true;
}

void CRunTimeUtilities::ConvertLibraryToRunTime() { ConvertLibraryRTOrProtect(false); }
void CRunTimeUtilities::ProtectLibrary() { ConvertLibraryRTOrProtect(true); }

void CRunTimeUtilities::ConvertLibraryRTOrProtect(Boolean protect) {
    if (protect) {
        if (CautionAlert(kProtectAlert, nullptr) != 1) return;
        if (CautionAlert(kProtectAgainAlert, nullptr) != 1) return;
    } else if (NoteAlert(kRunTimeAlert, nullptr) != 1) {
        return;
    }
    CLibrary* library = gLibsHandler != nullptr ? gLibsHandler->OpenLibrary(nullptr, nullptr, nullptr, true)
                                                : nullptr;
    if (library == nullptr) {
        StopAlert(kNotConvertedAlert, nullptr);
        return;
    }
    uint32_t created = 0, modified = 0;
    const int32_t size = LibraryLength(library, &created, &modified);
    Str255 volName;
    volName[0] = 0;
    int16_t v = 0;
    uint32_t free = 0, total = 0;
    // If this fails, `free` stays 0, which RoomToConvert takes as unknown rather than full.
    HGetVInfo(library->vRefNum, volName, &v, &free, &total);
    if (!RoomToConvert(free, size)) {
        StopAlert(kConversionFailedAlert, nullptr);
        return;
    }
    int16_t vRefNum = library->vRefNum;
    int32_t dirID = library->dirID;
    Str255 name;
    if (protect) {
        Str255 prompt;
        GetIndString(prompt, 500, kProtectPrompt);
        if (!TheLibraryDialogs().ChooseNewLibraryFile(prompt, library->fileName, &vRefNum, &dirID, name)) {
            StopAlert(kNotConvertedAlert, nullptr);
            return;
        }
    } else {
        RunTimeLibraryName(library->fileName, name);
    }
    // Never over the library itself: its file is the source of the copy.
    FSSpec source, target;
    // A target that does not exist yet gives no match. Case is ignored, and a library already
    // ending in ".lrk" yields its own name and is stopped here.
    const Boolean sameFile =
        FSMakeFSSpec(library->vRefNum, library->dirID, library->fileName, &source) == noErr &&
        FSMakeFSSpec(vRefNum, dirID, name, &target) == noErr && source.vRefNum == target.vRefNum &&
        source.parID == target.parID && EqualString(source.name, target.name, false, true);
    if (sameFile) {
        StopAlert(kNotConvertedAlert, nullptr);
        return;
    }
    Boolean written = false;
    TRY {
        WriteLibraryCopy(library, vRefNum, dirID, name, protect ? kLibraryType : kRunTimeLibraryType);
        written = true;
    } CATCH {
        NO_PROPAGATE;   // reported below as the conversion's failure
    } ENDTRY
    if (written)
        NoteAlert(kConvertedAlert, nullptr);
    else
        StopAlert(kConversionFailedAlert, nullptr);
}
