// Registers the backup and journal commands of the language (called once
// at start-up).
#pragma once

namespace ovak {

void maintenance_InstallCommands();

}  // namespace ovak
