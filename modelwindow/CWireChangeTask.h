// modelwindow/CWireChangeTask.h
#pragma once
// The undo task of a style change of the selected connections (width, hollow, dashed,
// arrows, colour): it applies the change and keeps each connection's record as it was;
// undo exchanges the kept records with the live ones, so that the same call redoes.
#include "framework/core/CTask.h"

class CNetList;
class CWorkSht;

// The undo name of a connection style change, and the commands it serves.
constexpr int16_t kUndoWireStyle = 25;
constexpr int32_t kCmdWireWidth1 = 1201, kCmdWireWidth2 = 1202, kCmdWireWidth4 = 1203, kCmdWireHollow = 1204;
constexpr int32_t kCmdWireSolid = 1205, kCmdWireDashed = 1206, kCmdWireNoChange = 1207;
constexpr int32_t kCmdWireArrow1 = 1208, kCmdWireArrow2 = 1209;
// The colour menu: its command for item n is -(3100 x 65536 + n).
constexpr int16_t kColorMenu = 3100;

// Whether `command` is one of the style commands (or a colour of the colour menu).
bool IsWireStyleCommand(int32_t command);
// The style word a command makes of `attributes`.
uint32_t ChangedWireStyle(uint32_t attributes, int32_t command);

class CWireChangeTask : public CTask {
    DECLARE_CLASS_INFO(CWireChangeTask)
public:
    // Applies `command` to every selected connection of the worksheet.
    virtual void IWireChangeTask(int16_t aNameIndex, CWorkSht* aWorkSht, int32_t command);
    void Undo() override;
    void Dispose() override;

    CWorkSht* workSht;   // not owned
    CNetList* oldWires;  // owned: the selected connections as they were
};
