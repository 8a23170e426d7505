// The editor's formula property over a real structure: the kind of formula
// its text is, and the field a single-field formula names; the canonical
// parts of an object of a table's form; a field dropped on an input; the
// table a subform names.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "database/VDB8ZTableProxy.h"
#include "database/V8ZDatabase_engine.h"
#include "formeditor/detail/VJSONFormPropsAccessor.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/detail/VJsonLayoutObjectProps_Formula.h"
#include "formeditor/widgets/detail/VJsonWidgetInput.h"
#include "formeditor/widgets/detail/VJsonWidgetSubform.h"
#include "forms/model/VJSONFormKeys.h"
#include "forms/runtime/VFormDragDrop.h"
#include "language/tokenizer/VCommandFilter.h"
#include "platform/core/VValueBag.h"
#include "platform/gui/VScrap.h"
#include "tests/formeditor/support/TestWidgets.h"
#include "tests/values/support/SharedLanguage.h"
#include "tests/values/support/SubtableBase.h"

using namespace ovak;

namespace {

using Formula = _VJsonLayoutObjectProps_Formula<VJSONLayoutProp_VString, VString>;

class FormulaPropTest : public values_test::SubtableBase {};

}   // namespace

TEST_F(FormulaPropTest, KindsAndTheFieldOfASingleField)
{
    values_test::InitSharedLanguage();
    struct Case {
        const char* text;
        int kind;
        const char* decorated;   // GetFieldInfo's name, null when it answers false
        const char* plain;
        short field;
    } cases[] = {
        {"[Clients]Name", Formula::kFormula_Field, "[Clients]Name", "Name", 1},
        {" [Clients]Code ", Formula::kFormula_Field, "[Clients]Code", "Code", 2},
        {"", Formula::kFormula_Variable, nullptr, nullptr, -1},
        {"vName", Formula::kFormula_Variable, nullptr, nullptr, -1},
        {"$local", Formula::kFormula_Variable, nullptr, nullptr, -1},
        {"[Clients]Name+\"!\"", Formula::kFormula_Expression, nullptr, nullptr, -1},
        {"[Nowhere]Name", Formula::kFormula_NotTokenized, nullptr, nullptr, -1},
    };
    for (const Case& c : cases) {
        VRefPtr<VJSONObject> json(new VJSONObject, false);
        ASSERT_TRUE(json->SetProperty(VJSONFormKeys::dataSource, VJSONValue(VString(c.text))));
        VJSONFormPropsAccessor accessor(json.Get(), nullptr);
        Formula source;
        source.Init(VString(), &VJSONFormKeys::dataSource, false);
        source.SetFormulaContext(fDatabase, nullptr);
        source.Load(accessor);
        EXPECT_EQ(source.GetFormulaKind(), c.kind) << c.text;
        VString name("x");
        VDB8ZTableProxy* table = nullptr;
        short field = 0;
        const bool found = source.GetFieldInfo(name, table, field, true);
        EXPECT_EQ(found, c.decorated != nullptr) << c.text;
        EXPECT_EQ(field, c.field) << c.text;
        if (!found) {
            EXPECT_TRUE(name.IsEmpty()) << c.text;
            EXPECT_EQ(table, nullptr) << c.text;
            continue;
        }
        EXPECT_EQ(name.ToStdString(), c.decorated);
        EXPECT_EQ(table, GetCritHandle(1));
        ASSERT_TRUE(source.GetFieldInfo(name, table, field, false));
        EXPECT_EQ(name.ToStdString(), c.plain);
    }
}

TEST_F(FormulaPropTest, ANewValueIsTokenizedAgain)
{
    values_test::InitSharedLanguage();
    VRefPtr<VJSONObject> json(new VJSONObject, false);
    VJSONFormPropsAccessor accessor(json.Get(), nullptr);
    Formula source;
    source.Init(VString(), &VJSONFormKeys::dataSource, false);
    source.SetFormulaContext(fDatabase, nullptr);
    source.Load(accessor);
    EXPECT_EQ(source.GetFormulaKind(), Formula::kFormula_Variable);
    source.Set(VString("[Clients]Code"), accessor, nullptr);
    EXPECT_EQ(source.GetFormulaKind(), Formula::kFormula_Field);
    std::unique_ptr<VJSONLayoutProp> clone(source.Clone());
    auto* copy = static_cast<Formula*>(clone.get());
    EXPECT_EQ(copy->GetFormulaKind(), Formula::kFormula_Field);
    EXPECT_NE(copy->GetFormula(), source.GetFormula());   // each keeps its own tokens
    source.Set(VString("vCode"), accessor, nullptr);
    EXPECT_EQ(source.GetFormulaKind(), Formula::kFormula_Variable);
}

