// The property-list vocabulary: kinds and plug-in kinds built from small
// descriptions, controls with their forced value types and localization,
// legacy control records in both byte orders, the theme visibility over
// every option, handler status and synonym status, the binary editor's
// commands writing and reading back their control JSON, the managers'
// fillers, and a round trip through every row of the shipped themes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/shared/detail/layoutPropertyList_Utils.h"
#include "formeditor/shared/detail/vlayout_command_ovak.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"
#include "platform/core/VValues.h"
#include "tests/support/ApplicationStrings.h"

using namespace ovak;

namespace {

namespace fs = std::filesystem;

// A failed parse is recorded with its text but does not stop the test: EXPECT carries on, and the
// caller gets whatever the value then holds. Callers that go straight to GetObject or GetArray
// therefore need a literal of the right shape.
VJSONValue pl_Parse(const std::string& inText)
{
    VJSONValue value;
    EXPECT_EQ(VJSONImporter::ParseUTF8(inText.data(), inText.size(), value), VE_OK) << inText;
    return value;
}

// The file is read in binary so that its bytes reach the parser unchanged. Opening it is not
// checked here: a wrong path gives an empty text, and the expectation inside pl_Parse is the one
// place where that could show. The tests on shipped files add their own lower bounds on the number
// of commands for this reason.
VJSONValue pl_ParseFile(const char* inName)
{
    std::ifstream in(fs::path(OVAK_SOURCE_DIR) / "app_resources" / inName, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return pl_Parse(text.str());
}

// The text is compact and keeps the members in the order the object holds them, so the expected
// strings in these tests pin the order in which properties were added as well as their values. A
// failed write gives "?", which matches none of the expectations.
std::string pl_Text(const VJSONValue& inValue)
{
    VString text;
    VJSONWriter writer;
    return writer.StringifyValue(inValue, text) == VE_OK ? text.ToStdString() : "?";
}

// VArrayString counts from 1, hence the loop bounds. The bar goes before each name but the first,
// so empty names still leave a trace: three empty names give "||". An array with no name and one
// with a single empty name both give an empty text, so tests that care also look at the count.
std::string pl_Names(const VArrayString& inNames)
{
    std::string text;
    for (VIndex i = 1; i <= inNames.GetCount(); ++i)
        text += (i > 1 ? "|" : "") + inNames.GetNth(i).ToStdString();
    return text;
}

// The parsed value is local and dies on return; the returned reference is what keeps the object
// alive for the caller. Tests then pass the raw pointer or a dereferenced object on and must hold
// this reference for as long as they look at the object.
VRefPtr<VJSONObject> pl_Object(const std::string& inText)
{
    VJSONValue value = pl_Parse(inText);
    return VRefPtr<VJSONObject>(value.GetObject());
}

}   // namespace

// ---- Kinds

TEST(PropertyListState, KindsSubObjectsAndPlugInAreas)
{
    ApplicationStrings strings;
    // The entries are out of order on purpose and cover the odd shapes: ID 1001 is the part
    // belonging to kind 1, ID 3 has no name, one entry is no object and one has no ID. The last
    // three leave no name behind, and ID 0 gets property flags without appearing among the kind
    // names.
    VJSONValue description = pl_Parse(R"J({"formObjects": [
        {"ID": 2, "resName": "(Second)", "propertyIDs": []},
        {"ID": 1, "resName": "(First)", "propertyIDs": [210, 650.7]},
        {"ID": 0, "resName": "(None)", "propertyIDs": [5]},
        {"ID": 1001, "resName": "(Column)", "propertyIDs": [211]},
        {"ID": 3, "propertyIDs": [1]},
        "not an object", {"resName": "(no ID)"}]})J");
    // Build takes the description by pointer and the plug-in names as a list. It may change the
    // description: the two kinds it adds are looked for in it further down.
    VPropListState state;
    state.Build(&description, {VString("XAreaOne"), VString("YAreaTwo")});
    // Kinds in ascending ID, then the two added in memory, then the
    // plug-in areas less their first character.
    EXPECT_EQ(pl_Names(state.fKindNames), "(First)|(Second)|()|()|AreaOne|AreaTwo");
    // The full names keep the leading character that the kind names lose, so XAreaOne here stands
    // beside AreaOne above. Both lists follow the order in which the areas were given.
    EXPECT_EQ(pl_Names(state.fPlugInKindFullNames), "XAreaOne|YAreaTwo");
    // Plug-in kinds start at 100 and the list ends with -1, like the kind groups. It holds one
    // kind more than there are areas: two areas give 100, 101 and 102, and the test without any
    // area still gets 100.
    EXPECT_EQ(state.fPlugInKinds, (std::vector<ObjectKind>{100, 101, 102, -1}));
    // Plug-in kinds map past the 45 kinds; past the names stored the name
    // is empty.
    EXPECT_EQ(state.GetKindName(2).ToStdString(), "(Second)");
    // Six names are stored in this state, so 100, 61 and the negative kind all miss them. The
    // lookup answers with an empty name in each case, and callers need no range check of their
    // own.
    EXPECT_EQ(state.GetKindName(100).ToStdString(), "");
    EXPECT_EQ(state.GetKindName(61).ToStdString(), "");
    EXPECT_EQ(state.GetKindName(-4).ToStdString(), "");
    // The highest property sizes every flag array.
    ASSERT_NE(state.fObjValidProps[1], nullptr);
    // The largest number listed is 650.7. Its fraction is dropped, so the flags run from 1 to 650
    // and property 650 itself is valid, which the next line confirms.
    EXPECT_EQ(state.fObjValidProps[1]->GetCount(), 650);
    EXPECT_TRUE(state.IsValidProperty(1, false, 650));
    EXPECT_TRUE(state.IsValidProperty(1, false, 210));
    EXPECT_FALSE(state.IsValidProperty(1, false, 211));
    // Kind 2 is described, but its list of properties is empty. It gets no flag array at all, so
    // code reading fObjValidProps directly must allow for null.
    EXPECT_EQ(state.fObjValidProps[2], nullptr);
    EXPECT_TRUE(state.IsValidProperty(0, false, 5));
    // With the second argument true the question is about the part of kind 1, described under ID
    // 1001. Property 211 is valid there while the same property was just refused for kind 1
    // itself, so the two sets of flags are separate.
    EXPECT_TRUE(state.IsValidProperty(1, true, 211));
    EXPECT_EQ(state.fSubObjectNames.GetNth(1).ToStdString(), "(Column)");
    EXPECT_EQ(pl_Names(*state.fAllKindNames[2]), "(Second)");
    // Three empty names joined by two bars, one for each of the plug-in kinds 100 to 102. They are
    // empty for the same reason as GetKindName(100): these kinds map beyond the names stored in
    // this state.
    EXPECT_EQ(pl_Names(state.fGroupNames[kPropKinds_PlugIn]), "||");
    // The description now holds the two kinds added in memory.
    const VJSONArray* objects = PropList_GetJSONArray(&state.fDescription, VString("formObjects"));
    ASSERT_NE(objects, nullptr);
    // JSON arrays count from 0, unlike the name arrays above, so the last element is at the count
    // less one. The kind added there is 45, which is why plug-in kinds are placed after 45.
    EXPECT_EQ(pl_Text(objects->GetAt(objects->GetCount() - 1)), R"J({"ID":45,"resName":"()","propertyIDs":[]})J");
    // The languages start with the none entry, then go by name.
    ASSERT_GT(state.fDialectCodes.GetCount(), 2);
    EXPECT_EQ(state.fDialectCodes.GetNth(1), 0);
    EXPECT_EQ(state.fDialectNames.GetNth(1).ToStdString(), "None");
    // The loop starts at 3 because entry 1 is the none entry and stands outside the sorting, so
    // the first pair to compare is 2 and 3. Testing that a name is not less than the one before it
    // lets two equal names pass.
    for (VIndex i = 3; i <= state.fDialectNames.GetCount(); ++i)
        EXPECT_FALSE(detail::ArrayValueLess(state.fDialectNames.GetNth(i), state.fDialectNames.GetNth(i - 1)))
            << state.fDialectNames.GetNth(i).ToStdString();
    EXPECT_TRUE(state.fTablesHaveChanged);
    EXPECT_EQ(state.fEnumTimeStamp, -1);
}

// An empty list, a missing list and a root that is no object must all end the same way: no
// described kind and no in-memory kinds either, just the plug-in areas. AreaOne then stands at
// place 1, so GetKindName(1) finds it although no kind 1 was described.
TEST(PropertyListState, EmptyOrMissingDescriptions)
{
    struct Case {
        const char* fDescription;
        const char* fNames;
    };
    const Case cases[] = {
        {R"J({"formObjects": []})J", "AreaOne"},
        {R"J({"controls": []})J", "AreaOne"},
        {R"J([1, 2])J", "AreaOne"},
    };
    for (const Case& c : cases) {
        VJSONValue description = pl_Parse(c.fDescription);
        VPropListState state;
        state.Build(&description, {VString("XAreaOne")});
        EXPECT_EQ(pl_Names(state.fKindNames), c.fNames) << c.fDescription;
        EXPECT_EQ(state.GetKindName(1).ToStdString(), "AreaOne") << c.fDescription;
        EXPECT_EQ(state.fObjValidProps[1], nullptr);
    }
    VPropListState none;
    // A null description is accepted too. The state still counts as initialized, with no names, so
    // code that tests fInited will not build it again for want of a description.
    none.Build(nullptr, {});
    EXPECT_TRUE(none.fInited);
    EXPECT_EQ(none.fKindNames.GetCount(), 0);
    EXPECT_EQ(none.fPlugInKinds, (std::vector<ObjectKind>{100, -1}));
}

