// shell/CKorvanFile.cpp
#include "shell/CKorvanFile.h"

#include <cstdint>
#include <cstring>

#include "framework/core/Failure.h"
#include "shell/ByteOrder.h"
#include "toolbox/memory/Memory.h"

// Moves typed values between a file and memory on top of the raw ReadSome and WriteSome.
// SetMachine records the two machine types that the reads compare when they decide on reversing,
// so it has to come before the first typed read of a file from another machine; IKorvanFile starts
// with equal types, which reverse nothing. SetType chooses the extension, and the methods that set
// the name add it there. Open reports the file to the recent list through gAddToRecentList.
DEFINE_CLASS_INFO(CKorvanFile, CDataFile)

Boolean gBackingUp = false;
AddToRecentListProc gAddToRecentList = nullptr;

namespace {

struct TypeExtension {
    int16_t type;
    const char* extension;
    bool recent;   // entered in the recent-file list when opened
};
constexpr TypeExtension kTypeExtensions[] = {
    {kModelFile, ".mok", true},
    {kLibraryFile, ".lik", true},
    {kTextFile, ".txt", true},
    {kHTMLFile, ".htm", true},
    {kIncludeFile, ".h", false},
    {kScrambledIncludeFile, ".hc", false},
    {kRunTimeLibraryFile, ".lrk", true},
};

const TypeExtension* FindType(int16_t type) {
    for (const TypeExtension& t : kTypeExtensions)
        if (t.type == type)
            return &t;
    return nullptr;
}

bool HasPoint(ConstStr255Param s) {
    return std::memchr(s + 1, '.', s[0]) != nullptr;
}

// `name` with `extension` appended when it has no point and the result fits 255 characters.
void WithExtension(Str255 out, ConstStr255Param name, const unsigned char* extension) {
    std::memmove(out, name, size_t(name[0]) + 1);
    // Any point counts, so "v1.2" stays as it is, while an empty name becomes the bare extension.
    // "Part" with ".mok" grows from 4 to 8 characters; a name of 252 would need 256 and is left
    // alone.
    if (HasPoint(out) || out[0] + extension[0] > 255)
        return;
    std::memcpy(out + 1 + out[0], extension + 1, extension[0]);
    out[0] = uint8_t(out[0] + extension[0]);
}

}  // namespace

void CKorvanFile::IKorvanFile(int16_t type) {
    IDataFile();
    SetMachine(kMachine68K, kMachine68K);
    SetType(type);
}

bool CKorvanFile::Swapping() const {
    return byteSwapNecessary(hostMachine, fileMachine);
}

// A name that already has a point keeps it when the type changes: "Part.mok" set to kTextFile
// stays "Part.mok".
void CKorvanFile::SetType(int16_t type) {
    fileType = type;
    if (const TypeExtension* t = FindType(type)) {
        size_t length = std::strlen(t->extension);
        // The field holds the length byte and 4 characters, so a table entry longer than ".mok"
        // would run past its end.
        extension[0] = uint8_t(length);
        std::memcpy(extension + 1, t->extension, length);
    }
    addExtension();
}

void CKorvanFile::SetMachine(int16_t thisMachine, int16_t writerMachine) {
    hostMachine = thisMachine;
    fileMachine = writerMachine;
}

void CKorvanFile::addExtension() {
    Str255 extended;
    WithExtension(extended, name, extension);
    std::memcpy(name, extended, size_t(extended[0]) + 1);
}

void CKorvanFile::SpecifyHFS(ConstStr255Param aName, int16_t aVolNum, int32_t aDirID) {
    // The base call comes first because addExtension works on the name it leaves behind.
    CDataFile::SpecifyHFS(aName, aVolNum, aDirID);
    addExtension();
}

void CKorvanFile::SpecifyFSSpec(const FSSpec& fsSpec) {
    CDataFile::SpecifyFSSpec(fsSpec);
    addExtension();
}

void CKorvanFile::ChangeName(ConstStr255Param newName) {
    // The extension goes on before the rename, so that the name on disk and the name
    // held here stay the same.
    Str255 extended;
    WithExtension(extended, newName, extension);
    CDataFile::ChangeName(extended);
}

