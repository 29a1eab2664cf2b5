// framework/core/StandardCommands.h
#pragma once
// Command numbers that both the application and its documents answer.
#include <cstdint>

constexpr int32_t cmdPrint = 9;
constexpr int32_t cmdUndo = 16;
