// The language commands of the older spreadsheet documents.
#pragma once

namespace ovak {

// Registers "Convert gridora" (1528) with the language's command table.
void gridora_InstallCommands();
// The folder's install at start-up.
void gridora_Install();

}   // namespace ovak
