// runtime/links/AutomationServer.h
#pragma once
// The program's automation object "Korvan.Application" on the session bus: Execute runs a
// text of Vorl code (at once, or after the current event when the link service runs
// executes queued), Request reads a value as text and Poke writes one, with the topics
// and items of the data links. Made at start-up on the links' connection and taken away
// at the end.
#include <cstdint>
#include <string>

namespace runtime {

// The member number a name calls: a name containing "Poke" 3, else "Request" 2, else
// "Execute" 1 (letter case respected); 0 for none.
int32_t DispIdOfName(const std::string& name);

void AppInit();
void AppUninit();

}  // namespace runtime
