// The plug-in area widget against a real plug-in: the editor-events test
// bundle of tests/plugins/tool, loaded into the application database's
// plug-in list, answers the initialisation, the advanced properties'
// question and edit, draws into the area's bitmap and is told to release
// the area. An area whose plug-in does not take editor events, or whose
// kind names no plug-in, gets nothing and draws its placeholder. The
// loaded areas are kinds of the property list.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "database/V8ZDatabase.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/layout_jsonform/LayoutEditor_JSONForm.h"
#include "formeditor/widgets/detail/VJsonWidgetPlugin.h"
#include "platform/core/VError.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/V8ZPlugins.h"
#include "tests/formeditor/support/TestPluginDatabase.h"
#include "tests/formeditor/support/WidgetDefaultsBundle.h"
#include "tests/formeditor/widgets/support/WidgetHarness.h"
#include "values/context/VApplicationDatabases.h"

using namespace ovak;
using namespace widgettests;
namespace fs = std::filesystem;

namespace {

// The plug-in is loaded once for the whole suite, so its answers, event log and released block
// count are shared by the tests. A test therefore calls Configure before the action it measures
// and reads the log or the count after it. The widgets themselves live in a document local to each
// test.
class PluginWidget : public ::testing::Test {
protected:
    static void SetUpTestSuite() { formeditortests::TestPluginDatabase::SetUp("ovak-plugin-widget"); }
    static void TearDownTestSuite() { formeditortests::TestPluginDatabase::TearDown(); }

    // The caller names the function pointer type, and it must match the plug-in's exported
    // function exactly, since a lookup by name can't check the signature. Callers test the result
    // for null before calling through it.
    template <typename F>
    static F Symbol(const char* inName)
    {
        return formeditortests::TestPluginDatabase::Symbol<F>(inName);
    }
    // The order of these members matters: several tests fill them by position, so {0, 0, 0, 1, 10,
    // 1, 0} means accept, an edit length of 10 and a null block. A new member belongs at the end,
    // or those rows change meaning. A default Answers leaves each answer at zero.
    struct Answers {
        int keepPrivate = 0, answerQuestion = 0, draw = 0, accept = 0, editLength = 0, nullBlock = 0, claimed = 0;
    };
    // Besides setting the answers, this starts the log and the released block count afresh, which
    // the loops below rely on when they compare whole logs. Calling it between an action and its
    // check would lose what is to be checked. The assertion leaves only this helper, not the
    // calling test.
    static void Configure(const Answers& inAnswers)
    {
        auto configure = Symbol<void (*)(int, int, int, int, int, int, int)>("EA_Configure");
        ASSERT_NE(configure, nullptr) << "the editor-events plug-in is not loaded";
        configure(inAnswers.keepPrivate, inAnswers.answerQuestion, inAnswers.draw, inAnswers.accept,
                  inAnswers.editLength, inAnswers.nullBlock, inAnswers.claimed);
    }
    // The fallback text equals none of the expected logs, so a plug-in that failed to load shows
    // up as a failed comparison instead of a call through null.
    static std::string Log()
    {
        auto log = Symbol<const char* (*)()>("EA_GetEventLog");
        return log != nullptr ? log() : "(not loaded)";
    }
    // Blocks the plug-in handed over and has since seen released. The fallback of -1 can't be
    // mistaken for the valid count of 0.
    static int ReleasedBlocks()
    {
        auto count = Symbol<int (*)()>("EA_GetReleasedBlocks");
        return count != nullptr ? count() : -1;
    }

    // inExtra is pasted in just before the closing brace, so it must be empty or start with a
    // comma. The area covers x 20 to 220 and y 20 to 120, which the pixel checks depend on, and
    // the name Area1 is what the placeholder caption falls back to.
    static VJsonWidgetPlugin* Area(WidgetDocument& ioDoc, const std::string& inExtra = "",
                                   const char* inKind = "%EA_Area")
    {
        return Load<VJsonWidgetPlugin>(ioDoc.fDocument,
                                       std::string(R"({"type":"plugin","pluginAreaKind":")") + inKind +
                                           R"(","left":20,"top":20,"width":200,"height":100)" + inExtra + "}",
                                       "Area1");
    }
};

}   // namespace

