// model/blocks/TypedValues.h
#pragma once
// The values the modeller typed into dialog parameters that sensitivity settings vary.
// A simulation stores each run's value over them; the typed value is kept aside from the
// first store on, a save writes it in the value's place while the simulation lasts, and
// the end of the simulation puts it back in the block's data, its dialog and its clones.
#include <cstdint>

class CBlock;

// Before a sensitivity setting of `block` stores `applied` (8 bytes) at `offset` of its
// data handle 0 (header included) for dialog item `item`: the first call for a place
// keeps the bytes found there as the typed value; every call notes what the run stored.
void KeepTypedValue(CBlock* block, int32_t item, int32_t offset, const void* applied);

// After the simulation: every kept value goes back where the run's value still stands
// (a value changed since, by block code or by hand, is left as it is), and the dialog
// item is told. Nothing is kept afterwards.
void PutTypedValuesBack();

// A block going away takes its kept values with it.
void ForgetTypedValues(CBlock* block);

// The model file writer: `data` is a copy of `block`'s data handle 0 (`size` bytes);
// the typed values are written over the run's values in it. False when the block has
// none kept, and `data` is left alone.
bool TypedValuesOver(CBlock* block, uint8_t* data, int32_t size);
