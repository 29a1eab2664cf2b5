// model/files/ModelFileRecords.cpp
#include "model/files/ModelFileRecords.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/core/Failure.h"
#include "shell/ByteOrder.h"
#include "shell/CKorvanFile.h"
#include "toolbox/files/DirectoryTable.h"
#include "toolbox/files/Files.h"

namespace {

// Reads and writes the records that open a model file: the four-byte header, 'DOCU', the optional
// 'WDST' and 'LIBS'. The functions work from the file's current mark and leave it at the next
// record, so they must be called in that order. ReadModelFileHeader comes first because it sets
// the machine whose byte order the later typed reads follow, and the version that selects older
// layouts. ReadModelNames has to read one tag ahead to learn whether the names are there, and
// hands that tag on to ReadLibraryTable. The writers produce just the current layout, while the
// readers put defaults in place of settings that older files lack.
constexpr int16_t kOldestFormatMark = 1400;   // the first four bytes of the oldest files

// Stored machine byte and the machine type it names.
struct MachineByte { uint8_t stored; int16_t machine; };
// Two stored bytes name the PowerPC. The writer takes the first row that matches its machine, so
// it stores 2, while the reader accepts both 2 and 4; the order of the rows therefore decides what
// is written.
constexpr MachineByte kMachineBytes[] = {
    {0, kMachine68K}, {1, kMachineIntel}, {2, kMachinePowerPC}, {4, kMachinePowerPC},
};

// Does not return, so callers may go on after it as if their check had passed, as
// ReadModelFileHeader does when it uses `found`.
[[noreturn]] void FailModelFile(int16_t message) {
    Failure(kModelFileError, ModelFileMessage(message));
}

// Takes the bytes as they are stored, with no change of byte order. It suits byte blocks and
// strings; a number read this way must be swapped by the caller, unlike one read through Short,
// Long or Real.
void Raw(CKorvanFile* f, void* p, int32_t n) { f->ReadSome(p, n); }
void Put(CKorvanFile* f, const void* p, int32_t n) { f->WriteSome(p, n); }
void Short(CKorvanFile* f, int16_t* v) { f->ReadShort(v); }
void Long(CKorvanFile* f, int32_t* v) { f->ReadLong(v); }
// Takes eight bytes of the file whatever the reader's name suggests: startTime lies at 140 and
// endTime at 148.
void Real(CKorvanFile* f, double* v) { f->ReadEXTENDED(v); }

// The typed reader delivers signed shorts, so a full component of 0xFFFF arrives as -1 and the
// cast turns it back into 65535.
void Colour(CKorvanFile* f, uint16_t rgb[3]) {
    for (int i = 0; i < 3; ++i) {
        int16_t v;
        f->ReadShort(&v);
        rgb[i] = uint16_t(v);
    }
}
void PutColour(CKorvanFile* f, const uint16_t rgb[3]) {
    for (int i = 0; i < 3; ++i) {
        int16_t v = int16_t(rgb[i]);
        f->WriteShort(&v);
    }
}

// Skips `count` bytes, failing like a read when they are not all there.
void Skip(CKorvanFile* f, int32_t count) {
    // The check comes before the move because moving the mark reads nothing, and a file cut short
    // would otherwise go unnoticed here. ReadKorvanModel words eofErr as a damaged record.
    if (count > f->GetLength() - f->GetMark())
        FailOSErr(eofErr);
    f->SetMark(count, fsFromMark);
}

// A tag is read as a number, in the byte order of the file's machine, so the comparison with a
// constant such as 'DOCU' holds for files of either order. This needs the machine that
// ReadModelFileHeader sets.
int32_t ReadTag(CKorvanFile* f) {
    int32_t tag;
    f->ReadLong(&tag);
    return tag;
}

void WriteTag(CKorvanFile* f, int32_t tag) { f->WriteLong(&tag); }

// Copies a short stored string into a Str255, cut to what its field can hold.
void CopyShortString(Str255 dst, const uint8_t* field, int32_t fieldSize) {
    // The first byte of the field is the length, which leaves fieldSize - 1 for text. A 32-byte
    // field that claims 200 characters is cut to 31, so the copy never runs past the field. Bytes
    // of `dst` after the text are not touched.
    uint8_t length = std::min<uint8_t>(field[0], uint8_t(fieldSize - 1));
    dst[0] = length;
    std::memcpy(dst + 1, field + 1, length);
}

// Folder numbers are this process's own: the next process numbers its folders afresh. So
// a library's folder is written as its path, in the field that otherwise holds the name
// of the volume, and a path read back is numbered anew. A folder unknown here, or with a
// path too long for the field, keeps the field as it was.
void PutLibraryFolder(CKorvanFile* f, const FileGetEntry& e) {
    // An entry without a volume, name or folder number has no folder to look up; the empty string
    // sends it to the fallback below.
    const std::string folder =
        e.vRefNum != 0 && e.name[0] != 0 && e.dirID != 0 ? PathForDirID(e.vRefNum, e.dirID) : std::string();
    // 255 is the most that the length byte of a Str255 can express. Either way exactly
    // sizeof(Str255) bytes are written, so the entry keeps its size.
    if (folder.empty() || folder.size() > 255) {
        Put(f, e.path, sizeof(Str255));
        return;
    }
    // Cleared first so that the bytes after the path are zero. Stray memory there would reach the
    // file, and two images made by ModelImage of an unchanged model could then differ.
    Str255 field = {};
    field[0] = uint8_t(folder.size());
    std::memcpy(field + 1, folder.data(), folder.size());
    Put(f, field, sizeof field);
}

// Older files, and files of other machines, hold a volume name there (or nothing), and
// their folder number is taken as it is. Only an absolute, clean path names the folder;
// the volume's own name "/" is the root folder, whose number never changes.
void TakeLibraryFolder(FileGetEntry* e) {
    if (e->vRefNum == 0 || e->name[0] == 0)
        return;
    const std::string field(reinterpret_cast<const char*>(e->path + 1), e->path[0]);
    // The size test turns away both an empty field and "/" alone. Comparing with CleanPath admits
    // a path only in its cleaned spelling; anything else leaves the entry as it was read.
    if (field.size() < 2 || field[0] != '/' || field.find('\0') != std::string::npos || CleanPath(field) != field)
        return;
    e->vRefNum = kHostVRefNum;
    e->dirID = DirIDForFolderPath(field);
    // From here the entry looks like one made in this process: the path has become a folder
    // number, and the field holds the volume name again. Clearing it first removes the tail of a
    // path longer than that name.
    std::memset(e->path, 0, sizeof(Str255));
    const size_t length = std::strlen(kHostVolumeName);
    e->path[0] = uint8_t(length);
    std::memcpy(e->path + 1, kHostVolumeName, length);
}

}  // namespace

