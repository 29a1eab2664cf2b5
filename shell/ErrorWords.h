// shell/ErrorWords.h
#pragma once
// Errors in words for one line of text (a terminal, a report): the program's own text
// for the error, then its number in parentheses, as in
// "The end of the file was reached unexpectedly. (-39)".
#include <string>

#include "toolbox/MacTypes.h"

// A File or Resource Manager error: its 'Estr' text, or the general text of 'STR ' 301
// when it has none.
std::string ErrorInWords(OSErr err);
// A failure as raised (error and message): a message naming an item of a string list
// (list × 65536 + item, such as the model messages of list 300) is that item with its
// number; otherwise the error as ErrorInWords. Mac Roman, like the texts it comes from.
std::string FailureInWords(int16_t error, int32_t message);
// Mac Roman text (a file name, a message) for the terminal: UTF-8, with carriage returns
// as spaces and other control characters as '?'.
std::string MacRomanForTerminal(const std::string& text);
