// runtime/files/TableText.h
#pragma once
// Whole two-dimensional arrays of block code to and from delimited text files in one
// call: one line per row, fields separated by the delimiter (a tab when none is given),
// lines written ended by a carriage return and a line feed, lines read ended by a carriage
// return, a line feed, or both. Files are opened with fileOpen and fileNew, so names,
// dialogs and the open-file table behave as there; each function closes its file before
// it returns.
//
// Numbers written: "%.15g", NoValue (any not-a-number or infinity) as an empty field, the
// user's decimal separator when the European setting is on. Numbers read: commas are
// decimal points, and a field without a digit before its first letter or punctuation
// (other than , . - +) is NoValue. Quotes have no meaning: they are characters of the
// field. A field longer than 255 characters keeps its first 255; the rest is dropped.
#include <cstdint>
#include <string>

#include "blockcall/ArrayArgument.h"

namespace runtime {

// A real as Export writes it.
std::string ExportNumber(double value);

// Slot functions.
int32_t Import(const unsigned char* fileName, const unsigned char* prompt, const unsigned char* delimiters,
               KORVAN_ARRAY_PARAMS(a));                                                     // 176
int32_t Export(const unsigned char* fileName, const unsigned char* prompt, const unsigned char* delimiters,
               KORVAN_ARRAY_PARAMS(a), int32_t rows, int32_t columns);                      // 177
int32_t ImportText(const unsigned char* fileName, const unsigned char* prompt, const unsigned char* delimiters,
                   KORVAN_ARRAY_PARAMS(a));                                                 // 1156
int32_t ExportText(const unsigned char* fileName, const unsigned char* prompt, const unsigned char* delimiters,
                   KORVAN_ARRAY_PARAMS(a), int32_t rows, int32_t columns);                  // 1157

}  // namespace runtime
