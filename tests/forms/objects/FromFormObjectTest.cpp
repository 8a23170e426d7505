// The drawing descriptions that runtime form objects fill: the kind and
// object type of every record type and active object type, flags, the
// three-state and range values, colours, font, texts, roll-over looks,
// subform scroll bars, the handlers, and the two small kind tables.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "forms/drawing/GCVI_Handler.h"
#include "forms/drawing/VIObj.h"
#include "forms/drawing/VI_TabInfoBlock.h"
#include "forms/drawing/VI_ThemeTables.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/records/VDisplayFormat.h"
#include "values/context/VFormContext.h"

using namespace ovak;

namespace {

// Printing is a plain switch that a test can flip after its objects exist, to see which
// descriptions depend on it.
class DescribedForm : public VFormContext {
public:
    bool IsPrinting() const override { return fPrinting; }
    bool fPrinting = false;
};

// Owns all records and runtime objects a test makes, so the pointers its methods hand out are
// borrowed and last until the fixture goes.
struct DescribedRecords {
    ~DescribedRecords()
    {
        // Objects refer to their records, so they are destroyed before any record is disposed.
        fObjects.clear();
        for (obj** r : fAll)
            DisposeObjHandle(r);
    }
    // Sets the header that all record types share and registers the record for disposal. It hands
    // the same handle back so that calls can be nested. The bounds are given as top, left, bottom,
    // right: {10, 20, 40, 120} is 30 high and 100 wide.
    obj** Keep(obj** inRecord, uint8_t inType, Rect inBounds)
    {
        (*inRecord)->type = inType;
        (*inRecord)->bounds = inBounds;
        (*inRecord)->name = VString("o");
        fAll.push_back(inRecord);
        return inRecord;
    }
    // For record types made directly with new. The record is initialised before it is wrapped in a
    // handle, and Keep then sets its type, so T must be the structure that belongs to inType.
    template <class T>
    obj** Make(uint8_t inType, Rect inBounds = {10, 20, 40, 120})
    {
        T* record = new T();
        initNewObjHandle(record);
        return Keep(MakeObjHandle(record), inType, inBounds);
    }
    obj** Active(uint8_t inControlKind, const char* inFormat = "", Rect inBounds = {10, 20, 40, 120})
    {
        obj** r = Keep(newlien(), kObjType_Active, inBounds);
        lienobj* record = ObjRecord<lienobj>(r);
        record->controlKind = inControlKind;
        // The readable format text is converted to its stored binary form and copied over as a
        // block, so a case can say "0;100;0;1;0" and the record holds what a stored form would.
        BinaryUnion format;
        VStringToDisplayFormat(VString(inFormat), format);
        std::memcpy(record->format, format.bytes, sizeof format.bytes);
        return r;
    }
    // The runtime object of a record, kept until the end of the test.
    VFormObject_runtime* Object(DescribedForm& ioForm, obj** inRecord, VDataSource* inSource = nullptr)
    {
        // Active records go through the factory, which picks the class by control kind. Other
        // records get the plain runtime object, and inSource is ignored for them.
        VFormObject_runtime* object = (*inRecord)->type == kObjType_Active
                                          ? VFormObject_Control::Instantiate(&ioForm, inRecord, 1, inSource)
                                          : new VFormObject_runtime(&ioForm, inRecord, 1);
        fObjects.emplace_back(object);
        return object;
    }
    std::vector<obj**> fAll;
    // Kept in order of creation, which the tests rely on when they pick an object by its index.
    std::vector<std::unique_ptr<VFormObject_runtime>> fObjects;
};

// A value that can be dimmed, as a field of a read-only table.
class DimmableValue : public VDataSource_value {
public:
    using VDataSource_value::VDataSource_value;
    bool IsDimmed() override { return fDimmed; }
    void SetDimmed(bool inDimmed) override { fDimmed = inDimmed; }
    bool fDimmed = false;
};

// A cell together with a data source built on its address. The source is declared after the cell
// and is therefore released first.
struct LongValue {
    explicit LongValue(int32_t inValue, uint8_t inKind = CV_Long)
    {
        // The kind must agree with the payload written below: CV_Real stores a double, and any
        // other kind stores 32 bits.
        fCell.fKind = inKind;
        if (inKind == CV_Real)
            cv_Set<double>(fCell, kCVOffPayload, double(inValue));
        else
            cv_Set<int32_t>(fCell, kCVOffPayload, inValue);
        fSource = AdoptRef<VDataSource>(new DimmableValue(&fCell, false, kDSOpt_Convert));
    }
    VDSCell fCell{};
    VRefPtr<VDataSource> fSource;
};

// Members are destroyed in reverse order, so fRecords goes first, while the form its objects point
// to still exists. Keep it declared last.
class FromFormObjectTest : public ::testing::Test {
protected:
    VI_Manager fManager;
    DescribedForm fForm;
    DescribedRecords fRecords;
};

}   // namespace

