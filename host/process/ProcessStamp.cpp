// host/process/ProcessStamp.cpp
#include "host/process/ProcessStamp.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace host {

namespace {

std::string MachineName() {
    char name[256] = {0};
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == 0) return "localhost";
    // The stamp has no blanks and no colons of its own.
    for (char* c = name; *c != 0; ++c)
        if (*c == ' ' || *c == ':' || *c == '\t') *c = '_';
    return name;
}

// The start of process `pid` in clock ticks since the machine started (field 22 of its
// stat line); 0 when there is no such process.
unsigned long long StartOf(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return 0;
    // The command name in brackets may hold blanks and brackets: fields count from the last.
    const auto close = line.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    unsigned long long start = 0;
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22) start = std::strtoull(field.c_str(), nullptr, 10);
    return start;
}

// The machine's own start, so that a stamp from before a restart is not taken for a
// process of the same number and start after it.
std::string BootId() {
    std::ifstream in("/proc/sys/kernel/random/boot_id");
    std::string id;
    std::getline(in, id);
    return id.substr(0, 8);
}

}  // namespace

std::string ThisProcessStamp() {
    const long pid = static_cast<long>(getpid());
    return MachineName() + ":" + std::to_string(pid) + ":" + BootId() + "." + std::to_string(StartOf(pid));
}

StampedProcess StateOfProcess(const std::string& stamp) {
    const auto first = stamp.find(':');
    const auto second = first == std::string::npos ? std::string::npos : stamp.find(':', first + 1);
    if (second == std::string::npos || stamp.substr(0, first) != MachineName()) return StampedProcess::Unknown;
    const std::string number = stamp.substr(first + 1, second - first - 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return StampedProcess::Unknown;
    const long pid = std::strtol(number.c_str(), nullptr, 10);
    const unsigned long long start = StartOf(pid);
    if (start == 0) return StampedProcess::Ended;
    return stamp.substr(second + 1) == BootId() + "." + std::to_string(start) ? StampedProcess::Running
                                                                             : StampedProcess::Ended;
}

}  // namespace host
