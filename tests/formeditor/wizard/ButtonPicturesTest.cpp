// The pictures of the light grey picture buttons: drawn at build time into
// the application's resources, and copied into a database's Resources
// folder when a form showing them is built there (never by a preview,
// never over a file the database has, never from outside the shipped
// folder).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "database/V8ZDatabaseAccess.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/wizard/AButtonFamily.h"
#include "formeditor/wizard/AFormSample.h"
#include "formeditor/wizard/AWizardResources.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/dialogs/V8ZDatabase_dial8z.h"
#include "opening/dialogs/V8ZDialogDatabase.h"
#include "platform/core/VFolder.h"
#include "tests/formeditor/wizard/WizardFixture.h"

namespace fs = std::filesystem;
using namespace ovak;
using namespace wizard_test;

namespace {

std::string ReadAll(const fs::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t BigEndian(const std::string& inBytes, size_t inOffset)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = value << 8 | uint8_t(inBytes[inOffset + i]);
    return value;
}

class ButtonPictures : public WizardDatabase {
protected:
    void SetUp() override
    {
        WizardDatabase::SetUp();
        VRefPtr<VFolder> resources = AdoptRef(db_RetainResourcesFolder(fDatabase));
        ASSERT_TRUE(resources);
        fResources = resources->GetPath().GetPath().ToStdString();
    }
    // Builds the page sample for People with the picture family; its form ID.
    int32_t BuildWithPictures(bool inPreviewOnly)
    {
        VIFFLayoutContent document;
        document.SetDatabase(fDatabase);
        document.SetFormTable(kPeople);
        document.SetDefaultTable(kPeople);
        AFieldGroupArray groups;
        AFieldGroup* group = groups.Add(std::make_unique<AFieldGroup>(Table(kPeople)));
        group->AddFileField(0, 1);
        group->AddFileField(0, 2);
        std::unique_ptr<AFormSample> sample = AFormSample::aLoadSample(1, wizard::kSamplePageScreen, Table(kPeople),
                                                                       &groups, &document, VString("Pictures"));
        if (!sample)
            return -1;
        sample->aSetButtonsFamily(868);
        if (inPreviewOnly) {
            int16_t missing = 0;
            return sample->aBuildPreview(missing).empty() ? -1 : 0;
        }
        return sample->aBuildForm(0);
    }

    fs::path fResources;
};

}   // namespace

// The built-in page sample's buttons shown as pictures: each picture its
// form shows is copied from the shipped images (four 32 x 32 states of a
// PNG); a picture the database already has stays as it is; a preview
// copies nothing.
TEST_F(ButtonPictures, AFormsPictureButtonsAreCopiedIntoTheDatabase)
{
    const fs::path folder = fResources / "Images/Buttons/LightGrey";
    ASSERT_EQ(BuildWithPictures(true), 0);
    EXPECT_FALSE(fs::exists(folder)) << "a preview copies nothing";

    fs::create_directories(folder);
    std::ofstream(folder / "Cancel.png") << "mine";
    ASSERT_GT(BuildWithPictures(false), 0);
    for (const char* name : {"FirstRecord", "PreviousRecord", "NextRecord", "LastRecord", "DeleteRecord", "Validate"}) {
        SCOPED_TRACE(name);
        const std::string copied = ReadAll(folder / (std::string(name) + ".png"));
        ASSERT_GT(copied.size(), 24u);
        EXPECT_EQ(copied.substr(1, 3), "PNG");
        EXPECT_EQ(BigEndian(copied, 16), 32u) << "width";
        EXPECT_EQ(BigEndian(copied, 20), 128u) << "four states stacked";
        EXPECT_EQ(copied, ReadAll(fShipped / "Images/Buttons/LightGrey" / (std::string(name) + ".png")));
    }
    EXPECT_EQ(ReadAll(folder / "Cancel.png"), "mine") << "never overwritten";
    EXPECT_FALSE(fs::exists(folder / "Print.png")) << "only the pictures the form shows";
}

// Paths that leave the shipped folder, pictures the application does not
// ship, and pictures copied once: nothing is copied.
TEST_F(ButtonPictures, OnlyShippedPicturesAreCopiedAndOnlyOnce)
{
    struct Case {
        const char* path;
        bool copied;
    };
    for (const Case& c :
         {Case{"Images/Buttons/Common/PICT_2024.png", true}, Case{"Images/Buttons/Common/PICT_2024.png", false},
          Case{"Images/Buttons/Common/../Common/PICT_2025.png", false},
          Case{"../shipped/Images/Buttons/Common/PICT_2082.png", false}, Case{"/etc/hostname", false},
          Case{"Images/Buttons/LightGrey/NoSuch.png", false}, Case{"", false}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Copy8ZPictureIntoDatabaseResourcesFolder(fDatabase, VString(c.path)), c.copied);
    }
    EXPECT_FALSE(fs::exists(fResources / "Images/Buttons/Common/PICT_2025.png"));
    EXPECT_FALSE(Copy8ZPictureIntoDatabaseResourcesFolder(nullptr, VString("Images/Buttons/Common/PICT_2025.png")));
    for (const char* strip : {"PICT_2024", "PICT_2025", "PICT_2082"})
        EXPECT_EQ(ReadAll(fShipped / "Images/Buttons/Common" / (std::string(strip) + ".png")).substr(1, 3), "PNG");
}
