// The generated default forms of the fixture's People table, and the page
// and list forms of each style, compared object by object with golden text
// dumps (names, kinds, rectangles, resizing modes, actions and variables),
// and walked by the separate chunk reader; the document previews of the
// page and list forms of each style compared with golden PNG pictures
// within a pixel tolerance. Text is measured and drawn with the bundled
// font, so the rectangles are the same on every machine. Run with
// OVAK_UPDATE_GOLDEN=1 to write the dumps and pictures again after a
// deliberate change.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "database/VFormList.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/wizard/ADefaultForms.h"
#include "formeditor/wizard/detail/AFormSample.h"
#include "formeditor/wizard/detail/AWizardResources.h"
#include "formeditor/wizard/AWizardSupport.h"
#include "tests/formeditor/wizard/WizardFixture.h"
#include "tests/importexport/RunProgram.h"

using namespace ovak;
using namespace wizard_test;

namespace {

std::string GoldenDump(const std::vector<uint8_t>& inForm)
{
    VIFFLayoutContent document;
    if (document.ReadLayout(inForm.data(), inForm.size()) != 0)
        return "(unreadable)\n";
    std::ostringstream out;
    out << "margins " << document.GetHeader().sizeX << " " << document.GetHeader().sizeY << "\n";
    for (int16_t page = 0; page <= document.GetLastPage(); ++page)
        for (::LayoutObject* o = document.GetFirstObject(page); o != nullptr; o = o->GetNextObject()) {
            const Rect& r = o->GetBounds();
            out << page << " " << o->GetObjectType() << " \"" << o->GetName().ToStdString() << "\" " << r.top << ","
                << r.left << "," << r.bottom << "," << r.right << " resize=" << int(o->GetResizing() & 0x0F)
                << " layer=" << o->GetLayer();
            if (auto* field = dynamic_cast<FieldObject*>(o))
                out << " field=" << field->fTableNumber << ":" << field->fFieldNumber;
            if (auto* var = dynamic_cast<VarObject*>(o)) {
                VString action;
                int32_t command = 0;
                var->GetStoredAction(action, command);
                out << " subtype=" << var->fSubType << " command=" << command << " variable=\""
                    << var->fVariable.ToStdString() << "\"";
            }
            if (auto* text = dynamic_cast<TextObject*>(o))
                out << " text=\"" << text->GetText().ToStdString() << "\" size=" << text->GetSize();
            out << "\n";
        }
    return out.str();
}

bool Updating()
{
    const char* update = std::getenv("OVAK_UPDATE_GOLDEN");
    return update != nullptr && std::string(update) == "1";
}

void CompareWithGolden(const std::string& inName, const std::string& inDump)
{
    const std::string path = std::string(OVAK_TEST_DATA_DIR) + "/" + inName + ".txt";
    if (Updating()) {
        std::ofstream(path) << inDump;
        return;
    }
    std::ifstream in(path);
    ASSERT_TRUE(in) << "no golden dump " << path;
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(inDump, golden.str()) << inName;
}

// A PNG decoded into 32-bit pixels (null for bytes that are no PNG).
struct PngReader {
    const std::vector<uint8_t>* bytes;
    size_t offset = 0;
    static cairo_status_t Read(void* ioClosure, unsigned char* outData, unsigned int inLength)
    {
        auto* reader = static_cast<PngReader*>(ioClosure);
        if (reader->offset + inLength > reader->bytes->size())
            return CAIRO_STATUS_READ_ERROR;
        std::memcpy(outData, reader->bytes->data() + reader->offset, inLength);
        reader->offset += inLength;
        return CAIRO_STATUS_SUCCESS;
    }
};

cairo_surface_t* DecodePNG(const std::vector<uint8_t>& inBytes)
{
    PngReader reader{&inBytes};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(&PngReader::Read, &reader);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    return surface;
}

// The stored form's preview of its first page against the golden picture:
// the same size, and at most 1% of the pixels differing by more than 48 in
// a channel; the preview draws something other than its background.
void ComparePreviewWithGolden(const std::string& inName, const std::vector<uint8_t>& inForm)
{
    VIFFLayoutContent document;
    ASSERT_EQ(document.ReadLayout(inForm.data(), inForm.size()), 0);
    std::vector<uint8_t> png;
    ASSERT_TRUE(document.BuildPreview(false, 1, true, nullptr, 0, png)) << inName;
    const std::string path = std::string(OVAK_TEST_DATA_DIR) + "/" + inName + ".png";
    if (Updating()) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "no golden picture " << path;
    const std::vector<uint8_t> golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    cairo_surface_t* made = DecodePNG(png);
    cairo_surface_t* expected = DecodePNG(golden);
    ASSERT_NE(made, nullptr) << "the preview is a PNG";
    ASSERT_NE(expected, nullptr);
    const int width = cairo_image_surface_get_width(made), height = cairo_image_surface_get_height(made);
    EXPECT_EQ(width, cairo_image_surface_get_width(expected)) << inName;
    EXPECT_EQ(height, cairo_image_surface_get_height(expected)) << inName;
    if (width == cairo_image_surface_get_width(expected) && height == cairo_image_surface_get_height(expected)) {
        size_t differing = 0, drawn = 0;
        const uint8_t* a = cairo_image_surface_get_data(made);
        const uint8_t* b = cairo_image_surface_get_data(expected);
        const int strideA = cairo_image_surface_get_stride(made), strideB = cairo_image_surface_get_stride(expected);
        const uint8_t* corner = a;   // the background, as the top-left pixel shows it
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = a + y * strideA + 4 * x;
                const uint8_t* q = b + y * strideB + 4 * x;
                bool differs = false, other = false;
                for (int c = 0; c < 4; ++c) {
                    differs = differs || std::abs(int(p[c]) - int(q[c])) > 48;
                    other = other || p[c] != corner[c];
                }
                differing += differs ? 1 : 0;
                drawn += other ? 1 : 0;
            }
        const size_t pixels = size_t(width) * size_t(height);
        EXPECT_LE(differing * 100, pixels) << inName << ": " << differing << " of " << pixels << " pixels differ";
        EXPECT_GT(drawn * 100, pixels) << inName << ": the preview shows the form";
    }
    cairo_surface_destroy(made);
    cairo_surface_destroy(expected);
}

