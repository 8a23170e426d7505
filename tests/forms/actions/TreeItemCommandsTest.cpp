// Hierarchical list item commands run by methods: by list reference (also
// without a form), or by '*' and an object name pattern in a running form
// with three list objects, two of them named alike; item properties,
// fonts and parameters in their four forms, the standard action's
// selector, selection by positions, list properties of an unknown list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "InterpreterHarness.h"
#include "forms/actions/VTreeCommands.h"
#include "forms/model/VJSONForm.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VPictureValue.h"
#include "platform/gui/MacLegacyTypes.h"
#include "values/ArrayElements.h"
#include "values/ChampVar.h"

using namespace ovak;

namespace {

const char* kTreeItemCommandsForm = R"({"width":400,"height":300,"pages":[{"objects":{
 "hlOne":{"type":"list","dataSource":"vOne","left":0,"top":0,"width":150,"height":90},
 "hlTwo":{"type":"list","dataSource":"vTwo","left":160,"top":0,"width":150,"height":90},
 "other":{"type":"list","dataSource":"vOther","left":0,"top":100,"width":150,"height":90}
}}]})";

// Three lists, each "a" (1), "b" (2), "c" (3).
const char* kLists = "vOne:=New hierarchy\nvTwo:=New hierarchy\nvOther:=New hierarchy\n"
                     "Append to hierarchy(vOne;\"a\";1)\nAppend to hierarchy(vOne;\"b\";2)\n"
                     "Append to hierarchy(vOne;\"c\";3)\n"
                     "Append to hierarchy(vTwo;\"a\";1)\nAppend to hierarchy(vTwo;\"b\";2)\n"
                     "Append to hierarchy(vTwo;\"c\";3)\n"
                     "Append to hierarchy(vOther;\"a\";1)\nAppend to hierarchy(vOther;\"b\";2)\n"
                     "Append to hierarchy(vOther;\"c\";3)";

class TreeItemCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        VTreeCommands::InstallLanguageCommands();
        (void)VI_Manager::Init();
    }
    void SetUp() override
    {
        ASSERT_EQ(h.Run(kLists), 0);
        VJSONValue definition;
        ASSERT_EQ(VJSONImporter::ParseString(VString(kTreeItemCommandsForm), definition), VE_OK);
        fForm = AdoptRef(new VJSONForm(nullptr, nullptr, VString("Trees"), nullptr, definition.GetObject()));
        ASSERT_TRUE(fContext.LoadForm(fForm.Get()));
        fContext.Synchronize();
    }
    int RunInForm(const std::string& inText)
    {
        fContext.PushFormEvent(1, nullptr);
        const int error = h.Run(inText);
        fContext.PopFormEvent();
        return error;
    }
    std::vector<std::string> Texts(const char* inName)
    {
        std::vector<std::string> out;
        const champvar_template<256>* cell = h.Cell(inName);
        if (cell == nullptr || !IsArrayKind(cell->fKind))
            return out;
        for (int i = 1; i <= cv_ArrayCount(*cell); ++i) {
            VString s;
            (void)GetStringFromArrayWithFormat(*cell, i, s, 0, VString(), nullptr);
            out.push_back(s.ToStdString());
        }
        return out;
    }

    // Sets a process variable to a picture of those bytes.
    void SetPicture(const std::string& inName, const std::string& inBytes)
    {
        unsigned char pname[256];
        pname[0] = uint8_t(inName.size());
        std::memcpy(pname + 1, inName.data(), inName.size());
        auto* picture = new VPicture;
        ASSERT_EQ(picture->FromPtr(inBytes.data(), VSize(inBytes.size()), VString("image/png")), VE_OK);
        champvar_template<256> cell{};
        cell.fKind = CV_Picture;
        cv_Set<void*>(cell, kCVOffPayload, picture);
        ASSERT_EQ(h.Context().SetVariable(1, pname, 0, &cell, kCVSetHandOver, nullptr, nullptr), 0);
    }
    // The bytes of a picture variable; "<none>" when it holds no picture.
    std::string PictureBytes(const char* inName)
    {
        const champvar_template<256>* cell = h.Cell(inName);
        if (cell == nullptr || cell->fKind != CV_Picture)
            return "<none>";
        const auto* picture = cv_Get<const VPicture*>(*cell, kCVOffPayload);
        if (picture == nullptr)
            return "";
        return std::string(reinterpret_cast<const char*>(picture->GetDataPtr()), picture->GetDataSize());
    }

    interp_test::Harness h;
    VRefPtr<VJSONForm> fForm;
    VFormContext_runtime fContext{nullptr, nullptr, &h.Context()};
};

}   // namespace

