// The control factory: the class built for each active kind and value
// kind, the internal-dialog name rules, user types, interprocess names,
// and default values filling an array.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "forms/objects/framed/VFormObject_Chooser.h"
#include "forms/objects/framed/detail/VFormObject_Picture.h"
#include "forms/objects/detail/VFormObject.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/objects/detail/VFormObject_ListControls.h"
#include "values/Conversions.h"
#include "values/context/VFormContext.h"
#include "values/datasources/VDataSourceProxy.h"

using namespace ovak;

namespace {

// The tests run the control factory and its helper functions against tables of cases. For the
// class tests, one helper builds a record and a data source, lets the factory choose a class from
// them and compares the exact type of the result; the form's flag tells the factory whether it
// works inside an internal dialog. The default value tests construct the control directly, because
// they look at what it does to its data source. Objects and sources are released before the
// records and cells they refer to.
class DialogForm : public VFormContext {
public:
    bool IsInternalDialog() const override { return fInternal; }
    bool fInternal = false;
};

struct Made {
    std::unique_ptr<VFormObject_runtime> object;
    obj** record;
};

// Returns whether the factory built exactly inClass; a class derived from it does not count.
// outBuilt receives the built type's name, or "null" when nothing was built, for use in failure
// messages.
bool BuildsClass(VFormContext* inForm, uint8_t inKind, uint8_t inDeclared, uint8_t inValueKind, const char* inName,
                 bool inStyled, const std::type_info& inClass, std::string& outBuilt)
{
    obj** record = newlien();
    lienobj* active = ObjRecord<lienobj>(record);
    active->type = kObjType_Active;
    active->controlKind = inKind;
    active->valueKind = inDeclared;
    active->styledText = inStyled ? 1 : 0;
    active->name = VString(inName);
    // The source is given the cell's address, so the cell is declared first and outlives it. Only
    // the kind is set; the value stays zero.
    VDSCell cell{};
    cell.fKind = inValueKind;
    VRefPtr<VDataSource> source = AdoptRef<VDataSource>(new VDataSource_value(&cell, true, kDSOpt_Convert));
    std::unique_ptr<VFormObject_runtime> object(
        VFormObject_Control::Instantiate(inForm, record, 1, inValueKind == 255 ? nullptr : source.Get()));
    // typeid on the dereferenced object gives its dynamic class. It needs a real object, so a null
    // result is handled apart, here and in the comparison.
    outBuilt = object ? typeid(*object).name() : "null";
    const bool same = object ? typeid(*object) == inClass : false;
    // Released by hand, because the object would otherwise live until the function returns, after
    // its record has been disposed of.
    object.reset();
    DisposeObjHandle(record);
    return same;
}

}   // namespace

// The value kind and name are the same throughout, so only the control kind decides. Several kinds
// may share a class: 5, 21 and 26 all build the drop-down, and 18 to 20 the bevel button.
TEST(ControlFactory, EachKindBuildsItsClass)
{
    DialogForm form;
    struct Case {
        uint8_t kind;
        // Held by reference because std::type_info cannot be copied; the objects typeid refers to
        // last as long as the program.
        const std::type_info& type;
    };
    const Case cases[] = {
        {2, typeid(VFormObject_Control)},        {5, typeid(VFormObject_DropDown)},
        {21, typeid(VFormObject_DropDown)},      {26, typeid(VFormObject_DropDown)},
        {12, typeid(VFormObject_ThermoRuler)},   {13, typeid(VFormObject_ThermoRuler)},
        {14, typeid(VFormObject_ThermoRuler)},   {16, typeid(VFormObject_TabControl)},
        {17, typeid(VFormObject_PictureMenu)},   {18, typeid(VFormObject_BevelButton)},
        {19, typeid(VFormObject_BevelButton)},   {20, typeid(VFormObject_BevelButton)},
        {24, typeid(VFormObject_PopUpMenu)},     {25, typeid(VFormObject_ComboBox)},
        {27, typeid(VFormObject_PictureButton)}, {32, typeid(VFormObject_ScrollBar)},
        {10, typeid(VFormObject_Control)},       {29, typeid(VFormObject_Control)},
    };
    for (const Case& c : cases) {
        std::string built;
        EXPECT_TRUE(BuildsClass(&form, c.kind, CV_Long, CV_Long, "o", false, c.type, built))
            << int(c.kind) << " built " << built;
    }
    // Kind 6 builds nothing.
    std::string built;
    // The helper also returns false for a wrong class, so it takes the check for "null" below to
    // show that nothing was built.
    EXPECT_FALSE(BuildsClass(&form, 6, CV_Long, CV_Long, "o", false, typeid(VFormObject_Control), built));
    EXPECT_EQ(built, "null");
}