TEST_F(FromFormObjectTest, ActiveObjectTypesGiveTheirKinds)
{
    struct Case {
        uint8_t type;
        uint16_t kind;
        const char* format;
    };
    // The type alone does not settle the kind. Type 13 is a ruler when the last field of its
    // format is 0 and a stepper when it is 1. An unknown number such as 99 falls back to kVI_Area.
    const Case cases[] = {
        {0, kVI_Area, ""},
        {1, kVI_Area, ""},
        {2, kVI_PushButton, "OK"},
        {28, kVI_PushButton, "OK"},
        {3, kVI_Radio, "R"},
        {4, kVI_CheckBox, "C"},
        {5, kVI_ArrayPopup, ""},
        {8, kVI_Inversable, ""},
        {9, kVI_RadioPicture, ""},
        {12, kVI_ProgressBar, "0;100;0;1;0"},
        {13, kVI_Ruler, "0;100;0;1;0;;0"},
        {13, kVI_Stepper, "0;100;0;1;0;;1"},
        {14, kVI_Dial, "0;100;0;1;0"},
        {16, kVI_TabControl, ""},
        {18, kVI_Bevel, ""},
        {19, kVI_Bevel, ""},
        {20, kVI_Bevel, ""},
        {21, kVI_DropDown, ""},
        {24, kVI_DropDown, ""},
        {26, kVI_DropDown, ""},
        {22, kVI_ButtonGrid, "3;2"},
        {25, kVI_Combo, ""},
        {27, kVI_PictureButton, "2;2;;0;0"},
        {29, kVI_Splitter, ""},
        {32, kVI_ScrollBar, "0;100;1;10;10;0"},
        {7, kVI_Area, ""},
        {99, kVI_Area, ""},
    };
    for (const Case& c : cases) {
        VFormObject_runtime* object = fRecords.Object(fForm, fRecords.Active(c.type, c.format));
        ASSERT_NE(object, nullptr) << int(c.type);
        VIObj obj(*object);
        EXPECT_EQ(obj.fKind, c.kind) << int(c.type);
        EXPECT_EQ(obj.fObjectType, int8_t(c.type)) << int(c.type);
        EXPECT_EQ(obj.fFormObject, object);
        EXPECT_EQ(obj.fFormContext, &fForm);
        EXPECT_EQ(obj.fRect.left, 20);
        EXPECT_EQ(obj.fRect.bottom, 40);
        // The width is right minus left: 120 - 20 = 100.
        EXPECT_EQ(obj.fWidth, 100);
        // How a handler would see it gives the same kind.
        VIObj probe;
        // The probe starts from defaults and is given only the kind and type, so both ways of
        // classifying an object must agree.
        probe.SetObjectKindAndType(*object);
        EXPECT_EQ(probe.fKind, c.kind) << int(c.type);
        EXPECT_EQ(probe.fObjectType, int8_t(c.type));
    }
    VIObj tab(*fRecords.Object(fForm, fRecords.Active(16)));
    EXPECT_TRUE(tab.fOwnsTabBlock);
    EXPECT_NE(tab.fTabBlock, nullptr);
}