// One pass for a list reference, with or without a form; one pass per
// matching list object for a name pattern, or the first one only.
TEST_F(TreeItemCommands, PassesFollowTheReferenceOrTheNamePattern)
{
    struct Case {
        bool withForm;
        const char* name;
        bool all;
        std::vector<std::string> passes;
    } cases[] = {
        {false, "", true, {""}},           {true, "", true, {""}},           {true, "hl@", true, {"hlOne", "hlTwo"}},
        {true, "hl@", false, {"hlOne"}},   {true, "other", true, {"other"}}, {true, "none", true, {}},
        {false, "hlOne", true, {"hlOne"}},   // no form: as given
    };
    for (const Case& c : cases) {
        VTreeCommandsIterator passes(c.withForm ? &fContext : nullptr, VString(c.name), c.all);
        std::vector<std::string> names;
        VString name;
        while (passes.Next(name))
            names.push_back(name.ToStdString());
        EXPECT_EQ(names, c.passes) << c.name << " " << c.all;
    }
}

// A wildcard name changes the item in every list object of that name; the
// getter reads the first.
TEST_F(TreeItemCommands, AWildcardNameReachesEveryListWhileTheGetterReadsTheFirst)
{
    ASSERT_EQ(RunInForm("Set hierarchy item font(*;\"hl@\";2;\"DejaVu Serif\")\n"
                        "Set hierarchy item font(vTwo;2;\"DejaVu Sans\")\n"
                        "vFirst:=Get hierarchy item font(*;\"hl@\";2)\nvTwoFont:=Get hierarchy item font(vTwo;2)\n"
                        "vOtherFont:=Get hierarchy item font(*;\"other\";2)\n"
                        "Set hierarchy item(*;\"hl@\";3;\"changed\";30)\n"
                        "Get hierarchy item(vOne;3;vRef1;vText1)\nGet hierarchy item(vOther;3;vRef3;vText3)"),
              0);
    EXPECT_EQ(h.Text("vFirst"), "DejaVu Serif");
    EXPECT_EQ(h.Text("vTwoFont"), "DejaVu Sans");
    // An item without a font of its own reads the font of the area showing it.
    EXPECT_EQ(h.Text("vOtherFont"), "DejaVu Sans");
    EXPECT_EQ(h.Text("vText1"), "changed");
    EXPECT_EQ(h.Real("vRef1"), 30);
    EXPECT_EQ(h.Text("vText3"), "c");
}

// A number names a legacy font (the application start fills their table),
// a text a font by name, and an empty text gives the list's font back.
TEST_F(TreeItemCommands, ItemFontsByLegacyNumberOrByName)
{
    VOldFontUtils::Init();
    ASSERT_EQ(RunInForm("Set hierarchy item font(vOne;2;22)\nvByNumber:=Get hierarchy item font(vOne;2)\n"
                        "vN:=21\nSet hierarchy item font(vOne;2;vN)\nvByVariable:=Get hierarchy item font(vOne;2)\n"
                        "Set hierarchy item font(vOne;2;\"22\")\nvByText:=Get hierarchy item font(vOne;2)\n"
                        "Set hierarchy item font(vOne;2;\"\")\nvCleared:=Get hierarchy item font(vOne;2)\n"
                        "vUntouched:=Get hierarchy item font(vOne;3)"),
              0);
    EXPECT_EQ(h.Text("vByNumber"), "Courier");
    EXPECT_EQ(h.Text("vByVariable"), "Helvetica");
    EXPECT_EQ(h.Text("vByText"), "22");
    EXPECT_EQ(h.Text("vCleared"), h.Text("vUntouched"));
}

