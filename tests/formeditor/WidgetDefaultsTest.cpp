// The widgets' defaults read from the application's resources: the entries
// of the bundle's file, the errors of a missing folder, a missing file and a
// file that is no JSON object (reported at each lookup, the slots then on
// their init values), and the instance's count; the templates new objects
// start from.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "project/V8ZProductFolders.h"
#include "formeditor/VJsonWidgetDefaults.h"
#include "formeditor/detail/VLayoutDocumentProps.h"
#include "platform/core/VError.h"
#include "platform/core/VJSONWriter.h"
#include "tests/formeditor/support/TestWidgets.h"
#include "tests/formeditor/support/WidgetDefaultsBundle.h"

using namespace ovak;
using namespace testwidgets;

namespace {

namespace fs = std::filesystem;

// While it lives the application runs from another bundle with a fresh
// instance of the defaults; the tests' own bundle and instance come back
// afterwards.
class DefaultsElsewhere {
public:
    // inResources: the content of "DefaultJsonForm.json", none when null;
    // inWithBundle false: an executable whose folders have no parent.
    DefaultsElsewhere(const char* inResources, bool inWithBundle = true)
    {
        VJsonWidgetDefaultForm* form = VJsonWidgetDefaultForm::Get();
        fHeld = form != nullptr ? form->GetRefCount() : 0;
        for (int32_t i = 0; i < fHeld; ++i)
            VJsonWidgetDefaultForm::DeInit();
        EXPECT_EQ(VJsonWidgetDefaultForm::Get(), nullptr);
        std::string pattern = (fs::temp_directory_path() / "otherbundleXXXXXX").string();
        EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
        fRoot = pattern;
        fs::create_directories(fRoot / "bin");
        fs::create_directories(fRoot / "Resources");
        if (inResources != nullptr) {
            std::ofstream out(fRoot / "Resources" / "DefaultJsonForm.json", std::ios::binary);
            out << inResources;
        }
        const std::string exe = inWithBundle ? (fRoot / "bin" / "app").string() : std::string("/app");
        SetExecutablePathForTesting(VFilePath(VString(exe.c_str())));
        VErrorContext::Current().Clear();
    }
    ~DefaultsElsewhere()
    {
        while (VJsonWidgetDefaultForm::Get() != nullptr)
            VJsonWidgetDefaultForm::DeInit();
        SetExecutablePathForTesting(VFilePath(VString(DefaultsBundleExecutable().c_str())));
        for (int32_t i = 0; i < fHeld; ++i)
            VJsonWidgetDefaultForm::Init(false);
        VErrorContext::Current().Clear();
        std::error_code ec;
        fs::remove_all(fRoot, ec);
    }

private:
    int32_t fHeld = 0;
    fs::path fRoot;
};

// How many errors of that code the task's stack holds.
size_t DefaultsErrors(int inNumber)
{
    size_t count = 0;
    VErrorContext& errors = VErrorContext::Current();
    for (size_t i = 1; i <= errors.GetCount(); ++i)
        if (errors.GetNth(i)->GetError() == MakeError(kCOMPONENT_TOOLBOX, inNumber))
            ++count;
    return count;
}

}   // namespace

