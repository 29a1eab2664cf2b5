// runtime/animation/AnimationFunctions.h
#pragma once
// What block code does to the animation objects of its block's icon: show, hide, move and
// stretch them, give them the look of a shape, text, level, picture or pixel grid, and
// colour them. Every function acts on the block whose code runs; all but the existence
// test, the text width, the picture list and the movie functions do nothing (getters
// answer 0) while animation is off, that is while neither the run's ANIMATIONON nor the
// program's gAnimationOn is set.
#include <cstdint>

#include "blockcall/ArrayArgument.h"
#include "toolbox/MacTypes.h"

class CBlock;
class CDrawObj;

namespace runtime {

// Run-time errors of these functions (items of string list 310).
constexpr int16_t kErrAnimationNeedsDynArray = 64;
constexpr int16_t kErrPixelOutside = 65;
constexpr int16_t kErrNoAnimationObject = 114;
constexpr int16_t kErrPictureNotFound = 134;
constexpr int16_t kErrNotPixelGrid = 151;
constexpr int16_t kErrPictureListArray = 189;

// The object that `number` addresses from `caller`: n >= 1 is item n of the caller's
// animation list; n <= 0 item -n of the nearest enclosing hierarchical block that has
// one. Null when there is none; `owner` gets the block whose list holds it.
CDrawObj* GetAnimationObject(CBlock* caller, int32_t number, CBlock** owner);
// Whether animation functions act now.
bool AnimationGateOpen();

int32_t animationObjectExists(int32_t object);                                         // 1209
void animationRectangle(int32_t object);                                               // 196
void animationRndRectangle(int32_t object);                                            // 197
void animationOval(int32_t object);                                                    // 198
void animationText(int32_t object, const unsigned char* text);                        // 199
void animationTextTransparent(int32_t object, const unsigned char* text);             // 1343
void animationTextAlign(int32_t object, int32_t alignment);                            // 1456
int32_t myTextWidth(const unsigned char* text, int32_t font, int32_t style, int32_t size);  // 1457
void animationColor(int32_t object, int32_t hue, int32_t saturation, int32_t value, int32_t pattern);  // 203
void animationLevel(int32_t object, double level);                                     // 200
void AnimationPicture(int32_t object, const unsigned char* name, int32_t stretch);    // 238
void AnimationMovie(int32_t object, const unsigned char* name, double rate, int32_t a, int32_t b);  // 239
int32_t AnimationMovieFinish(int32_t object);                                          // 255
void animationShow(int32_t object);                                                    // 201
void animationHide(int32_t object, int32_t redrawMode);                                // 202
void animationMoveTo(int32_t object, int32_t x, int32_t y, int32_t redrawMode);        // 204
void animationStretchTo(int32_t object, int32_t x, int32_t y, int32_t width, int32_t height,
                        int32_t redrawMode);                                           // 205
int32_t animationGetLeft(int32_t object);                                              // 206
int32_t animationGetTop(int32_t object);                                               // 207
int32_t animationGetWidth(int32_t object, int32_t home);                               // 208
int32_t animationGetHeight(int32_t object, int32_t home);                              // 209
void AnimationPixelRect(int32_t object, int32_t rows, int32_t columns, KORVAN_ARRAY_PARAMS(a));  // 1174
void AnimationPixelSet(int32_t object, int32_t row, int32_t column, int32_t hue, int32_t saturation,
                       int32_t value, int32_t redraw);                                 // 1175
int32_t pictureList(KORVAN_ARRAY_PARAMS(names), int32_t source);                       // 1314

// Hides an object of `owner` and restores what lies under it (mode 0: the owner block
// redraws itself there; else the pane redraws the area); nothing for a hidden object.
void HideAnimationObject(CDrawObj* obj, CBlock* owner, int32_t redrawMode);

}  // namespace runtime
