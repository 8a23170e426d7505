// The JSON form definition: destination and markers of the descriptor, the
// descriptor itself, and the runtime header record with its pages, size,
// events and entry orders.
#include <gtest/gtest.h>

#include <string>

#include "forms/records/VFormInfo.h"
#include "forms/model/VJSONForm.h"
#include "platform/core/VJSONImporter.h"
#include "tests/forms/support/FormJSON.h"

using namespace ovak;
using formstest::Parse;

namespace {

// The parsed object is held by a local pointer that goes at return, so the tests depend on the
// form keeping what it needs of its JSON. No database is passed: these tests read keys and build
// records without one.
VRefPtr<VJSONForm> MakeForm(const std::string& inText, const char* inName = "Form1")
{
    VRefPtr<VJSONObject> json = Parse(inText);
    return VRefPtr<VJSONForm>(new VJSONForm(nullptr, nullptr, VString(inName), nullptr, json.Get()), false);
}

}  // namespace

// Codes run from 1 to 4, and 0 stands for no destination: a missing key, a value that is not a
// string, or a word in another case such as "ListPrinter".
TEST(FormDefinition, Destinations)
{
    struct Case {
        const char* json;
        int16_t code;
    } cases[] = {
        {R"({"destination":"detailScreen"})", 1}, {R"({"destination":"listScreen"})", 2},
        {R"({"destination":"detailPrinter"})", 3}, {R"({"destination":"listPrinter"})", 4},
        {R"({"destination":"ListPrinter"})", 0},  {R"({"destination":4})", 0}, {R"({})", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VJSONForm::GetFormDestination(Parse(c.json).Get()), c.code) << c.json;
        // A result of 0 has no word to write, so the round trip is made for the real codes alone.
        if (c.code != 0) {
            VRefPtr<VJSONObject> out(new VJSONObject, false);
            VJSONForm::ConvertFormDestinationToJSON(out.Get(), c.code);
            EXPECT_EQ(VJSONForm::GetFormDestination(out.Get()), c.code);
        }
    }
    EXPECT_EQ(VJSONForm::GetFormDestination(nullptr), 0);
    VRefPtr<VJSONObject> out(new VJSONObject, false);
    // 5 and 0 lie just outside the range 1 to 4. The writer must add no key for them, which is why
    // one object can take both calls and still be empty.
    VJSONForm::ConvertFormDestinationToJSON(out.Get(), 5);
    VJSONForm::ConvertFormDestinationToJSON(out.Get(), 0);
    EXPECT_TRUE(out->IsEmpty());
}

// Slot 0 is the footer, 1 the header, 2 the body, 3 to 12 the breaks and 13 to 22 the extra
// headers. Values are settled in the order header, extra headers, body, breaks, footer, and one
// below its predecessor is raised to it. With breaks [300,200], slot 4 becomes 300, and so does
// the missing footer. The eleventh and later breaks are dropped, as are headers after the tenth
// extra one. Numbers are first clamped to 16 bits, and a value of another type counts as 0.
TEST(FormDefinition, MarkersAreReadAndMadeNonDecreasing)
{
    struct Case {
        const char* json;
        int breaks, extraHeaders;
        std::vector<std::pair<int, short>> expected;   // slot, value
    } cases[] = {
        {R"({"markerHeader":100,"markerBody":250,"markerBreak":[300,200]})", 2, 0,
         {{1, 100}, {2, 250}, {3, 300}, {4, 300}, {0, 300}}},
        {R"({"markerHeader":100,"markerBody":250})", 0, 0, {{1, 100}, {2, 250}, {3, 250}, {0, 250}}},
        {R"({"markerHeader":[100,50]})", 0, 1, {{1, 100}, {13, 100}, {2, 100}, {0, 100}}},
        {R"({"markerBreak":[1,2,3,4,5,6,7,8,9,10,11,12]})", 10, 0, {{3, 1}, {12, 10}, {0, 10}}},
        {R"({"markerHeader":[1,2,3,4,5,6,7,8,9,10,11,12]})", 0, 10, {{1, 1}, {13, 2}, {22, 11}, {0, 11}}},
        {R"({"markerBreak":40,"markerFooter":30})", 1, 0, {{3, 40}, {0, 40}}},
        {R"({"markerBody":99999,"markerFooter":-99999})", 0, 0, {{2, 32767}, {0, 32767}}},
        {R"({"markerBody":"250","markerBreak":"x","markerHeader":{}})", 0, 0, {{2, 0}, {0, 0}}},
    };
    // One empty form serves all cases, because GetMarkers reads the object passed to it and not
    // the form's own JSON.
    VRefPtr<VJSONForm> form = MakeForm("{}");
    for (const Case& c : cases) {
        // Starting at -1 shows that both counts are written even when they are 0.
        int breaks = -1, extra = -1;
        // The array is left unset, so a slot checked below has a value only if GetMarkers filled
        // it. Unused break slots are filled too: the second case has no break and still expects
        // 250 in slot 3.
        short markers[23];
        form->GetMarkers(Parse(c.json).Get(), &breaks, &extra, markers);
        EXPECT_EQ(breaks, c.breaks) << c.json;
        EXPECT_EQ(extra, c.extraHeaders) << c.json;
        for (auto [slot, value] : c.expected)
            EXPECT_EQ(markers[slot], value) << c.json << " slot " << slot;
    }
}

