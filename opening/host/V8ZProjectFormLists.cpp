// The form lists of a project (see V8ZProjectFormLists.h): the form
// folders listed once, sorted by name.
#include "opening/host/V8ZProjectFormLists.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/project/V8ZFileExtensions.h"
#include "app/project/V8ZProject.h"
#include "app/project/VFileNameEncoding.h"
#include "platform/core/VFolder.h"

namespace ovak {

VProjectFormList* VProjectFormList::Create(const V8ZProject* inProject, int16_t inTable)
{
    auto* list = new VProjectFormList;
    if (inProject == nullptr)
        return list;
    VRefPtr<VFolder> folder = AdoptRef(inProject->RetainFormsFolder(inTable, eCheckExists));
    if (!folder)
        return list;
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    const fs::path root(folder->GetPath().GetPath().ToStdString());
    // Each form is a folder holding the form file, named as the project
    // names it (the folder name encodes reserved characters).
    VString formFile("form.");
    formFile += k8ZFormExtension;
    const std::string formFileName = formFile.ToStdString();
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileError;
        if (it->is_directory(fileError) && fs::is_regular_file(it->path() / formFileName, fileError))
            names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    for (const std::string& n : names)
        list->fNames.push_back(DecodeReservedFileCharacters(VString(n.c_str())));
    return list;
}

int32_t VProjectFormList::GetFormIDFromName(const VString& inName) const
{
    for (size_t i = 0; i < fNames.size(); ++i) {
        if (fNames[i].EqualToString(inName, false))
            return int32_t(i + 1);
    }
    return 0;
}

bool VProjectFormList::GetFormNameFromID(int32_t inID, VString& outName) const
{
    outName.Clear();
    if (inID < 1 || size_t(inID) > fNames.size())
        return false;
    outName = fNames[size_t(inID) - 1];
    return true;
}

}  // namespace ovak
