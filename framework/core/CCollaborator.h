// framework/core/CCollaborator.h
#pragma once
// Objects that depend on other objects and are told when those change: each keeps the
// list of its providers and of its dependents, made with the first member and freed
// with the last.
#include "framework/core/COLEObject.h"

class CList;

// Change reasons of bureaucrats (collections and panes have their own, read together
// with the provider's class).
constexpr int32_t kBecameGopher = 1;
constexpr int32_t kResignedGopher = 2;

class CCollaborator : public COLEObject {
    DECLARE_CLASS_INFO(CCollaborator)
public:
    void ICollaborator();

    virtual void DependUpon(CCollaborator* provider);
    virtual void CancelDependency(CCollaborator* provider);
    // Tells every dependent, in list order, during a locked walk; a null info reaches
    // them as a pointer to a 32-bit 0.
    virtual void BroadcastChange(int32_t reason, void* info);
    virtual void ProviderChanged(CCollaborator* provider, int32_t reason, void* info);
    virtual void AddDependent(CCollaborator* dependent);
    virtual void RemoveDependent(CCollaborator* dependent);
    virtual void AddProvider(CCollaborator* provider);
    virtual void RemoveProvider(CCollaborator* provider);

    void Dispose() override;
    CObject* Copy() override;   // a copy has no dependencies

    CList* providers;
    CList* dependents;
};
