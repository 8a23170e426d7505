// Start-up of the spreadsheet area: forms build it for their type 26
// records, and the language reads its error state (private command 1521).
#pragma once

namespace ovak {

void spreadsheet_Install();

}   // namespace ovak
