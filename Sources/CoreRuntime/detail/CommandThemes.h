// The installers of the command themes: each cmd_<theme>.cpp defines one,
// which adds its command, private command and member function handlers.
#pragma once

namespace ovak::coreruntime {

// The database settings keys the database object reads (not a theme).
void InstallDatabaseSettingKeys();
// One line per theme, in the order of InstallCoreRuntimeCommands.
void InstallCommands_math();
void InstallCommands_datastore();
void InstallCommands_strings();
void InstallCommands_dates();
void InstallCommands_objects();
void InstallCommands_json();
void InstallCommands_collections();
void InstallCommands_declarations();
void InstallCommands_variables();
void InstallCommands_arrays();
void InstallCommands_errors();
void InstallCommands_semaphores();
void InstallCommands_processvars();
void InstallCommands_processes();
void InstallCommands_callchain();
void InstallCommands_records();
void InstallCommands_subrecords();
void InstallCommands_transactions();
void InstallCommands_structure();
void InstallCommands_statistics();
void InstallCommands_indexes();
void InstallCommands_relations();
void InstallCommands_signals();
void InstallCommands_environment();
void InstallCommands_formulas();
void InstallCommands_collectionquery();
void InstallCommands_dbparam();
void InstallCommands_sets();
void InstallCommands_queries();
void InstallCommands_selections();
void InstallCommands_time();
// The syntax private commands (V8ZSyntaxCommands.h).
void InstallCommands_syntax();
void InstallCommands_blobvars();
void InstallCommands_filemanager();
void InstallCommands_blob();
void InstallCommands_vardocs();
void InstallCommands_fileobject();
void InstallCommands_zip();
void InstallCommands_method();
void InstallCommands_mail();
void InstallCommands_communication();
void InstallCommands_ldap();
void InstallCommands_passwords();
void InstallCommands_encryption();
void InstallCommands_onevent();
void InstallCommands_system();
void InstallCommands_clipboard();
// Show alert, Confirm, Request.
void InstallCommands_dialogs();
void InstallCommands_resources();
void InstallCommands_8zenvironment();
void InstallCommands_monitor();

}  // namespace ovak::coreruntime
