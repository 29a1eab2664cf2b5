// framework/core/ProgramResources.h
#pragma once
// The program's own interface (menus, dialogs, strings, borders) comes from the
// program's resource file, whatever library file is current: the guard makes the
// program's file current for its scope and puts the previous one back.
#include "toolbox/resources/Resources.h"

class UsingProgramResources {
public:
    UsingProgramResources() : saved_(CurResFile()) { UseResFile(LMGetCurApRefNum()); }
    ~UsingProgramResources() { UseResFile(saved_); }
    UsingProgramResources(const UsingProgramResources&) = delete;
    UsingProgramResources& operator=(const UsingProgramResources&) = delete;

private:
    int16_t saved_;
};
