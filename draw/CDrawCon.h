// draw/CDrawCon.h
#pragma once
// A connector of a block icon (kinds 13 to 16: value, item, universal, diamond): where the
// connector sits on the block, tied by its number to a row of the structure window's
// connector list. Its number is kept consecutive as connectors come and go.
#include "draw/CDrawObj.h"

class CDrawList;

// What an icon's connector objects ask of the document that holds the icon, a block
// type's structure window: the rows of its connector list. Other documents have none.
class IconConnectorOwner {
public:
    virtual ~IconConnectorOwner() = default;
    // A new row named `name` (empty: a free default name) at `index` (0 or past the end:
    // appended); answers its number, 0 when none was made.
    virtual int16_t AddNewConnector(int16_t index, ConstStr255Param name) = 0;
    virtual void DeleteConnector(int16_t connectorNumber) = 0;
    // Whether connector `connectorNumber` may take connector type `type`.
    virtual Boolean ChangeConnectorType(int16_t connectorNumber, int16_t type) = 0;
    // Marks the connector's row in the connector list.
    virtual void HiliteConnector(int16_t connectorNumber) = 0;
    virtual void GetConnectorName(int16_t connectorNumber, Str255 name) = 0;
};

// The owner of a list's connectors; null when the list's document is not a structure window.
IconConnectorOwner* ConnectorOwnerOf(const CDrawList* list);
bool IsConnectorKind(uint8_t kind);

class CDrawCon : public CDrawObj {
    DECLARE_CLASS_INFO(CDrawCon)
public:
    // Number 0: its creator gives the number.
    void IDrawCon(CDrawList* list, uint8_t aKind);
    void DrawObject(const Rect* area, int16_t dh, int16_t dv, Boolean showSelection) override;
    Boolean PtInObject(Point p) override;
    int16_t PtInObjectHandle(Point p) override;   // connectors are not resized
    void ClearCmd() override;
    void InsertAtDrawIndex(int16_t index) override;
    void HiliteConName() override;
    void Shuffle() override;   // connectors keep their drawing order

    Boolean IsOutput() const { return variant != 0; }
};

// The connector square's side; the outlines of item and universal connectors (10) and of
// diamonds (12).
constexpr int16_t kConnectorSquare = 6;
constexpr int16_t kConnectorOutline = 10;
constexpr int16_t kDiamondOutline = 12;
// The palette entry connectors are drawn in.
constexpr int16_t kConnectorColorItem = 5;
