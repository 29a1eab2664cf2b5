// model/run/ReportTrace.cpp
#include "model/run/ReportTrace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "framework/core/CSpinner.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/ModelDocuments.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/RunStop.h"
#include "blockcall/BlockMessages.h"
#include "model/blocktypes/BlockTypeNames.h"
#include "model/blocktypes/CVocab.h"
#include "model/run/ProfileFile.h"
#include "model/run/RunWindowApplication.h"
#include "blockcall/GlobalsRecord.h"
#include "blockcall/OpenFiles.h"
#include "blockcall/DateText.h"
#include "shell/ErrorAlert.h"
#include "shell/documents/CTextDoc.h"
#include "shell/ErrorWords.h"
#include "toolbox/files/FileErrors.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/text/PascalStrings.h"
#include "toolbox/text/TextUtils.h"

ReportTraceSettings gReportTraceSettings;
ClockProc gReportClock = nullptr;
int32_t gReportOrderFlag = 0;

namespace {

// The texts of the files, from the program's string lists.
constexpr int16_t kMessageParts = 500;
constexpr int16_t kReportPrompt = 75, kReportHeader = 76, kTracePrompt = 77, kTraceHeader = 78;
constexpr int16_t kReportName = 96, kTraceName = 97, kStatisticsHeader = 108;
constexpr int16_t kFileTexts = 330;
constexpr int16_t kRunLabel = 16, kStepLabel = 17, kRunStopped = 18, kOpenDocument = 23;
constexpr int16_t kMsgNotWritten = 262;   // list 300: a report or trace could not be written


// The two files, numbered 1 (report) and 2 (trace) while open. Each is written under a
// temporary name in its folder and takes its name when it is complete, so that a report
// that cannot be written never replaces the last one with a part of itself.
struct OpenText {
    std::FILE* file = nullptr;
    std::string path;        // the name it gets
    std::string temporary;   // the name it is written under
};
OpenText sFiles[2];
// The temporary names again, in storage a signal handler may read: a program ended by a
// signal removes the parts it had written (UnlinkUnfinishedReportFiles).
char sUnfinished[2][4096];

void NoteUnfinished(const OpenText& text) {
    char* slot = sUnfinished[&text - sFiles];
    slot[0] = 0;
    if (text.temporary.size() < sizeof sUnfinished[0]) std::memcpy(slot, text.temporary.c_str(), text.temporary.size() + 1);
}
constexpr double kReportNumber = 1.0;
constexpr double kTraceNumber = 2.0;

// One piece of text as a line: its characters, a carriage return and a line feed.
void WriteLine(std::FILE* f, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fputs("\r\n", f);
}

uint32_t Now() {
    if (gReportClock != nullptr) return gReportClock();
    // Seconds from 1904 to 1970, then the wall clock.
    constexpr uint32_t k1904To1970 = 2082844800u;
    return k1904To1970 + static_cast<uint32_t>(std::time(nullptr));
}

std::string Text(int16_t list, int16_t index) {
    Str255 text;
    GetIndString(text, list, index);
    return FromPascal(text);
}

void WriteHeaders(std::FILE* f, const std::string& header) {
    if (globals.CURRENTSIM != 0) WriteLine(f, "\r\r" + std::string(64, '*') + "\r\r");
    unsigned char date[256], time[256];
    int32_t seconds = static_cast<int32_t>(Now());
    runtime::dateToString(date, seconds);
    runtime::timeToString(time, seconds);
    WriteLine(f, header + " - " + FromPascal(date) + " " + FromPascal(time));
    WriteLine(f, Text(kFileTexts, kRunLabel) + std::to_string(globals.CURRENTSIM) + "\r");
}

// "The report or trace could not be written: WHY NAME": the user learns of every report
// that does not come to be. The reason comes first, so that a long name cannot push it
// out of the message.
void NotWritten(const std::string& path, const std::string& why) {
    const std::string name = std::filesystem::path(path).filename().string();
    Str255 text;
    ToPascal(why + " " + name, text);
    error(kMsgNotWritten, text, false);
}
void NotWritten(const std::string& path, int err) { NotWritten(path, ErrorInWords(MacErrorFromErrno(err, dirNFErr))); }

int SyncFolderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int err = fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    close(fd);
    return err;
}

