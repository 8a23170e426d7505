// The list controls of a loaded form: the class each JSON definition
// makes, the lists they take from the form, the title each draws (logged
// by the recording context), and the pop-up menu's selection, which
// follows its list and its value.
#include <gtest/gtest.h>

#include <string>

#include "InterpreterHarness.h"
#include "forms/model/VJSONForm.h"
#include "forms/objects/detail/VFormObject_ListControls.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/objects/framed/VFormGeometry.h"
#include "forms/objects/framed/VTreeTools.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/core/VJSONImporter.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "values/EntryAttributes8Z.h"
#include "values/datasources/VDataSourceProxy.h"
#include "values/datasources/VDataSources.h"

using namespace ovak;

namespace {

const char* kListControlsForm = R"({"width":400,"height":300,"pages":[{"objects":{
 "dd":{"type":"dropdown","dataSource":"aFruit","left":0,"top":0,"width":120,"height":22},
 "byRef":{"type":"dropdown","dataSource":"vRef","dataSourceTypeHint":"number","saveAs":"reference",
          "left":0,"top":30,"width":120,"height":22,"choiceList":["North","South","East"]},
 "byText":{"type":"dropdown","dataSource":"vText","dataSourceTypeHint":"text","saveAs":"value",
           "left":0,"top":60,"width":120,"height":22,"choiceList":["North","South","East"]},
 "pm":{"type":"dropdown","dataSource":"vMenu","left":200,"top":0,"width":120,"height":22,
       "choiceList":[{"value":"Fruit","children":["Apple","Pear"]},"Bread"]},
 "size":{"type":"dropdown","dataSource":"aSize","left":0,"top":100,"width":120,"height":22,"action":"fontSize"},
 "cb":{"type":"combo","dataSource":"aCombo","left":200,"top":60,"width":120,"height":22,"automaticInsertion":true},
 "real":{"type":"combo","dataSource":"aReal","left":200,"top":100,"width":120,"height":22}
}}]})";

std::string Texts(const VRecordingGraphicContext& inContext)
{
    std::string texts;
    for (const std::string& line : inContext.GetLines())
        if (line.find("text") != std::string::npos)
            texts += line + "\n";
    return texts;
}

class ListControls : public ::testing::Test {
protected:
    static void SetUpTestSuite() { (void)VI_Manager::Init(); }
    void SetUp() override
    {
        VScriptedAnswers::Get().Reset();
        ASSERT_EQ(fHarness.Run(
                      "Declare text array(aFruit;3)\naFruit{1}:=\"apple\"\naFruit{2}:=\"banana\"\n"
                      "aFruit{3}:=\"cherry\"\naFruit:=2\nDeclare text array(aSize;0)\nvRef:=0\nvText:=\"\"\nvMenu:=0\n"
                      "Declare text array(aCombo;2)\naCombo{0}:=\"typed\"\naCombo{1}:=\"x\"\n"
                      "aCombo{2}:=\"y\"\naCombo:=2\nDeclare real array(aReal;2)\naReal{1}:=1.5\naReal{2}:=2.5"),
                  0);
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(kListControlsForm), definition), VE_OK);
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Lists"), nullptr, definition.GetObject()));
        ASSERT_TRUE(fContext.LoadForm(fForm.Get()));
    }
    void TearDown() override { VScriptedAnswers::Get().Reset(); }
    template <class T>
    T& Object(const char* inName)
    {
        auto* object = dynamic_cast<T*>(fContext.FindObjectByName(VString(inName)));
        EXPECT_NE(object, nullptr) << inName;
        return *object;
    }
    template <class T>
    std::string DrawnTexts(const char* inName)
    {
        VRecordingGraphicContext gc;
        Object<T>(inName).DoPaint(&gc, false);
        return Texts(gc);
    }

    interp_test::Harness fHarness;
    VRefPtr<VJSONForm> fForm;
    VFormContext_runtime fContext{nullptr, nullptr, &fHarness.Context()};
};

