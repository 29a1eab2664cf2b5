// framework/text/ShellForStyledText.h
#pragma once
// What the styled text panes with style undo ask of the program above the framework: the
// current drawing colour and the Tools window that shows it, the colour of a colour-menu
// command, the sizes that exist for a font, and the task of the text-box commands
// (another size, border, transparency) that the model window makes. The program's
// start-up installs the real one; the default serves the framework alone: a drawing
// colour of its own, no Tools window, black for every colour command, no size marks, and
// the framework's style task for every command.
#include "toolbox/quickdraw/QDTypes.h"

class CTask;
class CStyleText;

class ShellForStyledText {
public:
    virtual ~ShellForStyledText() = default;
    // gDrawColor.
    virtual RGBColor DrawColor() { return drawColor; }
    virtual void SetDrawColor(const RGBColor& color) { drawColor = color; }
    // gColorQuickdraw.
    virtual bool HasColorQuickdraw() { return true; }
    // SelectColor of gToolsDir.
    virtual void SelectToolsColor(const RGBColor& color) { (void)color; }
    // GetCmdColor of gToolsDir: the colour of an item of the colour menu.
    virtual RGBColor CommandColor(int32_t command) {
        (void)command;
        return RGBColor{0, 0, 0};
    }
    // adjustRealFont: marks the sizes that exist for the font in the size menu.
    virtual void AdjustRealFont(int16_t font) { (void)font; }
    // The undo task of a style command of a text box (CBorderTask); null lets the pane
    // make the framework's own style task.
    virtual CTask* MakeBorderTask(CStyleText* pane, int32_t command, int16_t nameIndex) {
        (void)pane;
        (void)command;
        (void)nameIndex;
        return nullptr;
    }

    // gCurTE and gTransparentTE: read both, then set both.
    virtual void GetTextHooks(void* records[2]) { records[0] = records[1] = nullptr; }
    virtual void SetTextHooks(void* const records[2]) { (void)records; }

    RGBColor drawColor{0, 0, 0};
};

ShellForStyledText& TheShellForStyledText();
void SetShellForStyledText(ShellForStyledText& shell);
void ResetShellForStyledText();

// The program's QuickDraw text hooks treat two text records specially (gCurTE and
// gTransparentTE); the in-place text box draws with both cleared and restores them.
class TextHooksScope {
public:
    TextHooksScope();
    ~TextHooksScope();
    TextHooksScope(const TextHooksScope&) = delete;
    TextHooksScope& operator=(const TextHooksScope&) = delete;

private:
    void* saved_[2];
};
