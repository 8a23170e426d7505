// Fields dragged from the structure onto a project form in its editor: a
// real structure (the subtable fixture's tables and one of texts and
// pictures) as the host database, the mover's bag of dragged fields on the
// pasteboard, one input per field stacked at the drop point, each bound to
// its own field with the value kind and height of its field's kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/VScriptedAnswers.h"
#include "database/V8ZDatabase_engine.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/layout_jsonform/LayoutEditor_JSONForm.h"
#include "formeditor/widgets/detail/VJsonWidgetInput.h"
#include "formeditor/widgets/detail/VJsonWidgetText.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/runtime/VFormDragDrop.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VValueBag.h"
#include "platform/gui/VScrap.h"
#include "tests/values/support/SubtableBase.h"
#include "tests/support/ScriptedChoices.h"

using namespace ovak;

namespace {

class EditorFieldDrop : public values_test::SubtableBase {
protected:
    void SetUp() override
    {
        values_test::SubtableBase::SetUp();
        (void)VI_Manager::Init();
        // Table 4: a text, a picture and a date.
        ASSERT_TRUE(Make("Notes", {Def("Body", DB8Z_Text), Def("Photo", DB8Z_Image), Def("When", DB8Z_Time)}));
        db_SetHostDatabase(nullptr);
        fDatabase->Release(nullptr);
        fDatabase = new V8ZDatabase_engine(fBase.Get(), true);
        ASSERT_TRUE(fDatabase->_Init_CritHandles());
        db_SetHostDatabase(fDatabase);
    }
    // The pasteboard of a drag of these fields (table, field).
    static VScrap FieldDrag(const std::vector<std::pair<int, int>>& inFields)
    {
        VValueBag mover;
        for (const auto& [table, field] : inFields) {
            VValueBag* object = new VValueBag();
            (void)object->SetString(VValueBag::StKey("kind"), VString(DBMOVER_SCRAP_KIND_FIELD));
            (void)object->SetLong(VValueBag::StKey("table_id"), table);
            (void)object->SetLong(VValueBag::StKey("field_id"), field);
            EXPECT_TRUE(mover.AddElement(VValueBag::StKey("objects"), object));
            object->Release();
        }
        VScrap scrap;
        EXPECT_TRUE(scrap.PutBag(VString(DBMOVER_SCRAP_KIND_MOVER_BAG), mover));
        EXPECT_TRUE(scrap.PutData(VString(DBMOVER_SCRAP_KIND_FIELD), "f", 1));
        EXPECT_TRUE(scrap.PutText(VString("fields")));   // what lets the editor take the drag
        return scrap;
    }
};

TEST_F(EditorFieldDrop, ThreeFieldsGiveThreeInputsStackedAtTheDropPoint)
{
    VJSONLayoutDocument document(fDatabase, VFilePath(VString("/nowhere/Forms/F/form.8ZForm")));
    VJSONValue root;
    const std::string text = R"({"pages":[null,{"objects":{}}]})";
    ASSERT_EQ(VJSONImporter::ParseUTF8(text.data(), text.size(), root), VE_OK);
    ASSERT_EQ(document.LoadFromJSON(root.GetObject(), false), 1);
    document.SetCurrentPage(1);
    LayoutEditor_JSONForm editor(&document);
    editor.SetContentRect(VRect{0, 0, 600, 500});

    // A name, a text and a picture: the picture's input starts 150 high.
    const VScrap scrap = FieldDrag({{1, 1}, {4, 1}, {4, 2}});
    ::LayoutObject* chain = editor.CreateDroppedObjects(Point{40, 30}, scrap, false);
    std::vector<VJsonWidgetInput*> inputs;
    for (::LayoutObject* o = chain; o != nullptr; o = o->GetNextObject())
        inputs.push_back(dynamic_cast<VJsonWidgetInput*>(o));
    ASSERT_EQ(inputs.size(), 3u);
    struct Row {
        const char* fSource;
        unsigned char fKind;
    };
    const Row rows[] = {{"[Clients]Name", 33}, {"[Notes]Body", 33}, {"[Notes]Photo", 10}};
    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(rows[i].fSource);
        ASSERT_NE(inputs[i], nullptr);
        VString source;
        inputs[i]->GetDataSource(source);
        EXPECT_EQ(source.ToStdString(), rows[i].fSource);
        EXPECT_EQ(inputs[i]->GetDataSourceTypeKind(), rows[i].fKind);
        EXPECT_EQ(inputs[i]->GetBounds().left, 30);
        if (i > 0) {
            EXPECT_EQ(inputs[i]->GetBounds().top, inputs[i - 1]->GetBounds().bottom + 10);
        } else {
            EXPECT_EQ(inputs[i]->GetBounds().top, 40);
        }
    }
    // A picture keeps the height it was given; a text input gets whole lines.
    EXPECT_EQ(inputs[2]->GetBounds().bottom - inputs[2]->GetBounds().top, 150);
    EXPECT_LT(inputs[0]->GetBounds().bottom - inputs[0]->GetBounds().top, 150);
    for (::LayoutObject* o = chain; o != nullptr;) {
        ::LayoutObject* next = o->GetNextObject();
        delete o;
        o = next;
    }

    // The drop itself inserts them as one undo step.
    ASSERT_TRUE(editor.DoReceiveDrag(Point{40, 30}, scrap));
    EXPECT_EQ(document.CountPageObjects(1), 3);
    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(document.CountPageObjects(1), 0);
}

