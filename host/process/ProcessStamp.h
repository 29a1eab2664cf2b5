// host/process/ProcessStamp.h
#pragma once
// A process named so that its name outlives it: the machine, the process number and the
// moment the process started (a number may be given to another process later; the start
// tells them apart). Records that a process leaves in shared files carry its stamp, so
// that a reader on the same machine can tell a record of a process that has ended.
#include <string>

namespace host {

// This process's stamp: "machine:number:start", with no blanks.
std::string ThisProcessStamp();

enum class StampedProcess {
    Running,   // the process of the stamp runs on this machine
    Ended,     // it ran on this machine and has ended
    Unknown,   // another machine's, or no stamp: nothing can be said
};
StampedProcess StateOfProcess(const std::string& stamp);

}  // namespace host
