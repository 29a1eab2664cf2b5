// shell/scrap/ClipboardText.h
#pragma once
// Text between the scrap and the host clipboard. The scrap's text is Mac Roman with lines
// ended by carriage returns; the clipboard's is UTF-8 with lines ended by CR LF. Both ways
// the text is converted in runs that end before a carriage return and hold at most
// kScrapTextRun bytes, so that a very long line never needs one big conversion buffer.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr size_t kScrapTextRun = 16384;

// The lengths of the runs `text` is converted in (carriage returns are not part of a run).
std::vector<size_t> ScrapTextRuns(std::string_view text);

// Scrap text to clipboard text: every carriage return gets a line feed after it, unless the
// text already has one there; one at the very end gets one too.
std::string ScrapTextToClipboard(std::string_view macText);
// Clipboard text to scrap text: a carriage return keeps its place and the line feeds right
// after it are dropped; a line feed on its own (the line end of X clients) becomes a
// carriage return.
std::string ClipboardTextToScrap(std::string_view utf8);
