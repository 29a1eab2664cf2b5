// model/blocks/CBreakPointList.h
#pragma once
// The breakpoints of a model: one list that the model document owns, whose items are
// handles of 244-byte breakpoint records (layout: BlockDebugging.h's `breakpoint`
// namespace), kept in the order they were set, counted from 1. The model file keeps the
// list as its 'BRKP' chunk. A delete task keeps a private list for the breakpoints of the
// blocks it deleted, so that undoing the deletion brings them back.
#include <cstdint>
#include <memory>

#include "framework/core/CList.h"
#include "toolbox/MacTypes.h"

class CBlock;
class CKorvanFile;

class CBreakPointList : public CList {
    DECLARE_CLASS_INFO(CBreakPointList)
public:
    // The list is known to EnabledBreakpointMayBeAt from here until it is disposed.
    void IBreakPointList();
    void Dispose() override;
    // Frees every record's handle.
    void DisposeItems() override;
    // Every change of the list's records passes here and is told to the index that
    // EnabledBreakpointMayBeAt keeps.
    void InsertAtIndex(const void* itemPtr, int32_t index) override;
    void DeleteItem(int32_t index) override;
    void SetArrayItem(const void* itemPtr, int32_t index) override;

    // Reads a 'BRKP' chunk when the next tag is 'BRKP' (otherwise the file position is
    // left as it was). Records that are damaged are left out and said so in one message;
    // the rest of the file reads on.
    virtual void ReadBreakpoints(CKorvanFile* file);
    virtual void WriteBreakpoints(CKorvanFile* file);
    // The condition operands' cached locations are forgotten (the compiled code they were
    // taken from changed).
    virtual void ResetAllBreakPoints();
    // The condition as text: "x >= 3 && CurrentTime >= 10", "NoValue(q)", or empty.
    virtual void GetExpressionString(Handle record, Str255 destination);
    // Moves the records of `block` from its model's list into this one, and back.
    virtual void TaskDeleteBreakPoints(CBlock* block);
    virtual void TaskReplaceBreakPoints();

    int32_t Count() const { return numItems; }
    // The record at `position` (1 to Count), or null.
    Handle Record(int32_t position);
    // A new enabled record without condition or threshold, appended; its handle.
    Handle AppendBreakpoint(int32_t globalIndex, int32_t line, int32_t include);
    void AppendRecord(Handle record);
    // Removes the record at `position` and frees it.
    void DeleteRecord(int32_t position);
    // Removes the record at `position` without freeing it; its handle.
    Handle TakeRecord(int32_t position);
};

// A record is sound when its names fit their fields and its flags and operator are ones
// the program writes; a record read from a file that is not is left out.
bool BreakpointRecordIsSound(const uint8_t* record);

// Whether some breakpoint list of the program (a model's, a delete task's) holds a
// breakpoint on `line` of include `include` of the block numbered `globalIndex` that is
// turned on. Code compiled with debugging asks before every statement: false is sure
// (no model's list can stop there), true still needs the model's own list. The records'
// places are indexed once after each change of a list; the flag is read where it is.
// While no list holds a record, the answer is one test of a word.
inline bool gNoBreakpointRecords = true;   // no list has a record, as of its last change
// Counts the changes of every list: the answers below, once read, hold while it stands.
inline uint64_t gBreakpointListChanges = 0;
bool EnabledBreakpointIndexedAt(int32_t globalIndex, int32_t line, int32_t include);
inline bool EnabledBreakpointMayBeAt(int32_t globalIndex, int32_t line, int32_t include) {
    return !gNoBreakpointRecords && EnabledBreakpointIndexedAt(globalIndex, line, include);
}
// Whether no list holds a record, turned on or off, for the block numbered `globalIndex`:
// until a list changes, none of its statements can stop at a breakpoint, whatever other
// blocks have.
bool NoBreakpointIndexedFor(int32_t globalIndex);
inline bool NoBreakpointRecordFor(int32_t globalIndex) {
    return gNoBreakpointRecords || NoBreakpointIndexedFor(globalIndex);
}

// The lines of the block numbered `globalIndex` that some list holds a record for, turned
// on or off, in any include: bit line % 64. A statement on a line with no bit cannot stop
// at a breakpoint until a list changes.
uint64_t BreakpointLinesIndexedFor(int32_t globalIndex);
inline uint64_t BreakpointLinesFor(int32_t globalIndex) {
    return gNoBreakpointRecords ? 0 : BreakpointLinesIndexedFor(globalIndex);
}

// A new empty list for a model document, shared by the document's copies; the last copy
// frees it with its records.
std::shared_ptr<CBreakPointList> NewModelBreakpoints();