TEST(PropertyListState, HighestPropertyAndKindGroups)
{
    // The largest number here is 632.9 and the answer is 633, while the second list, reaching 650,
    // gives 650. Elements that are no objects and a property that is text rather than an array are
    // passed over without upsetting the search.
    const VJSONValue low = pl_Parse(R"J([{"p": [1, 600]}, {"p": "x"}, 3, {"p": [632.9]}])J");
    EXPECT_EQ(GetMaxProp(*low.GetArray(), VString("p")), 633);
    const VJSONValue high = pl_Parse(R"J([{"p": [1]}, {"p": [650]}])J");
    EXPECT_EQ(GetMaxProp(*high.GetArray(), VString("p")), 650);
    // Groups hold their kinds in order, each list ended by -1.
    const ObjectKind* actions = PropList_GetKindGroup(kPropKinds_Action);
    // The group is a plain array without a length, so the -1 at its end is what stops the loop.
    // Collecting the kinds into a vector first lets one comparison check their number, values and
    // order together.
    std::vector<ObjectKind> kinds;
    for (const ObjectKind* k = actions; *k != -1; ++k)
        kinds.push_back(*k);
    EXPECT_EQ(kinds, (std::vector<ObjectKind>{14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}));
    // A group holding nothing but its end mark and a null group are treated alike: no names array
    // is made, and the caller gets null rather than an empty array.
    const ObjectKind none[] = {-1};
    EXPECT_EQ(BuildKindNamesArray(none), nullptr);
    EXPECT_EQ(BuildKindNamesArray(nullptr), nullptr);
}

// ---- The error log and controls

TEST(PropertyListControls, TheLogFormatsLinesOnlyWhenEnabled)
{
    VPropListErrorLogger log;
    const VString key("ResKind");
    // %S takes the address of a VString, not the string itself, and %i an int. This first call is
    // made while the log is off, and its line is lost rather than kept back: it does not turn up
    // after fEnabled is set.
    log.LogError("kind %S index %i", &key, 3);
    EXPECT_EQ(log.fText.ToStdString(), "");
    log.fEnabled = true;
    log.LogError("kind %S index %i", &key, 3);
    // The form with a leading bool works like an assertion. It hands back its condition and writes
    // its line when the condition is false, so "never" must be missing from the log and "once"
    // present. The doubled percent sign comes out as one.
    EXPECT_TRUE(log.LogError(true, "never %i", 1));
    EXPECT_FALSE(log.LogError(false, "once %i%%", 2));
    VRefPtr<VJSONObject> object = pl_Object(R"J({"a": 1})J");
    // The check is silent for a property that exists. For the missing one it writes the name and
    // then the whole object, indented with tabs and plain line feeds, while the log's own lines
    // end in carriage return and line feed. The expected text below depends on that mixture.
    log.LogCheckProperty(*object, VString("a"));
    log.LogCheckProperty(*object, VString("b"));
    EXPECT_EQ(log.fText.ToStdString(),
              "kind ResKind index 3\r\nonce 2%\r\nproperty not found b\r\n{\n\t\"a\": 1\n}\r\n");
}

TEST(PropertyListControls, ForcedValueTypesAndDuplicates)
{
    struct Case {
        const char* fKind;
        const char* fExpected;
    };
    // The descriptions below all claim "text", so any other type in the result was forced by the
    // kind of control. XCHK also gains its behavior, and XEDT keeps the type it was given. The
    // code is case sensitive: XDSH becomes integer, while the lower case xdsh is another kind and
    // becomes linedash.
    const Case cases[] = {
        {"XCCH", R"J({"ResKind":"XCCH","ResID":1,"valueType":"color"})J"},
        {"XCHK", R"J({"ResKind":"XCHK","ResID":1,"valueType":"integer","behavior":"threeStates"})J"},
        {"XDSH", R"J({"ResKind":"XDSH","ResID":1,"valueType":"integer"})J"},
        {"XLCH", R"J({"ResKind":"XLCH","ResID":1,"valueType":"integer"})J"},
        {"xdsh", R"J({"ResKind":"xdsh","ResID":1,"valueType":"linedash"})J"},
        {"XEDT", R"J({"ResKind":"XEDT","ResID":1,"valueType":"text"})J"},
    };
    for (const Case& c : cases) {
        VJSONValue description = pl_Parse(std::string(R"J({"controls": [{"ResKind": ")J") + c.fKind +
                                          R"J(", "ResID": 1, "valueType": "text"}]})J");
        VPropListErrorLogger log;
        log.fEnabled = true;
        std::unique_ptr<PropListControlMap> map = PropList_InitControlsDefinition(&description, nullptr, log);
        ASSERT_NE(map, nullptr);
        // The map is indexed by the four-character code and then by the control's id. Indexing
        // adds a null entry when nothing is there, so a control that was never stored shows up as
        // a null reference, which the next line catches before it is used.
        const VRefPtr<VJSONObject>& control = (*map)[PropList_FourCharCode(VString(c.fKind))][1];
        ASSERT_TRUE(control) << c.fKind;
        EXPECT_EQ(pl_Text(VJSONValue(control.Get())), c.fExpected);
        EXPECT_EQ(log.fText.ToStdString(), "");
    }
    // Two controls share kind and id and differ in n alone. The later one replaces the earlier, so
    // n is 2 afterwards, and the clash is logged but does not make the call fail.
    VJSONValue twice = pl_Parse(R"J({"controls": [{"ResKind": "XEDT", "ResID": 4, "n": 1},
                                                  {"ResKind": "XEDT", "ResID": 4, "n": 2}]})J");
    VPropListErrorLogger log;
    log.fEnabled = true;
    std::unique_ptr<PropListControlMap> map = PropList_InitControlsDefinition(&twice, nullptr, log);
    EXPECT_EQ(pl_Text(VJSONValue((*map)[FourCC("XEDT")][4].Get())), R"J({"ResKind":"XEDT","ResID":4,"n":2})J");
    EXPECT_EQ(log.fText.ToStdString(), "controls.json control kind XEDT id 4 already exist\r\n");
    // No array is silent; an empty one is one line.
    VJSONValue none = pl_Parse(R"J({})J");
    VJSONValue empty = pl_Parse(R"J({"controls": []})J");
    VPropListErrorLogger quiet;
    quiet.fEnabled = true;
    // Both calls return null rather than an empty map, so callers have to test the pointer before
    // indexing, as the case loop above does.
    EXPECT_EQ(PropList_InitControlsDefinition(&none, nullptr, quiet), nullptr);
    EXPECT_EQ(PropList_InitControlsDefinition(&empty, nullptr, quiet), nullptr);
    EXPECT_EQ(quiet.fText.ToStdString(), "Control list is empty\r\n");
}

TEST(PropertyListControls, ListsAreLocalizedByTheirValueType)
{
    ApplicationStrings strings;
    struct Case {
        const char* fControl;
        const char* fExpected;
    };
    // Each case holds one rule. In the first, the empty text and the number 4 come through
    // untouched beside the translated entry. In the last, there is no value type at all, and the
    // list is left alone just like one of type integer.
    const Case cases[] = {
        // Texts of a text list, "(" texts kept.
        {R"J({"valueType": "text", "requiredList": ["PL_alignLeft", "(kept)", "", 4]})J",
         R"J({"valueType":"text","requiredList":["Left","(kept)","",4]})J"},
        // A list of another value type stays, but units are always texts.
        {R"J({"valueType": "integer", "choiceList": ["PL_alignLeft"]})J",
         R"J({"valueType":"integer","choiceList":["PL_alignLeft"]})J"},
        {R"J({"valueType": "integer", "unitsList": ["PL_unitPixels", "PL_unitLines"]})J",
         R"J({"valueType":"integer","unitsList":["pixels","lines"]})J"},
        // The first list present is the one localized.
        {R"J({"valueType": "text", "choiceList": ["PL_alignLeft"], "unitsList": ["PL_unitLines"]})J",
         R"J({"valueType":"text","choiceList":["Left"],"unitsList":["PL_unitLines"]})J"},
        {R"J({"requiredList": ["PL_alignLeft"]})J", R"J({"requiredList":["PL_alignLeft"]})J"},
    };
    for (const Case& c : cases) {
        VRefPtr<VJSONObject> control = pl_Object(c.fControl);
        VPropListErrorLogger log;
        log.fEnabled = true;
        // The control is changed in place, which is why the same object is written out for the
        // comparison. None of the cases may log anything, not even those with entries that cannot
        // be translated.
        PropList_LocalizeJSONObject(*control, strings.Get(), log);
        EXPECT_EQ(pl_Text(VJSONValue(control.Get())), c.fExpected) << c.fControl;
        EXPECT_EQ(log.fText.ToStdString(), "");
    }
}

TEST(PropertyListControls, AMissingControlIsLoggedWhileAttachingAndWhileWalking)
{
    // Two commands and one control: command 3 finds its button, command 4 asks for XEDT 8, which
    // is not in the list. The button's label and subcommand are there to show what attaching
    // overwrites and what it carries over.
    VJSONValue description = pl_Parse(R"J({"thems": [{"ID": 1, "resName": "(T)", "iconPath": "",
        "userLockCommand": 0, "properties": [{"ID": 3, "resName": "(Go)", "ctrlKind": "XBUT", "ctrlID": 1},
                                             {"ID": 4, "resName": "(Gone)", "ctrlKind": "XEDT", "ctrlID": 8}]}],
        "controls": [{"ResKind": "XBUT", "ResID": 1, "label": "?", "subcommand": 4}]})J");
    VLayoutCommandMgrImpl manager;
    ASSERT_TRUE(manager.InitFromJSON(&description, nullptr, nullptr));
    VPropListErrorLogger log;
    log.fEnabled = true;
    std::unique_ptr<PropListControlMap> map = PropList_InitControlsDefinition(&description, nullptr, log);
    // Two messages come from this one call: the first names the kind, the id and the command while
    // controls are attached, the second comes from the walk over the commands afterwards. A
    // missing control does not stop the rest, and command 3 is still attached.
    PropList_AttachControl(manager, *map, nullptr, log);
    EXPECT_EQ(log.fText.ToStdString(), "control kind XEDT id 8 not found referenced by command id 4 name\r\n"
                                       "Control id=8 does not exist\r\n\r\n");
    // A button's copy is labelled with its command's name; the map keeps
    // its own object.
    VLayoutCommandImpl* button = manager.FindCommandImpl(3);
    ASSERT_NE(button->GetJSONObject(), nullptr);
    EXPECT_EQ(pl_Text(VJSONValue(button->GetJSONObject())),
              R"J({"ResKind":"XBUT","ResID":1,"label":"(Go)","subcommand":4})J");
    // Several commands may refer to one control, and each button needs its own label, so the
    // command works on a copy. If it shared the map's object, labelling one command would relabel
    // the others.
    EXPECT_NE(button->GetJSONObject(), (*map)[FourCC("XBUT")][1].Get());
    // The subcommand number is taken out of the control's JSON during attaching; the description
    // of the command itself does not mention it.
    EXPECT_EQ(button->GetSubCommandID(), 4);
}

