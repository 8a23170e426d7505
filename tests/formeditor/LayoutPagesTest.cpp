// The pages of a form document and the order of their objects: z-order
// moves of the selected objects, pages inserted and deleted, and rectangles
// kept to move objects back, each with its undo step; the objects told
// that their page opened or closed.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/ApplicationStrings.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONLayoutPageList.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/detail/VLayoutNamedSelection.h"
#include "platform/core/VJSONCloner.h"
#include "tests/formeditor/support/TestWidgets.h"

using namespace ovak;
using namespace testwidgets;

namespace {

// The names of a page's chain from the back to the front.
std::string PagesChain(const VJSONLayoutDocument& inDocument, int inPage)
{
    std::string names;
    for (::LayoutObject* o = inDocument.GetFirstOfPage(inPage); o != nullptr; o = o->GetNextObject())
        names += o->GetName().ToStdString();
    // The chain is linked both ways and its last end is the page's.
    std::string back;
    for (::LayoutObject* o = inDocument.GetLastOfPage(inPage); o != nullptr; o = o->GetPreviousObject())
        back.insert(0, o->GetName().ToStdString());
    EXPECT_EQ(back, names);
    return names;
}

// A value as text with the keys of its objects sorted: equal texts, equal
// JSON whatever order the keys were written in.
std::string PagesSorted(const VJSONValue& inValue)
{
    if (const VJSONObject* object = inValue.GetObject()) {
        std::map<std::string, std::string> sorted;
        for (VJSONPropertyConstIterator it(object); it; ++it)
            sorted[it.GetName().ToStdString()] = PagesSorted(it.GetValue());
        std::string text = "{";
        for (const auto& [name, value] : sorted)
            text += (text.size() > 1 ? "," : "") + name + ":" + value;
        return text + "}";
    }
    if (const VJSONArray* array = inValue.GetArray()) {
        std::string text = "[";
        for (size_t i = 0; i < array->GetCount(); ++i)
            text += (i > 0 ? "," : "") + PagesSorted(array->GetAt(i));
        return text + "]";
    }
    VString text;
    VJSONWriter writer;
    EXPECT_EQ(writer.StringifyValue(inValue, text), VE_OK);
    return text.ToStdString();
}

// The saved form, without the geometry stamp that every change of the
// objects' places raises.
std::string PagesSaved(VJSONLayoutDocument& inDocument)
{
    VJSONValue saved;
    EXPECT_TRUE(inDocument.SaveToJson(saved));
    if (saved.GetObject() == nullptr)
        return std::string();
    VJSONValue copy;
    VJSONCloner cloner;
    EXPECT_EQ(cloner.CloneValue(saved, copy), VE_OK);
    (void)copy.GetObject()->RemoveProperty(VString("geometryStamp"));
    return PagesSorted(copy);
}

// A document read from the form's JSON (no file).
struct PagesForm {
    VJSONLayoutDocument fDocument{nullptr, VFilePath(VString("/nowhere/F/form.8ZForm"))};
    VRefPtr<VJSONObject> fRoot;

    explicit PagesForm(const std::string& inJSON) : fRoot(Parse(inJSON))
    {
        RegisterTestWidgets();
        EXPECT_EQ(fDocument.LoadFromJSON(fRoot.Get(), false), 1);
    }
    VJsonLayoutObject* Object(const char* inName) const { return fDocument.FindObject(VString(inName)); }
};

constexpr const char* kPagesFourButtons =
    R"({"pages":[null,{"objects":{"A":{"type":"button","left":0,"top":0},"B":{"type":"button","left":10,"top":0},)"
    R"("C":{"type":"button","left":20,"top":0},"D":{"type":"button","left":30,"top":0}}}]})";

}   // namespace

