// toolbox/files/FolderListing.h
#pragma once
// The entries of a folder in the order that indexed catalog calls walk them.
#include <string>
#include <vector>

struct FolderEntry {
    std::string hostName;
    std::string macName;
    bool isFolder;            // a real folder; a link to one is an alias file
};

// Sorted by name ignoring ASCII case; leaves out the side file of Finder information and
// names without a Mac form. False when the folder cannot be read.
bool ListFolder(const std::string& folderPath, std::vector<FolderEntry>* entries);
