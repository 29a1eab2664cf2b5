// model/blocks/CSubBlockList.h
#pragma once
// The substitutions the user chose for missing block types: a missing name and kind,
// the name chosen in its place and its block type. Kept for the reading of one model, so
// later blocks of the same missing type bind silently; disposed when a model read starts
// and when a worksheet deletion task is made, so no paste reaches a closed library's type.
#include "framework/core/CArray.h"

class CBlock;
class CVocab;

struct SubBlockEntry {
    Str63 missingName;
    Str63 substituteName;
    CVocab* vocab;
    int16_t kind;
};

class CSubBlockList : public CArray {
    DECLARE_CLASS_INFO(CSubBlockList)
public:
    void ISubBlockList();
    // The entry for the block's type name (case and marks ignored) and `kind`: copies the
    // substitute name into the block's type name and answers its block type.
    virtual Boolean FindSubstituteVocab(CBlock* block, CVocab** vocab, int16_t kind);
    virtual void AddNewName(ConstStr255Param missing, ConstStr255Param substitute, CVocab* vocab,
                            int16_t kind);
};

// Created on first need.
extern CSubBlockList* gSubBlockList;