// The log shows an initialisation first and then the question, whose number depends on whether the
// plug-in keeps private data: 603 without it, 608 with it. The two last rows set the answer to 1
// and still expect no offer and an empty log, which proves that the refusal comes without calling
// the plug-in.
TEST_F(PluginWidget, AdvancedPropertiesOfferedOnlyWhenThePluginSaysSo)
{
    struct Row {
        const char* kind;
        int keepPrivate, answer;
        int offered;
        const char* log;   // what the plug-in heard
    } rows[] = {
        {"%EA_Area", 0, 1, 1, "605:1632:0: 603"},
        {"%EA_Area", 0, 0, 0, "605:1632:0: 603"},
        {"%EA_Area", 1, 1, 1, "605:1632:0: 608"},
        {"%EA_Area", 1, 0, 0, "605:1632:0: 608"},
        // A plug-in without editor events, and a kind of no plug-in.
        {"%AP_Area", 0, 1, 0, ""},
        {"%NoSuchArea", 0, 1, 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.kind) + " private " + std::to_string(row.keepPrivate) + " answer " +
                     std::to_string(row.answer));
        WidgetDocument doc;
        VJsonWidgetPlugin* area = Area(doc, "", row.kind);
        ASSERT_NE(area, nullptr);
        Answers answers;
        answers.keepPrivate = row.keepPrivate;
        answers.answerQuestion = row.answer;
        // Configured after the load, so the log holds only what the property questions below
        // cause.
        Configure(answers);
        EXPECT_EQ(area->GetObjectKind(), 100);
        // The kind itself can be edited whatever the plug-in answers, even for a kind that names
        // no plug-in; otherwise a wrong kind could not be replaced.
        EXPECT_EQ(area->CanHandleProperty(202), 1);
        EXPECT_EQ(area->CanHandleProperty(203), row.offered);
        EXPECT_EQ(Log(), row.log);
    }
}

// Runs the whole edit twice, because a plug-in with private data is called through other events
// (609 and 610) than one without (600 and 601). What ends up in the object must be the same for
// both.
TEST_F(PluginWidget, AcceptedEditStoresBase64InOneUndoStep)
{
    for (int keepPrivate : {0, 1}) {
        SCOPED_TRACE(keepPrivate);
        WidgetDocument doc;
        VJsonWidgetPlugin* area = Area(doc);
        ASSERT_NE(area, nullptr);
        const std::string before = ObjectText(*area);
        Answers answers;
        answers.keepPrivate = keepPrivate;
        answers.accept = 1;
        answers.editLength = 10;
        Configure(answers);
        ASSERT_TRUE(area->EditPlugInProps());
        EXPECT_EQ(Log(), keepPrivate ? "605:1632:0: 609:0 610:block" : "605:1632:0: 600:0 601:block");
        // The block belongs to the widget once the plug-in hands it over, so it must be released
        // exactly once after its bytes are taken.
        EXPECT_EQ(ReleasedBlocks(), 1);
        // Ten bytes become sixteen characters: the first nine give twelve, and the last one, "j",
        // gives "ag==" with its padding. KeyText shows the stored text, while GetCustomBytes gives
        // the decoded bytes.
        EXPECT_EQ(KeyText(*area, "customProperties"), R"("YWJjZGVmZ2hpag==")");
        EXPECT_EQ(area->GetCustomBytes(), "abcdefghij");

        // The next initialisation hands the plug-in the bytes it gave.
        Configure(answers);
        (void)area->CanHandleProperty(203);
        // The first 22 characters are the initialisation with its byte count and bytes: 12 for
        // "605:1632:10:" and 10 for the data. The question that follows differs with keepPrivate
        // and is left out of the comparison.
        EXPECT_EQ(Log().substr(0, 22), "605:1632:10:abcdefghij");

        // The decoded bytes must follow the key through undo and redo. A copy kept from the edit
        // and not renewed would still give the ten bytes here.
        ASSERT_TRUE(doc.fDocument.Undo());
        EXPECT_EQ(ObjectText(*area), before);
        EXPECT_EQ(area->GetCustomBytes(), "");
        ASSERT_TRUE(doc.fDocument.Redo());
        EXPECT_EQ(area->GetCustomBytes(), "abcdefghij");

        // Accepted with no bytes: the key goes.
        answers.editLength = 0;
        Configure(answers);
        ASSERT_TRUE(area->EditPlugInProps());
        EXPECT_EQ(KeyText(*area, "customProperties"), "undefined");
        EXPECT_EQ(area->GetCustomBytes(), "");
    }
}

