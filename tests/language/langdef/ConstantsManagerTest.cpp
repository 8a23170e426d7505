// Constant lists and the manager that chains them: value parsing of the
// constant files (type letters, the colon rules, the XML value parser),
// ids of numbered and named groups, tokens both ways, first-list-wins
// lookups, unknown tokens rendered, and the begins-with search.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "language/definition/V8ZConstantsManager.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VValues.h"
#include "platform/core/VRefPtr.h"

using namespace ovak;

namespace {

struct Unit {
    const char* fTarget;   // null: no target attribute
    const char* fValue;    // null: none
    const char* fValueName = nullptr;
};

VRefPtr<VValueBag> MakeGroup(const char* inGroupID, const char* inGroupNameKey, const std::vector<Unit>& inUnits)
{
    VRefPtr<VValueBag> bag = AdoptRef(new VValueBag);
    if (inGroupID != nullptr)
        (void)bag->SetString(VValueBag::StKey("z8:groupID"), VString(inGroupID));
    if (inGroupNameKey != nullptr)
        (void)bag->SetString(VValueBag::StKey("z8:groupName"), VString(inGroupNameKey));
    for (const Unit& u : inUnits) {
        VRefPtr<VValueBag> unit = AdoptRef(new VValueBag);
        if (u.fTarget != nullptr)
            (void)unit->SetString(VValueBag::StKey("target"), VString(u.fTarget));
        if (u.fValue != nullptr)
            (void)unit->SetString(VValueBag::StKey("z8:value"), VString(u.fValue));
        if (u.fValueName != nullptr)
            (void)unit->SetString(VValueBag::StKey("z8:valueName"), VString(u.fValueName));
        EXPECT_TRUE(bag->AddElement(VValueBag::StKey("trans-unit"), unit.Get()));
    }
    return bag;
}

// Knows one key: "known.key" -> "Localized".
bool Localize(const void*, const VString& inKey, VString& outText)
{
    if (!inKey.EqualToStringRaw(VString("known.key")))
        return false;
    outText = VString("Localized");
    return true;
}

VRefPtr<V8ZConstantList> ListOf(const std::vector<VRefPtr<VValueBag>>& inGroups)
{
    VRefPtr<V8ZConstantList> list = AdoptRef(new V8ZConstantList);
    for (const auto& g : inGroups)
        list->_LoadFromBag(&Localize, nullptr, *g);
    return list;
}

std::string Text(const VValueSingle* inValue)
{
    if (inValue == nullptr)
        return "<none>";
    VString s;
    inValue->GetString(s);
    return s.ToStdString();
}

}  // namespace

TEST(ConstantValues, TypeLettersColonsAndTheXMLParser)
{
    struct Case {
        const char* fText;
        bool fFromResource;
        ValueKind fKind;   // VK_EMPTY: no constant
        const char* fValue;
    } cases[] = {
        {"9:L", true, VK_LONG, "9"},            // resource: number before the last colon
        {"15", true, VK_LONG, "15"},            // resource without a letter: a longint
        {"3,5:R", false, VK_REAL, "3.5"},       // comma becomes the decimal point
        {"2.25:r", true, VK_REAL, "2.25"},
        {"abc:X", false, VK_EMPTY, nullptr},    // unknown letter: dropped
        {"12:30 PM", false, VK_STRING, "12:30 PM"},   // colon not next-to-last: whole text
        {"hello:S", false, VK_STRING, "hello"},
        {"7:i", false, VK_LONG, "7"},
        {"42", false, VK_LONG, "42"},           // XML value parser
        {"-1.5", false, VK_REAL, "-1.5"},
        {"true", false, VK_BOOLEAN, "1"},
        {"6000000000", false, VK_LONG8, "6000000000"},
        {"some text", false, VK_STRING, "some text"},
        {"", false, VK_EMPTY, nullptr},
    };
    for (const Case& c : cases) {
        V8ZConstantList list;
        V8ZConstantGroup* group = new V8ZConstantGroup;
        const bool added = list._AddOneConstant(*group, 20, 1, VString("C"), VString(c.fText), c.fFromResource);
        list._AddGroup(group, VString("G"), 20);
        const V8ZConstant* constant = list.GetByName(VString("C"));
        if (c.fKind == VK_EMPTY) {
            EXPECT_FALSE(added) << c.fText;
            EXPECT_EQ(constant, nullptr) << c.fText;
            continue;
        }
        ASSERT_NE(constant, nullptr) << c.fText;
        EXPECT_EQ(constant->GetValue()->GetValueKind(), c.fKind) << c.fText;
        if (c.fKind == VK_REAL)
            EXPECT_DOUBLE_EQ(constant->GetValue()->GetReal(), std::stod(c.fValue)) << c.fText;
        else if (c.fKind == VK_STRING)
            EXPECT_EQ(Text(constant->GetValue()), c.fValue) << c.fText;
        else
            EXPECT_EQ(std::to_string(constant->GetValue()->GetLong8()), c.fValue) << c.fText;
    }
}

