// The packing of a project into a packed project (".8ZZ", a ZIP archive):
// which files of a folder a packed project holds, and the writing of the
// archive. A packed project holds the project folder only (its project
// file, sources, trash and derived data), never what lies beside it in the
// package or what a run makes: data files and their journals, backups,
// logs, caches, user preferences. The build's packer (8zpack) and the
// database server (which sends clients the packed project) share it.
// Plain functions over files: any task may call them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ovak {

// The project folder of a folder given to the packer: the folder itself
// when it holds a project file, else its "Project" folder when that holds
// one. outPrefix is what the archive's names start with: empty for the
// first, "Project/" for the second (the reader takes either). False when
// neither holds a project file.
[[nodiscard]] bool projpack_FindProjectFolder(const std::filesystem::path& inFolder, std::filesystem::path& outProject,
                                              std::string& outPrefix);

// Whether a file of the project folder (its path relative to that folder,
// '/' between names) belongs in a packed project.
[[nodiscard]] bool projpack_IsProjectEntry(const std::string& inRelative);

// The relative paths of the project folder's files that a packed project
// holds, in name order. False (with the reason) when it cannot be listed.
[[nodiscard]] bool projpack_ListProjectFiles(const std::filesystem::path& inProject, std::vector<std::string>& outFiles,
                                             std::string& outError);

// Writes the packed project of a folder (see projpack_FindProjectFolder)
// into the archive: through a ".part" file renamed at the end, so that a
// failure leaves no half-written archive; entries in name order with one
// fixed date, so that one project always gives the same bytes. False with
// the reason otherwise.
[[nodiscard]] bool projpack_PackFolder(const std::filesystem::path& inFolder, const std::filesystem::path& inArchive,
                                       std::string& outError);

// Whether every entry of the archive is one a packed project holds (the
// project folder's files, at the top or under one folder of the top).
// False too for an archive that cannot be read.
[[nodiscard]] bool projpack_HoldsOnlyProject(const std::filesystem::path& inArchive);

// Writes into inTarget the packed project of the archive's project folder
// alone: the entries of projpack_HoldsOnlyProject, the others left out.
[[nodiscard]] bool projpack_Repack(const std::filesystem::path& inArchive, const std::filesystem::path& inTarget,
                                   std::string& outError);

}   // namespace ovak
