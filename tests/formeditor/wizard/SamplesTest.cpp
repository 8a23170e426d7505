// Samples and the catalogue: built-in samples listed before the database's
// user samples, user samples whose resource or list entry is missing
// cleaned away (with their own style set), damaged lists and headers
// refused, screen sizes, field styles by rule and field facts, and the
// buttons a sample keeps after the configuration's filter.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "database/VDB8ZTableProxy.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/wizard/detail/AButtonFamily.h"
#include "formeditor/wizard/detail/AFieldGroup.h"
#include "formeditor/wizard/detail/AFormSample.h"
#include "formeditor/wizard/detail/AWizardResources.h"
#include "formeditor/wizard/AWizardSupport.h"
#include "tests/formeditor/wizard/WizardFixture.h"

using namespace ovak;
using namespace wizard_test;

namespace {

void SampleWord(std::vector<uint8_t>& ioBlock, int16_t inValue)
{
    const size_t at = ioBlock.size();
    ioBlock.resize(at + 2);
    std::memcpy(ioBlock.data() + at, &inValue, 2);
}

// A style set of the given style numbers.
std::vector<uint8_t> StyleSet(std::initializer_list<int16_t> inNumbers)
{
    std::vector<uint8_t> block;
    SampleWord(block, 1);
    SampleWord(block, 0);
    SampleWord(block, int16_t(inNumbers.size()));
    for (int16_t n : inNumbers) {
        for (int16_t word : {n, int16_t(-1), int16_t(1), int16_t(0), int16_t(12), int16_t(0), int16_t(0), int16_t(0),
                             int16_t(1000), int16_t(1001)})
            SampleWord(block, word);
        block.push_back(0);
        block.push_back(0);
    }
    return block;
}

// A page-screen sample header naming a style set, with one OK button.
std::vector<uint8_t> PageSample(int16_t inStyleSet, uint16_t inFlags)
{
    std::vector<uint8_t> block;
    for (int16_t word : {int16_t(0), int16_t(11), inStyleSet, int16_t(inFlags), int16_t(0), int16_t(0), int16_t(300),
                         int16_t(200), int16_t(0), int16_t(852), int16_t(7), int16_t(1), int16_t(2), int16_t(0)})
        SampleWord(block, word);
    block.resize(block.size() + 64, 0);
    return block;
}

std::vector<uint8_t> SampleList(std::initializer_list<std::pair<int16_t, int16_t>> inEntries)
{
    std::vector<uint8_t> block;
    SampleWord(block, int16_t(inEntries.size()));
    for (const auto& [kind, id] : inEntries) {
        SampleWord(block, kind);
        SampleWord(block, id);
        std::vector<uint8_t> name(32, 0);
        name[0] = 4;
        std::memcpy(name.data() + 1, "Mine", 4);
        block.insert(block.end(), name.begin(), name.end());
    }
    return block;
}

class Samples : public WizardDatabase {
protected:
    void Put(uint32_t inType, int32_t inID, const std::vector<uint8_t>& inBlock)
    {
        ASSERT_TRUE(wizard::PutDatabaseResource(fDatabase, inType, inID, inBlock));
    }
};

}   // namespace

TEST_F(Samples, BuiltInSamplesComeBeforeTheDatabasesOwn)
{
    Put(wizard::SampleResourceType(1), 5, PageSample(-5, 0x8000));
    Put(wizard::kTypeStyleSet, 5, StyleSet({1, 2, 27, 28}));
    Put(wizard::kTypeSampleList, 128, SampleList({{2, -9}, {1, -5}}));
    AFGSampleManager* catalogue = AFGSampleManager::Get();
    ASSERT_NE(catalogue, nullptr);
    int16_t id = 0;
    VString name;
    ASSERT_TRUE(catalogue->aGetSampleInfo(1, 1, id, name));
    EXPECT_EQ(id, 864);
    ASSERT_TRUE(catalogue->aGetSampleInfo(1, 2, id, name));
    EXPECT_EQ(id, -5);
    EXPECT_EQ(name.ToStdString(), "Mine");
    EXPECT_FALSE(catalogue->aGetSampleInfo(1, 3, id, name));
    EXPECT_FALSE(catalogue->aGetSampleInfo(7, 1, id, name)) << "no such kind";
    EXPECT_FALSE(catalogue->aGetSampleInfo(1, 0, id, name));

    // Loading writes the sample's own ID into the header.
    VIFFLayoutContent document;
    AFieldGroupArray groups;
    std::unique_ptr<AFormSample> builtIn =
        AFormSample::aLoadSample(1, 864, Table(kPeople), &groups, &document, VString());
    ASSERT_TRUE(builtIn);
    EXPECT_NE(dynamic_cast<AFormSamplePageScreen*>(builtIn.get()), nullptr);
    EXPECT_EQ(wizard::Word(builtIn->GetHeader(), FGParamHeader::kOwnID), 864);
    EXPECT_TRUE(builtIn->IsBuiltIn());
    std::unique_ptr<AFormSample> mine = AFormSample::aLoadSample(1, -5, Table(kPeople), &groups, &document, VString());
    ASSERT_TRUE(mine);
    EXPECT_FALSE(mine->IsBuiltIn());
    EXPECT_EQ(mine->GetStyleSet()->GetID(), -5);
}

