// Makes the tests' bundle with the widgets' defaults and holds them.
#include "tests/formeditor/support/WidgetDefaultsBundle.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "project/V8ZProductFolders.h"
#include "formeditor/VJsonWidgetDefaults.h"

namespace testwidgets {

namespace {

namespace fs = std::filesystem;

// A static inside a function is built on first use, so the path can be asked for from other files'
// static initializers. It is empty until SetUp fills it and keeps its value after TearDown.
std::string& BundleExecutable()
{
    static std::string sPath;
    return sPath;
}

class DefaultsBundleEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "widgetdefaultsXXXXXX").string();
        // mkdtemp replaces the X's in the string itself, so fRoot may be taken from pattern only
        // after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fRoot = pattern;
        fs::create_directories(fRoot / "bin");
        fs::create_directories(fRoot / "Resources");
        fs::copy_file(fs::path(OVAK_APP_RESOURCES) / "DefaultJsonForm.json",
                      fRoot / "Resources" / "DefaultJsonForm.json");
        fs::copy_file(fs::path(OVAK_APP_RESOURCES) / "templateJsonFormObjects.json",
                      fRoot / "Resources" / "templateJsonFormObjects.json");
        // The property list's definition with the editor's shared choice lists.
        fs::copy_file(fs::path(OVAK_APP_RESOURCES) / "PropertyListJson.json",
                      fRoot / "Resources" / "PropertyListJson.json");
        // The pictures the widgets draw as placeholders.
        fs::copy(fs::path(OVAK_APP_RESOURCES) / "Images", fRoot / "Resources" / "Images", fs::copy_options::recursive);
        // No program file is made at this path; it only has to lie in "bin", beside "Resources".
        BundleExecutable() = (fRoot / "bin" / "test_formeditor").string();
        ovak::SetExecutablePathForTesting(ovak::VFilePath(ovak::VString(BundleExecutable().c_str())));
        // Comes last, when the files are copied and the executable path leads to them.
        ovak::VJsonWidgetDefaultForm::Init(false);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the defaults go first, then the path, then the folder. The
        // error code keeps a failed removal from throwing.
        ovak::VJsonWidgetDefaultForm::DeInit();
        ovak::SetExecutablePathForTesting(ovak::VFilePath());
        std::error_code ec;
        fs::remove_all(fRoot, ec);
    }

private:
    fs::path fRoot;
};

// Registered during static initialization, before the tests run. GoogleTest owns the environment
// and deletes it, so this pointer must not be deleted.
[[maybe_unused]] ::testing::Environment* const sDefaultsBundle =
    ::testing::AddGlobalTestEnvironment(new DefaultsBundleEnvironment);

}   // namespace

const std::string& DefaultsBundleExecutable() { return BundleExecutable(); }

}   // namespace testwidgets
