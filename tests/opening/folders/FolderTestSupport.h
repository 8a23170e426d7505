// Test support for the folder kinds: a temporary root with HOME and the
// XDG variables pointed into it (restored afterwards), an executable path
// inside a bundle there, and small file helpers.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "opening/folders/V8ZFolders.h"

namespace folders_test {

class TempEnvironment {
public:
    TempEnvironment();
    ~TempEnvironment();
    const std::string& Root() const { return fRoot; }
    std::string Path(const std::string& inRelative) const { return fRoot + "/" + inRelative; }
    void Write(const std::string& inRelative, const std::string& inContent = "") const;
    void MakeFolder(const std::string& inRelative) const;
    bool IsFolder(const std::string& inRelative) const;
    void SetEnv(const char* inName, const std::string& inValue);
    void UnsetEnv(const char* inName);

private:
    std::string fRoot;
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> fSaved;
};

ovak::VRefPtr<ovak::VFile> File(const std::string& inPath);
ovak::VRefPtr<ovak::VFolder> Folder(const std::string& inPath);
// The path of a retained folder (released here), "" for none.
std::string PathOf(ovak::VFolder* inAdopted);
std::string PathOf(ovak::VFile* inAdopted);

}  // namespace folders_test
