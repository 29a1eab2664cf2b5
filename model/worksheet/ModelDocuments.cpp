// model/worksheet/ModelDocuments.cpp
#include "model/worksheet/ModelDocuments.h"

namespace {

ModelDocuments sNoDocuments;
ModelDocuments* sDocuments = &sNoDocuments;

}  // namespace

ModelDocuments& TheModelDocuments() { return *sDocuments; }
void SetModelDocuments(ModelDocuments& documents) { sDocuments = &documents; }
void ResetModelDocuments() { sDocuments = &sNoDocuments; }
