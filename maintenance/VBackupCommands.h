// Registers the backup and journal commands of the language (called once
// at start-up).
#pragma once

namespace ovak {

void maintenance_InstallCommands();
// Installs the restore of the last backup into the opening (once, at start-up).
void maintenance_InstallServices();

}   // namespace ovak