TEST_F(FromFormObjectTest, OtherRecordTypesAndTheirHandlers)
{
    struct Case {
        obj** record;
        uint16_t kind;
        int8_t objectType;
    };
    // The line and the text are made ahead of the table because each needs one more field set.
    // Their objects are still created in table order, at indexes 3 and 4.
    obj** line = fRecords.Keep(newrect(), kObjType_Line, Rect{0, 0, 10, 10});
    ObjRecord<rectobj>(line)->lineDirection = 1;
    obj** text = fRecords.Keep(newtexte(), kObjType_Text, Rect{0, 0, 10, 10});
    ObjRecord<texte>(text)->borderStyle = 3;
    const Case cases[] = {
        {fRecords.Keep(newrect(), kObjType_Rect, Rect{0, 0, 10, 10}), kVI_Rect, 2},
        {fRecords.Keep(newrect(), kObjType_RoundRect, Rect{0, 0, 10, 10}), kVI_RoundRect, 3},
        {fRecords.Keep(newrect(), kObjType_Oval, Rect{0, 0, 10, 10}), kVI_Oval, 4},
        {line, kVI_Line, 6},
        {text, kVI_Area, 5},
        {fRecords.Keep(NewGroupObj(), kObjType_Group, Rect{0, 0, 10, 10}), kVI_GroupBox, 20},
        {fRecords.Make<listboxobj>(kObjType_Listbox), kVI_Area, 22},
        {fRecords.Make<writeobj>(kObjType_StyledArea), kVI_Area, 39},
        {fRecords.Keep(newpcplugin(), kObjType_PluginArea26, Rect{0, 0, 10, 10}), kVI_Area, 23},
        {fRecords.Keep(newmulti(), kObjType_Subform, Rect{0, 0, 10, 10}), kVI_Area, 23},
        {fRecords.Keep(newpict(), kObjType_Picture, Rect{0, 0, 10, 10}), kVI_Background, -1},   // defaults
    };
    // Each pass adds one object, so an object's index in fObjects equals its row in the table. The
    // checks after the loop depend on this; a row inserted in the middle shifts them.
    for (const Case& c : cases) {
        VFormObject_runtime* object = fRecords.Object(fForm, c.record);
        VIObj obj(*object);
        EXPECT_EQ(obj.fKind, c.kind) << int((*c.record)->type);
        EXPECT_EQ(obj.fObjectType, c.objectType) << int((*c.record)->type);
    }
    EXPECT_TRUE(VIObj(*fRecords.fObjects[3]).fReverseDiagonal);
    EXPECT_EQ(VIObj(*fRecords.fObjects[4]).fStyle, 3);
    // Lists and styled areas draw with the object's own look handler (the
    // printing one while the form prints); web areas always on screen.
    EXPECT_EQ(VIObj(*fRecords.fObjects[6]).fHandler, VI_Manager::GetScreenHandler());
    // The form is switched after the objects were made. A new description of the list box at index
    // 6 picks up the printing handler, while the area at index 8 keeps the screen one.
    fForm.fPrinting = true;
    EXPECT_EQ(VIObj(*fRecords.fObjects[6]).fHandler, VI_Manager::GetPrintHandler());
    EXPECT_EQ(VIObj(*fRecords.fObjects[8]).fHandler, VI_Manager::GetScreenHandler());
    fForm.fPrinting = false;

    // A subform with both scroll bars is described one bar wider and taller.
    obj** subform = fRecords.Keep(newmulti(), kObjType_Subform, Rect{0, 0, 100, 200});
    // Both scroll bar bits are set, so the 200 by 100 subform must grow by one bar thickness in
    // each direction, in fVRect as well as in fWidth.
    ObjRecord<multi>(subform)->subformFlags = 0x200 | 0x400;
    VIObj scrolled(*fRecords.Object(fForm, subform));
    const int16_t bar = int16_t(vitheme::GetScrollBarSize());
    EXPECT_EQ(scrolled.fWidth, 200 + bar);
    EXPECT_EQ(scrolled.fHeight, 100 + bar);
    EXPECT_EQ(scrolled.fVRect.width, 200 + bar);

    // Without a record: the defaults, no crash.
    VFormObject_runtime bare(&fForm, nullptr, 1);
    // The expected kind and type are the same as for the picture record above: what a description
    // holds when nothing has filled it in.
    VIObj none(bare);
    EXPECT_EQ(none.fKind, kVI_Background);
    EXPECT_EQ(none.fObjectType, -1);
}

