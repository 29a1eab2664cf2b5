// shell/embed/CompoundFile.cpp
#include "shell/embed/CompoundFile.h"

#include <gsf/gsf.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

namespace {

// Copies a compound file between its byte image and the maps of a CompoundFile, with libgsf
// handling the format itself. Reading opens the image over the caller's bytes, checks the sizes
// its directory claims, then walks the storages recursively into flat maps keyed by path; a
// failure empties the result, so nothing half read comes out. Writing turns the paths back into
// nested storages, closes children before parents, and copies the finished bytes out only after
// the root is closed. Both directions must pass through InitOnce before they touch the library.
void Quiet(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

void InitOnce() {
    static const bool done = [] {
        gsf_init();
        // The library's own complaints about damaged input would reach stderr; the reader
        // reports the damage to the user in its own words instead.
        for (const char* domain : {"libgsf", "libgsf:msole"})
            g_log_set_handler(domain, GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING), Quiet, nullptr);
        return true;
    }();
    (void)done;
}

template <typename T>
struct Unref {
    void operator()(T* p) const {
        if (p != nullptr) g_object_unref(p);
    }
};
template <typename T>
using GsfRef = std::unique_ptr<T, Unref<T>>;

// Takes ownership of err: the message is copied before g_error_free destroys it, and the caller
// must not use err afterwards.
std::string Reason(GError* err, const char* otherwise) {
    std::string text = err != nullptr && err->message != nullptr ? err->message : otherwise;
    if (err != nullptr) g_error_free(err);
    return text;
}

// Storages nest; a damaged directory could loop, so the depth is bounded.
constexpr int kDeepestStorage = 16;

// Walks depth first and adds everything below `storage` to the maps. The prefix is empty or ends
// in '/': a stream "C" met with prefix "A/B/" is stored as "A/B/C". The first failure ends the
// whole walk and may leave the maps partly filled, which ReadCompoundFile then clears.
bool ReadStorage(GsfInfile* storage, const std::string& prefix, int depth, CompoundFile* file, std::string* error) {
    if (depth > kDeepestStorage) {
        *error = "its storages nest too deeply";
        return false;
    }
    const int children = gsf_infile_num_children(storage);
    for (int i = 0; i < children; ++i) {
        const char* name = gsf_infile_name_by_index(storage, i);
        GError* err = nullptr;
        GsfRef<GsfInput> child(gsf_infile_child_by_index(storage, i));
        if (child == nullptr || name == nullptr) {
            *error = Reason(err, "an entry of its directory cannot be read");
            return false;
        }
        const std::string path = prefix + name;
        // The type alone does not tell a storage from a stream, since the library hands back both
        // as GsfInfile. A negative child count marks a stream; an empty storage counts zero.
        if (GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0) {
            // The entry is made before descending, so a storage without children is recorded too.
            // The fill matters when a damaged directory names a path twice: operator[] then
            // returns the earlier entry with its old identifier.
            std::array<uint8_t, 16>& id = file->storages[path];
            id.fill(0);
            if (GSF_IS_INFILE_MSOLE(child.get())) gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(child.get()), id.data());
            if (!ReadStorage(GSF_INFILE(child.get()), path + "/", depth + 1, file, error)) return false;
            continue;
        }
        const gsf_off_t size = gsf_input_size(child.get());
        if (size < 0 || static_cast<uint64_t>(size) > kLargestStream) {
            *error = "the stream \"" + path + "\" is too large";
            return false;
        }
        StreamBytes bytes(static_cast<size_t>(size));
        if (size > 0 && gsf_input_read(child.get(), static_cast<size_t>(size), bytes.data()) == nullptr) {
            *error = "the stream \"" + path + "\" ends early";
            return false;
        }
        file->streams[path] = std::move(bytes);
    }
    return true;
}

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Every stream of the directory claims no more bytes than the whole storage holds. The
// library would take a damaged claim as some other size (the high half of a version 3
// size is dropped) and give the stream back short or empty, as if it were sound. Only
// the FAT sectors named in the header are followed; a directory past them goes unchecked.
bool StreamSizesFit(const uint8_t* b, size_t count, std::string* error) {
    constexpr size_t kHeader = 512, kEntry = 128;
    if (count < kHeader) return true;   // the library names what is wrong
    const uint32_t shift = uint32_t(b[0x1E]) | uint32_t(b[0x1F]) << 8;
    if (shift != 9 && shift != 12) return true;
    const size_t sector = size_t{1} << shift;
    // The header takes the place of one sector, so with 512-byte sectors sector 0 starts at 512
    // and sector 2 at 1536.
    const auto at = [&](uint32_t sid) { return (uint64_t(sid) + 1) * sector; };
    // Finds the sector that follows `sid` in its chain. A 512-byte FAT sector holds 128 entries,
    // so sector 200 is entry 72 of the second FAT sector in the header's list. Past the 109
    // listed, or outside the image, the answer is the end-of-chain mark, which stops the loop
    // below.
    const auto next = [&](uint32_t sid) -> uint32_t {
        const uint32_t perSector = uint32_t(sector / 4), index = sid / perSector;
        if (index >= 109) return 0xFFFFFFFE;
        const uint32_t fat = Le32(b + 0x4C + 4 * index);
        const uint64_t where = at(fat) + uint64_t(sid % perSector) * 4;
        return where + 4 <= count ? Le32(b + where) : 0xFFFFFFFE;
    };
    uint32_t sid = Le32(b + 0x30);
    // The step count ends a chain that loops back on itself, as an image cannot hold more distinct
    // sectors than count / sector.
    for (size_t steps = 0; sid < 0xFFFFFFFA && steps <= count / sector; ++steps, sid = next(sid)) {
        const uint64_t start = at(sid);
        if (start + sector > count) return true;
        for (size_t e = 0; e < sector; e += kEntry) {
            const uint8_t* entry = b + start + e;
            if (entry[0x42] != 2) continue;   // not a stream
            const uint64_t size = uint64_t(Le32(entry + 0x78)) | uint64_t(Le32(entry + 0x7C)) << 32;
            if (size <= count) continue;
            std::string name;
            // The stored length is in bytes, two to a letter. Clamping it to 32 letters keeps a
            // damaged length from reading past the name field.
            const size_t letters = std::min<size_t>(32, (uint32_t(entry[0x40]) | uint32_t(entry[0x41]) << 8) / 2);
            for (size_t k = 0; k < letters && entry[2 * k] != 0; ++k)
                name += entry[2 * k] >= 0x20 && entry[2 * k] < 0x7F && entry[2 * k + 1] == 0 ? char(entry[2 * k]) : '?';
            *error = "the stream \"" + name + "\" claims " + std::to_string(size) + " bytes, more than the object holds";
            return false;
        }
    }
    return true;
}

}  // namespace

