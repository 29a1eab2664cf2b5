// toolbox/stdfile/StandardFile.h
#pragma once
// The Standard File Package's reply record: what a file dialog answers and what every
// document opener takes.
#include "toolbox/MacTypes.h"

// In memory the fields are naturally aligned; a stored reply is written field by field
// (266 bytes: good 0, copy 1, fType 2, vRefNum 6, version 8, fName 10).
struct SFReply {
    Boolean good;        // non-zero when a file was chosen
    Boolean copy;
    OSType fType;        // the file's four-character type
    int16_t vRefNum;     // a working-directory reference to the file's folder
    int16_t version;
    Str255 fName;        // the file's name, up to 255 characters
};
