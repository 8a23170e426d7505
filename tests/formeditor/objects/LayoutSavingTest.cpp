// Saving binary forms: the sort into reading order that decides the entry
// order (which objects take part, the passes and their tie rule), the form
// list's record to and from the header, and Save in a store of the test's
// own and in a real binary database of a temporary folder, whose saved
// form opens for run time and is converted through the database's seam.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "database/IDBResourceStore.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VFormList.h"
#include "app/detail/V8ZPrintSettingsLegacy.h"
#include "database/VIFFLayoutDocument.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "formeditor/objects/document/detail/VIFFPropertyUndo.h"
#include "formeditor/shared/vlayout_grid/VLayoutGrid.h"
#include "forms/binary/VIFFFontHeights.h"
#include "forms/binary/VIFFFormReader.h"
#include "forms/model/VLegacyPrintRecord.h"
#include "forms/printing/V8ZPrintManager_OVAK.h"
#include "forms/printing/VFormPrinting.h"
#include "InterpreterHarness.h"
#include "tests/forms/printing/PdfTools.h"
#include "opening/V8ZDatabase_application.h"
#include "opening/V8ZHostDatabase.h"
#include "opening/VDatabaseStartupParameters.h"
#include "opening/structure/V8ZStructureDefinition.h"
#include "platform/core/VBlob.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VStream.h"
#include "platform/graphics/VPaper.h"
#include "platform/graphics/VPrintSettings.h"
#include "platform/mac/IFFChunks.h"
#include "tests/formeditor/support/MemoryResourceStore.h"
#include "tests/forms/support/BinaryFormChunks.h"
#include "tests/forms/support/BinaryFormRecords.h"
#include "tests/forms/support/LegacyRecords.h"
#include "values/EntryAttributes8Z.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;
using formtest::MemoryStore;
// The resource type of stored forms; together with the form's number it is the key of a form's
// block in the store.
constexpr uint32_t kFormType = ovak::FourCC("FO8Z");

// A variable object 20 high and 80 wide. Rect takes top, left, bottom, right, so the callers give
// the top first and then the left. The default subtype 2 is a button, which takes part in the
// sort.
VarObject* Var(const char* inName, int inTop, int inLeft, int inSubType = 2)
{
    auto* v = new VarObject();
    v->SetName(ovak::VString(inName));
    v->fSubType = inSubType;
    v->SetBounds(Rect{int16_t(inTop), int16_t(inLeft), int16_t(inTop + 20), int16_t(inLeft + 80)});
    return v;
}

// A static text, the kind of object the sort leaves out, for placing between objects that do take
// part.
TextObject* Label(const char* inName, int inTop, int inLeft)
{
    auto* t = new TextObject();
    t->SetName(ovak::VString(inName));
    t->SetBounds(Rect{int16_t(inTop), int16_t(inLeft), int16_t(inTop + 16), int16_t(inLeft + 60)});
    return t;
}

// The names of a page's chain in order.
std::string Order(const VIFFLayoutContent& inDoc, int16_t inPage = 1)
{
    // Follows the page's own chain and does not go into groups. The names are joined by one space
    // with none at the end, so an empty page gives an empty string.
    std::string out;
    for (LayoutObject* o = inDoc.GetFirstObject(inPage); o != nullptr; o = o->GetNextObject())
        out += (out.empty() ? "" : " ") + o->GetName().ToStdString();
    return out;
}

// Entry attributes whose enterable byte is inEnterable.
void GiveAttributes(EditableObject* ioObject, uint8_t inEnterable)
{
    // The record is a handle, hence the double dereference below. The ASSERT leaves this function
    // alone, and the calling test goes on after a failure here.
    saisieatt** attributes = newsatt();
    ASSERT_NE(attributes, nullptr);
    (**attributes).enterable = inEnterable;
    ioObject->fDescriptions.SetAttributes(attributes);
}

}   // namespace

TEST(LayoutSaving, ObjectsTakePartInTheReadingOrderByKindSubtypeAttributesAndFocus)
{
    // Each row makes its object when its turn comes, since the kind and settings differ and no
    // document holds the object; the loop frees it again through VIFFDeleteChain.
    struct Case {
        const char* label;
        std::function<LayoutObject*()> make;
        bool expected;
    };
    // An inEnterable of -1 leaves the object without entry attributes, which is not the same as
    // attributes that say 0: with no flags set, an entry without attributes takes part, while one
    // enterable without flag 248 does not.
    auto var = [](int inSubType, int inEnterable, bool inFocusable, bool inFlag248) {
        return [=]() -> LayoutObject* {
            VarObject* v = Var("v", 0, 0, inSubType);
            v->fFocusable = inFocusable;
            v->fFlag248 = inFlag248;
            if (inEnterable >= 0)
                GiveAttributes(v, uint8_t(inEnterable));
            return v;
        };
    };
    auto field = [](int inEnterable, bool inFocusable, bool inFlag248) {
        return [=]() -> LayoutObject* {
            auto* f = new FieldObject();
            f->fFocusable = inFocusable;
            f->fFlag248 = inFlag248;
            if (inEnterable >= 0)
                GiveAttributes(f, uint8_t(inEnterable));
            return f;
        };
    };
    // The member is made while the table is built and not when the function runs, so each of these
    // functions may be called once; a second group would share the first one's member.
    auto group = [](LayoutObject* inMember) {
        return [=]() -> LayoutObject* {
            auto* g = new GroupObject();
            g->SetFirst(inMember);
            return g;
        };
    };
    // The same settings count differently by subtype. Subtype 0, the entry, is left out when it is
    // enterable without flag 248, even if focusable, while subtype 1, the text variable, takes
    // part when enterable with both flags off, and otherwise needs both. A group answers for its
    // member: with a button it takes part, with a rectangle it does not.
    const Case cases[] = {
        {"a button", var(2, -1, true, true), true},
        {"a scrollable area", var(6, -1, false, false), true},
        {"a plug-in area", var(28, -1, false, false), true},
        {"a subtype that never takes part", var(7, -1, true, true), false},
        {"an entry without attributes", var(0, -1, false, false), true},
        {"an entry not enterable, focusable, flag 248", var(0, 0, true, true), true},
        {"an entry enterable, flag 248 only", var(0, 1, false, true), true},
        {"an entry enterable without flag 248", var(0, 1, true, false), false},
        {"a text variable not enterable, not focusable", var(1, 0, false, true), false},
        {"a text variable enterable", var(1, 1, false, false), true},
        {"a text variable with both flags", var(1, 0, true, true), true},
        {"a field without attributes", field(-1, false, false), true},
        {"a field not enterable with both flags", field(0, true, true), true},
        {"a field not enterable, not focusable", field(0, false, true), false},
        {"a list box", [] { return static_cast<LayoutObject*>(new VLayoutGrid()); }, true},
        {"a subform", [] { return static_cast<LayoutObject*>(new SubformObject()); }, true},
        {"a static text", [] { return static_cast<LayoutObject*>(Label("t", 0, 0)); }, false},
        {"a rectangle", [] { return static_cast<LayoutObject*>(new RectObject()); }, false},
        {"a group holding a button", group(Var("b", 0, 0)), true},
        {"a group holding a rectangle", group(new RectObject()), false},
    };
    for (const Case& c : cases) {
        LayoutObject* o = c.make();
        EXPECT_EQ(VIFFLayoutContent::ObjValid2Reorder(*o), c.expected) << c.label;
        VIFFDeleteChain(o);
    }
}

TEST(LayoutSaving, TheSortIntoReadingOrderFollowsItsPasses)
{
    // The chain lists the objects in the order they are appended, which is the order the sort
    // starts from, and expected gives the names after it.
    struct Case {
        const char* label;
        std::vector<std::function<LayoutObject*()>> chain;
        const char* expected;
    };
    auto v = [](const char* inName, int inTop, int inLeft) {
        return [=] { return static_cast<LayoutObject*>(Var(inName, inTop, inLeft)); };
    };
    auto t = [](const char* inName, int inTop, int inLeft) {
        return [=] { return static_cast<LayoutObject*>(Label(inName, inTop, inLeft)); };
    };
    // The tie rule compares left edges when two tops differ by at most 4, and tops otherwise. In
    // the first row b at 12 is 2 below a at 10, so they are one row and b goes first with its left
    // edge 50 against 200; c at 40 is 30 below and stays last. The cases at 4 and 5 pin the limit,
    // and tops 14 and 10 show that the sign of the difference does not matter.
    const Case cases[] = {
        {"rows within 4 pixels go by their left edges", {v("a", 10, 200), v("b", 12, 50), v("c", 40, 0)}, "b a c"},
        {"tops 4 apart are one row", {v("a", 10, 100), v("b", 14, 50)}, "b a"},
        {"tops 5 apart are two rows", {v("a", 10, 100), v("b", 15, 50)}, "a b"},
        {"tops 4 apart upwards are one row too", {v("a", 14, 100), v("b", 10, 50)}, "b a"},
        {"an object that takes no part between two in order goes after them",
         {v("a", 10, 0), t("label", 0, 0), v("b", 50, 0)},
         "a b label"},
        {"an exchange, then the object that takes no part goes after both",
         {v("a", 50, 0), t("label", 0, 0), v("b", 10, 0)},
         "b a label"},
        {"a page of objects that take no part is left", {t("x", 50, 0), t("y", 10, 0)}, "x y"},
        {"the order of a column", {v("d", 90, 0), v("c", 60, 0), v("b", 30, 0), v("a", 0, 0)}, "a b c d"},
    };
    for (const Case& c : cases) {
        VIFFLayoutContent doc;
        for (const auto& make : c.chain)
            doc.AppendObject(1, make());
        const std::string before = Order(doc);
        const bool changed = doc.TriZone(false);
        EXPECT_EQ(Order(doc), c.expected) << c.label;
        // The result tells whether the order changed, so a chain that was already in order must
        // give false. Comparing with the order taken before the sort checks this for every case.
        EXPECT_EQ(changed, before != c.expected) << c.label;
    }

    // A cycle of the tie rule: c before b (a row), b before a (a row), a
    // before c (two rows). The passes end all the same.
    VIFFLayoutContent cycle;
    cycle.AppendObject(1, Var("a", 0, 5));
    cycle.AppendObject(1, Var("b", 4, 0));
    cycle.AppendObject(1, Var("c", 8, -5));
    (void)cycle.TriZone(false);
    // The first pass finds a and b in one row (0 and 4) with b further left, and exchanges them: b
    // a c. Then a at 0 and c at 8 are two rows in order. The next pass exchanges nothing and the
    // sort ends. That c should precede b, with tops 4 and 8, is not noticed, because a stands
    // between them and the passes compare neighbours.
    EXPECT_EQ(Order(cycle), "b a c");
}

