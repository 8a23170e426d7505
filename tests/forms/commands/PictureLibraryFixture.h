// A binary database with a picture library, for the commands that show
// the library's pictures (list box headers, menu item icons).
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "database/V8ZDatabase.h"
#include "pictures/V8ZPictureManager.h"
#include "pictures/VPictureLibrary.h"
#include "platform/core/VFile.h"
#include "platform/core/VPictureValue.h"
#include "platform/engine/DB8Z.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "resources/CPseudoResDB8Z.h"
#include "resources/CPseudoResManager.h"

namespace forms_test {

using namespace ovak;

// A binary database with its own resource store in a temporary folder, and
// the picture manager of its library registered as an opening database's.
class LibraryDatabase : public V8ZDatabase {
public:
    CDB8ZBase* GetDB8ZBase() const override { return fBase.Get(); }
    // Owned here. The accessor above lends the raw pointer, which is null until the fixture
    // assigns a base.
    VRefPtr<CDB8ZBase> fBase;
};

// The constructor can stop at any step without reporting it, so a test should check that Library()
// is not null before using it.
class LibraryFixture {
public:
    LibraryFixture()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lb_pictlib_XXXXXX").string();
        // mkdtemp writes the final name over the six X characters in place, so it needs a mutable
        // buffer. fDir is set only on success, and stays empty otherwise.
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        fDir = pattern;
        const std::string path = fDir + "/db.8zs";
        VError err = VE_OK;
        fDatabase = AdoptRef(new LibraryDatabase);
        fDatabase->fBase = AdoptRef(CDB8ZManager::Get()->CreateBase(VString(path.c_str()), nullptr, err));
        if (!fDatabase->fBase)
            return;
        VRefPtr<VFile> file = AdoptRef(new VFile(VFilePath(VString(path.c_str()))));
        fStore = fManager.OpenDB8Z(file.Get(), fDatabase->fBase.Get(), false);
        if (fStore == nullptr)
            return;
        fDatabase->SetFirstResourceContainer(fStore);
        V8ZPictureManager::CreateForDatabase(fDatabase.Get());
    }
    ~LibraryFixture()
    {
        // Teardown reverses the setup: the manager is unregistered while its database and store
        // still exist, then the store and the base are closed.
        V8ZPictureManager::SetManager(fDatabase.Get(), nullptr);
        if (fStore != nullptr)
            fStore->Close(true);
        if (fDatabase) {
            fDatabase->SetFirstResourceContainer(nullptr);
            if (fDatabase->fBase)
                fDatabase->fBase->Close();
        }
        // Released by hand because members are destroyed after this body, when the folder would
        // already be gone.
        fDatabase = nullptr;
        // With an error code, remove_all reports a failed deletion without throwing out of the
        // destructor.
        std::error_code ec;
        if (!fDir.empty())
            std::filesystem::remove_all(fDir, ec);
    }
    VPictureLibrary* Library() const
    {
        // The local reference ends on return, so the caller gets a borrowed pointer.
        VRefPtr<V8ZPictureManager> manager = AdoptRef(V8ZPictureManager::RetainManager(fDatabase.Get()));
        return manager ? manager->GetPictureLibrary() : nullptr;
    }
    // A PNG picture of one colour.
    VPicture Square(int inWidth, int inHeight, const VColor& inColor) const
    {
        VImageGraphicContext image(inWidth, inHeight);
        image.SetFillColor(inColor);
        image.FillRect(VRect{0, 0, double(inWidth), double(inHeight)});
        // Each call overwrites the same file, which is read back in full before returning.
        const std::string file = fDir + "/square.png";
        VPicture picture;
        // EXPECT is used since a fatal ASSERT cannot return from a non-void function.
        EXPECT_TRUE(image.SaveAsPNG(file));
        std::ifstream in(file, std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(picture.FromPtr(bytes.data(), bytes.size(), VString(".png")), VE_OK);
        return picture;
    }

    std::string fDir;
    CPseudoResManager fManager;
    CPseudoResDB8Z* fStore = nullptr;
    VRefPtr<LibraryDatabase> fDatabase;
};

}   // namespace forms_test
