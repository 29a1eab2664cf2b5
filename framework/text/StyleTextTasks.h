// framework/text/StyleTextTasks.h
#pragma once
// The undo tasks of a styled pane: edits that keep the style runs of what they take away
// and put in, and format commands that keep the runs of the selection.
#include "framework/text/CTextEditTask.h"
#include "framework/text/CTextStyleTask.h"

class CStyleText;

class CStyleTEEditTask : public CTextEditTask {
    DECLARE_CLASS_INFO(CStyleTEEditTask)
public:
    void IStyleTEEditTask(CStyleText* aPane, int32_t anEditCmd, int16_t firstTaskIndex);
    void Dispose() override;

    // Adds a run in front of or behind the scrap's runs, unless its neighbour already has
    // its height, ascent, font and face; true when it was added.
    virtual Boolean CheckNewStyle(const ScrpSTElement& element, StScrpHandle styles, Boolean atFront);

    void DoBackspace() override;
    void DoFwdDelete() override;
    void SaveRange(tRangeSelector which) override;
    void RestoreRange(tRangeSelector which, Boolean dispose) override;
    void StoreToClip(tClipSelector which) override;

    TEHandle paneTE;
    Handle savedClipStyles;
    StScrpHandle oldStyles;
    StScrpHandle newStyles;

private:
    CStyleText* StylePane();
    ScrpSTElement ElementAt(int32_t offset, int32_t start);
};

class CStyleTEStyleTask : public CTextStyleTask {
    DECLARE_CLASS_INFO(CStyleTEStyleTask)
public:
    void IStyleTEStyleTask(CStyleText* aPane, int32_t aStyleCmd, int16_t aNameIndex);
    void Dispose() override;
    void Undo() override;
    void SaveStyle() override;
    void RestoreStyle() override;

    StScrpHandle savedStyles;
    TEHandle paneTE;
    int32_t rangeStart;
    int32_t rangeEnd;

private:
    CStyleText* StylePane();
};
