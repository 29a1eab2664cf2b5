// toolbox/files/NameResolver.h
#pragma once
// From the Toolbox's (volume or working directory, dirID, name) to a host path.
#include <string>

#include "toolbox/MacTypes.h"

struct CatalogItem {
    std::string path;          // clean host path of the item
    std::string parentPath;    // its folder; empty for the root
    std::string hostName;      // its name on disk; empty for the root
};

// The folder that a volume, working directory or default (0) and a dirID stand for:
// nsvErr for an unknown volume or working directory, dirNFErr for an unknown dirID.
OSErr FolderForVolume(int16_t vRefNum, int32_t dirID, std::string* folder);
// Names the item; it need not exist. An empty name names the folder itself. Components
// missing exactly are matched ignoring ASCII case.
OSErr ResolveMacName(int16_t vRefNum, int32_t dirID, ConstStr255Param name, CatalogItem* item);
CatalogItem CatalogItemForPath(const std::string& cleanPath);
// dirNFErr unless the item's folder exists (the root's always does).
OSErr CheckParentFolder(const CatalogItem& item);
// The item's Mac name (the volume's for the root); bdNamErr when it has none.
OSErr MacNameOfItem(const CatalogItem& item, std::string* macName);
// The dirID of the item's folder (fsRtParID for the root).
int32_t ParentDirID(const CatalogItem& item);
// The entry of folder called hostName, or the first one equal to it ignoring ASCII case.
std::string MatchComponent(const std::string& folder, const std::string& hostName);
