// Registers the backup and journal commands of the language (called once
// at start-up).
#pragma once

namespace ovak {

void maintenance_InstallCommands();
// The data tools' commands (verify, compact), installed with the others.
void maintenance_InstallDataToolsCommands();
// Installs the restore of the last backup into the opening (once, at start-up).
void maintenance_InstallServices();
// The folder's install at start-up: the commands, then the services.
void maintenance_Install();
// The host database has opened: its backup settings are read and the
// backup scheduler starts from its history; the outcomes of the last
// verification and compaction are read again from its logs.
void maintenance_DatabaseDidOpen();
// The host database is about to close: those outcomes are forgotten.
void maintenance_DatabaseWillClose();

}   // namespace ovak
