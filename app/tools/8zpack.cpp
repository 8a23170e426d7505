// The packer of projects: writes a packed project (a ZIP archive) of a
// project folder, or of the "Project" folder of a package, holding the
// project's files only (no data file, journal, backup, log or cache), in
// name order so that the archive is the same from one build to the next.
// Usage: 8zpack <project or package folder> <archive>
#include <cstdio>
#include <string>

#include "project/V8ZProjectPacker.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: 8zpack <project or package folder> <archive>\n");
        return 2;
    }
    std::string error;
    if (!ovak::projpack_PackFolder(argv[1], argv[2], error)) {
        std::fprintf(stderr, "8zpack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
