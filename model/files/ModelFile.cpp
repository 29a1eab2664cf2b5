// model/files/ModelFile.cpp
#include "model/files/ModelFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "framework/core/Failure.h"
#include "model/blocks/BlockRecord.h"
#include "model/hblocks/CHBlock.h"
#include "model/blocks/CSubBlockList.h"
#include "model/files/DocumentRecords.h"
#include "model/files/ModelConversion.h"
#include "model/files/ScratchCopies.h"
#include "model/libraries/CLibsHandler.h"
#include "model/libraries/OpenLibraries.h"
#include "model/run/SimOrder.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "model/worksheet/RecordFile.h"
#include "model/worksheet/WorkShtRecord.h"
#include "model/files/GlobalArrayDatabase.h"
#include "model/globalarrays/KvDB.h"
#include "shell/ByteOrder.h"
#include "shell/CKorvanFile.h"
#include "shell/ErrorAlert.h"
#include "shell/ErrorWords.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/files/FileErrors.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

namespace {

constexpr int16_t kBreakpointVersion = 2800;
constexpr int16_t kOldAdviseVersion = 2603;
constexpr int16_t kSuffixList = 1024 + 500;
constexpr int16_t kSuffixIndex = 111;
constexpr int16_t kCancelItem = 2;
constexpr int16_t kMsgNoMemory = 37;

void ToFileGet(const FileGetEntry& e, fileGet* g) {
    g->vRefNum = e.vRefNum;
    std::memcpy(g->volName, e.path, e.path[0] + 1u);
    g->dirID = e.dirID;
    std::memcpy(g->fileName, e.name, e.name[0] + 1u);
}

void FromFileGet(const fileGet& g, FileGetEntry* e) {
    e->vRefNum = g.vRefNum;
    std::memcpy(e->path, g.volName, g.volName[0] + 1u);
    e->dirID = g.dirID;
    std::memcpy(e->name, g.fileName, g.fileName[0] + 1u);
}

void WriteBytes(CKorvanFile* file, const std::vector<uint8_t>& bytes) {
    if (!bytes.empty())
        file->WriteSome(bytes.data(), int32_t(bytes.size()));
}

// The libraries of the table, opened (asking the user only when one is not found) at the
// positions the block records name.
void OpenModelLibraries(const LibraryTable& table, CLibrary** links) {
    for (int32_t i = 0; i < kLibraryEntries; ++i) {
        links[i] = nullptr;
        if (table.entries[i].name[0] == 0 || gLibsHandler == nullptr)
            continue;
        fileGet where;
        ToFileGet(table.entries[i], &where);
        links[i] = gLibsHandler->OpenLibrary(&where, nullptr, nullptr, false);
        if (links[i] == nullptr)
            links[i] = gLibsHandler->OpenLibrary(&where, nullptr, nullptr, true);
    }
}

// The old model is renamed so that the converted one does not overwrite it, and the user
// is told which major version it came from; cancelling ends the read silently.
void ConfirmConversion(int16_t version, StringPtr name) {
    Str255 suffix;
    GetIndString(suffix, kSuffixList, kSuffixIndex);
    MakeConvertedName(name, suffix);
    Str255 major = {1, static_cast<unsigned char>(OldMajorVersion(version))};
    ParamText(name, major, nullptr, nullptr);
    if (NoteAlert(kConversionAlert, nullptr) == kCancelItem)
        Failure(kSilentCancel, 0);
}

CKorvanFile* OpenModelPath(const std::string& path) {
    FailUnlessModelFileKind(path);
    FSSpec fsSpec;
    FailOSErr(PathToFSSpec(path, &fsSpec));
    CKorvanFile* file = new CKorvanFile;
    file->IKorvanFile(kModelFile);
    TRY {
        file->SpecifyFSSpec(fsSpec);
        file->Open(fsRdPerm);
    } CATCH {
        file->Dispose();
    } ENDTRY
    return file;
}

}  // namespace

