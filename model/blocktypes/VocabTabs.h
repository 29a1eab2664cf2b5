// model/blocktypes/VocabTabs.h
#pragma once
// The block-type side of tabbed program dialogs: the dialog's 'MSTA' and 'PARM' wrapped in
// a block-type record, its tab count, the 'MSTA' item table, and the program's error
// alert. The tab strip and canvas stay the framework's plain ones until block dialogs
// supply theirs.
#include "framework/dialogs/BlockDialogsForTabs.h"

class VocabTabs : public BlockDialogsForTabs {
public:
    CObject* MakeTabRecord(Handle msta, Handle parm) override;
    int16_t NumTabs(CObject* record) override;
    int16_t MstaItemCount(Handle msta) override;
    bool MstaItemFlags(Handle msta, int16_t item, uint8_t* flags) override;
    int16_t MstaItemNamed(Handle msta, ConstStr255Param name) override;
    void Error(int16_t message, ConstStr255Param text) override;
};
