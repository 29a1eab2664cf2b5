// model/files/GlobalArrayDatabase.h
#pragma once
// The global arrays in a model file: one '*DBS' record, then a '*DBA' record and the raw
// cells for every array that is saved, written by the model writer right after the
// library table and read by the model reader at the same place.
#include <cstdint>

class CKorvanFile;
struct KvDB;

constexpr int32_t kDBSTag = '*DBS';
constexpr int32_t kDBATag = '*DBA';
constexpr int32_t kDBSLength = 28;
constexpr int32_t kDBALength = 56;

// Files of this version and later report a missing '*DBA' record (run-time error 213).
constexpr int16_t kDBAMissingReportedFrom = 2800;
constexpr int16_t kErrDBAMissing = 213;

// Writes the records in this machine's order at the current position: the arrays that are
// in use and saved, in slot order. Nothing when the database or its table is missing.
void WriteKorvanDB(CKorvanFile* file, const KvDB* database);

// Reads the records at the current position, converting from the writer's machine (the
// file's fileMachine: big-endian kinds 1 and 4, 80-bit reals of kind 1). `readVersion` is
// the model file's version (gReadVersionNum). Answers the new database, which the caller
// owns (DisposeKvDB), or null:
// - no '*DBS' here: the file is left where it was; the model has no global arrays;
// - a tag other than '*DBA' where a descriptor belongs: the file is left at that tag and
//   error 213 is reported for files of version 2800 and later;
// The arrays read so far are dropped then. A damaged record (a length other than 28 or
// 56, a negative count, a type outside 1-5, negative rows or columns, or cells reaching
// past the end of the file) fails with the model file's damaged-file message, before
// anything is allocated for it; other file errors fail as the file raises them.
KvDB* ReadKorvanDB(CKorvanFile* file, int16_t readVersion);