// Stores a zero byte, the machine byte and the version word. With machine byte 0 and version 2805
// the four bytes read as the number 2805, so they cannot be taken for the oldest format's mark of
// 1400.
void WriteModelFileHeader(CKorvanFile* file) {
    // The version word is always big-endian: write it as a 68K machine would.
    file->SetMachine(gMachineType, kMachine68K);
    uint8_t reserved = 0;
    // The value kept when no row of the table matches gMachineType.
    uint8_t machineByte = 1;
    for (const MachineByte& m : kMachineBytes)
        if (m.machine == gMachineType) { machineByte = m.stored; break; }
    file->WriteByte(&reserved);
    file->WriteByte(&machineByte);
    int16_t version = kModelFileVersion;
    file->WriteShort(&version);
    // Back to this machine's own order for everything after the header; the machine byte tells a
    // reader which order that is.
    file->SetMachine(gMachineType, gMachineType);
}

void ReadModelFileHeader(CKorvanFile* file, ModelFileHeader* header) {
    uint8_t first[4];
    Raw(file, first, 4);
    // Put together by hand, most significant byte first, because the file's machine is not known
    // yet.
    int32_t mark = int32_t(uint32_t(first[0]) << 24 | uint32_t(first[1]) << 16 |
                           uint32_t(first[2]) << 8 | first[3]);
    // Must precede the other checks: 1400 is the bytes 0, 0, 5, 0x78, which would pass as machine
    // byte 0 with version 1400, become 3400 below and be reported as a newer version.
    if (mark == kOldestFormatMark)
        Failure(kSilentCancel, ModelFileMessage(kMsgOldestFormat));
    header->machineByte = first[1];
    header->storedVersion = int16_t(uint16_t(first[2]) << 8 | first[3]);
    // Short version numbers are raised to the four-digit scale that the layout checks use: a
    // stored 803 becomes 2803, while 2805 stays as it is.
    header->version = header->storedVersion < 2000 ? int16_t(header->storedVersion + 2000)
                                                   : header->storedVersion;
    // A machine byte no writer uses: the file is no model at all (text, a picture, a
    // program), whatever its version word would say.
    const MachineByte* found = nullptr;
    for (const MachineByte& m : kMachineBytes)
        if (m.stored == header->machineByte) found = &m;
    if (!found)
        FailModelFile(kMsgNotAModel);
    if (header->version > kModelFileVersion)
        FailModelFile(kMsgNewerVersion);
    header->machine = found->machine;
    // From now on the typed reads convert from the file's machine to this one, so this has to
    // happen before the first tag is read.
    file->SetMachine(gMachineType, header->machine);
}

