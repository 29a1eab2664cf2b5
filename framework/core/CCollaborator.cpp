// framework/core/CCollaborator.cpp
#include "framework/core/CCollaborator.h"

#include "framework/core/CList.h"
#include "framework/core/Failure.h"

// Links objects in both directions: DependUpon records the provider here and this object there,
// and CancelDependency undoes one such pair. BroadcastChange walks the dependents and calls
// ProviderChanged on each. Because both sides hold plain pointers, Dispose has to remove this
// object from the lists of its partners before it goes.
DEFINE_CLASS_INFO(CCollaborator, COLEObject)

namespace {

// Appends `member` to the list in `list`, making the list first when there is none.
void AddMember(CList*& list, CCollaborator* member) {
    if (list == nullptr) {
        // Creation has two steps, so a list whose IList fails is released again instead of staying
        // half made in the caller's field.
        TRY {
            list = new CList;
            list->IList();
        } CATCH {
            __ForgetObject(list);
        } ENDTRY
    }
    // Duplicates are not filtered: depending twice on a provider makes two entries, and each
    // change is then reported twice.
    list->Append(member);
}

// Removes one entry of `member`; an emptied list is freed.
void RemoveMember(CList*& list, CCollaborator* member) {
    if (list == nullptr) return;
    list->Remove(member);
    if (list->IsEmpty()) __ForgetObject(list);
}

struct ChangeMessage {
    CCollaborator* provider;
    int32_t reason;
    void* info;
};

void TellDependent(CObject* dependent, void* message) {
    const ChangeMessage* m = static_cast<const ChangeMessage*>(message);
    static_cast<CCollaborator*>(dependent)->ProviderChanged(m->provider, m->reason, m->info);
}

}  // namespace

void CCollaborator::ICollaborator() {
    providers = nullptr;
    dependents = nullptr;
}

void CCollaborator::DependUpon(CCollaborator* provider) {
    AddProvider(provider);
    provider->AddDependent(this);
}

void CCollaborator::CancelDependency(CCollaborator* provider) {
    RemoveProvider(provider);
    provider->RemoveDependent(this);
}

void CCollaborator::BroadcastChange(int32_t reason, void* info) {
    // The lists are collaborators themselves and broadcast their own insertions; having no
    // dependents, they normally stop here.
    if (dependents == nullptr) return;
    int32_t none = 0;
    // The message and the substitute zero live on the stack, so a dependent that needs the info
    // later must copy it during the call.
    ChangeMessage message{this, reason, info != nullptr ? info : &none};
    dependents->DoForEach1(TellDependent, &message);
}

void CCollaborator::ProviderChanged(CCollaborator*, int32_t, void*) {}

void CCollaborator::AddDependent(CCollaborator* dependent) {
    AddMember(dependents, dependent);
}

void CCollaborator::RemoveDependent(CCollaborator* dependent) {
    RemoveMember(dependents, dependent);
}

void CCollaborator::AddProvider(CCollaborator* provider) {
    AddMember(providers, provider);
}

void CCollaborator::RemoveProvider(CCollaborator* provider) {
    RemoveMember(providers, provider);
}

void CCollaborator::Dispose() {
    if (dependents != nullptr) {
        // RemoveProvider edits the dependent's list, not the one walked here, so the positions
        // hold still. A dependent listed twice is visited twice and loses both entries.
        for (int32_t i = 1; i <= dependents->GetNumItems(); ++i)
            static_cast<CCollaborator*>(dependents->NthItem(i))->RemoveProvider(this);
        __ForgetObject(dependents);
    }
    if (providers != nullptr) {
        for (int32_t i = 1; i <= providers->GetNumItems(); ++i)
            static_cast<CCollaborator*>(providers->NthItem(i))->RemoveDependent(this);
        __ForgetObject(providers);
    }
    COLEObject::Dispose();
}

CObject* CCollaborator::Copy() {
    CCollaborator* copy = static_cast<CCollaborator*>(COLEObject::Copy());
    // The inherited copy may carry the source's list pointers; keeping them would let two objects
    // free the same lists.
    copy->providers = nullptr;
    copy->dependents = nullptr;
    return copy;
}
