// dialogs/libraries/CVersionDialog.h
#pragma once
// The dialog in which the block author edits a library's two version texts, the short and
// the long text of its 'vers' 1 resource. A library that has none gets an empty one when
// the dialog opens. A library marked for version checks on opening ('useV' 1) keeps its
// texts unless the Option key is held down as the dialog is accepted.
//
//     (new CVersionDialog)->IVersionDialog(library);   // runs modally, disposes of itself
#include "framework/dialogs/CDLOGDirector.h"

class CLibrary;

constexpr int16_t kVersionDLOG = 524;
constexpr int16_t kVersionShortItem = 3, kVersionLongItem = 4;
// Run-time error: a version check marker forbids changing the texts.
constexpr int16_t kErrVersionLocked = 197;
// A new 'vers' resource: numeric version, country code and two empty texts.
constexpr int32_t kNewVersSize = 518;
constexpr int16_t kOptionKeyCode = 0x3A;

class CVersionDialog : public CDLOGDirector {
    DECLARE_CLASS_INFO(CVersionDialog)
public:
    virtual void IVersionDialog(CLibrary* library);
    void UpdateMenus() override;
    void Dispose() override;
};