namespace {

// The passes as they are told, one step at a time over the whole chain:
// the reference the sort's shortcuts must give the same order as.
std::vector<LayoutObject*> ReferenceOrder(std::vector<LayoutObject*> ioChain, bool inSelectedOnly)
{
    // Both helpers work on positions in the chain as it stands at the moment, so they stay right
    // after an exchange or a move.
    auto takesPart = [&](size_t i) {
        return (!inSelectedOnly || ioChain[i]->IsSelected()) && VIFFLayoutContent::ObjValid2Reorder(*ioChain[i]);
    };
    // Gives the next position that takes part, or the chain's size when none is left. That value
    // ends the pass, and it also covers an empty chain and one where nothing takes part.
    auto nextPart = [&](size_t inFrom) {
        for (size_t j = inFrom; j < ioChain.size(); ++j)
            if (takesPart(j))
                return j;
        return ioChain.size();
    };
    // As many passes as a true order could need, at most.
    for (size_t pass = 0, exchanged = 1; exchanged != 0 && pass <= ioChain.size(); ++pass) {
        exchanged = 0;
        size_t a = nextPart(0), b = nextPart(a + 1);
        while (b < ioChain.size()) {
            const Rect ra = ioChain[a]->GetBounds(), rb = ioChain[b]->GetBounds();
            const int16_t dTop = int16_t(rb.top - ra.top);
            // The whole range test is the condition of the choice: within 4 pixels the left edges
            // decide, beyond that the tops. Both comparisons are strict, so equal objects keep
            // their order, and a pair just exchanged is found in order when it is compared again,
            // which lets the pass move on.
            if (dTop >= -4 && dTop <= 4 ? rb.left < ra.left : rb.top < ra.top) {
                // The two objects trade places and whatever stands between them stays. With a at
                // 50, a label and b at 10, this gives b label a; the next comparison finds b and a
                // in order and pulls a up, for b a label.
                std::swap(ioChain[a], ioChain[b]);
                exchanged = 1;
            } else {
                // A pair in order is brought together: the later object moves to the place right
                // after the earlier one, and objects between them that take no part slide behind
                // it. The erased position lies after a, so a stays valid for the insertion. The
                // moved object is then the one the next is compared with.
                LayoutObject* moved = ioChain[b];
                ioChain.erase(ioChain.begin() + std::ptrdiff_t(b));
                ioChain.insert(ioChain.begin() + std::ptrdiff_t(a + 1), moved);
                a = a + 1;
                b = nextPart(a + 1);
                continue;
            }
            b = nextPart(a + 1);
        }
    }
    return ioChain;
}

}   // namespace

// Chains of crowded rows (many tops within 4 of each other), with objects
// that take no part and a selection, sort as the passes say.
TEST(LayoutSaving, TheSortGivesTheOrderOfItsPassesOnCrowdedChains)
{
    // The fixed seed gives the same chains on every run with the same standard library, so a round
    // named in a failure can be run again.
    std::mt19937 random(130);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // Even rounds put 120 objects on 41 possible tops, so that many pairs fall under the 4
        // pixel rule and circles of it are likely; odd rounds spread them over 401 tops, where the
        // tops mostly decide.
        std::uniform_int_distribution<int> top(0, round % 2 == 0 ? 40 : 400), left(0, 60), kind(0, 9);
        std::vector<LayoutObject*> chain;
        // Rounds 0 and 1 of every four mix in labels, 2 and 3 do not. With the crowded and spread
        // rounds alternating, each of the four combinations comes ten times in the 40 rounds.
        const bool withLabels = round % 4 < 2;
        for (int i = 0; i < 120; ++i) {
            const std::string name = "o" + std::to_string(i);
            // About one object in five is a label in the rounds that have them. In the others the
            // kind is not drawn at all, since the condition stops at withLabels.
            LayoutObject* o = withLabels && kind(random) < 2 ? static_cast<LayoutObject*>(Label(name.c_str(), 0, 0))
                                                             : Var(name.c_str(), 0, 0);
            const int t = top(random), l = left(random);
            o->SetBounds(Rect{int16_t(t), int16_t(l), int16_t(t + 10), int16_t(l + 10)});
            if (kind(random) < 6)
                o->SelectObject();
            chain.push_back(o);
        }
        // ReferenceOrder works on its own copy of the chain, so the run over all objects and the
        // one over the selection start from the same order. The results are compared as pointers,
        // which also shows that no object was lost or doubled.
        for (bool selectedOnly : {false, true})
            EXPECT_EQ(VIFFLayoutContent::ReadingOrder(chain, selectedOnly), ReferenceOrder(chain, selectedOnly))
                << selectedOnly;
        // These objects were not appended to a document, so the test deletes them itself, each one
        // alone.
        for (LayoutObject* o : chain)
            delete o;
    }
}

TEST(LayoutSaving, AnEntryOrderSetByHandIsKeptExceptForTheSelection)
{
    VIFFLayoutContent doc;
    doc.AppendObject(0, Var("m2", 40, 0));
    doc.AppendObject(0, Var("m1", 0, 0));
    doc.AppendObject(1, Var("c", 80, 0));
    doc.AppendObject(1, Var("b", 40, 0));
    doc.AppendObject(1, Var("a", 0, 0));
    // With this flag set, the sort of the whole form must do nothing and return false, though all
    // the objects on both pages stand in reverse.
    doc.GetHeader().entryOrderByHand = true;
    EXPECT_FALSE(doc.TriZone(false));
    EXPECT_EQ(Order(doc), "c b a");

    // The selected objects of the current page only; the others keep
    // their places unless they stand between two in order.
    doc.SetCurrentPage(1);
    // Selects c and a and leaves b, which stands between them, out.
    for (LayoutObject* o = doc.GetFirstObject(1); o != nullptr; o = o->GetNextObject())
        if (o->GetName().ToStdString() != "b")
            o->SelectObject();
    // With false as its second argument TriZone reports whether the order would change and leaves
    // the chain alone.
    EXPECT_TRUE(doc.TriZone(true, false));
    EXPECT_EQ(Order(doc), "c b a") << "a dry run moves nothing";
    // The selected c at 80 and a at 0 are exchanged around b, giving a b c. Then a and c are in
    // order and c is pulled up to a, so b ends last although its top is 40. An entry order set by
    // hand does not stop a sort of the selection.
    EXPECT_TRUE(doc.TriZone(true));
    EXPECT_EQ(Order(doc), "a c b") << "b stood between two in order";
    EXPECT_EQ(Order(doc, 0), "m2 m1") << "other pages are left";

    // Once the flag is cleared, the whole form is sorted without regard to the current page or the
    // selection, so page 0 changes from m2 m1 to m1 m2.
    doc.GetHeader().entryOrderByHand = false;
    EXPECT_TRUE(doc.TriZone(false));
    EXPECT_EQ(Order(doc, 0), "m1 m2") << "every page is sorted";
}

TEST(LayoutSaving, TheFormListRecordGoesToTheHeaderAndBack)
{
    rform record;
    // The test ends with a comparison of whole records byte by byte, so the fields that are not
    // set below need a known value.
    std::memset(&record, 0, sizeof record);
    record.menubarID = -3;
    record.leftMargin = 4;
    record.rightMargin = 5;
    record.modifpass = 15002;
    record.codepass = 15003;
    record.labelMargin = 8;
    record.helpID = 9;
    record.formKind = 7;   // beyond the known kinds
    record.hiliteMode = 1;
    record.typeEchel = 2;
    record.printRecord[0] = 0x11;
    record.printRecord[119] = 0x22;
    record.showRulers = 1;
    record.showInheritedForm = 1;
    record.hautenbas = 1;
    record.trashed = 1;
    record.exported = 5;
    record.breakCount = 2;
    record.headerCount = 1;
    record.lineArray[0] = 250;
    record.lineArray[22] = -7;

    VIFFLayoutContent doc;
    // Set so that the record has something to change: the header must come out with the automatic
    // order.
    doc.GetHeader().entryOrderByHand = true;
    doc.FromLegacyFormInfo(record);
    const VIFFFormProperties& p = doc.GetHeader().properties;
    EXPECT_EQ(p.infoVersion, 2);
    EXPECT_EQ(p.formKind, 1) << "an unknown kind is a detail screen";
    EXPECT_TRUE(p.exported);
    EXPECT_EQ(p.modifpass, 15002);
    EXPECT_EQ(p.switches[0], 1);
    EXPECT_EQ(p.switches[7], 1);
    EXPECT_FALSE(doc.GetHeader().entryOrderByHand) << "the record's automatic order";

    // back starts without a value, so ToLegacyFormInfo has to write the whole record for the
    // comparison to hold.
    rform back;
    doc.ToLegacyFormInfo(back);
    // Three fields do not come back as they went in. The kind 7 is unknown and became 1, exported
    // is kept as a yes or no and so 5 becomes 1, and trashed is not carried by the form, so it
    // returns as 0.
    rform expected = record;
    expected.formKind = 1;
    expected.exported = 1;
    expected.trashed = 0;   // the list's own
    EXPECT_EQ(std::memcmp(&back, &expected, sizeof back), 0);
}

