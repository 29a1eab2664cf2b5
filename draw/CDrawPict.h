// draw/CDrawPict.h
#pragma once
// A picture, stretched to the bounds or at its own size centred on them. Found by name
// (a named 'PICT' of the Extensions resource files, or a bitmap or metafile of the
// Extensions folder converted once), or the object's own data (pasted).
#include "draw/CDrawObj.h"

// The picture's name from its name block, as much of it as the block holds: a block read
// from a file may give a length byte longer than itself.
void PictureName(Handle nameBlock, Str255 name);

class CDrawPict : public CDrawObj {
    DECLARE_CLASS_INFO(CDrawPict)
public:
    void IDrawPict(CDrawList* list);
    CObject* Copy() override;
    int32_t GetSize(Boolean selectedOnly) override;
    void CloseTextResources() override;
    void OpenTextResources(int16_t dh, int16_t dv, Boolean noConversion) override;
    void MakeResourceName(ConstStr255Param name) override;
    void GetBoundsRect(Rect* r) override;
    void ResizeObject(LongPt* previous, LongPt* current, LongPt* start) override;
    void DrawRgn(RgnHandle rgn) override;
    void DrawObject(const Rect* area, int16_t dh, int16_t dv, Boolean showSelection) override;

    PicHandle Picture() const { return reinterpret_cast<PicHandle>(data1); }
    // The picture belongs to its named resource, not to the object.
    Boolean ByName() const { return data2 != nullptr && namedPicture != 0; }
};
