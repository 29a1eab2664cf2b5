// model/libraries/CRunTimeUtilities.h
#pragma once
// The two conversions that give a library away without its block source: the run-time
// library (type 'KVRL', ".lrk" beside the library) and the protected library (an ordinary
// library under a name the user chooses). Each copies every resource but 'VORL'.
//
//     CRunTimeUtilities* utilities = new CRunTimeUtilities;
//     utilities->ConvertLibraryToRunTime();
//     utilities->Dispose();
#include "framework/core/CObject.h"

class CLibrary;

// Alerts of the conversions.
constexpr int16_t kRunTimeAlert = 480;
constexpr int16_t kNotConvertedAlert = 485;
constexpr int16_t kConvertedAlert = 486;
constexpr int16_t kConversionFailedAlert = 487;
constexpr int16_t kProtectAlert = 490;
constexpr int16_t kProtectAgainAlert = 491;
constexpr int16_t kProtectPrompt = 42;   // 'STR#' 500

class CRunTimeUtilities : public CObject {
    DECLARE_CLASS_INFO(CRunTimeUtilities)
public:
    virtual void ConvertLibraryToRunTime();
    virtual void ProtectLibrary();
    virtual void ConvertLibraryRTOrProtect(Boolean protect);
};

// The name of a library's run-time library: the last four characters of a name with a
// '.' become ".lrk"; a name without one gets ".lrk" added (cut to 31 characters).
void RunTimeLibraryName(ConstStr255Param libraryName, Str255 runTimeName);
// Whether a volume with `freeBytes` free (0: unknown, taken as 1,000,000,000) holds a copy
// of a library of `librarySize` bytes: it must have twice the size.
Boolean RoomToConvert(uint32_t freeBytes, int32_t librarySize);
// Writes `library`'s resources but 'VORL' into a new resource file (vRefNum, dirID, name)
// of type `type`, with the library's dates. The file is written under a temporary name
// and takes its name only when complete, so a failure leaves no half file under it and
// never touches a file it would have replaced. Raises a failure when it cannot.
void WriteLibraryCopy(CLibrary* library, int16_t vRefNum, int32_t dirID, ConstStr255Param name, OSType type);
