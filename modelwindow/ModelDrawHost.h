// modelwindow/ModelDrawHost.h
#pragma once
// What the draw lists of worksheets ask of the model window: the zoom of a worksheet
// pane, the active model document's text settings and drawing colour, and the Tools
// window's tool and colour.
void InstallModelDrawHost();
void RemoveModelDrawHost();
