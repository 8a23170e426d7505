// The build's packer of projects: writes a ZIP archive (a packed project)
// holding the files of a project folder, with names relative to it, in name
// order so that the archive is the same from one build to the next.
// Usage: 8zpack <project folder> <archive>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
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
    zipFile zip = zipOpen64(temporary.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) {
        std::fprintf(stderr, "8zpack: cannot create \"%s\"\n", temporary.c_str());
        return 1;
    }
    bool ok = true;
    for (const auto& rel : files) {
        std::ifstream in(root / rel, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            ok = false;
            break;
        }
        zip_fileinfo info{};
        std::string name = rel.generic_string();
        if (zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, bytes.size() >= 0xFFFFFFFFu) != ZIP_OK
            || zipWriteInFileInZip(zip, bytes.data(), unsigned(bytes.size())) != ZIP_OK
            || zipCloseFileInZip(zip) != ZIP_OK) {
            ok = false;
            break;
        }
    }
    if (zipClose(zip, nullptr) != ZIP_OK)
        ok = false;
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
