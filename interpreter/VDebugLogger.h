// The debug log of the language commands: so far its command filter, one set
// of command numbers for the whole application. No filter logs every
// command; a filter logs only the commands it holds (an empty one logs none).
// The database parameters replace it as a whole.
// Thread rule: any task; a reader keeps the filter it took alive while
// another task replaces it.
#pragma once

#include <cstdint>
#include <memory>
#include <set>

class VDebugLogger {
public:
    using CommandSet = std::set<int32_t>;

    // The current filter, or null when every command is logged.
    static std::shared_ptr<const CommandSet> GetCommandsToLog();
    // Replaces the filter (null: every command is logged again).
    static void SetCommandsToLog(std::shared_ptr<const CommandSet> inCommands);
    static bool IsCommandLogged(int32_t inCommand);
};