// ---- Legacy control records

namespace {

// Records by kind and id, in host order, as the check reads them.
class LegacyRecords final : public IPropListLegacyResources {
public:
    // The caller receives a copy of the bytes and may change it freely. For an unknown kind and id
    // the answer is false, and outBytes keeps what it held.
    bool GetRecord(uint32_t inKind, int32_t inID, std::vector<char>& outBytes) override
    {
        auto found = fRecords.find({inKind, inID});
        if (found == fRecords.end())
            return false;
        outBytes = found->second;
        return true;
    }
    // A name is first turned into an id and then fetched through GetRecord, so a name whose id has
    // no record fails in the same way as an unknown name.
    bool GetNamedRecord(uint32_t inKind, const VString& inName, std::vector<char>& outBytes) override
    {
        auto found = fNames.find({inKind, inName.ToStdString()});
        return found != fNames.end() && GetRecord(inKind, found->second, outBytes);
    }
    // The bytes stored here must already be in host order. Tests get them from RecordWriter::Host;
    // the button record of zeros can be stored directly since swapping would not alter it.
    std::map<std::pair<uint32_t, int32_t>, std::vector<char>> fRecords;
    // The records' names, by kind and name.
    std::map<std::pair<uint32_t, std::string>, int32_t> fNames;
};

// A record written big-endian: fields at offsets, then converted.
struct RecordWriter {
    // The bytes stay big-endian for the life of the writer and start as zeros, so a field a test
    // does not write reads as 0 or as an empty text.
    std::vector<char> fBytes;
    explicit RecordWriter(size_t inSize) : fBytes(inSize, 0) {}
    // The highest byte goes first: 0x01020304 is stored as 01 02 03 04, whatever the machine. The
    // value is made unsigned before shifting so that a negative number gives its plain bit
    // pattern.
    void Long(size_t inOffset, int32_t inValue)
    {
        for (int i = 0; i < 4; ++i)
            fBytes[inOffset + size_t(i)] = char(uint32_t(inValue) >> (24 - 8 * i));
    }
    // The same for two bytes: -4 is 0xFFFC and is stored as FF FC. There is no check of the
    // offset, so the record must have been created large enough for the field.
    void Word(size_t inOffset, int16_t inValue)
    {
        fBytes[inOffset] = char(uint16_t(inValue) >> 8);
        fBytes[inOffset + 1] = char(inValue);
    }
    // A length byte comes first and the characters follow without an end mark. The record needs
    // room for one byte more than the text, and the length has to fit in that single byte.
    void Pascal(size_t inOffset, const std::string& inText)
    {
        fBytes[inOffset] = char(inText.size());
        std::memcpy(fBytes.data() + inOffset + 1, inText.data(), inText.size());
    }
    // The record in host order, as the resource chain hands it.
    std::vector<char> Host(uint32_t inKind) const
    {
        // The conversion runs on a copy. This leaves fBytes big-endian, so a test can still cut a
        // piece from it or compare with it after asking for the host form.
        std::vector<char> bytes = fBytes;
        PropList_SwapRsrcProc(inKind, bytes.data(), bytes.size());
        return bytes;
    }
};

// An edit record of 58 bytes in which the type at offset 54 is the one field set. In the
// rebuilding test -4 comes back as "real" and 0 as "text".
std::vector<char> pl_EditRecord(int16_t inType)
{
    RecordWriter edit(58);
    edit.Word(54, inType);
    return edit.Host(FourCC("XEDT"));
}

}   // namespace

TEST(PropertyListLegacy, RecordsConvertFieldByFieldAsFarAsTheyGo)
{
    RecordWriter record(60);
    record.Long(0, 0x01020304);
    record.Word(52, 0x0A0B);
    record.Word(54, -4);
    std::vector<char> host = record.Host(FourCC("XEDT"));
    int32_t first = 0;
    int16_t type = 0;
    // The fields are copied out with memcpy because a char buffer promises no alignment for an
    // int32_t or int16_t.
    std::memcpy(&first, host.data(), 4);
    std::memcpy(&type, host.data() + 54, 2);
    EXPECT_EQ(first, 0x01020304);
    EXPECT_EQ(type, -4);
    // A record cut inside a field leaves that field as it is.
    std::vector<char> cut(record.fBytes.begin(), record.fBytes.begin() + 55);
    PropList_SwapRsrcProc(FourCC("XEDT"), cut.data(), cut.size());
    EXPECT_EQ(uint8_t(cut[53]), 0x0A);
    EXPECT_EQ(uint8_t(cut[54]), uint8_t(record.fBytes[54]));
    // A list record whose count claims more items than it holds converts
    // the items it has.
    RecordWriter list(66 + 66 + 10);
    list.Word(64, 40);
    list.Word(66, 0x0102);
    std::vector<char> listHost = list.Host(FourCC("XDRP"));
    int16_t word = 0;
    std::memcpy(&word, listHost.data() + 66, 2);
    EXPECT_EQ(word, 0x0102);
}

