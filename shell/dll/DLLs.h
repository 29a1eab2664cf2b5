// shell/dll/DLLs.h
#pragma once
// The shared libraries that block code calls. They live in the "Extensions" folder
// beside the program; block code enters them by file name and the table keeps up to 50
// names, each loaded on first use and kept loaded until the program quits. A library is
// loaded from the Extensions folder by its full path and nowhere else, and only the one
// asked for. Exports are looked for in the registered libraries in order of
// registration, so the first registered of two with the same export wins.
#include <cstdint>
#include <string>

#include "toolbox/MacTypes.h"

constexpr int16_t kMaxDLLs = 50;
constexpr int16_t kDLLNameLength = 30;
constexpr int16_t kMaxPictureNames = 200;
constexpr int16_t kPictureNameLength = 15;

// The table: names NUL-terminated (a first byte of 0 marks a free entry), the loaded
// modules (null while not loaded) and the count of registered entries.
extern char DLLs[kMaxDLLs][33];
extern void* DLLInstances[kMaxDLLs];
extern int32_t DLLCount;
// The pictures that block code may name: length-prefixed, at most 15 characters.
extern unsigned char PictureNames[kMaxPictureNames][256];
extern int32_t pictureCount;
// The last resource file opened from the Extensions folder (0 when none).
extern int16_t gExtensionFiles;
extern int32_t extensionsFolderDirID;
// The parameter block handed to XCMD exports; the XCMD host fills it before a call.
extern void* XP;
// The "ProofResume_" export once found.
extern void (*launchProofFunc)();

// The Extensions folder: the program's folder followed by item 8 of string list 132,
// made when missing. Its host path ("" when the program's folder is not known) and its
// File Manager volume and directory.
std::string ExtensionsFolder();
void GetExtensionsDirID(int16_t* vRefNum, int32_t* dirID);

// The start-up scan of the Extensions folder: registers every shared library (".so",
// and ".dll" for names carried over), collects picture names from ".wmf"/".bmp" files
// and from the 'PICT' resources of the other files, which stay open as resource files.
// 0, or the error of a failed scan.
int16_t GetExtensions();

// Registers the name, cut to 30 characters, in the next free entry; with 50 entries it
// beeps and registers nothing.
void mySaveLibName(ConstStr255Param name);
// Finds or registers the name and loads the library when it is not loaded: its entry
// (0 to 49) or -1. A failed load shows the error alert naming it.
int16_t myLoadLibraryEntry(ConstStr255Param name);
// The loaded module of the name, or null.
void* myLoadLibrary(ConstStr255Param name);
// The first registered library's export of that exact name (libraries are loaded on the
// way; a failed load is shown and the search goes on), or null.
void* myProcAddress(ConstStr255Param name);
// Like myProcAddress, but the 32-bit address through which compiled block code calls
// the export (ExportBridge.h); 0 when no library has it.
uint32_t myBlockCallAddress(ConstStr255Param name);
// Like myProcAddress, and calls the export found with the address of XP: true when one
// was called.
Boolean myCallLibrary(ConstStr255Param name);
// The text an XCMD export left in `handle` (a NUL-terminated text, cut to 255) into
// `result`; the handle is disposed of.
void DLLXCMDReturnValue(Handle handle, Str255 result);
// Finds "ProofResume_" once and calls it: true when it was called.
Boolean LoadProof();
// Frees every loaded library (the program quits); names stay registered. A library that
// cannot be freed is reported and stays recorded.
void myFreeLibs();
// Forgets every entry and picture (for a fresh program, and for tests); frees first.
void ResetDLLs();