TEST(ControlFactory, EntryAreasByValueKindNameAndDialog)
{
    // The two forms differ only in the internal flag, so rows that repeat a name with the other
    // form show the effect of the dialog alone.
    DialogForm user, internal;
    internal.fInternal = true;
    struct Case {
        DialogForm* form;
        uint8_t declared, value;   // value 255: no data source given
        const char* name;
        bool styled;
        const std::type_info& type;
    };
    // The styled flag turns a text or a blob into the multi-style editor but does not affect a
    // picture. In an internal dialog the name can decide by itself: "vAutoComment" gives the
    // multi-style editor for a boolean that is not styled.
    const Case cases[] = {
        {&user, CV_Text, CV_Text, "e", false, typeid(VFormObject_TextEdit)},
        {&user, CV_Text, CV_Text, "e", true, typeid(VFormObject_TextEdit_MultiStyle)},
        {&user, CV_Picture, CV_Picture, "e", true, typeid(VFormObject_Picture)},
        {&user, CV_Blob, CV_Blob, "e", false, typeid(VFormObject_Control)},
        {&user, CV_Blob, CV_Blob, "e", true, typeid(VFormObject_TextEdit_MultiStyle)},
        // Undefined values and booleans not bound to a field go by the
        // declared kind.
        {&user, CV_LegacyPicture, CV_Undefined, "e", false, typeid(VFormObject_Picture)},
        {&user, CV_Bool, CV_Bool, "e", false, typeid(VFormObject_TextEdit)},
        {&user, CV_Text, 255, "e", false, typeid(VFormObject_TextEdit)},
        // Names only count inside internal dialogs.
        {&user, CV_Bool, CV_Bool, "vAutoComment", false, typeid(VFormObject_TextEdit)},
        {&internal, CV_Bool, CV_Bool, "vAutoComment", false, typeid(VFormObject_TextEdit_MultiStyle)},
        {&user, CV_Text, CV_Text, "pick_chooser#", false, typeid(VFormObject_TextEdit)},
        {&internal, CV_Text, CV_Text, "pick_chooser#", false, typeid(VFormObject_Chooser)},
        {&internal, CV_Text, CV_Text, "EXT_LISTFILE", false, typeid(VFormObject_Chooser)},
    };
    for (const Case& c : cases) {
        // Control kinds 0 and 1 must agree on every row.
        for (uint8_t kind : {uint8_t(0), uint8_t(1)}) {
            std::string built;
            EXPECT_TRUE(BuildsClass(c.form, kind, c.declared, c.value, c.name, c.styled, c.type, built))
                << c.name << " declared " << int(c.declared) << " value " << int(c.value) << " built " << built;
        }
    }
}