TEST(LayoutPages, ZOrderMovesOfTheSelectedObjects)
{
    enum Move { kBack, kUp, kToBack, kToFront };
    struct Case {
        const char* name;
        Move move;
        const char* selected;
        const char* order;
    };
    const Case cases[] = {
        {"one level back: the backmost selected alone moves nothing", kBack, "A", "ABCD"},
        {"one level back: the backmost two selected change places", kBack, "AB", "BACD"},
        {"one level back: two apart both go back", kBack, "BD", "BADC"},
        {"one level up: the frontmost selected alone moves nothing", kUp, "D", "ABCD"},
        {"one level up: two apart both come forward", kUp, "AC", "BADC"},
        {"to the back keeps the selected objects' order", kToBack, "BD", "BDAC"},
        {"to the front keeps the relative order of three", kToFront, "ABD", "CABD"},
        {"to the front of what is already there moves nothing", kToFront, "CD", "ABCD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PagesForm form(kPagesFourButtons);
        VJSONLayoutDocument& document = form.fDocument;
        for (const char* n = c.selected; *n != 0; ++n)
            form.Object(std::string(1, *n).c_str())->SelectObject();
        bool moved = false;
        switch (c.move) {
            case kBack:
                moved = document.BackOneLevel();
                break;
            case kUp:
                moved = document.UpOneLevel();
                break;
            case kToBack:
                moved = document.MoveToBack();
                break;
            case kToFront:
                moved = document.MoveToFront();
                break;
        }
        EXPECT_TRUE(moved);
        EXPECT_EQ(PagesChain(document, 1), c.order);
        // The saved form lists the objects in their new order.
        VJSONValue saved;
        ASSERT_TRUE(document.SaveToJson(saved));
        const std::string text = Text(saved.GetObject());
        EXPECT_LT(text.find(std::string("\"") + c.order[0] + "\""), text.find(std::string("\"") + c.order[3] + "\""));
        ASSERT_TRUE(document.Undo());
        EXPECT_EQ(PagesChain(document, 1), "ABCD");
        ASSERT_TRUE(document.Redo());
        EXPECT_EQ(PagesChain(document, 1), c.order);
    }

    // Nothing selected: no move and no undo step.
    PagesForm form(kPagesFourButtons);
    EXPECT_FALSE(form.fDocument.MoveToFront());
    EXPECT_FALSE(form.fDocument.CanUndo());
}

TEST(LayoutPages, InsertingAPageBeforeTheCurrentOneKeepsItsObjectsAndOrders)
{
    PagesForm form(R"({"pages":[null,{"extra":1,"objects":{"A":{"type":"button","focusable":true},)"
                   R"("B":{"type":"button","focusable":true}},"entryOrder":["B","A"]},)"
                   R"({"objects":{"C":{"type":"button"}}}]})");
    VJSONLayoutDocument& document = form.fDocument;
    const std::string original = PagesSaved(document);
    VJsonLayoutObject* a = form.Object("A");
    VJsonLayoutObject* b = form.Object("B");
    ASSERT_EQ(document.GetCurrentPage(), 1);

    ASSERT_EQ(document.InsertPage(1, true), 0);
    EXPECT_EQ(document.GetCurrentPage(), 1);
    EXPECT_EQ(document.GetPageCount(), 3);
    EXPECT_EQ(PagesChain(document, 1), "");
    document.GotoPage(2, false);
    EXPECT_EQ(PagesChain(document, 2), "AB");
    EXPECT_EQ(PagesChain(document, 3), "C");
    EXPECT_EQ(document.GetEntryOrderIndex(b, false, false), 1);
    EXPECT_EQ(document.GetEntryOrderIndex(a, false, false), 2);
    // The page's own keys moved with it; the new page is written empty.
    const std::string inserted = PagesSaved(document);
    EXPECT_NE(inserted.find(R"(pages:[null,null,{entryOrder:["B","A"],extra:1)"), std::string::npos) << inserted;

    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(document.GetPageCount(), 2);
    EXPECT_EQ(document.GetCurrentPage(), 1);
    EXPECT_EQ(PagesSaved(document), original);

    // Out of range: refused without an undo step.
    EXPECT_EQ(document.InsertPage(0, true), -1);
    EXPECT_EQ(document.InsertPage(4, true), -1);
    EXPECT_FALSE(document.CanUndo());
    // Going to a page is clamped and undone.
    document.GotoPage(9, true);
    EXPECT_EQ(document.GetCurrentPage(), 2);
    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(document.GetCurrentPage(), 1);
}

TEST(LayoutPages, DeletingAPageIsUndoneWithItsObjectsOrdersAndGroups)
{
    PagesForm form(R"({"pages":[null,{"objects":{"A":{"type":"button","focusable":true},)"
                   R"("B":{"type":"button","focusable":true},"C":{"type":"button","focusable":true}},)"
                   R"("entryOrder":["C","A","B"],"extra":true},{"objects":{"D":{"type":"button"}}}],)"
                   R"("editor":{"groups":{"G":["A","C"]}}})");
    VJSONLayoutDocument& document = form.fDocument;
    const std::string original = PagesSaved(document);

    document.DeletePage(1, true);
    EXPECT_EQ(document.GetPageCount(), 1);
    EXPECT_EQ(PagesChain(document, 1), "D");
    EXPECT_EQ(form.Object("A"), nullptr);
    EXPECT_EQ(PagesSaved(document).find("G:"), std::string::npos);

    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(document.GetPageCount(), 2);
    EXPECT_EQ(document.GetCurrentPage(), 1);
    EXPECT_EQ(PagesChain(document, 1), "ABC");
    VJsonLayoutObject* c = form.Object("C");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(document.GetEntryOrderIndex(c, false, false), 1);
    ASSERT_NE(c->GetNamedSelection(), nullptr);
    EXPECT_EQ(c->GetNamedSelection(), form.Object("A")->GetNamedSelection());
    EXPECT_EQ(PagesSaved(document), original);

    // Redone, and undone again, the page comes and goes the same way.
    ASSERT_TRUE(document.Redo());
    EXPECT_EQ(PagesChain(document, 1), "D");
    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(PagesSaved(document), original);

    // Page 0 and pages beyond the last are never deleted.
    document.DeletePage(0, true);
    document.DeletePage(3, true);
    EXPECT_EQ(document.GetPageCount(), 2);
}

TEST(LayoutPages, KeptRectanglesMoveObjectsBack)
{
    PagesForm form(R"({"pages":[null,{"objects":{"A":{"type":"button","left":0,"top":0,"width":10,"height":10},)"
                   R"("B":{"type":"button","left":20,"top":0,"width":10,"height":10}}}]})");
    VJSONLayoutDocument& document = form.fDocument;
    auto* a = static_cast<TestButton*>(form.Object("A"));
    auto* b = static_cast<TestButton*>(form.Object("B"));
    a->SelectObject();
    const VUndoChangeBoundsData kept = document.SaveObjSelPos();
    ASSERT_EQ(kept.fItems.size(), 1u);
    EXPECT_EQ(kept.fItems[0].first, a);
    EXPECT_EQ(document.SaveObjSelPos(b).fItems.size(), 1u);

    a->SetBounds(Rect{5, 5, 25, 45});
    const uint32_t stamp = document.GetGeometryStamp();
    document.StartUndoCommand(0);
    document.AddUndoCommand(new VJSONUndo_ChangeBounds(&document, kept));
    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(a->Bounds(), "0,0,10,10");
    EXPECT_EQ(b->Bounds(), "20,0,30,10");
    EXPECT_GT(document.GetGeometryStamp(), stamp);
    ASSERT_TRUE(document.Redo());
    EXPECT_EQ(a->Bounds(), "5,5,45,25");
}

TEST(LayoutPages, NamesAreMadeUniqueAcrossPagesAndGroups)
{
    struct Case {
        const char* name;
        const char* given;
        const char* made;
    };
    const Case cases[] = {
        {"a free name stays", "Free", "Free"},
        {"a taken name takes the first free number", "Button", "Button2"},
        {"names clash case aside", "button", "button2"},
        {"the trailing digits give way to the number", "Field12", "Field1"},
        {"an object of another page counts", "Other", "Other1"},
        {"a group's name counts", "G", "G1"},
        {"a name given aside counts", "Reserved", "Reserved1"},
        {"control characters go", "Tab\tbed", "Tabbed"},
        {"an empty name starts as Object", "", "Object"},
    };
    PagesForm form(R"({"pages":[null,{"objects":{"Button":{"type":"button"},"Button1":{"type":"button"},)"
                   R"("Field12":{"type":"button"},"A":{"type":"button"},"B":{"type":"button"}}},)"
                   R"({"objects":{"Other":{"type":"button"}}}],"editor":{"groups":{"G":["A","B"]}}})");
    std::vector<VString> reserved{VString("reserved")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VString name(c.given);
        EXPECT_EQ(form.fDocument.MakeUniqueObjectName(name, false, &reserved), std::string(c.given) == c.made);
        EXPECT_EQ(name.ToStdString(), c.made);
    }
    // Accepting a name, the object's own does not count.
    VJsonLayoutObject* button = form.Object("Button1");
    VString own("button1");
    form.fDocument.AcceptObjectName(own, button, nullptr);
    EXPECT_EQ(own.ToStdString(), "button1");
    EXPECT_EQ(button->GetName().ToStdString(), "button1");
    // Renaming onto another object's name is refused.
    VString taken("BUTTON");
    EXPECT_FALSE(form.fDocument.RenameObject(button, taken, true));
    EXPECT_FALSE(form.fDocument.CanUndo());
}

// Several objects named in one look at the form follow the rules of one
// name at a time: the names of other pages and groups count, case and
// accents as object names compare them, the earlier objects' new names
// count for the later ones, an object's own old name only for those named
// before it.
TEST(LayoutPages, ObjectsNamedTogetherTakeTheNamesOneByOneWould)
{
    PagesForm form(R"({"pages":[null,{"objects":{"Column1":{"type":"button"},"Header1":{"type":"button"},)"
                   R"("Straße":{"type":"button"},"A":{"type":"button"},"B":{"type":"button"}}},)"
                   R"({"objects":{"Footer1":{"type":"button"}}}],"editor":{"groups":{"Grp":["A","B"]}}})");
    struct Case {
        const char* name;
        std::vector<const char*> given;
        std::vector<const char*> made;
    };
    const Case cases[] = {
        {"free names stay", {"Column9", "Header9", "Footer9"}, {"Column9", "Header9", "Footer9"}},
        {"taken names on any page give way", {"column1", "HEADER1", "Footer1"}, {"column2", "HEADER2", "Footer2"}},
        {"a group's name counts", {"grp"}, {"grp1"}},
        {"two equal names given", {"Same", "same"}, {"Same", "same1"}},
        // Compared as the one-name look-up compares them.
        {"beyond plain letters", {"STRASSE", "straße", "Straße", "Ａ"}, {}},
        {"control characters go", {"Tab\tbed"}, {"Tabbed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<VString, ::LayoutObject*>> names;
        for (const char* given : c.given)
            names.emplace_back(VString(given), nullptr);
        form.fDocument.AcceptObjectNames(names);
        std::vector<std::string> made, oneByOne;
        std::vector<VString> earlier;
        for (const auto& [name, object] : names)
            made.push_back(name.ToStdString());
        for (const char* given : c.given) {
            VString name(given);
            (void)form.fDocument.MakeUniqueObjectName(name, false, &earlier);
            earlier.push_back(name);
            oneByOne.push_back(name.ToStdString());
        }
        EXPECT_EQ(made, oneByOne);
        if (!c.made.empty())
            EXPECT_EQ(made, std::vector<std::string>(c.made.begin(), c.made.end()));
    }
    // The objects take their names; one keeps its own, the other object's
    // old name still holds for the one named before it.
    VJsonLayoutObject* a = form.Object("A");
    VJsonLayoutObject* b = form.Object("B");
    std::vector<std::pair<VString, ::LayoutObject*>> objects{{VString("b"), a}, {VString("B"), b}};
    form.fDocument.AcceptObjectNames(objects);
    EXPECT_EQ(a->GetName().ToStdString(), "b1");
    EXPECT_EQ(b->GetName().ToStdString(), "B");
}

TEST(LayoutPages, OneDefaultButtonOnTheCurrentPageAndPageZero)
{
    PagesForm form(R"({"pages":[{"objects":{"Z":{"type":"button","pushButton":true,"defaultButton":true}}},)"
                   R"({"objects":{"A":{"type":"button","pushButton":true},)"
                   R"("B":{"type":"button","pushButton":true,"defaultButton":true},"Plain":{"type":"button"}}},)"
                   R"({"objects":{"C":{"type":"button","pushButton":true,"defaultButton":true}}}]})");
    VJSONLayoutDocument& document = form.fDocument;
    auto marks = [&] {
        std::string text;
        for (const char* name : {"Z", "A", "B", "C"})
            text += form.Object(name)->IsDefaultButton() ? name : "-";
        return text;
    };
    ASSERT_EQ(marks(), "Z-BC");
    // Anything but a push button is ignored.
    document.StartUndoCommand(205);
    document.SetDefaultButton(form.Object("Plain"), true);
    EXPECT_EQ(marks(), "Z-BC");

    // The buttons of another page keep theirs.
    document.StartUndoCommand(205);
    document.SetDefaultButton(form.Object("A"), true);
    EXPECT_EQ(marks(), "-A-C");
    const std::string saved = PagesSaved(document);
    EXPECT_NE(saved.find(R"(B:{defaultButton:false)"), std::string::npos) << saved;
    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(marks(), "Z-BC");
    ASSERT_TRUE(document.Redo());
    EXPECT_EQ(marks(), "-A-C");

    // From page 0 every page is looked at.
    document.GotoPage(0, false);
    document.StartUndoCommand(205);
    document.SetDefaultButton(form.Object("Z"), true);
    EXPECT_EQ(marks(), "Z---");
}

TEST(LayoutPages, ChangingPagesMakesANewPageOnlyWhenConfirmed)
{
    PagesForm form(R"({"pages":[null,{"objects":{"A":{"type":"button"}}},{"objects":{"B":{"type":"button"}}}]})");
    VJSONLayoutDocument& document = form.fDocument;
    document.ChangePage(1);
    EXPECT_EQ(document.GetCurrentPage(), 2);
    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(document.GetCurrentPage(), 1);

    // Past the last page: nothing without the user's consent, and no step.
    document.GotoPage(2, false);
    const size_t steps = document.CountUndoSteps();
    document.ChangePage(1);
    EXPECT_EQ(document.GetCurrentPage(), 2);
    EXPECT_EQ(document.GetPageCount(), 2);
    EXPECT_EQ(document.CountUndoSteps(), steps);
    // Confirmed: a new empty page, undone as one step.
    int asked = 0;
    document.SetCreatePageAnswer([&] {
        ++asked;
        return true;
    });
    document.ChangePage(1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(document.GetPageCount(), 3);
    EXPECT_EQ(document.GetCurrentPage(), 3);
    EXPECT_EQ(PagesChain(document, 3), "");
    ASSERT_TRUE(document.Undo());
    EXPECT_EQ(document.GetPageCount(), 2);
    EXPECT_EQ(document.GetCurrentPage(), 2);
    EXPECT_EQ(PagesChain(document, 2), "B");
    // 1000: a page after the last, without asking.
    document.GotoPage(1, false);
    document.ChangePage(1000);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(document.GetCurrentPage(), 3);
    // The saved form has the new page, the others as they were.
    const std::string saved = PagesSaved(document);
    EXPECT_NE(saved.find("{objects:{B:"), std::string::npos) << saved;
    EXPECT_NE(saved.find("null]"), std::string::npos) << saved;
    // Before the first page 0 is the lowest.
    document.ChangePage(-5);
    EXPECT_EQ(document.GetCurrentPage(), 3);
    document.ChangePage(-3);
    EXPECT_EQ(document.GetCurrentPage(), 0);
}

namespace {

// A button that writes down each opening and closing of its page.
class PageWatcher : public TestButton {
public:
    PageWatcher(VJSONLayoutDocument* inDocument, std::string* ioLog)
        : TestButton(inDocument, Parse(R"({"type":"button"})").Get()), fLog(ioLog)
    {}
    void DoPageOpened(short inPage) override { *fLog += "+" + GetName().ToStdString() + std::to_string(inPage) + " "; }
    void DoPageClosed(short inPage) override { *fLog += "-" + GetName().ToStdString() + std::to_string(inPage) + " "; }

private:
    std::string* fLog;
};

}   // namespace

TEST(LayoutPages, ObjectsHearTheirPageOpenAndClose)
{
    PagesForm form(R"({"pages":[{"objects":{}},{"objects":{}},{"objects":{"G":{"type":"groupBox"}}}]})");
    VJSONLayoutDocument& document = form.fDocument;
    std::string log;
    const auto watch = [&](const char* inName, int inPage) {
        auto* watcher = new PageWatcher(&document, &log);
        watcher->SetName(VString(inName));
        document.AddObjectToPage(watcher, inPage);
        return watcher;
    };
    watch("Z", 0);
    watch("A", 1);
    watch("B", 2);
    // Inside a group box: told with the page.
    auto* inner = new PageWatcher(&document, &log);
    inner->SetName(VString("I"));
    form.Object("G")->AddSubObject(inner);

    document.SetCurrentPage(1);
    document.AttachLayoutObject(-1);
    EXPECT_EQ(log, "+A1 ");
    log.clear();
    document.ChangePage(1);
    EXPECT_EQ(log, "-A1 +I2 +B2 ");
    // Going to page 0: the page left closes, page 0 opens.
    log.clear();
    document.GotoPage(0, false);
    EXPECT_EQ(log, "-I2 -B2 +Z0 ");
    // Page 0 shown beneath every page stays open when it is left.
    log.clear();
    document.SetShowPage0(true);
    document.ChangePage(1);
    EXPECT_EQ(log, "+A1 ");
    // ... and is not opened again when it becomes the current page.
    log.clear();
    document.GotoPage(0, false);
    document.GotoPage(1, false);
    EXPECT_EQ(log, "-A1 +A1 ");
    // Pages out of range are ignored; closing everything tells every page.
    log.clear();
    document.AttachLayoutObject(7);
    document.DetachLayoutObject(-2);
    EXPECT_EQ(log, "");
    document.DetachAllLayoutObject();
    EXPECT_EQ(log, "-Z0 -A1 -I2 -B2 ");
}

TEST(LayoutPages, CountingSelectingAndDeselectingAPage)
{
    PagesForm form(R"({"pages":[{"objects":{"Z":{"type":"button"}}},)"
                   R"({"objects":{"A":{"type":"button"},"G1":{"type":"groupBox"},"C":{"type":"button"}}},)"
                   R"({"objects":{"D":{"type":"button"}}}],"editor":{"groups":{"G":["A","C"]}}})");
    VJSONLayoutDocument& document = form.fDocument;
    // A button inside the group box counts: the walk goes into groups.
    auto* group = static_cast<VJsonLayoutObject*>(form.Object("G1"));
    TestButton* inner = MakeButton(R"({"type":"button"})", &document, "Inner");
    group->AddSubObject(inner);
    EXPECT_EQ(document.CountPageObjects(1), 4);
    EXPECT_EQ(document.CountPageObjects(-5), 4);   // page 1
    EXPECT_EQ(document.CountPageObjects(9), 1);    // the last page
    EXPECT_EQ(document.CountPageObjects(0), 1);
    EXPECT_EQ(document.CountObjects(), 6);

    VLayoutNamedSelection* named = document.GetNamedSelections(-1)->Find(VString("G"));
    ASSERT_NE(named, nullptr);
    document.SelectAll();
    EXPECT_TRUE(named->IsSelected());
    EXPECT_TRUE(form.Object("A")->IsSelected());
    EXPECT_TRUE(form.Object("C")->IsSelected());
    EXPECT_TRUE(group->IsSelected());
    // Only the current page.
    EXPECT_FALSE(form.Object("Z")->IsSelected());
    EXPECT_FALSE(form.Object("D")->IsSelected());
    named->SetInnerSelected(true);
    document.DeselectAll();
    EXPECT_FALSE(named->IsSelected());
    EXPECT_FALSE(named->IsInnerSelected());
    EXPECT_EQ(document.CountSelectedObjects(), 0);
}

TEST(LayoutPages, KindsOfTypesAndDefaultNamesByCounter)
{
    const std::pair<const char*, int> kinds[] = {
        {"button", 14},  {"listbox", 37}, {"ListBox", -1}, {"Button", -1},  {"", -1},
        {"plugin", 100}, {"list", 26},    {"webArea", 41}, {"spinner", 45}, {"rectangle", 1},
    };
    for (const auto& [type, kind] : kinds)
        EXPECT_EQ(VJSONLayoutDocument::ObjectKindFromJSONKind(VString(type)), kind) << type;

    // The editor's tables exist: the base name, then the kind's counter;
    // the plug-in kinds share one counter; a named object keeps its name.
    ApplicationStrings strings;
    VFormEditorMgr_JSON::Init(false);
    uint32_t counters[VJSONLayoutDocument::kNameCounters] = {};
    auto named = [&](int inKind, const char* inName = "") {
        TestButton* button = MakeButton(R"({"type":"button"})", nullptr, inName);
        VJSONLayoutDocument::NameObject(inKind, button, counters);
        std::string name = button->GetName().ToStdString();
        delete button;
        return name;
    };
    EXPECT_EQ(named(14), "Button1");
    EXPECT_EQ(named(14), "Button2");
    EXPECT_EQ(named(14, "Mine"), "Mine");
    EXPECT_EQ(named(14), "Button3");
    EXPECT_EQ(named(100), "Plugin1");
    EXPECT_EQ(named(2000), "Plugin2");
    // The base names are those of list 182, the same the editor's tools
    // give ("Text", not the kind's name "Static Text"); a kind the list
    // does not name takes the kind's name.
    EXPECT_EQ(named(7), "Text1");
    EXPECT_EQ(named(37), "Listbox1");
    EXPECT_EQ(named(17), "Highlight Button1");
    EXPECT_EQ(counters[14], 3u);
    EXPECT_EQ(counters[46], 2u);

    // The document's counters start again at each read.
    PagesForm form(kPagesFourButtons);
    auto documentNamed = [&] {
        TestButton* button = MakeButton(R"({"type":"button"})", &form.fDocument, "");
        form.fDocument.NameObject(14, button);
        std::string name = button->GetName().ToStdString();
        delete button;
        return name;
    };
    EXPECT_EQ(documentNamed(), "Button1");
    EXPECT_EQ(documentNamed(), "Button2");
    ASSERT_EQ(form.fDocument.LoadFromJSON(form.fRoot.Get(), false), 1);
    EXPECT_EQ(documentNamed(), "Button1");
}
