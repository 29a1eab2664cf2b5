// flonet/fluids/ErrorLog.cpp
#include "flonet/fluids/ErrorLog.h"

namespace flonet::fluids {

// Restarts the line allowance for the new file, while Count() and Last() carry on until Forget().
bool ErrorLog::Open(const std::string& path) {
    Close();
    fFile = std::fopen(path.c_str(), "w");
    fWritten = 0;
    return fFile != nullptr;
}

void ErrorLog::Close() {
    if (fFile) std::fclose(fFile);
    fFile = nullptr;
}

void ErrorLog::Write(const std::string& message) {
    ++fCount;
    fLast = message;
    if (!fFile) return;
    if (fWritten < kMaxLines) std::fprintf(fFile, "%s\n", message.c_str());
    else if (fWritten == kMaxLines) std::fprintf(fFile, "further messages are not written\n");
    // Keeps rising past the limit, so the closing notice is written once and later messages are
    // only counted.
    ++fWritten;
    std::fflush(fFile);
}

}  // namespace flonet::fluids
