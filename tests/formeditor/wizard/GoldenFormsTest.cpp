// The generated default forms of the fixture's People table, and the page
// and list forms of each style, compared object by object with golden text
// dumps (names, kinds, rectangles, resizing modes, actions and variables),
// and walked by the separate chunk reader. Text is measured with the
// bundled font, so the rectangles are the same on every machine. Run with
// OVAK_UPDATE_GOLDEN=1 to write the dumps again after a deliberate change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "database/VFormList.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/wizard/ADefaultForms.h"
#include "formeditor/wizard/AWizardResources.h"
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

void CompareWithGolden(const std::string& inName, const std::string& inDump)
{
    const std::string path = std::string(OVAK_TEST_DATA_DIR) + "/" + inName + ".txt";
    const char* update = std::getenv("OVAK_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        std::ofstream(path) << inDump;
        return;
    }
    std::ifstream in(path);
    ASSERT_TRUE(in) << "no golden dump " << path;
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(inDump, golden.str()) << inName;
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
    };
    const Case cases[] = {
        {"osx_page", 1, 864, 0}, {"xp_page", 1, 864, 10},   {"osx_list", 2, 862, 0},
        {"xp_list", 2, 862, 10}, {"print_page", 3, 866, 0}, {"print_list", 4, 863, 0},
    };
    const AFieldDescArray fields = {{0, 1}, {0, 2}, {0, 5}, {0, 6}, {0, 7}, {kCompanies, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> header;
        ASSERT_TRUE(wizard::GetBuiltInResource(wizard::SampleResourceType(c.kind), c.sample, header, nullptr));
        if (c.decorator != 0)
            ASSERT_TRUE(wizard::SetWord(header, 2, c.decorator));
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
        WalkChunks(fRoot, bytes);
    }
}
