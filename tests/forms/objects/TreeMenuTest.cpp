// Menus built from hierarchical lists: items numbered in pre-order as the
// list lookups count them, a sub-menu for each sub-list down to the depth
// asked for, item styles, and lists deeper than any stack.
#include <gtest/gtest.h>

#include <string>

#include "forms/objects/framed/VTreeTools.h"
#include "platform/core/VJSONImporter.h"
#include "platform/graphics/VScriptedAnswers.h"
#include "platform/gui/VMenu.h"

using namespace ovak;

namespace {

VRefPtr<VTree> ListOf(const char* inJSON)
{
    VJSONValue value;
    EXPECT_EQ(VJSONImporter::ParseString(VString(inJSON), value), VE_OK);
    VRefPtr<VTree> list = AdoptRef(new VTree());
    EXPECT_TRUE(list->LoadFromJSON(value));
    return list;
}

// The menu as text: "title#id" for each item, sub-menus in brackets.
std::string Shape(const VMenu& inMenu)
{
    std::string text;
    for (size_t i = 0; i < inMenu.GetCount(); ++i) {
        const VMenuItem* item = const_cast<VMenu&>(inMenu).GetItem(i);
        text += item->GetTitle().ToStdString() + "#" + item->GetCommandID().ToStdString();
        if (item->GetSubMenu() != nullptr)
            text += "[" + Shape(*item->GetSubMenu()) + "]";
        text += ";";
    }
    return text;
}

struct Delegate : IMenuDelegate {
    bool DoMenuItemSelected(int32_t, VMenuItem* inItem) override
    {
        fChosen = inItem != nullptr ? inItem->GetCommandID().ToStdString() : "";
        return true;
    }
    std::string fChosen;
};

const char* kList = R"([{"value":"Fruit","children":["Apple",{"value":"Citrus","children":["Lime","Lemon"]}]},
                        "Bread","Cheese"])";

TEST(TreeMenus, ItemsAreNumberedInPreOrderDownToTheDepthAsked)
{
    VRefPtr<VTree> list = ListOf(kList);
    struct Case {
        int32_t fDepth;
        const char* fShape;
    };
    const Case cases[] = {
        {-1, "Fruit#c1[Apple#c2;Citrus#c3[Lime#c4;Lemon#c5;];];Bread#c6;Cheese#c7;"},
        // Deeper items are not shown but keep their numbers.
        {2, "Fruit#c1[Apple#c2;Citrus#c3;];Bread#c6;Cheese#c7;"},
        {1, "Fruit#c1;Bread#c6;Cheese#c7;"},
    };
    for (const Case& c : cases) {
        VRefPtr<VMenu> menu =
            AdoptRef(VTreeTools::CreateVMenuFromVTree(list.Get(), VString(), 0, VString("c"), nullptr, c.fDepth));
        EXPECT_EQ(Shape(*menu), c.fShape) << c.fDepth;
    }
    // The numbers are the positions the list lookups give.
    EXPECT_EQ(VTreeTools::ND_GetItemByPosition(list.Get(), 5, false)->GetText().ToStdString(), "Lemon");
    EXPECT_EQ(VTreeTools::ND_GetItemByPosition(list.Get(), 6, false)->GetText().ToStdString(), "Bread");
}

TEST(TreeMenus, AChoiceInASubMenuReachesTheDelegateWithItsNumberAndStyle)
{
    VRefPtr<VTree> list = ListOf(kList);
    list->GetChildAt(1)->SetFontStyle(1);   // "Bread" in bold
    Delegate delegate;
    VRefPtr<VMenu> menu =
        AdoptRef(VTreeTools::CreateVMenuFromVTree(list.Get(), VString("DejaVu Sans"), 13, VString(), &delegate, -1));
    EXPECT_EQ(menu->GetItem(1)->GetFontStyle(), 1);
    EXPECT_EQ(menu->GetItem(0)->GetFontStyle(), 0);
    EXPECT_EQ(menu->GetItem(0)->GetSubMenu()->GetFontName().ToStdString(), "DejaVu Sans");
    VScriptedAnswers::Get().Reset();
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemAt(0));   // "Fruit"
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemAt(1));   // "Citrus"
    VScriptedAnswers::Get().Push(VScriptedAnswer::MenuItemAt(0));   // "Lime"
    VMenuItem* chosen = menu->TrackPopUp(VPoint{});
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(delegate.fChosen, "4");
    VScriptedAnswers::Get().Reset();
}

TEST(TreeMenus, ADeepListIsBuiltWhole)
{
    // 5,000 levels (the walk keeps no stack frame a level): each sub-list
    // holds one item and the next level.
    VRefPtr<VTree> root = AdoptRef(new VTree());
    VTree* level = root.Get();
    constexpr int kDepth = 5000;
    for (int i = 0; i < kDepth; ++i) {
        VTreeItem* item = level->NewChild(VString("x"), i, nullptr);
        if (i + 1 < kDepth) {
            VRefPtr<VTree> next = AdoptRef(new VTree());
            item->SetChildren(next.Get());
            level = next.Get();
        }
    }
    VRefPtr<VMenu> menu = AdoptRef(VTreeTools::CreateVMenuFromVTree(root.Get(), VString(), 0, VString(), nullptr, -1));
    const VMenu* deepest = menu.Get();
    int depth = 1;
    while (const_cast<VMenu*>(deepest)->GetItem(0)->GetSubMenu() != nullptr) {
        deepest = const_cast<VMenu*>(deepest)->GetItem(0)->GetSubMenu();
        ++depth;
    }
    EXPECT_EQ(depth, kDepth);
    EXPECT_EQ(const_cast<VMenu*>(deepest)->GetItem(0)->GetCommandID().ToStdString(), std::to_string(kDepth));
    menu = nullptr;
    root->MakeEmpty();   // frees the levels one after another
}

}   // namespace
