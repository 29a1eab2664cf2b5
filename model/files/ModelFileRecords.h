// model/files/ModelFileRecords.h
#pragma once
// The top of a model file: the four-byte header, the document record 'DOCU', the names
// record 'WDST' and the library table 'LIBS'. The stored fields live in plain records
// that the model document adopts; reading and writing go field by field through the
// typed file, which converts from the byte order (and real format) of the writing machine.
#include "toolbox/printing/Printing.h"
#include "toolbox/MacTypes.h"

class CKorvanFile;

// The version this program writes and the newest it reads.
constexpr int16_t kModelFileVersion = 2805;

// Model-file failures raise error 1 with a message of string list 300.
constexpr int16_t kModelFileError = 1;
constexpr int32_t kModelMessageList = 300;
constexpr int32_t ModelFileMessage(int16_t index) { return kModelMessageList * 65536 + index; }
constexpr int16_t kMsgNewerVersion = 15;
constexpr int16_t kMsgDamagedFile = 85;
constexpr int16_t kMsgNotAModel = 167;
constexpr int16_t kMsgOldestFormat = 167;
constexpr int16_t kMsgFolderNotModel = 287;
constexpr int16_t kMsgDeviceNotModel = 288;
constexpr int16_t kMsgLinkLoops = 289;

// Sizes of the stored forms; the print record is the Printing Manager's (kPrintRecordSize).
constexpr int32_t kOptionsBlockSize = 78;
constexpr int32_t kOldSettingsSkip = 52;          // files below 2602 in place of bytes 317..400
constexpr int32_t kLibraryEntries = 30;
constexpr int32_t kOldLibraryEntries = 20;        // files below 2501
constexpr int32_t kLibraryEntrySize = 518;
constexpr int32_t kOldLibraryEntrySize = 70;      // files below 2804
constexpr int32_t kLibraryTableSize = kLibraryEntries * kLibraryEntrySize;   // 15,540

struct ModelFileHeader {
    uint8_t machineByte = 1;          // as stored: 0 68K, 1 Intel, 2 or 4 PowerPC
    int16_t machine = 2;              // the machine type it names (kMachine...)
    int16_t storedVersion = kModelFileVersion;   // as stored
    int16_t version = kModelFileVersion;         // below 2000 raised by 2000
};

// The document record, field for field in file order (file offsets in comments, for files
// with 8-byte reals). Reals are doubles in memory.
struct ModelDocRecord {
    Rect windowRect = {};                 // 8
    int16_t scrollV = 0, scrollH = 0;     // 16
    uint8_t printRecord[kPrintRecordSize] = {};   // 20, raw
    double startTime = 0.0;               // 140
    double endTime = 10.0;                // 148
    double timeStep = 1.0;                // 156
    int32_t numSteps = 11;                // 164
    int16_t numRuns = 1;                  // 168
    int32_t randomSeed = 0;               // 170
    int16_t timeStepChoice = 20;          // 174
    int16_t simOrder = 2;                 // 176
    int32_t creationTime = 0;             // 178
    int32_t reserved182 = 0;              // 182
    uint8_t showPageBreaks = 0;           // 186
    uint8_t animationOn = 0;              // 187
    uint8_t showBlockMessages = 0;        // 188
    uint8_t showSimulateMessages = 1;     // 189
    uint8_t steppingMode = 1;             // 190
    uint8_t movieOn = 0;                  // 191
    uint8_t options[kOptionsBlockSize] = {};      // 192, raw
    int32_t connectionAttributes = 0;     // 270
    int16_t textFont = 0;                 // 274
    int16_t textSize = 0;                 // 276
    uint8_t textStyle = 0;                // 278
    int16_t textJust = 0;                 // 279
    uint16_t drawColor[3] = {};           // 281, red, green, blue
    uint16_t textColor[3] = {};           // 287, red, green, blue
    int16_t animationSpeed = 4;           // 293
    int16_t textBorder = 0;               // 295
    int32_t fontMenuPosition = 0;         // 297
    int32_t sizeMenuPosition = 0;         // 301
    uint8_t showBlockNumbers = 0;         // 305
    uint8_t showSimOrder = 0;             // 306
    uint8_t runSetupFlag = 1;             // 307
    uint8_t sensitivitySuspended = 0;     // 308
    uint8_t openNotebook = 0;             // 309
    uint8_t showConnectionTypes = 0;      // 310
    uint8_t locked = 0;                   // 311
    uint8_t generateReport = 0;           // 312
    uint8_t generateTrace = 0;            // 313
    uint8_t showReportMarks = 0;          // 314
    uint8_t showTraceMarks = 0;           // 315
    uint8_t showBlockLabels = 1;          // 316
    int32_t reserved317 = 0;              // 317, ignored on reading
    uint8_t timeUnits = 1;                // 321
    double hoursPerDay = 24.0;            // 322
    double daysPerWeek = 7.0;             // 330
    double daysPerMonth = 30.0;           // 338
    double daysPerYear = 360.0;           // 346
    uint8_t modernRandom = 1;             // 354
    int32_t reserved355 = 0;              // 355, ignored on reading
    int32_t reserved359 = 0;              // 359, ignored on reading
    uint8_t reportType = 0;               // 363
    int32_t modelVersion = kModelFileVersion;   // 364; reading takes the header's version
    uint8_t textTransparent = 1;          // 368
    uint8_t connectionsTakeToolColour = 0;   // 369
    uint8_t runSetupFlag2 = 1;            // 370
    uint8_t snapToGridOff = 0;            // 371
    uint8_t settingByte = 4;              // 372
    uint8_t flag2080 = 0;                 // 373
    uint8_t flag2081 = 0;                 // 374
    uint8_t versionString[20] = {};       // 375, raw
    uint8_t reserved395[6] = {};          // 395, raw
    uint8_t antithetic = 0;               // 401
    int32_t lastSeed = 0;                 // 402
    int32_t reserved406 = 0;              // 406, ignored on reading
    int32_t timerInterval = 6000;         // 410, set to 6000 on reading
    int32_t timerArgument = 0;            // 414, set to 0 on reading
    uint8_t reserved418[1004] = {};       // 418, raw
    // Kept with the open document only; the file has no place for them.
    unsigned char comments[256] = {};     // the model's comment, length-prefixed
    uint8_t enterDeltaTime = 1;           // the run setup's steps field holds the step size
    uint8_t runSetupTab = 1;              // the run setup's tab when it was last closed
};