void CKorvanFile::Open(SInt8 permission) {
    CDataFile::Open(permission);
    const TypeExtension* t = FindType(fileType);
    // A type outside the table is listed too; by type, only ".h" and ".hc" files are kept out.
    if (!gBackingUp && (t == nullptr || t->recent))
        AddToRecentFiles();
    UpdateType();
}

void CKorvanFile::AddToRecentFiles() {
    // The reply has a volume number but no directory field, so a working directory stands for both
    // in it. The volume and directory themselves go to the list as separate arguments.
    int16_t wdRefNum = 0;
    // The file opened; a folder the list cannot refer to leaves the list as it was.
    if (OpenWD(volNum, dirID, kKorvanWDProcID, &wdRefNum) != noErr) return;
    FInfo info;
    GetMacFileInfo(&info);
    SFReply reply = {};
    reply.good = 1;
    reply.copy = 0;
    reply.fType = info.fdType;
    reply.vRefNum = wdRefNum;
    reply.version = 0;
    std::memcpy(reply.fName, name, size_t(name[0]) + 1);
    if (gAddToRecentList != nullptr)
        gAddToRecentList(reply, volNum, dirID);
}

void CKorvanFile::UpdateType() {}

// The length is checked before 2 is added, since the sum could overflow. ReadSome gets a raw
// pointer into the block, so the handle has to stay locked while it is filled.
Handle CKorvanFile::ReadAllPlusCR() {
    Handle data = nullptr;
    TRY {
        int32_t length = GetLength();
        if (length > INT32_MAX - 2)
            Failure(memFullErr, 0);
        data = NewHandle(length + 2);
        if (data == nullptr) {
            FailMemError();
            // Reached when FailMemError returns without failing; it keeps a null handle away from
            // HLock.
            Failure(memFullErr, 0);
        }
        SetMark(0, fsFromStart);
        HLock(data);   // a new handle: unlocked again below
        ReadSome(*data, length);
        HUnlock(data);
    } CATCH {
        __ForgetHandle(data);
    } ENDTRY
    return data;
}

// ---- Reads: from the writer's byte order into this machine's ----------------------

void CKorvanFile::ReadShort(int16_t* value) {
    // The bytes land in the caller's variable and are reversed there: 00 03 from a 68K file loads
    // here as 768 and becomes 3.
    ReadSome(value, 2);
    if (Swapping())
        ByteSwapShort(value);
}

void CKorvanFile::ReadLong(int32_t* value) {
    ReadSome(value, 4);
    if (Swapping())
        ByteSwapLong(value);
}

void CKorvanFile::ReadByte(uint8_t* value) {
    ReadSome(value, 1);
}

void CKorvanFile::ReadPoint(Point* p) {
    ReadSome(p, 4);
    if (Swapping())
        ByteSwapPoint(p);
}

void CKorvanFile::ReadRect(Rect* r) {
    ReadSome(r, 8);
    if (Swapping())
        ByteSwapRect(r);
}

void CKorvanFile::ReadNetAttributes(int32_t* value) {
    ReadLong(value);
}

void CKorvanFile::ReadLongArray(void* values, int32_t byteCount) {
    ReadSome(values, byteCount);
    // With a byteCount of 10, two values are reversed and the last two bytes stay as read.
    if (Swapping())
        ByteSwapLongArray(values, byteCount);
}

void CKorvanFile::ReadEXTENDED(double* value) {
    // The slot is 10 bytes only for this pair of machines; a PowerPC file has 8 bytes, reversed. A
    // wrong machine type therefore also shifts the position of everything read after it.
    if (hostMachine == kMachineIntel && fileMachine == kMachine68K) {
        uint8_t extended[10];
        ReadSome(extended, 10);
        // The conversion expects the little-endian layout, so the reversal has to come first.
        ByteSwap10(extended);
        *value = MacEXTENDED80ToDouble8(extended);
        return;
    }
    // Copied as bits: not-a-number payloads carry meaning.
    uint8_t bytes[8];
    ReadSome(bytes, 8);
    if (Swapping())
        ByteSwap8(bytes);
    std::memcpy(value, bytes, 8);
}

