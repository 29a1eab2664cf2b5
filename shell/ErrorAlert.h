// shell/ErrorAlert.h
#pragma once
// The alert through which the program reports its numbered errors: message `number` of
// string list 300 (^0) and an extra text (^1), as note alert 134, or 146, 157 or 159 while
// block code runs (those offer the debugger, item 3, and abandoning the block's call,
// item 4).
#include <string>

#include "toolbox/MacTypes.h"

constexpr int16_t kErrorMessageList = 300;
constexpr int16_t kProgramErrorAlert = 134;
constexpr int16_t kBlockDebugMsgAlert = 146;     // a debug message of a plain block
constexpr int16_t kDebugBlockErrorAlert = 157;   // a block compiled for debugging
constexpr int16_t kDebugBlockDebugMsgAlert = 159;
constexpr int16_t kErrorItemOpenDebugger = 3;
constexpr int16_t kErrorItemAbandon = 4;

// Number 0 with no text shows nothing; number 0 shows the text alone; a number whose
// message is empty or missing shows "Error failed.  Internal Problem.". Closing a block
// alert with item 4 abandons the block's call (failure 1, message 1).
void error(int16_t number, ConstStr255Param text, Boolean speak);
// How many numbered errors (not notices of number 0, nor errors kept for a caller) have
// been shown or spoken since the program started: a caller that did something knows from it
// whether that went wrong.
int NumberedErrorsShown();

// While one stands, `error` shows nothing: it keeps the first message (Mac Roman, the
// message and the extra text as the alert would show them) for another program whose
// statements are running, which hears of it in words. They nest; the innermost keeps.
class ErrorsToCaller {
public:
    ErrorsToCaller();
    ~ErrorsToCaller();
    ErrorsToCaller(const ErrorsToCaller&) = delete;
    ErrorsToCaller& operator=(const ErrorsToCaller&) = delete;
    const std::string& First() const { return first_; }
    void Keep(const std::string& words) {
        if (first_.empty()) first_ = words;
    }

private:
    ErrorsToCaller* outer_;
    std::string first_;
};