TEST(LayoutSaving, SaveWritesAChangedFormOnlyAndAFailedWriteKeepsTheChange)
{
    MemoryStore store;
    VIFFLayoutContent doc;
    // Appended against their reading order, so that the sort made by Save can be seen in the
    // result.
    doc.SetFormID(42);
    doc.AppendObject(1, Var("second", 50, 0));
    doc.AppendObject(1, Var("first", 10, 0));
    Bytes empty = ovak::MakeEmptyBinaryForm();
    // The form's number must already have a block in the store for Save to write under it; the end
    // of the test shows what happens when it has none.
    store.fBlocks[{kFormType, 42}] = empty;
    store.fBlocks[{ovak::FourCC("LAYc"), 42}] = {1};
    store.fBlocks[{ovak::FourCC("POSW"), 42}] = {2};

    // The document holds two objects the stored form lacks, yet nothing is written: Save goes by
    // the dirty flag, which AppendObject does not set.
    EXPECT_FALSE(doc.Save(&store, nullptr)) << "an unchanged form is not written";
    EXPECT_EQ((store.fBlocks[{kFormType, 42}]), empty);

    doc.SetDirty(true);
    // A refused write must return false, leave the stored bytes as they were, keep the document
    // dirty and raise an error. Losing the flag here would make the next Save skip the form.
    store.fRefuseWrites = true;
    EXPECT_FALSE(doc.Save(&store, nullptr));
    EXPECT_TRUE(doc.IsDirty()) << "the change is kept for another try";
    EXPECT_EQ((store.fBlocks[{kFormType, 42}]), empty);
    EXPECT_TRUE(!ovak::VErrorContext::Current().IsEmpty()) << "the failure is raised";
    // The error context is shared beyond this test, so the expected error is taken out before the
    // next step.
    ovak::VErrorContext::Current().Clear();

    store.fRefuseWrites = false;
    ASSERT_TRUE(doc.Save(&store, nullptr));
    EXPECT_FALSE(doc.IsDirty());
    EXPECT_FALSE(store.FindID(ovak::FourCC("LAYc"), 42)) << "the caches of the old form go";
    EXPECT_FALSE(store.FindID(ovak::FourCC("POSW"), 42));
    EXPECT_EQ(Order(doc), "first second") << "the entry order follows the reading order";
    Bytes packed;
    ASSERT_EQ(doc.PackFormat(packed), kIFFOkay);
    // The document is packed after the save, hence in its sorted order, and has to give the bytes
    // that were written.
    EXPECT_EQ((store.fBlocks[{kFormType, 42}]), packed);
    VIFFLayoutContent reopened;
    ASSERT_EQ(reopened.ReadLayout(packed.data(), packed.size()), kIFFOkay);
    EXPECT_EQ(Order(reopened), "first second");

    // A form whose stored form is gone is stored under a new number.
    store.fBlocks.clear();
    // With the store empty, number 42 is not found, so Save takes a new one and the document goes
    // on under it. The bytes equal those saved under 42, so the form's number is not part of the
    // stored form.
    doc.SetDirty(true);
    ASSERT_TRUE(doc.Save(&store, nullptr));
    EXPECT_EQ(doc.GetFormID(), 500);
    EXPECT_EQ((store.fBlocks[{kFormType, 500}]), packed);
}

// The form's size the editor's limits show, from its size fields, its
// objects or its anchor object.
TEST(LayoutSaving, AFormReceivesTheEventsOfItsKind)
{
    // The two answers are for table forms and project forms, which the second argument of
    // CanHandleFormEvent tells apart: false for a table form, true for a project form. Event 5,
    // for example, is accepted in the first and refused in the second.
    struct Case {
        int event;
        bool table, project;
    };
    // Records are loaded, validated and printed in table forms only.
    const Case cases[] = {{1, true, true},   {4, true, true},    {5, true, false},  {8, true, false},
                          {9, true, true},   {23, true, false},  {24, true, true},  {25, true, false},
                          {26, true, false}, {40, true, false},  {41, true, true},  {60, true, true},
                          {0, true, true},   {-1, false, false}, {61, false, false}};
    // The last rows lie just outside the numbers accepted here: 0 and 60 are taken by both kinds
    // of form, -1 and 61 by neither.
    for (const Case& c : cases) {
        EXPECT_EQ(VIFFLayoutContent::CanHandleFormEvent(c.event, false), c.table) << c.event;
        EXPECT_EQ(VIFFLayoutContent::CanHandleFormEvent(c.event, true), c.project) << c.event;
    }
}

TEST(LayoutSaving, MakeLimitsComputesTheFormsSize)
{
    // Keeps the edges as given, even when the bottom is above the top, which one of the objects
    // below needs.
    auto rect = [](const char* inName, int inTop, int inLeft, int inBottom, int inRight) {
        auto* r = new RectObject();
        r->SetName(ovak::VString(inName));
        r->SetBounds(Rect{int16_t(inTop), int16_t(inLeft), int16_t(inBottom), int16_t(inRight)});
        return r;
    };
    // A positive size is the form's own. A size of 0 or less is a margin, added to the extent of
    // the objects or of the anchor. With -20 and -30 the greatest right edge 300 gives 320 and the
    // greatest bottom 200 gives 230; with 300 and -20 the width is fixed, and the height is 20
    // without any object's extent.
    struct Case {
        const char* label;
        int16_t sizeX, sizeY;
        const char* anchor;
        bool withObjects;
        int32_t width, height;
    } cases[] = {
        {"no object and no width", 0, 0, "", false, 640, 480},
        {"the objects' extent with the margins", -20, -30, "", true, 320, 230},
        {"a width of its own, the height's absolute value", 300, -20, "", true, 300, 20},
        {"the first anchor from page 0 up, into groups, with the margins", -5, -6, "box", true, 65, 56},
        {"an anchor no object has: the margins alone", -5, -6, "nothing", true, 5, 6},
    };
    for (const Case& c : cases) {
        VIFFLayoutContent doc;
        if (c.withObjects) {
            doc.AppendObject(1, rect("a", 10, 20, 200, 120));
            // A line whose ends run backwards: its greater edges count.
            doc.AppendObject(1, rect("b", 150, 300, 40, 30));
            doc.AppendObject(1, rect("box", 10, 20, 110, 220));
            // A second "box", inside a group on page 0, which must be found before the one on page
            // 1. Its right edge 60 and bottom 50 with margins 5 and 6 give 65 by 56; the box on
            // page 1 would have given 225 wide.
            auto* group = new GroupObject();
            group->SetFirst(rect("box", 5, 5, 50, 60));
            doc.AppendObject(0, group);
            // The qualified call sets the group's own rectangle directly and passes by any
            // override of SetBounds.
            doc.GetFirstObject(0)->LayoutObject::SetBounds(Rect{5, 5, 50, 60});
        }
        VIFFLayoutHeader& h = doc.GetHeader();
        h.sizeX = c.sizeX;
        h.sizeY = c.sizeY;
        h.sizeAnchor = ovak::VString(c.anchor);
        // MakeLimits returns whether the computed size changed, so the first call gives true and a
        // second one, with nothing altered in between, false.
        EXPECT_TRUE(doc.MakeLimits()) << c.label;
        EXPECT_EQ(doc.GetComputedWidth(), c.width) << c.label;
        EXPECT_EQ(doc.GetComputedHeight(), c.height) << c.label;
        EXPECT_FALSE(doc.MakeLimits()) << c.label << ": nothing changed";
    }
}

