// The walk over the object chains of binary forms: pre-order from the start
// object onwards, into groups as asked, selected objects only on demand
// (the members of an unselected group still count), and a stack of pending
// siblings that grows with the nesting, where the walk of JSON forms stops
// entering at 63.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/objects/VIFFLayoutObjects.h"

namespace {

LayoutObject* IterNamed(LayoutObject* inObject, const char* inName)
{
    inObject->SetName(ovak::VString(inName));
    return inObject;
}

void IterLink(const std::vector<LayoutObject*>& inChain)
{
    for (size_t i = 1; i < inChain.size(); ++i) {
        inChain[i - 1]->SetNextObject(inChain[i]);
        inChain[i]->SetPreviousObject(inChain[i - 1]);
    }
}

std::string IterWalk(LayoutObjectIterator& ioIterator)
{
    std::string out;
    for (LayoutObject* o = ioIterator.GetCurrent(); o != nullptr; o = ioIterator.Advance())
        out += (out.empty() ? "" : " ") + o->GetName().ToStdString();
    return out;
}

// a, g1 (b, g2 (c), d), e
struct IterForm {
    LayoutObject* a = IterNamed(new RectObject(), "a");
    GroupObject* g1 = static_cast<GroupObject*>(IterNamed(new GroupObject(), "g1"));
    LayoutObject* b = IterNamed(new OvalObject(), "b");
    GroupObject* g2 = static_cast<GroupObject*>(IterNamed(new GroupObject(), "g2"));
    LayoutObject* c = IterNamed(new LineObject(), "c");
    LayoutObject* d = IterNamed(new TextObject(), "d");
    LayoutObject* e = IterNamed(new RectObject(), "e");

    IterForm()
    {
        g2->SetFirst(c);
        IterLink({b, g2, d});
        g1->SetFirst(b);
        IterLink({a, g1, e});
    }
    ~IterForm()
    {
        for (LayoutObject* o = a; o != nullptr;) {
            LayoutObject* next = o->GetNextObject();
            delete o;
            o = next;
        }
    }
};

TEST(LayoutObjectIterator, WalksChainsInPreOrderAsAsked)
{
    IterForm form;
    EXPECT_EQ(form.c->GetParent(), form.g2);
    EXPECT_EQ(form.g1->GetLast(), form.d);
    form.b->SelectObject();
    form.e->SelectObject();
    form.g2->SelectObject();
    struct Case {
        LayoutObject* start;
        bool selectedOnly, intoGroups;
        const char* walk;
    };
    const Case cases[] = {
        {form.a, false, true, "a g1 b g2 c d e"},
        {form.a, false, false, "a g1 e"},
        // Selected only: the unselected start is skipped and the members
        // of the unselected group still walked.
        {form.a, true, true, "b g2 e"},
        {form.a, true, false, "e"},
        // From a member: its following siblings, then the chain it is in
        // ends (the walk does not climb out of a group).
        {form.b, false, true, "b g2 c d"},
        {nullptr, false, true, ""},
    };
    for (const Case& c : cases) {
        LayoutObjectIterator it(c.start, c.selectedOnly, c.intoGroups, false);
        EXPECT_EQ(IterWalk(it), c.walk) << (c.start != nullptr ? c.start->GetName().ToStdString() : "null");
    }
    LayoutObjectIterator it(form.a, false, true, false);
    it.Advance();
    it.Reset(form.g2);
    EXPECT_EQ(IterWalk(it), "g2 c d");
}

TEST(LayoutObjectIterator, TheStackGrowsWithTheNestingWhereJsonFormsStopAt63)
{
    // 70 groups, each holding the next group then a rectangle, so that
    // every descent leaves a sibling pending; one object after the
    // outermost.
    std::vector<GroupObject*> groups;
    for (int i = 0; i < 70; ++i)
        groups.push_back(static_cast<GroupObject*>(IterNamed(new GroupObject(), ("G" + std::to_string(i)).c_str())));
    for (int i = 69; i >= 0; --i) {
        LayoutObject* rect = IterNamed(new RectObject(), ("R" + std::to_string(i)).c_str());
        if (i == 69) {
            groups[size_t(i)]->SetFirst(rect);
            continue;
        }
        IterLink({groups[size_t(i) + 1], rect});
        groups[size_t(i)]->SetFirst(groups[size_t(i) + 1]);
    }
    LayoutObject* last = IterNamed(new RectObject(), "Last");
    IterLink({groups[0], last});

    LayoutObjectIterator binary(groups[0], false, true, false);
    const std::string all = IterWalk(binary);
    EXPECT_NE(all.find("G68 G69 R69 R68 R67"), std::string::npos) << all;
    EXPECT_EQ(all.substr(all.size() - 10), "R1 R0 Last") << all;

    // The walk of JSON forms enters 63 groups and walks past the 64th.
    ovak::VJsonLayoutObjectIterator json(groups[0], false, true, false);
    const std::string capped = IterWalk(json);
    EXPECT_NE(capped.find("G62 G63 R62 R61"), std::string::npos) << capped;
    EXPECT_EQ(capped.find("G64"), std::string::npos) << capped;
    EXPECT_EQ(capped.find("R63"), std::string::npos) << capped;
    EXPECT_EQ(capped.substr(capped.size() - 10), "R1 R0 Last") << capped;

    delete groups[0];
    delete last;
}

}   // namespace