// Forces the top bit on and rewrites the width field to 1 when its lowest bit is clear, which
// includes a width of zero. So 0x00050000 becomes 0x80051000, the value a new model has, and
// 0x00053000 becomes 0x80053000 with its width kept.
int32_t CorrectConnectionAttributes(int32_t attributes) {
    uint32_t a = uint32_t(attributes) | 0x80000000u;
    if (!(a & 0x1000u))                             // line width in bits 12 to 15
        a = (a & ~0xF000u) | 0x1000u;
    return int32_t(a);
}

// The numbers at the right are byte offsets from the start of the file, counting the four header
// bytes. Nothing in the record names its fields, so the order and size of these writes are the
// format, and ReadDocRecord must follow them step by step.
void WriteDocRecord(CKorvanFile* f, const ModelDocRecord& r) {
    ModelDocRecord d = r;   // the typed writers take pointers
    WriteTag(f, 'DOCU');                                         // 4
    f->WriteRect(&d.windowRect);                                 // 8
    f->WriteShort(&d.scrollV); f->WriteShort(&d.scrollH);        // 16
    Put(f, d.printRecord, kPrintRecordSize);                     // 20
    f->WriteEXTENDED(&d.startTime);                              // 140
    f->WriteEXTENDED(&d.endTime);                                // 148
    f->WriteEXTENDED(&d.timeStep);                               // 156
    f->WriteLong(&d.numSteps);                                   // 164
    f->WriteShort(&d.numRuns);                                   // 168
    f->WriteLong(&d.randomSeed);                                 // 170
    f->WriteShort(&d.timeStepChoice);                            // 174
    f->WriteShort(&d.simOrder);                                  // 176
    f->WriteLong(&d.creationTime);                               // 178
    f->WriteLong(&d.reserved182);                                // 182
    // The order inside the braces is the order in the file, one byte for each flag; the same holds
    // for the other lists here.
    for (uint8_t* b : {&d.showPageBreaks, &d.animationOn, &d.showBlockMessages,
                       &d.showSimulateMessages, &d.steppingMode, &d.movieOn})
        f->WriteByte(b);                                         // 186..191
    Put(f, d.options, kOptionsBlockSize);                        // 192
    f->WriteLong(&d.connectionAttributes);                       // 270
    f->WriteShort(&d.textFont);                                  // 274
    f->WriteShort(&d.textSize);                                  // 276
    f->WriteByte(&d.textStyle);                                  // 278
    f->WriteShort(&d.textJust);                                  // 279
    PutColour(f, d.drawColor);                                   // 281
    PutColour(f, d.textColor);                                   // 287
    f->WriteShort(&d.animationSpeed);                            // 293
    f->WriteShort(&d.textBorder);                                // 295
    f->WriteLong(&d.fontMenuPosition);                           // 297
    f->WriteLong(&d.sizeMenuPosition);                           // 301
    for (uint8_t* b : {&d.showBlockNumbers, &d.showSimOrder, &d.runSetupFlag,
                       &d.sensitivitySuspended, &d.openNotebook, &d.showConnectionTypes,
                       &d.locked, &d.generateReport, &d.generateTrace, &d.showReportMarks,
                       &d.showTraceMarks, &d.showBlockLabels})
        f->WriteByte(b);                                         // 305..316
    f->WriteLong(&d.reserved317);                                // 317
    f->WriteByte(&d.timeUnits);                                  // 321
    f->WriteEXTENDED(&d.hoursPerDay);                            // 322
    f->WriteEXTENDED(&d.daysPerWeek);                            // 330
    f->WriteEXTENDED(&d.daysPerMonth);                           // 338
    f->WriteEXTENDED(&d.daysPerYear);                            // 346
    f->WriteByte(&d.modernRandom);                               // 354
    f->WriteLong(&d.reserved355);                                // 355
    f->WriteLong(&d.reserved359);                                // 359
    f->WriteByte(&d.reportType);                                 // 363
    f->WriteLong(&d.modelVersion);                               // 364
    for (uint8_t* b : {&d.textTransparent, &d.connectionsTakeToolColour, &d.runSetupFlag2,
                       &d.snapToGridOff, &d.settingByte, &d.flag2080, &d.flag2081})
        f->WriteByte(b);                                         // 368..374
    // The field is 20 bytes with its length byte, so at most 19 characters fit. The cap is made on
    // the copy and leaves the caller's record alone.
    d.versionString[0] = std::min<uint8_t>(d.versionString[0], 19);
    Put(f, d.versionString, 20);                                 // 375
    Put(f, d.reserved395, 6);                                    // 395
    f->WriteByte(&d.antithetic);                                 // 401
    f->WriteLong(&d.lastSeed);                                   // 402
    f->WriteLong(&d.reserved406);                                // 406
    f->WriteLong(&d.timerInterval);                              // 410
    f->WriteLong(&d.timerArgument);                              // 414
    Put(f, d.reserved418, sizeof d.reserved418);                 // 418..1421
}

