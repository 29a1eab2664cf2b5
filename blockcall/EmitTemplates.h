// blockcall/EmitTemplates.h
#pragma once
// The fixed vocabulary of compiled block code: 88 instruction templates that the code
// generator copies and then completes (registers, displacements, immediates).
#include <cstdint>

constexpr int kTemplateCount = 88;
constexpr int kLongestTemplate = 37;   // template 0, the entry stub
constexpr int kEntryStubLength = 37;

// Copies template `templateNumber` to `destination` (which must have room) and answers
// its length; 0 for a number outside 0-87.
int16_t emitWinMCOD(int16_t templateNumber, void* destination);
// The length of a template, 0 for a number outside 0-87.
int16_t TemplateLength(int16_t templateNumber);