TEST_F(FormulaPropTest, TheCanonicalPartsOfAnObjectOfATableForm)
{
    VJSONLayoutDocument document(fDatabase, VFilePath(VString("/nowhere/Clients/Entry/form.8ZForm")));
    document.SetCritRoot(GetCritHandle(1));
    std::unique_ptr<testwidgets::TestButton> button(testwidgets::MakeButton(R"({"type":"button"})", &document, "Save"));
    std::vector<VString> parts;
    button->GetCanonicalURL(parts);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].ToStdString(), "Save");
    EXPECT_EQ(parts[1].ToStdString(), "Entry");
    EXPECT_EQ(parts[2].ToStdString(), "[Clients]");
    // Without a name of its own the object has no canonical parts.
    button->SetName(VString());
    button->GetCanonicalURL(parts);
    EXPECT_TRUE(parts.empty());
}

namespace {

// A pasteboard holding the dragged fields as the Explorer puts them: the
// field kind's mark and the mover's bag listing each field.
void PutDraggedFields(VScrap& ioScrap, const std::vector<std::pair<int, int>>& inFields)
{
    VValueBag bag;
    for (const auto& [table, field] : inFields) {
        VRefPtr<VValueBag> object = AdoptRef(new VValueBag);
        ASSERT_TRUE(object->SetString(VValueBag::StKey("kind"), VString(DBMOVER_SCRAP_KIND_FIELD)));
        ASSERT_TRUE(object->SetLong(VValueBag::StKey("table_id"), table));
        ASSERT_TRUE(object->SetLong(VValueBag::StKey("field_id"), field));
        ASSERT_TRUE(bag.AddElement(VValueBag::StKey("objects"), object.Get()));
    }
    ASSERT_TRUE(ioScrap.PutBag(VString(DBMOVER_SCRAP_KIND_MOVER_BAG), bag));
    ASSERT_TRUE(ioScrap.PutData(VString(DBMOVER_SCRAP_KIND_FIELD), std::vector<uint8_t>{1}));
}

std::string InputKey(VJsonLayoutObject& ioObject, const char* inKey)
{
    VJSONObject* json = ioObject.GetJson().GetObject();
    const VJSONValue value = json != nullptr ? json->GetProperty(VString(inKey)) : VJSONValue();
    if (!value.IsString())
        return "undefined";
    VString text;
    value.GetString(text);
    return text.ToStdString();
}

}   // namespace

