// Every type of the widget table: a new object made from its template is
// the table's class, reads, writes its type, draws and measures; one read
// from a form and saved unchanged gives its JSON back; a project form with
// one object of each of the later widgets read from its file, every
// property of each reset and undone, saved as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/widgets/detail/VJsonWidgetInput.h"
#include "formeditor/widgets/detail/VJsonWidgetList.h"
#include "formeditor/widgets/detail/VJsonWidgeDropDown.h"
#include "formeditor/widgets/detail/VJsonWidgetSplitter.h"
#include "formeditor/widgets/detail/VJsonWidgetStaticPicture.h"
#include "formeditor/widgets/detail/VJsonWidgetSubform.h"
#include "formeditor/widgets/detail/VJsonWidgetWrite.h"
#include "formeditor/widgets/detail/VJsonWidgets.h"
#include "formeditor/widgets/listbox/detail/VJsonWidgetListBox.h"
#include "forms/model/VFormObjectKinds.h"
#include "platform/core/VFilePath.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "tests/formeditor/widgets/support/WidgetHarness.h"

using namespace ovak;
using namespace widgettests;

// The widgets are those of the registered form object kinds: one for every
// kind with a type word, in the kinds' order, and none other.
TEST(WidgetTable, EveryKindWithATypeWordHasItsWidget)
{
    std::vector<std::string> types, words;
    for (const VFormObjectKind& kind : VFormObjectKinds::All())
        if (kind.fType != nullptr)
            types.emplace_back(kind.fType);
    for (const VString& word : VJsonWidgets::WidgetTypeWords())
        words.push_back(word.ToStdString());
    EXPECT_EQ(words, types);
    EXPECT_EQ(VJsonWidgets::FindBuilder(VString("Button")), nullptr);   // loaded objects: exact words
    VString spelled;
    EXPECT_NE(VJsonWidgets::FindNewBuilder(VString("Button"), &spelled), nullptr);   // new ones: any case
    EXPECT_EQ(spelled.ToStdString(), "button");
    // Each widget's editor kind is its own, and finds the widget again; the
    // kinds from 100 up are the plug-in area.
    std::set<int> editorKinds;
    for (const std::string& type : types) {
        const int kind = VJSONLayoutDocument::ObjectKindFromJSONKind(VString(type.c_str()));
        EXPECT_TRUE(editorKinds.insert(kind).second) << type << " shares the editor kind " << kind;
        const VJsonWidgets::WidgetKind* found = VJsonWidgets::FindEditorKind(kind);
        ASSERT_NE(found, nullptr) << type;
        EXPECT_EQ(found->fType, type);
    }
    EXPECT_EQ(VJSONLayoutDocument::ObjectKindFromJSONKind(VString("button")), 14);
    EXPECT_EQ(VJSONLayoutDocument::ObjectKindFromJSONKind(VString("nothing")), -1);
    ASSERT_NE(VJsonWidgets::FindEditorKind(150), nullptr);
    EXPECT_STREQ(VJsonWidgets::FindEditorKind(150)->fType, "plugin");
    EXPECT_EQ(VJsonWidgets::FindEditorKind(2), nullptr);
}