// Reads the fields up to 316 the same way for every version, then branches at 2602 for the
// settings from 317 and at 2801 for those from 401. Fields that a branch neither reads nor sets,
// such as versionString before 2602 or reserved418 before 2801, keep what the caller's record
// held.
void ReadDocRecord(CKorvanFile* f, const ModelFileHeader& header, ModelDocRecord* r) {
    if (ReadTag(f) != 'DOCU')
        FailModelFile(kMsgDamagedFile);
    const int16_t version = header.version;
    int32_t ignored;
    f->ReadRect(&r->windowRect);                                 // 8
    Short(f, &r->scrollV); Short(f, &r->scrollH);                // 16
    Raw(f, r->printRecord, kPrintRecordSize);                    // 20
    Real(f, &r->startTime);                                      // 140
    Real(f, &r->endTime);                                        // 148
    Real(f, &r->timeStep);                                       // 156
    Long(f, &r->numSteps);                                       // 164
    Short(f, &r->numRuns);                                       // 168
    Long(f, &r->randomSeed);                                     // 170
    Short(f, &r->timeStepChoice);                                // 174
    Short(f, &r->simOrder);                                      // 176
    Long(f, &r->creationTime);                                   // 178
    Long(f, &r->reserved182);                                    // 182
    for (uint8_t* b : {&r->showPageBreaks, &r->animationOn, &r->showBlockMessages,
                       &r->showSimulateMessages, &r->steppingMode, &r->movieOn})
        f->ReadByte(b);                                          // 186..191
    Raw(f, r->options, kOptionsBlockSize);                       // 192
    Long(f, &r->connectionAttributes);                           // 270
    r->connectionAttributes = CorrectConnectionAttributes(r->connectionAttributes);
    Short(f, &r->textFont);                                      // 274
    Short(f, &r->textSize);                                      // 276
    f->ReadByte(&r->textStyle);                                  // 278
    Short(f, &r->textJust);                                      // 279
    Colour(f, r->drawColor);                                     // 281
    Colour(f, r->textColor);                                     // 287
    Short(f, &r->animationSpeed);                                // 293
    // Only 1 to 16 is accepted; a speed outside that range becomes 4.
    if (r->animationSpeed < 1 || r->animationSpeed > 16)
        r->animationSpeed = 4;
    Short(f, &r->textBorder);                                    // 295
    Long(f, &r->fontMenuPosition);                               // 297
    Long(f, &r->sizeMenuPosition);                               // 301
    for (uint8_t* b : {&r->showBlockNumbers, &r->showSimOrder, &r->runSetupFlag,
                       &r->sensitivitySuspended, &r->openNotebook, &r->showConnectionTypes,
                       &r->locked, &r->generateReport, &r->generateTrace, &r->showReportMarks,
                       &r->showTraceMarks, &r->showBlockLabels})
        f->ReadByte(b);                                          // 305..316
    // Both bytes are read above to keep the mark in step, but their stored values are dropped: a
    // model opens with these two displays off.
    r->showBlockNumbers = 0;
    r->showSimOrder = 0;
    if (version <= 2101)
        r->showBlockLabels = 1;

    if (version >= 2602) {
        // Reserved values are read to move the mark past them, then replaced by zero, so what an
        // older file held there is not written back.
        Long(f, &ignored);                                       // 317
        r->reserved317 = 0;
        f->ReadByte(&r->timeUnits);                              // 321
        Real(f, &r->hoursPerDay);                                // 322
        Real(f, &r->daysPerWeek);                                // 330
        Real(f, &r->daysPerMonth);                               // 338
        Real(f, &r->daysPerYear);                                // 346
        f->ReadByte(&r->modernRandom);                           // 354
        Long(f, &ignored);                                       // 355
        Long(f, &ignored);                                       // 359
        r->reserved355 = r->reserved359 = 0;
        f->ReadByte(&r->reportType);                             // 363
        Long(f, &ignored);                                       // 364: the header's version rules
        for (uint8_t* b : {&r->textTransparent, &r->connectionsTakeToolColour,
                           &r->runSetupFlag2, &r->snapToGridOff, &r->settingByte,
                           &r->flag2080, &r->flag2081})
            f->ReadByte(b);                                      // 368..374
        Raw(f, r->versionString, 20);                            // 375
        r->versionString[0] = std::min<uint8_t>(r->versionString[0], 19);
        Raw(f, r->reserved395, 6);                               // 395
        // Zero counts as unset and becomes 1. Before 2803 the units from 2 upwards were numbered
        // one lower, so a stored 2 in a 2802 file becomes 3, while 1 stays 1. In a file from 2803
        // on, 2 is kept.
        if (r->timeUnits == 0)
            r->timeUnits = 1;
        else if (version < 2803 && r->timeUnits >= 2)
            ++r->timeUnits;
        if (r->settingByte == 0)
            r->settingByte = 4;
    } else {
        // The older settings area is passed over unread, and the fields get fixed defaults. The
        // amount skipped must end exactly where the next tag starts, since a file this old has no
        // part from 401 on.
        Skip(f, kOldSettingsSkip);
        r->reserved317 = r->reserved355 = r->reserved359 = 0;
        r->timeUnits = 1;
        r->modernRandom = 0;
        r->hoursPerDay = 24.0;
        r->daysPerWeek = 7.0;
        r->daysPerMonth = 30.0;
        r->daysPerYear = 360.0;
        r->reportType = 0;
        r->animationSpeed = 4;
        r->textTransparent = 1;
        r->connectionsTakeToolColour = 0;
        r->snapToGridOff = 0;
        r->settingByte = 4;
        r->flag2080 = 0;
        r->flag2081 = 0;
    }
    // Keeps the version word as stored, not the raised one: a file marked 803 gives 803 here
    // although its layout was chosen as 2803.
    r->modelVersion = header.storedVersion;

    if (version >= 2801) {
        f->ReadByte(&r->antithetic);                             // 401
        Long(f, &r->lastSeed);                                   // 402
        Long(f, &ignored);                                       // 406
        Long(f, &ignored);                                       // 410
        Long(f, &ignored);                                       // 414
        Raw(f, r->reserved418, sizeof r->reserved418);           // 418..1421
    } else {
        r->antithetic = 0;
        r->lastSeed = 0;
    }
    // Set for every version, so the timer values in the file have no effect on the model read.
    r->reserved406 = 0;
    r->timerInterval = 6000;
    r->timerArgument = 0;
}