TEST(ConstantLists, ResourceStringsKeepTheirNumbers)
{
    V8ZConstantList list;
    list._LoadFromResourceStrings(7, VString("Legacy"), {VString("Nine:9:L"), VString("no colon"),
                                                         VString(":3"), VString("Fifteen:15")});
    const V8ZConstant* nine = list.GetByName(VString("Nine"));
    const V8ZConstant* fifteen = list.GetByName(VString("Fifteen"));
    ASSERT_NE(nine, nullptr);
    ASSERT_NE(fifteen, nullptr);
    EXPECT_EQ(nine->GetValue()->GetLong(), 9);
    EXPECT_EQ(fifteen->GetValue()->GetLong(), 15);
    EXPECT_EQ(nine->GetIndex(), 1);
    EXPECT_EQ(fifteen->GetIndex(), 4);   // the skipped strings keep their numbers
    EXPECT_EQ(fifteen->GetID(), uint32_t(7 * 65536 + 4));
    ASSERT_NE(list.GetFirstGroupContentsByResourceID(7), nullptr);
    EXPECT_EQ(list.GetFirstGroupContentsByResourceID(7)->size(), 2u);
    EXPECT_NE(list.GetGroupContents(VString("Legacy")), nullptr);
}

TEST(ConstantLists, NamedGroupsCountIdsAndStoreNames)
{
    VRefPtr<V8ZConstantList> list = ListOf({MakeGroup(nullptr, nullptr,
                                                      {{"My group", nullptr},   // title unit
                                                       {"First", "1"},
                                                       {"", nullptr},           // empty target: index moves
                                                       {"Second", "2"},
                                                       {"First", "99"},         // duplicate name: first kept
                                                       {"Third", nullptr, "known.key"},
                                                       {"Fourth", nullptr, "missing.key"}})});
    const V8ZConstant* first = list->GetByName(VString("first"));   // names ignore case
    const V8ZConstant* second = list->GetByName(VString("Second"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetGroup(), 15000);
    EXPECT_EQ(first->GetID(), 1u);
    EXPECT_EQ(second->GetID(), 2u);
    EXPECT_EQ(first->GetIndex(), 1);
    EXPECT_EQ(second->GetIndex(), 3);
    EXPECT_EQ(first->GetValue()->GetLong(), 1);
    EXPECT_EQ(Text(list->GetByName(VString("Third"))->GetValue()), "Localized");
    EXPECT_EQ(Text(list->GetByName(VString("Fourth"))->GetValue()), "!! resname 'missing.key' unfound !!");
    std::vector<VString> groups;
    list->GetGroupNames(groups);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].ToStdString(), "My group");

    // A named constant's token carries its name.
    champoper token;
    ASSERT_TRUE(list->BuildTokenFromName(VString("Second"), token));
    EXPECT_EQ(token.kind, xconstant);
    VString name;
    TokenStringToVString(token.payload, name);
    EXPECT_EQ(name.ToStdString(), "Second");
    EXPECT_EQ(list->_GetFromToken(token), second);
}

TEST(ConstantLists, GroupNamesFromKeysAndMarkers)
{
    VRefPtr<V8ZConstantList> list = ListOf({MakeGroup("12", "known.key", {{"A", "1:L"}}),
                                            MakeGroup("13", "missing.key", {{"B", "2:L"}}),
                                            MakeGroup("14", nullptr, {{"C", "3:L"}}),
                                            MakeGroup("15", nullptr, {})});   // no units: no group
    std::vector<VString> groups;
    list->GetGroupNames(groups);
    std::vector<std::string> names;
    for (const auto& g : groups)
        names.push_back(g.ToStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"!! resname 'missing.key' not found !!", "!! undefined group name",
                                               "Localized"}));
    EXPECT_EQ(list->GetFirstGroupContentsByResourceID(15), nullptr);
}