TEST_F(ListControls, EachDrawsTheTextOfItsValue)
{
    EXPECT_NE(DrawnTexts<VFormObject_DropDown>("dd").find("banana"), std::string::npos)
        << DrawnTexts<VFormObject_DropDown>("dd");
    EXPECT_NE(DrawnTexts<VFormObject_ComboBox>("cb").find("typed"), std::string::npos)
        << DrawnTexts<VFormObject_ComboBox>("cb");
    // The pop-up menu shows its selected item, none at first.
    auto& menu = Object<VFormObject_PopUpMenu>("pm");
    EXPECT_EQ(DrawnTexts<VFormObject_PopUpMenu>("pm").find("Pear"), std::string::npos);
    VTree* list = menu.GetList();
    ASSERT_NE(list, nullptr);   // the form's list, named by the value
    EXPECT_TRUE(menu.SetPopUpMenuSelectedItem(VTreeTools::ND_GetItemByPosition(list, 3, false), 3));
    EXPECT_FALSE(menu.SetPopUpMenuSelectedItem(VTreeTools::ND_GetItemByPosition(list, 3, false), 3));
    EXPECT_NE(DrawnTexts<VFormObject_PopUpMenu>("pm").find("Pear"), std::string::npos)
        << DrawnTexts<VFormObject_PopUpMenu>("pm");
}

// A drop-down list with a standard action and no values of its own offers
// the action's values: its array gets their titles, each entry the action
// that sets its value.
TEST_F(ListControls, ADropDownListWithoutValuesOffersItsActionsValues)
{
    auto& size = Object<VFormObject_DropDown>("size");
    ASSERT_EQ(fHarness.Run("vN:=Array length(aSize)\nvT:=aSize{5}\nvF:=aFruit{2}"), 0);
    EXPECT_EQ(fHarness.Real("vN"), 18);
    EXPECT_EQ(fHarness.Text("vT"), "12");
    VTree* choices = (*size.GetActiveRecord()->entryAttributes)->choiceTree;
    ASSERT_NE(choices, nullptr);
    ASSERT_EQ(choices->GetChildCount(), 18u);
    VString action;
    ASSERT_TRUE(
        choices->GetChildAt(4)->GetCustomData()->GetString(VValueBag::StKey("8Z_standard_action_name"), action));
    EXPECT_EQ(action.ToStdString(), "fontSize?value=12pt");
    EXPECT_EQ(fHarness.Text("vF"), "banana");   // a list with its own values keeps them
    // The list is marked as the one made for the action.
    VString name;
    ASSERT_NE(choices->GetListCustomData(), nullptr);
    ASSERT_TRUE(choices->GetListCustomData()->GetString(VValueBag::StKey("name"), name));
    EXPECT_EQ(name.ToStdString(), "__8Z_StandardAction_Tree_Internal_Name__");
}

