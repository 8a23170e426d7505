// Plug-in areas of binary forms against a real plug-in: the editor-events
// test bundle of tests/plugins/tool, loaded into the application database's
// plug-in list, is introduced to the area once (with the initialisation
// record of the object's look, page and table), answers the extended
// properties' question, draws into the area's bitmap, edits the custom
// properties the form stores as its "DfPr" chunk (one undo step, through the
// property list), and hears the release when the area stops being one.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <stdlib.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "database/V8ZDatabase.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/layout/detail/LayoutPropertyList.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/objects/document/detail/VIFFObjectTemplates.h"
#include "forms/binary/VIFFDescriptionBags.h"
#include "forms/drawing/VI_Manager.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VValueBag.h"
#include "platform/graphics/VImageGraphicContext.h"
#include "tests/formeditor/support/TestPluginDatabase.h"
#include "platform/graphics/VRecordingGraphicContext.h"
#include "platform/mac/IFFChunks.h"
#include "plugins/V8ZPluginCalls.h"
#include "plugins/V8ZPlugins.h"
#include "tests/support/ApplicationStrings.h"
#include "values/context/VApplicationDatabases.h"

using namespace ovak;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;
using Record = std::array<unsigned char, 80>;

Bytes Packed(const VIFFLayoutContent& inDoc)
{
    Bytes bytes;
    EXPECT_EQ(inDoc.PackFormat(bytes), kIFFOkay);
    return bytes;
}

// Whether a chunk of the tag is in the packed form (written in this
// machine's order: "DfPr" reads "rPfD").
bool HoldsChunk(const Bytes& inBytes, const char* inTag)
{
    const char reversed[4] = {inTag[3], inTag[2], inTag[1], inTag[0]};
    return std::search(inBytes.begin(), inBytes.end(), inTag, inTag + 4) != inBytes.end() ||
           std::search(inBytes.begin(), inBytes.end(), reversed, reversed + 4) != inBytes.end();
}

template <class T>
T At(const Record& inRecord, size_t inOffset)
{
    T value{};
    std::memcpy(&value, inRecord.data() + inOffset, sizeof value);
    return value;
}

VJSONValue ShippedDescription()
{
    std::ifstream in(fs::path(OVAK_SOURCE_DIR) / "app_resources" / "PropertyList.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    VJSONValue value;
    EXPECT_EQ(VJSONImporter::ParseUTF8(bytes.data(), bytes.size(), value), VE_OK);
    return value;
}

class BinaryPlugInArea : public ::testing::Test {
protected:
    static void SetUpTestSuite() { formeditortests::TestPluginDatabase::SetUp("ovak-binary-plugin"); }
    static void TearDownTestSuite() { formeditortests::TestPluginDatabase::TearDown(); }
    void SetUp() override { VIFFObjectTemplates::Clear(); }
    void TearDown() override { VIFFObjectTemplates::Clear(); }

    template <typename F>
    static F Symbol(const char* inName)
    {
        return formeditortests::TestPluginDatabase::Symbol<F>(inName);
    }
    struct Answers {
        int keepPrivate = 0, answerQuestion = 0, draw = 0, accept = 0, editLength = 0, nullBlock = 0, claimed = 0;
    };
    static void Configure(const Answers& inAnswers)
    {
        auto configure = Symbol<void (*)(int, int, int, int, int, int, int)>("EA_Configure");
        ASSERT_NE(configure, nullptr) << "the editor-events plug-in is not loaded";
        configure(inAnswers.keepPrivate, inAnswers.answerQuestion, inAnswers.draw, inAnswers.accept,
                  inAnswers.editLength, inAnswers.nullBlock, inAnswers.claimed);
    }
    static std::string Log()
    {
        auto log = Symbol<const char* (*)()>("EA_GetEventLog");
        return log != nullptr ? log() : "(not loaded)";
    }
    static Record LastRecord()
    {
        Record record{};
        if (auto get = Symbol<void (*)(unsigned char*)>("EA_GetLastRecord"))
            get(record.data());
        return record;
    }

    // A form on table 3 with a plug-in area of that kind at (20, 20),
    // 200 x 100, selected, on page 1.
    VarObject* MakeArea(const char* inKind = "%EA_Area", const char* inVariable = "vArea")
    {
        fDoc.GetHeader().sizeX = 400;
        fDoc.GetHeader().sizeY = 300;
        fDoc.SetFormTable(3);
        auto* area = dynamic_cast<VarObject*>(fDoc.CreateNewObject(100, Point{20, 20}, true, true));
        if (area == nullptr)
            return nullptr;
        area->SetBounds(Rect{20, 20, 120, 220});
        VStringToDisplayFormat(VString(inKind), area->fFormat);
        area->fVariable = VString(inVariable);
        area->fDraggable = true;
        area->SetLook(7);
        VRefPtr<VValueBag> bag = AdoptRef(new VValueBag());
        binaryform::PlainFontToBag(VString("DejaVu Sans"), 14, 0, 0, *bag);
        area->fDescriptions.font = bag;
        fDoc.DeselectAll();
        area->SelectObject();
        return area;
    }

    ApplicationStrings fStrings;
    VIFFLayoutContent fDoc;
};

}   // namespace

