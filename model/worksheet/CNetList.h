// model/worksheet/CNetList.h
#pragma once
// One connection net: its wires, its connector type and in/out state, its value slot,
// and the endpoint table (blocks and connector texts, the output first) that connector
// messages travel along. Also serves as a plain container of wire records.
#include "framework/core/CCollection.h"
#include "model/blocktypes/RunFlags.h"
#include "model/worksheet/NetRec2.h"

class CKorvanFile;
class CWorkSht;

// Set by block code during a connector-message delivery to stop it.
extern Boolean gConMessageBreak;

// Delivery modes of connector messages.
enum : int16_t { kToInputs = 0, kToOutput = 1, kToAll = 2 };

class CNetList : public CCollection {
    DECLARE_CLASS_INFO(CNetList)
public:
    virtual void INetList(CWorkSht* worksheet, char inOut, char conType, int32_t storage);
    void Dispose() override;
    CObject* Copy() override;

    virtual void GetNet(int32_t index, NetRec2* wire);
    virtual void SetNet(int32_t index, const NetRec2* wire);
    virtual void RemoveNet(int32_t index);
    virtual int32_t GetNetIndex(const NetRec2* wire);
    virtual void RemoveTheNet(const NetRec2* wire);
    virtual void AppendNet(const NetRec2* wire);
    virtual void RemoveBlockCon(int32_t index);
    virtual void AppendBlockCon(const BlockCon* entry);
    virtual Boolean SearchNet(CWorkShtObj* obj, uint8_t con, CWorkShtObj** otherObj,
                              uint8_t* otherCon, int32_t* index);
    virtual int32_t CountWiresToCon(CWorkShtObj* obj, uint8_t con);
    virtual Boolean MSearchNet(CWorkShtObj* obj, uint8_t* con, CWorkShtObj** otherObj,
                               uint8_t* otherCon, int32_t* index);
    virtual uint8_t GetNodeInOut();
    virtual char GetNodeConType();
    virtual uint8_t CalcNodeInOut();
    virtual char CalcNodeConType();
    virtual void SetNodeInOut(uint8_t value);
    virtual void SetNodeConType(char type);
    virtual Boolean HasConText(CWorkShtObj* obj);
    virtual void LinkHConnectorNodes();
    virtual int32_t GetNodeStorageIndex();
    virtual void SetNodeStorageIndex(int32_t index);
    virtual void MakeAllNodes(int32_t node);
    virtual void SetAllNetTypes();
    // The same from wire `first` on, for wires just joined to a net whose other wires
    // already have the net's node, kind and linked connectors.
    void MakeNodes(int32_t node, int32_t first);
    void SetNetTypes(int32_t first);
    void LinkHConnectorNodesFrom(int32_t first);
    virtual void GetConMsgsFirst(CWorkShtObj* block, int32_t con);
    virtual void OptimizeNetList();
    virtual Boolean NetSendConnectorMsg(int16_t mode, CWorkShtObj* sender, int32_t senderCon);
    virtual unsigned char NetSendConnectionMakeMsg();
    virtual Boolean NotSentAlready(int32_t index, CWorkShtObj* obj, int16_t con);
    // One wire record of the private scrap (this machine's order), or of a model file
    // (swapped when the writer's byte order differs); `dataVersion` is the version of the
    // data being read: before 2602 wires take colour index 5.
    virtual Boolean ReadNetFromScrap(int16_t dataVersion);
    virtual Boolean ReadNetFromFile(CKorvanFile* file, int16_t dataVersion);
    virtual Boolean GetModFromIsConText(const NetRec2* wire);

    // The wire at 1-based `index` in place (valid until the handle changes).
    NetRec2* WireAt(int32_t index) const;
    BlockCon* EndpointAt(int32_t index) const;   // 0-based

    uint8_t unused1;
    uint8_t inOut;
    uint8_t nobodyListens;
    uint8_t optimised;
    char conType;
    uint8_t unused2;
    CWorkSht* worksheet;
    int32_t storageIndex;
    int32_t endpointCount;
    int32_t endpointStart;
    Handle data;

private:
    void Changed() { optimised = 0; nobodyListens = 0; }
    // Wires from the first known to have no connector-text end, and known to join only
    // connectors of any type, so that a join looks only at the wires added since: a wire
    // rewritten or removed makes them unknown again.
    void WiresRewritten() { plainWires_ = anyTypeWires_ = 0; }
    int32_t plainWires_ = 0;
    int32_t anyTypeWires_ = 0;
    void Resize(int32_t wires, int32_t endpoints);
};

// Net kind of a connector type: 1 for type 14, 2 for type 16, else 0.
int NetKindOfType(char type);
constexpr char kAnyConType = 15;