// A field dropped on a static text makes the text a reference to it, one
// undo step; text dropped replaces the text; a field the structure lacks
// changes nothing.
TEST_F(EditorFieldDrop, AFieldDroppedOnAStaticTextBecomesAReferenceToIt)
{
    VJSONLayoutDocument document(fDatabase, VFilePath(VString("/nowhere/Forms/F/form.8ZForm")));
    VJSONValue root;
    const std::string text =
        R"({"pages":[null,{"objects":{"Title":{"type":"text","text":"Name:","left":10,"top":10,"width":120,"height":20}}}]})";
    ASSERT_EQ(VJSONImporter::ParseUTF8(text.data(), text.size(), root), VE_OK);
    ASSERT_EQ(document.LoadFromJSON(root.GetObject(), false), 1);
    document.SetCurrentPage(1);
    auto* title = dynamic_cast<VJsonWidgetTextBase*>(document.FindObject(VString("Title")));
    ASSERT_NE(title, nullptr);
    auto shown = [&] { return title->GetText().ToStdString(); };
    const Point inside{20, 50};
    const VScrap field = FieldDrag({{1, 1}, {4, 1}});
    EXPECT_TRUE(title->AllowDrop(&field, inside, false));
    // Only the first field counts; the drop is not reported as taken.
    EXPECT_FALSE(title->HandleDrop(field, inside));
    EXPECT_EQ(shown(), "<[Clients]Name>");
    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(shown(), "Name:");
    // A field the structure does not have: nothing changes.
    EXPECT_FALSE(title->HandleDrop(FieldDrag({{99, 1}}), inside));
    EXPECT_EQ(shown(), "Name:");
    // Plain text replaces the text.
    VScrap plain;
    ASSERT_TRUE(plain.PutText(VString("Customer")));
    EXPECT_TRUE(title->AllowDrop(&plain, inside, false));
    EXPECT_TRUE(title->HandleDrop(plain, inside));
    EXPECT_EQ(shown(), "Customer");
    // Neither text nor fields: refused.
    VScrap empty;
    EXPECT_FALSE(title->AllowDrop(&empty, inside, false));
}

TEST_F(EditorFieldDrop, TheAttachedFieldSubmenuOfAnInputOffersTheFormsFields)
{
    VJSONLayoutDocument document(fDatabase, VFilePath(VString("/nowhere/Forms/F/form.8ZForm")));
    VJSONValue root;
    const std::string text =
        R"({"pages":[null,{"objects":{)"
        R"("I":{"type":"input","dataSource":"[Notes]Body","left":10,"top":10,"width":100,"height":20},)"
        R"("B":{"type":"button","left":10,"top":60,"width":100,"height":20}}}]})";
    ASSERT_EQ(VJSONImporter::ParseUTF8(text.data(), text.size(), root), VE_OK);
    ASSERT_EQ(document.LoadFromJSON(root.GetObject(), false), 1);
    document.SetCritRoot(fDatabase->GetCritHandle(4));
    document.SetCurrentPage(1);
    LayoutEditor_JSONForm editor(&document);
    editor.SetContentRect(VRect{0, 0, 600, 500});
    VScriptedAnswers& answers = VScriptedAnswers::Get();
    auto choose = [&](Point inAt, const char* inField) {
        answers.Reset();
        answers.Push(VScriptedAnswer::MenuCommand(VString("layouteditorSubMenuAttachedField")));
        answers.Push(VScriptedAnswer::MenuCommand(VString(inField)));
        EXPECT_TRUE(editor.DoMouseDown(inAt, 0, 1, true));
        return testsupport::LastOfferedChoices(answers, true);
    };
    auto sourceOf = [&](const char* inName) {
        VString source;
        document.FindObject(VString(inName))->GetDataSource(source);
        return source.ToStdString();
    };
    EXPECT_EQ(choose(Point{15, 20}, "layoutEditorField3"), (std::vector<std::string>{"Body", "Photo", "When"}));
    EXPECT_EQ(sourceOf("I"), "[Notes]When");
    EXPECT_EQ(document.CountUndoSteps(), 1u);
    EXPECT_TRUE(document.IsDirty());
    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(sourceOf("I"), "[Notes]Body");
    // A button has no such submenu.
    (void)choose(Point{65, 20}, "layoutEditorField3");
    EXPECT_EQ(document.CountUndoSteps(), 0u);

    // Shift on the input alone selected: the database's field pop-up
    // instead of the menu.
    document.DeselectAll();
    answers.Reset();
    answers.Push(VScriptedAnswer::MenuItemTitled(VString("Clients")));
    answers.Push(VScriptedAnswer::MenuItemTitled(VString("Code")));
    EXPECT_TRUE(editor.DoMouseDown(Point{15, 20}, kModifier_Shift, 1, true));
    EXPECT_EQ(sourceOf("I"), "[Clients]Code");
    EXPECT_EQ(document.CountUndoSteps(), 1u);
    // No field chosen: nothing changes.
    answers.Reset();
    answers.Push(VScriptedAnswer::Cancel(EQuestionKind::kMenu));
    EXPECT_TRUE(editor.DoMouseDown(Point{15, 20}, kModifier_Shift, 1, true));
    EXPECT_EQ(sourceOf("I"), "[Clients]Code");
    EXPECT_EQ(document.CountUndoSteps(), 1u);
    answers.Reset();
}

}   // namespace
