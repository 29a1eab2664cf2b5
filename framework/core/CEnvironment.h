// framework/core/CEnvironment.h
#pragma once
// A drawing environment that a pane installs while it draws and restores afterwards;
// the text and scaling environments derive from it.
#include "framework/core/CObject.h"

class CEnvironment : public CObject {
    DECLARE_CLASS_INFO(CEnvironment)
public:
    virtual void Restore();   // the plain environment: the pen made normal
};
