// shell/host/HostPaths.h
#pragma once
// The program's folder and the host's answers about paths and files.
#include <string>

#include "toolbox/MacTypes.h"

// The program's folder, length-prefixed and ending with a separator; empty until the
// start-up names it.
extern Str255 gAppPath;
// Names the program's folder (gAppPath); a folder too long for 254 characters leaves it
// empty.
void SetAppPath(const std::string& folder);
// gAppPath as a host path, without the final separator ("" when not set).
std::string AppFolder();

// Windows version codes; the host answers the NT family, the one with every facility.
constexpr int16_t kVersionWin32s = 1;
constexpr int16_t kVersionWindows95 = 2;
constexpr int16_t kVersionWindowsNT4 = 5;
constexpr int16_t kVersionWindowsNT3 = 6;
int16_t GetWindowsVersion();

// The full path of `name` in the folder (vRefNum, dirID), NUL-terminated in `dest` (at
// least 256 bytes), cut to 255 characters; 0. A name that is itself a full path stays
// as it is.
int16_t WinGetPathToDir(int16_t vRefNum, int32_t dirID, ConstStr255Param name, char* dest);
// The full path of `name` in the folder (vRefNum, dirID), replacing `name` (cut to 255).
void GetPathName(int16_t vRefNum, int32_t dirID, Str255 name);
// A working-directory reference for the folder of the full path (the path itself when
// it is a folder), or a File Manager error.
int16_t WdFromPathName(ConstStr255Param path);

// True when at least one file or folder matches the path (which may hold * and ?).
Boolean WinFindDirOrFile(ConstStr255Param path);
// True when another holder keeps the file locked for itself; a file that does not
// exist or cannot be reached is not in use.
Boolean WinFileIsOpen(const char* path);
