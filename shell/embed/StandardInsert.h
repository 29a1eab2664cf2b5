// shell/embed/StandardInsert.h
#pragma once
// The insert-object request that Insert Object, a dialog's embedded-object item and block
// code make: either the class that names the kind of object wanted, or, with no class
// given, the file the user chooses to make the object of. No program of this computer
// makes objects of another system's classes, so the choice offered is of files: any file
// becomes an object (a packaged file, or the document it is).
#include <array>
#include <cstdint>
#include <string>

#include "toolbox/MacTypes.h"

// The answers of the request, as the callers know them.
constexpr int32_t kInsertOk = 1;
constexpr int32_t kInsertCancelled = 2;

struct InsertObjectRequest {
    std::array<uint8_t, 16> classID{};   // the class asked for, as stored; zeros for none
    bool fromFile = false;               // the user chose `file`
    std::string file;                    // its host path
};

// With an empty class string: the open dialog under the prompt that says what it asks
// for; a cancelled dialog beeps and answers kInsertCancelled (a chosen file that cannot
// be found leaves `file` empty). With a class string: kInsertOk at once, without a dialog; a class
// in its registry form ("{8-4-4-4-12}" hexadecimal digits) fills `classID`, any other
// string names no class here and leaves it zeros.
int32_t StandardInsert(InsertObjectRequest* request, ConstStr255Param classString);

// The class of its registry form; false for any other text.
bool ClassFromString(const std::string& text, std::array<uint8_t, 16>* classID);
