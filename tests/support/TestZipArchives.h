// ZIP archives that tests write with libzip: entries given by name and
// bytes (names taken as they stand, hostile ones included), or the files
// of a folder named relative to it. Every entry is deflated.
#pragma once

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace ziptest {

// False when the archive cannot be written.
inline bool WriteArchive(const std::filesystem::path& inArchive,
                         const std::vector<std::pair<std::string, std::string>>& inEntries)
{
    std::error_code ec;
    std::filesystem::remove(inArchive, ec);
    int code = 0;
    zip_t* archive = zip_open(inArchive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive == nullptr)
        return false;
    // The bytes stay where the sources point until the archive is closed.
    for (const auto& [name, bytes] : inEntries) {
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        if (source == nullptr) {
            zip_discard(archive);
            return false;
        }
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
        (void)zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
    }
    return zip_close(archive) == 0;
}

inline bool PackFolder(const std::filesystem::path& inFolder, const std::filesystem::path& inArchive)
{
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(inFolder)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        entries.emplace_back(std::filesystem::relative(entry.path(), inFolder).generic_string(), std::move(bytes));
    }
    return WriteArchive(inArchive, entries);
}

}   // namespace ziptest
