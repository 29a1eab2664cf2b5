// model/libraries/SharedLibraries.cpp
// The shared-library registry "libshare.dat": beside the open libraries, one record of
// three lines (user number, minute of the hour, library file name) per user and open
// library, refreshed regularly; records older than 10 minutes count as gone. After the
// user number, separated by a blank, the line names the process that wrote the record
// (host/process): a record of an ended process of this machine is gone at once, so that
// a copy of the program that was killed does not hold its libraries for 10 minutes.
#include <chrono>
#include <cstring>
#include <ctime>
#include <string>

#include "framework/core/CList.h"
#include "framework/core/Failure.h"
#include "host/process/ProcessStamp.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/CLibsHandler.h"
#include "model/libraries/OpenLibraries.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/text/PascalStrings.h"
#include "toolbox/utilities/IntlUtilities.h"


namespace {

// Keeps the registry's contents in memory between a read and a write. ReadShareLibFile opens the
// file, loads it into shareData, drops the records that count as gone and leaves the file open.
// The record methods then walk or edit shareData by byte position, and WriteShareLibFile puts it
// back and lets go of both. Every successful read must therefore be followed by WriteShareLibFile
// or DropShareData. UpdateSharedLibraries, RemoveSharedLibrary and IsLibraryShared are built on
// this cycle, one folder's registry at a time.
constexpr unsigned char kSharedLibrariesRegistryName[] = {12, 'l', 'i', 'b', 's', 'h', 'a', 'r', 'e', '.', 'd', 'a', 't'};
constexpr OSType kBlanks = 0x20202020;   // type and creator "    "
// Contents shorter than this count as no records: the file is then deleted, not written.
constexpr int32_t kMinimumContents = 9;
constexpr int kStaleMinutes = 10;
// How long a read keeps trying to open the file: 1 second for the regular refresh, 10 seconds when
// a library is checked or removed.
constexpr int kChoreLimitMs = 1000, kCheckLimitMs = 10000;
constexpr int32_t kLineLimit = 255;

int16_t gShareRef = 0;   // the registry file held open between a read and its write

int16_t LocalMinute() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<int16_t>(local.tm_min);
}

// The line that starts at `pos`: its text (at most 255 characters) and the position
// after its end (a carriage return and a line feed that follows it).
int32_t ReadLine(const unsigned char* data, int32_t size, int32_t pos, Str255 line) {
    // line[0] is the length byte, so it is both the count so far and the index of the last
    // character. Text beyond 255 characters is dropped, but `pos` still runs to the line's end, so
    // the next line starts in the right place.
    line[0] = 0;
    while (pos < size && data[pos] != '\r') {
        if (line[0] < kLineLimit)
            line[++line[0]] = data[pos];
        ++pos;
    }
    if (pos < size)
        ++pos;   // the carriage return
    // The line feed is optional: lines ended by a carriage return alone are read too. At the end
    // of the data `pos` stays at `size`.
    if (pos < size && data[pos] == '\n')
        ++pos;
    return pos;
}

// Reads a sign and the digits after it and stops at the first other character, so a user line
// gives its number without the process name. A line without leading digits gives 0.
int32_t LineNumber(ConstStr255Param line) {
    int64_t v = 0;
    int i = 1;
    bool negative = false;
    if (i <= line[0] && (line[i] == '-' || line[i] == '+'))
        negative = line[i++] == '-';
    // The remainder keeps the value within 32 bits at each digit, so a long row of digits wraps
    // and cannot overflow the 64-bit sum.
    for (; i <= line[0] && line[i] >= '0' && line[i] <= '9'; ++i)
        v = (v * 10 + (line[i] - '0')) % 0x100000000LL;
    return static_cast<int32_t>(negative ? -v : v);
}

// The distance between two minutes around the clock face, from 0 to 30, since records hold no
// hour. For 58 and 3 the difference is 55, which becomes 60 - 55 = 5.
int MinutesApart(int a, int b) {
    int d = a > b ? a - b : b - a;
    d %= 60;
    return d > 30 ? 60 - d : d;
}

// Fetched from the handle at each use, because resizing a handle can move its block and leave an
// older pointer dangling.
const unsigned char* Bytes(Handle h) { return reinterpret_cast<const unsigned char*>(*h); }

// The process named after the user number of the record at `pos`; empty without one.
std::string WriterOf(Handle data, int32_t pos, int32_t size) {
    Str255 line;
    ReadLine(Bytes(data), size, pos, line);
    const std::string text(reinterpret_cast<const char*>(line + 1), line[0]);
    const auto blank = text.find(' ');
    return blank == std::string::npos ? std::string() : text.substr(blank + 1);
}

