// toolbox/files/OpenFiles.h
#pragma once
// The table of open files (the Toolbox's file control blocks) as the catalog calls see it.
#include <sys/types.h>

#include <string>

#include "toolbox/MacTypes.h"

// True when the file at path (any of its names) is open; gives one of its reference
// numbers and which forks are open.
bool FileIsOpen(const std::string& path, int16_t* refNum, bool* dataForkOpen, bool* resourceForkOpen);
// Open files inside a renamed or moved item keep working under its new path.
void MoveOpenFilePaths(const std::string& oldPath, const std::string& newPath);
// Access paths open on the file (device, inode) that was just replaced go on with the
// file now at their names, each at its mark and with its permission; the first error
// when one cannot.
OSErr FollowReplacedFile(dev_t device, ino_t inode);
// A name in the folder changed (a rename, an exchange): the next FlushVol puts the folder
// on the disk too.
void NoteFolderChanged(const std::string& folderPath);