// A hierarchical pop-up menu with a standard action and no list shows the
// action's values as its list, named by its value, each item holding the
// action that sets its value.
TEST_F(ListControls, APopUpMenuWithoutAListOffersItsActionsValues)
{
    ASSERT_EQ(fHarness.Run("vSizes:=0"), 0);
    VJSONValue definition;
    ASSERT_EQ(VJSONImporter::ParseString(VString(R"({"width":200,"height":100,"pages":[{"objects":{
 "sizes":{"type":"dropdown","dataSource":"vSizes","dataSourceTypeHint":"integer","action":"fontSize",
          "left":0,"top":0,"width":120,"height":22}}}]})"),
                                         definition),
              VE_OK);
    VRefPtr<VJSONForm> form =
        AdoptRef(new VJSONForm(nullptr, nullptr, VString("Sizes"), nullptr, definition.GetObject()));
    VFormContext_runtime context{nullptr, nullptr, &fHarness.Context()};
    ASSERT_TRUE(context.LoadForm(form.Get()));
    auto* menu = dynamic_cast<VFormObject_PopUpMenu*>(context.FindObjectByName(VString("sizes")));
    ASSERT_NE(menu, nullptr);
    VTree* list = menu->GetList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(int32_t(fHarness.Real("vSizes")), list->GetTreeRef());
    ASSERT_EQ(list->GetChildCount(), 18u);
    EXPECT_EQ(list->GetChildAt(4)->GetText().ToStdString(), "12");
    VString action;
    ASSERT_TRUE(list->GetChildAt(4)->GetCustomData()->GetString(VValueBag::StKey("8Z_standard_action_name"), action));
    EXPECT_EQ(action.ToStdString(), "fontSize?value=12pt");
    VString name;
    ASSERT_TRUE(list->GetListCustomData()->GetString(VValueBag::StKey("name"), name));
    EXPECT_EQ(name.ToStdString(), "__8Z_StandardAction_Tree_Internal_Name__");
    // A menu with a list of its own shows that one.
    EXPECT_EQ(Object<VFormObject_PopUpMenu>("pm").GetList()->GetChildAt(0)->GetText().ToStdString(), "Fruit");
}

TEST_F(ListControls, ADropDownListWritesTheItemTextOrReferenceAsItsSaveModeSays)
{
    auto& byRef = Object<VFormObject_DropDown>("byRef");
    auto& byText = Object<VFormObject_DropDown>("byText");
    // The form's list carries no item references: give its items some.
    VTree* choices = (*byRef.GetActiveRecord()->entryAttributes)->choiceTree;
    ASSERT_NE(choices, nullptr);
    for (int32_t i = 0; i < 3; ++i)
        choices->GetChildAt(size_t(i))->SetTreeItemRef(11 + i);
    // A choice answered by the script while the list shows.
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemAt(1));   // "South"
    EXPECT_TRUE(byRef.DoMouseDown(VPoint{10, 40}, false, false));
    int32_t reference = 0;
    ASSERT_TRUE(byRef.GetLongValue(reference));
    EXPECT_EQ(reference, 12);   // the item's reference, not its position
    // The next opening shows the item of that reference as current.
    VScriptedAnswers::Get().Push(VScriptedAnswer::Cancel(EQuestionKind::kMenu));
    (void)byRef.DoMouseDown(VPoint{10, 40}, false, false);
    ASSERT_NE(byRef.GetDropDown(), nullptr);
    EXPECT_EQ(byRef.GetDropDown()->GetCurrentIndex(), 1);
    // It shows as the item's text, not as the reference.
    EXPECT_NE(DrawnTexts<VFormObject_DropDown>("byRef").find("\"South\""), std::string::npos)
        << DrawnTexts<VFormObject_DropDown>("byRef");
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemTitled(VString("East")));
    (void)byText.DoMouseDown(VPoint{10, 70}, false, false);
    VString text;
    ASSERT_TRUE(byText.GetTextValue(text));
    EXPECT_EQ(text.ToStdString(), "East");
}

TEST_F(ListControls, ThePopUpMenuSelectionFollowsItsListAndItsValue)
{
    auto& menu = Object<VFormObject_PopUpMenu>("pm");
    VTree* list = menu.GetList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(menu.SetPopUpMenuSelectedItem(list->GetChildAt(1), 4));   // "Bread"
    const VTreeItem* item = nullptr;
    EXPECT_EQ(menu.GetPopUpMenuSelectedItem(&item), 4);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetText().ToStdString(), "Bread");
    // Clearing the selection leaves position 0.
    EXPECT_TRUE(menu.SetPopUpMenuSelectedItem(nullptr, -1));
    EXPECT_EQ(menu.GetPopUpMenuSelectedItem(&item), 0);
    EXPECT_EQ(item, nullptr);
    // Emptying the selected item's list clears the selection at the next
    // redisplay.
    ASSERT_TRUE(menu.SetPopUpMenuSelectedItem(list->GetChildAt(1), 4));
    list->MakeEmpty();
    menu.Synchronize();
    EXPECT_EQ(menu.GetPopUpMenuSelectedItem(&item), 0);
    // A value naming no list leaves the object without one: clicks do nothing.
    ASSERT_TRUE(menu.SetLongValue(987654));
    menu.Synchronize();
    EXPECT_EQ(menu.GetList(), nullptr);
    EXPECT_TRUE(menu.DoMouseDown(VPoint{210, 10}, false, false));
    EXPECT_EQ(menu.GetLastMenu(), nullptr);
    EXPECT_EQ(VScriptedAnswers::Get().GetQuestionCount(), 0u);
}