void WriteKorvanModel(CKorvanFile* file, CResFile* resFile, CWorkSht* worksheet, const ModelDocument& document,
                      Boolean selectedOnly) {
    file->SetMark(0, fsFromStart);
    file->SetLength(0);
    // The records go to memory and reach the file in one write at the end.
    file->HoldInMemory();
    WriteModelFileHeader(file);
    ModelDocRecord doc = document.doc;
    doc.modelVersion = kModelFileVersion;
    WriteDocRecord(file, doc);
    WriteModelNames(file, document.names);

    LibraryTable table = {};
    if (gLibsHandler != nullptr) {
        fileGet used[kLibraryEntries] = {};
        gLibsHandler->GetUsedLibsList(worksheet, selectedOnly, used, false, false);
        for (int32_t i = 0; i < kLibraryEntries; ++i)
            FromFileGet(used[i], &table.entries[i]);
    } else {
        table = document.libs;
    }
    WriteLibraryTable(file, table);

    WriteKorvanDB(file, document.database.get());
    // An empty list reads back the same as none: a model read without breakpoints is
    // written back without the chunk.
    if (document.breakpoints != nullptr && document.breakpoints->Count() > 0) document.breakpoints->WriteBreakpoints(file);
    worksheet->WriteKorvanDataFile(file, resFile, selectedOnly);
    WriteRecordTag(file, 'ENDF');
    file->ReleaseMemory();
}

Boolean ReadKorvanModel(CKorvanFile* file, CResFile* resFile, CWorkSht* worksheet, ModelDocument* document,
                        Point* target, Rect* area, StringPtr name) {
    InstallBlockRecords();
    InstallHBlocks();
    __ForgetObject(gSubBlockList);   // substitutes chosen for another model do not carry over
    gBadLink = false;
    gDisconnErr = false;
    gShownOffSheetError = false;
    CLibrary* links[kModelLibraries] = {};
    CLibrary** savedLinks = gLibLink;
    const int16_t savedVersion = gReadVersionNum;
    gLibLink = links;

    ModelDocument read = *document;
    Boolean converted = false;
    TRY {
        if (FreeMem() / 11 < file->GetLength() / 10)   // room for 1.1 times the file
            Failure(kSilentCancel, ModelFileMessage(kMsgNoMemory));
        // Read once, and parsed from memory.
        file->HoldInMemory();
        file->SetMark(0, fsFromStart);
        ReadModelFileHeader(file, &read.header);
        gReadVersionNum = read.header.version;
        // A file that does not end in its end record was cut short: damaged, and refused
        // before anything of it reaches the model.
        {
            const int32_t here = file->GetMark();
            if (file->GetLength() - here < 4)
                FailDamagedRecord();
            file->SetMark(file->GetLength() - 4, fsFromStart);
            const bool whole = ReadRecordTag(file) == 'ENDF';
            file->SetMark(here, fsFromStart);
            if (!whole)
                FailDamagedRecord();
        }
        if (target == nullptr && name != nullptr && NeedsConversion(read.header.version, true, false)) {
            ConfirmConversion(read.header.version, name);
            converted = true;
        }
        // The merge form reads the document record past: the open model keeps its own.
        ModelDocRecord scratch;
        ReadDocRecord(file, read.header, target == nullptr ? &read.doc : &scratch);
        if (target != nullptr && read.doc.timeUnits == 0)
            read.doc.timeUnits = 1;
        ModelNames names = read.names;
        int32_t tag = ReadModelNames(file, &names);
        if (target == nullptr)
            read.names = names;
        ReadLibraryTable(file, read.header, tag, &read.libs);
        OpenModelLibraries(read.libs, links);

        read.database.reset(ReadKorvanDB(file, gReadVersionNum), DisposeKvDB);
        read.breakpoints = NewModelBreakpoints();
        if (gReadVersionNum >= kBreakpointVersion)
            read.breakpoints->ReadBreakpoints(file);
        if (gReadVersionNum < kOldAdviseVersion)
            SkipKorvanAdvise(file);

        if (ReadRecordTag(file) != kTagWorksheet)
            FailDamagedRecord();
        worksheet->ReadKorvanDataFile(file, resFile, target, area);
        ChangedSimOrder(worksheet, worksheet, read.doc.simOrder);
        file->ReleaseMemory();
    } CATCH {
        if (gLastError == eofErr)   // the file ends inside a record
            SetFailInfo(gLastError, kMsgRecordDamaged);
        file->ReleaseMemory();   // nothing was written: this gives nothing back but the mark
        gLibLink = savedLinks;
        gReadVersionNum = savedVersion;
    } ENDTRY
    gLibLink = savedLinks;
    gReadVersionNum = savedVersion;
    if (target != nullptr)
        read.doc.locked = 0;
    *document = read;
    if (gDisconnErr)
        error(kMsgConnectionsLost, nullptr, false);
    return converted;
}

