// framework/core/CError.h
#pragma once
// The error reporter (gError): severe Toolbox errors, checked OS results, notes from a
// string list, and the emergency report when the program's resources are missing.
#include "framework/core/CObject.h"

class CError : public CObject {
    DECLARE_CLASS_INFO(CError)
public:
    // Reports the error in alert 200; item 2 ends the program, otherwise the current
    // work is abandoned silently (failure 1 to the event loop).
    virtual void SevereMacError(int16_t error);
    // True when `error` is 0; otherwise reports it in alert 300 and answers false.
    virtual Boolean CheckOSError(int16_t error);
    // String `index` of 'STR#' `list` as a note in alert 128.
    virtual void PostAlert(int16_t list, int16_t index);
    // Needs no resource; ends the program.
    [[noreturn]] void MissingResources();
};

extern CError* gError;

// Reports a missing resource (-192) through gError when the handle is null.
void CheckResource(Handle h);

constexpr int16_t kSevereErrorAlert = 200;
constexpr int16_t kOSErrorAlert = 300;
constexpr int16_t kPostAlert = 128;
constexpr int16_t kSevereErrorText = 300;   // 'STR ' when no 'Estr' exists
