// Test support for the method repository: the English-US language
// definition (read from the application's prototype file) and a copy of the
// fixture project in a fresh temporary folder.
#pragma once

#include <string>

#include "platform/core/VFilePath.h"
#include "platform/core/VFolder.h"
#include "platform/core/VString.h"

namespace ovak {
class VLegacyLanguage;
}

namespace methods_test {

ovak::VLegacyLanguage* EnglishLanguage();

// A temporary folder holding a copy of data/<inFixture>; removed when the
// object goes.
class TempProject {
public:
    explicit TempProject(const std::string& inFixture);
    ~TempProject();
    // The package folder ("<tmp>/Invoices/").
    const ovak::VFilePath& GetPackage() const { return fPackage; }
    ovak::VFilePath Path(const std::string& inRelative) const;
    std::string Read(const std::string& inRelative) const;
    void Write(const std::string& inRelative, const std::string& inContent) const;
    bool Exists(const std::string& inRelative) const;

private:
    std::string fRoot;
    ovak::VFilePath fPackage;
};

// The methods folder of a project package, relative to the package.
inline const std::string kMethods = "Project/Sources/Methods/";

}  // namespace methods_test
