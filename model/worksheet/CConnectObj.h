// model/worksheet/CConnectObj.h
#pragma once
// A placed object with exactly one connector (text objects, connector texts, junction
// dots): its node, in/out and type bytes, and its private value slot while unconnected.
#include "model/worksheet/CWorkShtObj.h"

class CConnectObj : public CWorkShtObj {
    DECLARE_CLASS_INFO(CConnectObj)
public:
    virtual void IConnectObj(const Rect* frame, CWorkSht* worksheet);
    void Dispose() override;

    int32_t GetNode(uint8_t con) override;
    void SetNode(uint8_t con, int32_t node) override;
    uint8_t GetConInOut(uint8_t con) override;
    void SetConInOut(uint8_t con, uint8_t inOut) override;
    char GetConType(uint8_t con) override;
    void SetConType(uint8_t con, char type) override;
    void AllocateNodes() override;
    void DisposeNodes() override;

    int32_t node;
    uint8_t conInOut;
    char conType;
    uint8_t transparentText;
};