bool ReadCompoundFile(const uint8_t* bytes, size_t count, CompoundFile* file, std::string* error) {
    InitOnce();
    *file = CompoundFile{};
    if (bytes == nullptr || count == 0) {
        *error = "the object has no stored data";
        return false;
    }
    // FALSE leaves the bytes with the caller, so they must stay in place while input and root use
    // them; both are released before this function returns.
    GsfRef<GsfInput> input(gsf_input_memory_new(bytes, static_cast<gsf_off_t>(count), FALSE));
    GError* err = nullptr;
    GsfRef<GsfInfile> root(gsf_infile_msole_new(input.get(), &err));
    if (root == nullptr) {
        *error = "its stored data is not a compound file (" + Reason(err, "unknown layout") + ")";
        return false;
    }
    gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(root.get()), file->classID);
    if (!StreamSizesFit(bytes, count, error) || !ReadStorage(root.get(), "", 0, file, error)) {
        *file = CompoundFile{};
        return false;
    }
    return true;
}

bool WriteCompoundFile(const CompoundFile& file, StreamBytes* image, std::string* error) {
    InitOnce();
    GsfRef<GsfOutput> memory(gsf_output_memory_new());
    GsfRef<GsfOutfile> root(gsf_outfile_msole_new(memory.get()));
    if (root == nullptr) {
        *error = "no compound file could be made";
        return false;
    }
    gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(root.get()), file.classID);
    // Storages are made once, parents first, and closed after their streams.
    std::map<std::string, GsfRef<GsfOutfile>> storages;
    // Failures from here on only clear this flag, so the open storages are still closed before the
    // error is reported, and image is left untouched.
    bool ok = true;
    // The storage that holds `path` (made with its parents when new), and where the last
    // name of the path begins.
    auto parentOf = [&](const std::string& path, size_t* last) {
        GsfOutfile* parent = root.get();
        size_t from = 0;
        // For "A/B/C" the loop finds or makes "A", then "A/B", and leaves *last at 4, where "C"
        // begins. A path without a slash gives the root and 0.
        for (size_t slash; (slash = path.find('/', from)) != std::string::npos; from = slash + 1) {
            const std::string storagePath = path.substr(0, slash);
            auto found = storages.find(storagePath);
            if (found == storages.end()) {
                const std::string name = path.substr(from, slash - from);
                GsfOutput* made = gsf_outfile_new_child(parent, name.c_str(), TRUE);
                if (made == nullptr) {
                    ok = false;
                    return root.get();
                }
                found = storages.emplace(storagePath, GsfRef<GsfOutfile>(GSF_OUTFILE(made))).first;
            }
            parent = found->second.get();
        }
        *last = from;
        return parent;
    };
    for (const auto& [path, id] : file.storages) {
        size_t from = 0;
        // The added slash makes parentOf treat the storage's own name as a parent, so it creates
        // that storage and returns it. The root comes back only when creation failed, and its own
        // identifier must not be overwritten then.
        GsfOutfile* parent = parentOf(path + "/", &from);
        if (parent != root.get()) gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(parent), id.data());
    }
    for (const auto& [path, bytes] : file.streams) {
        size_t from = 0;
        GsfOutfile* parent = parentOf(path, &from);
        GsfRef<GsfOutput> stream(gsf_outfile_new_child(parent, path.c_str() + from, FALSE));
        if (stream == nullptr || (!bytes.empty() && !gsf_output_write(stream.get(), bytes.size(), bytes.data())))
            ok = false;
        if (stream != nullptr) gsf_output_close(stream.get());
    }
    // A path sorts after its own prefix, so the reverse walk closes "A/B" before "A".
    for (auto it = storages.rbegin(); it != storages.rend(); ++it) gsf_output_close(GSF_OUTPUT(it->second.get()));
    storages.clear();
    // Closing the root writes out the directory and tables, so the memory is read only after this.
    if (!gsf_output_close(GSF_OUTPUT(root.get()))) ok = false;
    root.reset();
    if (!ok) {
        *error = "the object's data could not be written";
        return false;
    }
    const guint8* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory.get()));
    const gsf_off_t size = gsf_output_size(memory.get());
    image->assign(data, data + size);
    return true;
}