TEST_F(FromFormObjectTest, ValuesFlagsColoursAndFont)
{
    // Check boxes and radio buttons follow the three-state rule (values
    // taken as 16 bits); range controls carry the real value.
    LongValue boxValue(7);
    obj** box = fRecords.Active(4, "C");
    ObjRecord<lienobj>(box)->threeStates = 1;
    // With three states allowed, 7 is shown as the third state, 2.
    EXPECT_EQ(VIObj(*fRecords.Object(fForm, box, boxValue.fSource.Get())).fValue, 2);
    // Cut to 16 bits, 65538 is 2. This button has no three-state flag, so the result is 1 and not
    // 2.
    LongValue wrapped(65536 + 2);
    EXPECT_EQ(VIObj(*fRecords.Object(fForm, fRecords.Active(3, "R"), wrapped.fSource.Get())).fValue, 1);
    LongValue rulerValue(40, CV_Real);
    VIObj ruler(*fRecords.Object(fForm, fRecords.Active(13, "0;100;0;1;0;;0"), rulerValue.fSource.Get()));
    EXPECT_EQ(ruler.fRealValue, 40);
    EXPECT_TRUE((ruler.fFlags & kVI_FlagEnterable) != 0);   // a real value
    LongValue barValue(30);
    VIObj bar(*fRecords.Object(fForm, fRecords.Active(32, "0;100;1;10;10;0"), barValue.fSource.Get()));
    EXPECT_EQ(bar.fValue, 30);
    EXPECT_TRUE((bar.fFlags & kVI_FlagEnterable) != 0);

    // Colours, font (size 0 becomes 10), justification, the title.
    obj** styled = fRecords.Active(2, "Press");
    // A reference into the record itself. The fields are set before the object is described,
    // because the description is filled once, in its constructor.
    lienobj& record = *ObjRecord<lienobj>(styled);
    V8ZColor red;
    red.From8ZLongColor(0xFF0000);
    record.drawing.SetFillColor(red);
    record.font.SetFontName(VString("DejaVu Sans"));
    record.font.SetSize(0);
    record.font.SetJustification(9);
    record.borderStyle = 2;
    VFormObject_runtime* object = fRecords.Object(fForm, styled);
    VIObj obj(*object);
    EXPECT_EQ(obj.fBackColor, red);
    EXPECT_TRUE(obj.fHasFont);
    EXPECT_EQ(obj.fFontName.ToStdString(), "DejaVu Sans");
    EXPECT_EQ(obj.fFontSize, 10);
    EXPECT_EQ(obj.fJustification, 9);
    EXPECT_EQ(obj.fStyle, 2);
    EXPECT_EQ(obj.fTitle.ToStdString(), "Press");
    EXPECT_TRUE(obj.IsEnabled());
    object->SetEnabled(false);
    // A new description is built because obj was filled while the button was still enabled and
    // does not follow the object.
    EXPECT_FALSE(VIObj(*object).IsEnabled());
    object->SetEnabled(true);

    // Entry areas: enabled even when their source is dimmed (type 0), but
    // not enterable; a non-enterable area is never enterable.
    LongValue entryValue(1);
    VFormObject_runtime* entry = fRecords.Object(fForm, fRecords.Active(0), entryValue.fSource.Get());
    // Dimming is set through the object. It takes away the enterable flag but leaves the area
    // enabled, so the two must be tested separately.
    entry->SetDataSourceDimmed(true);
    VIObj dimmed(*entry);
    EXPECT_TRUE(dimmed.IsEnabled());
    EXPECT_EQ(dimmed.fFlags & kVI_FlagEnterable, 0);
    EXPECT_EQ(dimmed.fValueKind, CV_Long);
    VIObj fixed(*fRecords.Object(fForm, fRecords.Active(1)));
    EXPECT_EQ(fixed.fFlags & kVI_FlagEnterable, 0);
}

