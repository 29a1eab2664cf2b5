// model/files/ScratchCopies.h
#pragma once
// The scratch files of saves. A save writes the new version into a scratch file
// "es??????.mok" beside the model, marked with the name of the model it is for; a kill
// before that file takes the model's place leaves it behind, and then it may be the only
// copy of the new version. The next open of the model finds it, so that the user can be
// told its name.
#include <string>
#include <vector>

// Marks a scratch file as the coming version of the model at `modelPath`; nothing where
// the file system keeps no extended attributes (such copies are then not found).
void MarkScratchFor(const std::string& scratch, const std::string& modelPath);
// The file no longer stands for a coming version (it took the model's place).
void UnmarkScratch(const std::string& path);

// The whole scratch copies (ending in the model file's end record) that stopped saves of
// the model at `modelPath` left beside it and that are newer than its file, oldest first.
// Its scratch copies older than the model's file, whole or not, hold a version the model
// has gone past: they are removed.
std::vector<std::string> NewerScratchCopies(const std::string& modelPath);
