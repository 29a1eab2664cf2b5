// host/profile/ProfileFile.cpp
#include "host/profile/ProfileFile.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace host {

namespace {

// Reads and edits INI files a whole file at a time. ReadLines loads the lines, and SectionLine and
// KeyLine pick out headers and entries by trimmed text. GetProfileString scans for the first
// match, and WriteProfileString changes the list of lines and puts it back through a temporary
// file. The integer functions are wrappers around the string ones. No state is kept between calls,
// so each call sees the file as it is then.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A file that cannot be opened gives no lines, so reads fall back and a write starts a new file.
std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // CRLF files are accepted, but a later write puts back plain '\n' endings.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The section's name when the line opens one.
bool SectionLine(const std::string& line, std::string* name) {
    const std::string t = Trim(line);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
    *name = Trim(t.substr(1, t.size() - 2));
    return true;
}

bool KeyLine(const std::string& line, std::string* key, std::string* value) {
    // The first '=' splits the line, so "a=b=c" is key "a" with value "b=c".
    const size_t eq = line.find('=');
    if (eq == std::string::npos) return false;
    *key = Trim(line.substr(0, eq));
    *value = Trim(line.substr(eq + 1));
    return true;
}

}  // namespace

std::string GetProfileString(const std::string& section, const std::string& key, const std::string& fallback,
                             const std::string& path) {
    bool inSection = false;
    for (const std::string& line : ReadLines(path)) {
        std::string name, k, v;
        if (SectionLine(line, &name))
            inSection = SameName(name, section);
        else if (inSection && KeyLine(line, &k, &v) && SameName(k, key))
            return v;
    }
    return fallback;
}

int32_t GetProfileInt(const std::string& section, const std::string& key, int32_t fallback, const std::string& path) {
    // Marks a missing key: "key=" is present and reads as 0, while no such key gives the fallback.
    const std::string missing = "\x01";
    const std::string v = GetProfileString(section, key, missing, path);
    if (v == missing) return fallback;
    return static_cast<int32_t>(std::strtol(v.c_str(), nullptr, 10));
}

bool WriteProfileString(const std::string& section, const std::string& key, const std::string& value,
                        const std::string& path) {
    std::vector<std::string> lines = ReadLines(path);
    const std::string entry = key + "=" + value;
    bool inSection = false, done = false;
    size_t sectionEnd = std::string::npos;   // where a missing key of the section goes
    for (size_t i = 0; i < lines.size() && !done; ++i) {
        std::string name, k, v;
        if (SectionLine(lines[i], &name)) {
            // The first matching section ends here; a key added to it is found before one in a
            // later section of the same name.
            if (inSection) break;
            inSection = SameName(name, section);
            if (inSection) sectionEnd = i + 1;
        } else if (inSection) {
            if (KeyLine(lines[i], &k, &v) && SameName(k, key)) {
                lines[i] = entry;
                done = true;
            } else if (!Trim(lines[i]).empty()) {
                // Blank lines do not move the insertion point: with "[A]", "x=1", "", "[B]" it
                // stays 2, so a new key lands above the blank line.
                sectionEnd = i + 1;
            }
        }
    }
    if (!done) {
        if (sectionEnd == std::string::npos) {
            if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
            lines.push_back("[" + section + "]");
            lines.push_back(entry);
        } else {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd), entry);
        }
    }
    // The process number keeps two processes from writing the same temporary file.
    const std::string temp = path + ".new-" + std::to_string(getpid());
    {
        std::ofstream out(temp, std::ios::trunc);
        for (const std::string& line : lines) out << line << '\n';
        // Buffered text must reach the file before the check, or a full disk could go unnoticed
        // until after the rename.
        out.flush();
        if (!out) {
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool WriteProfileInt(const std::string& section, const std::string& key, int32_t value, const std::string& path) {
    return WriteProfileString(section, key, std::to_string(value), path);
}

}  // namespace host
