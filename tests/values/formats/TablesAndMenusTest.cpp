// The table helpers beside the formula helpers: root tables of subtables,
// field tokens of subtable fields found through the subtable path search
// (and read back by the structure), and the menu of language commands.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "language/definition/VLegacyLanguage.h"
#include "platform/gui/VMenu.h"
#include "Sources/CoreRuntime/detail/FormulaHelpers8Z.h"
#include "tests/values/support/SharedLanguage.h"
#include "tests/values/support/SubtableBase.h"

using ovak::VDB8ZTableProxy;

namespace {

struct TokenFields {
    int16_t fField, fTable, fDepth;
    std::vector<int16_t> fPath;
};

TokenFields Read(const champoper& inToken)
{
    TokenFields t{};
    std::memcpy(&t.fField, inToken.payload, 2);
    std::memcpy(&t.fTable, inToken.payload + 2, 2);
    std::memcpy(&t.fDepth, inToken.payload + 4, 2);
    for (int i = 0; i < t.fDepth && i < 5; ++i) {
        int16_t e;
        std::memcpy(&e, inToken.payload + 6 + 2 * i, 2);
        t.fPath.push_back(e);
    }
    return t;
}

}  // namespace

class SubtableTokens : public values_test::SubtableBase {};

TEST_F(SubtableTokens, RootTablesAndFieldTokensThroughSubtables)
{
    VDB8ZTableProxy* clients = ovak::GetCritHandle(1);
    VDB8ZTableProxy* invoices = ovak::GetCritHandle(2);
    ASSERT_NE(invoices, nullptr);
    VDB8ZTableProxy* lines = invoices->GetSubTable(2);
    ASSERT_NE(lines, nullptr);

    EXPECT_EQ(wFindRootTable(clients), clients);
    EXPECT_EQ(wFindRootTable(lines), invoices);
    EXPECT_EQ(wFindRootTable(nullptr), nullptr);

    champoper token;
    ASSERT_TRUE(GetCyFromField(clients, 2, token));
    TokenFields t = Read(token);
    EXPECT_EQ(token.kind, xcritere);
    EXPECT_EQ(t.fTable, 1);
    EXPECT_EQ(t.fField, 2);
    EXPECT_EQ(t.fDepth, 0);

    // A field of a subtable: the root table, the subtable field, and the
    // field itself as the last path entry; the structure reads it back.
    ASSERT_TRUE(GetCyFromField(lines, 2, token));
    t = Read(token);
    EXPECT_EQ(t.fTable, 2);
    EXPECT_EQ(t.fField, 2);
    EXPECT_EQ(t.fPath, (std::vector<int16_t>{2}));
    VDB8ZTableProxy* table = nullptr;
    short field = 0;
    ASSERT_TRUE(ovak::GetCritHandle(token, nullptr, &table, &field));
    EXPECT_EQ(table, lines);
    EXPECT_EQ(field, 2);

    // No path from Clients to Lines: false and the token as it came.
    champoper start{};
    start.kind = xcritere;
    const int16_t one = 1, qty = 2;
    std::memcpy(start.payload, &qty, 2);
    std::memcpy(start.payload + 2, &one, 2);
    champoper probe = start;
    EXPECT_FALSE(xtrycy(clients, probe, lines));
    EXPECT_EQ(std::memcmp(&probe, &start, sizeof probe), 0);
    EXPECT_FALSE(GetCyFromField(nullptr, 1, token));
}

TEST(CommandMenu, OneSubmenuPerThemeWithTheCommandNumbersAsValues)
{
    values_test::InitSharedLanguage();
    const ovak::VLegacyLanguage* language = ovak::VLegacyLanguage::GetCurrent();
    ASSERT_NE(language, nullptr);
    ASSERT_GT(language->GetThemaCount(), 0);
    const ovak::OsType id = ovak::FourCC("cmdI");
    ovak::VRefPtr<ovak::VMenu> menu(CreateCommandMenu(id), false);
    ASSERT_EQ(menu->GetCount(), size_t(language->GetThemaCount()));
    for (int n = 1; n <= language->GetThemaCount(); ++n) {
        ovak::VString theme;
        language->GetNthThemaName(n, theme);
        ovak::VMenuItem* item = menu->GetItem(size_t(n - 1));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetTitle().ToStdString(), theme.ToStdString());
        ovak::VMenu* sub = item->GetSubMenu();
        ASSERT_NE(sub, nullptr);
        std::vector<int> commands;
        language->GetNthThemaCommands(n, commands);
        ASSERT_EQ(sub->GetCount(), commands.size()) << theme.ToStdString();
        for (size_t i = 0; i < commands.size(); ++i) {
            ovak::VString name;
            language->GetCommandName(commands[i], name);
            EXPECT_EQ(sub->GetItem(i)->GetTitle().ToStdString(), name.ToStdString());
            EXPECT_EQ(sub->GetItem(i)->GetCommand(), id);
            EXPECT_EQ(sub->GetItem(i)->GetValue(), commands[i]);
        }
    }
}
