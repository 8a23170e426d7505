// The import and export commands of the language and their installation.
// Thread rule: the commands run in the calling language process.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"

class VDBLanguageContext;
namespace ovak {
struct runtime8zLink;
}

namespace ovak::ie {

// One export or import of a table's records to or from a file in a format
// (no file: nothing is done, false). outPath receives the file's path on
// success and is emptied otherwise. An export of an empty selection writes
// no file, tells the user and succeeds.
bool DoCmdExport(VDBLanguageContext* inContext, const VString& inFile, int16_t inTable, uint8_t inFormat,
                 VString& outPath);
bool DoCmdImport(VDBLanguageContext* inContext, const VString& inFile, int16_t inTable, uint8_t inFormat,
                 VString& outPath);
void do_ImportExport(runtime8zLink* inLink);

// Installs the handlers of commands 84 to 87, 167 and 168.
void importexport_InstallCommands();
// The folder's install at start-up.
void importexport_Install();

}   // namespace ovak::ie
