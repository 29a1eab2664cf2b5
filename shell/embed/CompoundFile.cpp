// shell/embed/CompoundFile.cpp
#include "shell/embed/CompoundFile.h"

#include <gsf/gsf.h>

#include <memory>

namespace {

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

std::string Reason(GError* err, const char* otherwise) {
    std::string text = err != nullptr && err->message != nullptr ? err->message : otherwise;
    if (err != nullptr) g_error_free(err);
    return text;
}

// Storages nest; a damaged directory could loop, so the depth is bounded.
constexpr int kDeepestStorage = 16;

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
        if (GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0) {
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

}  // namespace

bool ReadCompoundFile(const uint8_t* bytes, size_t count, CompoundFile* file, std::string* error) {
    InitOnce();
    *file = CompoundFile{};
    if (bytes == nullptr || count == 0) {
        *error = "the object has no stored data";
        return false;
    }
    GsfRef<GsfInput> input(gsf_input_memory_new(bytes, static_cast<gsf_off_t>(count), FALSE));
    GError* err = nullptr;
    GsfRef<GsfInfile> root(gsf_infile_msole_new(input.get(), &err));
    if (root == nullptr) {
        *error = "its stored data is not a compound file (" + Reason(err, "unknown layout") + ")";
        return false;
    }
    gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(root.get()), file->classID);
    if (!ReadStorage(root.get(), "", 0, file, error)) {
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
    // Storages are made once, in path order, and closed after their streams.
    std::map<std::string, GsfRef<GsfOutfile>> storages;
    bool ok = true;
    for (const auto& [path, bytes] : file.streams) {
        GsfOutfile* parent = root.get();
        size_t from = 0;
        for (size_t slash; (slash = path.find('/', from)) != std::string::npos; from = slash + 1) {
            const std::string storagePath = path.substr(0, slash);
            auto found = storages.find(storagePath);
            if (found == storages.end()) {
                const std::string name = path.substr(from, slash - from);
                GsfOutput* made = gsf_outfile_new_child(parent, name.c_str(), TRUE);
                found = storages.emplace(storagePath, GsfRef<GsfOutfile>(GSF_OUTFILE(made))).first;
            }
            parent = found->second.get();
        }
        GsfRef<GsfOutput> stream(gsf_outfile_new_child(parent, path.c_str() + from, FALSE));
        if (stream == nullptr || (!bytes.empty() && !gsf_output_write(stream.get(), bytes.size(), bytes.data())))
            ok = false;
        if (stream != nullptr) gsf_output_close(stream.get());
    }
    for (auto it = storages.rbegin(); it != storages.rend(); ++it) gsf_output_close(GSF_OUTPUT(it->second.get()));
    storages.clear();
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
