// The form object kinds' own files of property-list rows and templates,
// read from the resources folder and merged into the shared definitions.
#include "formeditor/VFormObjectKindFiles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/VJSONImporter.h"

namespace ovak {
namespace VFormObjectKindFiles {

// Reads a folder of JSON files, one per kind of form object, and merges their rows and templates
// into definitions the caller already holds. Read returns the parsed objects with their file
// names, and both merge functions call it anew, so nothing is cached between them. A missing
// folder or an unusable file just contributes nothing.
std::vector<std::pair<VString, VRefPtr<VJSONObject>>> Read(const VFilePath& inResources)
{
    namespace fs = std::filesystem;
    std::vector<std::pair<VString, VRefPtr<VJSONObject>>> read;
    const fs::path folder = fs::path(inResources.GetPath().ToStdString()) / kFolderName;
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == ".json" && it->is_regular_file(error))
            files.push_back(it->path());
    // By name, so that two runs merge the files in one order.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        const std::string bytes = text.str();
        VJSONValue parsed;
        // The text was read through in's buffer, so the state of in still tells here whether the
        // file could be opened.
        if (!in || VJSONImporter::ParseUTF8(bytes.data(), bytes.size(), parsed) != VE_OK ||
            parsed.GetObject() == nullptr)
            continue;
        read.emplace_back(VString(file.stem().string().c_str()), VRefPtr<VJSONObject>(parsed.GetObject()));
    }
    return read;
}

void MergeRows(const VFilePath& inResources, VJSONValue& ioDescription)
{
    VJSONObject* root = ioDescription.GetObject();
    if (root == nullptr)
        return;
    const VString key("formObjects");
    for (const auto& [word, file] : Read(inResources)) {
        const VJSONArray* rows = file->GetProperty(key).GetArray();
        if (rows == nullptr)
            continue;
        // Looked up again for each file: the first file with rows may create the array, and later
        // ones then find it.
        VJSONArray* objects = root->GetProperty(key).GetArray();
        if (objects == nullptr) {
            VRefPtr<VJSONArray> made = AdoptRef(new VJSONArray());
            if (!root->SetProperty(key, VJSONValue(made.Get())))
                return;
            objects = made.Get();
        }
        // Rows are appended without comparing IDs, and entries that are not objects are skipped.
        for (size_t i = 0; i < rows->GetCount(); ++i)
            if (rows->GetAt(i).IsObject())
                (void)objects->Push(rows->GetAt(i));
    }
}

void MergeTemplates(const VFilePath& inResources, VJSONObject& ioTemplates)
{
    for (const auto& [word, file] : Read(inResources)) {
        const VJSONValue entry = file->GetProperty(VString("template"));
        // An entry already there under the word is replaced; without an object template it stays.
        if (entry.IsObject())
            (void)ioTemplates.SetProperty(word, entry);
    }
}

}   // namespace VFormObjectKindFiles
}   // namespace ovak
