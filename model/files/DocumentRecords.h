// model/files/DocumentRecords.h
#pragma once
// Model-level records read and kept as their bytes (in this machine's order) until their
// owners take them: the breakpoint list and, in files before 2603, the old document-level
// link records, which are read past.
#include <vector>

#include "toolbox/MacTypes.h"

class CKorvanFile;

// The 'BRKP' chunk and its 244-byte records; empty when the next tag is another one.
std::vector<uint8_t> ReadBreakpointRecords(CKorvanFile* file);
// Reads past '*ADL' and its '*ADI' records when they come next.
void SkipKorvanAdvise(CKorvanFile* file);
