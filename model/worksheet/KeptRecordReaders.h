// model/worksheet/KeptRecordReaders.h
#pragma once
// Readers of the records this program keeps as bytes (draw objects, clone lists): each reads one run of records, checks its framing, turns the numbers of a
// file from the other byte order into this machine's order as far as the record's layout
// is known, and appends the result to a part of a CKeptRecords.
#include "toolbox/MacTypes.h"

class CKeptRecords;
class CKorvanFile;

// 'DRAW' records while the next tag is 'DRAW'; steps back over the first other tag.
void ReadKeptDraws(CKorvanFile* file, CKeptRecords* kept, int16_t part);
// One 'CLPN' chunk whose tag has been read.
void ReadKeptClones(CKorvanFile* file, CKeptRecords* kept, int16_t part);
