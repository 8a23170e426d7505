// Loading a project form for run time with the forms it inherits merged
// in: the deepest base lies furthest behind, merged records carry their
// form's descriptor, and inheritance cycles of any length stop.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database/V8ZDatabase.h"
#include "database/VFormList.h"
#include "forms/model/VJSONFormLoader.h"
#include "forms/records/VFormInfo.h"
#include "forms/records/VFormRecords.h"
#include "platform/core/VFile.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

class FormInheritanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "ovak-inherit-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        fRoot = tmpl;
        fs::create_directories(fRoot / "Project");
        std::ofstream(fRoot / "Project/Base.8ZProject") << "{}";
        // Each form names its objects after itself: "<form>_<page>".
        Form("Child", R"("inheritedForm":"Mid")", 2);
        Form("Mid", R"("inheritedForm":"Deep")", 2);
        Form("Deep", "", 3);
        Form("Loop1", R"("inheritedForm":"Loop2")", 2);
        Form("Loop2", R"("inheritedForm":"Loop3")", 2);
        Form("Loop3", R"("inheritedForm":"Loop1")", 2);
        Form("Self", R"("inheritedForm":"Self")", 2);
        Form("Orphan", R"("inheritedForm":"Missing")", 2);
        Form("BaseWithEmptyPages", R"("inheritedForm":"Empty")", 2);
        Form("Empty", "", 0);
        fDatabase = AdoptRef(new V8ZDatabase);
        VFile project(VFilePath(VString((fRoot / "Project/Base.8ZProject").c_str())));
        ASSERT_TRUE(fDatabase->_Init_Project(&project));
    }
    void TearDown() override
    {
        fDatabase = nullptr;
        fs::remove_all(fRoot);
    }
    // A form of inPages pages, each with one rectangle.
    void Form(const std::string& inName, const std::string& inAttributes, int inPages)
    {
        std::string pages;
        for (int p = 0; p < inPages; ++p)
            pages += std::string(p > 0 ? "," : "") + R"({"objects":{")" + inName + "_" + std::to_string(p) +
                     R"(":{"type":"rectangle","left":0,"top":0,"width":10,"height":10}}})";
        const fs::path folder = fRoot / "Project/Sources/Forms" / inName;
        fs::create_directories(folder);
        std::ofstream(folder / "form.8ZForm")
            << "{" << inAttributes << (inAttributes.empty() ? "" : ",") << R"("pages":[)" << pages << "]}";
    }
    VRefPtr<VFormInfo> Info(const char* inName)
    {
        return AdoptRef(VJSONFormLoader::CreateFormInfo(fDatabase.Get(), nullptr, nullptr, VString(inName)));
    }
    // A page's records as "name" or "name<form>" for a record merged from
    // that form.
    static std::vector<std::string> Page(obj** inForm, size_t inPage)
    {
        std::vector<std::string> names;
        const VObjPage& page = ObjRecord<debut>(inForm)->pages.at(inPage);
        for (obj** r = page.first; r != nullptr; r = (*r)->next) {
            std::string name = (*r)->name.ToStdString();
            if ((*r)->inheritedFrom != nullptr) {
                VString from;
                (*r)->inheritedFrom->GetName(from);
                name += "<" + from.ToStdString() + ">";
            }
            names.push_back(name);
            if (r == page.last)
                break;
        }
        return names;
    }

    fs::path fRoot;
    VRefPtr<V8ZDatabase> fDatabase;
};

using Names = std::vector<std::string>;

}   // namespace

TEST_F(FormInheritanceTest, BasesAreMergedBehindThePageZeroRecords)
{
    VRefPtr<VFormInfo> child = Info("Child");
    ASSERT_TRUE(child);
    obj** form = child->LoadFormForRuntime(0, true);
    ASSERT_NE(form, nullptr);
    // Deep's pages 0 and 1 went into Mid first, then Mid's into Child.
    EXPECT_EQ(Page(form, 0), (Names{"Deep_0<Deep>", "Deep_1<Deep>", "Mid_0<Mid>", "Mid_1<Mid>", "Child_0"}));
    EXPECT_EQ(Page(form, 1), Names{"Child_1"});
    EXPECT_EQ((*ObjRecord<debut>(form)->pages[0].last)->name.ToStdString(), "Child_0");
    ClearForm(&form, true);

    // Without inheriting, the form's own records only.
    form = child->LoadFormForRuntime(0, false);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Page(form, 0), Names{"Child_0"});
    ClearForm(&form, false);
}

