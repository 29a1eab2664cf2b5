// flonet/fluids/ErrorLog.h
#pragma once
// The property package's own diagnostics file. Every message is also counted and the last
// one kept, so that a caller can see that a call was refused even without the file.
#include <cstdio>
#include <string>

namespace flonet::fluids {

class ErrorLog {
public:
    ~ErrorLog() { Close(); }
    bool Open(const std::string& path);    // false when the file cannot be created
    void Close();
    void Write(const std::string& message);
    long Count() const { return fCount; }
    const std::string& Last() const { return fLast; }
    void Forget() { fCount = 0; fLast.clear(); }

private:
    // A run that calls with a bad state every step would otherwise fill the disk.
    static constexpr long kMaxLines = 1000;
    std::FILE* fFile = nullptr;
    long fCount = 0;
    long fWritten = 0;
    std::string fLast;
};

}  // namespace flonet::fluids
