// framework/windows/CDirectorOwner.cpp
#include "framework/windows/CDirectorOwner.h"

#include "framework/core/CList.h"
#include "framework/windows/CDirector.h"
#include "framework/windows/CWindow.h"

// Holds a list of directors and passes requests down it. The list is created by AddDirector and
// freed by RemoveDirector when it empties, so a null `directors` stands for no directors.
// ActivateDirector moves the active one to the front, which is also the end that Close works from,
// so the director activated last is asked first.
DEFINE_CLASS_INFO(CDirectorOwner, CBureaucrat)

void CDirectorOwner::IDirectorOwner(CDirectorOwner* aSupervisor) {
    IBureaucrat(aSupervisor);
    directors = nullptr;
}

void CDirectorOwner::Dispose() {
    if (directors != nullptr) {
        // DisposeAll clears each slot before it disposes the director, so the
        // director's own RemoveDirector finds nothing to remove.
        CList* list = directors;
        directors = nullptr;
        list->DisposeAll();
    }
    CBureaucrat::Dispose();
}

void CDirectorOwner::AddDirector(CDirector* aDirector) {
    if (directors == nullptr) {
        directors = new CList;
        directors->IList();
    }
    directors->Add(aDirector);
}

void CDirectorOwner::RemoveDirector(CDirector* aDirector) {
    if (directors == nullptr) return;
    directors->Remove(aDirector);
    if (directors->IsEmpty()) __ForgetObject(directors);
}

void CDirectorOwner::ActivateDirector(CDirector* aDirector) {
    if (directors != nullptr) directors->BringFront(aDirector);
    active = true;
}

void CDirectorOwner::DeactivateDirector(CDirector*) {
    active = false;
}

void CDirectorOwner::Suspend() {
    if (directors != nullptr) directors->DoForEach([](CObject* d) { static_cast<CDirector*>(d)->Suspend(); });
}

void CDirectorOwner::Resume() {
    if (directors != nullptr) directors->DoForEach([](CObject* d) { static_cast<CDirector*>(d)->Resume(); });
}

Boolean CDirectorOwner::Quit() {
    return Close(true);
}

Boolean CDirectorOwner::Close(Boolean quitting) {
    // A director that closes leaves the list, so the loop always looks at the new first one.
    while (directors != nullptr) {
        CObject* first = directors->FirstItem();
        if (first == nullptr) break;
        // With directors A and B, A's Close disposes A, RemoveDirector takes it off the list and B
        // becomes first; B's removal frees the list and ends the loop. A director that answered
        // true but stayed listed would keep the loop running for good. Those closed before a
        // refusal stay closed.
        if (!static_cast<CDirector*>(first)->Close(quitting)) return false;
    }
    return true;
}

void CDirectorOwner::OffAllActivateFlags() {
    if (directors == nullptr) return;
    directors->DoForEach([](CObject* item) {
        CDirector* d = static_cast<CDirector*>(item);
        if (d->window == nullptr || !d->window->IsFloating()) d->reactivateOnResume = false;
    });
}
