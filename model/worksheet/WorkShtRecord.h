// model/worksheet/WorkShtRecord.h
#pragma once
// The worksheet section of a model file ('WKST' ... 'ENDW'): the display record, the
// notebook, clones and draw objects (kept as their records), every placed object's record
// and the wires. CWorkSht::WriteKorvanDataFile and CWorkSht::ReadKorvanDataFile do the
// work; this header holds what callers set up around them.
#include "toolbox/MacTypes.h"

class CKeptRecords;
class CKorvanFile;
class CWorkSht;
class CWorkShtObj;

// Makes the fresh, initialised object that reads the record of a placed-object tag this
// folder does not own ('BLOK' ...), or null when the tag is not known to it. Block
// records belong to the blocks folder, which installs its maker (InstallBlockRecords).
using ObjectRecordMaker = CWorkShtObj* (*)(int32_t tag, CWorkSht* worksheet);
void SetObjectRecordMaker(ObjectRecordMaker maker);
ObjectRecordMaker CurrentObjectRecordMaker();

// Tags of the section.
constexpr int32_t kTagWorksheet = 'WKST';
constexpr int32_t kTagWorksheetEnd = 'ENDW';
constexpr int32_t kTagDisplayRecord = 'WKDA';

// Deepest nesting of worksheets inside hierarchical blocks that a model, a clipboard
// section or a stored image may hold; deeper ones are refused as damaged.
constexpr int kMaxHBlockDepth = 64;

