// dialogs/libraries/IncludeUsers.h
#pragma once
// After an include file changed, the block types of the open libraries whose code was
// compiled with it are compiled again from their sources, so that their code holds the
// new text. Locked libraries are left as they are.
#include <string>

// The number of block types compiled again. A compile error (shown by the compiler)
// stops the series; what compiled before it is written to its library.
int32_t RecompileIncludeUsers(const std::string& includeName);
// Whether the block type's debug information lists the include file (names compared
// without regard to case, as the Extensions folder's names are).
class CVocab;
bool UsesInclude(CVocab* vocab, const std::string& includeName);
