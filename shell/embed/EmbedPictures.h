// shell/embed/EmbedPictures.h
#pragma once
// An embedded object's cached presentation as a picture of this program: a Windows
// metafile or enhanced metafile played through the metafile filter, a device-independent
// bitmap through the bitmap reader.
#include <string>

#include "shell/embed/OleStreams.h"
#include "toolbox/quickdraw/QDTypes.h"

// The picture (the caller disposes it), or null with the reason in words.
PicHandle PresentationPicture(const Presentation& p, std::string* error);