TEST_F(ListControls, TheOpenDropDownListDrawsItsCurrentRowHighlighted)
{
    auto& dd = Object<VFormObject_DropDown>("dd");
    (void)dd.DoMouseDown(VPoint{10, 10}, false, false);   // no answer: the list stays open
    VDropDown* list = dd.GetDropDown();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->IsDropped());
    EXPECT_EQ(list->GetCurrentIndex(), 1);   // "banana", the current element
    const int32_t row = int32_t(list->GetRowHeight());
    VImageGraphicContext image(200, 3 * row);
    list->Draw(image);
    const VColor plain = image.GetPixel(100, row / 2);
    const VColor current = image.GetPixel(100, row + row / 2);
    EXPECT_EQ(plain.GetRed(), 255);
    EXPECT_LT(current.GetRed(), 100);
    EXPECT_GT(current.GetBlue(), 180);
    // A press on the third row chooses "cherry".
    const VRect bounds = list->GetListBounds();
    EXPECT_TRUE(dd.DoListWindowClick(VPoint{bounds.x + 10, bounds.y + 2 * row + 2}));
    EXPECT_EQ(dd.GetSelectedIndex(), 2);
}

// Typed text into element 0 by the array's kind: numbers evaluated, texts
// that are no number write nothing; text arrays with automatic insertion
// take a new, non-empty text once.
TEST_F(ListControls, TypedTextIsParsedByTheArraysKind)
{
    auto& real = Object<VFormObject_ComboBox>("real");
    struct Case {
        const char* fTyped;
        const char* fElementZero;
    };
    const Case numbers[] = {{"3.25", "3.25"}, {"abc", "3.25"}, {"", "3.25"}, {"-7", "-7"}};
    for (const Case& c : numbers) {
        real.SetArrayElementFromText(VString(c.fTyped));
        ASSERT_EQ(fHarness.Run("vT:=Value to text(aReal{0})"), 0);
        EXPECT_EQ(fHarness.Text("vT"), c.fElementZero) << c.fTyped;
    }
    auto& texts = Object<VFormObject_ComboBox>("cb");
    const Case inserted[] = {{"z", "3"}, {"z", "3"}, {"x", "3"}, {"", "3"}, {"w", "4"}};
    for (const Case& c : inserted) {
        texts.SetArrayElementFromText(VString(c.fTyped));
        ASSERT_EQ(fHarness.Run("vT:=Value to text(Array length(aCombo))+\"/\"+aCombo{0}+\"/\"+aCombo{3}"), 0);
        EXPECT_EQ(fHarness.Text("vT"), std::string(c.fElementZero) + "/" + c.fTyped + "/z") << c.fTyped;
    }
}