TEST(PropertyListLegacy, ControlsRebuiltFromLegacyRecords)
{
    ApplicationStrings strings;
    // There is no "controls" array here. The rebuilding starts from the kind and id each command
    // refers to and looks up the matching record, so each record below needs a command pointing at
    // it, or has to be reached through another record, as XDRP 3 is.
    VJSONValue description = pl_Parse(R"J({"thems": [{"ID": 1, "resName": "(T)", "iconPath": "",
        "userLockCommand": 0, "properties": [
        {"ID": 1, "resName": "(a)", "ctrlKind": "XEDT", "ctrlID": 1},
        {"ID": 2, "resName": "(b)", "ctrlKind": "XEDT", "ctrlID": 2},
        {"ID": 3, "resName": "(c)", "ctrlKind": "XEBT", "ctrlID": 5},
        {"ID": 4, "resName": "(d)", "ctrlKind": "XDRP", "ctrlID": 1},
        {"ID": 5, "resName": "(e)", "ctrlKind": "XDRE", "ctrlID": 2},
        {"ID": 6, "resName": "(f)", "ctrlKind": "XEST", "ctrlID": 1},
        {"ID": 7, "resName": "(g)", "ctrlKind": "XBUT", "ctrlID": 1},
        {"ID": 8, "resName": "(h)", "ctrlKind": "XEDT", "ctrlID": 9},
        {"ID": 107, "resName": "(i)", "ctrlKind": "XEDT", "ctrlID": 3},
        {"ID": 10, "resName": "(k)", "ctrlKind": "XDRP", "ctrlID": 4},
        {"ID": 11, "resName": "(l)", "ctrlKind": "XDRP", "ctrlID": 5},
        {"ID": 12, "resName": "(m)", "ctrlKind": "XDRP", "ctrlID": 6},
        {"ID": 9, "resName": "(j)", "ctrlKind": "XYZW", "ctrlID": 1}]}]})J");
    LegacyRecords records;
    records.fRecords[{FourCC("XEDT"), 1}] = pl_EditRecord(-4);
    records.fRecords[{FourCC("XEDT"), 2}] = pl_EditRecord(0);
    // The bytes are the same as for control 1, yet this control is to come out as text: the
    // command that refers to it, 107, decides.
    records.fRecords[{FourCC("XEDT"), 3}] = pl_EditRecord(-4);
    // The long at offset 0 is the one that comes back as the subcommand, 77. The result also
    // carries alternateButton, which no field of its own in this test asks for.
    RecordWriter button(8);
    button.Long(0, 77);
    button.Long(4, 2);
    records.fRecords[{FourCC("XEBT"), 5}] = button.Host(FourCC("XEBT"));
    // A header and three items of 66 bytes each. The header has the item type at 58, flags in byte
    // 63 and the count at 64; an item's text starts 2 bytes into the item. The numbers are written
    // as texts in the order 30, 10, 20 and must come back as the numbers 10, 20, 30, sorted
    // because of flag 0x10.
    RecordWriter longs(66 + 3 * 66);
    longs.Long(58, int32_t(FourCC("LONG")));
    longs.fBytes[63] = char(0x80 | 0x10);
    longs.Word(64, 3);
    longs.Pascal(66 + 2, "30");
    longs.Pascal(66 + 66 + 2, "10");
    longs.Pascal(66 + 132 + 2, "20");
    records.fRecords[{FourCC("XDRP"), 1}] = longs.Host(FourCC("XDRP"));
    // The same layout with texts and no flags. The entries are translated but not sorted, so Right
    // stays ahead of Left. This list comes back as requiredList, where the one above, with flag
    // 0x80 set, comes back as choiceList.
    RecordWriter texts(66 + 2 * 66);
    texts.Long(58, int32_t(FourCC("TEXT")));
    texts.Word(64, 2);
    texts.Pascal(66 + 2, "PL_alignRight");
    texts.Pascal(66 + 66 + 2, "PL_alignLeft");
    records.fRecords[{FourCC("XDRP"), 3}] = texts.Host(FourCC("XDRP"));
    // This record has no items of its own. The word at offset 8 is the id of the XDRP record whose
    // list it borrows, here 3, and the long at 0 is the subcommand 55. No command refers to XDRP 3
    // directly, so the texts can reach the result by this route alone.
    RecordWriter reference(10);
    reference.Long(0, 55);
    reference.Word(8, 3);
    records.fRecords[{FourCC("XDRE"), 2}] = reference.Host(FourCC("XDRE"));
    RecordWriter units(8);
    units.Long(0, 6);
    records.fRecords[{FourCC("XEST"), 1}] = units.Host(FourCC("XEST"));
    records.fRecords[{FourCC("XBUT"), 1}] = std::vector<char>(56, 0);
    // String lists: one numbered, one named; the named one sorted.
    auto stringRecord = [](std::initializer_list<const char*> inTexts) {
        RecordWriter list(2 + 16 * inTexts.size());
        list.Word(0, int16_t(inTexts.size()));
        size_t offset = 2;
        for (const char* text : inTexts) {
            list.Pascal(offset, text);
            offset += 1 + std::strlen(text);
        }
        list.fBytes.resize(offset);
        return list.Host(FourCC("STR#"));
    };
    records.fRecords[{FourCC("STR#"), 128}] = stringRecord({"Small", "Large"});
    records.fRecords[{FourCC("STR#"), 300}] = stringRecord({"Zeta", "Alpha", "Mu"});
    records.fNames[{FourCC("STR#"), "Greek"}] = 300;
    // Builds a list that refers to a string list instead of holding entries. Given an item, its
    // text is the number of the string list, as "128"; without one the count stays 0 and the name
    // at offset 20 is used. inSorted sets flag 0x10, the same bit that sorts the numbers above.
    auto stringList = [](const char* inItem, const char* inName, bool inSorted) {
        RecordWriter list(66 + (inItem != nullptr ? 66 : 0));
        list.Pascal(20, inName);
        list.Long(58, int32_t(FourCC("STR#")));
        list.fBytes[63] = char(inSorted ? 0x10 : 0);
        if (inItem != nullptr) {
            list.Word(64, 1);
            list.Pascal(66 + 2, inItem);
        }
        return list.Host(FourCC("XDRP"));
    };
    records.fRecords[{FourCC("XDRP"), 4}] = stringList("128", "", false);
    // The name leads to id 300 through fNames, and the flag turns Zeta, Alpha, Mu into Alpha, Mu,
    // Zeta. The next record names a list that fNames does not know.
    records.fRecords[{FourCC("XDRP"), 5}] = stringList(nullptr, "Greek", true);
    records.fRecords[{FourCC("XDRP"), 6}] = stringList(nullptr, "Latin", false);

    std::unique_ptr<PropListControlMap> legacy = PropList_InitControlsDefinition_oldbox(&description, &records);
    // Tells two failures apart. "missing" means that no entry was made for the kind and id, while
    // "{}" means that an entry was made but stayed empty, which is the result expected for a
    // record that is absent and for a kind nobody knows.
    auto text = [&](const char* inKind, uint32_t inID) {
        const VRefPtr<VJSONObject>& object = (*legacy)[PropList_FourCharCode(VString(inKind))][inID];
        return object ? pl_Text(VJSONValue(object.Get())) : std::string("missing");
    };
    EXPECT_EQ(text("XEDT", 1), R"J({"ResKind":"XEDT","ResID":1,"valueType":"real"})J");
    EXPECT_EQ(text("XEDT", 2), R"J({"ResKind":"XEDT","ResID":2,"valueType":"text"})J");
    // Command 107 reads its edit record as type 1 (text).
    EXPECT_EQ(text("XEDT", 3), R"J({"ResKind":"XEDT","ResID":3,"valueType":"text"})J");
    EXPECT_EQ(text("XEDT", 9), "{}");
    EXPECT_EQ(text("XEBT", 5),
              R"J({"ResKind":"XEBT","ResID":5,"alternateButton":true,"subcommand":77,"valueType":"text"})J");
    EXPECT_EQ(text("XDRP", 1),
              R"J({"ResKind":"XDRP","ResID":1,"choiceList":[10,20,30],"saveAs":"value","valueType":"integer"})J");
    EXPECT_EQ(text("XDRE", 2), R"J({"ResKind":"XDRE","ResID":2,"requiredList":["Right","Left"],"saveAs":"value",)J"
                               R"J("alternateButton":true,"subcommand":55,"valueType":"text"})J");
    EXPECT_EQ(text("XEST", 1), R"J({"ResKind":"XEST","ResID":1,"alternateButton":true,"subcommand":6,)J"
                               R"J("valueType":"integer","unitReference":1,"unitsList":["pixels","lines"]})J");
    EXPECT_EQ(text("XBUT", 1), R"J({"ResKind":"XBUT","ResID":1,"valueType":"event"})J");
    EXPECT_EQ(text("XDRP", 4),
              R"J({"ResKind":"XDRP","ResID":4,"requiredList":["Small","Large"],"saveAs":"value","valueType":"text"})J");
    EXPECT_EQ(text("XDRP", 5), R"J({"ResKind":"XDRP","ResID":5,"requiredList":["Alpha","Mu","Zeta"],)J"
                               R"J("saveAs":"value","valueType":"text"})J");
    // A name no list bears: an empty list.
    EXPECT_EQ(text("XDRP", 6),
              R"J({"ResKind":"XDRP","ResID":6,"requiredList":[],"saveAs":"value","valueType":"text"})J");
    EXPECT_EQ(text("XYZW", 1), "{}");
}

TEST(PropertyListLegacy, TheComparisonReportsDifferencesAndMissingIds)
{
    VPropListErrorLogger log;
    log.fEnabled = true;
    // Both maps hold the same two kinds, so the comparison gets past its check of the sizes. XEDT
    // 1 exists on both sides with different contents, XCHK 1 and 2 on one side, XCHK 3 on the
    // other. In the log XCHK comes before XEDT although XEDT was entered first.
    PropListControlMap map, legacy;
    map[FourCC("XEDT")][1] = pl_Object(R"J({"valueType": "text"})J");
    legacy[FourCC("XEDT")][1] = pl_Object(R"J({"valueType": "real"})J");
    map[FourCC("XCHK")][1] = pl_Object(R"J({"valueType": "integer"})J");
    map[FourCC("XCHK")][2] = pl_Object(R"J({"valueType": "integer"})J");
    legacy[FourCC("XCHK")][3] = pl_Object(R"J({})J");
    PropList_CompareControlMap(nullptr, map, &legacy, nullptr, log);
    EXPECT_EQ(log.fText.ToStdString(), "controlkind = XCHK  ID = 1 does not existe in oldbox proplist\r\n"
                                       "controlkind = XCHK  ID = 2 does not existe in oldbox proplist\r\n"
                                       "controlkind = XCHK  ID = 3 does not existe in json proplist\r\n"
                                       "**** Objects.json ******\r\n{\n\t\"valueType\": \"text\"\n}\r\n"
                                       "******* OLDBOX ressource ******\r\n{\n\t\"valueType\": \"real\"\n}\r\n\r\n");
    VPropListErrorLogger sizes;
    sizes.fEnabled = true;
    // Now one side has three kinds and the other two. The comparison logs the condition that
    // failed and stops there: none of the differences reported above appear again.
    legacy[FourCC("XCCH")][1] = pl_Object("{}");
    PropList_CompareControlMap(nullptr, map, &legacy, nullptr, sizes);
    EXPECT_EQ(sizes.fText.ToStdString(), "controlMap.size()==controlMap_old->size()\r\n");
}

// ---- Themes

namespace {

// One row of the visibility table: the command's handler status and its
// place among the synonyms, the page's option, what the command becomes.
enum SynonymPlace { kNoGroup, kMainNotInUse, kHiddenSynonym, kInUse };

// Runs one cell of the table: a fresh theme, fresh synonyms and the row as command 10, with
// command 11 as the other member of its group. The result is the row's status after
// PropList_MakePropsVisible, which rewrites the statuses in place. Nothing is shared between
// calls, so the order of the cells does not matter.
int32_t pl_Visibility(SynonymPlace inPlace, int32_t inStatus, int32_t inOption, int32_t* outShown)
{
    VPropListErrorLogger log;
    VRefPtr<VJSONObject> theme = pl_Object(R"J({"ID": 1, "resName": "(T)", "iconPath": "", "userLockCommand": 0})J");
    VLayoutPropertyTheme record(*theme, nullptr, true, log);
    VSynonymProperties synonyms;
    VLayoutCommandImpl row(10, VString("(row)"), FourCC("XCHK"), 1);
    VLayoutCommandImpl other(11, VString("(other)"), FourCC("XCHK"), 1);
    const VJSONValue eleven = pl_Parse("[11]");
    const VJSONValue ten = pl_Parse("[10]");
    record.AddCommand(&row);
    row.SetHandlerStatus(inStatus);
    switch (inPlace) {
        case kNoGroup:
            break;
        case kMainNotInUse:
            // Command 10 is the main command and 11 its synonym. Command 11 is not added to the
            // theme, so whether the group is in use depends on the row's own status.
            synonyms.RegisterSynonym(10, *eleven.GetArray());
            break;
        case kHiddenSynonym:
            // The main command of the group is in use.
            synonyms.RegisterSynonym(11, *ten.GetArray());
            record.AddCommand(&other);
            other.SetHandlerStatus(PropCanBeHandled);
            break;
        case kInUse:
            // The registration is the same as for kMainNotInUse. What puts the group in use is the
            // status passed in, which the table sets to PropCanBeHandled for this place.
            synonyms.RegisterSynonym(10, *eleven.GetArray());
            break;
    }
    *outShown = PropList_MakePropsVisible(synonyms, record, inOption, false);
    return row.GetHandlerStatus();
}

}   // namespace