// The report file name, the trace file name and a third name.
struct ModelNames {
    Str255 names[3] = {};
};

// One 'LIBS' entry (fileGet), 518 bytes; the volume reference is converted from the
// writer's order, the rest is taken as stored.
struct FileGetEntry {
    int16_t vRefNum = 0;      // 0: 0 in an empty entry
    Str255 path = {};         // 2; the volume name here, the folder's path in the file
    int32_t dirID = 0;        // 258
    Str255 name = {};         // 262; empty in an empty entry
};

struct LibraryTable {
    FileGetEntry entries[kLibraryEntries];
};

// Writes the header at the current position: byte 0, the machine byte of this machine and
// the version big-endian; leaves the file in this machine's order.
void WriteModelFileHeader(CKorvanFile* file);
// Reads the header and sets the file's machines. Fails with message 15 (newer version) or
// 85 (unknown machine byte); a file of the oldest format fails silently (kSilentCancel)
// carrying message 167 for the caller to show.
void ReadModelFileHeader(CKorvanFile* file, ModelFileHeader* header);

// 'DOCU' and the record, in this machine's order.
void WriteDocRecord(CKorvanFile* file, const ModelDocRecord& record);
// Reads 'DOCU' (else message 85) and the record in the version's form, with the reading
// corrections; the lock flag is left in the record for the document to hold back.
void ReadDocRecord(CKorvanFile* file, const ModelFileHeader& header, ModelDocRecord* record);

void WriteModelNames(CKorvanFile* file, const ModelNames& names);
// Reads the next tag; when it is 'WDST', reads the names and the tag after them. Answers
// the tag it stopped at. `names` is left as it was when the file has no 'WDST'.
int32_t ReadModelNames(CKorvanFile* file, ModelNames* names);

// Each library's folder known here is written as its path, so that another process finds it.
void WriteLibraryTable(CKorvanFile* file, const LibraryTable& table);
// `tag` is the tag already read (it must be 'LIBS', else message 85). Reads the length, which
// must be the table's size for the version (else message 85), and the table; folder paths
// and directory ids of a file from another machine are cleared. A folder's path gives its
// directory id here and the volume name back; any other field keeps the id as stored.
void ReadLibraryTable(CKorvanFile* file, const ModelFileHeader& header, int32_t tag,
                      LibraryTable* table);

// Corrections applied to the connection attributes after reading.
int32_t CorrectConnectionAttributes(int32_t attributes);