TEST(ControlFactory, UserTypesAndInterprocessNames)
{
    // Pairs of control kind and user type. The two button kinds 2 and 28 share type 15, and kinds
    // 0 and 16 give 0.
    const std::pair<uint8_t, int32_t> types[] = {{2, 15}, {28, 15}, {3, 22},  {4, 25}, {7, 18}, {8, 17},
                                                 {9, 24}, {22, 20}, {29, 36}, {0, 0},  {16, 0}};
    for (const auto& [kind, type] : types)
        EXPECT_EQ(VFormObject_Control::GetUserTypeOfKind(kind), type) << int(kind);

    struct Case {
        std::u16string text;
        const char* name;
        uint8_t scope;
    };
    // A leading lozenge or "<>" is removed and sets scope 2; other names stay as they are with
    // scope 1. A marker with nothing after it is kept as the name, since removing it would leave
    // none.
    const Case cases[] = {
        {u"\u25CAvShared", "vShared", 2},
        {u"<>vShared", "vShared", 2},
        {u"vLocal", "vLocal", 1},
        {u"\u25CA", "\xE2\x97\x8A", 1},
        {u"<>", "<>", 1},
        {u"<", "<", 1},
    };
    for (const Case& c : cases) {
        VString name;
        // Starts at a value that no case expects, so a scope that was not written would show.
        uint8_t scope = 0;
        RemoveLozengeFromVariableName(VString(c.text.c_str()), name, scope);
        EXPECT_EQ(name.ToStdString(), c.name);
        EXPECT_EQ(scope, c.scope) << c.name;
    }
}

TEST(ControlFactory, DefaultValuesFillTheArrayAndSelectAnElement)
{
    DialogForm form;
    struct Case {
        const char* values;
        int32_t asked;
        int32_t count, selected;
    };
    // Carriage return, line feed and the two together each count as one separator, so "a\r\n\r\nc"
    // has three elements, the middle one empty. An index from 1 to the count is selected as asked;
    // 0, -1 and 5 fall back to 1.
    const Case cases[] = {
        {"a\r\rc", 0, 3, 1}, {"a\r\rc", -1, 3, 1}, {"a\r\rc", 5, 3, 1},
        {"a\r\rc", 3, 3, 3}, {"a\n\nc", 2, 3, 2},  {"a\r\n\r\nc", 2, 3, 2},
    };
    for (const Case& c : cases) {
        obj** record = newlien();
        ObjRecord<lienobj>(record)->type = kObjType_Active;
        ObjRecord<lienobj>(record)->controlKind = 26;
        VDSCell cell{};
        // The cell starts undefined, and SetDefaultValues makes an array of it. This is why the
        // cell is disposed of at the end of each round.
        cell.fKind = CV_Undefined;
        {
            // The inner block ends the life of the object and the source before their cell and
            // record are disposed of.
            VRefPtr<VDataSource> source = AdoptRef<VDataSource>(new VDataSource_value(&cell, true, kDSOpt_Convert));
            VFormObject_Control object(&form, record, 1, source.Get());
            ASSERT_TRUE(object.SetDefaultValues(VString(c.values), c.asked)) << c.values;
            VDataSource_array array(source.Get());
            EXPECT_EQ(array.GetCount(), c.count) << c.values;
            EXPECT_EQ(array.GetCurrentIndex(), c.selected) << c.values << " asked " << c.asked;
            VString second;
            // Elements count from 1, so 2 is the empty middle one and 3 is the last.
            ASSERT_EQ(array.GetString(2, second), kDS_OK);
            EXPECT_TRUE(second.IsEmpty());
            VString third;
            ASSERT_EQ(array.GetString(3, third), kDS_OK);
            EXPECT_EQ(third.ToStdString(), "c");
        }
        DisposeCV(&cell);
        DisposeObjHandle(record);
    }
    // A source of another, non-array kind refuses default values.
    obj** record = newlien();
    ObjRecord<lienobj>(record)->type = kObjType_Active;
    VDSCell number{};
    number.fKind = CV_Long;
    {
        VRefPtr<VDataSource> source = AdoptRef<VDataSource>(new VDataSource_value(&number, true, kDSOpt_Convert));
        VFormObject_Control object(&form, record, 1, source.Get());
        EXPECT_FALSE(object.SetDefaultValues(VString("a\rb"), 1));
        // A refusal leaves the source as it was: its cell is still a long integer.
        EXPECT_EQ(number.fKind, CV_Long);
    }
    DisposeObjHandle(record);
}