TEST(PropertyListThemes, VisibilityForEveryOptionStatusAndSynonymStatus)
{
    const int32_t can = PropCanBeHandled, could = PropCouldBeHandled, never = PropNeverHandled;
    struct Case {
        SynonymPlace fPlace;
        int32_t fStatus;
        // The index is the option. With status could, no group and nothing in use, options 0, 1
        // and 3 leave could as it is, and option 2 turns it into can.
        int32_t fExpected[4];   // options 0 to 3
    };
    const Case cases[] = {
        // In no group: a row nothing decides shows with option 2 only; an
        // undecided one with any option but 0. With nothing in use and an
        // option other than 2 the theme is left as it was.
        {kNoGroup, never, {never, never, can, never}},
        {kNoGroup, could, {could, could, can, could}},
        {kNoGroup, can, {can, can, can, can}},
        // The main command of a group nobody uses.
        {kMainNotInUse, never, {never, never, can, never}},
        {kMainNotInUse, could, {could, could, can, could}},
        {kInUse, can, {can, can, can, can}},
        // A synonym while the group's main command is in use is hidden.
        {kHiddenSynonym, never, {never, never, never, never}},
        {kHiddenSynonym, could, {never, never, never, never}},
    };
    for (const Case& c : cases)
        for (int32_t option = 0; option < 4; ++option) {
            // Reset for each cell, so a count from the previous one cannot linger. Statuses and
            // options go into the failure message because one line checks the whole table.
            int32_t shown = 0;
            EXPECT_EQ(pl_Visibility(c.fPlace, c.fStatus, option, &shown), c.fExpected[option])
                << "place " << c.fPlace << " status " << c.fStatus << " option " << option;
        }
    // With something in use the undecided rows follow the option.
    VPropListErrorLogger log;
    VRefPtr<VJSONObject> theme = pl_Object(R"J({"ID": 1, "resName": "(T)", "iconPath": "", "userLockCommand": 0})J");
    for (int32_t option = 0; option < 4; ++option) {
        VLayoutPropertyTheme record(*theme, nullptr, true, log);
        VSynonymProperties synonyms;
        // One row for each situation: used is handled, free is undecided, main heads a group in
        // which nothing is in use, and hidden is its synonym. Having used in the theme is what
        // makes the options count for the undecided rows.
        VLayoutCommandImpl used(1, VString(), FourCC("XCHK"), 1), free(2, VString(), FourCC("XCHK"), 1),
            main(3, VString(), FourCC("XCHK"), 1), hidden(4, VString(), FourCC("XCHK"), 1);
        for (VLayoutCommandImpl* command : {&used, &free, &main, &hidden})
            record.AddCommand(command);
        used.SetHandlerStatus(can);
        free.SetHandlerStatus(could);
        main.SetHandlerStatus(never);
        hidden.SetHandlerStatus(could);
        const VJSONValue four = pl_Parse("[4]");
        synonyms.RegisterSynonym(3, *four.GetArray());
        // Option 0 hides the undecided row and the others show it. The main command of the unused
        // group needs option 2 or more, since its own status was never. The synonym stays hidden
        // throughout.
        const int32_t expectedFree[] = {never, can, can, can};
        const int32_t expectedMain[] = {never, never, can, can};
        const int32_t shown = PropList_MakePropsVisible(synonyms, record, option, false);
        EXPECT_EQ(free.GetHandlerStatus(), expectedFree[option]) << option;
        EXPECT_EQ(main.GetHandlerStatus(), expectedMain[option]) << option;
        EXPECT_EQ(hidden.GetHandlerStatus(), never) << option;
        EXPECT_TRUE(used.IsEnabled());
        // Shown and enabled are separate: with options 1 to 3 the free row becomes visible, but it
        // stays disabled because the object never claimed it.
        EXPECT_FALSE(free.IsEnabled());
        // The return value counts the visible commands after the change. Here that is 1 for option
        // 0, 2 for option 1 and 3 for options 2 and 3.
        EXPECT_EQ(shown, record.GetCommandCountByStatus(PropCanBeHandled));
    }
}

TEST(PropertyListThemes, TitlesLocksAndSynonymStatuses)
{
    ApplicationStrings strings;
    VPropListErrorLogger log;
    log.fEnabled = true;
    VLayoutPropertyTheme locked(*pl_Object(R"J({"ID": 4, "resName": "PL_themeText", "iconPath": "i.png",
                                              "userLockCommand": 472})J"),
                                nullptr, true, log);
    EXPECT_EQ(locked.GetName().ToStdString(), "Text");
    // State 0 puts the closed lock before the title and state 1 the open one. The title is rebuilt
    // each time rather than extended, so the second call does not leave two locks in front of it.
    locked.SetLockState(0);
    EXPECT_EQ(locked.GetName().ToU16String(), u"\U0001F512 Text");
    locked.SetLockState(1);
    EXPECT_EQ(locked.GetName().ToU16String(), u"\U0001F513 Text");
    // The closed lock, U+1F512, lies outside the basic plane and takes two UTF-16 units, D83D and
    // DD12. The locked name still begins with it although the current state is 1, so it does not
    // follow the state.
    EXPECT_EQ(locked.GetLockedName()[0], 0xD83D);
    EXPECT_EQ(locked.GetLockedName()[1], 0xDD12);
    EXPECT_EQ(locked.GetThemeID(), 4);
    VLayoutPropertyTheme plain(*pl_Object(R"J({"ID": 5, "resName": "(As is)", "iconPath": "", "userLockCommand": 9})J"),
                               nullptr, false, log);
    EXPECT_EQ(plain.GetLockedName().ToStdString(), "(As is)");
    // The object lacks userLockCommand. The theme then takes over nothing, not even the ID and the
    // name that are present, and is left with ID -1 and an empty name; the log gets the missing
    // property and the object.
    VLayoutPropertyTheme partial(*pl_Object(R"J({"ID": 6, "resName": "PL_themeText", "iconPath": ""})J"), nullptr, true,
                                 log);
    EXPECT_EQ(partial.GetThemeID(), -1);
    EXPECT_EQ(partial.GetName().ToStdString(), "");
    EXPECT_EQ(log.fText.ToStdString(),
              "property not found userLockCommand\r\n"
              "{\n\t\"ID\": 6,\n\t\"resName\": \"PL_themeText\",\n\t\"iconPath\": \"\"\n}\r\n");

    VSynonymProperties synonyms;
    // The first argument is the main command and the array holds its synonyms. Fractions are
    // dropped, so 12.5 registers command 12.
    synonyms.RegisterSynonym(10, *pl_Parse("[11, 12.5]").GetArray());
    synonyms.RegisterSynonym(20, *pl_Parse("[21]").GetArray());
    synonyms.UseCommand(12);
    synonyms.UseCommand(0);
    // Statuses are worked out here from the commands marked as used, so this call has to come
    // after the UseCommand calls. Since 12 is in use, the main command 10 is hidden in its favour.
    // Nobody uses the second group, so its main command 20 stands for it and 21 is hidden.
    synonyms.Compute();
    EXPECT_EQ(synonyms.FindStatus(10), VSynonymProperties::kHiddenSynonym);
    EXPECT_EQ(synonyms.FindStatus(12), VSynonymProperties::kInUse);
    EXPECT_EQ(synonyms.FindStatus(20), VSynonymProperties::kMainNotInUse);
    EXPECT_EQ(synonyms.FindStatus(21), VSynonymProperties::kHiddenSynonym);
    EXPECT_EQ(synonyms.FindStatus(99), VSynonymProperties::kNotInUse);
    // After the reset 12 has the same status as 99, a command that was never registered.
    synonyms.Reset();
    EXPECT_EQ(synonyms.FindStatus(12), VSynonymProperties::kNotInUse);
    VLayoutPropertyThemeFilter filter(VString("All"), 2);
    filter.AppendTheme(4);
    EXPECT_TRUE(filter.FindTheme(4));
    EXPECT_FALSE(filter.FindTheme(5));
}

// ---- Managers