namespace {

// Makes a real database in a temporary folder for each test: the structure is built from the XML
// definition, then opened with a new data file. fStore and fList are taken from the open database
// and are valid as long as it is. A failed ASSERT in SetUp keeps the test's body from running,
// while TearDown still runs and removes the folder.
class LayoutSavingInDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process number keeps runs side by side apart. What an earlier run with the same
        // number may have left is removed before the folder is made.
        fRoot = fs::temp_directory_path() / ("layout_saving_" + std::to_string(::getpid()));
        fs::remove_all(fRoot);
        fs::create_directories(fRoot / "home");
        // Sends settings and caches to the temporary folder, so that the tests neither read nor
        // change those of the user who runs them.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            ::setenv(name, (fRoot / "home").c_str(), 1);
        ovak::InstallBinaryFormModel();
        InstallBinaryFormDocument();
        ovak::SetHostDatabase(nullptr);
        // The stream is a temporary that is closed at the end of this statement, so the definition
        // is complete on disk before the structure is made from it.
        std::ofstream(fRoot / "Forms.xml") << Definition();
        auto file = [&](const char* inName) {
            return ovak::AdoptRef(new ovak::VFile(ovak::VFilePath(ovak::VString((fRoot / inName).c_str()))));
        };
        auto structure = file("Forms.8ZB"), data = file("Forms.8ZD"), definition = file("Forms.xml");
        ASSERT_TRUE(ovak::CreateDatabaseStructureFromDefinition(structure.Get(), definition.Get(), nullptr, false));
        ovak::VErrorContext::Current().Clear();
        auto params = ovak::AdoptRef(new ovak::VDatabaseStartupParameters());
        params->SetStructureFileToOpen(structure.Get(), false);
        params->SetDataFileToOpen(data.Get(), true);
        fDatabase = ovak::V8ZDatabase_application_impl::Open(params.Get(), false, true);
        ASSERT_NE(fDatabase, nullptr);
        fStore = fDatabase->GetFirstResourceStore();
        ASSERT_NE(fStore, nullptr);
        fList = dynamic_cast<ovak::VFormList_resource*>(fDatabase->GetProjectFormList());
        ASSERT_NE(fList, nullptr);
    }
    void TearDown() override
    {
        ovak::SetHostDatabase(nullptr);
        ovak::VErrorContext::Current().Clear();
        fs::remove_all(fRoot);
    }
    // The structure of the database.
    virtual std::string Definition() const
    {
        // Virtual so that another fixture can supply other tables. SetUp calls it, not the
        // constructor, so the override of a derived class is reached.
        return "<base name=\"Forms\"><table name=\"Person\"><field name=\"ID\" type=\"4\"/></table></base>";
    }
    // A project form of that name: an empty stored form and its record.
    int32_t AddForm(const char* inName, int32_t inMethod)
    {
        // The stored form and its record in the list must carry the same number: the store gives a
        // free one, the empty form is written under it, and the record is then added with it.
        // Failures are EXPECTs, since the function has to return the number.
        int16_t error = 0;
        const int32_t id = fStore->UniqueID32(kFormType, &error);
        const Bytes empty = ovak::MakeEmptyBinaryForm();
        EXPECT_EQ(fStore->AddResData(empty.data(), int32_t(empty.size()), kFormType, id, nullptr, nullptr, true), 0);
        rform record;
        std::memset(&record, 0, sizeof record);
        ovak::VFormList_resource::SetLegacyName(record, ovak::VString(inName));
        record.methodID = inMethod;
        record.hautenbas = 1;
        EXPECT_TRUE(fList->AddFormWithLegacyInfo(id, record, nullptr));
        return id;
    }
    rform RecordOf(int32_t inID)
    {
        rform record;
        std::memset(&record, 0, sizeof record);
        // The list counts from 1. A number that is not in it leaves the record all zero and raises
        // no failure, so a test that expects zeros should know that the form is listed.
        for (int32_t i = 1; i <= fList->GetCount(); ++i)
            if (fList->GetNthFormID(i) == inID)
                EXPECT_TRUE(fList->GetNthLegacyInfo(i, record));
        return record;
    }
    Bytes Stored(int32_t inID)
    {
        ovak::VBlobWithPtr blob;
        bool swap = false;
        // A block that cannot be read gives no bytes, which differs from a stored empty form. The
        // bytes are copied out because the blob goes at the end of the function.
        if (fStore->GetResBlob(kFormType, inID, false, blob, &swap) != 0)
            return {};
        const auto* p = static_cast<const uint8_t*>(blob.GetDataPtr());
        return Bytes(p, p + blob.GetSize());
    }

    fs::path fRoot;
    ovak::V8ZDatabase_application* fDatabase = nullptr;
    ovak::IDBResourceStore* fStore = nullptr;
    ovak::VFormList_resource* fList = nullptr;
};

}   // namespace

TEST_F(LayoutSavingInDatabase, ASavedFormUpdatesItsRecordAndOpensForRunTime)
{
    const int32_t id = AddForm("Entry", 0);
    VIFFLayoutContent doc;
    doc.SetDatabase(fDatabase);
    doc.SetFormID(id);
    const Bytes empty = Stored(id);
    ASSERT_EQ(doc.ReadLayout(empty.data(), empty.size()), kIFFOkay);
    // Fills the header's properties from the form's record in the list. The database and the
    // form's number have to be set before, as they say which record it is.
    ASSERT_TRUE(doc.TakeFormListRecord());
    EXPECT_FALSE(doc.GetHeader().entryOrderByHand);
    // Appended in reverse, so that both the stored chain and the run-time chain below show the
    // sort made by the save.
    doc.AppendObject(1, Var("vLast", 60, 10));
    doc.AppendObject(1, Var("vFirst", 10, 10));
    VIFFFormProperties& p = doc.GetHeader().properties;
    p.menubarID = 3;
    p.formKind = 2;
    p.lineArray[2] = 150;
    doc.SetDirty(true);
    ASSERT_TRUE(doc.Save(fStore, nullptr));

    // The save carries the changed properties into the list's record, while the name, which the
    // document was not given, must survive there.
    const rform record = RecordOf(id);
    EXPECT_EQ(ovak::VFormList_resource::GetLegacyName(record).ToStdString(), "Entry") << "the list keeps the name";
    EXPECT_EQ(record.formID, id);
    EXPECT_EQ(record.menubarID, 3);
    EXPECT_EQ(record.formKind, 2);
    EXPECT_EQ(record.lineArray[2], 150);
    EXPECT_EQ(record.hautenbas, 1);

    // Reopened, the stored form packs to its own bytes.
    const Bytes stored = Stored(id);
    VIFFLayoutContent reopened;
    ASSERT_EQ(reopened.ReadLayout(stored.data(), stored.size()), kIFFOkay);
    Bytes again;
    // The bytes can match when the pack uses the same setting for Unicode tokens as the save did,
    // so it is asked of the database.
    ASSERT_EQ(reopened.PackFormat(again, fDatabase->WithUnicodeTokens()), kIFFOkay);
    EXPECT_EQ(again, stored);
    EXPECT_EQ(Order(reopened), "vFirst vLast");

    // At run time the objects come in their entry order, where they stand.
    obj** records = nullptr;
    // The null table stands for a project form. The records come back as a handle that the test
    // owns and gives to DisposeRecords at the end.
    ASSERT_EQ(fDatabase->LoadFormForRuntime(nullptr, id, 0, &records), 0);
    ASSERT_NE(records, nullptr);
    // Each object adds its name and top, for example "vFirst@10 ", so the comparison checks the
    // order and that the sort did not move the objects themselves.
    std::string chain;
    for (obj** r : binaryformtest::Chain(records, 1))
        chain += (*r)->name.ToStdString() + '@' + std::to_string((*r)->bounds.top) + ' ';
    EXPECT_EQ(chain, "vFirst@10 vLast@60 ");
    ovak::VIFFLayoutDocument::DisposeRecords(records);
}

// An access group given to the form goes to its record in the form list at
// once, and the undo of the form's settings takes the record back with it.
TEST_F(LayoutSavingInDatabase, AnAccessGroupReachesTheFormListAndItsUndoTakesItBack)
{
    const int32_t id = AddForm("Entry", 0);
    VIFFLayoutContent doc;
    doc.SetDatabase(fDatabase);
    // The form's number is not set yet, so there is no record to write to and the call has to say
    // so.
    EXPECT_FALSE(doc.SetFormListAccess(15002, false)) << "a form not in the list";
    doc.SetFormID(id);
    const Bytes empty = Stored(id);
    ASSERT_EQ(doc.ReadLayout(empty.data(), empty.size()), kIFFOkay);
    // The command takes the settings as they are when it is made, so it has to come before the two
    // changes below.
    VUndoFormPropCmd before(doc);
    doc.GetHeader().properties.codepass = 15002;
    doc.GetHeader().properties.modifpass = -15001;
    ASSERT_TRUE(doc.SetFormListAccess(15002, false));
    // The second argument chooses the field: false wrote codepass just above, true writes
    // modifpass.
    ASSERT_TRUE(doc.SetFormListAccess(-15001, true));
    EXPECT_EQ(RecordOf(id).codepass, 15002);
    EXPECT_EQ(RecordOf(id).modifpass, -15001);
    // Run puts the old settings back in the header and in the list's record, and returns the
    // command for the opposite direction, which holds the groups 15002 and -15001. The caller owns
    // it, hence the unique_ptr.
    std::unique_ptr<ovak::VUndoCmd> redo(before.Run());
    ASSERT_NE(redo, nullptr);
    EXPECT_EQ(doc.GetHeader().properties.codepass, 0);
    EXPECT_EQ(RecordOf(id).codepass, 0);
    EXPECT_EQ(RecordOf(id).modifpass, 0);
    std::unique_ptr<ovak::VUndoCmd> undo(redo->Run());
    EXPECT_EQ(RecordOf(id).codepass, 15002) << "redo gives the group back to the list";
    EXPECT_EQ(RecordOf(id).modifpass, -15001);
}