// The first argument of CreateFormInfo comes back as the form ID. The second, when true, makes the
// descriptor invisible.
TEST(FormDefinition, DescriptorOfALoadedForm)
{
    VRefPtr<VJSONForm> form = MakeForm(
        R"({"destination":"listScreen","shared":true,"markerHeader":10,"markerBody":20,"markerBreak":[30]})",
        "A very long form name that does not fit in 31 bytes");
    VRefPtr<VFormInfo> info(form->CreateFormInfo(0, false), false);
    ASSERT_TRUE(info.Get() != nullptr);
    EXPECT_TRUE(info->IsVisible());
    EXPECT_EQ(info->GetFormID(), 0);
    // 2 is the code of "listScreen", the same number that GetFormDestination returns.
    EXPECT_EQ(info->GetType(), 2);
    EXPECT_EQ(info->GetListHiliteMode(), 1);
    EXPECT_TRUE(info->IsShared());
    EXPECT_EQ(info->GetBreakCount(), 1);
    // Slot 3 is the first break, so the markers keep the slot layout of GetMarkers.
    EXPECT_EQ(info->GetMarker(3), 30);
    EXPECT_EQ(info->GetFormMethodID(), 0);
    EXPECT_EQ(info->GetRecord().menubarID, 0);
    // The name in the record is a length byte followed by at most 31 bytes, so the long name is
    // cut there. GetName below still returns it whole.
    EXPECT_EQ(info->GetRecord().name[0], 31);
    // The length is given explicitly because the text follows a length byte and need not end with
    // a zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info->GetRecord().name + 1), 31),
              "A very long form name that does");
    VString name;
    info->GetName(name);
    EXPECT_EQ(name.ToStdString(), "A very long form name that does not fit in 31 bytes");
    EXPECT_EQ(info->GetJSONForm(), form.Get());

    VRefPtr<VFormInfo> trashed(form->CreateFormInfo(12, true), false);
    EXPECT_FALSE(trashed->IsVisible());
    EXPECT_EQ(trashed->GetFormID(), 12);
    // Every byte the form does not fill stays zero.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&trashed->GetRecord());
    // The offsets are written out, so a change in the record's layout that puts a filled field
    // between bytes 44 and 87 fails here.
    for (int i = 44; i < 88; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
}

// Page 0 comes first. A form with "objects" at its root gets an empty page 0 and uses the root as
// page 1. A "pages" value that is empty or not an array gives two empty pages. Otherwise there is
// one entry per element, null when the element is not an object or its "objects" is not one. With
// neither key there are no pages.
TEST(FormDefinition, PagesOfTheDocument)
{
    struct Case {
        const char* json;
        std::vector<bool> pages;   // true: the page has an objects object
    } cases[] = {
        {R"({"objects":{"a":{}}})", {false, true}},
        {R"({"pages":[]})", {false, false}},
        {R"({"pages":3})", {false, false}},
        {R"({"pages":[null,{"objects":{}},4]})", {false, true, false}},
        {R"({"pages":[{"objects":[]},{"objects":{"a":{}}}]})", {false, true}},
        {R"({})", {}},
    };
    for (const Case& c : cases) {
        std::vector<VRefPtr<VJSONObject>> pages;
        VJSONForm::GetPageObjects(Parse(c.json).Get(), pages);
        // The sizes must agree before the loop, which indexes the expected pages by the position
        // in the result.
        ASSERT_EQ(pages.size(), c.pages.size()) << c.json;
        for (size_t i = 0; i < pages.size(); ++i)
            EXPECT_EQ(bool(pages[i]), c.pages[i]) << c.json << " page " << i;
    }
    // Without pages there is no object list, so the forms in the tests below have "objects" or
    // "pages".
    EXPECT_EQ(MakeForm("{}")->CreateObjectList(), nullptr);
}

