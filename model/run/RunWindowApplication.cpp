// model/run/RunWindowApplication.cpp
#include "model/run/RunWindowApplication.h"

namespace {

// Routes callers through one pointer that starts at a do-nothing default, so it is never null.
RunWindowApplication sNoApplication;
RunWindowApplication* sApplication = &sNoApplication;

}  // namespace

RunWindowApplication& TheRunWindowApplication() { return *sApplication; }
// Only the address is kept: reset before the object dies.
void SetRunWindowApplication(RunWindowApplication& application) { sApplication = &application; }
void ResetRunWindowApplication() { sApplication = &sNoApplication; }
