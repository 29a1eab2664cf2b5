// shell/Preferences.h
#pragma once
// The preferences record: 4,240 bytes kept as resource 'Kprf' 1000 "Preferences" of the
// file "prefs.rsr" in the user's configuration folder. The record is held in memory in
// `prefs`, in this machine's byte order, and written back whole after every change.
//
// A write never touches the file in place: the record goes into a new resource file
// beside it, which is flushed and then renamed over the old one, so that a failure at
// any point leaves the old file as it was.
#include <cstdint>
#include <string>

#include "shell/PreferenceGlobals.h"
#include "toolbox/MacTypes.h"

constexpr ResType kPrefsType = 'Kprf';
constexpr int16_t kPrefsID = 1000;
constexpr const char* kPrefsFileName = "prefs.rsr";
constexpr int32_t kPrefsSize = 4240;
// Records shorter than this come from a release without libraries and recent files.
constexpr int32_t kPrefsOldSize = 2300;

// Offsets of the record's fields.
namespace prefsfield {
constexpr int32_t kFlags0 = 0;
constexpr int32_t kFlags1 = 1;
constexpr int32_t kScriptFont = 2;
constexpr int32_t kScriptSize = 4;
constexpr int32_t kFlags6 = 6;
constexpr int32_t kFlags7 = 7;
constexpr int32_t kTextFont = 8;
constexpr int32_t kTextSize = 10;
constexpr int32_t kUserNumber = 12;
constexpr int32_t kLibFolder = 16;          // 256 bytes
constexpr int32_t kLibWindows = 272;        // 7 bytes
constexpr int32_t kLibNames = 279;          // 7 x 64 bytes
constexpr int32_t kLibNameWidth = 64;
constexpr int32_t kStartupLibraries = 7;
constexpr int32_t kRecentFiles = 728;       // 3 x 266 bytes
constexpr int32_t kRecentPaths = 1526;      // 3 x 256 bytes
constexpr int32_t kRecentVolumes = 2294;    // 3 x 2 bytes
constexpr int32_t kDefaultModel = 2300;     // 256 bytes
}  // namespace prefsfield

extern Handle prefs;
// The file is not kept open between writes (they replace it): -1 once it has been read.
extern int16_t prefRefNum;

// The folder that holds "prefs.rsr" (and the INI file): $XDG_CONFIG_HOME/korvan, else
// $HOME/.config/korvan. Empty until the program sets it.
void SetPreferencesFolder(const std::string& folder);
const std::string& PreferencesFolder();
std::string UserConfigurationFolder();

// Whether "prefs.rsr" exists yet: before the first start it does not.
bool PreferencesFileExists();
// Opens or creates the file and loads, creates or upgrades the record; 0 on success,
// else the error (the record is then not usable).
OSErr GetPrefsFileRefNum(int16_t* refNum);
// A new record with the defaults, in `prefs`.
void initializePreferences();
// Loads the record again when it is gone (a no-op while it is in memory).
void readPreferences();
// Writes the record; on failure the old file stays, the error is shown as a file error
// and answered.
OSErr writePreferences();
// Frees the record.
void DisposePreferences();

// Flags by their number for block code (8, 9, 10, 12, 14, 16, 20, 21, 22, 25, 26); only
// bit 0 of the value counts. ChangePreference writes the record after every call, also
// for a number that names no flag; getPreference answers 0 for one.
void ChangePreference(int32_t number, int32_t value);
int32_t getPreference(int32_t number);

// Sets gRightAngle, gBitBlocks, gStructWind, gAutoSearch and gLibPath from the record.
void CopyPreferenceGlobals();

// Reading and writing the record's fields.
uint8_t PrefsByte(int32_t offset);
void SetPrefsByte(int32_t offset, uint8_t value);
int16_t PrefsInt16(int32_t offset);
void SetPrefsInt16(int32_t offset, int16_t value);
int32_t PrefsInt32(int32_t offset);
void SetPrefsInt32(int32_t offset, int32_t value);
// A length-prefixed string field as host text.
std::string PrefsString(int32_t offset, int32_t width);
void SetPrefsString(int32_t offset, int32_t width, const std::string& text);