// A page setup given to a form is kept by its save, in its stored form and
// in its record of the form list, and comes back from either: in full from
// the stored form, and from the bare print record of the list alone.
TEST_F(LayoutSavingInDatabase, APageSetupIsSavedWithTheFormAndReadBack)
{
    ovak::InstallLegacyPrintSettings();
    const int32_t id = AddForm("Invoice", 0);
    VIFFLayoutContent doc;
    doc.SetDatabase(fDatabase);
    doc.SetFormID(id);
    const Bytes empty = Stored(id);
    ASSERT_EQ(doc.ReadLayout(empty.data(), empty.size()), kIFFOkay);
    ASSERT_TRUE(doc.TakeFormListRecord());

    // Passing no settings must not mark the form dirty, or the next save would write it without a
    // change.
    doc.UpdatePrintSettings(nullptr);
    EXPECT_FALSE(doc.IsDirty()) << "no settings change nothing";
    ovak::VRefPtr<ovak::VPrintSettings> settings = doc.RetainPrintSettings();
    ASSERT_TRUE(settings);
    ovak::VRefPtr<ovak::VPaper> legal = ovak::VPaper::RetainPaperByName(ovak::VString("US Legal"));
    ASSERT_TRUE(legal);
    // Four values that differ from one another are set, so that each check further down tells
    // which part of the page setup was lost: paper, orientation, scale and copies.
    settings->SetPaper(legal.Get());
    settings->SetPageOrientation(ovak::EPrintOrientation::kLandscape);
    settings->SetPageScale(80);
    settings->SetCopies(4);
    doc.UpdatePrintSettings(settings.Get());
    EXPECT_TRUE(doc.IsDirty());
    // The same printable page reached in two ways: from the settings at 72 units to the inch, and
    // from the print record kept in the header. The settings' sides are cut to whole numbers, as
    // the record's Rect holds integers.
    const ovak::VRect expected = settings->GetAdjustedPageRect(72);
    const Rect page = doc.GetPrintRecordPageRect();
    EXPECT_EQ(page.right - page.left, int(expected.width));
    EXPECT_EQ(page.bottom - page.top, int(expected.height));
    EXPECT_GT(page.right - page.left, page.bottom - page.top) << "landscape";
    ASSERT_TRUE(doc.Save(fStore, nullptr));

    // The list's record holds the same print record, landscape.
    const rform record = RecordOf(id);
    EXPECT_EQ(
        0, std::memcmp(record.printRecord, doc.GetHeader().properties.printRecord.data(), sizeof record.printRecord));
    // The record in the list is a plain array of bytes, so it is copied into a TPrint8Z to read
    // its style word.
    ovak::TPrint8Z listed;
    std::memcpy(listed.fBytes, record.printRecord, sizeof listed.fBytes);
    EXPECT_EQ(listed.GetWord(ovak::TPrint8Z::kStyle), ovak::TPrint8Z::kLandscapeStyle);

    // The stored form reopened gives the settings back, one copy of every
    // page as any loaded page setup, and the printable page it keeps.
    const Bytes stored = Stored(id);
    VIFFLayoutContent reopened;
    ASSERT_EQ(reopened.ReadLayout(stored.data(), stored.size()), kIFFOkay);
    ovak::VRefPtr<ovak::VPrintSettings> back = reopened.RetainPrintSettings();
    ASSERT_TRUE(back);
    ASSERT_NE(back->GetPaper(), nullptr);
    EXPECT_EQ(back->GetPaper()->GetName().ToStdString(), "US Legal");
    EXPECT_EQ(back->GetPageOrientation(), ovak::EPrintOrientation::kLandscape);
    EXPECT_EQ(back->GetPageScale(), 80);
    // Four copies were set and one comes back: the number of copies belongs to a print job and is
    // not restored with a form's page setup.
    EXPECT_EQ(back->GetCopies(), 1);
    const Rect kept = reopened.GetPrintRecordPageRect();
    EXPECT_EQ(kept.right - kept.left, page.right - page.left);
    EXPECT_EQ(kept.bottom - kept.top, page.bottom - page.top);

    // From the list's bare print record: the same paper, orientation and
    // scale.
    VIFFLayoutContent listedOnly;
    listedOnly.FromLegacyFormInfo(record);
    ovak::VRefPtr<ovak::VPrintSettings> fromRecord = listedOnly.RetainPrintSettings();
    ASSERT_TRUE(fromRecord);
    EXPECT_EQ(fromRecord->GetPageOrientation(), ovak::EPrintOrientation::kLandscape);
    EXPECT_EQ(fromRecord->GetPageScale(), 80);
    const ovak::VRect paper = fromRecord->GetAdjustedPaperRect(72), saved = settings->GetAdjustedPaperRect(72);
    EXPECT_NEAR(paper.width, saved.width, 1);
    EXPECT_NEAR(paper.height, saved.height, 1);

    // A resolution stored as 0 is taken and kept as 72.
    reopened.GetHeader().printResolutionV = 0;
    EXPECT_EQ(reopened.GetPrintRecordVRes(), 72);
    EXPECT_EQ(reopened.GetHeader().printResolutionV, 72);

    // The extended information also went to the "PS8Z" resource of the
    // form's number, where the list's record finds it.
    ovak::VBlobWithPtr extension;
    bool swap = false;
    ASSERT_EQ(fStore->GetResBlob(ovak::kPrintSettingsResType, id, false, extension, &swap), 0);
    const auto* e = static_cast<const uint8_t*>(extension.GetDataPtr());
    bool given = false;
    // The print record passed here is a new one, so the landscape orientation and the scale of 80
    // can come from the extended information alone; given tells that it was found and read.
    ovak::VRefPtr<ovak::VPrintSettings> fromResource =
        ovak::LoadLegacyPrintSettings(ovak::TPrint8Z(), Bytes(e, e + extension.GetSize()), &given);
    EXPECT_TRUE(given);
    EXPECT_EQ(fromResource->GetPageOrientation(), ovak::EPrintOrientation::kLandscape);
    EXPECT_EQ(fromResource->GetPageScale(), 80);

    // The running form prints on the same page setup, one copy.
    ovak::VRefPtr<ovak::VIFFForm> running =
        ovak::AdoptRef(ovak::VIFFForm::Create(fDatabase, nullptr, ovak::VString("Invoice")));
    ASSERT_TRUE(running);
    ovak::VRefPtr<ovak::VPrintSettings> printed(running->CreatePrintSettings(), false);
    ASSERT_TRUE(printed);
    ASSERT_NE(printed->GetPaper(), nullptr);
    EXPECT_EQ(printed->GetPaper()->GetName().ToStdString(), "US Legal");
    EXPECT_EQ(printed->GetPageOrientation(), ovak::EPrintOrientation::kLandscape);
    EXPECT_EQ(printed->GetPageScale(), 80);
    EXPECT_EQ(printed->GetCopies(), 1);

    // The page setup command of the language makes it the current one, and
    // the next job prints on it: one landscape US Legal sheet.
    ovak::InstallPrintSettingsCommands();
    ovak::V8ZPrintManager_OVAK& printing = ovak::V8ZPrintManager_OVAK::Get();
    // The print manager is one object for the whole process, so its settings are copied here and
    // put back after the job, or later tests would print landscape on US Legal.
    const ovak::VRefPtr<ovak::VPrintSettings> before = printing.CopyPrintSettings();
    const std::string pdf = (fRoot / "page-setup.pdf").string();
    // The job goes to a file in the test's folder instead of a printer. The path is set before the
    // command runs, and the job printed after it is expected there.
    printing.GetPrintSettings().SetOutputPath(pdf);
    {
        // The language command is given a form's name and nothing else, so the host database has
        // to be the one that holds "Invoice". The braces end the interpreter before the printing
        // starts.
        ovak::SetHostDatabase(fDatabase);
        interp_test::Harness h;
        h.SetTables(fDatabase);
        ASSERT_EQ(h.Run("Use print settings(\"Invoice\")"), 0);
    }
    EXPECT_EQ(printing.GetPrintSettings().GetPageOrientation(), ovak::EPrintOrientation::kLandscape);
    ASSERT_NE(printing.GetPrintSettings().GetPaper(), nullptr);
    EXPECT_EQ(printing.GetPrintSettings().GetPaper()->GetName().ToStdString(), "US Legal");
    ASSERT_TRUE(printing.OpenPrinter());
    ASSERT_TRUE(printing.OpenDocPage());
    printing.CloseDocPage();
    printing.ClosePrinterDoc();
    printing.ClosePrinter();
    printing.SetPrintSettings(*before);
    // The size is checked where the tool is installed. US Legal is 8.5 by 14 inches, which is 612
    // by 1008 points at 72 to the inch, and landscape turns it to 1008 by 612. The scale of 80
    // does not change the sheet.
    if (fs::exists("/usr/bin/pdfinfo")) {
        const std::string info = pdftest::Info(pdf);
        EXPECT_NE(info.find("Page size:       1008 x 612 pts"), std::string::npos) << info;
    }

    // Saving again without a new page setup leaves the resource alone.
    ASSERT_EQ(fStore->RemoveResource(ovak::kPrintSettingsResType, id), 0);
    reopened.SetDatabase(fDatabase);
    reopened.SetFormID(id);
    reopened.SetDirty(true);
    ASSERT_TRUE(reopened.Save(fStore, nullptr));
    EXPECT_FALSE(fStore->FindID(ovak::kPrintSettingsResType, id));
}