// This copy's user line: its user number and its process.
std::string UserLine() {
    return std::string(reinterpret_cast<const char*>(gKorvanUserNumberStr + 1), gKorvanUserNumberStr[0]) + " " +
           host::ThisProcessStamp();
}

}  // namespace

// Reached through a pointer so that another source of the minute can be put in. Pruning, new
// stamps and the time left in the note all use it, so they agree.
int16_t (*gRegistryMinute)() = LocalMinute;

// Frees the contents and closes the file if it is open. It runs before each read and after each
// failed try, so neither is left over from an earlier cycle.
void CLibsHandler::DropShareData() {
    __ForgetHandle(shareData);
    if (gShareRef != 0) {
        FSClose(gShareRef);
        gShareRef = 0;
    }
}

// Passing over a record means reading its three lines. A record cut short by the end of the data
// yields `size`, which ends the callers' loops.
int32_t CLibsHandler::NextUserRecord(int32_t pos, int32_t size) {
    Str255 line;
    for (int k = 0; k < 3; ++k)
        pos = ReadLine(Bytes(shareData), size, pos, line);
    return pos;
}

int32_t CLibsHandler::GetUser(int32_t pos, int32_t size) {
    Str255 line;
    ReadLine(Bytes(shareData), size, pos, line);
    return LineNumber(line);
}

int32_t CLibsHandler::GetMinutes(int32_t pos, int32_t size) {
    Str255 line;
    pos = ReadLine(Bytes(shareData), size, pos, line);
    ReadLine(Bytes(shareData), size, pos, line);
    return LineNumber(line);
}

// `name` also serves as the buffer for the first two lines; the third read leaves the library's
// name in it.
void CLibsHandler::GetLibraryName(int32_t pos, int32_t size, Str255 name) {
    pos = ReadLine(Bytes(shareData), size, pos, name);
    pos = ReadLine(Bytes(shareData), size, pos, name);
    ReadLine(Bytes(shareData), size, pos, name);
}

// Closes the gap by moving the rest of the data down to `pos`, and returns the new size. With 60
// bytes and a record from 20 to 40, the last 20 bytes move to 20 and the result is 40. The handle
// keeps its old size until the caller sets it.
int32_t CLibsHandler::DeleteUserRecord(int32_t pos, int32_t size) {
    const int32_t next = NextUserRecord(pos, size);
    BlockMoveData(*shareData + next, *shareData + pos, size - next);
    return size - (next - pos);
}

// Returns 0 with the live records in shareData and the file still open, or 1 with neither. The
// folder is remembered because WriteShareLibFile may have to delete the file there.
int16_t CLibsHandler::ReadShareLibFile(int16_t vRefNum, int32_t dirID, Boolean fromChore) {
    DropShareData();
    shareVRefNum = vRefNum;
    shareDirID = dirID;
    const auto start = std::chrono::steady_clock::now();
    const int limit = fromChore ? kChoreLimitMs : kCheckLimitMs;
    bool timedOut = false;
    for (;;) {
        // Stays true only when HCreate fails, which ends the tries at once. A file that exists but
        // cannot be opened or read is tried again until the limit.
        bool creating = false;
        OSErr err = noErr;
        FInfo info;
        if (HGetFInfo(vRefNum, dirID, kSharedLibrariesRegistryName, &info) != noErr) {
            creating = true;
            err = HCreate(vRefNum, dirID, kSharedLibrariesRegistryName, kBlanks, kBlanks);
        }
        if (err == noErr) {
            creating = false;
            err = HOpenDF(vRefNum, dirID, kSharedLibrariesRegistryName, 2, &gShareRef);
        }
        int32_t length = 0;
        if (err == noErr)
            err = GetEOF(gShareRef, &length);
        if (err == noErr) {
            shareData = NewHandle(length);
            err = shareData == nullptr ? memFullErr : noErr;
        }
        // A newly created file is empty: there is nothing to read, and the empty handle counts as
        // success.
        if (err == noErr && length > 0) {
            int32_t count = length;
            err = FSRead(gShareRef, &count, *shareData);
        }
        if (err == noErr)
            break;
        // Each try starts anew, so the file and handle of a failed one are released first.
        DropShareData();
        if (creating)
            break;
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() >= limit) {
            timedOut = true;
            break;
        }
    }
    (void)timedOut;   // the shared-libraries chore, when it exists, is asked to hurry
    if (shareData == nullptr) {
        DropShareData();
        return 1;
    }
    // Records that have not been refreshed for more than 10 minutes are gone, and so are
    // those of a process of this machine that has ended.
    const int now = gRegistryMinute();
    int32_t size = GetHandleSize(shareData);
    int32_t pos = 0;
    // After a deletion `pos` stays, because the next record has moved into that place; `size`
    // shrinks instead. With the minute at 8, a record of minute 55 is 13 minutes away and goes,
    // while one of minute 59 is 9 away and stays if its process has not ended.
    while (pos < size) {
        if (MinutesApart(GetMinutes(pos, size), now) > kStaleMinutes ||
            host::StateOfProcess(WriterOf(shareData, pos, size)) == host::StampedProcess::Ended)
            size = DeleteUserRecord(pos, size);
        else
            pos = NextUserRecord(pos, size);
    }
    SetHandleSize(shareData, size);
    return 0;
}

