// draw/CDrawTextEdBox.h
#pragma once
// The in-place editor of a text draw object: the object leaves its list while it is
// typed in, and goes back at its former place with its new text, fitted to it, when the
// list unselects everything. The worksheet's text box does the typing, styles and
// growing; this class answers its questions for a draw list and a text object.
#include "framework/text/CTextEdBox.h"

class CDrawList;
class CDrawObj;
class CDrawText;

class CDrawTextEdBox : public CTextEdBox {
    DECLARE_CLASS_INFO(CDrawTextEdBox)
public:
    // Starts editing `text`, or a new text object at the point (the list pane's coordinates).
    void IDrawTextEdBox(CDrawText* text, CDrawList* list, Point p);
    // The edited object with its new text, or null when the text was empty (the object is
    // then disposed).
    CDrawObj* EndTextEditing();
    // Places the insertion point at a point of the list's pane.
    void ClickAt(Point p, int16_t modifiers, int32_t when);
    // Disposes the border pane and this editor with it.
    void DisposeWithBorder();

    CDrawList* ownerList;     // not owned
    CDrawText* textObject;    // out of its list while edited; null once given back

private:
    class ListSide;
    class ObjectSide;
    ListSide* listSide;
    ObjectSide* objectSide;
};