TEST_F(BinaryPlugInArea, IntroducedOnceWithTheRecordOfItsLookPageAndTable)
{
    VarObject* area = MakeArea("%EA_Area", "<>vArea");
    ASSERT_NE(area, nullptr);
    Configure(Answers{0, 1, 0, 0, 0, 0, 0});
    EXPECT_EQ(fDoc.CanHandleProperty(203), 1);
    const Record record = LastRecord();
    EXPECT_EQ(At<int16_t>(record, 0), 1632);
    EXPECT_EQ(record[6], 14) << "font size";
    EXPECT_EQ(At<int16_t>(record, 30), fDoc.GetCurrentPage());
    EXPECT_EQ(At<int16_t>(record, 32), 3) << "the form's table";
    EXPECT_EQ(At<const void*>(record, 34), VI_Manager::GetHandler(7)) << "the drawing handler of the look";
    EXPECT_EQ(record[42], 1) << "draggable";
    EXPECT_EQ(record[43], 0) << "not droppable";
    EXPECT_EQ(At<int16_t>(record, 44), 7) << "look";
    EXPECT_EQ(At<const void*>(record, 54), nullptr) << "no context outside drawing";
    EXPECT_EQ(record[78], 1) << "an interprocess variable";
    // Live from then on: the next question is asked without a second
    // introduction.
    EXPECT_EQ(fDoc.CanHandleProperty(203), 1);
    EXPECT_EQ(Log(), "605:1632:0: 603 603");
    EXPECT_TRUE(area->IsPlugInLive());
    // The command's name is the format: the row of 202 is not offered.
    EXPECT_EQ(fDoc.CanHandleProperty(202), 0);
    EXPECT_EQ(fDoc.CanHandleProperty(246), 0);
}

TEST_F(BinaryPlugInArea, ExtendedPropertiesOfferedOnlyWhenThePluginSaysSo)
{
    struct Row {
        const char* kind;
        int keepPrivate, answer;
        int offered;
        const char* log;
    } rows[] = {
        {"%EA_Area", 0, 1, 1, "605:1632:0: 603"},
        {"%EA_Area", 0, 0, 0, "605:1632:0: 603"},
        {"%EA_Area", 1, 1, 1, "605:1632:0: 608"},
        {"%EA_Area", 1, 0, 0, "605:1632:0: 608"},
        // A plug-in without editor events, and a format naming no plug-in.
        {"%AP_Area", 0, 1, 0, ""},
        {"%NoSuchArea", 0, 1, 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.kind) + " private " + std::to_string(row.keepPrivate));
        VIFFLayoutContent doc;
        fDoc.swap(doc);
        ASSERT_NE(MakeArea(row.kind), nullptr);
        Configure(Answers{row.keepPrivate, row.answer, 0, 0, 0, 0, 0});
        EXPECT_EQ(fDoc.CanHandleProperty(203), row.offered);
        EXPECT_EQ(Log(), row.log);
        EXPECT_EQ(fDoc.CanHandleProperty(202), std::string(row.kind) == "%NoSuchArea" ? 1 : 0);
    }
}

