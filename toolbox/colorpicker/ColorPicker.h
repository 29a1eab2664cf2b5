// toolbox/colorpicker/ColorPicker.h
#pragma once
// The Color Picker: a modal dialog in which the user picks a colour, from a palette of
// swatches or by typing its red, green and blue (0 to 255 each), seeing the new colour
// beside the one given. It comes from 'DLOG' and 'DITL' -3970 in the open resource files.
#include "toolbox/MacTypes.h"
#include "toolbox/quickdraw/QDTypes.h"

constexpr int16_t kColorPickerDialogID = -3970;

// The dialog's items: OK, Cancel, the prompt, the swatches, the two colours (new above,
// given below), and the red, green and blue fields with their labels.
enum ColorPickerItem : int16_t {
    kPickerOK = 1,
    kPickerCancel,
    kPickerPrompt,
    kPickerSwatches,
    kPickerSample,
    kPickerRedLabel,
    kPickerRed,
    kPickerGreenLabel,
    kPickerGreen,
    kPickerBlueLabel,
    kPickerBlue,
};

// The palette: columns and rows of swatches, and each swatch's size in pixels.
constexpr int16_t kSwatchColumns = 12;
constexpr int16_t kSwatchRows = 4;
constexpr int16_t kSwatchWidth = 20;
constexpr int16_t kSwatchHeight = 16;
// The colour of swatch (row, column), both from 0: three rows of twelve hues (full,
// pale, dark) and a row of greys from black to white.
RGBColor SwatchColor(int16_t row, int16_t column);

// Shows the dialog with `prompt` (none for an empty one) and `inColor` as the colour
// given, centred on the screen when `where` is (-1, -1) (else its top-left there). True
// with the colour picked in `outColor` on OK; false on Cancel, `outColor` untouched.
Boolean GetColor(Point where, ConstStr255Param prompt, const RGBColor* inColor, RGBColor* outColor);