// A running binary form whose stored form keeps no page setup prints on
// the print record of its list's record, completed by the "PS8Z" resource
// of its number; with neither, it gives no settings (the current ones
// stay).
TEST_F(LayoutSavingInDatabase, AFormWithoutStoredPageSetupPrintsOnItsListRecord)
{
    ovak::InstallLegacyPrintSettings();
    const int32_t id = AddForm("Plain", 0);
    // Makes the running form anew on each call, so that each call sees the list's record and the
    // resource as they are then. An empty reference means that the form gives no settings.
    auto running = [&] {
        ovak::VRefPtr<ovak::VIFFForm> form =
            ovak::AdoptRef(ovak::VIFFForm::Create(fDatabase, nullptr, ovak::VString("Plain")));
        EXPECT_TRUE(form);
        return form ? ovak::VRefPtr<ovak::VPrintSettings>(form->CreatePrintSettings(), false)
                    : ovak::VRefPtr<ovak::VPrintSettings>();
    };
    EXPECT_FALSE(running()) << "no page setup anywhere";

    // A copy, so that the changes below do not touch the print manager's current settings.
    ovak::VRefPtr<ovak::VPrintSettings> landscape = ovak::V8ZPrintManager_OVAK::Get().CopyPrintSettings();
    landscape->SetPageOrientation(ovak::EPrintOrientation::kLandscape);
    landscape->SetPageScale(90);
    std::vector<uint8_t> legacy;
    ovak::TPrintFromVPrintSettings(landscape.Get(), legacy);
    // The record's array has a fixed size, and the copy below uses the vector's length, so the
    // length is checked first.
    ASSERT_EQ(legacy.size(), ovak::TPrint8Z::kSize);
    // The existing record is read and changed in one place, which keeps its name and its number in
    // the list.
    rform record = RecordOf(id);
    std::memcpy(record.printRecord, legacy.data(), legacy.size());
    ASSERT_TRUE(fList->SetFormLegacyInfo(id, record, nullptr));
    ovak::VRefPtr<ovak::VPrintSettings> fromRecord = running();
    ASSERT_TRUE(fromRecord);
    EXPECT_EQ(fromRecord->GetPageOrientation(), ovak::EPrintOrientation::kLandscape);
    EXPECT_EQ(fromRecord->GetPageScale(), 90);

    // The resource of the form's number completes the record.
    ovak::VRefPtr<ovak::VPrintSettings> scaled = landscape->Clone();
    scaled->SetPageScale(70);
    std::vector<uint8_t> block;
    ASSERT_TRUE(ovak::FlattenPrintSettingsToLegacyExtendedInfo(scaled.Get(), block));
    ASSERT_EQ(fStore->AddResData(block.data(), int32_t(block.size()), ovak::kPrintSettingsResType, id, nullptr, nullptr,
                                 true),
              0);
    ovak::VRefPtr<ovak::VPrintSettings> completed = running();
    ASSERT_TRUE(completed);
    EXPECT_EQ(completed->GetPageOrientation(), ovak::EPrintOrientation::kLandscape);
    EXPECT_EQ(completed->GetPageScale(), 70);
}

TEST_F(LayoutSavingInDatabase, TheOpeningsConversionReadsAListedFormAndSavesItInTheCurrentFormat)
{
    const int32_t id = AddForm("Old", 0);
    // An older form: its objects out of reading order, no properties of
    // its own, so that the record gives them.
    VIFFLayoutContent old;
    // Out of order and marked as ordered by hand: were that flag kept, the conversion would leave
    // b before a. The record in the list says automatic, so the result shows that the record was
    // applied before the sort.
    old.AppendObject(1, Var("b", 80, 0));
    old.AppendObject(1, Var("a", 0, 0));
    old.GetHeader().entryOrderByHand = true;
    Bytes bytes;
    ASSERT_EQ(old.PackFormat(bytes), kIFFOkay);
    ASSERT_EQ(fStore->AddResData(bytes.data(), int32_t(bytes.size()), kFormType, id, nullptr, nullptr, true), 0);

    // The opening's conversion of the forms an old version listed.
    const int32_t listed[] = {id};
    ASSERT_EQ(fStore->AddResData(listed, int32_t(sizeof listed), ovak::FourCC("FOV5"), 1, nullptr, nullptr, true), 0);
    ASSERT_TRUE(fDatabase->_ConvertV5Forms());
    EXPECT_FALSE(fStore->FindID(ovak::FourCC("FOV5"), 1)) << "the list is done with";
    VIFFLayoutContent saved;
    const Bytes stored = Stored(id);
    ASSERT_EQ(saved.ReadLayout(stored.data(), stored.size()), kIFFOkay);
    EXPECT_EQ(saved.GetHeader().properties.infoVersion, 2) << "the record's properties are stored with the form";
    EXPECT_FALSE(saved.GetHeader().entryOrderByHand) << "the record's automatic entry order";
    EXPECT_EQ(Order(saved), "a b");

    // No form is stored under this number, so reading fails, and a save without a form read must
    // fail too instead of storing an empty one.
    ovak::VIFFLayoutDocument missing(nullptr, id + 100, 0, fDatabase);
    EXPECT_FALSE(missing.ReadLayout());
    EXPECT_FALSE(missing.Save());
}

namespace {

// A stored form of one field object on page 1 (its chunk by the shared
// test writer, bound to inTable and inField): with a scroll bar and
// transparent when told, and cut before its method number, as older
// forms stored it, when inOlder.
Bytes FieldForm(int inTable, int inField, bool inScrollBarAndTransparent, bool inOlder)
{
    // Starts from a whole field chunk and changes single bytes of it, so the offsets below depend
    // on the layout that FieldChunk writes.
    gridtest::Writer chunk = binaryformtest::FieldChunk(false, 0, "idField", inTable, inField);
    if (inScrollBarAndTransparent) {
        chunk.b[44] = 1;   // vertical scroll bar
        chunk.b[49] = 1;   // transparent
    }
    if (inOlder)
        chunk.b.resize(74);
    gridtest::Writer body{false, {}};
    body.Id("LAYO");
    gridtest::Writer vers{false, {}};
    vers.N(6, 2);
    vers.N(0, 4);
    vers.N(15, 2);
    body.Chunk("Vers", vers);
    gridtest::Writer pages{false, {}};
    pages.N(1, 2);
    body.Chunk("PAG#", pages);
    // A PAGE chunk closes its page: it comes after the objects that belong to it. Page 0 is closed
    // at once and is empty, then the field follows, and the chunk for page 1 after it puts the
    // field on page 1.
    gridtest::Writer page{false, {}};
    page.N(0, 2);
    body.Chunk("PAGE", page);
    body.Chunk("FILD", chunk);
    // The same writer serves both chunks, so its first number has to go, or the second chunk would
    // hold 0 and 1.
    page.b.clear();
    page.N(1, 2);
    body.Chunk("PAGE", page);
    gridtest::Writer doc{false, {}};
    doc.Chunk("FORM", body);
    return doc.b;
}

}   // namespace

