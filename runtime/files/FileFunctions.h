// runtime/files/FileFunctions.h
#pragma once
// The text files of block code: opening or creating one (by name, or by a dialog when the
// name is empty), reading delimited fields, writing values, rewinding, the end test and
// closing, over the one table of open files (blockcall/OpenFiles.h); and testing,
// deleting, naming and listing files and folders.
//
// Names: a full path ("/...") is used as it is; any other name lies in the folder of the
// active model's file, or without one in the current folder (FileExists and FileIsOpen:
// the program's folder). Names are Mac Roman; on the disk they are UTF-8.
#include <cstdint>
#include <string>

#include "blockcall/ArrayArgument.h"
#include "blockcall/OpenFiles.h"

namespace runtime {

// Run-time errors of the file functions (string list 310).
constexpr int32_t kErrOpenFilesFull = 45;
constexpr int32_t kErrFileRead = 46;
constexpr int32_t kErrFileWrite = 47;
constexpr int32_t kErrFileRewind = 48;
constexpr int32_t kErrFileClose = 49;
constexpr int32_t kErrFileEnd = 50;
constexpr int32_t kErrFileDelete = 137;
constexpr int32_t kErrReadPastEnd = 168;
constexpr int32_t kErrOpenDocument = 240;   // fileNew, FileDelete: a document the program holds open
// Messages of string list 300 for GetDirectoryContents' arrays.
constexpr int16_t kMsgNamesArray = 237;
constexpr int16_t kMsgKindsArray = 239;
// The prompt window shown above the open dialog, and the texts of the save dialog.
constexpr int16_t kFilePromptDialog = 510;
constexpr int16_t kMessageParts = 500, kNewFilePrompt = 45;
constexpr int16_t kFrameworkTexts = 128, kUntitledName = 5;

// The line-feed switch (on at start) and the character that ended the last field read.
extern int32_t gStripLFs;
extern unsigned char gLastDelimiter;

// How one field ended (ReadField).
enum class FieldEnd {
    kDelimiter,     // at the delimiter or a line end (gLastDelimiter says which; a line end is '\r')
    kEndOfData,     // at the end of the data read; gLastDelimiter is 0
    kLength,        // after 255 characters, without a delimiter
    kEndOfFile,     // nothing could be read: the field is untouched
    kPastEnd,       // the read position lay past the buffered data: untouched
};
// Reads one field of the entry's file into `field` (up to 255 characters) with
// `delimiter` as the field delimiter, as fileRead and the table import do.
FieldEnd ReadField(OpenFileEntry& entry, unsigned char delimiter, unsigned char* field);
// The delimiter an argument names: its first character, a tab when it is empty.
unsigned char DelimiterOf(const unsigned char* delimiters);
// Appends `n` bytes at the end of the entry's file; false on an error.
bool AppendToFile(OpenFileEntry& entry, const char* bytes, size_t n);
// The full host path a name from block code stands for; `programFolder`: without an
// active model's folder a local name lies in the program's folder, not the current one.
std::string ResolveBlockPath(const unsigned char* name, bool programFolder = false);

// fileNew's choice of its file: the name given (resolved as above), or the put-file
// dialog when the name is empty or gForceFileNewDlg asks for it; the flag is cleared and
// its dialog offers the name given, in that name's folder. Answers the host path, empty
// when the dialog was cancelled; `asked`, when not null, tells whether the dialog ran.
std::string NewFilePath(const unsigned char* name, const unsigned char* prompt, bool* asked = nullptr);

// Slot functions.
int32_t fileOpen(const unsigned char* name, const unsigned char* prompt);                          // 90
int32_t fileNew(const unsigned char* name, const unsigned char* prompt);                           // 95
unsigned char* fileRead(unsigned char* result, int32_t file, const unsigned char* delimiters);     // 91
void fileWrite(int32_t file, const unsigned char* value, const unsigned char* delimiters, int32_t endOfLine);  // 93, 1214
void fileRewind(int32_t file);                                                                     // 94
void fileClose(int32_t file);                                                                      // 96
int32_t fileEndOfFile(int32_t file);                                                               // 97
int32_t fileGetDelimiter(int32_t ignored);                                                         // 92
void stripLFs(int32_t on);                                                                         // 1471
int32_t FileExists(const unsigned char* name);                                                     // 246
void FileDelete(const unsigned char* name);                                                        // 245
int32_t FileIsOpen(const unsigned char* name);                                                     // 1244
unsigned char* FileGetPathName(unsigned char* result, int32_t file);                               // 244
int32_t CreateFolder(const unsigned char* path);                                                   // 1349
unsigned char* StripPathIfLocal(unsigned char* result, const unsigned char* path);                 // 1482
int32_t GetDirectoryContents(const unsigned char* folderPath, KORVAN_ARRAY_PARAMS(names),
                             KORVAN_ARRAY_PARAMS(kinds));                                          // 1508

}  // namespace runtime