// Copies of the list controls: an array-bound drop-down list or combo box
// refuses to show a plain variable or a value, the pop-up menu refuses a
// value; accepted copies are of the same class, the menu's with its
// selected item.
TEST_F(ListControls, CopiesShowOnlyTheSourcesTheirKindTakes)
{
    VDBLanguageContext* language = &fHarness.Context();
    auto variable = [&](const char* inName) {
        return AdoptRef<VDataSource>(new VDataSource_variable(language, 1, VString(inName), kDSOpt_Convert));
    };
    VDSCell cell{};
    cell.fKind = CV_Long;
    const VRefPtr<VDataSource> value = AdoptRef<VDataSource>(new VDataSource_value(&cell, false, kDSOpt_Convert));
    struct Case {
        const char* fObject;
        VRefPtr<VDataSource> fSource;
        bool fAccepted;
    };
    const Case cases[] = {
        {"dd", variable("vText"), false}, {"dd", value, false},
        {"dd", variable("aCombo"), true}, {"cb", variable("vText"), false},
        {"cb", variable("aFruit"), true}, {"pm", value, false},
        {"pm", variable("vMenu"), true},
    };
    for (const Case& c : cases) {
        auto* source = dynamic_cast<VFormObject_runtime*>(fContext.FindObjectByName(VString(c.fObject)));
        ASSERT_NE(source, nullptr);
        VDuplicateFromObjectParam params;
        params.fDataSource = c.fSource;
        VFormObject_runtime* copy = source->Duplicate(params);
        EXPECT_EQ(copy != nullptr, c.fAccepted) << c.fObject;
        if (copy != nullptr) {
            EXPECT_EQ(typeid(*copy), typeid(*source)) << c.fObject;
        }
    }
    auto& menu = Object<VFormObject_PopUpMenu>("pm");
    ASSERT_TRUE(menu.SetPopUpMenuSelectedItem(VTreeTools::ND_GetItemByPosition(menu.GetList(), 2, false), 2));
    VDuplicateFromObjectParam params;
    auto* copy = dynamic_cast<VFormObject_PopUpMenu*>(menu.Duplicate(params));
    ASSERT_NE(copy, nullptr);
    VString title;
    copy->GetTitle(title);
    EXPECT_EQ(title.ToStdString(), "Apple");
    copy->Synchronize();   // its own variable names the same list: the selection stays
    copy->GetTitle(title);
    EXPECT_EQ(title.ToStdString(), "Apple");
}

// An open drop-down list follows its array at the next idle turn.
TEST_F(ListControls, AnOpenDropDownListShowsTheArraysNewItemsAtIdle)
{
    auto& dd = Object<VFormObject_DropDown>("dd");
    (void)dd.DoMouseDown(VPoint{10, 10}, false, false);   // no answer: open
    ASSERT_NE(dd.GetDropDown(), nullptr);
    EXPECT_EQ(dd.GetDropDown()->GetItems().size(), 3u);
    ASSERT_EQ(fHarness.Run("Append to array(aFruit;\"date\")"), 0);
    dd.DoListWindowIdle();
    ASSERT_NE(dd.GetDropDown(), nullptr);
    ASSERT_EQ(dd.GetDropDown()->GetItems().size(), 4u);
    EXPECT_EQ(dd.GetDropDown()->GetItems()[3].ToStdString(), "date");
    EXPECT_EQ(dd.GetDropDown()->GetCurrentIndex(), 1);   // still "banana"
}

}   // namespace

