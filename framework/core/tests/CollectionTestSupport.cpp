// framework/core/tests/CollectionTestSupport.cpp
#include "framework/core/tests/CollectionTestSupport.h"

namespace coretest {
// Supplies the class information that CRecorder and CItem declare.
DEFINE_CLASS_INFO(CRecorder, CCollaborator)
DEFINE_CLASS_INFO(CItem, CObject)
}  // namespace coretest