TEST_F(BinaryPlugInArea, DrawsThroughThePluginIntoTheEditorOrShowsItsPlaceholder)
{
    for (int keepPrivate : {0, 1}) {
        SCOPED_TRACE(keepPrivate);
        VIFFLayoutContent doc;
        fDoc.swap(doc);
        VarObject* area = MakeArea();
        ASSERT_NE(area, nullptr);
        Configure(Answers{keepPrivate, 0, 1, 0, 0, 0, 0});
        VImageGraphicContext page(240, 140);
        VIFFDrawLayoutObject(page, area, 0, 0, nullptr, &fDoc);
        // The classic event carries the table in the modifiers and the
        // interprocess flag in the position.
        EXPECT_EQ(Log(), keepPrivate ? "605:1632:0: 607:cairo:nowindow:0:0" : "605:1632:0: 26:cairo:nowindow:3:0");
        EXPECT_NE(At<const void*>(LastRecord(), 54), nullptr) << "the bitmap's context";
        const VColor inside = page.GetPixel(120, 70);
        EXPECT_EQ(inside.GetRed(), 255);
        EXPECT_EQ(inside.GetGreen(), 0);
        EXPECT_EQ(page.GetPixel(10, 10).GetAlpha(), 0) << "nothing outside the area";
    }
    // A plug-in that leaves the message as it was, and a format of no
    // plug-in: the placeholder (its picture is the application's), captioned
    // with the variable or the quoted object name.
    struct Row {
        const char* kind;
        const char* variable;
        bool named;
    } rows[] = {{"%EA_Area", "vArea", false}, {"%NoSuchArea", "", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        VIFFLayoutContent doc;
        fDoc.swap(doc);
        VarObject* area = MakeArea(row.kind, row.variable);
        ASSERT_NE(area, nullptr);
        Configure(Answers{});
        VRecordingGraphicContext recording;
        VIFFDrawLayoutObject(recording, area, 0, 0, nullptr, &fDoc);
        const std::string caption =
            row.named ? "\\\"" + area->GetName().ToStdString() + "\\\"" : std::string(row.variable);
        EXPECT_NE(recording.GetLog().find(caption), std::string::npos) << recording.GetLog();
    }
}

TEST_F(BinaryPlugInArea, PropertyListEditStoresTheCustomPropertiesInOneUndoStep)
{
    VJSONValue description = ShippedDescription();
    LayoutPropertyList list(&description);
    ASSERT_TRUE(list.IsLoaded());
    for (int keepPrivate : {0, 1}) {
        SCOPED_TRACE(keepPrivate);
        VIFFLayoutContent doc;
        fDoc.swap(doc);
        VarObject* area = MakeArea();
        ASSERT_NE(area, nullptr);
        const Bytes before = Packed(fDoc);
        EXPECT_FALSE(HoldsChunk(before, "DfPr"));
        const size_t steps = fDoc.GetUndo().CountUndoSteps();
        Configure(Answers{keepPrivate, 1, 0, 1, 10, 0, 0});
        list.Update(fDoc);
        ASSERT_NE(list.FindRow(203), nullptr) << "the row shows for a plug-in that offers it";
        ASSERT_TRUE(list.SetString(fDoc, 203, VString(), false));
        // The list asks again once the edit is made.
        EXPECT_EQ(Log(), keepPrivate ? "605:1632:0: 608 609:0 610:block 608" : "605:1632:0: 603 600:0 601:block 603");
        area = dynamic_cast<VarObject*>(fDoc.GetSelection().front());
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(std::string(area->fCustomProps.begin(), area->fCustomProps.end()), "abcdefghij");
        const Bytes after = Packed(fDoc);
        EXPECT_TRUE(HoldsChunk(after, "DfPr"));
        EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), steps + 1);

        // The plug-in is handed the bytes it gave at its next edit.
        Configure(Answers{keepPrivate, 1, 0, 0, 0, 0, 0});
        VJSONLayoutCommand command(203);
        EXPECT_FALSE(fDoc.SetProperty(203, &command)) << "refused";
        EXPECT_EQ(At<int32_t>(LastRecord(), 24), 10);
        EXPECT_EQ(Packed(fDoc), after) << "a refusal changes nothing";
        EXPECT_EQ(fDoc.GetUndo().CountUndoSteps(), steps + 1);

        ASSERT_TRUE(fDoc.Undo());
        EXPECT_EQ(Packed(fDoc), before);
        ASSERT_TRUE(fDoc.Redo());
        EXPECT_EQ(Packed(fDoc), after);

        // Accepted with no bytes: no custom properties, no chunk.
        Configure(Answers{keepPrivate, 1, 0, 1, 0, 0, 0});
        ASSERT_TRUE(fDoc.SetProperty(203, &command));
        area = dynamic_cast<VarObject*>(fDoc.GetSelection().front());
        ASSERT_NE(area, nullptr);
        EXPECT_TRUE(area->fCustomProps.empty());
        EXPECT_FALSE(HoldsChunk(Packed(fDoc), "DfPr"));
    }
}