// A field dropped on an input: its decorated name and its kind, in one undo
// step; the alternate key refuses the drop.
TEST_F(FormulaPropTest, AFieldDroppedOnAnInputGivesItsNameAndKindInOneStep)
{
    values_test::InitSharedLanguage();
    // A fourth table, of a date and a picture, in a database made again
    // over the structure.
    auto events = Make("Events", {Def("When", DB8Z_Time), Def("Photo", DB8Z_Image)});
    ASSERT_TRUE(events);
    db_SetHostDatabase(nullptr);
    fDatabase->Release(nullptr);
    fDatabase = new V8ZDatabase_engine(fBase.Get(), true);
    ASSERT_TRUE(fDatabase->_Init_CritHandles());
    db_SetHostDatabase(fDatabase);
    ASSERT_NE(GetCritHandle(4), nullptr);
    VJSONLayoutDocument document(fDatabase, VFilePath(VString("/nowhere/Forms/F/form.8ZForm")));
    VJsonLayoutObject* object = nullptr;
    ASSERT_TRUE(VJsonLayoutObject::CreateFromJSON(
        VString("Input1"),
        VJSONValue(testwidgets::Parse(R"({"type":"input","dataSource":"vOld","dataSourceTypeHint":"text",)"
                                      R"("textFormat":"##"})")
                       .Get()),
        &document, object));
    document.AddObject(object);
    auto* input = dynamic_cast<VJsonWidgetInput*>(object);
    ASSERT_NE(input, nullptr);

    VScrap scrap;
    PutDraggedFields(scrap, {{4, 1}});
    EXPECT_FALSE(input->AllowDrop(&scrap, Point{1, 1}, true));
    ASSERT_TRUE(input->AllowDrop(&scrap, Point{1, 1}, false));
    ASSERT_TRUE(input->HandleDrop(scrap, Point{1, 1}));
    EXPECT_EQ(InputKey(*input, "dataSource"), "[Events]When");
    EXPECT_EQ(input->GetDataSourceTypeKind(), VJsonWidgetInput::kKind_Date);
    EXPECT_EQ(InputKey(*input, "textFormat"), "undefined");   // the text kind's format went
    EXPECT_EQ(input->GetDataSourceFormula().GetFormulaKind(), Formula::kFormula_Field);
    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(InputKey(*input, "dataSource"), "vOld");
    EXPECT_EQ(input->GetDataSourceTypeKind(), VJsonWidgetInput::kKind_Text);
    EXPECT_EQ(InputKey(*input, "textFormat"), "##");

    // A picture field makes a picture input; a table without the field
    // listed changes nothing and is still taken.
    VScrap picture;
    PutDraggedFields(picture, {{4, 2}});
    ASSERT_TRUE(input->HandleDrop(picture, Point{1, 1}));
    EXPECT_EQ(input->GetDataSourceTypeKind(), VJsonWidgetInput::kKind_Picture);
    VScrap unknown;
    PutDraggedFields(unknown, {{99, 1}});
    const std::string before = InputKey(*input, "dataSource");
    EXPECT_TRUE(input->HandleDrop(unknown, Point{1, 1}));
    EXPECT_EQ(InputKey(*input, "dataSource"), before);
    VScrap text;
    ASSERT_TRUE(text.PutText(VString("hello")));
    EXPECT_FALSE(input->AllowDrop(&text, Point{1, 1}, false));
    EXPECT_FALSE(input->HandleDrop(text, Point{1, 1}));
}

namespace {

// The application's strings with one command renamed, as another language
// would name it.
class RenamingLocalization : public ILanguageLocalization {
public:
    uint32_t GetDialect() const override { return 1036; }
    bool LocalizeGroupOfStringsWithAStrSharpID(int inList, std::vector<VString>& outStrings) const override
    {
        constexpr int kCommandNames = 8;
        if (inList != kCommandNames)
            return values_test::SharedLocalization()->LocalizeGroupOfStringsWithAStrSharpID(inList, outStrings);
        outStrings = {VString("Somme")};   // command 1, the others as the file names them
        return true;
    }
    bool LocalizeStrSharpCode(int inList, int inIndex, VString& outText) const override
    {
        return values_test::SharedLocalization()->LocalizeStrSharpCode(inList, inIndex, outText);
    }
    bool LocalizeStringWithKey(const VString& inKey, VString& outText) const override
    {
        return values_test::SharedLocalization()->LocalizeStringWithKey(inKey, outText);
    }
    ILanguageLocalization* RetainLocalizationManagerForDialect(uint32_t) override
    {
        Retain();
        return this;
    }
};

// While it lives the tokenizer's application database, whose tables the
// text of a formula names, is the fixture's.
class TokenizerDatabase {
public:
    explicit TokenizerDatabase(V8ZDatabase* inDatabase) : fSaved(VTokenizer_GetHost())
    {
        sDatabase = inDatabase;
        VTokenizerHost host = fSaved;
        host.fGetApplicationDatabase = [] { return sDatabase; };
        VTokenizer_SetHost(host);
    }
    ~TokenizerDatabase()
    {
        VTokenizer_SetHost(fSaved);
        sDatabase = nullptr;
    }

private:
    static inline V8ZDatabase* sDatabase = nullptr;
    VTokenizerHost fSaved;
};

}   // namespace

// A formula typed in English (US) is stored so and shown in the language of
// the user; the kinds a slot takes, the field's type, and the levels of a
// hierarchical column.
TEST_F(FormulaPropTest, StoredInEnglishShownInTheUsersLanguage)
{
    values_test::InitSharedLanguage();
    TokenizerDatabase tokenizer(fDatabase);
    RenamingLocalization* renaming = new RenamingLocalization;
    VLegacyLanguage localized;
    ASSERT_TRUE(localized.Init(renaming, false));
    VLegacyLanguage* previous = VLegacyLanguage::GetCurrent();

    VRefPtr<VJSONObject> json(new VJSONObject, false);
    VJSONFormPropsAccessor accessor(json.Get(), nullptr);
    Formula source;
    source.Init(VString(), &VJSONFormKeys::dataSource, true);
    source.SetFormulaContext(fDatabase, nullptr);
    source.Load(accessor);
    ASSERT_TRUE(source.SetFormulaText(VString("Sum([Clients]Code)"), accessor, nullptr));
    EXPECT_EQ(source.Get().ToStdString(), "Sum([Clients]Code)");
    VLegacyLanguage::SetCurrent(&localized);
    EXPECT_EQ(source.GetForDisplay().ToStdString(), "Somme([Clients]Code)");
    VJSONLayoutCommand command(241);
    source.UpdateCommand(command);
    EXPECT_EQ(command.GetString().ToStdString(), "Somme([Clients]Code)");
    EXPECT_EQ(command.GetError(), 0);
    VLegacyLanguage::SetCurrent(previous);
    EXPECT_EQ(source.GetForDisplay().ToStdString(), "Sum([Clients]Code)");

    // The field's type; anything but a field is 5.
    ASSERT_TRUE(source.SetFormulaText(VString("[Clients]Name"), accessor, nullptr));
    EXPECT_EQ(source.GetType(), 33);
    ASSERT_TRUE(source.SetFormulaText(VString("[Clients]Code"), accessor, nullptr));
    EXPECT_EQ(source.GetType(), 9);
    ASSERT_TRUE(source.SetFormulaText(VString("vName"), accessor, nullptr));
    EXPECT_EQ(source.GetType(), 5);
    // A text that does not tokenize is kept as typed, shown empty.
    ASSERT_TRUE(source.SetFormulaText(VString("[Nowhere]Name"), accessor, nullptr));
    EXPECT_EQ(source.Get().ToStdString(), "[Nowhere]Name");
    EXPECT_TRUE(source.GetForDisplay().IsEmpty());

    // Only variables: an expression is refused, the command shows the text
    // kept.
    ASSERT_TRUE(source.SetFormulaText(VString("vName"), accessor, nullptr));
    source.SetAllowedKinds(Formula::kVariablesOnly);
    VJSONLayoutCommand refused(241);
    EXPECT_FALSE(source.SetFormulaText(VString("[Clients]Name"), accessor, &refused));
    EXPECT_EQ(source.Get().ToStdString(), "vName");
    EXPECT_EQ(refused.GetString().ToStdString(), "vName");
    VString filtered;
    source._FilterVariableOnly(VString("v-a-b"), filtered);
    EXPECT_EQ(filtered.ToStdString(), "v_a_b");
    localized.SetCurrent(previous);
    renaming->Release();
}

// Where the renderer reaches no structure the English text would lose the
// field: the formula is then kept as typed.
TEST_F(FormulaPropTest, AFormulaTheRendererCannotWriteIsKeptAsTyped)
{
    values_test::InitSharedLanguage();
    VRefPtr<VJSONObject> json(new VJSONObject, false);
    VJSONFormPropsAccessor accessor(json.Get(), nullptr);
    Formula source;
    source.Init(VString(), &VJSONFormKeys::dataSource, true);
    source.SetFormulaContext(fDatabase, nullptr);
    source.Load(accessor);
    ASSERT_TRUE(source.SetFormulaText(VString("[Clients]Name"), accessor, nullptr));
    EXPECT_EQ(source.Get().ToStdString(), "[Clients]Name");
    EXPECT_EQ(source.GetFormulaKind(), Formula::kFormula_Field);
}

TEST_F(FormulaPropTest, TheLevelsOfAHierarchicalColumn)
{
    values_test::InitSharedLanguage();
    TokenizerDatabase tokenizer(fDatabase);
    VRefPtr<VJSONObject> json(new VJSONObject, false);
    ASSERT_TRUE(
        json->SetProperty(VJSONFormKeys::dataSource, VJSONValue(VRefPtr<VJSONArray>(new VJSONArray, false).Get())));
    VJSONFormPropsAccessor accessor(json.Get(), nullptr);
    VJsonGridColumn_Formula column;
    column.Init(VJSONValue(VString()), &VJSONFormKeys::dataSource, true);
    column.SetFormulaContext(fDatabase, nullptr);
    // An empty array is written back as "" and leaves only variables.
    column.LoadColumn(accessor);
    EXPECT_TRUE(json->GetProperty(VJSONFormKeys::dataSource).IsString());
    EXPECT_EQ(column.GetAllowedKinds(), uint32_t(Formula::kVariablesOnly));
    EXPECT_FALSE(column.SetFormulaText(VString("[Clients]Name"), accessor, nullptr));
    EXPECT_TRUE(column.SetFormulaText(VString("vTop"), accessor, nullptr));

    // Levels: made from the formula, a "-" made "_", appended one past the
    // last, removed by an empty text, refused beyond.
    column.SetHierarchical(true, accessor);
    ASSERT_TRUE(column.IsHierarchical());
    EXPECT_EQ(column.GetCount(), 1);
    EXPECT_EQ(column.GetFormulaKind(), Formula::kFormula_Variable);
    EXPECT_TRUE(column.Set(1, VString("v-second"), accessor));
    EXPECT_EQ(column.Get(1).ToStdString(), "v_second");
    EXPECT_TRUE(column.Set(2, VString("vThird"), accessor));
    EXPECT_EQ(column.GetCount(), 3);
    EXPECT_FALSE(column.Set(4, VString("vFar"), accessor));
    EXPECT_FALSE(column.Set(1, VString("[Clients]Name"), accessor));
    EXPECT_TRUE(column.Set(0, VString(), accessor));
    EXPECT_EQ(column.GetCount(), 2);
    EXPECT_EQ(column.Get(0).ToStdString(), "v_second");
    EXPECT_TRUE(column.Get(7).IsEmpty());
    EXPECT_TRUE(column.Get().IsEmpty());   // no one formula while it holds levels
    VJSONLayoutCommand level(241);
    column.UpdateCommand(1, level);
    EXPECT_EQ(level.GetString().ToStdString(), "vThird");

    // Off: the first level is the formula again, every kind taken.
    column.SetHierarchical(false, accessor);
    EXPECT_FALSE(column.IsHierarchical());
    EXPECT_EQ(column.Get().ToStdString(), "v_second");
    EXPECT_TRUE(column.SetFormulaText(VString("[Clients]Name"), accessor, nullptr));
    EXPECT_EQ(column.GetFormulaKind(), Formula::kFormula_Field);
    // On again over an expression: its text is level 1, unchecked.
    column.SetHierarchical(true, accessor);
    EXPECT_EQ(column.Get(0).ToStdString(), "[Clients]Name");
}

// The table of a subform: a table's name and its number name the same
// table; 0, a negative number, a boolean and an unknown name none. With a
// table the list form is offered, its properties only once it is named.
TEST_F(FormulaPropTest, TheTableOfASubformByNameOrNumber)
{
    VJSONLayoutDocument document(fDatabase, VFilePath(VString("/nowhere/Forms/F/form.8ZForm")));
    const struct {
        const char* table;
        short number;   // 0: no table
    } rows[] = {{R"("Clients")", 1}, {"1", 1},    {"2.9", 2},       {"0", 0},
                {"-2", 0},           {"true", 0}, {R"("Nope")", 0}, {R"("")", 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.table);
        VJsonLayoutObject* object = nullptr;
        ASSERT_TRUE(VJsonLayoutObject::CreateFromJSON(
            VString("S1"),
            VJSONValue(testwidgets::Parse(std::string(R"({"type":"subform","table":)") + row.table + "}").Get()),
            &document, object));
        std::unique_ptr<VJsonLayoutObject> owned(object);
        auto* subform = dynamic_cast<VJsonWidgetSubform*>(object);
        ASSERT_NE(subform, nullptr);
        EXPECT_EQ(subform->GetCritRoot(), row.number != 0 ? GetCritHandle(row.number) : nullptr);
        EXPECT_EQ(subform->CanHandleProperty(VJsonWidgetSubform::kProp_ListForm), row.number != 0 ? 1 : 0);
        EXPECT_EQ(subform->CanHandleProperty(VJsonWidgetSubform::kProp_SelectionMode), 0);
    }
    VJsonLayoutObject* object = nullptr;
    ASSERT_TRUE(VJsonLayoutObject::CreateFromJSON(
        VString("S2"), VJSONValue(testwidgets::Parse(R"({"type":"subform","table":1,"listForm":"Rows"})").Get()),
        &document, object));
    std::unique_ptr<VJsonLayoutObject> owned(object);
    EXPECT_EQ(object->CanHandleProperty(VJsonWidgetSubform::kProp_SelectionMode), 1);
    EXPECT_EQ(object->CanHandleProperty(VJsonWidgetSubform::kProp_PrintFrame), 1);
}