TEST_F(TreeItemCommands, ItemPropertiesAndParametersInTheirForms)
{
    ASSERT_EQ(RunInForm("Set hierarchy item properties(vOne;2;True;3;5;255)\n"
                        "Get hierarchy item properties(vOne;2;vEnter;vStyles;vIcon;vColor)\n"
                        "Set hierarchy item parameter(vOne;2;\"count\";7)\n"
                        "Set hierarchy item parameter(vOne;2;\"ratio\";2.5)\n"
                        "Set hierarchy item parameter(vOne;2;\"on\";True)\n"
                        "Set hierarchy item parameter(vOne;2;\"name\";\"bee\")\n"
                        "Set hierarchy item parameter(vOne;2;\"8Z_standard_action\";\"copy\")\n"
                        "vCount:=0\nGet hierarchy item parameter(vOne;2;\"count\";vCount)\n"
                        "vRatio:=0.0\nGet hierarchy item parameter(vOne;2;\"ratio\";vRatio)\n"
                        "vOn:=False\nGet hierarchy item parameter(vOne;2;\"on\";vOn)\n"
                        "vName:=\"\"\nGet hierarchy item parameter(vOne;2;\"name\";vName)\n"
                        "vAction:=\"\"\nGet hierarchy item parameter(vOne;2;\"8Z_standard_action\";vAction)\n"
                        "Declare text array(aSel;0)\nDeclare text array(aVal;0)\n"
                        "Get hierarchy item parameters(vOne;2;aSel;aVal)"),
              0);
    EXPECT_TRUE(h.Bool("vEnter"));
    EXPECT_EQ(h.Real("vStyles"), 3);
    EXPECT_EQ(h.Real("vIcon"), 5 + 0x20000);
    EXPECT_EQ(h.Real("vColor"), 255);
    EXPECT_EQ(h.Real("vCount"), 7);
    EXPECT_EQ(h.Real("vRatio"), 2.5);
    EXPECT_TRUE(h.Bool("vOn"));
    EXPECT_EQ(h.Text("vName"), "bee");
    EXPECT_EQ(h.Text("vAction"), "copy");
    EXPECT_EQ(Texts("aSel"), (std::vector<std::string>{"count", "ratio", "on", "name", "8Z_standard_action"}));
    EXPECT_EQ(Texts("aVal").size(), 5u);
    EXPECT_EQ(Texts("aVal")[4], "copy");

    // A boolean keeps its value for an item that does not exist and turns
    // false for an item without the selector; a real becomes 0 in both.
    ASSERT_EQ(RunInForm("vOn:=True\nGet hierarchy item parameter(vOne;99;\"on\";vOn)\nvKept:=vOn\n"
                        "vOn:=True\nGet hierarchy item parameter(vOne;3;\"on\";vOn)\nvLacking:=vOn\n"
                        "vR1:=1.5\nGet hierarchy item parameter(vOne;99;\"ratio\";vR1)\n"
                        "vR2:=1.5\nGet hierarchy item parameter(vOne;3;\"ratio\";vR2)"),
              0);
    EXPECT_TRUE(h.Bool("vKept"));
    EXPECT_FALSE(h.Bool("vLacking"));
    EXPECT_EQ(h.Real("vR1"), 0);
    EXPECT_EQ(h.Real("vR2"), 0);

    // The call itself answers whether the selector was ever stored.
    const int32_t list = int32_t(h.Real("vOne"));
    VTreeItemParameter stored;
    stored.fKind = VTreeItemParameter::kLong;
    EXPECT_TRUE(
        VTreeCommands::Command8Z_GetListItemParameter(list, VString(), 2, false, VString("count"), stored, nullptr));
    EXPECT_EQ(stored.fLong, 7);
    VTreeItemParameter never;
    never.fKind = VTreeItemParameter::kText;
    EXPECT_FALSE(
        VTreeCommands::Command8Z_GetListItemParameter(list, VString(), 2, false, VString("never"), never, nullptr));
    EXPECT_FALSE(
        VTreeCommands::Command8Z_GetListItemParameter(list, VString(), 99, false, VString("count"), never, nullptr));
}

