// framework/views/CPicture.h
#pragma once
// A panorama that shows a QuickDraw picture, at its natural size (the bounds are the
// picture's frame, and it scrolls) or scaled into the pane's frame.
#include "framework/views/CPanorama.h"

// Template offsets beyond the panorama's.
constexpr int kTemplPictureID = 38;
constexpr int kTemplPictureScaled = 40;

class CPicture : public CPanorama {
    DECLARE_CLASS_INFO(CPicture)
public:
    void IPicture(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight, int16_t aHEncl,
                  int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing);
    void IViewTemp(CView* anEnclosure, CBureaucrat* aSupervisor, Ptr viewData) override;
    void Dispose() override;

    virtual void SetMacPicture(PicHandle aPicture);
    // The 'PICT' resource; fails when it is missing.
    virtual void UsePICT(int16_t pictID);
    virtual PicHandle GetMacPicture();
    virtual void SetScaled(Boolean isScaled);
    virtual Boolean GetScaled();
    virtual void FrameToBounds();

    void Draw(Rect* area) override;
    void ResizeFrame(const Rect* delta) override;

    PicHandle picture;
    Boolean scaled;
    Boolean isResource;
    Boolean releaseOnDispose;

private:
    // The picture's frame moved to (0, 0); empty without a picture.
    LongRect PictureBounds();
};
