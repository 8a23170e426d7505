// Displays linked to lists: attaching and moving a link (kinds 7 then 6),
// the list's own changes told to its links, a link that leaves during a
// round skipped, and the count a link keeps on its list.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "values/VTree.h"

using namespace ovak;

namespace {

// Writes "kind@list" for each change it is told of.
class Heard : public IDisplayLink {
public:
    void DoSourceModified(VTree* inList, const void* inItem, TreeModificationKind inKind, bool inFlag) override
    {
        (void)inItem;
        (void)inFlag;
        fHeard.push_back(std::to_string(int(inKind)) + "@" + (inList == nullptr ? "none" : Name(inList)));
        if (fOnHeard)
            fOnHeard();
    }
    std::string Name(const VTree* inList) const { return inList == fA ? "A" : inList == fB ? "B" : "?"; }
    std::vector<std::string> fHeard;
    const VTree* fA = nullptr;
    const VTree* fB = nullptr;
    std::function<void()> fOnHeard;
};

}   // namespace

TEST(DisplayLink, AttachingAndMovingTellTheLink)
{
    VRefPtr<VTree> a = AdoptRef(new VTree());
    VRefPtr<VTree> b = AdoptRef(new VTree());
    Heard link;
    link.fA = a.Get();
    link.fB = b.Get();
    EXPECT_EQ(link.GetTreeSource(), nullptr);
    link.SetTreeSource(a.Get());
    EXPECT_EQ(a->GetRefCount(), 2);   // the link's count
    EXPECT_EQ(a->GetDisplayLinkCount(), 1u);
    EXPECT_EQ(a->GetDisplayLinkNth(1), &link);
    EXPECT_EQ(a->GetDisplayLinkNth(0), nullptr);
    EXPECT_EQ(a->GetDisplayLinkNth(2), nullptr);
    link.SetTreeSource(a.Get());   // the same list: nothing told
    EXPECT_EQ(link.fHeard, (std::vector<std::string>{"6@A"}));
    // Attached from the other list's side: 7 with the old one, 6 with the new.
    link.fHeard.clear();
    b->AddDisplayLink(&link);
    EXPECT_EQ(link.fHeard, (std::vector<std::string>{"7@A", "6@B"}));
    EXPECT_EQ(a->GetDisplayLinkCount(), 0u);
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(b->GetDisplayLinkCount(), 1u);
    link.fHeard.clear();
    link.SetTreeSource(nullptr);
    EXPECT_EQ(link.fHeard, (std::vector<std::string>{"7@B", "6@none"}));
    EXPECT_EQ(b->GetDisplayLinkCount(), 0u);
    EXPECT_EQ(b->GetRefCount(), 1);
}

TEST(DisplayLink, TheListTellsItsLinksOfItsChanges)
{
    auto* list = new VTree();
    {
        Heard first, second;
        first.fA = second.fA = list;
        first.SetTreeSource(list);
        second.SetTreeSource(list);
        list->Release();   // the links hold it now
        first.fHeard.clear();
        second.fHeard.clear();
        (void)list->NewChild(VString("b"), 0, nullptr);
        (void)list->NewChild(VString("a"), 0, nullptr);
        list->SortFirstLevelChildren(true);
        list->MakeEmpty();
        EXPECT_EQ(first.fHeard, (std::vector<std::string>{"0@A", "1@A", "0@A", "1@A", "5@A", "8@A", "9@A"}));
        EXPECT_EQ(second.fHeard, first.fHeard);
        // A link that leaves while the list tells its links is skipped.
        first.fOnHeard = [&] { second.SetTreeSource(nullptr); };
        first.fHeard.clear();
        second.fHeard.clear();
        (void)list->NewChild(VString("c"), 0, nullptr);
        EXPECT_EQ(first.fHeard, (std::vector<std::string>{"0@A", "1@A"}));
        EXPECT_EQ(second.fHeard, (std::vector<std::string>{"7@A", "6@none"}));
        EXPECT_EQ(list->GetDisplayLinkCount(), 1u);
    }
    // The last link gone, the list went with its count: nothing dangles.
}

namespace {

// A display as the list's lookups see it.
class Named : public IDisplayLink {
public:
    Named(DisplayLinkKind inKind, const char* inName, VFormContext* inContext, const char* inVariable = nullptr)
        : fKind(inKind), fName(inName), fContext(inContext), fVariable(inVariable)
    {}
    DisplayLinkKind GetDisplayLinkKind() const override { return fKind; }
    VString GetDisplayLinkObjectName() const override { return VString(fName); }
    VFormContext* GetDisplayLinkFormContext() const override { return fContext; }
    bool GetDisplayLinkVariableName(VString& outName) const override
    {
        if (fVariable == nullptr)
            return false;
        outName = VString(fVariable);
        return true;
    }

private:
    DisplayLinkKind fKind;
    const char* fName;
    VFormContext* fContext;
    const char* fVariable;
};

}   // namespace

// Two forms (told apart by their contexts' addresses alone) show one list:
// a lookup answers the first display of the name in the form asked, in any
// form without one; by variable only views answer.
TEST(DisplayLink, LinksAreFoundByObjectAndByVariableName)
{
    VFormContext* formA = reinterpret_cast<VFormContext*>(uintptr_t(0x1000));
    VFormContext* formB = reinterpret_cast<VFormContext*>(uintptr_t(0x2000));
    VRefPtr<VTree> list = AdoptRef(new VTree());
    Named other(kDisplayLink_Other, "tree", formA, "vTree");
    Named viewB(kDisplayLink_TreeView, "Tree", formB, "vTree");
    Named viewA(kDisplayLink_TreeView, "tree", formA, "vOther");
    Named popUp(kDisplayLink_PopUpMenu, "choice", formA, "vTree");
    Named tab(kDisplayLink_TabControl, "tabs", formB);
    for (Named* link : {&other, &viewB, &viewA, &popUp, &tab})
        link->SetTreeSource(list.Get());
    ASSERT_EQ(list->GetDisplayLinkCount(), 5u);

    struct Case {
        const char* fName;
        VFormContext* fContext;
        bool fByVariable;
        IDisplayLink* fExpected;
    } cases[] = {
        {"TREE", nullptr, false, &viewB},   // the first view of the name, names compared without case
        {"tree", formA, false, &viewA},     // a display of another kind is passed over
        {"tree", formB, false, &viewB},
        {"choice", formA, false, &popUp},
        {"choice", formB, false, nullptr},
        {"tabs", nullptr, false, &tab},
        {"nothing", nullptr, false, nullptr},
        {"vTree", nullptr, true, &viewB},   // the pop-up menu's variable does not count
        {"vtree", formA, true, nullptr},
        {"vOther", formA, true, &viewA},
        {"tree", nullptr, true, nullptr},
    };
    for (const Case& c : cases) {
        const VString name(c.fName);
        IDisplayLink* found = c.fByVariable ? list->GetDisplayLinkByVariableName(name, c.fContext)
                                            : list->GetDisplayLinkByObjectName(name, c.fContext);
        EXPECT_EQ(found, c.fExpected) << c.fName << (c.fByVariable ? " by variable" : "");
    }
    // A display that leaves is no longer found.
    viewB.SetTreeSource(nullptr);
    EXPECT_EQ(list->GetDisplayLinkByObjectName(VString("tree"), nullptr), &viewA);
    EXPECT_EQ(list->GetDisplayLinkByVariableName(VString("vTree"), nullptr), nullptr);
}