TEST(WidgetDefaults, TheBundlesFileGivesEveryTypeAndTheForm)
{
    VJsonWidgetDefaultForm* form = VJsonWidgetDefaultForm::Get();
    ASSERT_NE(form, nullptr);
    const VJSONObject* button = form->GetWidget(VString("button"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetProperty(VString("width")).GetNumber(), 80);
    RegisterTestWidgets();
    VJsonLayoutObject* object = nullptr;
    ASSERT_TRUE(VJsonLayoutObject::CreateFromJSON(VString("B"), VJSONValue(Parse(R"({"type":"button"})").Get()),
                                                  nullptr, object));
    EXPECT_EQ(object->GetWidth(), 80);
    delete object;
    // One entry per type the forms know, and the form's own.
    for (const char* type :
         {"rectangle",    "oval",          "line",       "picture",  "text",     "groupBox", "subform", "input",
          "button",       "pictureButton", "buttonGrid", "checkbox", "radio",    "list",     "combo",   "dropdown",
          "picturePopup", "tab",           "progress",   "ruler",    "splitter", "listbox",  "webArea", "write",
          "view",         "stepper",       "spinner",    "plugin",   "form"})
        EXPECT_NE(form->GetWidget(VString(type)), nullptr) << type;
    // The entry of an object's "type"; none for a type that is no text, for
    // no object, and for a type without entry.
    EXPECT_EQ(form->GetWidget(Parse(R"({"type":"button"})").Get()), button);
    EXPECT_EQ(form->GetWidget(Parse(R"({"type":7})").Get()), nullptr);
    EXPECT_EQ(form->GetWidget(static_cast<const VJSONObject*>(nullptr)), nullptr);
    EXPECT_EQ(form->GetWidget(VString("Button")), nullptr);

    // A new form's slots read the "form" entry: none is in error, and the
    // window sizes are variable.
    VLayoutDocumentProps props;
    props.SetLoadedSettings(Parse("{}").Get());
    props.Load();
    for (const VJSONLayoutProp* slot : props.GetSlots())
        EXPECT_EQ(slot->GetError(), 0) << (slot->GetKey() != nullptr ? slot->GetKey()->ToStdString() : std::string());
    EXPECT_EQ(props.Get_WindowSizingX(), VLayoutDocumentProps::e_variable);
    EXPECT_EQ(props.Get_WindowSizingY(), VLayoutDocumentProps::e_variable);
}

TEST(WidgetDefaults, WhatIsMissingIsReportedAtEachLookup)
{
    struct Case {
        const char* name;
        const char* file;
        bool bundle;
        int error;
    };
    const Case cases[] = {
        {"no resources folder", nullptr, false, 650},
        {"no file", nullptr, true, 600},
        {"an array", "[{\"button\":{}}]", true, 905},
        {"not JSON", "{\"button\":", true, 905},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DefaultsElsewhere elsewhere(c.file, c.bundle);
        VJsonWidgetDefaultForm::Init(false);
        VJsonWidgetDefaultForm* form = VJsonWidgetDefaultForm::Get();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(DefaultsErrors(c.error), 0u);   // not read before the first lookup
        EXPECT_EQ(form->GetWidget(VString("button")), nullptr);
        EXPECT_EQ(DefaultsErrors(c.error), 1u);
        EXPECT_EQ(form->GetWidget(VString("form")), nullptr);
        EXPECT_EQ(DefaultsErrors(c.error), 2u);
        const size_t lookups = VErrorContext::Current().GetDepth();

        // Without defaults the form's slots keep their init values.
        VLayoutDocumentProps props;
        props.SetLoadedSettings(Parse("{}").Get());
        props.Load();
        EXPECT_EQ(props.Get_WindowSizingX(), VLayoutDocumentProps::e_fixed);
        // An object has only its own JSON.
        RegisterTestWidgets();
        VJsonLayoutObject* object = nullptr;
        ASSERT_TRUE(VJsonLayoutObject::CreateFromJSON(VString("B"), VJSONValue(Parse(R"({"type":"button"})").Get()),
                                                      nullptr, object));
        EXPECT_EQ(object->GetAccessor().GetDefaults(), nullptr);
        EXPECT_NE(object->GetWidth(), 80);   // the bundle's default
        delete object;
        // The form and the object, made all the same, reported nothing:
        // the stack holds the two lookups' errors only, and a method that
        // made them would see no failure.
        EXPECT_EQ(DefaultsErrors(c.error), 2u);
        EXPECT_EQ(VErrorContext::Current().GetDepth(), lookups);
        VErrorContext::Current().Clear();
    }
}

TEST(WidgetDefaults, TheInstanceLivesWhileItIsHeld)
{
    DefaultsElsewhere elsewhere("{\"button\":{\"width\":5}}");
    EXPECT_EQ(VJsonWidgetDefaultForm::GetDefaults(VString("button")), nullptr);
    VJsonWidgetDefaultForm::Init(false);
    VJsonWidgetDefaultForm::Init(true);   // read now
    VJsonWidgetDefaultForm* form = VJsonWidgetDefaultForm::Get();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(VJsonWidgetDefaultForm::GetDefaults(VString("button"))->GetProperty(VString("width")).GetNumber(), 5);
    VJsonWidgetDefaultForm::DeInit();
    EXPECT_EQ(VJsonWidgetDefaultForm::Get(), form);
    VJsonWidgetDefaultForm::DeInit();
    EXPECT_EQ(VJsonWidgetDefaultForm::Get(), nullptr);
    EXPECT_EQ(VJsonWidgetDefaultForm::GetDefaults(VString("button")), nullptr);
}

namespace {

// The templates of another bundle while it lives: "templateJsonFormObjects.json"
// holds inTemplates (no file for null); the tests' own come back afterwards.
class TemplatesElsewhere {
public:
    explicit TemplatesElsewhere(const char* inTemplates)
    {
        std::string pattern = (fs::temp_directory_path() / "templatesXXXXXX").string();
        EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
        fRoot = pattern;
        fs::create_directories(fRoot / "bin");
        fs::create_directories(fRoot / "Resources");
        if (inTemplates != nullptr) {
            std::ofstream out(fRoot / "Resources" / VJsonWidgetTemplateMgr::kFileName, std::ios::binary);
            out << inTemplates;
        }
        SetExecutablePathForTesting(VFilePath(VString((fRoot / "bin" / "app").string().c_str())));
        VJsonWidgetTemplateMgr::sInstance.Reset();
    }
    ~TemplatesElsewhere()
    {
        SetExecutablePathForTesting(VFilePath(VString(DefaultsBundleExecutable().c_str())));
        VJsonWidgetTemplateMgr::sInstance.Reset();
        std::error_code ec;
        fs::remove_all(fRoot, ec);
    }
    void Write(const char* inTemplates)
    {
        std::ofstream out(fRoot / "Resources" / VJsonWidgetTemplateMgr::kFileName, std::ios::binary);
        out << inTemplates;
    }

private:
    fs::path fRoot;
};

std::string TemplateText(const VJSONObject* inObject)
{
    if (inObject == nullptr)
        return "none";
    VString text;
    EXPECT_EQ(VJSONWriter().StringifyValue(VJSONValue(const_cast<VJSONObject*>(inObject)), text), VE_OK);
    return text.ToStdString();
}

}   // namespace

// New objects start from the bundle's templates: each request a copy of its
// own, the list box column made from the list box's first column.
TEST(WidgetTemplates, EachRequestIsACopyAndTheColumnComesFromTheListBox)
{
    VJsonWidgetTemplateMgr::sInstance.Reset();
    VRefPtr<VJSONObject> first = AdoptRef(VJsonWidgetTemplateMgr::sInstance.GetWidget(VString("button")));
    VRefPtr<VJSONObject> second = AdoptRef(VJsonWidgetTemplateMgr::sInstance.GetWidget(VString("button")));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.Get(), second.Get());
    ASSERT_TRUE(first->SetPropertyAsString(VString("text"), VString("Changed")));
    EXPECT_EQ(TemplateText(second.Get()), R"({"text":"Button","events":["onClick"]})");
    VRefPtr<VJSONObject> third = AdoptRef(VJsonWidgetTemplateMgr::sInstance.GetWidget(VString("button")));
    EXPECT_EQ(TemplateText(third.Get()), R"({"text":"Button","events":["onClick"]})");

    VRefPtr<VJSONObject> listbox = AdoptRef(VJsonWidgetTemplateMgr::sInstance.GetWidget(VString("listbox")));
    VRefPtr<VJSONObject> column = AdoptRef(VJsonWidgetTemplateMgr::sInstance.GetWidget(VString("listboxColumn")));
    ASSERT_TRUE(listbox && column);
    const VJSONArray* columns = listbox->GetProperty(VString("columns")).GetArray();
    ASSERT_NE(columns, nullptr);
    ASSERT_EQ(columns->GetCount(), 1u);
    EXPECT_EQ(TemplateText(column.Get()), TemplateText(columns->GetAt(0).GetObject()));
    EXPECT_EQ(VJsonWidgetTemplateMgr::sInstance.GetWidget(VString("nothingKnown")), nullptr);
    // Every type of the forms has its template.
    for (const char* type : {"input", "subform", "write", "list", "dropdown", "picture", "splitter"}) {
        VRefPtr<VJSONObject> made = AdoptRef(VJsonWidgetTemplateMgr::sInstance.GetWidget(VString(type)));
        EXPECT_TRUE(made) << type;
    }
    // A new object's JSON is its template with its type.
    VRefPtr<VJSONObject> input = AdoptRef(VJsonWidgetTemplateMgr::NewWidgetJSON(VString("input")));
    EXPECT_EQ(TemplateText(input.Get()), R"({"events":["onDataChange"],"type":"input"})");
    EXPECT_EQ(VJsonWidgetTemplateMgr::NewWidgetJSON(VString("nothingKnown")), nullptr);
}

