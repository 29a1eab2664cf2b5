// machine/KeptInPlace.h
#pragma once
// Guest data whose address may be kept where nothing follows it when the data moves: a DLL's
// function given a block's data, another block's array taken over from it. What would move
// guest data to a better place leaves such data where it is. Known by the data's first byte
// (a block's variable area); a mark stays until that data is given up.
#include <cstdint>

namespace machine {

void KeepInPlace(uint32_t address);
bool KeptInPlace(uint32_t address);
// The data at `address` is given up: another's may come to lie there.
void ForgetKeptInPlace(uint32_t address);

}  // namespace machine