void WriteModelNames(CKorvanFile* f, const ModelNames& names) {
    WriteTag(f, 'WDST');
    for (const Str255& name : names.names)
        Put(f, name, sizeof(Str255));
}

// Returns the tag of the record after the names. If the first tag is not 'WDST', the file has no
// names: that tag is already consumed, so it is returned for the caller to use, and `names` is
// left unchanged.
int32_t ReadModelNames(CKorvanFile* f, ModelNames* names) {
    int32_t tag = ReadTag(f);
    if (tag != 'WDST')
        return tag;
    // Filled aside and assigned only when complete, so a read that fails half way leaves the
    // caller's names whole.
    ModelNames read;
    for (Str255& name : read.names)
        Raw(f, name, sizeof(Str255));
    *names = read;
    return ReadTag(f);
}

void WriteLibraryTable(CKorvanFile* f, const LibraryTable& table) {
    WriteTag(f, 'LIBS');
    // Must equal what the loop below writes, 518 bytes an entry (2 + 256 + 4 + 256), because the
    // reader refuses a length other than the one it expects.
    int32_t length = kLibraryTableSize;
    f->WriteLong(&length);
    for (const FileGetEntry& e : table.entries) {
        int16_t vRefNum = e.vRefNum;
        int32_t dirID = e.dirID;
        f->WriteShort(&vRefNum);                                 // 0
        PutLibraryFolder(f, e);                                  // 2
        // Stored without regard to byte order, and read back the same way. That does no harm,
        // because the reader sets the folder number to zero when the file comes from another
        // machine.
        Put(f, &dirID, 4);                                       // 258, raw
        Put(f, e.name, sizeof(Str255));                          // 262
    }
}

