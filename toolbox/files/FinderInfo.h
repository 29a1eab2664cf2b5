// toolbox/files/FinderInfo.h
#pragma once
// Where a file's Finder information (type, creator, flags) is kept: the extended attribute
// "user.korvan.finfo", or the folder's side file ".korvan-finfo" where the file system has
// no user attributes; a file with neither gets it derived from its name.
#include <string>

#include "toolbox/files/Files.h"

constexpr const char* kFinderInfoAttribute = "user.korvan.finfo";
constexpr const char* kFinderInfoSideFile = ".korvan-finfo";

// The path names an existing file.
OSErr ReadFinderInfo(const std::string& path, FInfo* info);
OSErr WriteFinderInfo(const std::string& path, const FInfo& info);
// The attribute travels with the file by itself; a side-file entry is carried over here.
void MoveFinderInfo(const std::string& oldPath, const std::string& newPath);
void ForgetFinderInfo(const std::string& path);
FInfo DerivedFinderInfo(const std::string& hostName);

// Makes the store behave as on a file system without user attributes (for tests).
void UseFinderInfoSideFileOnly(bool sideFileOnly);