// The record after its 32-bit length (48 bytes in the file); offsets of the record.
void CKorvanFile::ReadDrawObjData(DrawObjData* record) {
    // Each field goes through its own typed read, so each is reversed by its own size. The locals
    // are needed because the record is packed to 2 bytes: long14 and long18 are not on 4-byte
    // boundaries, and ReadLong takes a pointer to an ordinary int32_t.
    int32_t length;
    ReadLong(&length);                           // always 44; not used
    Rect rect;
    int16_t s;
    int32_t l;
    ReadRect(&rect);   record->rect0 = rect;     //  0
    ReadShort(&s);     record->short8 = s;       //  8
    ReadShort(&s);     record->short10 = s;      // 10
    ReadShort(&s);     record->short12 = s;      // 12
    ReadLong(&l);      record->long14 = l;       // 14
    ReadLong(&l);      record->long18 = l;       // 18
    for (uint8_t& b : record->bytes22)           // 22 to 27
        ReadByte(&b);
    ReadRect(&rect);   record->rect28 = rect;    // 28
    ReadShort(&s);     record->short36 = s;      // 36
    ReadByte(&record->byte38);                   // 38
    ReadByte(&record->byte39);                   // 39
    ReadShort(&s);     record->short40 = s;      // 40
    ReadShort(&s);     record->short42 = s;      // 42
}

void CKorvanFile::WriteDrawObjData(const DrawObjData* record) {
    // Mirrors ReadDrawObjData field by field, so the two must change together. It counts on equal
    // machine types: WriteShort then reverses nothing, and the shorts come out in the same order
    // as the length, the longs and the rectangles.
    const int32_t length = sizeof(DrawObjData);
    WriteLong(&length);
    Rect rect;
    int16_t s;
    int32_t l;
    rect = record->rect0;   WriteRect(&rect);    //  0
    s = record->short8;     WriteShort(&s);      //  8
    s = record->short10;    WriteShort(&s);      // 10
    s = record->short12;    WriteShort(&s);      // 12
    l = record->long14;     WriteLong(&l);       // 14
    l = record->long18;     WriteLong(&l);       // 18
    for (const uint8_t& b : record->bytes22)     // 22 to 27
        WriteByte(&b);
    rect = record->rect28;  WriteRect(&rect);    // 28
    s = record->short36;    WriteShort(&s);      // 36
    WriteByte(&record->byte38);                  // 38
    WriteByte(&record->byte39);                  // 39
    s = record->short40;    WriteShort(&s);      // 40
    s = record->short42;    WriteShort(&s);      // 42
}

// ---- Writes: this machine's order, except WriteShort ----------------------------------

void CKorvanFile::WriteShort(const int16_t* value) {
    // Reversed in a copy, so the caller's value stays native.
    int16_t v = *value;
    if (hostMachine == kMachineIntel && (fileMachine == kMachine68K || fileMachine == kMachinePowerPC))
        ByteSwapShort(&v);
    WriteSome(&v, 2);
}

void CKorvanFile::WriteLong(const int32_t* value) {
    WriteSome(value, 4);
}

void CKorvanFile::WriteByte(const uint8_t* value) {
    WriteSome(value, 1);
}

void CKorvanFile::WritePoint(const Point* p) {
    // Written past WriteShort, so a point is not reversed whatever the file's machine type; v
    // comes first, as ReadPoint expects.
    int16_t v = p->v, h = p->h;
    WriteSome(&v, 2);
    WriteSome(&h, 2);
}

void CKorvanFile::WriteRect(const Rect* r) {
    const int16_t sides[4] = {r->top, r->left, r->bottom, r->right};
    WriteSome(sides, 8);
}

void CKorvanFile::WriteNetAttributes(const int32_t* value) {
    WriteSome(value, 4);
}

void CKorvanFile::WriteEXTENDED(const double* value) {
    // 8 bytes whatever the machine types, which ReadEXTENDED reads back when both types are equal.
    WriteSome(value, 8);
}
