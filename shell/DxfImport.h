// shell/DxfImport.h
#pragma once
// DXF import: the user chooses a .dxf file, the import filter turns its drawing into a
// picture, and the picture goes onto the clipboard, from where the model window pastes
// it onto the worksheet. The filter is the program's own reader of the text form of
// DXF: LINE, CIRCLE, ARC, POINT and LWPOLYLINE entities of the ENTITIES section, with
// the drawing's y axis turned to point down and one drawing unit to a pixel.
#include <string>

#include "toolbox/MacTypes.h"
#include "toolbox/quickdraw/QDTypes.h"

// The filter's results and the messages that belong to them.
constexpr int16_t kDxfOk = 0;
constexpr int16_t kDxfCantOpen = 5018;
constexpr int16_t kDxfBadData = 5309;
constexpr int16_t kDxfNoMemory = 5311;
constexpr int16_t kDxfTooBig = 5313;
constexpr int16_t kDxfAllocError = 5315;
// The error the caller shows when no picture came of an import.
constexpr int16_t kDxfImportFailedError = 191;

// The picture the filter made and its bounding rectangle in drawing units.
struct DxfPicture {
    PicHandle picture = nullptr;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int16_t unitsPerInch = 72;
};

// The filter: reads the file at `path` into `out`; kDxfOk or one of the results above.
int16_t ImportGr(const std::string& path, DxfPicture* out);
// The message of a filter result, or nullptr when it has none.
const char* DxfResultMessage(int16_t result);

// The Import DXF command: 0 when the user cancelled the file dialog, else 1; `picture`
// is set non-null only when a picture was put on the clipboard.
int32_t ReadDXF(Handle* picture);
// Everything after the file dialog, for the file at `path`.
int32_t ImportDXFFile(const std::string& path, Handle* picture);
