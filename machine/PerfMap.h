// machine/PerfMap.h
#pragma once
// Translated units in the profiler's map of this process ("/tmp/perf-PID.map", one line
// per unit: host address, size, name, all in hexadecimal but the name), so that a profile
// of a run names the block code its host code runs for. Written only when the environment
// variable KORVAN_PERF_MAP is set to anything but "" or "0"; the map is made afresh by
// the first unit of the process.
#include <cstddef>
#include <cstdint>
#include <string>

namespace machine {

// Names the unit that begins at guest address `entry` (the block type and message whose
// code it is); empty when the namer cannot tell.
using UnitNamer = std::string (*)(uint32_t entry);
// The program's namer; null gives "block code" and the guest address alone.
void SetUnitNamer(UnitNamer namer);

constexpr const char* kPerfMapVariable = "KORVAN_PERF_MAP";
// Where this process's map goes.
std::string PerfMapPath();
// Notes a unit placed at `code`, `bytes` long, translated from `entry`; `what`, where given,
// follows the name (a unit made for runs is named so).
void NoteTranslatedUnit(const void* code, size_t bytes, uint32_t entry, const char* what = nullptr);
// Notes other host code the machine made (a run of entries), under `name`.
void NoteHostCode(const void* code, size_t bytes, const char* name);

}  // namespace machine
