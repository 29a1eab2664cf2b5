// devtools/driver/IncludeFiles.cpp
#include "devtools/driver/IncludeFiles.h"

#include "devtools/compiler/CompileError.h"
#include "devtools/compiler/Tokenizer.h"
#include "blockcall/random/RandomGenerator.h"
#include "toolbox/memory/Memory.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vorl {

std::string gExtensionsFolder;
std::vector<std::string> includeFileNames;
int32_t numIncludesOpened = 0;

namespace {

constexpr int16_t kErrIncludeSyntax = 100, kErrIncludeOpen = 101, kErrIncludeDepth = 102;
constexpr uint16_t kScrambleSeed = 0x5A3C;
constexpr unsigned char kOpenQuote = 0xD2, kCloseQuote = 0xD3;

bool IsOpening(unsigned char c) { return c == '"' || c == '<' || c == kOpenQuote || c == kCloseQuote; }
bool IsClosing(unsigned char c) { return c == '"' || c == '>' || c == kOpenQuote || c == kCloseQuote; }

void Scramble(Handle h, int sign) {
    runtime::LcgSeedRand(kScrambleSeed);
    const Size n = GetHandleSize(h);
    unsigned char* p = reinterpret_cast<unsigned char*>(*h);
    for (Size i = 0; i < n; ++i) {
        const int key = (runtime::LcgRand() >> 8) & 0xFF;
        p[i] = static_cast<unsigned char>(p[i] + sign * key);
    }
}

bool EndsWithHc(const std::string& name) {
    if (name.size() < 3) return false;
    const std::string tail = name.substr(name.size() - 3);
    return std::tolower(static_cast<unsigned char>(tail[0])) == '.' &&
           std::tolower(static_cast<unsigned char>(tail[1])) == 'h' &&
           std::tolower(static_cast<unsigned char>(tail[2])) == 'c';
}

// The file for an include name inside the folder; names are matched without regard to
// case, as the program's file system did.
std::string FindInFolder(const std::string& folder, const std::string& name) {
    namespace fs = std::filesystem;
    if (folder.empty()) return std::string();   // no Extensions folder: nothing to include
    fs::path at(folder);
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('\\', start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        start = end + 1;
        if (part.empty()) continue;
        std::error_code ec;
        if (fs::exists(at / part, ec)) {
            at /= part;
            continue;
        }
        bool found = false;
        for (const fs::directory_entry& e : fs::directory_iterator(at, ec)) {
            const std::string candidate = e.path().filename().string();
            if (candidate.size() == part.size() &&
                std::equal(candidate.begin(), candidate.end(), part.begin(), [](char a, char b) {
                    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                })) {
                at = e.path();
                found = true;
                break;
            }
        }
        if (!found) return std::string();
    }
    return at.string();
}

}  // namespace

bool IncludeNameAllowed(const std::string& name) {
    if (name.empty() || name.size() > kMaxIncludeNameLength) return false;
    if (name[0] == '\\' || name[0] == '/') return false;
    // A control character, NUL above all, would make the path name something else.
    if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 32; }))
        return false;
    if (name.size() > 1 && name[1] == ':') return false;   // a drive letter
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part == "..") return false;
        start = end + 1;
    }
    return true;
}

int16_t EncodeInclData(Handle h) {
    if (!h || !*h) return 1;
    Scramble(h, 1);
    return 0;
}

int16_t DecodeInclData(Handle h) {
    if (!h || !*h) return 1;
    Scramble(h, -1);
    return 0;
}

void OpenIncludeFile() {
    char word[8] = {};
    for (int i = 0; i < 7; ++i) {
        nextch();
        // A '#' that starts no directive is reported on its own line, not the next.
        if (ch == kEndOfInput || ch == 13) break;
        word[i] = static_cast<char>(std::toupper(ch));
    }
    if (std::string(word) != "INCLUDE") errorStr(kErrIncludeSyntax, nullptr, nullptr);
    if (inclFileNestedStackIndex >= kInputLevels - 1) errorStr(kErrIncludeDepth, nullptr, nullptr);
    // The name lies on the directive's line, between its delimiters.
    do {
        nextch();
        if (ch == kEndOfInput || ch == 13) errorStr(kErrIncludeSyntax, nullptr, nullptr);
    } while (!IsOpening(ch));
    std::string name;
    for (;;) {
        nextch();
        if (ch == kEndOfInput || ch == 13) errorStr(kErrIncludeSyntax, nullptr, nullptr);
        if (IsClosing(ch)) break;
        if (name.size() < 64) name += static_cast<char>(ch == ':' ? '\\' : ch);
    }
    if (!IncludeNameAllowed(name)) errorStr(kErrIncludeOpen, nullptr, nullptr);
    const std::string path = FindInFolder(gExtensionsFolder, name);
    std::error_code ec;
    // A folder opens like a file but fails when read.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) errorStr(kErrIncludeOpen, nullptr, nullptr);
    std::ifstream in(path, std::ios::binary);
    if (!in) errorStr(kErrIncludeOpen, nullptr, nullptr);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) errorStr(kErrIncludeOpen, nullptr, nullptr);
    if (EndsWithHc(name)) {
        Handle h = NewHandle(static_cast<Size>(text.size()));
        if (!h) errorStr(kErrIncludeOpen, nullptr, nullptr);
        if (!text.empty()) BlockMoveData(text.data(), *h, static_cast<Size>(text.size()));
        DecodeInclData(h);
        text.assign(*h, text.size());
        DisposeHandle(h);
    }
    // Files written on this system end their lines with a line feed alone; the compiler
    // reads a return as the end of a line and a line feed as a space.
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) text[i] = '\r';
    text += "\r\r";
    ++numIncludesOpened;
    if (includeFileNames.size() < kMaxIncludeNames) includeFileNames.push_back(name);
    PushInputLevel(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int32_t>(text.size()),
                   static_cast<int16_t>(numIncludesOpened));
    // The include's first line; the rest of the directive's line is not read.
    grabline();
    nextch();
}

}  // namespace vorl