TEST_F(TreeItemCommands, SelectionByPositionsListPropertiesAndSortOrder)
{
    // Position 0 with an array selects only the array's positions.
    ASSERT_EQ(h.Run("vList:=New hierarchy\nAppend to hierarchy(vList;\"b\";1)\nAppend to hierarchy(vList;\"c\";2)\n"
                    "Append to hierarchy(vList;\"a\";3)\nDeclare longint array(aPos;2)\naPos{1}:=2\naPos{2}:=3\n"
                    "Select hierarchy item by position(vList;0;aPos)\nDeclare longint array(aGot;0)\n"
                    "vFirst:=Selected hierarchy items(vList;aGot)"),
              0);
    const champvar_template<256>* got = h.Cell("aGot");
    ASSERT_NE(got, nullptr);
    ASSERT_EQ(cv_ArrayCount(*got), 2);
    EXPECT_EQ(GetLongFromArray(*got, 1), 2);
    EXPECT_EQ(GetLongFromArray(*got, 2), 3);

    // An unknown list: appearance 2, no expansion on double click, zeros.
    ASSERT_EQ(h.Run("vApp:=-1\nvIcon:=-1\nvHeight:=-1\nvNoExpand:=False\n"
                    "Get hierarchy properties(0;vApp;vIcon;vHeight;vNoExpand)\n"
                    "Set hierarchy properties(vList;1;0;0;True)\nGet hierarchy properties(vList;vApp2;vI2;vH2;vNo2)"),
              0);
    EXPECT_EQ(h.Real("vApp"), 2);
    EXPECT_EQ(h.Real("vIcon"), 0);
    EXPECT_EQ(h.Real("vHeight"), 0);
    EXPECT_TRUE(h.Bool("vNoExpand"));
    EXPECT_TRUE(h.Bool("vNo2"));
    VRefPtr<VTree> list(VTreeCommands::RetainVTree(int32_t(h.Real("vList"))), false);
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->GetProperties().fDoubleClickExpands);   // what the view reads

    // "<" sorts descending; ">" and nothing ascending.
    struct Case {
        const char* order;
        const char* first;
    } cases[] = {{";<", "c"}, {";>", "a"}, {"", "a"}};
    for (const Case& c : cases) {
        ASSERT_EQ(h.Run(std::string("Sort hierarchy(vList") + c.order + ")\nGet hierarchy item(vList;1;vRef;vText)"),
                  0);
        EXPECT_EQ(h.Text("vText"), c.first) << c.order;
    }
    // Optional outputs are written to variables not assigned before. The
    // expanded state is taken with a sublist; an item without one is
    // collapsed, as every new item.
    ASSERT_EQ(h.Run("vSub:=New hierarchy\nAppend to hierarchy(vList;\"d\";4;vSub;True)\n"
                    "Get hierarchy item(vList;4;vR4;vT4;vS4;vE4)\n"
                    "Append to hierarchy(vList;\"e\";5;0;True)\nGet hierarchy item(vList;5;vR5;vT5;vS5;vE5)"),
              0);
    EXPECT_EQ(h.Text("vT4"), "d");
    EXPECT_TRUE(h.Bool("vE4"));
    EXPECT_EQ(h.Text("vT5"), "e");
    EXPECT_FALSE(h.Bool("vE5"));
}

// Icons as pictures: given directly or through a pointer, on every list
// object a pattern names, read from the first; an icon number replaces the
// picture; a missing item reads as an empty picture.
TEST_F(TreeItemCommands, ItemIconsArePicturesGivenDirectlyOrThroughAPointer)
{
    SetPicture("vStar", "star-bytes");
    SetPicture("vMoon", "moon-bytes");
    ASSERT_EQ(RunInForm("Set hierarchy item icon(*;\"hl@\";2;vStar)\n"
                        "Get hierarchy item icon(vOne;2;vGotOne)\nGet hierarchy item icon(vTwo;2;vGotTwo)\n"
                        "Get hierarchy item icon(vOther;2;vGotOther)\n"
                        "pMoon:=->vMoon\nSet hierarchy item icon(vOne;3;pMoon)\n"
                        "Get hierarchy item icon(*;\"hl@\";3;vGotFirst)\n"
                        "Get hierarchy item icon(vOne;99;vGotMissing)\n"
                        "Set hierarchy item properties(vOne;2;True;0;0)\nGet hierarchy item icon(vOne;2;vGotCleared)\n"
                        "vCopy:=Copy hierarchy(vTwo)\nGet hierarchy item icon(vCopy;2;vGotCopy)"),
              0);
    EXPECT_EQ(PictureBytes("vGotOne"), "star-bytes");
    EXPECT_EQ(PictureBytes("vGotTwo"), "star-bytes");
    EXPECT_EQ(PictureBytes("vGotOther"), "");
    EXPECT_EQ(PictureBytes("vGotFirst"), "moon-bytes");   // hlOne, the first match
    EXPECT_EQ(PictureBytes("vGotMissing"), "");
    EXPECT_EQ(PictureBytes("vGotCleared"), "");
    EXPECT_EQ(PictureBytes("vGotCopy"), "star-bytes");
}