TEST_F(Samples, UserSamplesWithoutResourceOrEntryAreCleanedAway)
{
    // -9 is listed without a resource; -6 has a resource and its own style
    // set but no list entry.
    Put(wizard::SampleResourceType(1), 6, PageSample(-6, 0));
    Put(wizard::kTypeStyleSet, 6, StyleSet({1, 2}));
    Put(wizard::kTypeSampleList, 128, SampleList({{2, -9}, {1, -5}}));
    VIFFLayoutContent document;
    EXPECT_FALSE(AFormSample::aLoadSample(2, -9, Table(kPeople), nullptr, &document, VString()));
    std::vector<uint8_t> list;
    ASSERT_TRUE(AFGSampleManager::xLoadList(list));
    bool valid = false;
    std::vector<AFGSampleManager::ListEntry> entries = AFGSampleManager::ParseList(list, valid);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].id, -5);
    EXPECT_EQ(list.size(), 2u + AFGSampleManager::kListEntrySize);

    EXPECT_FALSE(AFormSample::aLoadSample(1, -6, Table(kPeople), nullptr, &document, VString()));
    EXPECT_TRUE(Resource(wizard::SampleResourceType(1), 6).empty());
    EXPECT_TRUE(Resource(wizard::kTypeStyleSet, 6).empty()) << "its own style set went with it";
}

TEST_F(Samples, DamagedListsAndHeadersAreRefused)
{
    std::vector<uint8_t> list = SampleList({{1, -5}});
    list[1] = list[0] = 0x7F;   // a count far beyond the block
    Put(wizard::kTypeSampleList, 128, list);
    std::vector<uint8_t> read;
    EXPECT_FALSE(AFGSampleManager::xLoadList(read));
    int16_t id = 0;
    VString name;
    EXPECT_FALSE(AFGSampleManager::Get()->aGetSampleInfo(1, 2, id, name));

    // A header whose button count passes its end.
    std::vector<uint8_t> header = PageSample(1, 0);
    wizard::SetWord(header, 22, 40);
    VIFFLayoutContent document;
    EXPECT_FALSE(AFormSample::FromBlock(1, header, false, Table(kPeople), nullptr, &document, VString()));
    header.resize(12);
    EXPECT_FALSE(AFormSample::FromBlock(3, header, false, Table(kPeople), nullptr, &document, VString()))
        << "a print header without its print record";
    EXPECT_FALSE(AFormSample::FromBlock(1, PageSample(99, 0), false, Table(kPeople), nullptr, &document, VString()))
        << "a style set that does not load";
}

TEST_F(Samples, ScreenSizesOfTheConfiguration)
{
    const AFGSampleManager* catalogue = AFGSampleManager::Get();
    int16_t height = 0, width = 0;
    catalogue->aGetSizeFromScreenIndex(0, height, width);
    EXPECT_EQ(width, 620);
    EXPECT_EQ(height, 480 - 42);
    catalogue->aGetSizeFromScreenIndex(3, height, width);
    EXPECT_EQ(width, 1004);
    EXPECT_EQ(height, 768 - 42);
    EXPECT_EQ(catalogue->aGetScreenIndexFromSize(height, width), 3);
    EXPECT_EQ(catalogue->aGetScreenIndexFromSize(0, 780), 2) << "height 0 matches any";
    EXPECT_EQ(catalogue->aGetScreenIndexFromSize(0, 123), 0);
    EXPECT_EQ(catalogue->aGetScreenNames().size(), 4u);
    int16_t w = 0, h = 30;
    AFGSampleManager::aValidateScreenSize(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 30) << "sizes of 0 or below are left alone";
    w = 40;
    h = 60;
    AFGSampleManager::aValidateScreenSize(w, h);
    EXPECT_EQ(w, 50);
    EXPECT_EQ(h, 50);
}