// A margin wins over a width or height and is stored negated: rightMargin 20 gives -20. When a
// size anchor is named, width and height are ignored and leave -1, while a margin still counts.
// Values beyond 16 bits are clamped, 70000 to 32767.
TEST(FormDefinition, HeaderRecordFromTheFormKeys)
{
    struct Case {
        const char* json;
        int16_t sizeX, sizeY;
    } sizes[] = {
        {R"({"objects":{}})", -1, -1},
        {R"({"objects":{},"width":400,"height":300})", 400, 300},
        {R"({"objects":{},"width":400,"rightMargin":20,"bottomMargin":10})", -20, -10},
        {R"({"objects":{},"width":400,"height":300,"formSizeAnchor":"b1"})", -1, -1},
        {R"({"objects":{},"width":400,"rightMargin":5,"formSizeAnchor":"b1"})", -5, -1},
        {R"({"objects":{},"width":70000,"height":-70000})", 32767, -32768},
    };
    for (const Case& c : sizes) {
        // The form is a temporary that is released at the end of this statement, so the records
        // must remain usable without it.
        obj** h = MakeForm(c.json)->CreateObjectList();
        ASSERT_NE(h, nullptr) << c.json;
        EXPECT_EQ(ObjRecord<debut>(h)->sizeX, c.sizeX) << c.json;
        EXPECT_EQ(ObjRecord<debut>(h)->sizeY, c.sizeY) << c.json;
        ClearForm(&h, false);
    }

    obj** h = MakeForm(R"({"pages":[null,null,null],"windowTitle":"Hello","memorizeGeometry":true,
        "windowSizingX":"fixed","windowSizingY":"variable","windowMinWidth":100,"windowMaxHeight":500,
        "inheritedForm":"Base","geometryStamp":42,"formSizeAnchor":"b"})")
                   ->CreateObjectList();
    ASSERT_NE(h, nullptr);
    debut* header = ObjRecord<debut>(h);
    // The index of the last page, not the number of pages: three entries give 2, even when they
    // are null.
    EXPECT_EQ(header->lastPage, 2);
    EXPECT_EQ(header->windowTitle.ToStdString(), "Hello");
    EXPECT_EQ(header->memorizeGeometry, 1);
    EXPECT_EQ(header->fixedWidth, 1);
    EXPECT_EQ(header->fixedHeight, 0);
    EXPECT_EQ(header->minWidth, 100);
    // A missing minimum is 0 and a missing maximum is 32767, the largest 16-bit value, so an
    // absent limit does not restrict the window.
    EXPECT_EQ(header->minHeight, 0);
    EXPECT_EQ(header->maxWidth, 32767);
    EXPECT_EQ(header->maxHeight, 500);
    ASSERT_TRUE(header->inheritedFormName.has_value());
    EXPECT_EQ(header->inheritedFormName->ToStdString(), "Base");
    EXPECT_EQ(header->geometryStamp, 42u);
    EXPECT_EQ(header->sizeAnchor.ToStdString(), "b");
    EXPECT_EQ(header->sizeDynamic, 1);
    EXPECT_EQ(header->sizeWithConstraints, 1);
    EXPECT_EQ(header->flagBeforeMemorize, 1);
    // Bit n stands for event code n. This word holds codes 1, 3, 11, 12, 14, 15 and 27, with
    // onLoad (1) and onTimer (27) among them. It applies because the form has no "events" key.
    EXPECT_EQ(header->events.GetWord(0), 0x800d80au);   // the default form events
    EXPECT_EQ(header->events.GetWord(1), 0u);
    ClearForm(&h, false);

    // An "events" array that is present but empty replaces the defaults with no events at all.
    h = MakeForm(R"({"objects":{},"events":[]})")->CreateObjectList();
    EXPECT_TRUE(ObjRecord<debut>(h)->events.IsEmpty());
    ClearForm(&h, false);
}

// The names of page 0 go in front of those of a later page that has its own "entryOrder": page 2
// gets a, b, c and page 3, whose array is empty, gets a. Page 1 has no such key and so no entry,
// and page 0 has none of its own.
TEST(FormDefinition, EntryOrdersOfThePages)
{
    obj** h = MakeForm(R"({"pages":[{"entryOrder":["a"]},{},{"entryOrder":["b","c"]},{"entryOrder":[]}]})")
                  ->CreateObjectList();
    debut* header = ObjRecord<debut>(h);
    ASSERT_TRUE(header->entryOrders);
    EXPECT_EQ(header->entryOrders->count(0), 0u);
    EXPECT_EQ(header->entryOrders->count(1), 0u);
    const std::vector<VString>& order = header->entryOrders->at(2);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0].ToStdString(), "a");
    EXPECT_EQ(order[2].ToStdString(), "c");
    EXPECT_EQ(header->entryOrders->at(3).size(), 1u);
    ClearForm(&h, false);

    // With "objects" at the root, an "entryOrder" beside it produces no orders.
    h = MakeForm(R"({"objects":{},"entryOrder":["a"]})")->CreateObjectList();
    EXPECT_FALSE(ObjRecord<debut>(h)->entryOrders);
    ClearForm(&h, false);
}

// Each axis adds its own flag for "move" or "grow". Words are case-sensitive, and "fixed", unknown
// words and values that are not strings add nothing.
TEST(FormDefinition, ResizeAttributes)
{
    struct Case {
        const char* json;
        uint8_t flags;
    } cases[] = {
        {R"({"sizingX":"move","sizingY":"grow"})", kObjResize_MoveX | kObjResize_GrowY},
        {R"({"sizingX":"grow","sizingY":"move"})", kObjResize_GrowX | kObjResize_MoveY},
        {R"({"sizingX":"Move","sizingY":"fixed"})", 0},
        {R"({"sizingX":1})", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VJSONForm::GetResizeAttributes(Parse(c.json).Get()), c.flags) << c.json;
}