TEST(WidgetTable, EveryTypeMakesReadsDrawsAndMeasures)
{
    const char* const kTypes[] = {"button",        "checkbox",     "radio",    "text",     "groupBox", "rectangle",
                                  "oval",          "line",         "progress", "ruler",    "stepper",  "spinner",
                                  "buttonGrid",    "tab",          "combo",    "webArea",  "view",     "listbox",
                                  "pictureButton", "picturePopup", "splitter", "dropdown", "picture",  "list",
                                  "input",         "subform",      "write"};
    for (const char* type : kTypes) {
        SCOPED_TRACE(type);
        WidgetDocument doc;
        VString word;
        ASSERT_NE(VJsonWidgets::FindNewBuilder(VString(type), &word), nullptr);
        EXPECT_EQ(word.ToStdString(), type);
        ASSERT_NE(VJsonWidgets::FindBuilder(VString(type)), nullptr);
        VJsonLayoutObject* made = nullptr;
        ASSERT_TRUE(VJsonLayoutObject::CreateForTestU(VString(), VString(type), &doc.fDocument, made));
        std::unique_ptr<VJsonLayoutObject> fresh(made);
        fresh->ReadFromJson();
        EXPECT_EQ(KeyText(*fresh, "type"), std::string("\"") + type + "\"");
        EXPECT_GT(fresh->GetSlots().size(), 1u);
        VRecordingGraphicContext gc;
        fresh->DrawObject(gc, nullptr, 0, 0);
        EXPECT_EQ(gc.GetStateDepth(), 0);   // every save has its restore
        short w = -1, h = -1;
        fresh->BestSize(w, h);
        EXPECT_GE(w, 0);
        EXPECT_GE(h, 0);

        // Read from a form and saved without a change: the same JSON.
        const std::string json =
            std::string(R"({"type":")") + type + R"(","left":5,"top":6,"width":70,"height":30,"unknownKey":[1,2]})";
        VJsonLayoutObject* read = Load(doc.fDocument, json);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(ObjectText(*read), json);
    }
}

// Every property a widget of each type shows, reset and then undone, gives
// the object's JSON and the shown value back exactly; the redo of that undo
// resets it again.
TEST(WidgetTable, EveryPropertyResetIsUndoneExactly)
{
    const char* const kTypes[] = {"button",        "checkbox",     "radio",    "text",     "groupBox", "rectangle",
                                  "oval",          "line",         "progress", "ruler",    "stepper",  "spinner",
                                  "buttonGrid",    "tab",          "combo",    "webArea",  "view",     "listbox",
                                  "pictureButton", "picturePopup", "splitter", "dropdown", "picture",  "list",
                                  "input",         "subform",      "write"};
    // Values away from every default, for whichever keys a type reads.
    const std::string kKeys =
        R"("left":5,"top":6,"width":90,"height":40,"text":"Hello","focusable":false,"stroke":"#FF0000",)"
        R"("fill":"#00FF00","tooltip":"A tip","dataSource":"vValue","action":"cancel","borderStyle":"solid",)"
        R"("icon":"/RESOURCES/a.png","iconFrames":3,"textPlacement":"left","customOffset":2,"customBorderX":4,)"
        R"("customBorderY":5,"display":false,"dropping":"custom","popupPlacement":"linked","min":2,"max":9,)"
        R"("step":3,"graduationStep":2,"showGraduations":true,"labelsPlacement":"top","rowCount":2,)"
        R"("columnCount":3,"labels":["a","b"],"threeState":true,"memorizeValue":true,"radioGroup":"g1",)"
        R"("borderRadius":6,"splitterMode":"move","saveAs":"reference","pictureFormat":"tiled","selectionMode":"multiple","hideFocusRing":true,"scrollbarVertical":"visible","dragging":"custom","list":{"$ref":"x"},"strokeWidth":3,"strokeDashArray":"4 2","startPoint":"bottomLeft",)"
        R"("textAlign":"right","verticalAlign":"bottom","textAngle":90,"placeholder":"type here",)"
        R"("urlSource":"vUrl","webEngine":"embedded","methodsAccessibility":"all","picture":"/RESOURCES/p.png",)"
        R"("frameDelay":4,"loopBackToFirstFrame":true,"switchBackWhenReleased":true,"switchContinuously":true,)"
        R"("switchWhenRollover":true,"useLastFrameAsDisabled":true,"contextMenu":"none","entryFilter":"&9",)"
        R"("numberFormat":"###","choiceList":["x","y"],"automaticInsertion":true,"continuousExecution":true,)"
        R"("defaultButton":true,"customBackgroundPicture":"/RESOURCES/b.png","progressSource":"vProgress",)"
        R"("dataSourceTypeHint":"integer","fontFamily":"Serif","fontSize":15,"fontWeight":"bold",)"
        R"("fontStyle":"italic","textDecoration":"underline","events":["onClick"])";
    for (const char* type : kTypes) {
        WidgetDocument doc;
        VJsonLayoutObject* object = Load(doc.fDocument, std::string(R"({"type":")") + type + "\"," + kKeys + "}");
        ASSERT_NE(object, nullptr) << type;
        for (::LayoutObject::ObjectProperty id = 0; id < 700; ++id) {
            if (object->CanHandleProperty(id) != 1)
                continue;
            SCOPED_TRACE(std::string(type) + " property " + std::to_string(id));
            const std::string json = ObjectText(*object);
            const std::string shown = Shown(*object, id);
            std::unique_ptr<VUndoCmd> undo(object->CreateUndoCommand(id));
            if (undo == nullptr)
                continue;
            if (!object->ResetProperty(id))
                continue;
            const std::string resetJson = ObjectText(*object);
            std::unique_ptr<VUndoCmd> redo(undo->Run());
            EXPECT_EQ(ObjectText(*object), json);
            EXPECT_EQ(Shown(*object, id), shown);
            ASSERT_NE(redo, nullptr);
            std::unique_ptr<VUndoCmd> again(redo->Run());
            EXPECT_EQ(ObjectText(*object), resetJson);
            ASSERT_NE(again, nullptr);
            std::unique_ptr<VUndoCmd>(again->Run()).reset();
            EXPECT_EQ(ObjectText(*object), json);   // as it was, for the next property
        }
    }
}

// Every type that offers a help tip takes it by the tips' rules: a text or a
// reference is stored, an empty text removes the key, anything else is
// refused, and the undo of each gives the object back.
TEST(WidgetTable, EveryHelpTipFollowsTheTipsRules)
{
    const char* const kTypes[] = {"button",   "checkbox",   "radio", "progress", "ruler",         "stepper",
                                  "spinner",  "buttonGrid", "tab",   "combo",    "pictureButton", "picturePopup",
                                  "splitter", "dropdown",   "list",  "input"};
    constexpr ::LayoutObject::ObjectProperty kHelpTip = 246;
    for (const char* type : kTypes) {
        SCOPED_TRACE(type);
        WidgetDocument doc;
        VJsonLayoutObject* object = Load(doc.fDocument, std::string(R"({"type":")") + type + R"(","tooltip":"Old"})");
        ASSERT_NE(object, nullptr);
        ASSERT_EQ(object->CanHandleProperty(kHelpTip), 1);
        EXPECT_EQ(Shown(*object, kHelpTip), R"("Old")");
        const std::string before = ObjectText(*object);
        SetResult set = SetWithUndo(doc.fDocument, *object, kHelpTip, R"("Hello")");
        EXPECT_TRUE(set.handled);
        EXPECT_TRUE(set.refreshList);
        EXPECT_EQ(KeyText(*object, "tooltip"), R"("Hello")");
        set = SetWithUndo(doc.fDocument, *object, kHelpTip, R"("")");
        EXPECT_TRUE(set.handled);
        EXPECT_EQ(KeyText(*object, "tooltip"), "undefined");
        set = SetWithUndo(doc.fDocument, *object, kHelpTip, "5");
        EXPECT_FALSE(set.handled);
        EXPECT_EQ(KeyText(*object, "tooltip"), "undefined");
        ASSERT_TRUE(doc.fDocument.Undo());   // the refused one made no change
        ASSERT_TRUE(doc.fDocument.Undo());
        ASSERT_TRUE(doc.fDocument.Undo());
        EXPECT_EQ(ObjectText(*object), before);
    }
}

namespace {

// A JSON text with the keys of every object in order of name.
std::string WtSortedText(const VJSONValue& inValue)
{
    if (const VJSONObject* object = inValue.GetObject()) {
        std::map<std::string, std::string> keys;
        for (VIndex i = 0; i < object->GetCount(); ++i)
            keys[object->GetNthName(i)->ToStdString()] = WtSortedText(*object->GetNthValue(i));
        std::string text = "{";
        for (const auto& [key, item] : keys)
            text += (text.size() > 1 ? "," : "") + ("\"" + key + "\":") + item;
        return text + "}";
    }
    if (const VJSONArray* array = inValue.GetArray()) {
        std::string text = "[";
        for (size_t i = 0; i < array->GetCount(); ++i)
            text += (i > 0 ? "," : "") + WtSortedText(array->GetAt(i));
        return text + "]";
    }
    return JSONText(inValue);
}

// A form file's JSON with sorted keys; its geometry stamp, a count of the
// changes that moved objects, apart.
std::string WtFileText(const std::filesystem::path& inPath, double* outStamp = nullptr)
{
    std::ifstream in(inPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    VJSONValue form = ParseValue(text.str());
    if (VJSONObject* object = form.GetObject(); object != nullptr && outStamp != nullptr) {
        *outStamp = object->GetProperty(VString("geometryStamp")).GetNumber();
        object->RemoveProperty(VString("geometryStamp"));
    }
    return WtSortedText(form);
}

}   // namespace

TEST(WidgetTable, AFormOfTheLaterWidgetsIsSavedAsItWasRead)
{
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "widgetsiiXXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    const fs::path file = root / "Project" / "Sources" / "Forms" / "WidgetsII" / "form.8ZForm";
    fs::create_directories(file.parent_path());
    fs::copy_file(fs::path(OVAK_TEST_DATA_DIR) / "widgets-ii.8ZForm", file);
    const std::string original = WtFileText(file);
    {
        (void)VI_Manager::Init();
        VJSONLayoutDocument document(nullptr, VFilePath(VString(file.string().c_str())));
        ASSERT_TRUE(document.ReadLayout());
        // Each object is its type's widget.
        const auto is = [&document](const char* inName, auto* inType) {
            using T = std::remove_pointer_t<decltype(inType)>;
            return dynamic_cast<T*>(document.FindObject(VString(inName))) != nullptr;
        };
        EXPECT_TRUE(is("Amount", (VJsonWidgetInput*)nullptr));
        EXPECT_TRUE(is("Tree", (VJsonWidgetList*)nullptr));
        EXPECT_TRUE(is("Choice", (VJsonWidgeDropDown*)nullptr));
        EXPECT_TRUE(is("Logo", (VJsonWidgetStaticPicture*)nullptr));
        EXPECT_TRUE(is("Divider", (VJsonWidgetSplitter*)nullptr));
        EXPECT_TRUE(is("Lines", (VJsonWidgetSubform*)nullptr));
        EXPECT_TRUE(is("Notes", (VJsonWidgetWrite*)nullptr));
        EXPECT_TRUE(is("People", (VJsonWidgetListBox*)nullptr));
        ASSERT_TRUE(document.Save());
        EXPECT_EQ(WtFileText(file), original);

        // Every property each object offers set to the value it shows
        // shows that value, and its undo gives the object back.
        for (const char* name : {"Amount", "Tree", "Choice", "Logo", "Divider", "Lines", "Notes", "People"}) {
            auto* object = dynamic_cast<VJsonLayoutObject*>(document.FindObject(VString(name)));
            ASSERT_NE(object, nullptr) << name;
            for (::LayoutObject::ObjectProperty id = 0; id < 700; ++id) {
                if (object->CanHandleProperty(id) != 1)
                    continue;
                SCOPED_TRACE(std::string(name) + " property " + std::to_string(id));
                const std::string before = ObjectText(*object);
                const std::string shown = Shown(*object, id);
                if (shown == "undefined")
                    continue;
                const SetResult set = SetWithUndo(document, *object, id, shown);
                if (!set.handled)
                    continue;
                EXPECT_EQ(Shown(*object, id), shown);
                ASSERT_TRUE(document.Undo());
                EXPECT_EQ(ObjectText(*object), before);
            }
        }
        // Every property each object offers, reset and undone as the
        // property list does it, leaves the form as it was.
        for (const char* name : {"Amount", "Tree", "Choice", "Logo", "Divider", "Lines", "Notes", "People"}) {
            auto* object = dynamic_cast<VJsonLayoutObject*>(document.FindObject(VString(name)));
            ASSERT_NE(object, nullptr) << name;
            for (::LayoutObject::ObjectProperty id = 0; id < 700; ++id) {
                if (object->CanHandleProperty(id) != 1)
                    continue;
                std::unique_ptr<VUndoCmd> undo(object->CreateUndoCommand(id));
                if (undo == nullptr || !object->ResetProperty(id))
                    continue;
                std::unique_ptr<VUndoCmd>(undo->Run()).reset();
            }
        }
        ASSERT_TRUE(document.Save());
        // Only the stamp counts the changes that were made and undone.
        double stamp = 0;
        const std::string saved = WtFileText(file, &stamp);
        double originalStamp = 0;
        const std::string kept = WtSortedText([&] {
            VJSONValue form = ParseValue(original);
            originalStamp = form.GetObject()->GetProperty(VString("geometryStamp")).GetNumber();
            form.GetObject()->RemoveProperty(VString("geometryStamp"));
            return form;
        }());
        EXPECT_EQ(saved, kept);
        EXPECT_GE(stamp, originalStamp);
    }
    std::error_code error;
    fs::remove_all(root, error);
}