TEST(PropertyListManagers, FillersRegistrationsAndStatuses)
{
    // The IDs are 1, 5, 9 and 5 again, so the table must reach from 0 to 9 with fillers in the
    // gaps. Command 5 comes twice with different kinds to show which one is kept, and its first
    // kind is longer than four characters.
    VJSONValue description = pl_Parse(R"J({"thems": [
        {"ID": 1, "resName": "(A)", "iconPath": "", "userLockCommand": 0, "properties": [
            {"ID": 1, "resName": "(one)", "ctrlKind": "XEDT", "ctrlID": 1},
            {"ID": 5, "resName": "(five)", "ctrlKind": "XCHKmore", "ctrlID": 1}]},
        {"ID": 2, "resName": "(B)", "iconPath": "", "userLockCommand": 0, "properties": [
            {"ID": 9, "resName": "(nine)", "ctrlKind": "XCCH", "ctrlID": 1},
            {"ID": 5, "resName": "(five again)", "ctrlKind": "XEDT", "ctrlID": 2}]}]})J");
    std::vector<VLayoutPropertyTheme*> themes;
    VLayoutCommandMgrImpl binary;
    binary.SetLogError(true);
    ASSERT_TRUE(binary.InitFromJSON(&description, &themes, nullptr));
    VJSONLayoutCommandMgr project;
    project.SetLogError(true);
    ASSERT_TRUE(project.InitFromJSON(&description, nullptr, nullptr));
    for (VLayoutCommandMgr* manager :
         {static_cast<VLayoutCommandMgr*>(&binary), static_cast<VLayoutCommandMgr*>(&project)}) {
        // The count covers the described commands 1, 5 and 9 and leaves the fillers out. It is
        // therefore not the bound for command ids; GetTableSize, 10 here, is.
        EXPECT_EQ(manager->GetCommandCount(), 3);
        EXPECT_EQ(manager->FindCommand(-1), nullptr);
        EXPECT_EQ(manager->FindCommand(10), nullptr);
        // A gap inside the table gives a filler instead of null, so code looking up an id within
        // the range need not test for null. Outside the range, at -1 and 10, the answer is null.
        for (int id : {0, 2, 3, 4, 6, 7, 8}) {
            VLayoutCommand* filler = manager->FindCommand(id);
            ASSERT_NE(filler, nullptr) << id;
            VString name;
            filler->GetName(name);
            uint32_t kind = 0;
            int32_t control = 0;
            filler->GetControlInfo(kind, control);
            EXPECT_EQ(name.ToStdString(), "fake");
            EXPECT_EQ(kind, FourCC("XBUT"));
            EXPECT_EQ(control, 2000);
            EXPECT_EQ(filler->GetCommand(), id);
        }
        uint32_t kind = 0;
        int32_t control = 0;
        manager->FindCommand(5)->GetControlInfo(kind, control);
        // Two rules in one: "XCHKmore" is cut to its first four characters, and the second
        // description of command 5, an XEDT, does not replace the first.
        EXPECT_EQ(kind, FourCC("XCHK"));
    }
    EXPECT_EQ(binary.GetTableSize(), 10u);
    EXPECT_EQ(project.GetTableSize(), 10u);
    ASSERT_EQ(themes.size(), 2u);
    // Commands in a theme count from 0, so this is the second one. Both themes point to the same
    // command object, hence a status set through one theme is seen through the other.
    EXPECT_EQ(themes[1]->GetNthCommand(1), binary.FindCommand(5));
    EXPECT_EQ(themes[0]->GetNthCommand(1), binary.FindCommand(5));
    const std::string registered = "command id 5 name (five again) already registered\r\n";
    // The comparison stops at the end of the expected line, so anything logged after it is left
    // open.
    EXPECT_EQ(binary.GetLog().fText.ToStdString().substr(0, registered.size()), registered);
    // The themes handed out belong to the caller. The commands stay with the manager, which goes
    // on using them below after the themes are gone.
    for (VLayoutPropertyTheme* theme : themes)
        delete theme;
    std::map<int, VString> names;
    project.CopyCommandsNames(names);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[9].ToStdString(), "(nine)");
    // The reset reaches the described commands and not the fillers: 1 becomes could, while filler
    // 2 keeps never. An id beyond the table, 99, also answers never instead of failing.
    binary.ResetCommandStatus(PropCouldBeHandled);
    binary.SetCommandStatus(9, PropCanBeHandled);
    EXPECT_EQ(binary.GetCommandStatus(9), PropCanBeHandled);
    EXPECT_EQ(binary.GetCommandStatus(1), PropCouldBeHandled);
    EXPECT_EQ(binary.GetCommandStatus(2), PropNeverHandled);
    EXPECT_EQ(binary.GetCommandStatus(99), PropNeverHandled);
    // Without "thems" nothing is made.
    VJSONValue none = pl_Parse("{}");
    VLayoutCommandMgrImpl empty;
    // The failure leaves no table behind, not even a filler for command 0, so FindCommand gives
    // null for an id that would otherwise always be in range.
    EXPECT_FALSE(empty.InitFromJSON(&none, nullptr, nullptr));
    EXPECT_EQ(empty.FindCommand(0), nullptr);
}

// ---- Binary commands and their control JSON

namespace {

// One round trip: fSet acts on a command that already has fControl attached, fExpectedValue is
// what the control then holds as JSON, and fReadBack is the command's text once it has reloaded
// itself from the control. The last two differ where writing or reading converts the value.
struct BinaryCase {
    const char* fKind;
    const char* fControl;
    std::function<void(VLayoutCommandImpl&)> fSet;
    const char* fExpectedValue;   // the control's "value" after the setter
    const char* fReadBack;        // the value read back, as text
};

}   // namespace

TEST(PropertyListCommands, BinarySettersAndReadBackAgainstTheControl)
{
    ApplicationStrings strings;
    // Colours swap red and blue on the way: 0x00332211 is 3351057 in the command and 0x00112233,
    // or 1122867, in the control. A flag in the control outranks the value on reading: 5 is
    // written as 327680, yet with is_auto it returns as 0xFF000001, which is -16777215. In lists
    // saved by reference, the number is the place counted from 1, so "c" is written as 3.
    const BinaryCase cases[] = {
        {"XCHK", R"J({"valueType": "integer", "behavior": "threeStates"})J",
         [](VLayoutCommandImpl& c) { c.SetLong(1, VLayoutCommand::kRedraw); }, "1", "1"},
        {"XCHK", R"J({"valueType": "integer", "behavior": "threeStates"})J",
         [](VLayoutCommandImpl& c) {
             // Starting from 1 shows that the null really changes the control: the undetermined
             // state is written as 2. Read back, it becomes 0 in the command.
             c.SetLong(1, VLayoutCommand::kRedraw);
             c.SetNull(VLayoutCommand::kRedraw);
         },
         "2", "0"},
        {"XEDT", R"J({"valueType": "integer"})J",
         [](VLayoutCommandImpl& c) { c.SetLong(-42, VLayoutCommand::kRedraw); }, "-42", "-42"},
        {"XEDT", R"J({"valueType": "real"})J", [](VLayoutCommandImpl& c) { c.SetLong(7, VLayoutCommand::kRedraw); },
         "7", "7"},
        {"XEDT", R"J({"valueType": "text"})J",
         [](VLayoutCommandImpl& c) { c.SetString(VString("abc"), VLayoutCommand::kRedraw); }, "\"abc\"", "abc"},
        {"XEDT", R"J({"valueType": "text"})J",
         [](VLayoutCommandImpl& c) {
             // A text is set first so that the empty text afterwards can only come from SetNull.
             c.SetString(VString("abc"), VLayoutCommand::kRedraw);
             c.SetNull(VLayoutCommand::kRedraw);
         },
         "\"\"", ""},
        // Colours: the legacy encoding 0x00BBGGRR in the command, the
        // language's 0x00RRGGBB in the control; the markers as texts.
        {"XCCH", R"J({"valueType": "color"})J",
         [](VLayoutCommandImpl& c) { c.SetLong(0x00332211, VLayoutCommand::kRedraw); }, "1122867", "3351057"},
        {"XCCH", R"J({"valueType": "color"})J",
         [](VLayoutCommandImpl& c) { c.SetLong(int32_t(kPropColor_None), VLayoutCommand::kRedraw); }, "\"None\"", "0"},
        {"XCCH", R"J({"valueType": "color", "is_none": 1})J",
         [](VLayoutCommandImpl& c) { c.SetLong(int32_t(kPropColor_Automatic), VLayoutCommand::kRedraw); },
         "\"Automatic\"", "-16777214"},
        {"XCCH", R"J({"valueType": "color", "is_auto": 1})J",
         [](VLayoutCommandImpl& c) { c.SetLong(5, VLayoutCommand::kRedraw); }, "327680", "-16777215"},
        // A required list by reference: a text absent from it changes the
        // value, not the control.
        {"XDRP", R"J({"valueType": "text", "requiredList": ["a", "b", "c"], "saveAs": "reference"})J",
         [](VLayoutCommandImpl& c) { c.SetString(VString("c"), VLayoutCommand::kRedraw); }, "3", "c"},
        {"XDRP", R"J({"valueType": "text", "requiredList": ["a", "b", "c"], "saveAs": "reference", "value": 2})J",
         [](VLayoutCommandImpl& c) { c.SetString(VString("z"), VLayoutCommand::kRedraw); }, "2", "b"},
        {"XDRP", R"J({"valueType": "text", "requiredList": ["a", "b"], "saveAs": "value"})J",
         [](VLayoutCommandImpl& c) { c.SetValueFromChoiceList(2, VLayoutCommand::kRedraw); }, "\"b\"", "b"},
        {"XDRP", R"J({"valueType": "integer", "requiredList": [5, 6], "saveAs": "value"})J",
         [](VLayoutCommandImpl& c) { c.SetLong(6, VLayoutCommand::kRedraw); }, "6", "6"},
        {"XDRP", R"J({"valueType": "text", "choiceList": ["b", "a"], "autoSort": true})J",
         [](VLayoutCommandImpl& c) { c.SetString(VString("free"), VLayoutCommand::kRedraw); }, "\"free\"", "free"},
    };
    for (const BinaryCase& c : cases) {
        VLayoutCommandImpl command(1, VString("(row)"), PropList_FourCharCode(VString(c.fKind)), 1);
        VRefPtr<VJSONObject> control = pl_Object(c.fControl);
        // Attaching comes before the setter because the setters write through to the attached
        // control, where the next check looks for the value.
        command.Attach_JSONObject(control.Get());
        c.fSet(command);
        EXPECT_EQ(pl_Text(control->GetProperty(VString("value"))), c.fExpectedValue) << c.fControl;
        // The command is reloaded from the control it has just written. For the text "z", which is
        // not in its list, the control still holds 2, so the command returns to "b".
        command.UpdateValueWithJSON(control.Get());
        VString back;
        command.GetString(back);
        EXPECT_EQ(back.ToStdString(), c.fReadBack) << c.fControl;
    }
    // Sorted lists are sorted in the command and in the control alike.
    VLayoutCommandImpl sorted(1, VString(), FourCC("XDRP"), 1);
    VRefPtr<VJSONObject> control = pl_Object(R"J({"valueType": "text", "choiceList": ["b", "a"], "autoSort": true})J");
    sorted.Attach_JSONObject(control.Get());
    // The attached control is itself rewritten in sorted order. A place saved by reference would
    // mean a different entry on each side if just one of the two lists were sorted.
    EXPECT_EQ(pl_Text(control->GetProperty(VString("choiceList"))), R"J(["a","b"])J");
    VString first;
    sorted.GetChoiceList()->GetString(first, 1);
    EXPECT_EQ(first.ToStdString(), "a");
    EXPECT_EQ(sorted.GetJSONValueKind(), 10);
    struct KindCase {
        const char* fControl;
        int16_t fKind;
    };
    // A behavior is enough to turn an integer into kind 1, even the word "x". Colours share kind 4
    // with plain integers and line dashes share kind 10 with texts, so code that has to tell them
    // apart must look at the control's kind as well. An unknown or missing type gives -1, distinct
    // from the 0 of an event.
    const KindCase kinds[] = {
        {R"J({"valueType": "boolean"})J", 1}, {R"J({"valueType": "integer", "behavior": "x"})J", 1},
        {R"J({"valueType": "integer"})J", 4}, {R"J({"valueType": "real"})J", 6},
        {R"J({"valueType": "text"})J", 10},   {R"J({"valueType": "color"})J", 4},
        {R"J({"valueType": "event"})J", 0},   {R"J({"valueType": "linedash"})J", 10},
        {R"J({"valueType": "date"})J", -1},   {R"J({})J", -1},
    };
    for (const KindCase& k : kinds) {
        VLayoutCommandImpl command;
        // Both command classes read the same object and have to agree, since each has its own way
        // of attaching a control.
        VJSONLayoutCommand json(1, VString(), 0, 1);
        VRefPtr<VJSONObject> object = pl_Object(k.fControl);
        command.Attach_JSONObject(object.Get());
        json.Attach_JSONObject(object.Get());
        EXPECT_EQ(command.GetJSONValueKind(), k.fKind) << k.fControl;
        EXPECT_EQ(json.GetJSONValueKind(), k.fKind) << k.fControl;
    }
}

