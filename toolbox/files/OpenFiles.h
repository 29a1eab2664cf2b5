// toolbox/files/OpenFiles.h
#pragma once
// The table of open files (the Toolbox's file control blocks) as the catalog calls see it.
#include <string>

#include "toolbox/MacTypes.h"

// True when the file at path (any of its names) is open; gives one of its reference
// numbers and which forks are open.
bool FileIsOpen(const std::string& path, int16_t* refNum, bool* dataForkOpen, bool* resourceForkOpen);
// Open files inside a renamed or moved item keep working under its new path.
void MoveOpenFilePaths(const std::string& oldPath, const std::string& newPath);
// A name in the folder changed (a rename, an exchange): the next FlushVol puts the folder
// on the disk too.
void NoteFolderChanged(const std::string& folderPath);