TEST(WidgetTemplates, AMissingOrWrongFileGivesNoTemplatesUntilItIsRight)
{
    const struct {
        const char* name;
        const char* file;
    } rows[] = {{"no file", nullptr}, {"an array", R"([{"button":{}}])"}, {"not JSON", R"({"button":)"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TemplatesElsewhere elsewhere(row.file);
        EXPECT_EQ(VJsonWidgetTemplateMgr::sInstance.GetWidget(VString("button")), nullptr);
        // A new object still gets its type.
        VRefPtr<VJSONObject> made = AdoptRef(VJsonWidgetTemplateMgr::NewWidgetJSON(VString("button")));
        EXPECT_EQ(TemplateText(made.Get()), R"({"type":"button"})");
        // Put right, the file is read at the next request.
        elsewhere.Write(R"({"button":{"text":"B"},"listbox":{"columns":[5]}})");
        VRefPtr<VJSONObject> read = AdoptRef(VJsonWidgetTemplateMgr::sInstance.GetWidget(VString("button")));
        EXPECT_EQ(TemplateText(read.Get()), R"({"text":"B"})");
        // A first column that is no object makes no column template.
        EXPECT_EQ(VJsonWidgetTemplateMgr::sInstance.GetWidget(VString("listboxColumn")), nullptr);
    }
}
