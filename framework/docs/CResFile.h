// framework/docs/CResFile.h
#pragma once
// A file opened as a resource file. Resource Manager errors raise failures.
#include "framework/docs/CFile.h"

class CResFile : public CFile {
    DECLARE_CLASS_INFO(CResFile)
public:
    void IResFile();

    void Open(SInt8 permission) override;
    // Closes the resource file when it is open and flushes its volume.
    void Close() override;
    // Creates an empty resource file; creator and type are not used.
    void CreateNew(OSType creator, OSType fileType) override;

    virtual void MakeCurrent();
    virtual Boolean IsOpen();
    virtual Boolean HasResFork();
    // Writes the changed resources and flushes the volume.
    virtual void Update();

    int16_t refNum;    // the open resource file, 0 while it is not open
};