// The three rows differ in what must be released. Without acceptance, or without a block, there is
// nothing to free. In the last row the plug-in claims 16777217 bytes, one more than 16 MB, with an
// edit length of only 4: the answer is refused, yet the block was handed over and must still be
// released once.
TEST_F(PluginWidget, RefusedOrUnsoundAnswersChangeNothing)
{
    struct Row {
        const char* what;
        Answers answers;
        int released;
    } rows[] = {
        {"not accepted", {0, 0, 0, 0, 10, 0, 0}, 0},
        {"a length without a block", {0, 0, 0, 1, 10, 1, 0}, 0},
        {"a length beyond 16 MB", {0, 0, 0, 1, 4, 0, 16 * 1024 * 1024 + 1}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        WidgetDocument doc;
        // The area starts with "YWJj", which is "abc", so a refusal that cleared the old
        // properties would be noticed as well as one that stored new ones.
        VJsonWidgetPlugin* area = Area(doc, R"(,"customProperties":"YWJj")");
        ASSERT_NE(area, nullptr);
        const std::string before = ObjectText(*area);
        Configure(row.answers);
        EXPECT_FALSE(area->EditPlugInProps());
        EXPECT_EQ(ObjectText(*area), before);
        EXPECT_EQ(area->GetCustomBytes(), "abc");
        EXPECT_EQ(ReleasedBlocks(), row.released);
        // Undo returns false when there is no step to take back. An edit that opened a step before
        // learning of the refusal would leave an empty one behind and fail here.
        EXPECT_FALSE(doc.fDocument.Undo()) << "no undo step";
    }
    // An area whose plug-in takes no editor events is never asked.
    WidgetDocument doc;
    VJsonWidgetPlugin* other = Area(doc, "", "%AP_Area");
    // The answers would be a good edit of ten bytes, so the false result can only come from the
    // kind of the area, and the empty log confirms that nothing was sent.
    Configure(Answers{0, 0, 0, 1, 10, 0, 0});
    EXPECT_FALSE(other->EditPlugInProps());
    EXPECT_EQ(Log(), "");
}

TEST_F(PluginWidget, CustomPropertiesReadAsBase64)
{
    WidgetDocument doc;
    VJsonWidgetPlugin* good = Area(doc, R"(,"customProperties":"YWJj")");
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->GetCustomBytes(), "abc");

    VErrorContext& errors = VErrorContext::Current();
    // The error context outlives the single call, so it is emptied before the load to make sure
    // the code checked below stems from this text, and again at the end so that later tests don't
    // find it.
    errors.Clear();
    auto* bad = Load<VJsonWidgetPlugin>(doc.fDocument, R"({"type":"plugin","customProperties":"not*base64!"})", "Bad");
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->GetCustomBytes(), "");
    EXPECT_EQ(errors.GetLastErrorCode(), MakeError(kCOMPONENT_TOOLBOX, 3));
    errors.Clear();
}

