// shell/CKorvanFile.h
#pragma once
// The program's typed data file: model, library, text, include and run-time library files.
// Typed reads convert from the byte order of the machine that wrote the file; writes use
// this machine's order; the file type fixes the name's extension and whether opening the
// file enters it in the recent-file list.
#include "framework/docs/CDataFile.h"
#include "shell/DrawObjData.h"

// File type numbers.
enum : int16_t {
    kModelFile = 0,             // ".mok"
    kLibraryFile = 1,           // ".lik"
    kTextFile = 2,              // ".txt"
    kHTMLFile = 3,              // ".htm"
    kIncludeFile = 4,           // ".h"
    kScrambledIncludeFile = 5,  // ".hc"
    kRunTimeLibraryFile = 6,    // ".lrk"
};

// Set while a backup copy is written: files opened then stay out of the recent-file list.
extern Boolean gBackingUp;

// The application's AddToRecentList: puts the reply's file first in the recent-file list.
// The application installs it at start-up; until then opened files are not listed.
using AddToRecentListProc = void (*)(const SFReply& reply, int16_t vRefNum, int32_t dirID);
extern AddToRecentListProc gAddToRecentList;

// The owner code of the working directories the file opens for recent-file replies.
constexpr int32_t kKorvanWDProcID = 'Korv';

class CKorvanFile : public CDataFile {
    DECLARE_CLASS_INFO(CKorvanFile)
public:
    void IKorvanFile(int16_t type);

    // The whole file in a new handle with two spare bytes at its end (left unset).
    virtual Handle ReadAllPlusCR();
    virtual void ReadPoint(Point* p);
    virtual void ReadRect(Rect* r);
    virtual void ReadShort(int16_t* value);
    virtual void ReadLong(int32_t* value);
    // 8 bytes, or a 10-byte extended real from a 68K file.
    virtual void ReadEXTENDED(double* value);
    virtual void ReadByte(uint8_t* value);
    virtual void ReadNetAttributes(int32_t* value);
    virtual void ReadDrawObjData(DrawObjData* record);
    // byteCount bytes; every whole 32-bit value is converted.
    virtual void ReadLongArray(void* values, int32_t byteCount);
    // A type outside 0 to 6 keeps the previous extension.
    virtual void SetType(int16_t type);
    // Readers pass gMachineType and the file's machine type; writers gMachineType twice.
    virtual void SetMachine(int16_t thisMachine, int16_t writerMachine);
    // Appends the type's extension to a name that has no point in it.
    virtual void addExtension();
    virtual void WriteNetAttributes(const int32_t* value);
    virtual void WriteDrawObjData(const DrawObjData* record);
    virtual void WritePoint(const Point* p);
    virtual void WriteRect(const Rect* r);
    // In the file's byte order (the model file's version is written big-endian this way).
    virtual void WriteShort(const int16_t* value);
    virtual void WriteLong(const int32_t* value);
    virtual void WriteEXTENDED(const double* value);
    virtual void WriteByte(const uint8_t* value);
    // Called at the end of every Open; does nothing here.
    virtual void UpdateType();

    void SpecifyHFS(ConstStr255Param aName, int16_t aVolNum, int32_t aDirID) override;
    void SpecifyFSSpec(const FSSpec& fsSpec) override;
    // Opens the fork, enters the file in the recent-file list (not include files, not
    // while backing up), then calls UpdateType.
    void Open(SInt8 permission) override;
    // Renames to the new name with the type's extension when it has no point.
    void ChangeName(ConstStr255Param newName) override;
    // Enters the file, by its own name, at the top of the recent-file list.
    void AddToRecentFiles();

    int16_t hostMachine;          // this machine's type
    int16_t fileType;             // 0 to 6
    int16_t fileMachine;          // the type of the machine that wrote the file
    unsigned char extension[5];   // length byte and up to 4 characters, with the point

private:
    bool Swapping() const;
};
