// framework/text/CClipboard.h
#pragma once
// The clipboard: the one director through which the program reads and writes the scrap.
// It notes whether the program or another program changed the scrap last, and shows the
// scrap in its own window on request: a picture before text, styled text with its runs,
// and very long text cut short with a note.
#include "framework/windows/CDirector.h"

class CPanorama;
class CScrollPane;

// Who changed the scrap last.
enum ScrapStatus : int16_t {
    scrapGlobalNewer = 0,    // another program, since the last conversion
    scrapPrivateNewer = 1,   // this program
    scrapSame = 2,
};

// The clipboard window.
constexpr int16_t kClipboardWindID = 200;
// The longest text the program's clipboard window shows; longer text is cut with a note,
// 'STR#' 330 item 1.
constexpr int32_t kClipShowLimit = 30000;
constexpr int16_t kClipNoteList = 330;

class CClipboard : public CDirector {
    DECLARE_CLASS_INFO(CClipboard)
public:
    void IClipboard(CDirectorOwner* aSupervisor, Boolean hasWindow);

    virtual void Toggle();
    // The whole handle under the type; the handle stays the caller's.
    virtual void PutGlobalScrap(ResType theType, Handle data);
    // The type's data into the handle (none: only its size); true when there is any.
    virtual Boolean GetGlobalScrap(ResType theType, Handle data);
    virtual ScrapStatus Status();
    virtual void ScrapConverted();
    virtual void ConvertGlobal();
    virtual void ConvertPrivate();
    virtual void EmptyGlobalScrap();
    virtual void EmptyScrap();
    virtual void PutData(ResType theType, Handle data);
    // A new handle with the type's data (the caller's to dispose), or none and false.
    virtual Boolean GetData(ResType theType, Handle* data);
    virtual int32_t DataSize(ResType theType);
    virtual void PrivateChanged();
    virtual void UpdateDisplay();
    // The view that shows the data; takes over the handle.
    virtual CPanorama* MakeClipView(ResType theType, Handle data);

    void DoCommand(int32_t theCommand) override;
    void Suspend() override;
    void Resume() override;
    Boolean Close(Boolean quitting) override;
    void CloseWind(CWindow* theWindow) override;

    CPanorama* clipView;
    CScrollPane* scrollPane;
    int32_t dataSize;
    int32_t dataOffset;
    int16_t scrapCount;
    Boolean privateChanged;
    Boolean showing;

protected:
    // The plain view of a picture or a text: what CClipboard itself shows.
    CPanorama* MakePlainClipView(ResType theType, Handle data);
    // The styled view of text with its runs (the text handle is the caller's).
    CPanorama* MakeStyledClipView(Handle text, Handle styles);
};

// Shows text that comes with style runs in a styled pane.
class CStyleTEClipboard : public CClipboard {
    DECLARE_CLASS_INFO(CStyleTEClipboard)
public:
    virtual void IStyleTEClipboard(CDirectorOwner* aSupervisor, Boolean hasWindow);
    CPanorama* MakeClipView(ResType theType, Handle data) override;
};

// The program's clipboard: styled text under 30,000 bytes; longer text cut to 30,000
// bytes with a note and shown plain.
class CClipboardKorvan : public CStyleTEClipboard {
    DECLARE_CLASS_INFO(CClipboardKorvan)
public:
    virtual void IClipboardKorvan(CDirectorOwner* aSupervisor, Boolean hasWindow);
    CPanorama* MakeClipView(ResType theType, Handle data) override;
};

extern CClipboard* gClipboard;

// The size of the scrap's text: through the clipboard when there is one.
int32_t ClipboardTextSize();