// What open(2) would give a new file: mkstemp makes its files private.
mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// The scratch name of a report being written: ".NAME.XXXXXX" beside it.
std::string ScratchPrefix(const std::filesystem::path& chosen) { return "." + chosen.filename().string() + "."; }
constexpr size_t kScratchSuffix = 6;

// Scratch files of this report left by runs that were killed before they finished: their
// writer held a lock on each while it lived, so one that can be locked has no writer.
// Another run writing the same report at this moment keeps its own.
void RemoveAbandonedScratch(const std::filesystem::path& chosen) {
    const std::string prefix = ScratchPrefix(chosen);
    std::filesystem::path folder = chosen.parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + kScratchSuffix || name.compare(0, prefix.size(), prefix) != 0) continue;
        const int fd = open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st{};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlink(it->path().c_str());
        close(fd);
    }
}

// A new scratch file for `chosen`, locked for as long as it is open; -1 with errno set
// when none could be made. `pattern` gets its name.
int NewScratch(const std::filesystem::path& chosen, std::string* pattern) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        *pattern = (chosen.parent_path() / (ScratchPrefix(chosen) + std::string(kScratchSuffix, 'X'))).string();
        const int fd = mkstemp(pattern->data());
        if (fd < 0) return -1;
        flock(fd, LOCK_EX);
        // Another run clearing abandoned files between the making and the lock may have
        // taken this one away: then a new one is made.
        struct stat held{}, named{};
        if (fstat(fd, &held) == 0 && stat(pattern->c_str(), &named) == 0 && held.st_ino == named.st_ino &&
            held.st_dev == named.st_dev)
            return fd;
        close(fd);
    }
    errno = EEXIST;
    return -1;
}

void OpenChosen(int16_t prompt, int16_t defaultName, OpenText& text, std::string& path) {
    // The put-file dialog, even though a name is offered: block code's fileNew shows it
    // when this is set.
    gForceFileNewDlg = true;
    path = TheRunWindowApplication().ChooseReportFile(Text(kMessageParts, prompt).c_str(),
                                                      Text(kMessageParts, defaultName).c_str());
    gForceFileNewDlg = false;
    text = OpenText{};
    if (path.empty()) return;   // cancelled: the run goes on without the file
    // A model or a library chosen as the report would be replaced by it at the end.
    if (IsOpenDocumentFile(path)) {
        NotWritten(path, Text(kFileTexts, kOpenDocument));
        path.clear();
        return;
    }
    // A window showing the last report closes; one with edits asks about them first, and
    // when the user keeps it the run goes on without the file. The last report itself
    // stays until the new one is whole.
    if (!CloseTextDoc(path)) {
        path.clear();
        return;
    }
    const std::filesystem::path chosen(path);
    std::string pattern;
    int fd = -1;
    int err = chosen.filename().string().size() > 255 ? ENAMETOOLONG : 0;
    if (err == 0) {
        RemoveAbandonedScratch(chosen);
        fd = NewScratch(chosen, &pattern);
        if (fd < 0) err = errno;
    }
    if (fd >= 0) {
        fchmod(fd, NewFileMode());
        text.file = fdopen(fd, "wb");
        if (text.file == nullptr) {
            err = errno;
            close(fd);
            unlink(pattern.c_str());
        }
    }
    if (text.file == nullptr) {
        NotWritten(path, err);
        path.clear();
        return;
    }
    text.path = path;
    text.temporary = pattern;
    NoteUnfinished(text);
}

// Ends the file: complete and on the disk under its name; otherwise the error is shown,
// the part written is removed and `announced` (the path the run gives out) is emptied.
// The file takes its name while it is still open and locked, so that no other run takes
// it for an abandoned one in between.
// Closes a file nothing was written into: its part goes, and the name it was to take keeps
// what it held.
void DiscardUnwritten(OpenText& text, std::string& announced) {
    if (text.file == nullptr || std::ftell(text.file) != 0) return;
    std::fclose(text.file);
    text.file = nullptr;
    unlink(text.temporary.c_str());
    sUnfinished[&text - sFiles][0] = 0;
    announced.clear();
}

