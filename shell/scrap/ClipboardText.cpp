// shell/scrap/ClipboardText.cpp
#include "shell/scrap/ClipboardText.h"

#include <algorithm>

#include "toolbox/text/MacRoman.h"

namespace {

// Calls `run` with each run of `text` and `lineEnd` with the position of each carriage
// return between them.
template <class Run, class LineEnd>
void ForEachRun(std::string_view text, Run run, LineEnd lineEnd) {
    size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '\r') {
            lineEnd(at);
            ++at;
            continue;
        }
        size_t end = text.find('\r', at);
        if (end == std::string_view::npos) end = text.size();
        end = std::min(end, at + kScrapTextRun);
        run(text.substr(at, end - at));
        at = end;
    }
}

}  // namespace

std::vector<size_t> ScrapTextRuns(std::string_view text) {
    std::vector<size_t> runs;
    ForEachRun(text, [&](std::string_view r) { runs.push_back(r.size()); }, [](size_t) {});
    return runs;
}

std::string ScrapTextToClipboard(std::string_view macText) {
    std::string out;
    out.reserve(macText.size() + macText.size() / 8 + 1);
    ForEachRun(
        macText, [&](std::string_view r) { out += MacRomanToUtf8(r); },
        [&](size_t at) {
            out += '\r';
            if (at + 1 >= macText.size() || macText[at + 1] != '\n') out += '\n';
        });
    return out;
}

std::string ClipboardTextToScrap(std::string_view utf8) {
    // The line ends first, so that the runs below see carriage returns only.
    std::string lines;
    lines.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\r') {
            lines += '\r';
            while (i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
        } else {
            lines += utf8[i] == '\n' ? '\r' : utf8[i];
        }
    }
    std::string out;
    out.reserve(lines.size());
    // A run may end inside a multi-byte character: it then ends before that character.
    size_t at = 0;
    while (at < lines.size()) {
        if (lines[at] == '\r') {
            out += '\r';
            ++at;
            continue;
        }
        size_t end = std::min({lines.find('\r', at), at + kScrapTextRun, lines.size()});
        while (end < lines.size() && end > at && (static_cast<unsigned char>(lines[end]) & 0xC0) == 0x80) --end;
        if (end == at) end = std::min(lines.find('\r', at), lines.size());
        out += Utf8ToMacRoman(std::string_view(lines).substr(at, end - at));
        at = end;
    }
    return out;
}
