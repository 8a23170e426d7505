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
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/wizard/detail/AButtonFamily.h"
#include "formeditor/wizard/detail/AFormSample.h"
#include "formeditor/wizard/detail/AWizardResources.h"
#include "formeditor/wizard/AWizardSupport.h"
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

// The XP style's band option lays the band picture along the side the
// bar is on (inside the form inset by 5), growing or moving with the
// form; without the option, or in the OSX style, there is none.
TEST_F(ButtonPictures, TheBandPictureLiesAlongTheBar)
{
    struct Case {
        int16_t decorator, position;
        bool band;
        uint8_t resizing;   // horizontal mode | vertical mode << 2
        bool row, first;    // a row (else a column); at the top or left (else bottom or right)
    };
    for (const Case& c : {Case{10, 2, true, 2, true, true}, Case{10, 8, true, 2 | 4, true, false},
                          Case{10, 5, true, 1 | 8, false, false}, Case{10, 11, true, 8, false, true},
                          Case{11, 8, false, 0, true, false}}) {
        SCOPED_TRACE(std::to_string(c.decorator) + "/" + std::to_string(c.position));
        for (bool option : {false, true}) {
            std::vector<uint8_t> header;
            ASSERT_TRUE(
                wizard::GetBuiltInResource(wizard::SampleResourceType(1), wizard::kSamplePageScreen, header, nullptr));
            ASSERT_TRUE(wizard::SetWord(header, FGParamHeader::kDecorator, c.decorator));
            const uint16_t flags = uint16_t(wizard::Word(header, FGParamHeader::kFlags));
            ASSERT_TRUE(wizard::SetWord(header, FGParamHeader::kFlags,
                                        int16_t(option ? flags | kFG_BandPicture : flags & ~kFG_BandPicture)));
            ASSERT_TRUE(wizard::SetWord(header, FGParamHeader::kPageButtons + 2, c.position));
            VIFFLayoutContent document;
            document.SetDatabase(fDatabase);
            document.SetFormTable(kPeople);
            document.SetDefaultTable(kPeople);
            AFieldGroupArray groups;
            AFieldGroup* group = groups.Add(std::make_unique<AFieldGroup>(Table(kPeople)));
            group->AddFileField(0, 1);
            group->AddFileField(0, 2);
            std::unique_ptr<AFormSample> sample =
                AFormSample::FromBlock(1, header, true, Table(kPeople), &groups, &document, VString("Band"));
            ASSERT_TRUE(sample);
            const int32_t id = sample->aBuildForm(0);
            ASSERT_GT(id, 0);
            VIFFLayoutContent stored;
            const std::vector<uint8_t> bytes = Resource(wizard::kTypeForm, id);
            ASSERT_EQ(stored.ReadLayout(bytes.data(), bytes.size()), 0);
            ImageObject* band = nullptr;
            Rect all{0, 0, 0, 0};
            for (::LayoutObject* o = stored.GetFirstObject(1); o != nullptr; o = o->GetNextObject()) {
                if (auto* image = dynamic_cast<ImageObject*>(o); image != nullptr && o->GetObjectType() != 6)
                    band = image;
                const Rect r = o->GetBounds();
                all = Rect{std::min(all.top, r.top), std::min(all.left, r.left), std::max(all.bottom, r.bottom),
                           std::max(all.right, r.right)};
            }
            if (!(option && c.band)) {
                EXPECT_EQ(band, nullptr) << "option " << option;
                continue;
            }
            ASSERT_NE(band, nullptr);
            EXPECT_FALSE(band->GetPictureData().empty()) << "the shipped strip";
            EXPECT_EQ(band->GetResizing() & 0x0F, c.resizing);
            const Rect r = band->GetBounds();
            if (c.row)
                EXPECT_GT(r.right - r.left, r.bottom - r.top);
            else
                EXPECT_GT(r.bottom - r.top, r.right - r.left);
            if (c.first)
                EXPECT_EQ(c.row ? r.top : r.left, 5);
        }
    }
}

