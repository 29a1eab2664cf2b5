// shell/Preferences.cpp
#include "shell/Preferences.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "shell/UserMessages.h"
#include "toolbox/files/FileErrors.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"

// Keeps the user's settings as one block of bytes behind the handle `prefs`, and moves them
// between the resource file, the numbered flags and the globals defined here. GetPrefsFileRefNum
// has to load the record before the field accessors are used, because they dereference the handle
// without a test. The field setters change memory only, so writePreferences must follow to save.
// The option globals keep these initial values until CopyPreferenceGlobals runs, and they need it
// again after a direct change to their fields; ChangePreference does both steps itself.
bool gEuropean = false;
unsigned char gDecimalPt = '.';
Boolean gShowDebugMsg = true;
Boolean gRightAngle = false;
Boolean gBitBlocks = false;
Boolean gStructWind = false;
Boolean gAutoSearch = true;
Str255 gLibPath = {0};
int32_t gKorvanUserNumber = 1;
Str255 gKorvanUserNumberStr = {1, '1'};

Handle prefs = nullptr;
int16_t prefRefNum = -1;

namespace {

using namespace prefsfield;

std::string sFolder;

// The flags block code reaches by number.
struct NumberedFlag {
    int32_t number;
    int32_t byte;
    uint8_t bit;
};
// Maps the public numbers to a byte and bit of the record. The stored bit is what getPreference
// answers; the inversions noted below belong to the dialog.
constexpr NumberedFlag kNumberedFlags[] = {
    {14, kFlags0, 0},   // RightAngle
    {10, kFlags0, 1},   // AutoSearch
    {12, kFlags0, 3},   // runSound
    {16, kFlags0, 4},   // XCMDCallbacks
    {8, kFlags0, 5},    // BitmapPlotters
    {9, kFlags0, 6},    // BitmapBlocks
    {20, kFlags1, 5},   // publishersUpdate
    {21, kFlags1, 6},   // WorksheetTips, inverted in the dialog
    {25, kFlags6, 0},   // dropShadows, inverted in the dialog
    {22, kFlags6, 2},   // blockDialogTips
    {26, kFlags7, 2},   // PlotterPatterns
};

const NumberedFlag* FlagOf(int32_t number) {
    for (const NumberedFlag& f : kNumberedFlags)
        if (f.number == number) return &f;
    return nullptr;
}

constexpr uint8_t kDefaultFlags0 = 0x5B;   // bits 0, 1, 3, 4, 6
constexpr uint8_t kDefaultFlags6 = 0x38;   // bits 3, 4, 5
constexpr uint8_t kDefaultFlags7 = 0x04;   // bit 2
constexpr int16_t kDefaultFont = 22;
constexpr int16_t kDefaultFontSize = 12;

// Looks the address up afresh on each call, since resizing a handle can move its block. A pointer
// from here must not be kept across such a call.
uint8_t* PrefBytes() { return reinterpret_cast<uint8_t*>(*prefs); }

void PutInt16(int32_t offset, int16_t value) {
    const uint16_t v = static_cast<uint16_t>(value);
    // Low byte first, written bytewise so that the offset needs no alignment.
    PrefBytes()[offset] = static_cast<uint8_t>(v);
    PrefBytes()[offset + 1] = static_cast<uint8_t>(v >> 8);
}

// Clears from `from` up to, not including, `to`.
void Zero(int32_t from, int32_t to) { std::memset(PrefBytes() + from, 0, static_cast<size_t>(to - from)); }

std::string PrefsPath() { return (std::filesystem::path(PreferencesFolder()) / kPrefsFileName).string(); }

// The current resource file comes back when the preferences file has been read or written.
class CurrentResFileKept {
public:
    CurrentResFileKept() : saved_(CurResFile()) {}
    ~CurrentResFileKept() {
        // Runs on every way out of the scope, early returns included. Opening a resource file
        // makes it the current one, which would otherwise redirect the caller's resource calls.
        if (saved_ != 0) UseResFile(saved_);
    }
    CurrentResFileKept(const CurrentResFileKept&) = delete;
    CurrentResFileKept& operator=(const CurrentResFileKept&) = delete;

private:
    int16_t saved_;
};

OSErr FlushPath(const std::string& path, int flags) {
    const int fd = open(path.c_str(), flags);
    if (fd < 0) return MacErrorFromErrno(errno);
    const int rc = fsync(fd);
    // Saved before close, which may change errno.
    const int err = errno;
    close(fd);
    return rc == 0 ? OSErr{noErr} : MacErrorFromErrno(err);
}

// Writes the record into a new file beside the old one and renames it into place.
OSErr ReplacePrefsFile() {
    if (prefs == nullptr) return nilHandleErr;
    const std::string path = PrefsPath();
    // The process number keeps two running programs from writing the same temporary file.
    const std::string temp = path + ".new-" + std::to_string(getpid());
    CurrentResFileKept kept;
    // Clears away a leftover of the same name from an interrupted run.
    unlink(temp.c_str());
    OSErr err = CreateResFileAtPath(temp);
    if (err == noErr) {
        const int16_t ref = OpenResFileAtPath(temp, fsRdWrPerm);
        if (ref == -1) {
            err = ResError() != noErr ? ResError() : static_cast<OSErr>(ioErr);
        } else {
            Handle copy = prefs;
            // HandToHand puts a duplicate in `copy`. AddResource gives that duplicate to the file,
            // and closing the file frees it, while `prefs` stays valid.
            err = HandToHand(&copy);
            if (err == noErr) {
                const unsigned char name[] = {11, 'P', 'r', 'e', 'f', 'e', 'r', 'e', 'n', 'c', 'e', 's'};
                AddResource(copy, kPrefsType, kPrefsID, name);
                err = ResError();
                // Only a handle that AddResource refused still belongs to this function.
                if (err != noErr) DisposeHandle(copy);
            }
            CloseResFile(ref);
            // Closing writes the resource out, so write errors can appear only now; an earlier
            // error is kept.
            if (err == noErr) err = ResError();
        }
    }
    // The contents must reach the disk before the rename, or a crash could leave the final name on
    // incomplete data.
    if (err == noErr) err = FlushPath(temp, O_RDONLY);
    if (err == noErr && rename(temp.c_str(), path.c_str()) != 0) err = MacErrorFromErrno(errno);
    if (err != noErr) {
        unlink(temp.c_str());
        return err;
    }
    // Flushes the folder so that the rename itself lasts. The new file is already in place, so a
    // failure here isn't reported.
    FlushPath(PreferencesFolder(), O_RDONLY | O_DIRECTORY);
    return noErr;
}

// Brings a record of an older release up to the full size; true when it was changed.
bool Upgrade() {
    const int32_t size = static_cast<int32_t>(GetHandleSize(prefs));
    if (size >= kPrefsSize) return false;
    SetHandleSize(prefs, kPrefsSize);
    if (size < kPrefsOldSize) {
        // The fields below 16 that the old record had are kept: a 10-byte record is cleared from
        // 10, a 100-byte one from 16.
        Zero(std::min(size, kLibFolder), kDefaultModel);   // folder, libraries, recent files
        PutInt16(kTextFont, kDefaultFont);
        PutInt16(kTextSize, kDefaultFontSize);
        // Fields below 16 that the old record did not reach get their defaults.
        if (size <= kFlags0) PrefBytes()[kFlags0] = kDefaultFlags0;
        if (size <= kFlags1) PrefBytes()[kFlags1] = 0;
        // A two-byte field counts as present only when both bytes were there: with size 3 the font
        // at offset 2 is replaced.
        if (size < kScriptFont + 2) PutInt16(kScriptFont, kDefaultFont);
        if (size < kScriptSize + 2) PutInt16(kScriptSize, kDefaultFontSize);
        if (size <= kFlags6) PrefBytes()[kFlags6] = kDefaultFlags6;
        if (size <= kFlags7) PrefBytes()[kFlags7] = kDefaultFlags7;
        if (size < kUserNumber + 4) Zero(kUserNumber, kUserNumber + 4);
        // Clears bit 4 and sets bit 5 whether the byte was old or defaulted; the default 0x38
        // becomes 0x28.
        PrefBytes()[kFlags6] = static_cast<uint8_t>((PrefBytes()[kFlags6] & ~0x10) | 0x20);
    }
    // For records of 2300 to 4239 bytes this is the only change besides the size.
    Zero(kDefaultModel, kPrefsSize);
    return true;
}

}  // namespace

