// host/sharedlib/SharedLibrary.h
#pragma once
// A library of the system opened by name (the loader's own search) and its functions bound
// by name, with what went wrong in words the user can read: "The printing library
// libcups.so.2 cannot be loaded: ..." or "... has no cupsGetDests2.". A library once opened
// stays loaded for the rest of the run: the calls bound from it may be kept anywhere.
#include <string>

namespace host {

class SharedLibrary {
public:
    // `kind` names the library in the problem texts ("printing library").
    SharedLibrary(std::string kind, std::string name);

    // False, with the problem set, when the library cannot be loaded.
    bool Open();
    // Binds `call` to the library's symbol; false when it has none, and the first symbol
    // missing is the problem.
    template <typename F>
    bool Bind(const char* symbol, F& call) {
        call = reinterpret_cast<F>(Find(symbol));
        return call != nullptr;
    }

    // Empty while the library is open and every symbol asked for was found.
    const std::string& Problem() const { return problem_; }

private:
    void* Find(const char* symbol);

    std::string kind_;
    std::string name_;
    std::string problem_;
    void* handle_ = nullptr;
};

}  // namespace host