// `tag` is the one ReadModelNames returned; the mark already stands behind it, at the length.
void ReadLibraryTable(CKorvanFile* f, const ModelFileHeader& header, int32_t tag,
                      LibraryTable* table) {
    if (tag != 'LIBS')
        FailModelFile(kMsgDamagedFile);
    int32_t length;
    f->ReadLong(&length);
    const bool oldForm = header.version < 2804;
    // Two limits apply separately: before 2501 the table has fewer entries, and before 2804 the
    // entries are the short form. A 2600 file thus has the full number of short entries.
    const int32_t entries = header.version < 2501 ? kOldLibraryEntries : kLibraryEntries;
    const int32_t expected = oldForm ? entries * kOldLibraryEntrySize : kLibraryTableSize;
    // The length follows entirely from the version, so any difference means damage. Checking it,
    // and then the bytes that remain, comes before any entry is read.
    if (length != expected)
        FailModelFile(kMsgDamagedFile);
    if (length > f->GetLength() - f->GetMark())
        FailOSErr(eofErr);

    LibraryTable read;
    if (!oldForm) {
        for (FileGetEntry& e : read.entries) {
            Short(f, &e.vRefNum);                                // 0
            Raw(f, e.path, sizeof(Str255));                      // 2
            Raw(f, &e.dirID, 4);                                 // 258
            Raw(f, e.name, sizeof(Str255));                      // 262
        }
    } else {
        for (int32_t i = 0; i < entries; ++i) {
            uint8_t old[kOldLibraryEntrySize];
            Raw(f, old, kOldLibraryEntrySize);
            FileGetEntry& e = read.entries[i];
            // The whole entry was read as raw bytes, so this number has to be swapped by hand. The
            // folder number below is not swapped, since it is cleared whenever the machines
            // differ.
            std::memcpy(&e.vRefNum, old, 2);                     // 0
            if (byteSwapNecessary(gMachineType, header.machine))
                ByteSwapShort(&e.vRefNum);
            CopyShortString(e.path, old + 2, 32);                // 2
            std::memcpy(&e.dirID, old + 34, 4);                  // 34
            // The name field runs from 38 to the end of the entry at 70: 2 + 32 + 4 + 32 bytes.
            CopyShortString(e.name, old + 38, 32);               // 38
        }
    }
    // Folders and directory ids of another machine mean nothing here: look by name.
    if (header.machine != gMachineType)
        for (FileGetEntry& e : read.entries) {
            std::memset(e.path, 0, sizeof(Str255));
            e.dirID = 0;
        }
    else if (!oldForm)
        for (FileGetEntry& e : read.entries)
            TakeLibraryFolder(&e);
    *table = read;
}