namespace {

// What the sqlite3 tool prints for a query, its last line break taken off.
std::string Sqlite(const fs::path& inFile, const std::string& inSQL)
{
    std::string out;
    // The path stands in single quotes and the query in double quotes for the shell, so neither
    // may contain its own kind. The file is opened for reading, as the database may have it open.
    // If the tool cannot run, the result is empty and the caller's comparison fails.
    const std::string command = "sqlite3 -readonly '" + inFile.string() + "' \"" + inSQL + "\"";
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            out += buffer;
        ::pclose(pipe);
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

}   // namespace

// A database that an older version left with forms in the packed format,
// listed in its "FOV5" resource, opens with them converted once: the
// opening reads each listed form, drops field objects the structure does
// not have, saves it in the current format and removes the list.
TEST_F(LayoutSavingInDatabase, OpeningConvertsTheListedPackedFormsOnce)
{
    const int32_t id = AddForm("Packed", 0);
    Bytes lists;
    // Three objects go in: a variable, field 1 of table 1, and a field 9 that the table, with its
    // single field, does not have. The conversion should leave the first two.
    legacytest::AppendRecord(lists, 9, legacytest::VariableRecord("vOld", 12, "", 0, false));
    legacytest::AppendRecord(lists, 1, legacytest::FieldRecord(1, 1, "", false));
    legacytest::AppendRecord(lists, 1, legacytest::FieldRecord(1, 9, "", false));   // no field 9
    legacytest::AppendEnd(lists);
    const Bytes packed = legacytest::MultiPageForm(1, lists);
    ASSERT_EQ(fStore->AddResData(packed.data(), int32_t(packed.size()), kFormType, id, nullptr, nullptr, true), 0);
    // A form of table 1 whose field names the form's table (0).
    auto* tableList = dynamic_cast<ovak::VFormList_resource*>(fDatabase->GetTableFormList(fDatabase->GetCritHandle(1)));
    ASSERT_NE(tableList, nullptr);
    int16_t error = 0;
    const int32_t tableFormID = fStore->UniqueID32(kFormType, &error);
    rform record;
    std::memset(&record, 0, sizeof record);
    ovak::VFormList_resource::SetLegacyName(record, ovak::VString("PersonEntry"));
    ASSERT_TRUE(tableList->AddFormWithLegacyInfo(tableFormID, record, nullptr));
    Bytes tableLists;
    // Table 0 stands for the form's own table, so this field can be resolved if the conversion
    // knows which table the form belongs to; otherwise it would be dropped like field 9 above.
    legacytest::AppendRecord(tableLists, 1, legacytest::FieldRecord(0, 1, "", false));
    legacytest::AppendEnd(tableLists);
    ASSERT_EQ(fStore->AddResData(tableLists.data(), int32_t(tableLists.size()), kFormType, tableFormID, nullptr,
                                 nullptr, true),
              0);
    const int32_t listed[] = {id, tableFormID};
    ASSERT_EQ(fStore->AddResData(listed, int32_t(sizeof listed), ovak::FourCC("FOV5"), 1, nullptr, nullptr, true), 0);

    // Opens the same files again, this time with a data file that exists, and renews fDatabase and
    // fStore, which Stored reads. An ASSERT in here leaves the function alone and not the test.
    auto reopen = [this] {
        ovak::SetHostDatabase(nullptr);
        auto file = [&](const char* inName) {
            return ovak::AdoptRef(new ovak::VFile(ovak::VFilePath(ovak::VString((fRoot / inName).c_str()))));
        };
        auto structure = file("Forms.8ZB"), data = file("Forms.8ZD");
        auto params = ovak::AdoptRef(new ovak::VDatabaseStartupParameters());
        params->SetStructureFileToOpen(structure.Get(), false);
        params->SetDataFileToOpen(data.Get(), false);
        fDatabase = ovak::V8ZDatabase_application_impl::Open(params.Get(), false, true);
        ASSERT_NE(fDatabase, nullptr);
        fStore = fDatabase->GetFirstResourceStore();
        ASSERT_NE(fStore, nullptr);
    };
    // The resources lie in an SQLite file beside the structure. Reading it with the separate tool
    // shows what has reached the disk, not what the open database holds in memory.
    const fs::path resources = fRoot / "Forms.8ZB-resources-data";
    const std::string formRow = "SELECT hex(substr(data,1,4)) FROM Resources WHERE type=" + std::to_string(kFormType) +
                                " AND id=" + std::to_string(id);
    const std::string listRows = "SELECT count(*) FROM Resources WHERE type=" + std::to_string(ovak::FourCC("FOV5"));
    reopen();
    ASSERT_TRUE(fs::exists(resources));
    EXPECT_EQ(Sqlite(resources, listRows), "0") << "the list is done with";
    // The bytes 4D 52 4F 46 are the letters MROF, the FORM tag stored with its lowest byte first;
    // the table's form is checked for the same letters below.
    EXPECT_EQ(Sqlite(resources, formRow), "4D524F46") << "the form is stored in the current format";

    const Bytes converted = Stored(id);
    VIFFLayoutContent doc;
    ASSERT_EQ(doc.ReadLayout(converted.data(), converted.size()), kIFFOkay);
    // Object types in chain order: 9 for the variable and 1 for the field. A kept field 9 would
    // give "9 1 1 ".
    std::string types;
    for (LayoutObject* o = doc.GetFirstObject(1); o != nullptr; o = o->GetNextObject())
        types += std::to_string(o->GetObjectType()) + ' ';
    EXPECT_EQ(types, "9 1 ") << "the field the structure lacks is dropped";
    auto* var = dynamic_cast<VarObject*>(doc.GetFirstObject(1));
    ASSERT_NE(var, nullptr);
    EXPECT_EQ(var->fVariable.ToStdString(), "vOld");

    const Bytes tableForm = Stored(tableFormID);
    ASSERT_GE(tableForm.size(), 4u);
    EXPECT_EQ(std::string(tableForm.begin(), tableForm.begin() + 4), "MROF") << "a table's form is converted too";
    VIFFLayoutContent tableDoc;
    ASSERT_EQ(tableDoc.ReadLayout(tableForm.data(), tableForm.size()), kIFFOkay) << "converted with its table";
    auto* field = dynamic_cast<FieldObject*>(tableDoc.GetFirstObject(1));
    ASSERT_NE(field, nullptr) << "the form's table has the field";
    EXPECT_EQ(field->fFieldNumber, 1);

    // A second opening has nothing to convert: the form stays as saved.
    reopen();
    EXPECT_EQ(Stored(id), converted);
}

// Both readers, the editor's document and the run-time reader, give field
// objects what the structure says (table 1 holds one field, of kind 4).
TEST_F(LayoutSavingInDatabase, FieldObjectsTakeTheirTableAndSettingsFromTheStructure)
{
    // The table and field stored in the chunk, and what both readers should make of them. A table
    // past the last becomes the form's, and then field 50 falls back to field 1. With a table that
    // exists the field is kept as stored, even 9, which the table lacks, and such a field gets no
    // automatic drag and drop.
    struct Case {
        const char* label;
        int table, field;
        bool scrollBarAndTransparent, older;
        int expectedTable, expectedField;
        int transparent, autoDrag;
    } cases[] = {
        {"a table past the last one is the form's, a field past its fields the first", 99, 50, false, false, 1, 1, 0,
         0},
        {"a table past the last one keeps a field of the form's table", 99, 1, false, false, 1, 1, 0, 0},
        {"table 0 is the form's", 0, 1, false, false, 1, 1, 0, 0},
        {"a field with a scroll bar is opaque", 1, 1, true, false, 1, 1, 0, 0},
        {"an older chunk's field drags and drops by itself", 1, 1, false, true, 1, 1, 0, 1},
        {"an older chunk's field that does not resolve does not", 1, 9, false, true, 1, 9, 0, 0},
    };
    ovak::VDB8ZTableProxy* table = ovak::GetCritHandle(fDatabase, 1);
    ASSERT_NE(table, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Bytes form = FieldForm(c.table, c.field, c.scrollBarAndTransparent, c.older);
        VIFFLayoutContent doc;
        // Both have to be set before the reading, because the field's numbers are corrected
        // against the structure while the form is read.
        doc.SetDatabase(fDatabase);
        doc.SetFormTable(1);
        ASSERT_EQ(doc.ReadLayout(form.data(), form.size()), kIFFOkay);
        auto* field = dynamic_cast<FieldObject*>(doc.GetFirstObject(1));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->fTableNumber, c.expectedTable);
        EXPECT_EQ(field->fFieldNumber, c.expectedField);
        EXPECT_EQ(field->fTransparent, c.transparent);
        EXPECT_EQ(field->fAutoDrag, c.autoDrag);
        EXPECT_EQ(field->fAutoDrop, c.autoDrag);

        // The run-time reader gets the same bytes and must resolve the same table and field. One
        // object is expected, so a field that does not resolve stays in the list here too.
        std::vector<ovak::VBinaryFormObject> objects;
        bool complete = false;
        ASSERT_TRUE(ovak::ReadBinaryFormObjects(form.data(), form.size(), fDatabase, table, objects, complete));
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_EQ(objects[0].table, c.expectedTable) << "at run time";
        EXPECT_EQ(objects[0].field, c.expectedField) << "at run time";
    }
}

namespace {

// A "font" description: the automatic font of kind inAutomatic (0: a plain
// font), stored with line height inStored.
gridtest::Writer FontChunk(int inAutomatic, int inStored)
{
    ovak::VValueBag bag;
    EXPECT_TRUE(bag.SetString(ovak::VValueBag::StKey("font_name"), ovak::VString("DejaVu Sans")));
    EXPECT_TRUE(bag.SetLong(ovak::VValueBag::StKey("font_size"), 12));
    // The line height as it was when the form was stored. The tests make it differ from the height
    // measured now, which is what starts the adjustment.
    EXPECT_TRUE(bag.SetLong(ovak::VValueBag::StKey("font_height"), inStored));
    EXPECT_TRUE(bag.SetLong(ovak::VValueBag::StKey("font_stylesheet"), -1));
    EXPECT_TRUE(bag.SetLong(ovak::VValueBag::StKey("font_automatic"), inAutomatic));
    ovak::VPtrStream stream;
    EXPECT_EQ(stream.OpenWriting(), ovak::VE_OK);
    EXPECT_EQ(bag.WriteToStream(&stream), ovak::VE_OK);
    (void)stream.CloseWriting();
    gridtest::Writer w{false, {}};
    // The description is a bag written to a stream, with its length in 4 bytes before it.
    w.N(uint32_t(stream.GetDataSize()), 4);
    const auto* bytes = static_cast<const uint8_t*>(stream.GetDataPtr());
    w.b.insert(w.b.end(), bytes, bytes + stream.GetDataSize());
    return w;
}

// A form of one object on page 1, after its font description, whose
// "Vers" gives inStringFlags.
Bytes FontForm(uint16_t inStringFlags, const gridtest::Writer& inFont, const char (&inTag)[5],
               const gridtest::Writer& inObject)
{
    // The same frame as FieldForm, with a font description directly before the object it belongs
    // to. The tag is taken as an array of 5 characters, so that a tag of another length does not
    // compile.
    gridtest::Writer body{false, {}};
    body.Id("LAYO");
    gridtest::Writer vers{false, {}};
    vers.N(6, 2);
    vers.N(0, 4);
    vers.N(inStringFlags, 2);
    body.Chunk("Vers", vers);
    gridtest::Writer pages{false, {}};
    pages.N(1, 2);
    body.Chunk("PAG#", pages);
    gridtest::Writer page{false, {}};
    page.N(0, 2);
    body.Chunk("PAGE", page);
    body.Chunk("font", inFont);
    body.Chunk(inTag, inObject);
    page.b.clear();
    page.N(1, 2);
    body.Chunk("PAGE", page);
    gridtest::Writer doc{false, {}};
    doc.Chunk("FORM", body);
    return doc.b;
}

}   // namespace

