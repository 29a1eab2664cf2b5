// runtime/help/HelpFunctions.h
#pragma once
// Block code opens the help window: on a block's topic, on the language's topics, or on
// a help file of its own.
#include <cstdint>

// The program's topics of the system functions: 'HELP' 259 (which = 0) or 264.
constexpr int16_t kFunctionHelpID = 259, kMoreFunctionHelpID = 264;

// Slot 1191: the help of global block n. A library block shows its block type's topic
// (only brings the window forward when no topic has that text); a hierarchical block
// shows its own help text under its name; other objects and blocks without help: nothing.
void ShowBlockHelp(int32_t block);
// Slot 70: ShowBlockHelp of the current block.
void ShowHelp();
// Slot 213: the topic of the program's 'HELP' 259 (which = 0) or 264 (any other).
void ShowFunctionHelp(int32_t which);
// Slot 1440: the help calls of the application (CallHelp), for block code.
void CallHelpFromBlock(const unsigned char* fileName, int32_t command, const unsigned char* data, int32_t html);
