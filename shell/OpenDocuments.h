// shell/OpenDocuments.h
#pragma once
// Finding the open document of a file among the application's directors.
#include <string>

#include "toolbox/MacTypes.h"

class CDirector;

// Item 1 of this list, followed by "-", begins the names of new, unsaved models.
constexpr int16_t kUntitledNameList = 136;
constexpr int16_t kUntitledNameItem = 1;

// The first director of the application whose class name is `className` (exactly) and
// whose document's name is the file name of `path` (ignoring case); null when there is
// none, and also when the one found bears an untitled model's name, which no file can
// stand for.
CDirector* FindOpenDoc(const std::string& path, const char* className);
CDirector* FindOpenDoc(ConstStr255Param path, const char* className);
