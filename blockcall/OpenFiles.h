// blockcall/OpenFiles.h
#pragma once
// The table of the files that block code has open (fileOpen, fileNew, the table import
// and export): one entry per file, from its open to its close. The reference 0 marks a
// free entry; a file's reference stays the same while it is open. Entries are not closed
// at the end of a run: a file that block code leaves open stays open for the next one.
#include <cstdint>
#include <string>

#include "toolbox/MacTypes.h"

constexpr int kOpenFileEntries = 200;
// The reference of entry i is i + kFirstOpenFileRef: never 0, and never the numbers of the
// run's report and trace files (1 and 2), which fileWrite also reaches.
constexpr int16_t kFirstOpenFileRef = 3;
constexpr int kReadBlockSize = 256;

struct OpenFileEntry {
    int16_t refNum = 0;          // 0: a free entry
    Str255 name = {0};           // the name block code gave (whole, up to 255 characters)
    std::string path;            // the file's full host path
    int fd = -1;
    // The read buffer: one 256-byte block of the file at a time.
    unsigned char buffer[kReadBlockSize] = {};
    int32_t position = -1;       // next character in the buffer; -1 nothing buffered yet
    int32_t count = 0;           // bytes valid in the buffer
    int32_t blocksRead = 0;      // 256-byte blocks of the file loaded so far
    int64_t mark = 0;            // where the file stands after the last read or write
};

extern OpenFileEntry gOpenFiles[kOpenFileEntries];
// One-shot: the next fileNew shows the put-file dialog even when it is given a name, and
// offers that name in it (the run's report and trace files are asked for so). fileNew
// clears it.
extern Boolean gForceFileNewDlg;

// The entry of an open file reference; null when the reference is not open.
OpenFileEntry* OpenFileByRef(int32_t refNum);
// The entry of the file open at the full host path `path`; null when none.
OpenFileEntry* OpenFileByPath(const std::string& path);
// A free entry, its reference set; null when all are in use.
OpenFileEntry* NewOpenFileEntry();
// Closes the entry's file and frees the entry; false when closing reported an error.
bool CloseOpenFile(OpenFileEntry& entry);

// The reference of the file that block code has open under the file name of `path`
// (compared case-sensitively), or 0.
int16_t FindOpenFile(ConstStr255Param path);
