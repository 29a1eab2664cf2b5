// app/CModelDirector.h
#pragma once
// A model open in a window: the director owns the model's worksheet and a document window
// titled with the model's file name, placed by the decorator. The worksheet's own drawing
// comes with the model window; until then the window shows the model's name.
#include <string>

#include "framework/windows/CDirector.h"
#include "model/files/ModelFile.h"

class CWorkSht;

class CModelDirector : public CDirector {
    DECLARE_CLASS_INFO(CModelDirector)
public:
    void IModelDirector(CDirectorOwner* owner, CWorkSht* worksheet, const std::string& path);
    Boolean Close(Boolean quitting) override;
    void Dispose() override;

    // Runs the model's simulation with the run setup it was saved with; true when a
    // failure ended the run.
    virtual Boolean RunSimulation();
    // Sends ANIMATIONSTATUS to every block after the animation switch changed.
    void TellBlocksAnimation();

    // The open model whose top-level worksheet this is, or null.
    static CModelDirector* Of(const CWorkSht* worksheet);

    CWorkSht* worksheet;
    ModelDocument document;
    std::string path;
    // Options of the open model that are not part of its settings record.
    Boolean animationPath = false;      // animated items follow the connection lines
    Boolean noBlockToBlock = false;     // block-to-block animation suppressed
    Boolean dirty = false;
};