// A screen list of the XP style: a line 17 below the bar's bottom (as the
// bar was built, at the top) runs across the field row when the strip has
// a title; with the band option the band picture fills from the top down
// to that line, scaled, growing with the form. The OSX style has neither.
TEST_F(ButtonPictures, TheListBandReachesTheLineUnderTheBar)
{
    struct Case {
        int16_t decorator;
        bool option, title;
        bool line, band;
    };
    for (const Case& c : {Case{10, true, true, true, true}, Case{10, false, true, true, false},
                          Case{10, true, false, false, true}, Case{11, true, true, false, false}}) {
        SCOPED_TRACE(std::to_string(c.decorator) + (c.option ? " band option" : "") + (c.title ? " title" : ""));
        std::vector<uint8_t> header;
        ASSERT_TRUE(
            wizard::GetBuiltInResource(wizard::SampleResourceType(2), wizard::kSampleListScreen, header, nullptr));
        ASSERT_TRUE(wizard::SetWord(header, FGParamHeader::kDecorator, c.decorator));
        uint16_t flags = uint16_t(wizard::Word(header, FGParamHeader::kFlags));
        flags = uint16_t(c.option ? flags | kFG_BandPicture : flags & ~kFG_BandPicture);
        flags = uint16_t(c.title ? flags | kFG_WithTitle : flags & ~kFG_WithTitle);
        ASSERT_TRUE(wizard::SetWord(header, FGParamHeader::kFlags, int16_t(flags)));
        VIFFLayoutContent document;
        document.SetDatabase(fDatabase);
        document.SetFormTable(kPeople);
        document.SetDefaultTable(kPeople);
        AFieldGroupArray groups;
        AFieldGroup* group = groups.Add(std::make_unique<AFieldGroup>(Table(kPeople)));
        group->AddFileField(0, 1);
        group->AddFileField(0, 2);
        std::unique_ptr<AFormSample> sample =
            AFormSample::FromBlock(2, header, true, Table(kPeople), &groups, &document, VString("Band"));
        ASSERT_TRUE(sample);
        const int32_t id = sample->aBuildForm(0);
        ASSERT_GT(id, 0);
        VIFFLayoutContent stored;
        const std::vector<uint8_t> bytes = Resource(wizard::kTypeForm, id);
        ASSERT_EQ(stored.ReadLayout(bytes.data(), bytes.size()), 0);
        Rect bar{0x7FFF, 0x7FFF, -0x7FFF, -0x7FFF}, fields = bar;
        auto grow = [](Rect& ioAll, const Rect& inOne) {
            ioAll = Rect{std::min(ioAll.top, inOne.top), std::min(ioAll.left, inOne.left),
                         std::max(ioAll.bottom, inOne.bottom), std::max(ioAll.right, inOne.right)};
        };
        std::vector<::LayoutObject*> lines, bands, headers;
        for (::LayoutObject* o = stored.GetFirstObject(1); o != nullptr; o = o->GetNextObject()) {
            const Rect r = o->GetBounds();
            if (o->GetLayer() == 2)
                grow(bar, r);
            else if (dynamic_cast<FieldObject*>(o) != nullptr)
                grow(fields, r);
            else if (o->GetObjectType() == 6 && r.top == r.bottom)
                lines.push_back(o);
            else if (dynamic_cast<ImageObject*>(o) != nullptr)
                (r.top == 0 ? bands : headers).push_back(o);
        }
        ASSERT_LT(bar.top, bar.bottom) << "the list has its bar";
        ASSERT_LT(fields.top, fields.bottom);
        // The bar was built from the top and then moved 8 lower.
        EXPECT_EQ(bar.top, 8);
        const int16_t lineTop = int16_t(bar.bottom - bar.top + 17);
        ASSERT_EQ(lines.size(), c.line ? 1u : 0u);
        if (c.line) {
            const Rect r = lines[0]->GetBounds();
            EXPECT_EQ(r.top, lineTop);
            EXPECT_EQ(r.left, fields.left - 2);
            EXPECT_EQ(r.right, fields.right + 2);
            EXPECT_EQ(lines[0]->GetAppearance(), 4);
        }
        ASSERT_EQ(bands.size(), c.band ? 1u : 0u);
        if (c.band) {
            auto* band = dynamic_cast<ImageObject*>(bands[0]);
            const Rect r = band->GetBounds();
            EXPECT_EQ(r.bottom, lineTop);
            EXPECT_EQ(r.left, fields.left - 2);
            EXPECT_EQ(r.right, fields.right + 2);
            EXPECT_EQ(band->GetResizing() & 0x0F, 2);
            EXPECT_EQ(band->GetDisplayFormat(), 0) << "scaled to its rectangle";
            EXPECT_FALSE(band->GetPictureData().empty()) << "the shipped strip";
            EXPECT_EQ(bands[0], stored.GetFirstObject(1)) << "drawn under everything";
        }
        // The header picture behind the labels is scaled as well.
        ASSERT_EQ(headers.size(), 1u);
        EXPECT_EQ(dynamic_cast<ImageObject*>(headers[0])->GetDisplayFormat(), 0);
    }
}