// An object whose font follows the automatic font, stored with a line
// height that is not the one measured now, follows the new height by the
// rule of its kind, in the editor's document and at run time alike; the
// form saved again stores the height measured, and reads back unchanged.
TEST(LayoutSaving, ObjectsFollowTheMeasuredHeightOfTheirAutomaticFonts)
{
    // The expected heights are built from the height measured on this machine, since the fonts
    // installed decide it. The check below keeps h - 4, used as a divisor, above zero.
    ovak::binaryform::VSheetFontHeights heights(nullptr);
    const int h = heights.Measure(-1, 1);
    ASSERT_GT(h, 4);
    // Take h = 15 as an example. An entry 20 high stored with 11 becomes 15 * 20 / 11 = 27, cut to
    // a whole number. Stored with 6, it holds more than two lines (12) and stays, while a static
    // text grows to 50. A button of 15 stored with 12 is cramped and grows by 3 to 18; one of 20
    // has room and stays. A check box of 14 stored with 19 shrinks by 4 to 10.
    struct Case {
        const char* label;
        uint16_t stringFlags;
        int automatic, stored;
        int subtype;   // -1 a field, -2 a static text, -3 a group box
        int height;    // the object's stored height
        int expectedHeight;
    } cases[] = {
        {"an entry scales by the heights", 15, 1, h - 4, 0, 20, int(double(h) * 20 / (h - 4))},
        {"an entry more than two lines high stays", 15, 1, 6, 0, 20, 20},
        {"a field scales like an entry", 15, 1, h - 4, -1, 20, int(double(h) * 20 / (h - 4))},
        {"a cramped button grows by the difference", 15, 1, h - 3, 2, h, h + 3},
        {"a roomy button stays", 15, 1, h - 3, 2, h + 5, h + 5},
        {"a check box lower than its font moves by the difference", 15, 1, h + 4, 3, h - 1, h - 5},
        {"a plain font is not measured", 15, 0, h - 4, 0, 20, 20},
        {"a stored height of 0 leaves the object", 15, 1, 0, 2, h, h},
        {"a form that does not carry its fonts", 1, 1, h - 4, 0, 20, 20},
        {"a static text scales by the heights", 15, 1, h - 4, -2, 20, int(double(h) * 20 / (h - 4))},
        {"a static text of several lines scales too", 15, 1, 6, -2, 20, int(double(h) * 20 / 6)},
        {"a group box keeps its frame", 15, 1, h - 4, -3, 20, 20},
        {"a static text with a stored height of 0 keeps its bounds", 15, 1, 0, -2, 20, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        gridtest::Writer object{false, {}};
        // Static texts and group boxes share one chunk layout and differ by their tag; fields and
        // variables come from the shared writers.
        const bool text = c.subtype <= -2;
        if (text) {
            binaryformtest::Bounds(object, 10, 0, 10 + c.height, 100);
            for (int i = 0; i < 9; ++i)
                object.N(0, 1);   // the legacy pattern and opaque flag
            // The text's length in 4 bytes, followed by its two characters.
            object.N(2, 4);
            object.N(uint8_t('H'), 1);
            object.N(uint8_t('i'), 1);
            binaryformtest::PString(object, "caption");
        } else if (c.subtype < 0) {
            // The writer gives its own bounds, so the low bytes of top and bottom are overwritten
            // here. A single byte holds the bottom, which limits the heights in the table to 245.
            object = binaryformtest::FieldChunk(false, 0, "field", 1, 1);
            object.b[0] = 10;   // top
            object.b[4] = uint8_t(10 + c.height);
        } else {
            binaryformtest::VarSpec spec;
            spec.subtype = c.subtype;
            object = binaryformtest::VarChunk(false, spec);
            object.b[4] = uint8_t(10 + c.height);   // bottom; the top is 10
        }
        const char* tag = c.subtype == -3 ? "GRPB" : c.subtype == -2 ? "TEXT" : c.subtype == -1 ? "FILD" : "VAR ";
        // FontForm wants an array of exactly 5 characters, which a pointer cannot give, so the tag
        // is copied; the fifth character stays zero.
        char tag4[5] = {};
        std::memcpy(tag4, tag, 4);
        const Bytes form = FontForm(c.stringFlags, FontChunk(c.automatic, c.stored), tag4, object);
        VIFFLayoutContent doc;
        ASSERT_EQ(doc.ReadLayout(form.data(), form.size()), kIFFOkay);
        LayoutObject* read = doc.GetFirstObject(1);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetBounds().bottom - read->GetBounds().top, c.expectedHeight);

        // The same bytes through the run-time reader, which has to reach the same height as the
        // editor's document, or a form would look different once it runs.
        binaryformtest::FormHolder runtime{binaryformtest::Read(form)};
        ASSERT_NE(runtime.form, nullptr);
        const std::vector<obj**> chain = binaryformtest::Chain(runtime.form, 1);
        ASSERT_EQ(chain.size(), 1u);
        EXPECT_EQ((**chain[0]).bounds.bottom - (**chain[0]).bounds.top, c.expectedHeight) << "at run time";
        // A text or group box's font takes the height measured, whether or
        // not the object follows it.
        if (text && c.stored != 0) {
            int32_t fontHeight = 0;
            ASSERT_NE(VIFFDescriptionsOf(read), nullptr);
            ASSERT_NE(VIFFDescriptionsOf(read)->font.Get(), nullptr);
            EXPECT_TRUE(VIFFDescriptionsOf(read)->font->GetLong(ovak::VValueBag::StKey("font_height"), fontHeight));
            EXPECT_EQ(fontHeight, h);
            const ovak::VLayoutObjectFontSpec& runtimeFont =
                c.subtype == -3 ? ObjRecord<groupobj>(chain[0])->font : ObjRecord<texte>(chain[0])->font;
            EXPECT_EQ(runtimeFont.GetHeight(), h) << "at run time";
        }

        Bytes saved, again;
        ASSERT_EQ(doc.PackFormat(saved), kIFFOkay);
        // The saved form holds the measured height, so reading it again finds no difference and
        // must not scale twice. With h = 15, the entry that grew from 20 to 27 would otherwise go
        // on to 36. The second pack has to give the same bytes.
        VIFFLayoutContent reread;
        ASSERT_EQ(reread.ReadLayout(saved.data(), saved.size()), kIFFOkay);
        EXPECT_EQ(reread.GetFirstObject(1)->GetBounds().bottom, read->GetBounds().bottom);
        ASSERT_EQ(reread.PackFormat(again), kIFFOkay);
        EXPECT_EQ(again, saved);
    }
}

namespace {

// Two tables: a picture, an alphanumeric and an integer field, and a long
// integer field.
class DefaultFieldInDatabase : public LayoutSavingInDatabase {
protected:
    std::string Definition() const override
    {
        // The type numbers of the definition are not the kinds the program uses: 12, 10, 3 and 4
        // here come out as kinds 3, 0, 8 and 9, which the test checks first.
        return "<base name=\"Forms\"><table name=\"Sheet\"><field name=\"Photo\" type=\"12\"/>"
               "<field name=\"Title\" type=\"10\" limiting_length=\"20\"/><field name=\"Count\" type=\"3\"/></table>"
               "<table name=\"Other\"><field name=\"Code\" type=\"4\"/></table></base>";
    }
};

}   // namespace

// A new field object takes the first field its form's table can show, of
// the type asked for, from the tables after it, then of a near type from
// the form's own (table 0) and the others; a new field object of a table
// form is one of that table's fields.
TEST_F(DefaultFieldInDatabase, ANewFieldObjectTakesTheFirstFieldItsFormCanShow)
{
    ovak::VDB8ZTableProxy* sheet = ovak::GetCritHandle(fDatabase, 1);
    ovak::VDB8ZTableProxy* other = ovak::GetCritHandle(fDatabase, 2);
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(other, nullptr);
    // Reads the kinds from the open structure; if they were not as expected, the cases below would
    // test another search than their labels say.
    auto kind = [](ovak::VDB8ZTableProxy* inTable, short inField) {
        return int(ovak::VDB8ZTableProxy::GetFieldKind(inTable, inField, nullptr, false));
    };
    ASSERT_EQ((std::vector<int>{kind(sheet, 1), kind(sheet, 2), kind(sheet, 3), kind(other, 1)}),
              (std::vector<int>{3, 0, 8, 9}));
    // The type is a field kind. Form table 1 has no kind 9, so the search goes on to table 2. From
    // table 2 an integer, kind 8, is not fetched from table 1, which comes before it; the near
    // kind 9 of the form's own table is taken, written as table 0. For a boolean nothing is near,
    // so Title is taken, as Photo is a picture.
    struct Case {
        const char* label;
        int formTable, type;
        int table, field;
    } cases[] = {
        {"any type: the first field but the picture", 1, 5, 1, 2},
        {"a long integer: from the table after the form's", 1, 9, 2, 1},
        {"an integer for a long integer form: a number of the form's own", 2, 8, 0, 1},
        {"a text in a project form: the alphanumeric field", 0, 2, 1, 2},
        {"no field near a boolean: the first one that may be shown", 1, 6, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FieldObject field;
        field.SetDfltFileField(
            fDatabase, c.formTable > 0 ? ovak::GetCritHandle(fDatabase, int16_t(c.formTable)) : nullptr, c.type);
        EXPECT_EQ(field.fTableNumber, c.table);
        EXPECT_EQ(field.fFieldNumber, c.field);
    }

    VIFFLayoutContent doc;
    doc.SetDatabase(fDatabase);
    // Through the document, the form's own table is stored by its number 2, while the direct call
    // above gave 0 for the form's own table.
    doc.SetFormTable(2);
    auto* made = dynamic_cast<FieldObject*>(doc.CreateNewObject(12, Point{10, 10}, true, true));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->fTableNumber, 2);
    EXPECT_EQ(made->fFieldNumber, 1);
    // The kind is looked up in the structure from the table and field just set, so 9 also shows
    // that both point to "Code".
    EXPECT_EQ(made->GetDataType(), 9) << "the field's kind comes from its table";
}