TEST(ConstantsManager, FirstListWinsAndTokensGoBothWays)
{
    VRefPtr<V8ZConstantList> first = ListOf({MakeGroup("12", nullptr, {{"Kinds", nullptr},
                                                                      {"Shared name", "1:L"},
                                                                      {"", nullptr},
                                                                      {"Third of twelve", "30:L"}})});
    VRefPtr<V8ZConstantList> second = ListOf({MakeGroup(nullptr, nullptr, {{"Shared name", "2:L"},
                                                                           {"Only second", "hello:S"}})});
    V8ZConstantsManager manager;
    manager.Register(first.Get());
    manager.Register(second.Get());
    manager.Register(first.Get());   // already there: once
    manager.Register(nullptr);
    EXPECT_EQ(manager.GetListCount(), 2u);

    EXPECT_EQ(manager.GetValue(VString("Shared name"))->GetLong(), 1);
    EXPECT_EQ(Text(manager.GetValue(VString("Only second"))), "hello");
    EXPECT_EQ(manager.GetValue(VString("Nobody")), nullptr);

    // A numbered constant: its token holds group and index; value and name
    // come back from the token.
    champoper token;
    ASSERT_TRUE(manager.BuildTokenFromName(VString("third of twelve"), &token));
    EXPECT_EQ(token.payload[0], 5);
    EXPECT_EQ(token.payload[1], 2);
    champvar_template<256> cell;
    ASSERT_TRUE(manager.GetValue(token, cell));
    EXPECT_EQ(cell.fKind, CV_Long);
    EXPECT_EQ(cv_Get<int32_t>(cell, kCVOffPayload), 30);
    VString name;
    EXPECT_TRUE(manager.GetName(token, name));
    EXPECT_EQ(name.ToStdString(), "Third of twelve");
    EXPECT_TRUE(manager.GetName(12, 3, name));
    EXPECT_EQ(name.ToStdString(), "Third of twelve");

    // Unknown tokens: a numbered one renders as a marked reference, a named
    // one as its own text; the value is undefined.
    EXPECT_FALSE(manager.GetName(12, 9, name));
    EXPECT_EQ(name.ToU16String(), u"\u2018k12;9\u2018");
    champoper unknown;
    std::memset(&unknown, 0, sizeof unknown);
    unknown.kind = xconstant;
    ASSERT_TRUE(VStringToTokenString(VString("Gone constant"), unknown.payload, 256));
    EXPECT_FALSE(manager.GetName(unknown, name));
    EXPECT_EQ(name.ToStdString(), "Gone constant");
    EXPECT_FALSE(manager.GetValue(unknown, cell));
    EXPECT_EQ(cell.fKind, CV_Undefined);
    EXPECT_FALSE(manager.BuildTokenFromName(VString("Gone constant"), &unknown));

    VString byValue;
    EXPECT_TRUE(manager.GetNameFromValue(12, 30, byValue));
    EXPECT_EQ(byValue.ToStdString(), "Third of twelve");
    EXPECT_FALSE(manager.GetNameFromValue(12, 31, byValue));

    V8ZConstantsManager copy;
    copy.RegisterAll(manager);
    EXPECT_EQ(copy.GetListCount(), 2u);
    int count = 0;
    EXPECT_TRUE(copy.Enumerate([](void* inCount, const V8ZConstant&) { return ++*static_cast<int*>(inCount) > 0; },
                               &count));
    EXPECT_EQ(count, 4);
    EXPECT_FALSE(copy.Enumerate([](void*, const V8ZConstant&) { return false; }, nullptr));
}

TEST(ConstantsManager, BeginsWithStopsAfterAListWithEnoughNames)
{
    VRefPtr<V8ZConstantList> first =
        ListOf({MakeGroup(nullptr, nullptr, {{"Alpha one", "1"}, {"Alpha two", "2"}, {"alpha three", "3"}})});
    VRefPtr<V8ZConstantList> second = ListOf({MakeGroup(nullptr, nullptr, {{"Alpha four", "4"}, {"Beta", "5"}})});
    V8ZConstantsManager manager;
    manager.Register(first.Get());
    manager.Register(second.Get());
    std::vector<VString> names;
    manager.FindBeginsWith(VString("alpha"), names, false);
    EXPECT_EQ(names.size(), 3u);
    names.clear();
    manager.FindBeginsWith(VString("alpha"), names, true);
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0].ToStdString(), "Alpha one");   // name order within a list
    EXPECT_EQ(names[1].ToStdString(), "alpha three");
    EXPECT_EQ(names[3].ToStdString(), "Alpha four");
}