namespace {

// The scratch file a save writes before it takes the model's place: "es", six characters
// no other save in the folder uses at the same time, ".mok".
constexpr const char* kScratchPrefix = "es";
constexpr const char* kScratchSuffix = ".mok";
constexpr OSType kModelFileKind = 'KV2S';
constexpr OSType kProgramCreator = 'DORO';

// The model's name with its last three characters replaced by "bak".
void BackupName(ConstStr255Param name, Str255 backup) {
    std::memcpy(backup, name, name[0] + 1u);
    const int keep = backup[0] >= 3 ? backup[0] - 3 : 0;
    std::memcpy(backup + 1 + keep, "bak", 3);
    backup[0] = static_cast<unsigned char>(keep + 3);
}

// The file a save replaces: a symbolic link is followed to the file it names, so that
// the link stays a link and its file takes the new content.
std::string SaveTarget(const std::string& path) {
    std::error_code ec;
    std::filesystem::path at = path;
    for (int hops = 0; hops < 40 && std::filesystem::is_symlink(at, ec); ++hops) {
        const std::filesystem::path to = std::filesystem::read_symlink(at, ec);
        if (ec) break;
        at = to.is_absolute() ? to : at.parent_path() / to;
    }
    return at.lexically_normal().string();
}

// The permissions a new model file gets: those the user's file-creation mask leaves.
mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// A new, empty scratch file beside the model, with the model's mode and group, its Finder
// information that of a model; answers its path.
std::string NewScratchFile(const std::string& folder, mode_t mode, gid_t group) {
    std::string path = folder + "/" + kScratchPrefix + "XXXXXX" + kScratchSuffix;
    const int fd = mkstemps(path.data(), static_cast<int>(std::strlen(kScratchSuffix)));
    if (fd < 0) FailOSErr(MacErrorFromErrno(errno, dirNFErr));
    if (group != static_cast<gid_t>(-1) && fchown(fd, static_cast<uid_t>(-1), group) != 0) {
        // Not a member of the model's group: the file keeps the user's own.
    }
    const int modeSet = fchmod(fd, mode);
    close(fd);
    FSSpec spec;
    FInfo info{};
    info.fdType = kModelFileKind;
    info.fdCreator = kProgramCreator;
    if (modeSet != 0 || PathToFSSpec(path, &spec) != noErr || FSpSetFInfo(&spec, &info) != noErr) {
        const int err = modeSet != 0 ? errno : EIO;
        unlink(path.c_str());
        FailOSErr(MacErrorFromErrno(err, dirNFErr));
    }
    return path;
}

// Copies the bytes of `from` over those of `to`, which keeps its identity (its other
// names, its owner, its mode); answers 0 or the errno of the failure.
int CopyContent(const std::string& from, const std::string& to) {
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    const int out = open(to.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (out < 0) {
        const int err = errno;
        close(in);
        return err;
    }
    int err = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        if (n == 0) break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                err = errno;
                break;
            }
            done += w;
        }
        if (err != 0) break;
    }
    if (err == 0 && fsync(out) != 0) err = errno;
    if (close(out) != 0 && err == 0) err = errno;
    close(in);
    return err;
}

// The model's file has other names (hard links): they keep seeing the model, so the new
// content is copied into the file itself, its old content kept aside first and put back
// when the copy fails. Answers the scratch file that holds the previous version.
std::string ReplaceContentInPlace(const std::string& scratch, const std::string& target, const struct stat& old) {
    const std::string folder = std::filesystem::path(target).parent_path().string();
    const std::string aside = NewScratchFile(folder, old.st_mode & 07777, old.st_gid);
    int err = CopyContent(target, aside);
    if (err == 0) {
        err = CopyContent(scratch, target);
        if (err != 0) CopyContent(aside, target);
    }
    unlink(scratch.c_str());
    if (err != 0) {
        unlink(aside.c_str());
        FailOSErr(MacErrorFromErrno(err));
    }
    return aside;
}

std::string HostName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

