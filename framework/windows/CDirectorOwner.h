// framework/windows/CDirectorOwner.h
#pragma once
// An owner of directors: the application at the top, and every director for its own
// sub-directors. It keeps their list (made with the first, freed with the last), brings
// the one activated to the front, and suspends, resumes and closes them in turn.
#include "framework/core/CBureaucrat.h"

class CDirector;
class CList;

class CDirectorOwner : public CBureaucrat {
    DECLARE_CLASS_INFO(CDirectorOwner)
public:
    // aSupervisor is none for the application.
    void IDirectorOwner(CDirectorOwner* aSupervisor);
    void Dispose() override;

    virtual void AddDirector(CDirector* aDirector);
    virtual void RemoveDirector(CDirector* aDirector);
    virtual void ActivateDirector(CDirector* aDirector);
    virtual void DeactivateDirector(CDirector* aDirector);
    virtual void Suspend();
    virtual void Resume();
    // Closes every director as for quitting; false when one refused.
    virtual Boolean Quit();
    virtual Boolean Close(Boolean quitting);

    // Clears the reactivate-on-resume mark of every director whose window is missing or
    // not floating; a director with a non-floating window calls it on the owner at the
    // top of its chain (the application) when it becomes active.
    virtual void OffAllActivateFlags();

    CList* directors;
    Boolean active;
};