void WalkChunks(const std::filesystem::path& inDir, const std::vector<uint8_t>& inForm)
{
    const std::string path = (inDir / "form.iff").string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(inForm.data()), std::streamsize(inForm.size()));
    std::string out;
    EXPECT_EQ(ietest::RunProgram({"/usr/bin/python3", OVAK_IFF_READER, "dump", path}, &out, inDir.string()), 0) << out;
    EXPECT_NE(out.find("FORM"), std::string::npos);
}

class GoldenForms : public WizardDatabase {};

}   // namespace

TEST_F(GoldenForms, DefaultFormsOfATableMatchTheirDumps)
{
    int16_t answer = kDefaultForms_YesForAll;
    ASSERT_TRUE(CheckDefaultForm(Table(kPeople), nullptr, &answer, nullptr, nullptr));
    VFormList_resource* list = FormList(kPeople);
    const std::vector<uint8_t> input = Resource(wizard::kTypeForm, list->GetDefaultInputFormID());
    const std::vector<uint8_t> output = Resource(wizard::kTypeForm, list->GetDefaultOutputFormID());
    CompareWithGolden("people_input", GoldenDump(input));
    CompareWithGolden("people_output", GoldenDump(output));
    WalkChunks(fRoot, input);
    WalkChunks(fRoot, output);
}

// Each style and kind: the screen styles (decorators 10 and 11) for pages
// and lists, the print style (5) for both printed kinds.
TEST_F(GoldenForms, EveryStyleAndKindMatchesItsDump)
{
    struct Case {
        const char* name;
        int16_t kind, sample;
        int16_t decorator;   // 0: the sample's own
        uint16_t options;    // added to the sample's
    };
    const Case cases[] = {
        {"osx_page", 1, 864, 0, 0},   {"xp_page", 1, 864, 10, 0},
        {"osx_list", 2, 862, 0, 0},   {"xp_list", 2, 862, 10, kFG_BandPicture},
        {"print_page", 3, 866, 0, 0}, {"print_list", 4, 863, 0, 0},
    };
    const AFieldDescArray fields = {{0, 1}, {0, 2}, {0, 5}, {0, 6}, {0, 7}, {kCompanies, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> header;
        ASSERT_TRUE(wizard::GetBuiltInResource(wizard::SampleResourceType(c.kind), c.sample, header, nullptr));
        if (c.decorator != 0)
            ASSERT_TRUE(wizard::SetWord(header, 2, c.decorator));
        ASSERT_TRUE(wizard::SetWord(header, FGParamHeader::kFlags,
                                    int16_t(uint16_t(wizard::Word(header, FGParamHeader::kFlags)) | c.options)));
        // The sample is written as a user sample of the database, listed.
        ASSERT_TRUE(wizard::PutDatabaseResource(fDatabase, wizard::SampleResourceType(c.kind), 40, header));
        std::vector<uint8_t> list = {1, 0};
        std::vector<uint8_t> entry(36, 0);
        std::memcpy(entry.data(), &c.kind, 2);
        const int16_t id = -40;
        std::memcpy(entry.data() + 2, &id, 2);
        entry[4] = 1;
        entry[5] = 'S';
        list.insert(list.end(), entry.begin(), entry.end());
        ASSERT_TRUE(wizard::PutDatabaseResource(fDatabase, wizard::kTypeSampleList, 128, list));
        const int32_t form = CreateForm(kPeople, fields, c.kind, -40, VString(c.name));
        ASSERT_NE(form, 0);
        const std::vector<uint8_t> bytes = Resource(wizard::kTypeForm, form);
        CompareWithGolden(c.name, GoldenDump(bytes));
        ComparePreviewWithGolden(c.name, bytes);
        WalkChunks(fRoot, bytes);
    }
}