void Finish(OpenText& text, std::string& announced) {
    if (text.file == nullptr) return;
    int err = 0;
    if (std::fflush(text.file) != 0 || std::ferror(text.file)) err = errno != 0 ? errno : EIO;
    if (err == 0 && fsync(fileno(text.file)) != 0 && errno != EINVAL) err = errno;
    if (err == 0 && std::rename(text.temporary.c_str(), text.path.c_str()) != 0) err = errno;
    const bool named = err == 0;
    std::fclose(text.file);   // by now the data is on the disk, or the error is known
    text.file = nullptr;
    sUnfinished[&text - sFiles][0] = 0;
    if (err == 0) err = SyncFolderOf(text.path);
    if (err != 0) {
        if (!named) unlink(text.temporary.c_str());
        NotWritten(text.path, err);
        announced.clear();
    }
    text = OpenText{};
}

// A pass over a large model's blocks asks for the lines TakesPart reads some blocks ahead
// (asking for a line never fails, whatever the object).
constexpr int32_t kReportAhead = 8;
inline void PrefetchTakesPart(CKorvanArray* blocks, int32_t i, int32_t n) {
    if (i + kReportAhead >= n) return;
    const auto* at = reinterpret_cast<const char*>(blocks->Slot(i + kReportAhead));
    if (at == nullptr) return;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    __builtin_prefetch(at);
    __builtin_prefetch(at + offsetof(CBlock, itsVocab));
    __builtin_prefetch(at + offsetof(CBlock, reportOn));
    __builtin_prefetch(at + offsetof(CBlock, reportSent));
#pragma GCC diagnostic pop
}

// A block reported in the BLOCKREPORT phase: a library block, marked, of a block type, and
// not reported yet in this run. A hierarchical block takes no part: it would pass the
// message on to the blocks inside it, which the global block array reports themselves.
bool TakesPart(CWorkShtObj* obj) {
    if (!member(obj, CBlock) || obj->objKind == kObjHBlock) return false;
    auto* b = static_cast<CBlock*>(obj);
    return b->itsVocab != nullptr && b->GetReportOn() && b->reportSent == 0;
}

// The block's type string as the table holds it: at most 31 characters.
void TypeOf(CBlock* b, Str255 type) {
    Boolean ungrouped = false;
    b->itsVocab->GetBlockTypeString(type, &ungrouped);
    if (type[0] > kBlockTypeNameSize - 1) type[0] = kBlockTypeNameSize - 1;
}

void Report(CBlock* b, CWorkShtObj** current) {
    *current = b;
    if (gSpinCursor != nullptr) gSpinCursor->Spin();
    b->CallMod(BLOCKREPORT, true, true);
    gReportOrderFlag = 0;
    b->reportSent = 1;
}

}  // namespace

void UnlinkUnfinishedReportFiles() {
    for (const char* name : sUnfinished)
        if (name[0] != 0) unlink(name);
}

std::FILE* ReportTraceFile(double refNum) {
    if (refNum == kReportNumber) return sFiles[0].file;
    if (refNum == kTraceNumber) return sFiles[1].file;
    return nullptr;
}

void ReportTraceOpen() {
    ReportTraceSettings& s = gReportTraceSettings;
    gReportOn = s.reportOn;
    gReportRefNum = 0.0;
    s.reportPath.clear();
    if (s.reportOn) OpenChosen(kReportPrompt, kReportName, sFiles[0], s.reportPath);
    if (sFiles[0].file != nullptr) gReportRefNum = kReportNumber;
    gTraceOn = s.traceOn;
    gTraceRefNum = 0.0;
    s.tracePath.clear();
    if (s.traceOn) OpenChosen(kTracePrompt, kTraceName, sFiles[1], s.tracePath);
    if (sFiles[1].file != nullptr) gTraceRefNum = kTraceNumber;
}

void ReportTraceClose() {
    // A simulation refused before its first run began (a block type without code, a
    // structure window open) wrote nothing, not even a run's headers: such a file goes, the
    // file it was to replace stays as it was, and no empty report is shown.
    if (RunStoppedBy().empty()) {
        DiscardUnwritten(sFiles[0], gReportTraceSettings.reportPath);
        DiscardUnwritten(sFiles[1], gReportTraceSettings.tracePath);
    }
    // A run that stopped early says so and where, so that its report never reads like
    // a finished one. The alert's fragments are on lines of their own; here they are one
    // line, joined by spaces.
    if (!RunStoppedBy().empty()) {
        std::string where = RunStoppedBy();
        std::replace(where.begin(), where.end(), '\r', ' ');
        for (OpenText& text : sFiles)
            if (text.file != nullptr) WriteLine(text.file, Text(kFileTexts, kRunStopped) + where);
    }
    const bool hadReport = sFiles[0].file != nullptr;
    const bool hadTrace = sFiles[1].file != nullptr;
    Finish(sFiles[0], gReportTraceSettings.reportPath);
    Finish(sFiles[1], gReportTraceSettings.tracePath);
    gReportRefNum = 0.0;
    gReportOn = false;
    gTraceRefNum = 0.0;
    gTraceOn = false;
    // Each file written to the end is shown in a text window.
    if (hadReport && !gReportTraceSettings.reportPath.empty())
        TheRunWindowApplication().ShowTextFile(gReportTraceSettings.reportPath);
    if (hadTrace && !gReportTraceSettings.tracePath.empty())
        TheRunWindowApplication().ShowTextFile(gReportTraceSettings.tracePath);
    // So is the block profile of a profiled simulation.
    if (gUseProfile && gProfileWritten) TheRunWindowApplication().ShowTextFile(gProfilePath);
    gProfileWritten = false;
}

