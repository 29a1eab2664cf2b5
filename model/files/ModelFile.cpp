// model/files/ModelFile.cpp
#include "model/files/ModelFile.h"

#include <cstring>

#include "framework/core/Failure.h"
#include "model/blocks/BlockRecord.h"
#include "model/hblocks/CHBlock.h"
#include "model/blocks/CSubBlockList.h"
#include "model/files/DocumentRecords.h"
#include "model/files/ModelConversion.h"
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
#include "toolbox/dialogs/Dialogs.h"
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
    WriteBytes(file, document.breakpoints);
    worksheet->WriteKorvanDataFile(file, resFile, selectedOnly);
    WriteRecordTag(file, 'ENDF');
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
        read.breakpoints.clear();
        if (gReadVersionNum >= kBreakpointVersion)
            read.breakpoints = ReadBreakpointRecords(file);
        if (gReadVersionNum < kOldAdviseVersion)
            SkipKorvanAdvise(file);

        if (ReadRecordTag(file) != kTagWorksheet)
            FailDamagedRecord();
        worksheet->ReadKorvanDataFile(file, resFile, target, area);
        ChangedSimOrder(worksheet, worksheet, read.doc.simOrder);
    } CATCH {
        if (gLastError == eofErr)   // the file ends inside a record
            SetFailInfo(gLastError, kMsgRecordDamaged);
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

// The file a save writes before it takes the model's place, in the model's folder.
constexpr unsigned char kSaveTemporaryName[] = "\x0C" "es______.mok";

// The model's name with its last three characters replaced by "bak".
void BackupName(ConstStr255Param name, Str255 backup) {
    std::memcpy(backup, name, name[0] + 1u);
    const int keep = backup[0] >= 3 ? backup[0] - 3 : 0;
    std::memcpy(backup + 1 + keep, "bak", 3);
    backup[0] = static_cast<unsigned char>(keep + 3);
}

}  // namespace

void WriteModelFile(const std::string& path, CWorkSht* worksheet, const ModelDocument& document, bool keepBackup,
                    bool selectedOnly) {
    FSSpec target;
    const OSErr found = PathToFSSpec(path, &target);
    if (found != noErr && found != fnfErr) FailOSErr(found);
    FSSpec temporary;
    if (OSErr err = FSMakeFSSpec(target.vRefNum, target.parID, kSaveTemporaryName, &temporary); err != noErr && err != fnfErr)
        FailOSErr(err);
    // A temporary file left by a save that failed goes first.
    if (OSErr err = FSpDelete(&temporary); err != noErr && err != fnfErr) FailOSErr(err);

    CKorvanFile* file = new CKorvanFile;
    file->IKorvanFile(kModelFile);
    TRY {
        file->SpecifyFSSpec(temporary);
        file->CreateNew('DORO', 'KV2S');
        file->Open(fsRdWrPerm);
        WriteKorvanModel(file, nullptr, worksheet, document, selectedOnly);
    } CATCH {
        // The model's file is untouched; the part written stays beside it.
        file->Dispose();
    } ENDTRY
    file->Dispose();
    // The new file is on the disk before it takes the model's place.
    FailOSErr(FlushVol(nullptr, target.vRefNum));
    if (found == noErr) {
        int32_t oldLength = 0;
        {
            HFileInfo info = {};
            info.ioNamePtr = target.name;
            info.ioVRefNum = target.vRefNum;
            info.ioDirID = target.parID;
            if (PBGetCatInfoSync(reinterpret_cast<CInfoPBPtr>(&info)) == noErr) oldLength = info.ioFlLgLen;
        }
        FailOSErr(FSpExchangeFiles(&temporary, &target));
        // The temporary file now holds the previous version.
        if (keepBackup && oldLength > 0) {
            Str255 backupName;
            BackupName(target.name, backupName);
            FSSpec backup;
            if (FSMakeFSSpec(target.vRefNum, target.parID, backupName, &backup) == noErr) FSpDelete(&backup);
            FailOSErr(FSpRename(&temporary, backupName));
        } else {
            FailOSErr(FSpDelete(&temporary));
        }
    } else {
        FailOSErr(FSpRename(&temporary, target.name));
    }
    FailOSErr(FlushVol(nullptr, target.vRefNum));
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