TEST_F(BinaryPlugInArea, UnsoundAnswersAreRefused)
{
    struct Row {
        const char* what;
        Answers answers;
    } rows[] = {
        {"a length without data", {0, 0, 0, 1, 10, 1, 0}},
        {"a length beyond 16 MB", {0, 0, 0, 1, 4, 0, 16 * 1024 * 1024 + 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        VIFFLayoutContent doc;
        fDoc.swap(doc);
        VarObject* area = MakeArea();
        ASSERT_NE(area, nullptr);
        area->fCustomProps = {'a', 'b', 'c'};
        const Bytes before = Packed(fDoc);
        Configure(row.answers);
        VJSONLayoutCommand command(203);
        EXPECT_FALSE(fDoc.SetProperty(203, &command));
        EXPECT_EQ(Packed(fDoc), before);
    }
}

TEST_F(BinaryPlugInArea, ReleasedWhenItStopsBeingAnAreaOrGoes)
{
    // Another kind replaces the object: the plug-in that kept area data
    // hears the release.
    VarObject* area = MakeArea();
    ASSERT_NE(area, nullptr);
    Configure(Answers{1, 0, 0, 0, 0, 0, 0});
    (void)fDoc.CanHandleProperty(203);
    VJSONLayoutCommand kind(200);
    kind.SetLong(13, false);
    ASSERT_TRUE(fDoc.SetProperty(200, &kind));
    EXPECT_EQ(Log(), "605:1632:0: 608 606");

    // Without area data nothing is released; with it, closing the form
    // releases it.
    for (int keepPrivate : {0, 1}) {
        SCOPED_TRACE(keepPrivate);
        {
            VIFFLayoutContent doc;
            fDoc.swap(doc);
            ASSERT_NE(MakeArea(), nullptr);
            Configure(Answers{keepPrivate, 0, 0, 0, 0, 0, 0});
            (void)fDoc.CanHandleProperty(203);
            VIFFLayoutContent empty;
            fDoc.swap(empty);
        }
        EXPECT_EQ(Log(), keepPrivate ? "605:1632:0: 608 606" : "605:1632:0: 603");
    }
}