// Rule A on a set that holds only 1, 2, 27 and 28: a mandatory boolean
// takes 27 (35 missing); a plain field the base style; fields of a related
// table are not enterable unless the sample says so.
TEST_F(Samples, FieldStylesAndFieldFacts)
{
    Put(wizard::kTypeStyleSet, 5, StyleSet({1, 2, 27, 28}));
    VIFFLayoutContent document;
    AFieldGroupArray groups;
    AFieldGroup* group = groups.Add(std::make_unique<AFieldGroup>(Table(kPeople)));
    group->AddFileField(0, 6);            // Active: boolean, mandatory
    group->AddFileField(0, 7);            // Score
    group->AddFileField(kCompanies, 2);   // a related field
    std::unique_ptr<AFormSample> sample =
        AFormSample::FromBlock(1, PageSample(-5, 0x8000), false, Table(kPeople), &groups, &document, VString());
    ASSERT_TRUE(sample);
    int16_t fieldStyle = 0, labelStyle = 0;
    sample->aGetFieldStyle(0, 6, fieldStyle, labelStyle);
    EXPECT_EQ(fieldStyle, 27);
    EXPECT_EQ(labelStyle, 28);
    sample->aGetFieldStyle(0, 7, fieldStyle, labelStyle);
    EXPECT_EQ(fieldStyle, 1);
    int16_t field = 0;
    bool related = false, enterable = true;
    EXPECT_EQ(sample->aGetField(0, 2, field, related, enterable), kCompanies);
    EXPECT_TRUE(related);
    EXPECT_FALSE(enterable);
    sample->SetFlags(0x8000 | kFG_EnterableRelated);
    (void)sample->aGetField(0, 2, field, related, enterable);
    EXPECT_TRUE(enterable);
    (void)sample->aGetField(0, 0, field, related, enterable);
    EXPECT_FALSE(related);
    EXPECT_TRUE(enterable);
    EXPECT_EQ(sample->aGetFormTitle(255).ToStdString(), "People");
    sample->SetFlags(kFG_DynamicNames);
    EXPECT_EQ(sample->aGetFormTitle(255).ToStdString(), "<?[1]>");
    EXPECT_EQ(sample->aGetFormTitle(3).ToStdString(), "<?[");
    // The sample's buttons: only OK, applicable to page forms with a table.
    AButtonFamily* family = nullptr;
    FGButtonsDesc* desc = nullptr;
    ASSERT_TRUE(sample->aGetButtons(&family, &desc));
    ASSERT_EQ(desc->buttons.size(), 1u);
    EXPECT_EQ(desc->buttons[0].action, 2);
    EXPECT_EQ(family->GetNumber(), 852);
}

// Linking fields: a related field reached through People's Company gives
// that field once however many of its fields the groups hold; pairs of
// field 0 or past the table's fields are ignored.
TEST_F(Samples, LinkedFieldsAreFoundOnceInFieldOrder)
{
    AFieldGroupArray groups;
    AFieldGroup* first = groups.Add(std::make_unique<AFieldGroup>(Table(kPeople)));
    first->AddFileField(kCompanies, 1);
    first->AddFileField(kCompanies, 0);
    first->AddFileField(kCompanies, 9);
    AFieldGroup* second = groups.Add(std::make_unique<AFieldGroup>(Table(kPeople), VString("Employer")));
    second->AddFileField(kCompanies, 2);
    second->AddFileField(0, 2);
    VWordArray linked;
    groups.aGetLinkedFields(Table(kPeople), linked);
    EXPECT_EQ(static_cast<const std::vector<int16_t>&>(linked), std::vector<int16_t>{10});
    std::vector<int16_t> visited;
    EXPECT_EQ(AFieldGroup::xFindLink(Table(kCompanies), kPeople, true, visited), -1)
        << "no relation starts in Companies";
    EXPECT_EQ(AFieldGroup::xFindLink(Table(kPeople), kBlobs, true, visited), -1);
    VRectArray rects;
    rects.push_back(Rect{20, 0, 30, 10});
    rects.push_back(Rect{10, 60, 30, 70});
    rects.push_back(Rect{10, 50, 30, 60});
    rects.Sort();
    EXPECT_EQ(rects[0].left, 50);
    EXPECT_EQ(rects[1].left, 60);
    EXPECT_EQ(rects[2].top, 20);
}