void SetPreferencesFolder(const std::string& folder) { sFolder = folder; }
const std::string& PreferencesFolder() { return sFolder; }

std::string UserConfigurationFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored; the XDG rules require an absolute path.
    if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/korvan";
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr && home[0] != 0 ? home : ".") + "/.config/korvan";
}

void initializePreferences() {
    if (prefs != nullptr) DisposeHandle(prefs);
    // The block starts as zeros, so only fields with other defaults are set below.
    prefs = NewHandleClear(kPrefsSize);
    if (prefs == nullptr) return;
    PrefBytes()[kFlags0] = kDefaultFlags0;
    PutInt16(kScriptFont, kDefaultFont);
    PutInt16(kScriptSize, kDefaultFontSize);
    PrefBytes()[kFlags6] = kDefaultFlags6;
    PrefBytes()[kFlags7] = kDefaultFlags7;
    PutInt16(kTextFont, kDefaultFont);
    PutInt16(kTextSize, kDefaultFontSize);
}

bool PreferencesFileExists() {
    // Uses the default folder for this question only, without storing it.
    const std::string folder = PreferencesFolder().empty() ? UserConfigurationFolder() : PreferencesFolder();
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(folder) / kPrefsFileName, ec);
}

OSErr GetPrefsFileRefNum(int16_t* refNum) {
    *refNum = -1;
    if (PreferencesFolder().empty()) SetPreferencesFolder(UserConfigurationFolder());
    std::error_code ec;
    std::filesystem::create_directories(PreferencesFolder(), ec);
    if (ec) return MacErrorFromErrno(ec.value());
    const std::string path = PrefsPath();

    bool changed = false;
    {
        CurrentResFileKept kept;
        const int16_t ref = OpenResFileAtPath(path, fsRdPerm);
        if (ref == -1) {
            const OSErr err = ResError();
            // Only a missing file leads on to defaults. After another error, going on would
            // replace a file that exists but couldn't be opened.
            if (err != fnfErr) return err != noErr ? err : static_cast<OSErr>(ioErr);
        }
        // Get1Resource searches just the current file, which the open has made this one.
        Handle found = ref != -1 ? Get1Resource(kPrefsType, kPrefsID) : nullptr;
        if (found != nullptr) {
            // Detached, the record survives CloseResFile; otherwise closing would free it.
            DetachResource(found);
            if (prefs != nullptr) DisposeHandle(prefs);
            prefs = found;
        } else {
            // Reached when the file is missing and also when it lacks the resource; either way a
            // new file is written below.
            initializePreferences();
            changed = true;
        }
        if (ref != -1) CloseResFile(ref);
    }
    if (prefs == nullptr) return memFullErr;
    // A fresh record already has the full size, so this changes only loaded ones.
    if (Upgrade()) changed = true;
    if (changed) {
        if (const OSErr err = ReplacePrefsFile()) return err;
    }
    *refNum = prefRefNum;
    return noErr;
}

