// Installs the handlers of every command theme into the language's
// registration tables. Installing twice is harmless: a handler added again
// replaces itself.
#include "Sources/CoreRuntime/VCoreRuntime.h"

#include "Sources/CoreRuntime/detail/CommandThemes.h"
#include "Sources/CoreRuntime/detail/ValueCmdsSupport.h"

namespace ovak {

// Forwards both arguments unchanged to valuecmds::SetOK. Callers therefore need only
// VCoreRuntime.h, which forward-declares runtime8zLink, and not the detail headers. The link is
// not tested here, so whatever a null link leads to is decided in SetOK.
void SetCallOK(runtime8zLink* inLink, bool inOK) { valuecmds::SetOK(inLink, inOK); }

// Runs the installers one after another on the calling thread. It returns nothing and keeps no
// record of having run, so a second call goes through the whole list again and relies on re-added
// handlers replacing themselves. A theme missing from this list is not installed by this function,
// even if its installer is declared in CommandThemes.h.
void InstallCoreRuntimeCommands()
{
    // One call per theme installer of detail/CommandThemes.h.
    coreruntime::InstallDatabaseSettingKeys();
    // The command themes start here; the setting keys above go in before any of them, so keep that
    // call first when adding or moving a theme.
    coreruntime::InstallCommands_math();
    coreruntime::InstallCommands_strings();
    coreruntime::InstallCommands_dates();
    coreruntime::InstallCommands_objects();
    coreruntime::InstallCommands_json();
    coreruntime::InstallCommands_collections();
    coreruntime::InstallCommands_declarations();
    coreruntime::InstallCommands_variables();
    coreruntime::InstallCommands_arrays();
    coreruntime::InstallCommands_errors();
    coreruntime::InstallCommands_semaphores();
    coreruntime::InstallCommands_processvars();
    coreruntime::InstallCommands_processes();
    coreruntime::InstallCommands_callchain();
    coreruntime::InstallCommands_records();
    coreruntime::InstallCommands_subrecords();
    coreruntime::InstallCommands_transactions();
    coreruntime::InstallCommands_structure();
    coreruntime::InstallCommands_statistics();
    coreruntime::InstallCommands_indexes();
    coreruntime::InstallCommands_relations();
    coreruntime::InstallCommands_signals();
    coreruntime::InstallCommands_environment();
    coreruntime::InstallCommands_formulas();
    coreruntime::InstallCommands_collectionquery();
    coreruntime::InstallCommands_dbparam();
    coreruntime::InstallCommands_sets();
    coreruntime::InstallCommands_queries();
    coreruntime::InstallCommands_selections();
    coreruntime::InstallCommands_time();
    coreruntime::InstallCommands_syntax();
    coreruntime::InstallCommands_blobvars();
    coreruntime::InstallCommands_filemanager();
    coreruntime::InstallCommands_blob();
    coreruntime::InstallCommands_vardocs();
    coreruntime::InstallCommands_fileobject();
    coreruntime::InstallCommands_zip();
    coreruntime::InstallCommands_method();
    coreruntime::InstallCommands_mail();
    coreruntime::InstallCommands_communication();
    coreruntime::InstallCommands_ldap();
    coreruntime::InstallCommands_passwords();
    coreruntime::InstallCommands_encryption();
    coreruntime::InstallCommands_onevent();
    coreruntime::InstallCommands_system();
    coreruntime::InstallCommands_datastore();
    coreruntime::InstallCommands_clipboard();
    coreruntime::InstallCommands_dialogs();
    coreruntime::InstallCommands_resources();
    coreruntime::InstallCommands_8zenvironment();
    coreruntime::InstallCommands_monitor();
}

// Adds no guard or extra step of its own: start-up code that calls both this and
// InstallCoreRuntimeCommands runs every installer twice.
void coreruntime_Install() { InstallCoreRuntimeCommands(); }

}  // namespace ovak
