// model/libraries/LibraryWindows.h
#pragma once
// What a library asks of its window, which the window layer shows: refreshing its list
// after the library changed. The default is the program without library windows. The
// program's start-up installs the windows it has.
#include "toolbox/MacTypes.h"

class CLibrary;

class LibraryWindows {
public:
    virtual ~LibraryWindows() = default;
    // The library's window, when it has one, shows the library's block types anew.
    virtual void Refresh(CLibrary* library) { (void)library; }
};

LibraryWindows& TheLibraryWindows();
void SetLibraryWindows(LibraryWindows& windows);
void ResetLibraryWindows();
