// toolbox/utilities/Traps.cpp
#include "toolbox/utilities/Traps.h"

namespace {

struct TrapEntry {
    // Operating-system words may carry flag bits above the low byte, as in 0xA122, so Find
    // compares only the number part.
    uint16_t word;        // the trap word; bit 0x0800 set for Toolbox traps
    const char* name;
};

// The traps of the managers this toolbox implements; the address of a trap is its entry.
constexpr TrapEntry kTraps[] = {
    // Operating-system traps
    {0xA000, "Open"},          {0xA001, "Close"},          {0xA002, "Read"},
    {0xA003, "Write"},         {0xA008, "Create"},         {0xA009, "Delete"},
    {0xA00A, "OpenRF"},        {0xA00B, "Rename"},         {0xA00C, "GetFileInfo"},
    {0xA00D, "SetFileInfo"},   {0xA011, "GetEOF"},         {0xA012, "SetEOF"},
    {0xA013, "FlushVol"},      {0xA014, "GetVol"},         {0xA015, "SetVol"},
    {0xA018, "GetFPos"},       {0xA01F, "DisposePtr"},     {0xA020, "SetPtrSize"},
    {0xA021, "GetPtrSize"},    {0xA023, "DisposeHandle"},  {0xA024, "SetHandleSize"},
    {0xA025, "GetHandleSize"}, {0xA027, "ReallocHandle"},  {0xA029, "HLock"},
    {0xA02A, "HUnlock"},       {0xA02E, "BlockMove"},      {0xA032, "FlushEvents"},
    {0xA044, "SetFPos"},       {0xA049, "HPurge"},         {0xA04A, "HNoPurge"},
    {0xA04C, "CompactMem"},    {0xA04D, "PurgeMem"},       {0xA055, "StripAddress"},
    {0xA064, "MoveHHi"},       {0xA069, "HGetState"},      {0xA06A, "HSetState"},
    {0xA090, "SysEnvirons"},   {0xA11A, "GetZone"},        {0xA11E, "NewPtr"},
    {0xA122, "NewHandle"},     {0xA128, "RecoverHandle"},  {0xA1AD, "Gestalt"},
    {0xA260, "HFSDispatch"},
    // Toolbox traps
    {0xA816, "Pack8"},             {0xA850, "InitCursor"},      {0xA851, "SetCursor"},
    {0xA852, "HideCursor"},        {0xA853, "ShowCursor"},      {0xA860, "WaitNextEvent"},
    {0xA86E, "InitGraf"},          {0xA86F, "OpenPort"},        {0xA873, "SetPort"},
    {0xA874, "GetPort"},           {0xA88C, "StringWidth"},     {0xA88F, "OSDispatch"},
    {0xA893, "MoveTo"},            {0xA891, "LineTo"},          {0xA8A1, "FrameRect"},
    {0xA8A2, "PaintRect"},         {0xA8A3, "EraseRect"},       {0xA8B5, "ScriptUtil"},
    {0xA8D8, "NewRgn"},            {0xA8EC, "CopyBits"},        {0xA8F3, "OpenPicture"},
    {0xA8F6, "DrawPicture"},       {0xA8FD, "PrGlue"},          {0xA906, "NewString"},
    {0xA88B, "GetFontInfo"},       {0xA970, "GetNextEvent"},
    {0xA971, "EventAvail"},        {0xA972, "GetMouse"},        {0xA975, "TickCount"},
    {0xA99B, "SetResLoad"},        {0xA9A0, "GetResource"},     {0xA9A3, "ReleaseResource"},
    {0xA9A4, "HomeResFile"},       {0xA9AF, "ResError"},        {0xA9C6, "Secs2Date"},
    {0xA9C7, "Date2Secs"},         {0xA9C8, "SysBeep"},         {0xA9ED, "Pack6"},
    {0xA9EB, "FP68K"},             {0xA9EE, "DecStr68K"},       {0xA9E1, "HandToHand"},
};

// Kept apart from kTraps so that its address differs from that of every listed trap. Find answers
// it for each number it does not know, so all missing traps give the same pointer and a caller can
// detect one by comparing addresses.
constexpr TrapEntry kUnimplemented = {kUnimplementedTrap, "Unimplemented"};

// Expects number already cut down to the bits of its kind, 10 for Toolbox and 8 for
// operating-system traps; a number with other bits set matches nothing. The callers below do the
// masking.
UniversalProcPtr Find(uint16_t number, bool toolbox) {
    for (const TrapEntry& t : kTraps) {
        const bool isToolbox = (t.word & 0x0800) != 0;
        // The two kinds share numbers, so the kind must match first: HFSDispatch (0xA260) and
        // WaitNextEvent (0xA860) both come down to 0x60.
        if (isToolbox != toolbox) continue;
        const uint16_t n = toolbox ? (t.word & 0x03FF) : (t.word & 0x00FF);
        // The pointer leads to a table record, not to code, so it serves for comparing and not for
        // calling. The table lasts as long as the program, and so does the address.
        if (n == number) return &t;
    }
    return &kUnimplemented;
}

}  // namespace

// The mask lets a caller give the whole trap word or the bare number: 0xA9A0 and 0x01A0 both find
// GetResource.
UniversalProcPtr GetToolboxTrapAddress(uint16_t trapNum) { return Find(trapNum & 0x03FF, true); }

UniversalProcPtr GetOSTrapAddress(uint16_t trapNum) { return Find(trapNum & 0x00FF, false); }

UniversalProcPtr NGetTrapAddress(uint16_t trapNum, TrapType tType) {
    // Any type other than ToolTrap is looked up as an operating-system trap.
    return tType == ToolTrap ? GetToolboxTrapAddress(trapNum) : GetOSTrapAddress(trapNum);
}

UniversalProcPtr GetTrapAddress(uint16_t trapNum) {
    // The kind is read from the word itself, so a Toolbox trap needs its 0x0800 bit here. The bare
    // number 0x01A0 would be looked up as operating-system trap 0xA0, which is not listed.
    return NGetTrapAddress(trapNum, (trapNum & 0x0800) ? ToolTrap : OSTrap);
}
