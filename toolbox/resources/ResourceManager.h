// toolbox/resources/ResourceManager.h
#pragma once
// The Resource Manager's state, shared by the files that implement its calls: the chain
// of open files, the current file, the last error, and where each resource handle lives.
#include <memory>
#include <unordered_map>
#include <vector>

#include "toolbox/resources/ResourceMap.h"

namespace resmgr {

using resmap::ResEntry;
using resmap::ResFile;
using resmap::ResTypeList;

// Where a resource handle belongs.
struct Home {
    ResFile* file = nullptr;
    ResEntry* entry = nullptr;
};

struct State {
    std::vector<std::unique_ptr<ResFile>> chain;   // first opened (bottom) first
    int16_t current = 0;                           // refNum of the current file; 0 none
    OSErr error = noErr;
    bool resLoad = true;
    bool swapping = true;
    std::unordered_map<Handle, Home> homes;
    int16_t nextRefNum = 0;
    uint32_t uniqueSeed = 0x2F6B1D35;
};

State& S();

// Sets the error every call answers through ResError, and answers it.
OSErr SetError(OSErr err);

ResFile* FileOf(int16_t refNum);
ResFile* CurrentFile();
// The files searched by the Get calls: the current one, then down to the bottom.
std::vector<ResFile*> SearchOrder();

// The home of a resource handle, or false when the handle is no resource of ours.
bool Locate(Handle h, Home* home);

// Makes and fills (or refills) the entry's handle. With load false and nothing loaded
// yet, answers an empty handle. Null (and the error set) when the data is damaged or
// memory runs out.
Handle LoadEntry(ResFile& file, ResEntry& entry, bool load);

// The entry's data as it would be written, in file byte order.
std::vector<uint8_t> DataForWrite(const ResFile& file, const ResEntry& entry);

// False for a handle the caller disposed of, even when its master pointer was handed
// out again (the new handle has no resource bit).
bool StillOurs(Handle h);

// Forgets a handle as a resource (map and resource bit); the handle itself stays.
void Unhome(ResEntry& entry);

// Whether the map of a file may be changed.
bool CanChange(const ResFile& file);

}  // namespace resmgr