// Its parameters go unused: the file and folder are those of the last read, which is why callers
// pass zeros. Without a read before it, it only drops what is held.
int16_t CLibsHandler::WriteShareLibFile(int16_t, int32_t) {
    if (gShareRef != 0 && shareData != nullptr) {
        const int32_t size = GetHandleSize(shareData);
        if (size < kMinimumContents) {
            // No records are left, so the file is closed and then removed from the folder of the
            // last read.
            FSClose(gShareRef);
            gShareRef = 0;
            HDelete(shareVRefNum, shareDirID, kSharedLibrariesRegistryName);
        } else {
            int32_t count = size;
            SetFPos(gShareRef, fsFromStart, 0);
            // The end of file is set only after a successful write; it cuts off the old tail when
            // the contents have become shorter.
            if (FSWrite(gShareRef, &count, *shareData) == noErr)
                SetEOF(gShareRef, size);
        }
    }
    DropShareData();
    return 0;
}

// `stamp` is 100 plus the minute as text, so its second and third characters are the minute in two
// digits: minute 7 comes as "107" and is stored as "07".
void CLibsHandler::SetShareLibData(CLibrary* library, ConstStr255Param stamp) {
    if (shareData == nullptr)
        return;
    std::string record = UserLine();
    record += "\r\n";
    record += static_cast<char>(stamp[2]);
    record += static_cast<char>(stamp[3]);
    record += "\r\n";
    record.append(reinterpret_cast<const char*>(library->fileName + 1), library->fileName[0]);
    record += "\r\n";
    // This user's record of the library is written again in its place, naming this process.
    const int32_t size = GetHandleSize(shareData);
    for (int32_t pos = 0; pos < size; pos = NextUserRecord(pos, size)) {
        Str255 name;
        GetLibraryName(pos, size, name);
        if (GetUser(pos, size) == gKorvanUserNumber && IUEqualString(name, library->fileName) == 0) {
            // The new record may differ in length from the old, so the whole contents are rebuilt
            // in a string and copied back. `*shareData` is read again after the resize, which may
            // have moved the block.
            std::string all(*shareData, *shareData + size);
            all.replace(static_cast<size_t>(pos), static_cast<size_t>(NextUserRecord(pos, size) - pos), record);
            SetHandleSize(shareData, static_cast<int32_t>(all.size()));
            if (MemError() != noErr)
                Failure(memFullErr, 0);
            std::memcpy(*shareData, all.data(), all.size());
            return;
        }
    }
    // The user had no record of this library yet, so one is added at the end.
    if (PtrAndHand(record.data(), shareData, static_cast<int32_t>(record.size())) != noErr)
        Failure(memFullErr, 0);
}

