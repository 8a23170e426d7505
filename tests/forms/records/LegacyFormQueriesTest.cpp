// The legacy form queries over a form's records: drop-down objects, the
// rectangle test of objects and lines, the size a form's objects need, the
// chain that shows a page, and the active object of a variable name.
#include <gtest/gtest.h>

#include "forms/records/VFormRecords.h"
#include "forms/records/detail/VLegacyFormQueries.h"

namespace {

obj** Record(obj** (*inMake)(), uint8_t inType, Rect inBounds, const char* inVariable = nullptr)
{
    obj** h = inMake();
    (*h)->type = inType;
    (*h)->bounds = inBounds;
    if (inVariable != nullptr)
        ObjRecord<lienobj>(h)->dataSource = ovak::VString(inVariable);
    return h;
}

// A form of two pages besides page 0: page 0 holds a line and an entry
// "vCommon", page 1 an entry "vFirst", page 2 an entry "vSecond" and a
// rectangle.
struct Form {
    Form()
    {
        header = newdebut(2);
        auto* h = ObjRecord<debut>(header);
        line = Record(newrect, kObjType_Line, {10, 300, 40, 20});
        common = Record(newlien, kObjType_Active, {0, 0, 20, 100}, "vCommon");
        first = Record(newlien, kObjType_Active, {30, 0, 50, 120}, "vFirst");
        second = Record(newlien, kObjType_Active, {60, 0, 80, 90}, "vSecond");
        box = Record(newrect, kObjType_Rect, {100, 10, 250, 200});
        EXPECT_TRUE(h->Append(0, line));
        EXPECT_TRUE(h->Append(0, common));
        EXPECT_TRUE(h->Append(1, first));
        EXPECT_TRUE(h->Append(2, second));
        EXPECT_TRUE(h->Append(2, box));
    }
    ~Form()
    {
        // Page 0 linked to another page would free that page's records twice.
        (void)GotoPage(header, 0);
        ClearForm(&header, false);
    }
    obj** header;
    obj **line, **common, **first, **second, **box;
};

}   // namespace

TEST(LegacyFormQueries, DropDownsByDisplayKindAndLook)
{
    obj** entry = Record(newlien, kObjType_Active, {0, 0, 10, 10});
    obj** shape = Record(newrect, kObjType_Rect, {0, 0, 10, 10});
    struct Case {
        uint8_t fKind;
        short fLook;
        bool fExpected;
    };
    for (const Case& c : {Case{21, 0, true}, Case{21, 4, true}, Case{26, 0, true}, Case{26, 2, true},
                          Case{26, 1, false}, Case{26, 4, false}, Case{26, 5, false}, Case{0, 0, false}}) {
        ObjRecord<lienobj>(entry)->controlKind = c.fKind;
        EXPECT_EQ(IsDropDown(entry, c.fLook), c.fExpected) << int(c.fKind) << " look " << c.fLook;
    }
    EXPECT_FALSE(IsDropDown(shape, 0));
    EXPECT_FALSE(IsDropDown(nullptr, 0));
    DisposeObjHandle(entry);
    DisposeObjHandle(shape);
}

TEST(LegacyFormQueries, RectanglesMeetObjectsStrictlyAndLinesAsTheyRun)
{
    struct Case {
        Rect fRect;
        Rect fObject;
        uint8_t fType;
        bool fExpected;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, kObjType_Rect, true},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, kObjType_Rect, false},   // touching edges
        {{0, 0, 10, 10}, {5, 5, 5, 20}, kObjType_Rect, false},     // empty object
        {{0, 0, 10, 10}, {2, 5, 8, 5}, kObjType_Line, true},       // vertical line, one pixel wide
        {{0, 0, 10, 10}, {5, 2, 5, 8}, kObjType_Line, true},       // horizontal line
        {{0, 0, 10, 10}, {2, 8, 8, 2}, kObjType_Line, true},       // ends given right to left
        {{0, 0, 10, 10}, {2, 10, 8, 10}, kObjType_Line, false},    // just outside
    };
    for (const Case& c : cases)
        EXPECT_EQ(mysectrect(c.fRect, c.fObject, c.fType), c.fExpected)
            << c.fObject.top << "," << c.fObject.left << "," << c.fObject.bottom << "," << c.fObject.right;
}

TEST(LegacyFormQueries, SizeOfTheObjectsOfEveryPage)
{
    Form form;
    EXPECT_EQ(calcularg(form.header), 300);   // the line's larger end
    EXPECT_EQ(calculhaut(form.header), 250);
    EXPECT_EQ(calcularg(form.first), 120);   // a plain chain: that record alone
    obj** empty = newdebut(0);
    EXPECT_EQ(calcularg(empty), 1);
    EXPECT_EQ(calculhaut(nullptr), 1);
    ClearForm(&empty, false);
}

TEST(LegacyFormQueries, APageShowsPage0FollowedByItsObjects)
{
    Form form;
    EXPECT_EQ(GotoPage(nullptr, 1), nullptr);
    EXPECT_EQ(GotoPage(form.first, 2), form.first);   // not a form: unchanged

    EXPECT_EQ(GotoPage(form.header, 2), form.line);
    EXPECT_EQ((*form.common)->next, form.second);
    // Page 0 alone cuts the chain that page 2 was linked to.
    EXPECT_EQ(GotoPage(form.header, 0), form.line);
    EXPECT_EQ((*form.common)->next, nullptr);
    EXPECT_EQ(GotoPage(form.header, 1), form.line);
    EXPECT_EQ((*form.common)->next, form.first);

    obj** noCommon = newdebut(1);
    obj** only = Record(newlien, kObjType_Active, {0, 0, 5, 5});
    EXPECT_TRUE(ObjRecord<debut>(noCommon)->Append(1, only));
    EXPECT_EQ(GotoPage(noCommon, 0), nullptr);
    EXPECT_EQ(GotoPage(noCommon, 1), only);
    ClearForm(&noCommon, false);
}

TEST(LegacyFormQueries, VariablesAreFoundInPageOrderWithTheWildcard)
{
    Form form;
    (void)GotoPage(form.header, 2);   // page 0 linked to page 2 is walked once
    EXPECT_EQ(FindVarByName(form.header, ovak::VString("vSecond")), form.second);
    EXPECT_EQ(FindVarByName(form.header, ovak::VString("vCommon")), form.common);
    EXPECT_EQ(FindVarByName(form.header, ovak::VString("vF@")), form.first);
    EXPECT_EQ(FindVarByName(form.header, ovak::VString("v@")), form.common);
    EXPECT_EQ(FindVarByName(form.header, ovak::VString("vNone")), nullptr);
    // A plain chain is walked from its first record.
    EXPECT_EQ(FindVarByName(form.line, ovak::VString("vSecond")), form.second);
    EXPECT_EQ(FindVarByName(form.first, ovak::VString("vCommon")), nullptr);
}
