// runtime/globalarrays/GlobalArrayClipboard.h
#pragma once
// Block code puts one global array on the clipboard, as the program's private scrap that
// a worksheet's Paste brings into a model.
#include <cstdint>

// Slot 1404: array `index` of the active model (in use or not) joins the scrap being
// built, or goes on the clipboard alone as private data 'KV3B'. A bad index reports
// run-time error 181 and copies nothing.
void GAClipboard(int32_t index);