TEST(PropertyListCommands, ProjectCommandsAgainstTheControl)
{
    ApplicationStrings strings;
    // An inverted box shows the negation both ways.
    VJSONLayoutCommand box(1, VString(), FourCC("XCHK"), 1);
    VRefPtr<VJSONObject> boxControl = pl_Object(R"J({"valueType": "boolean", "inverted": true})J");
    box.Attach_JSONObject(boxControl.Get());
    // The box is inverted, so true is stored as 0. The other way round, a stored 1 reads as false
    // just below.
    box.SetBool(true, true);
    EXPECT_EQ(pl_Text(boxControl->GetProperty(VString("value"))), "0");
    (void)boxControl->SetPropertyAsNumber(VString("value"), 1);
    box.UpdateValueWithJSON(boxControl.Get());
    EXPECT_FALSE(box.GetBool());
    // What a null writes depends on the value already in the control: here it is 1 and becomes 2.
    // A few lines down the control holds 0, and the same call leaves it at 0.
    box.SetNull(true);
    EXPECT_EQ(pl_Text(boxControl->GetProperty(VString("value"))), "2");
    (void)boxControl->SetPropertyAsNumber(VString("value"), 0);
    box.SetNull(true);
    EXPECT_EQ(pl_Text(boxControl->GetProperty(VString("value"))), "0");
    // Colour choosers.
    struct ColorCase {
        const char* fCSS;
        const char* fValue;
    };
    // A hex colour is stored with a full alpha byte: #102030 becomes 0xFF102030, which is
    // 4279246896. The words are case sensitive: "automatic" is recognized, while "Automatic" is no
    // known word and gives the number 0.
    const ColorCase colors[] = {
        {"automatic", "\"Automatic\""}, {"transparent", "\"None\""}, {"colorPicker", "\"colorPicker\""},
        {"#102030", "4279246896"},      {"Automatic", "0"},
    };
    for (const ColorCase& c : colors) {
        VJSONLayoutCommand color(2, VString(), FourCC("XCCH"), 1);
        VRefPtr<VJSONObject> control = pl_Object(R"J({"valueType": "color"})J");
        color.Attach_JSONObject(control.Get());
        color.SetString(VString(c.fCSS), true);
        EXPECT_EQ(pl_Text(control->GetProperty(VString("value"))), c.fValue) << c.fCSS;
        EXPECT_EQ(pl_Text(control->GetProperty(VString("css_color"))), "\"" + std::string(c.fCSS) + "\"");
        // Reading back goes by css_color and not by value, which is why "Automatic" survives
        // although its value was stored as 0.
        color.UpdateValueWithJSON(control.Get());
        EXPECT_EQ(color.GetString().ToStdString(), c.fCSS);
    }
    // A list by reference: the third entry.
    VJSONLayoutCommand pick(3, VString(), FourCC("XDRP"), 1);
    VRefPtr<VJSONObject> pickControl =
        pl_Object(R"J({"valueType": "text", "requiredList": ["a", "b", "c"], "saveAs": "reference"})J");
    pick.Attach_JSONObject(pickControl.Get());
    // Places count from 1. Saved by reference, the control gets the place 3, while the command
    // itself answers with the text at that place.
    pick.SetValueFromChoiceList(3, VLayoutCommand::kRedraw);
    EXPECT_EQ(pl_Text(pickControl->GetProperty(VString("value"))), "3");
    EXPECT_EQ(pick.GetString().ToStdString(), "c");
    // A list named after a shared list no one has: an empty array, no
    // list, the value left.
    VJSONLayoutCommand named(4, VString(), FourCC("XDRP"), 1);
    VRefPtr<VJSONObject> namedControl = pl_Object(R"J({"valueType": "text", "requiredList": "noSuchList"})J");
    named.Attach_JSONObject(namedControl.Get());
    EXPECT_EQ(pl_Text(namedControl->GetProperty(VString("requiredList"))), "[]");
    EXPECT_EQ(named.GetChoiceListEx(nullptr), nullptr);
    EXPECT_TRUE(named.IsNull());
    // A real read back keeps its integer part.
    VJSONLayoutCommand real(5, VString(), FourCC("XEDT"), 3);
    VRefPtr<VJSONObject> realControl = pl_Object(R"J({"valueType": "real", "value": 12.75})J");
    real.Attach_JSONObject(realControl.Get());
    // The command drops the fraction while reading, so 12.75 becomes 12.
    real.UpdateValueWithJSON(realControl.Get());
    EXPECT_EQ(pl_Text(real.GetJSONValue()), "12");
    // An extended list in its mode by the control's words.
    VChoiceListEx shared(
        {{VJSONValue(VString("left")), VString("Left"), 1}, {VJSONValue(VString("right")), VString("Right"), 2}});
    // Declared after the shared list it is given by pointer, so the list outlives the command.
    VJSONLayoutCommand align(6, VString(), FourCC("XDRP"), 1);
    VRefPtr<VJSONObject> alignControl = pl_Object(R"J({"valueType": "text", "requiredList": [], "saveAs": "value"})J");
    align.Attach_JSONObject(alignControl.Get());
    // Attaching the shared list fills the control's empty requiredList with the texts to show. The
    // command keeps speaking in the entries' own values: "right" is written to the control as
    // "Right", and "Left" in the control is read back as "left".
    align.SetChoiceListEx(&shared, VJSONLayoutCommand::eChoiceList_Values, true, false);
    EXPECT_EQ(pl_Text(alignControl->GetProperty(VString("requiredList"))), R"J(["Left","Right"])J");
    align.SetValue(VJSONValue(VString("right")), false);
    EXPECT_EQ(pl_Text(alignControl->GetProperty(VString("value"))), "\"Right\"");
    EXPECT_EQ(align.GetError(), 0);
    // A value with no entry in the list sets the error to 1, where the valid value before it left
    // 0.
    align.SetValue(VJSONValue(VString("middle")), false);
    EXPECT_EQ(align.GetError(), 1);
    (void)alignControl->SetPropertyAsString(VString("value"), VString("Left"));
    align.UpdateValueWithJSON(alignControl.Get());
    EXPECT_EQ(pl_Text(align.GetJSONValue()), "\"left\"");
}

// ---- The shipped binary description, kind by kind

TEST(PropertyListState, EachShippedBinaryKindListsItsOwnProperties)
{
    ApplicationStrings strings;
    VJSONValue description = pl_ParseFile("PropertyList.json");
    VPropListState state;
    // No plug-in areas are passed, so the kinds and names come from the shipped description and
    // from what Build adds itself.
    state.Build(&description, {});
    // 210 left, 222 fill colour, 231 font, 241 data source, 242 title,
    // 355 first event, 500 button style.
    struct Row {
        // Each row names properties that must be valid for the kind and others that must not. The
        // second list matters as much as the first: a lookup answering yes to everything would
        // pass without it. The column is asked for as the part of kind 1.
        int kind;
        bool subObject;
        std::vector<ObjectProperty> listed, notListed;
    } rows[] = {
        {1, false, {210, 222}, {231, 241, 242, 355, 500}},    // rectangle
        {7, false, {210, 222, 231, 242}, {241, 355, 500}},    // static text
        {13, false, {210, 222, 231, 241, 355}, {242, 500}},   // input
        {14, false, {210, 231, 241, 242, 355, 500}, {222}},   // button
        {37, false, {210, 231, 241, 355}, {222, 242, 500}},   // list box
        {1, true, {231, 241}, {355, 500}},                    // column
        {25, false, {277}, {290, 299}},                       // scrollable area
        {33, false, {290, 299}, {277}},                       // thermometer
    };
    // The names follow the object kinds the editors give their objects.
    EXPECT_EQ(state.GetKindName(15).ToStdString(), "3D Button");
    EXPECT_EQ(state.GetKindName(17).ToStdString(), "Highlight Button");
    EXPECT_EQ(state.GetKindName(25).ToStdString(), "Scrollable Area");
    for (const Row& row : rows) {
        // The kind is added to the message of each failure inside the loop; without it a failure
        // would show a property number and no hint of the row it came from.
        SCOPED_TRACE(std::to_string(row.kind) + (row.subObject ? " (part)" : ""));
        for (ObjectProperty id : row.listed)
            EXPECT_TRUE(state.IsValidProperty(row.kind, row.subObject, id)) << id;
        for (ObjectProperty id : row.notListed)
            EXPECT_FALSE(state.IsValidProperty(row.kind, row.subObject, id)) << id;
    }
}

// ---- The shipped themes, row by row