// Refreshes the records of all open libraries, with one read and write for each folder instead of
// one per library. Returns 1 when a registry could not be updated; the others are still done.
int16_t CLibsHandler::UpdateSharedLibraries() {
    if (gLibs == nullptr)
        return 0;
    int16_t result = 0;
    // With no library open there is nothing to stamp, but the read still prunes records that are
    // gone, and the write stores the rest or deletes the file.
    if (gLibs->GetNumItems() == 0) {
        if (ReadShareLibFile(gLibsFolderVRefNum, libsFolderDirID, true) != 0)
            return 1;
        WriteShareLibFile(0, 0);
        return 0;
    }
    // A working list of the libraries still to do, so that gLibs itself stays unchanged.
    CList* rest = new CList;
    rest->IList();
    for (int32_t i = 1; i <= gLibs->GetNumItems(); ++i)
        rest->Append(gLibs->NthItem(i));
    while (rest->GetNumItems() > 0) {
        CLibrary* first = static_cast<CLibrary*>(rest->FirstItem());
        bool ok = false;
        // A failure in this block is not passed on: `ok` stays false, and the loop goes on with
        // the libraries left.
        TRY {
            if (ReadShareLibFile(first->vRefNum, first->dirID, true) == 0) {
                Str255 stamp;
                const std::string text = std::to_string(100 + gRegistryMinute());
                stamp[0] = static_cast<unsigned char>(text.size());
                std::memcpy(stamp + 1, text.data(), text.size());
                SetShareLibData(first, stamp);
                rest->Remove(first);
                // The index moves on only when nothing was removed, since a removal brings the
                // next library to the same position.
                for (int32_t i = 1; i <= rest->GetNumItems();) {
                    CLibrary* other = static_cast<CLibrary*>(rest->NthItem(i));
                    if (other->vRefNum == first->vRefNum && other->dirID == first->dirID) {
                        SetShareLibData(other, stamp);
                        rest->Remove(other);
                    } else {
                        ++i;
                    }
                }
                WriteShareLibFile(0, 0);
                ok = true;
            }
        } CATCH {
            NO_PROPAGATE;
        } ENDTRY
        if (!ok) {
            result = 1;
            // Taken off the list even though it failed, or the loop would try it forever.
            rest->Remove(first);
            DropShareData();
        }
    }
    rest->Dispose();
    return result;
}

// Deletes this user's record of the library. When it was the last one, WriteShareLibFile removes
// the file as well. Failures are not passed on to the caller.
void CLibsHandler::RemoveSharedLibrary(CLibrary* library) {
    TRY {
        if (ReadShareLibFile(library->vRefNum, library->dirID, false) == 0) {
            int32_t size = GetHandleSize(shareData);
            for (int32_t pos = 0; pos < size;) {
                Str255 name;
                GetLibraryName(pos, size, name);
                if (GetUser(pos, size) == gKorvanUserNumber && IUEqualString(name, library->fileName) == 0) {
                    size = DeleteUserRecord(pos, size);
                    break;
                }
                pos = NextUserRecord(pos, size);
            }
            SetHandleSize(shareData, size);
            WriteShareLibFile(0, 0);
        }
    } CATCH {
        DropShareData();
        NO_PROPAGATE;
    } ENDTRY
}

// True when a live record with another user number names this library. The file is only read here,
// so records pruned from memory stay on disk. sharedNote is filled only when the writer's state is
// unknown, and is empty otherwise.
Boolean CLibsHandler::IsLibraryShared(CLibrary* library) {
    Boolean shared = false;
    sharedNote[0] = 0;
    TRY {
        if (ReadShareLibFile(library->vRefNum, library->dirID, false) == 0) {
            const int32_t size = GetHandleSize(shareData);
            for (int32_t pos = 0; pos < size && !shared; pos = NextUserRecord(pos, size)) {
                Str255 name;
                GetLibraryName(pos, size, name);
                shared = IUEqualString(name, library->fileName) == 0 && GetUser(pos, size) != gKorvanUserNumber;
                if (shared && host::StateOfProcess(WriterOf(shareData, pos, size)) == host::StampedProcess::Unknown) {
                    // Another machine's copy: only the record's age says when it is gone.
                    const std::string writer = WriterOf(shareData, pos, size);
                    const std::string where =
                        writer.empty() ? std::string("a copy of Korvan that does not say where it runs")
                                       : "the computer \"" + writer.substr(0, writer.find(':')) + "\"";
                    // A record of minute 50 read at minute 57 is 7 minutes old and has 3 left. One
                    // exactly 10 minutes old still counts, and is announced as 1 minute, not 0.
                    const int left = kStaleMinutes - MinutesApart(GetMinutes(pos, size), gRegistryMinute());
                    const std::string note = " It is marked open by " + where +
                                             ", which cannot be checked from here; unless that copy marks it "
                                             "again, the mark stops counting in " +
                                             std::to_string(left < 1 ? 1 : left) + " minute(s).";
                    // A Pascal string holds at most 255 characters, so a longer note is cut.
                    ToPascal(note.substr(0, 255), sharedNote);
                }
            }
        }
    } CATCH {
        shared = false;
        NO_PROPAGATE;
    } ENDTRY
    DropShareData();
    return shared;
}
