// app/CKorvan2App.h
#pragma once
// The program's application object: the framework's application with the program's
// desktop, start-up (IKorvan2App), preload of the start-up libraries and the default
// model, a loop that polls often while block code runs, and a quit that is refused while
// a model runs.
#include <string>
#include <vector>

#include "framework/app/CApplication.h"

class CWorkSht;

class CKorvan2App : public CApplication {
    DECLARE_CLASS_INFO(CKorvan2App)
public:
    // `programFolder` holds Korvan.RSR and the sample library; `launchDocuments` are the
    // documents the command line named (they reach the program as an open-documents
    // event and keep the default model from opening).
    void IKorvan2App(const std::string& programFolder, const std::vector<std::string>& launchDocuments);

    void MakeDesktop() override;
    void MakeClipboard() override;
    void MakeSwitchboard() override;
    void SetUpMenus() override;
    void Preload() override;
    void Process1Event() override;
    Boolean Quit() override;
    // Leaves the event loop's state and the host; the caller then ends the process.
    void Exit() override;
    void OpenDocument(SFReply* macSFReply) override;
    void DoCommand(int32_t theCommand) override;

    // Opens the model at a host path in a window; false (with the error reported) when it
    // cannot be read.
    bool OpenModelPath(const std::string& path);

    Boolean documentOpened;
    std::string programFolder;
    std::vector<std::string> launchDocuments;
    // Called by Exit before anything is taken down: the host writes the frame's placement.
    void (*exitHook)() = nullptr;
};

// The application object, when it is a CKorvan2App.
CKorvan2App* TheKorvanApp();

// Said on stdout when a document opens, so that whoever started the program can follow.
void AnnounceOpened(const std::string& path);