TEST(PropertyListCommands, EveryShippedRowKeepsItsValueThroughItsControl)
{
    ApplicationStrings strings;
    VJSONValue description = pl_ParseFile("PropertyList.json");
    VPropListErrorLogger log;
    log.fEnabled = true;
    VLayoutCommandMgrImpl manager;
    ASSERT_TRUE(manager.InitFromJSON(&description, nullptr, nullptr));
    std::unique_ptr<PropListControlMap> map = PropList_InitControlsDefinition(&description, nullptr, log);
    ASSERT_NE(map, nullptr);
    PropList_AttachControl(manager, *map, strings.Get(), log);
    // An empty log proves that the shipped file is consistent: no control is defined twice and no
    // command refers to a control that is not there.
    EXPECT_EQ(log.fText.ToStdString(), "");
    // Guards the loop below, which would pass without checking anything if the description had
    // been read as nearly empty.
    ASSERT_GT(manager.GetCommandCount(), 100);
    for (int32_t i = 0; i < manager.GetCommandCount(); ++i) {
        auto* command = static_cast<VLayoutCommandImpl*>(manager.GetNthCommand(i));
        VJSONObject* control = command->GetJSONObject();
        ASSERT_NE(control, nullptr) << command->GetCommand();
        // The value the object gives: a number, or the list's second
        // choice, or a text.
        VArrayValue* list = command->GetChoiceList();
        // The value is chosen by the control's value kind, because a setter of the wrong sort
        // might be ignored and the row would then prove nothing. Event rows, kind 0, have no value
        // to set and are compared as they are.
        switch (command->GetJSONValueKind()) {
            case 0:
                break;
            case 1:
                command->SetLong(1, VLayoutCommand::kRedraw);
                break;
            case 4: {
                // Without a list the number is 0x00204080, whose three bytes differ. If a colour
                // row exchanged red and blue in one direction only, the value read back would not
                // match.
                const int32_t number = list != nullptr ? list->GetLong(2) : 0x00204080;
                command->SetLong(number, VLayoutCommand::kRedraw);
                break;
            }
            default: {
                // The text stays as it is for a row with no list or with fewer than two choices.
                // Rows of kind 6 come through here too, as kind 4 has a case of its own and they
                // have none.
                VString text("a value");
                if (list != nullptr && list->GetCount() >= 2)
                    list->GetString(text, 2);
                command->SetString(text, VLayoutCommand::kRedraw);
                break;
            }
        }
        // Taken from the command after the setter and before the reload, so a setter that adjusts
        // the value is not counted as a loss. What is tested is that the trip through the control
        // changes nothing further.
        VString written;
        command->GetString(written);
        command->UpdateValueWithJSON(control);
        VString read;
        command->GetString(read);
        EXPECT_EQ(read.ToStdString(), written.ToStdString()) << "row " << command->GetCommand();
    }
}

TEST(PropertyListCommands, EveryShippedProjectRowKeepsItsValueThroughItsControl)
{
    ApplicationStrings strings;
    VJSONValue description = pl_ParseFile("PropertyListJson.json");
    // Created without the editor's globals, so no command brings a shared list along. The test
    // lends its own list where a row needs one.
    std::unique_ptr<VJSONLayoutCommandMgr> manager(VJSONLayoutCommandMgr::Create(nullptr, &description, nullptr));
    ASSERT_GT(manager->GetCommandCount(), 100);
    // What an object gives a row that chooses by place when it shows:
    // entries by their numbers.
    VChoiceListEx words({{VJSONValue(VString("fixed")), VString("Fixed"), 1},
                         {VJSONValue(VString("grow")), VString("Grow"), 2},
                         {VJSONValue(VString("move")), VString("Move"), 3}});
    for (int32_t i = 0; i < manager->GetCommandCount(); ++i) {
        auto* command = static_cast<VJSONLayoutCommand*>(manager->GetNthCommand(i));
        VJSONObject* control = command->GetJSONObject();
        ASSERT_NE(control, nullptr) << command->GetCommand();
        uint32_t kind = 0;
        int32_t id = 0;
        command->GetControlInfo(kind, id);
        VArrayValue* list = command->GetChoiceList();
        VString saveAs;
        (void)control->GetPropertyAsString(VString("saveAs"), saveAs);
        // Picks out the rows that save a place in a list which is still empty or too short for a
        // second choice. They cannot take a text from their own list, so they are served first,
        // through an extended list.
        if (control->HasProperty(VString("requiredList")) && saveAs.EqualToStringRaw(VString("reference")) &&
            (list == nullptr || list->GetCount() < 2)) {
            if (command->GetChoiceListEx(nullptr) == nullptr)
                command->SetChoiceListEx(&words, VJSONLayoutCommand::eChoiceList_Positions, true, false);
            VChoiceListEx* choices = command->GetChoiceListEx(nullptr);
            ASSERT_GE(choices->GetEntries().size(), 2u) << command->GetCommand();
            // The vector counts from 0, so index 1 is the second entry, the one whose number is 2.
            const VChoiceListEx::Entry& second = choices->GetEntries()[1];
            // What SetValue expects depends on the mode. By position it is the entry's number, 2
            // for "grow"; in the other modes it is the entry's own value, the word itself.
            command->SetValue(command->GetChoiceListMode() == VJSONLayoutCommand::eChoiceList_Positions
                                  ? VJSONValue(double(second.fEnum))
                                  : second.fValue,
                              false);
        } else if (kind == FourCC("XCCH")) {
            // Colour rows have to be caught before the test for kind 4 below, because their JSON
            // kind is 4 as well and they would be given a plain number instead of a CSS colour.
            command->SetString(VString("#204080"), true);
        } else if (command->GetJSONValueKind() == 1) {
            command->SetBool(true, true);
        } else if (list != nullptr && list->GetCount() >= 2) {
            VString item;
            list->GetString(item, 2);
            // The second choice rather than the first, so that a row falling back to the start of
            // its list on reading is noticed.
            command->SetString(item, true);
        } else if (command->GetJSONValueKind() == 4 || command->GetJSONValueKind() == 6) {
            command->SetLong(42, true);
        } else if (command->GetJSONValueKind() == 10) {
            command->SetString(VString("a value"), true);
        }
        // Compared as JSON text, which shows a change of type as well as of value: the number 2
        // and the text "2" are written differently. Rows that matched no branch above are compared
        // with the value they started with.
        const std::string written = pl_Text(command->GetJSONValue());
        command->UpdateValueWithJSON(control);
        EXPECT_EQ(pl_Text(command->GetJSONValue()), written) << "row " << command->GetCommand();
    }
}

TEST(PropertyListManagers, SharedListsPerCommand)
{
    ApplicationStrings strings;
    // Declared before the managers and therefore destroyed after them, as their commands hold
    // pointers to the lists kept here.
    LayoutEditor_Globals_JSONForm globals(VString("NoSuchDescription.json"));
    globals.Init(false);
    VJSONValue description = pl_ParseFile("PropertyListJson.json");
    std::unique_ptr<VJSONLayoutCommandMgr> manager(VJSONLayoutCommandMgr::Create(nullptr, &description, &globals));
    // A second manager from the same description without the globals. It shows for each command in
    // the table that its shared list comes from the globals and not from the description.
    std::unique_ptr<VJSONLayoutCommandMgr> bare(VJSONLayoutCommandMgr::Create(nullptr, &description, nullptr));
    struct Case {
        const char* fList;
        int32_t fCommand;
        VJSONLayoutCommand::eChoiceListExMode fMode;
    };
    using Mode = VJSONLayoutCommand::eChoiceListExMode;
    // One list may serve several commands, as with OP_DragDrop for 249 and 250, and the mode
    // belongs to the pairing of list and command. The numbers are values of eChoiceListExMode.
    const Case cases[] = {
        {"textFormat", 170, Mode(1)},
        {"numberFormat", 171, Mode(1)},
        {"OP_DragDrop", 249, Mode(2)},
        {"OP_DragDrop", 250, Mode(2)},
        {"fontFamilly_2", 231, Mode(1)},
        {"textAngle", 592, Mode(2)},
        {"action", 614, Mode(0)},
        {"scrollbar", 537, Mode(2)},
        {"scrollbar", 538, Mode(2)},
        {"object_sizing", 216, Mode(2)},
        {"object_sizing", 217, Mode(2)},
        {"OP_FontSize", 232, Mode(1)},
        {"OP_EntryFilter", 273, Mode(1)},
        {"EnumList", 277, Mode(1)},
        {"EnumList", 279, Mode(1)},
        {"EnumListEmbedded", 630, Mode(1)},
        {"OP_FormSizing", 150, Mode(2)},
        {"Listbox::column::dataSourceTypeHint", 512, Mode(2)},
        {"picture::pictureFormat", 350, Mode(1)},
    };
    int withList = 0;
    for (const Case& c : cases) {
        VJSONLayoutCommand* command = manager->FindJSONCommand(c.fCommand);
        ASSERT_NE(command, nullptr) << c.fCommand;
        // The globals may have no list of this name, and then both sides must be null. The
        // pointers are compared, not the contents: the command has to use the shared list itself
        // and not a copy.
        VChoiceListEx* shared = globals.GetChoiceListEx(VString(c.fList));
        EXPECT_EQ(command->GetChoiceListEx(nullptr), shared) << c.fList << " " << c.fCommand;
        if (shared != nullptr) {
            // Counts the lists that were really there. The mode means something for these alone,
            // and the check after the loop keeps the test from passing on nothing but null pairs.
            ++withList;
            EXPECT_EQ(command->GetChoiceListMode(), c.fMode) << c.fList << " " << c.fCommand;
        }
        // Without the editor's globals no command has a shared list.
        EXPECT_EQ(bare->FindJSONCommand(c.fCommand)->GetChoiceListEx(nullptr), nullptr) << c.fCommand;
    }
    EXPECT_GT(withList, 3);
    // The access groups: the none entry, at least.
    VJSONLayoutCommand* access = manager->FindJSONCommand(103);
    ASSERT_NE(access, nullptr);
    ASSERT_NE(access->GetChoiceList(), nullptr);
    // The first place of the access list is read, counted from 1. The none entry is there even
    // when the form offers no groups, so the list is never empty.
    VString none;
    access->GetChoiceList()->GetString(none, 1);
    EXPECT_EQ(none.ToStdString(), "None");
    EXPECT_EQ(manager->FindJSONCommand(441)->GetChoiceListMode(), VJSONLayoutCommand::eChoiceList_Positions);
}
