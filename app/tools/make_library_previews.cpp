// The build's drawer of an object library's previews: opens a project
// library read-only, draws the thumbnail of each item the way the library
// window draws one without a preview picture (page 1 of its form, at the
// window chooser's thumbnail size, the controls drawn as the application
// draws them) and writes it as "<raw name>.png" in the
// output folder, which the window then finds beside the packed library.
// Usage: make_library_previews <project file> <output folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "formeditor/objectlib/VObjectLibDoc.h"
#include "formeditor/objectlib/VObjectLibWindowDelegate.h"
#include "forms/drawing/VI_Manager.h"
#include "platform/core/VFile.h"

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_library_previews <project file> <output folder>\n");
        return 2;
    }
    const fs::path output(argv[2]);
    std::error_code ec;
    fs::create_directories(output, ec);
    if (ec) {
        std::fprintf(stderr, "make_library_previews: cannot make \"%s\": %s\n", argv[2], ec.message().c_str());
        return 1;
    }
    // The controls draw as in the application.
    (void)VI_Manager::Init();
    ovak::VFile file{ovak::VFilePath(ovak::VString(argv[1]))};
    ovak::VRefPtr<ovak::VObjectLibDoc> library = ovak::AdoptRef(new ovak::VObjectLibDoc(&file, true));
    if (!library->Read()) {
        std::fprintf(stderr, "make_library_previews: \"%s\" does not open as a library\n", argv[1]);
        return 1;
    }
    int32_t width = 0, height = 0;
    ovak::VObjectLibWindowDelegate::GetDefaultThumbSizes(width, height);
    int written = 0;
    for (const auto& item : library->GetItems()) {
        const std::string name = item->GetRawName().ToStdString();
        bool valid = false;
        ovak::VRefPtr<ovak::VPictureData> thumbnail = item->GetThumbnail(width, height, valid);
        if (!thumbnail || thumbnail->GetKind() != ovak::VString("image/png") || name.empty() ||
            name.find('/') != std::string::npos) {
            std::fprintf(stderr, "make_library_previews: no preview of \"%s\"\n", name.c_str());
            return 1;
        }
        // Written whole under another name first, so that a failed build
        // leaves no cut picture.
        const fs::path target = output / (name + ".png");
        const fs::path partial = output / (name + ".png.part");
        {
            std::ofstream out(partial, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(thumbnail->GetDataPtr()),
                      std::streamsize(thumbnail->GetDataSize()));
            if (!out) {
                std::fprintf(stderr, "make_library_previews: cannot write \"%s\"\n", partial.c_str());
                return 1;
            }
        }
        fs::rename(partial, target, ec);
        if (ec) {
            std::fprintf(stderr, "make_library_previews: cannot write \"%s\": %s\n", target.c_str(),
                         ec.message().c_str());
            return 1;
        }
        ++written;
    }
    if (written == 0) {
        std::fprintf(stderr, "make_library_previews: \"%s\" has no item\n", argv[1]);
        return 1;
    }
    return 0;
}