std::string WriteModelFile(const std::string& givenPath, CWorkSht* worksheet, const ModelDocument& document,
                           bool keepBackup, bool selectedOnly) {
    const std::string path = SaveTarget(givenPath);
    FSSpec target;
    const OSErr found = PathToFSSpec(path, &target);
    if (found != noErr && found != fnfErr) FailOSErr(found);
    struct stat old{};
    const bool exists = found == noErr && stat(path.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) FailOSErr(notAFileErr);   // a folder, a pipe: never replaced
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // The new file keeps the model's permissions; a new model gets the usual ones.
    const std::string scratch = NewScratchFile(folder.empty() ? "." : folder, exists ? old.st_mode & 07777 : NewFileMode(),
                                               exists ? old.st_gid : static_cast<gid_t>(-1));
    FSSpec temporary;
    if (OSErr err = PathToFSSpec(scratch, &temporary); err != noErr) {
        unlink(scratch.c_str());
        FailOSErr(err);
    }
    // Stopped before it takes the model's place, the scratch file is found at the next open.
    MarkScratchFor(scratch, path);

    CKorvanFile* file = new CKorvanFile;
    file->IKorvanFile(kModelFile);
    // The scratch file is no document of the user's: it stays out of the recent files.
    const Boolean wasBackingUp = gBackingUp;
    gBackingUp = true;
    TRY {
        file->SpecifyFSSpec(temporary);
        file->Open(fsRdWrPerm);
        WriteKorvanModel(file, nullptr, worksheet, document, selectedOnly);
    } CATCH {
        // The model's file is untouched; the part written goes.
        gBackingUp = wasBackingUp;
        file->Dispose();
        FSpDelete(&temporary);
    } ENDTRY
    gBackingUp = wasBackingUp;
    file->Dispose();
    // The new file is on the disk before it takes the model's place.
    if (OSErr err = FlushVol(nullptr, target.vRefNum); err != noErr) {
        FSpDelete(&temporary);
        FailOSErr(err);
    }
    if (!exists) {
        if (OSErr err = FSpRename(&temporary, target.name); err != noErr) {
            FSpDelete(&temporary);
            FailOSErr(err);
        }
        UnmarkScratch(path);
        FailOSErr(FlushVol(nullptr, target.vRefNum));
        return {};
    }
    // From here the scratch file holds the previous version.
    std::string previous = scratch;
    if (old.st_nlink > 1) {
        previous = ReplaceContentInPlace(scratch, path, old);
        if (OSErr err = PathToFSSpec(previous, &temporary); err != noErr) FailOSErr(err);
    } else if (OSErr err = FSpExchangeFiles(&temporary, &target); err != noErr) {
        FSpDelete(&temporary);
        FailOSErr(err);
    } else {
        UnmarkScratch(path);
    }
    std::string note;
    if (keepBackup && old.st_size > 0) {
        Str255 backupName;
        BackupName(target.name, backupName);
        FSSpec backup;
        OSErr err = noErr;
        if (FSMakeFSSpec(target.vRefNum, target.parID, backupName, &backup) == noErr) {
            // The older backup goes only once the previous version holds its name: the
            // two swap, and the scratch name then holds the older one.
            err = FSpExchangeFiles(&temporary, &backup);
            if (err == noErr) FSpDelete(&temporary);
        } else {
            err = FSpRename(&temporary, backupName);
        }
        if (err != noErr) {
            // The model is saved; the previous version stays under the scratch name.
            const std::string backupHost = HostName(path.substr(0, path.size() >= 3 ? path.size() - 3 : 0) + "bak");
            note = "The model was saved, but its previous version could not be renamed \"" + backupHost + "\" (" +
                   ErrorInWords(err) + "). It is kept as \"" + HostName(previous) + "\".";
        }
    } else {
        FSpDelete(&temporary);
    }
    FlushVol(nullptr, target.vRefNum);   // the swap is done: the model is saved either way
    return note;
}

OSErr CanMakeModelFileAt(const std::string& givenPath) {
    const std::string path = SaveTarget(givenPath);
    FSSpec target;
    const OSErr found = PathToFSSpec(path, &target);
    if (found != noErr && found != fnfErr) return found;
    struct stat old{};
    if (found == noErr && stat(path.c_str(), &old) == 0 && !S_ISREG(old.st_mode)) return notAFileErr;
    const std::string folder = std::filesystem::path(path).parent_path().string();
    std::string probe = (folder.empty() ? std::string(".") : folder) + "/" + kScratchPrefix + "XXXXXX" + kScratchSuffix;
    const int fd = mkstemps(probe.data(), static_cast<int>(std::strlen(kScratchSuffix)));
    if (fd < 0) return MacErrorFromErrno(errno, dirNFErr);
    close(fd);
    unlink(probe.c_str());
    return noErr;
}

