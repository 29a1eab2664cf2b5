// model/files/ModelFileKinds.h
#pragma once
// Which files are models: those of a model file type, and those named with the model
// extension whose type names no format of its own (as files without Finder information).
#include "toolbox/MacTypes.h"

// The name ends in ".mok", its letters in any case.
bool EndsInModelExtension(ConstStr255Param name);
bool IsModelFile(OSType fileType, ConstStr255Param fileName);
