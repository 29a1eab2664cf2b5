// model/files/DocumentRecords.h
#pragma once
// Model-level records that are read past: in files before 2603, the old document-level
// link records. (The breakpoint list reads its own chunk: CBreakPointList.)
#include <vector>

#include "toolbox/MacTypes.h"

class CKorvanFile;

// Reads past '*ADL' and its '*ADI' records when they come next.
void SkipKorvanAdvise(CKorvanFile* file);
