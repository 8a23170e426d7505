// Every command of the list box, menu, hierarchical list and styled text
// vocabularies has a handler once the form commands and the hierarchical
// list commands are installed: none of them answers as a command without
// implementation.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "forms/actions/VTreeCommands.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "language/definition/VCommandRegistration.h"

using namespace ovak;

namespace {

bool StartsWith(const char* inName, const char* inPrefix) { return std::string(inName).rfind(inPrefix, 0) == 0; }

// The list box commands by number (their handler names follow no pattern).
const std::set<int32_t> kListBoxCommands = {829,  830,  831,  832,  833,  834,  835,  836,  837,  841,  842,  844,
                                            912,  913,  914,  915,  916,  917,  970,  971,  1013, 1014, 1098, 1099,
                                            1100, 1101, 1110, 1117, 1140, 1143, 1144, 1145, 1146, 1150, 1151, 1152,
                                            1153, 1154, 1199, 1200, 1202, 1203, 1268, 1269, 1270, 1271, 1273, 1274,
                                            1278, 1279, 1302, 1330, 1408, 1409, 1440, 1501, 1502, 1658};

}   // namespace

TEST(CommandVocabularies, EveryListBoxMenuListAndStyledTextCommandHasAHandler)
{
    InstallFormRuntimeCommands();
    VTreeCommands::InstallLanguageCommands();
    std::vector<std::string> missing;
    size_t checked = 0;
    for (const VCommandRow& row : GetCoreCommandRows()) {
        const bool vocabulary = StartsWith(row.fHandlerName, "cmd_menu_") ||
                                StartsWith(row.fHandlerName, "cmd_tree_") || StartsWith(row.fHandlerName, "do_ST");
        for (int32_t number = row.fFirst; number <= row.fLast; ++number) {
            if (!vocabulary && kListBoxCommands.count(number) == 0)
                continue;
            ++checked;
            if (row.fHandler == nullptr && FindAddedCommandHandler(number) == nullptr)
                missing.push_back(std::to_string(number) + " " + row.fHandlerName);
        }
    }
    // The menu's private commands.
    for (int32_t number : {1338, 1481, 1486, 1357}) {
        ++checked;
        if (FindAddedPrivateCommandHandler(number) == nullptr && FindAddedCommandHandler(number) == nullptr)
            missing.push_back("private " + std::to_string(number));
    }
    EXPECT_GT(checked, kListBoxCommands.size() + 15);
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}