void WriteModelFileInPlace(const std::string& givenPath, CWorkSht* worksheet, const ModelDocument& document) {
    const std::string path = SaveTarget(givenPath);
    FSSpec target;
    FailOSErr(PathToFSSpec(path, &target));
    CKorvanFile* file = new CKorvanFile;
    file->IKorvanFile(kModelFile);
    TRY {
        file->SpecifyFSSpec(target);
        file->Open(fsRdWrPerm);
        WriteKorvanModel(file, nullptr, worksheet, document, false);
    } CATCH {
        file->Dispose();
    } ENDTRY
    file->Dispose();
    FailOSErr(FlushVol(nullptr, target.vRefNum));
}

std::string ModelImage(CWorkSht* worksheet, const ModelDocument& document) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) return {};
    std::string image;
    std::string scratch;
    CKorvanFile* file = nullptr;
    const Boolean wasBackingUp = gBackingUp;
    gBackingUp = true;   // no document of the user's: it stays out of the recent files
    TRY {
        scratch = NewScratchFile(folder.string(), S_IRUSR | S_IWUSR, static_cast<gid_t>(-1));
        FSSpec spec;
        FailOSErr(PathToFSSpec(scratch, &spec));
        file = new CKorvanFile;
        file->IKorvanFile(kModelFile);
        file->SpecifyFSSpec(spec);
        file->Open(fsRdWrPerm);
        WriteKorvanModel(file, nullptr, worksheet, document, false);
        file->Dispose();
        file = nullptr;
        std::ifstream in(scratch, std::ios::binary);
        image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } CATCH {
        // Without an image the caller takes the model for changed.
        if (file != nullptr) file->Dispose();
        image.clear();
        NO_PROPAGATE;
    } ENDTRY
    gBackingUp = wasBackingUp;
    if (!scratch.empty()) unlink(scratch.c_str());
    return image;
}

ModelDatabase::Holder::~Holder() {
    if (dispose != nullptr) dispose(database);
}

void ModelDatabase::reset(KvDB* database, void (*dispose)(KvDB*)) {
    holder_ = std::make_shared<Holder>();
    holder_->database = database;
    holder_->dispose = dispose;
}

namespace {

// The active document's holder; kept on the heap and never destroyed, so that no
// database is freed while the program exits.
std::shared_ptr<ModelDatabase::Holder>* gActiveDatabase = new std::shared_ptr<ModelDatabase::Holder>;

KvDB** ActiveDocumentDatabase() { return *gActiveDatabase != nullptr ? &(*gActiveDatabase)->database : nullptr; }

}  // namespace

void ActivateModelDatabase(ModelDocument* document) {
    if (document == nullptr) {
        gActiveDatabase->reset();
        SetActiveModelDatabaseSource(nullptr);
        return;
    }
    // A document without arrays gets an empty slot, for the arrays block code creates.
    if (document->database.holder_ == nullptr) document->database.reset(nullptr, DisposeKvDB);
    *gActiveDatabase = document->database.holder_;
    SetActiveModelDatabaseSource(&ActiveDocumentDatabase);
}

void FailUnlessModelFileKind(const std::string& path) {
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) {
        if (errno == ELOOP) Failure(kModelFileError, ModelFileMessage(kMsgLinkLoops));
        // "Model.mok/": a file named as a folder is no file here, whatever the rest of the
        // path would find without the slash.
        if (errno == ENOTDIR) Failure(fnfErr, 0);
        return;
    }
    if (S_ISDIR(st.st_mode)) Failure(kModelFileError, ModelFileMessage(kMsgFolderNotModel));
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) Failure(kModelFileError, ModelFileMessage(kMsgDeviceNotModel));
}

CWorkSht* ReadModelFile(const std::string& path, ModelDocument* document) {
    CKorvanFile* file = OpenModelPath(path);
    CWorkSht* worksheet = nullptr;
    TRY {
        worksheet = new CWorkSht;
        worksheet->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
        ReadKorvanModel(file, nullptr, worksheet, document, nullptr, nullptr, nullptr);
    } CATCH {
        __ForgetObject(worksheet);
        file->Dispose();
    } ENDTRY
    file->Dispose();
    ActivateModelDatabase(document);
    return worksheet;
}