// A drop-down list over a choice list that memorizes its value selects
// the memorized element again once the list has filled its array: capped
// by the list's length, element 0 as the first, none memorized as before.
TEST(ListControlsGeometry, ADropDownListOverAChoiceListSelectsItsMemorizedElement)
{
    (void)VI_Manager::Init();
    const char* form = R"({"width":300,"height":100,"pages":[{"objects":{
     "list":{"type":"dropdown","dataSource":"aList","left":0,"top":0,"width":120,"height":22,"memorizeValue":true,
             "choiceList":["North","South","East"]}}}]})";
    const struct {
        const char* memorized;
        int32_t element;
    } kCases[] = {{"2", 2}, {"3", 3}, {"9", 3}, {"0", 1}, {"\"South\"", 0}, {nullptr, 0}};
    for (const auto& c : kCases) {
        interp_test::Harness harness;
        ASSERT_EQ(harness.Run("Declare text array(aList;0)"), 0);
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(form), definition), VE_OK);
        VRefPtr<VJSONForm> json =
            AdoptRef(new VJSONForm(nullptr, nullptr, VString("Memo"), nullptr, definition.GetObject()));
        VFormContext_runtime context(nullptr, nullptr, &harness.Context());
        VRefPtr<VFormGeometry> geometry = AdoptRef(new VFormGeometry());
        if (c.memorized != nullptr) {
            VJSONValue bag;
            const std::string text = std::string(R"({"objects":{"list":{"value":)") + c.memorized + "}}}";
            ASSERT_EQ(VJSONImporter::ParseString(VString(text.c_str()), bag), VE_OK);
            geometry->LoadFromBag(bag.GetObject());
            context.SetInitialGeometry(geometry.Get());
        }
        ASSERT_TRUE(context.LoadForm(json.Get()));
        VDataSource_array array(context.FindObjectByName(VString("list"))->GetDataSource());
        ASSERT_TRUE(array._LoadArray());
        EXPECT_EQ(array.GetCount(), 3) << (c.memorized ? c.memorized : "none");
        EXPECT_EQ(array.GetCurrentIndex(), c.element) << (c.memorized ? c.memorized : "none");
    }
}

// The items of a drop-down list over a choice list show through its text
// format; the value written stays the item's own text.
TEST(ListControlsFormat, AChoiceListsItemsShowThroughTheTextFormat)
{
    (void)VI_Manager::Init();
    VScriptedAnswers::Get().Reset();
    const char* form = R"({"width":300,"height":100,"pages":[{"objects":{
     "codes":{"type":"dropdown","dataSource":"vCode","dataSourceTypeHint":"text","saveAs":"value",
              "left":0,"top":0,"width":120,"height":22,"textFormat":"##-##","choiceList":["ab12","cd34"]}}}]})";
    interp_test::Harness harness;
    ASSERT_EQ(harness.Run("vCode:=\"\""), 0);
    VJSONValue definition;
    ASSERT_EQ(VJSONImporter::ParseString(VString(form), definition), VE_OK);
    VRefPtr<VJSONForm> json =
        AdoptRef(new VJSONForm(nullptr, nullptr, VString("Codes"), nullptr, definition.GetObject()));
    VFormContext_runtime context(nullptr, nullptr, &harness.Context());
    ASSERT_TRUE(context.LoadForm(json.Get()));
    auto* codes = dynamic_cast<VFormObject_DropDown*>(context.FindObjectByName(VString("codes")));
    ASSERT_NE(codes, nullptr);
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemAt(1));
    EXPECT_TRUE(codes->DoMouseDown(VPoint{10, 10}, false, false));
    ASSERT_NE(codes->GetDropDown(), nullptr);
    std::vector<std::string> items;
    for (const VString& item : codes->GetDropDown()->GetItems())
        items.push_back(item.ToStdString());
    EXPECT_EQ(items, (std::vector<std::string>{"ab-12", "cd-34"}));
    VString text;
    ASSERT_TRUE(codes->GetTextValue(text));
    EXPECT_EQ(text.ToStdString(), "cd34");
    VScriptedAnswers::Get().Reset();
}

// A combo box over a dimmed variable takes no focus.
TEST_F(ListControls, AComboBoxOverADimmedVariableTakesNoFocus)
{
    auto& combo = Object<VFormObject_ComboBox>("cb");
    EXPECT_TRUE(combo.IsFocusable());
    ASSERT_NE(combo.GetDataSource(), nullptr);
    combo.GetDataSource()->SetDimmed(true);
    EXPECT_FALSE(combo.IsFocusable());
    combo.GetDataSource()->SetDimmed(false);
    EXPECT_TRUE(combo.IsFocusable());
}
