// shell/RecentFiles.h
#pragma once
// The three most recently opened files, kept in the preferences record (each entry an
// SFReply record, the file's full path and its volume) and written to the preferences
// file at every change. Entry 1 is the most recent; an entry with an empty file name is
// empty.
#include <string>

#include "toolbox/MacTypes.h"

struct SFReply;

constexpr int32_t kRecentFileCount = 3;
constexpr int32_t kFirstRecentFileCommand = 1555;   // 1556 and 1557 follow

// Entry 1 to 3 as it stands in the record.
SFReply RecentFile(int32_t entry);
std::string RecentFilePath(int32_t entry);
int16_t RecentFileVolume(int32_t entry);

// True when the entry and the reply name the same file: names of the same length,
// equal in their first 25 characters regardless of case, in the same folder reference.
Boolean RecentFileMatches(const SFReply& entry, const SFReply& reply);
// A listed file moves to the top (true); otherwise false and nothing changes.
Boolean CheckIfTopFile(const SFReply& reply);
// Enters a file just opened at the top; the others move down and the third drops out.
void AddToRecentList(const SFReply& reply, int16_t vRefNum);
// Entry 2 swaps with entry 1; entry 3 comes to the top above 1 and 2; others do nothing.
void SwapRecentFileList(int32_t entry);
// At start-up: each entry's folder is found again by its path and gets a new folder
// reference; an entry whose folder is gone is emptied.
void InitRecentFileList();
// The item texts of commands 1555 to 1557: "1 " and entry 1's name, and so on.
void RecentFileListMenus();
