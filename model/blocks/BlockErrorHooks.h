// model/blocks/BlockErrorHooks.h
#pragma once
// What run-time error messages and the error alert learn from the block whose code
// runs: its description ("[global][local]" and its type name), the message it handles,
// its block type's message tables, whether it was compiled for debugging, and whether
// the run is in its SIMULATE phase. The program installs these once at start.
void InstallBlockErrorHooks();