TEST_F(FromFormObjectTest, RollOverLooksAndDropDownTexts)
{
    VFormObject_runtime* button = fRecords.Object(fForm, fRecords.Active(2, "B"));
    struct Case {
        int32_t part;
        VI_DrawState state;
    };
    // Parts 3, 4 and 7 to 10 each have a draw state of their own, parts 5 and 6 share state 3, and
    // -1 gives the plain state 0.
    for (Case c : {Case{3, 7}, Case{4, 10}, Case{7, 14}, Case{8, 17}, Case{9, 20}, Case{10, 22}, Case{5, 3}, Case{6, 3},
                   Case{-1, 0}}) {
        button->SetRollOverPart(c.part);
        EXPECT_EQ(VIObj(*button).fDrawState, c.state) << c.part;
    }
    // Part 3 gives state 7 on an enabled button, as the loop showed, so the 0 expected next can
    // come only from disabling it.
    button->SetRollOverPart(3);
    button->SetEnabled(false);
    EXPECT_EQ(VIObj(*button).fDrawState, 0);   // a disabled roll-over keeps the plain look

    // A drop-down whose format is "!" keeps its title and format.
    VIObj hidden(*fRecords.Object(fForm, fRecords.Active(26, "!")));
    EXPECT_EQ(hidden.fFormat.ToStdString(), "!");
    EXPECT_EQ(hidden.fTitle.ToStdString(), "!");
    // A combo box shows its value as text when it is no array.
    LongValue comboValue(42);
    // The record's format is empty, so the "42" found in both the title and the format comes from
    // the value.
    VIObj combo(*fRecords.Object(fForm, fRecords.Active(25), comboValue.fSource.Get()));
    EXPECT_EQ(combo.fTitle.ToStdString(), "42");
    EXPECT_EQ(combo.fFormat.ToStdString(), "42");
}

TEST_F(FromFormObjectTest, EditorKindTableDiffersFromTheRuntimeOne)
{
    struct Case {
        int type;
        uint16_t kind;
    };
    // The first four types lose their own kind here: 32, 9, 21 and 27 become plain areas, whereas
    // a running form gives a scroll bar, a radio picture, a drop-down and a picture button. The
    // last four agree in both tables.
    for (Case c : {Case{32, kVI_Area}, Case{9, kVI_Area}, Case{21, kVI_Area}, Case{27, kVI_Area},
                   Case{2, kVI_PushButton}, Case{16, kVI_TabControl}, Case{29, kVI_Splitter}, Case{25, kVI_Combo}}) {
        VIObj obj;
        obj.Set8ZObjectType(char(c.type), true);
        EXPECT_EQ(obj.fKind, c.kind) << c.type;
        EXPECT_EQ(obj.fObjectType, int8_t(c.type));
    }
    VIObj keep;
    // Starts from a kind that type 2 would not give. With false as the second argument the kind
    // must stay kVI_Oval and not become a push button.
    keep.fKind = kVI_Oval;
    keep.Set8ZObjectType(2, false);
    EXPECT_EQ(keep.fKind, kVI_Oval);
}
