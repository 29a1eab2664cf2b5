// toolbox/files/DirectoryTable.h
#pragma once
// Host folder paths and the dirIDs that stand for them, both ways, for the process's life.
// Paths here are absolute and lexically clean ("/a/b", never "/a/./b" or "/a/b/").
#include <string>

#include "toolbox/MacTypes.h"

// The id of a folder path, assigned on first sight; the root is 2.
int32_t DirIDForFolderPath(const std::string& cleanPath);
// False for ids never handed out. The root's parent (1) has the empty path.
bool FolderPathForDirID(int32_t dirID, std::string* cleanPath);
// A folder renamed or moved keeps its id; so do the folders inside it.
void MoveFolderPaths(const std::string& oldPath, const std::string& newPath);
// A deleted folder's id is not handed out again for another folder.
void ForgetFolderPath(const std::string& cleanPath);

// Absolute (relative paths start at the current folder) and lexically clean.
std::string CleanPath(const std::string& path);
std::string CurrentFolderPath();
std::string ParentPath(const std::string& cleanPath);   // "/" for "/" and "/a"
std::string LeafName(const std::string& cleanPath);     // "" for "/"
std::string JoinPath(const std::string& folder, const std::string& hostName);
// True when path is inside folder (or is it).
bool PathIsWithin(const std::string& path, const std::string& folder);
