// host/sharedlib/SharedLibrary.cpp
#include "host/sharedlib/SharedLibrary.h"

#include <dlfcn.h>

#include <utility>

namespace host {

// The constructor only keeps the names; Open loads the library into handle_, and Find, called
// through Bind, looks symbols up in it, with failures put into words in problem_.
SharedLibrary::SharedLibrary(std::string kind, std::string name) : kind_(std::move(kind)), name_(std::move(name)) {}

bool SharedLibrary::Open() {
    if (handle_ != nullptr) return true;
    dlerror();   // a stale message of an earlier call would be taken for this one's
    // RTLD_NOW makes unresolved functions fail here and not at a later call.
    handle_ = dlopen(name_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* why = dlerror();
        problem_ = "The " + kind_ + " " + name_ + " cannot be loaded" +
                   (why != nullptr ? std::string(": ") + why : std::string("."));
        return false;
    }
    return true;
}

void* SharedLibrary::Find(const char* symbol) {
    void* found = handle_ != nullptr ? dlsym(handle_, symbol) : nullptr;
    // After a failed Open the loader's message stays.
    if (found == nullptr && problem_.empty()) problem_ = "The " + kind_ + " " + name_ + " has no " + symbol + ".";
    return found;
}

}  // namespace host
