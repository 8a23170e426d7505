// The build's packer of projects: writes a ZIP archive (a packed project)
// holding the files of a project folder, with names relative to it, in name
// order so that the archive is the same from one build to the next.
// Usage: 8zpack <project folder> <archive>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <zip.h>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: 8zpack <project folder> <archive>\n");
        return 2;
    }
    std::error_code ec;
    fs::path root(argv[1]);
    if (!fs::is_directory(root, ec)) {
        std::fprintf(stderr, "8zpack: \"%s\" is not a folder\n", argv[1]);
        return 1;
    }
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file(ec))
            files.push_back(fs::relative(it->path(), root, ec));
    }
    if (ec) {
        std::fprintf(stderr, "8zpack: cannot list \"%s\": %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    std::sort(files.begin(), files.end());
    std::string target = argv[2];
    std::string temporary = target + ".part";
    int code = 0;
    zip_t* zip = zip_open(temporary.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (zip == nullptr) {
        std::fprintf(stderr, "8zpack: cannot create \"%s\"\n", temporary.c_str());
        return 1;
    }
    // The bytes of every file stay in memory until the archive is written.
    std::vector<std::string> contents;
    contents.reserve(files.size());
    bool ok = true;
    for (const auto& rel : files) {
        std::ifstream in(root / rel, std::ios::binary);
        contents.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            ok = false;
            break;
        }
        const std::string& bytes = contents.back();
        const std::string name = rel.generic_string();
        zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
        const zip_int64_t index = source != nullptr ? zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (source != nullptr)
                zip_source_free(source);
            ok = false;
            break;
        }
        // The same date for every entry (1980-01-01), so the archive is the
        // same from one build to the next.
        if (zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) != 0 ||
            zip_file_set_dostime(zip, zip_uint64_t(index), 0, (1 << 5) | 1, 0) != 0) {
            ok = false;
            break;
        }
    }
    if (!ok) {
        zip_discard(zip);
    } else if (zip_close(zip) != 0) {
        zip_discard(zip);
        ok = false;
    }
    if (!ok) {
        fs::remove(temporary, ec);
        std::fprintf(stderr, "8zpack: cannot write \"%s\"\n", target.c_str());
        return 1;
    }
    fs::rename(temporary, target, ec);
    if (ec) {
        std::fprintf(stderr, "8zpack: cannot write \"%s\": %s\n", target.c_str(), ec.message().c_str());
        return 1;
    }
    return 0;
}