TEST_F(FormInheritanceTest, CyclesAndMissingBasesStop)
{
    struct Case {
        const char* form;
        Names page0;
    } cases[] = {
        // Loop3 inherits Loop1 again: the walk stops there.
        {"Loop1", {"Loop3_0<Loop3>", "Loop3_1<Loop3>", "Loop2_0<Loop2>", "Loop2_1<Loop2>", "Loop1_0"}},
        {"Loop2", {"Loop1_0<Loop1>", "Loop1_1<Loop1>", "Loop3_0<Loop3>", "Loop3_1<Loop3>", "Loop2_0"}},
        {"Self", {"Self_0"}},
        {"Orphan", {"Orphan_0"}},   // no such base form
        {"BaseWithEmptyPages", {"BaseWithEmptyPages_0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        VRefPtr<VFormInfo> info = Info(c.form);
        ASSERT_TRUE(info);
        obj** form = info->LoadFormForRuntime(0, true);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(Page(form, 0), c.page0);
        EXPECT_EQ(Page(form, 1), Names{std::string(c.form) + "_1"});
        ClearForm(&form, true);
    }

    // A base in a table the database does not have is not looked for.
    obj** form = newdebut(1);
    ASSERT_NE(form, nullptr);
    ObjRecord<debut>(form)->inheritedFormName = VString("Deep");
    ObjRecord<debut>(form)->inheritedFormTable = 7;
    std::vector<const VFormInfo*> seen;
    ChainBaseForm(fDatabase.Get(), form, nullptr, seen);
    EXPECT_EQ(ObjRecord<debut>(form)->pages[0].first, nullptr);
    EXPECT_TRUE(seen.empty());
    ObjRecord<debut>(form)->inheritedFormTable = 0;   // the project form of that name
    ChainBaseForm(fDatabase.Get(), form, nullptr, seen);
    EXPECT_EQ(Page(form, 0), (Names{"Deep_0<Deep>", "Deep_1<Deep>"}));
    ClearForm(&form, true);
}

TEST_F(FormInheritanceTest, DescriptorsOfOneFormAreTheSame)
{
    VRefPtr<VFormInfo> a = Info("Mid");
    VRefPtr<VFormInfo> b = Info("Mid");
    VRefPtr<VFormInfo> other = Info("Deep");
    ASSERT_TRUE(a && b && other);
    EXPECT_TRUE(a->IsSameForm(a.Get()));
    EXPECT_TRUE(a->IsSameForm(b.Get()));
    EXPECT_FALSE(a->IsSameForm(other.Get()));
    EXPECT_FALSE(a->IsSameForm(nullptr));
    EXPECT_FALSE(a->IsBinaryForm());
    // Binary descriptors: one list and one form ID; never the same as a
    // project one.
    VFormList list, otherList;
    rform record{};
    record.formID = 1;
    VRefPtr<VFormInfo> binary = AdoptRef(new VFormInfo(&list, nullptr, record, nullptr));
    VRefPtr<VFormInfo> again = AdoptRef(new VFormInfo(&list, nullptr, record, nullptr));
    VRefPtr<VFormInfo> elsewhere = AdoptRef(new VFormInfo(&otherList, nullptr, record, nullptr));
    record.formID = 2;
    VRefPtr<VFormInfo> second = AdoptRef(new VFormInfo(&list, nullptr, record, nullptr));
    EXPECT_TRUE(binary->IsBinaryForm());
    EXPECT_TRUE(binary->IsSameForm(again.Get()));
    EXPECT_FALSE(binary->IsSameForm(elsewhere.Get()));
    EXPECT_FALSE(binary->IsSameForm(second.Get()));
    EXPECT_FALSE(a->IsSameForm(binary.Get()));
    EXPECT_FALSE(binary->IsSameForm(a.Get()));
}
