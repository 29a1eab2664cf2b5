// framework/docs/CDataFile.h
#pragma once
// A file's data fork, opened for reading and writing at a position. Every File Manager
// error, reading past the end included, raises a failure with its number.
#include "framework/docs/CFile.h"

class CDataFile : public CFile {
    DECLARE_CLASS_INFO(CDataFile)
public:
    void IDataFile();

    void Open(SInt8 permission) override;
    // Closing a fork that is not open does nothing. Writes held in memory reach the fork
    // first; when they cannot, the fork is closed all the same and the failure raised.
    void Close() override;

    virtual void SetLength(int32_t length);
    virtual int32_t GetLength();
    virtual void SetMark(int32_t offset, int16_t positionMode);
    virtual int32_t GetMark();
    // A new handle with the whole fork; the caller owns it.
    virtual Handle ReadAll();
    // Exactly `count` bytes from the current position.
    virtual void ReadSome(void* buffer, int32_t count);
    // Replaces the whole fork with the handle's bytes, through a scratch file renamed over
    // this one: when it fails the file keeps its old bytes.
    virtual void WriteAll(Handle data);
    virtual void WriteSome(const void* buffer, int32_t count);

    // From here reads, writes, marks and the length are served through memory, with the
    // same errors as the fork's, so that a file of many small records costs no system call
    // per record: reads come from stretches of the fork read ahead, writes gather and go
    // to the fork a megabyte at a time, so a huge file (a damaged one can claim gigabytes of
    // arrays) is never held whole. ReleaseMemory writes what is gathered and serves from the
    // fork again; Close does so too.
    void HoldInMemory();
    void ReleaseMemory();

    int16_t refNum;    // the open fork, 0 while it is not open

private:
    struct MemoryImage;
    MemoryImage* memory;   // the buffers while the fork is held in memory, else null
    OSErr WriteGathered();
    OSErr WriteMemoryBack();
    void ForgetMemory();
    void ReadHeld(uint8_t* to, int64_t count);
    void WriteHeld(const uint8_t* from, int64_t count);
};
