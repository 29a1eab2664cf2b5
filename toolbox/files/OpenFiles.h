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
// Access paths open on the file at path go on with the file now there (after it was
// replaced), each at its mark and with its permission; the first error when one cannot.
OSErr ReopenOpenFilePaths(const std::string& path);
