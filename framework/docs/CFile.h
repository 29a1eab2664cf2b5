// framework/docs/CFile.h
#pragma once
// A file named by volume, directory and name: creation, deletion, renaming, Finder
// information and alias resolution. Every File Manager error raises a failure.
#include "framework/core/CObject.h"
#include "toolbox/files/Files.h"
#include "toolbox/stdfile/StandardFile.h"

class CFile : public CObject {
    DECLARE_CLASS_INFO(CFile)
public:
    void IFile();

    // Naming. Specify keeps no directory: dirID becomes 0.
    virtual void Specify(ConstStr255Param aName, int16_t aVolNum);
    virtual void SpecifyHFS(ConstStr255Param aName, int16_t aVolNum, int32_t aDirID);
    virtual void SFSpecify(const SFReply& reply);
    virtual void SpecifyFSSpec(const FSSpec& fsSpec);
    // Follows an alias to its target; a target that is a folder raises -50.
    virtual void ResolveFileAlias();

    // A plain file has nothing to open or close; the subclasses open a fork.
    virtual void Open(SInt8 permission);
    virtual void Close();

    virtual Boolean ExistsOnDisk();
    virtual void GetName(Str255 aName);
    virtual void GetMacFileInfo(FInfo* info);
    virtual void SetMacFileInfo(const FInfo* info);
    virtual void GetFSSpec(FSSpec* fsSpec);
    virtual void CreateNew(OSType creator, OSType fileType);
    // Closes, then deletes the file.
    virtual void ThrowOut();
    // Renames the file on disk; the name changes only when that succeeded.
    virtual void ChangeName(ConstStr255Param newName);

    void Dispose() override;   // closes the file first

    Str255 name;       // the file's name
    int16_t volNum;    // volume or working-directory reference number
    int32_t dirID;     // directory id on the volume, 0 for the volume's default
};
