// framework/core/tests/CollectionTestSupport.h
#pragma once
// A dependent that records every change its providers broadcast.
#include <vector>

#include "framework/core/CCollaborator.h"

namespace coretest {

struct Change {
    CCollaborator* provider;
    int32_t reason;
    int32_t info0;
    int32_t info1;   // the second index of a move
    bool infoWasNull;
    bool operator==(const Change&) const = default;
};

class CRecorder : public CCollaborator {
    DECLARE_CLASS_INFO(CRecorder)
public:
    void ProviderChanged(CCollaborator* provider, int32_t reason, void* info) override {
        const int32_t* v = static_cast<const int32_t*>(info);
        changes.push_back({provider, reason, v ? v[0] : 0, v && reason == 3 ? v[1] : 0, v == nullptr});
    }
    std::vector<Change> changes;
};

// A plain object to put in lists.
class CItem : public CObject {
    DECLARE_CLASS_INFO(CItem)
public:
    int32_t tag;
};

}  // namespace coretest
