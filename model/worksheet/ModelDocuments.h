// model/worksheet/ModelDocuments.h
#pragma once
// What the model asks of the open model documents (the model window's): their top-level
// worksheets, the active document's changed flag, and the folders their files lie in.
// The default is the program with no model document open; the program's start-up
// installs the one that knows its documents.
#include <cstdint>
#include <string>
#include <vector>

#include "toolbox/MacTypes.h"

class CBreakPointList;
class CList;
class CObject;
struct KvDB;
class CWorkSht;

class ModelDocuments {
public:
    virtual ~ModelDocuments() = default;
    // The top-level worksheets of the open models; null for none.
    virtual CList* OpenWorksheets() { return nullptr; }
    // Sets or clears the active document's changed-since-saved flag.
    virtual void SetActiveModelChanged(Boolean changed) { (void)changed; }
    // The folder of the active model's file; false when there is no active model or it
    // has no file yet.
    virtual Boolean ActiveModelFolder(int16_t* vRefNum, int32_t* dirID) {
        (void)vRefNum; (void)dirID;
        return false;
    }
    // The global arrays of the model document `modelDoc`; null when it has none.
    virtual KvDB* DatabaseOf(CObject* modelDoc) { (void)modelDoc; return nullptr; }
    // The breakpoint list of the model document `modelDoc`; null when it has none, unless
    // `create` asks for a new empty one to be given to the document.
    virtual CBreakPointList* BreakpointsOf(CObject* modelDoc, Boolean create) {
        (void)modelDoc; (void)create;
        return nullptr;
    }
    // The folder of the file of the model that `worksheet` belongs to; false when the
    // model has no file yet.
    virtual Boolean ModelFolder(CWorkSht* worksheet, int16_t* vRefNum, int32_t* dirID) {
        (void)worksheet; (void)vRefNum; (void)dirID;
        return false;
    }
    // The active model's timer: TIMERTICK every `ticks` to block `target` (0: all), or
    // stopped. Without an event loop there is nothing to tick.
    virtual void StartActiveModelTimer(int32_t target, int32_t ticks) { (void)target; (void)ticks; }
    virtual void StopActiveModelTimer() {}
    // Makes the model that `worksheet` belongs to the active model, as activating its own
    // window does (its top worksheet, its message switches and run settings in the
    // globals); nothing when it already is the active model.
    virtual void MakeActiveModel(CWorkSht* worksheet) { (void)worksheet; }
    // True when the file at `path` (by whatever name) is the file of an open model.
    virtual Boolean HoldsModelFile(const std::string& path) {
        (void)path;
        return false;
    }
};

ModelDocuments& TheModelDocuments();
// True when the file at `path` is a document this program holds open: an open model's
// file, an open resource file (a library, the preferences) or the file of a document
// window other than a plain text window (an include file). Writing or deleting one
// behind its owner's back would spoil what the owner saves or reads next; a plain text
// window is not counted, since it can be closed first.
Boolean IsOpenDocumentFile(const std::string& path);
void SetModelDocuments(ModelDocuments& documents);
void ResetModelDocuments();