// Each area starts with custom properties, so a row shows both that its own key is stored and that
// the advanced properties survive, except when the kind changes. In that row a single undo must
// bring back the old kind and the dropped bytes together, which the comparison of the whole object
// text checks.
TEST_F(PluginWidget, PropertiesSetResetAndUndo)
{
    struct Row {
        ::LayoutObject::ObjectProperty id;
        const char* key;
        const char* value;
        const char* stored;
    } rows[] = {
        {241, "dataSource", R"("vArea")", R"("vArea")"},
        {517, "borderStyle", R"("solid")", R"("solid")"},
        {204, "dataSourceTypeHint", R"("text")", R"("text")"},
        {247, "focusable", "true", "true"},
        {249, "dragging", R"("custom")", R"("custom")"},
        {250, "dropping", R"("automatic")", R"("automatic")"},
        {202, "pluginAreaKind", R"("%AP_Area")", R"("%AP_Area")"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        WidgetDocument doc;
        VJsonWidgetPlugin* area = Area(doc, R"(,"customProperties":"YWJj")");
        ASSERT_NE(area, nullptr);
        const std::string before = ObjectText(*area);
        const SetResult set = SetWithUndo(doc.fDocument, *area, row.id, row.value);
        EXPECT_TRUE(set.handled);
        EXPECT_EQ(KeyText(*area, row.key), row.stored);
        // A new kind drops the previous kind's advanced properties.
        EXPECT_EQ(KeyText(*area, "customProperties"), row.id == 202 ? "undefined" : R"("YWJj")");
        ASSERT_TRUE(doc.fDocument.Undo());
        EXPECT_EQ(ObjectText(*area), before);
        EXPECT_EQ(area->GetCustomBytes(), "abc");
        ASSERT_TRUE(doc.fDocument.Redo());
        // This needs the redo above, which puts the value back after the undo; a reset right after
        // the undo would not remove the value the row had set.
        EXPECT_TRUE(area->ResetProperty(row.id));
        EXPECT_EQ(KeyText(*area, row.key), "undefined");
    }
    // A data source must be a plain variable.
    WidgetDocument doc;
    VJsonWidgetPlugin* area = Area(doc);
    // "1+2" is an expression, so the set is not handled. The key was absent before and must stay
    // absent, not appear with an empty or partial value.
    EXPECT_FALSE(SetWithUndo(doc.fDocument, *area, 241, R"("1+2")").handled);
    EXPECT_EQ(KeyText(*area, "dataSource"), "undefined");
}

// Two ways of drawing are covered: the plug-in paints real pixels, checked in an image, and the
// placeholder is checked in a recorded log of drawing calls. With private data the draw event is
// 607, without it 26, and both come after an initialisation.
TEST_F(PluginWidget, DrawsThroughThePluginOrItsPlaceholder)
{
    for (int keepPrivate : {0, 1}) {
        SCOPED_TRACE(keepPrivate);
        WidgetDocument doc;
        VJsonWidgetPlugin* area = Area(doc, R"(,"dataSource":"vArea")");
        ASSERT_NE(area, nullptr);
        Answers answers;
        answers.keepPrivate = keepPrivate;
        answers.draw = 1;
        Configure(answers);
        // The page is larger than the area on each side: 240 by 140 around an area from 20,20 to
        // 220,120. The pixel at 120,70 is the centre of the area, and 10,10 lies in the margin,
        // where an alpha of 0 means that nothing was painted.
        VImageGraphicContext page(240, 140);
        area->DrawObject(page, nullptr, 0, 0);
        EXPECT_EQ(Log(), keepPrivate ? "605:1632:0: 607:cairo:nowindow:0:0" : "605:1632:0: 26:cairo:nowindow:0:0");
        const VColor inside = page.GetPixel(120, 70);
        EXPECT_EQ(inside.GetRed(), 255);
        EXPECT_EQ(inside.GetGreen(), 0);
        EXPECT_EQ(page.GetPixel(10, 10).GetAlpha(), 0) << "nothing outside the area";
    }
    // A plug-in that does not draw, and a kind of no plug-in: the
    // placeholder, captioned with the variable or else the quoted name.
    struct Row {
        const char* kind;
        const char* extra;
        const char* caption;
    } rows[] = {
        {"%EA_Area", R"(,"dataSource":"vArea")", "vArea"}, {"%NoSuchArea", "", R"("\"Area1\"")"},   // quoted in the log
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        WidgetDocument doc;
        VJsonWidgetPlugin* area = Area(doc, row.extra, row.kind);
        // With draw left at 0 the plug-in of the first row is present but does not draw, so the
        // area must fall back to the placeholder just like the unknown kind in the second row. The
        // caption prefers the data source and uses the object's name only without one.
        Configure(Answers{});
        VRecordingGraphicContext recording;
        area->DrawObject(recording, nullptr, 0, 0);
        EXPECT_NE(recording.GetLog().find("image src=0,0,"), std::string::npos) << recording.GetLog();
        EXPECT_NE(recording.GetLog().find(row.caption), std::string::npos) << recording.GetLog();
    }
}

// The inner blocks are needed: the document and its widget are destroyed at the closing brace, and
// only then can the release event 606 be in the log. The log is read before the next Configure,
// which would empty it.
TEST_F(PluginWidget, PluginReleasesTheAreaWithTheWidget)
{
    Answers answers;
    answers.keepPrivate = 1;
    {
        WidgetDocument doc;
        VJsonWidgetPlugin* area = Area(doc);
        ASSERT_NE(area, nullptr);
        Configure(answers);
        (void)area->CanHandleProperty(203);
    }
    EXPECT_EQ(Log(), "605:1632:0: 608 606");
    // Without private data nothing is released.
    answers.keepPrivate = 0;
    {
        WidgetDocument doc;
        VJsonWidgetPlugin* area = Area(doc);
        Configure(answers);
        (void)area->CanHandleProperty(203);
    }
    EXPECT_EQ(Log(), "605:1632:0: 603");
}

// The property list's advanced properties row opens the plug-in's editor
// for the first selected plug-in area, as one undo step of the editor.
TEST_F(PluginWidget, TheEditorOpensTheAdvancedPropertiesOfTheSelectedArea)
{
    WidgetDocument doc;
    VJsonWidgetPlugin* area = Area(doc);
    ASSERT_NE(area, nullptr);
    const std::string before = ObjectText(*area);
    LayoutEditor_JSONForm editor(&doc.fDocument);
    VJSONLayoutCommand command(VJsonWidgetPlugin::kProp_CustomProperties);
    bool refresh = false;
    // Accepts an edit of three bytes, "abc", stored below as "YWJj". It is configured once for
    // both calls, so the empty log after the first shows that without a selection the plug-in is
    // not even initialised.
    Configure(Answers{0, 1, 0, 1, 3, 0, 0});
    EXPECT_FALSE(editor.SetProperty(VJsonWidgetPlugin::kProp_CustomProperties, &command, refresh))
        << "nothing selected";
    EXPECT_EQ(Log(), "");
    // The editor finds its target through the selection, so the same command that was refused
    // above succeeds once the area is selected.
    area->SelectObject();
    EXPECT_TRUE(editor.SetProperty(VJsonWidgetPlugin::kProp_CustomProperties, &command, refresh));
    EXPECT_EQ(KeyText(*area, "customProperties"), R"("YWJj")");
    EXPECT_TRUE(doc.fDocument.IsDirty());
    ASSERT_TRUE(doc.fDocument.Undo());
    EXPECT_EQ(ObjectText(*area), before);
}

// The plug-in areas the loaded plug-ins declare are object kinds of the
// property list: each one's name without its mark, an entry of "PlugIns"
// standing for its full name with the kind 101 onwards, and a member of the
// plug-in family between the area kind and the empty name.
TEST_F(PluginWidget, TheLoadedPlugInAreasAreKindsOfThePropertyList)
{
    std::vector<VString> areas;
    GetPluginCommandAreaNames(areas);
    ASSERT_FALSE(areas.empty()) << "the test plug-ins declare no area";
    // Init is given a bare file name, so the definition is written into the Resources folder
    // beside the folder of the bundle's executable, two levels up from the executable itself.
    const fs::path definition = fs::path(testwidgets::DefaultsBundleExecutable()).parent_path().parent_path() /
                                "Resources" / "PlugInKinds.json";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before Init reads it. Its single entry stands for a list that already has content,
    // to show that the areas are added after it and don't replace it.
    std::ofstream(definition) << R"({"lists":{"PlugIns":[{"display":"First","value":"first","enum":7}]}})";
    LayoutEditor_Globals_JSONForm globals(VString("PlugInKinds.json"));
    globals.Init(false);
    // Init has read the definition by now, so the file is removed before the first assertion that
    // could leave the test early and keep it in the bundle.
    fs::remove(definition);
    const VChoiceListEx* list = globals.GetChoiceListEx(VString("PlugIns"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetEntries().size(), areas.size() + 1) << "the definition's entry, then one per area";
    // The expected family is built alongside the entries: 100 for the area kind, then one number
    // per area, then -1. With two areas it is 100, 101, 102, -1, and the comparison below checks
    // the order too.
    std::vector<int32_t> family{100};
    for (size_t i = 0; i < areas.size(); ++i) {
        SCOPED_TRACE(areas[i].ToStdString());
        // Offset by one because entry 0 is the definition's own "First". Area 0 is thus entry 1
        // with the kind 101; a name such as "%EA_Area" is shown as "EA_Area" while the value keeps
        // the full name.
        const VChoiceListEx::Entry& entry = list->GetEntries()[i + 1];
        const std::string full = areas[i].ToStdString();
        EXPECT_EQ(entry.fLabel.ToStdString(), full.substr(1));
        ASSERT_TRUE(entry.fValue.IsString());
        EXPECT_EQ(entry.fValue.GetStringPtr()->ToStdString(), full);
        EXPECT_EQ(entry.fEnum, int32_t(101 + i));
        EXPECT_EQ(globals.GetKindName(int(101 + i)).ToStdString(), full.substr(1));
        family.push_back(int32_t(101 + i));
    }
    family.push_back(-1);
    ASSERT_NE(globals.GetKindFamily(9), nullptr);
    EXPECT_EQ(*globals.GetKindFamily(9), family);
    EXPECT_EQ(globals.GetPluginAreaNames().size(), areas.size());
}