void readPreferences() {
    // An emptied handle, whose master pointer is null, also counts as gone.
    if (prefs != nullptr && *prefs != nullptr) return;
    int16_t ref = 0;
    GetPrefsFileRefNum(&ref);
}

OSErr writePreferences() {
    const OSErr err = ReplacePrefsFile();
    if (err != noErr) IOError(err);
    return err;
}

void DisposePreferences() {
    if (prefs != nullptr) DisposeHandle(prefs);
    prefs = nullptr;
}

void ChangePreference(int32_t number, int32_t value) {
    if (prefs == nullptr) return;
    if (const NumberedFlag* f = FlagOf(number)) {
        const uint8_t mask = static_cast<uint8_t>(1u << f->bit);
        // Only bit 0 of `value` decides: 3 sets the flag, 2 clears it. The other bits of the byte
        // stay.
        PrefBytes()[f->byte] = static_cast<uint8_t>((value & 1) ? (PrefBytes()[f->byte] | mask) : (PrefBytes()[f->byte] & ~mask));
        // The globals follow before the write, so the new setting holds in this run even if saving
        // fails.
        CopyPreferenceGlobals();
    }
    writePreferences();
}

int32_t getPreference(int32_t number) {
    const NumberedFlag* f = FlagOf(number);
    if (prefs == nullptr || f == nullptr) return 0;
    return (PrefBytes()[f->byte] >> f->bit) & 1;
}

void CopyPreferenceGlobals() {
    if (prefs == nullptr) return;
    const uint8_t flags0 = PrefBytes()[kFlags0];
    gRightAngle = (flags0 & 0x01) != 0;
    gAutoSearch = (flags0 & 0x02) != 0;
    gStructWind = (flags0 & 0x04) != 0;
    gBitBlocks = (flags0 & 0x40) != 0;
    // Copies the length byte with the text: a length of 5 copies 6 bytes, and 255 fills the whole
    // Str255.
    std::memcpy(gLibPath, PrefBytes() + kLibFolder, std::min<size_t>(PrefBytes()[kLibFolder] + 1u, sizeof gLibPath));
}

uint8_t PrefsByte(int32_t offset) { return PrefBytes()[offset]; }
void SetPrefsByte(int32_t offset, uint8_t value) { PrefBytes()[offset] = value; }
int16_t PrefsInt16(int32_t offset) {
    return static_cast<int16_t>(PrefBytes()[offset] | PrefBytes()[offset + 1] << 8);
}
void SetPrefsInt16(int32_t offset, int16_t value) { PutInt16(offset, value); }
int32_t PrefsInt32(int32_t offset) {
    uint32_t v = 0;
    // Starts at the highest byte, offset + 3, and shifts down to the lowest: bytes 1, 2, 0, 0 give
    // 513.
    for (int i = 3; i >= 0; --i) v = v << 8 | PrefBytes()[offset + i];
    return static_cast<int32_t>(v);
}
void SetPrefsInt32(int32_t offset, int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) PrefBytes()[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}
std::string PrefsString(int32_t offset, int32_t width) {
    // A damaged length byte can't read past the field: at width 64 at most 63 characters are
    // taken.
    const size_t n = std::min<size_t>(PrefBytes()[offset], static_cast<size_t>(width - 1));
    return std::string(reinterpret_cast<const char*>(PrefBytes() + offset + 1), n);
}
void SetPrefsString(int32_t offset, int32_t width, const std::string& text) {
    const size_t n = std::min<size_t>(text.size(), static_cast<size_t>(width - 1));
    // Clears the whole field first, so no rest of a longer earlier text is saved in the file.
    Zero(offset, offset + width);
    PrefBytes()[offset] = static_cast<uint8_t>(n);
    std::memcpy(PrefBytes() + offset + 1, text.data(), n);
}
