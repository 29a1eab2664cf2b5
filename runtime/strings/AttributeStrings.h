// runtime/strings/AttributeStrings.h
#pragma once
// Attribute lists of block code: pairs "name=value;" kept back to back in one
// length-prefixed string of up to 255 characters. Names compare without regard to case
// or diacritical marks; a name matches only at the start of the list or right after a
// ';', so a name that ends another name is not found. Values are numbers as users type
// them (a comma counts as a point).
#include <cstdint>

namespace runtime {

// Slot 1182: the value of the pair `name`, NoValue when the list has none or its value
// holds no digit. An empty name reads the first pair's value, whatever its name.
double GetAttributeValue(unsigned char* list, unsigned char* name);
// Slot 1183: the list without any pair of `name`, into `result` (which may be `list`).
unsigned char* RemoveAttribute(unsigned char* result, unsigned char* list, unsigned char* name);
// Slot 1184: "name=value;" (value in the general format, 7 significant digits) followed by
// the list without the old pairs of `name`, cut at 255 characters.
unsigned char* SetAttribute(unsigned char* result, unsigned char* list, unsigned char* name, double value);

}  // namespace runtime
