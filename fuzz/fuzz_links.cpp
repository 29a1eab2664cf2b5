// fuzz/fuzz_links.cpp
// What other programs send as the names of links: an item parsed as a link string (the
// parse is rebuilt and parsed again, which must give the same numbers), and a bus object
// path read as a topic (a topic read from a path names that path again).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/bus/LinkBus.h"
#include "runtime/links/LinkStrings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    unsigned char link[256];
    link[0] = static_cast<unsigned char>(size > 255 ? 255 : size);
    std::memcpy(link + 1, data, link[0]);
    unsigned char name[256];
    int32_t block = 0, r1 = 0, r2 = 0, c1 = 0, c2 = 0;
    Boolean oneBased = false;
    runtime::dissectAdviseItem(link, name, &block, &r1, &r2, &c1, &c2, &oneBased);
    if (block != -1 && std::memchr(name + 1, ':', name[0]) == nullptr && block > -100000 && block < 100000) {
        unsigned char again[256];
        runtime::growAdviseItem(again, name, oneBased ? block - 1 : block, r1, r2, c1, c2, oneBased);
        // A full string of at most 255 characters reads back as it was built.
        if (again[0] < 255) {
            unsigned char name2[256];
            int32_t b = 0, s1 = 0, s2 = 0, t1 = 0, t2 = 0;
            Boolean one = false;
            runtime::dissectAdviseItem(again, name2, &b, &s1, &s2, &t1, &t2, &one);
            if (b != block || s1 != r1 || s2 != r2 || t1 != c1 || t2 != c2 || one != oneBased) std::abort();
        }
    }
    const std::string path(reinterpret_cast<const char*>(data), size);
    std::string topic;
    if (host::bus::TopicOfPath(path, &topic) && host::bus::TopicPathOf(topic) != path) {
        // Escapes of letters and digits are read too; only the canonical form need match.
        std::string back;
        if (!host::bus::TopicOfPath(host::bus::TopicPathOf(topic), &back) || back != topic) std::abort();
    }
    return 0;
}