void WriteRunHeaders() {
    const ReportTraceSettings& s = gReportTraceSettings;
    if (s.reportOn && sFiles[0].file != nullptr)
        WriteHeaders(sFiles[0].file, Text(kMessageParts, s.reportType == 1 ? kStatisticsHeader : kReportHeader));
    if (s.traceOn && sFiles[1].file != nullptr) WriteHeaders(sFiles[1].file, Text(kMessageParts, kTraceHeader));
}

void WriteTraceStepLine() {
    if (!gReportTraceSettings.traceOn || sFiles[1].file == nullptr) return;
    WriteLine(sFiles[1].file, "-----------------------" + Text(kFileTexts, kStepLabel) + std::to_string(globals.CURRENTSTEP) +
                             "  -----------------------");
}

void SendReports(CWorkSht* ws, CWorkShtObj** current) {
    CKorvanArray* blocks = ws->globalBlocks;
    const int32_t n = blocks != nullptr ? blocks->GetNumItems() : 0;
    // Type by type in the order of the block-type names; the first block of each type
    // sees gReportOrderFlag 1.
    for (int16_t t = 0; t < kBlockTypeSlots && BlockTypeNames[t][0] != 0; ++t) {
        gReportOrderFlag = 1;
        for (int32_t i = 0; i < n; ++i) {
            PrefetchTakesPart(blocks, i, n);
            auto* obj = static_cast<CWorkShtObj*>(blocks->Slot(i));
            if (!TakesPart(obj)) continue;
            auto* b = static_cast<CBlock*>(obj);
            Str255 type;
            TypeOf(b, type);
            if (type[0] != 0 && EqualString(type, BlockTypeNames[t], false, true)) Report(b, current);
        }
    }
    // Then the blocks whose type has no type string.
    gReportOrderFlag = 1;
    for (int32_t i = 0; i < n; ++i) {
        PrefetchTakesPart(blocks, i, n);
        auto* obj = static_cast<CWorkShtObj*>(blocks->Slot(i));
        if (!TakesPart(obj)) continue;
        auto* b = static_cast<CBlock*>(obj);
        Str255 type;
        TypeOf(b, type);
        if (type[0] == 0) Report(b, current);
    }
}

namespace {

void Mark(CWorkSht* ws, bool selectedOnly, bool report, Boolean on) {
    if (ws->objects == nullptr) return;
    for (int32_t i = 0; i < ws->objects->GetNumItems(); ++i) {
        auto* obj = static_cast<CWorkShtObj*>(ws->objects->Slot(i));
        if (obj == nullptr || (selectedOnly && !obj->selected)) continue;
        if (report) obj->SetReportOn(on);
        else obj->SetTraceOn(on);
    }
}

}  // namespace

void ReportAddSelected(CWorkSht* ws) { Mark(ws, true, true, true); }
void ReportRemoveSelected(CWorkSht* ws) { Mark(ws, true, true, false); }
void ReportAddAll(CWorkSht* ws) { Mark(ws, false, true, true); }
void ReportRemoveAll(CWorkSht* ws) { Mark(ws, false, true, false); }
void TraceAddSelected(CWorkSht* ws) { Mark(ws, true, false, true); }
void TraceRemoveSelected(CWorkSht* ws) { Mark(ws, true, false, false); }
void TraceAddAll(CWorkSht* ws) { Mark(ws, false, false, true); }
void TraceRemoveAll(CWorkSht* ws) { Mark(ws, false, false, false); }
