// Imports into one table and exports of one table driven by a settings bag
// ("settings-import-export"), and the language commands that run them with
// settings given as an XML text or a BLOB.
// Thread rule: everything runs in the calling language process.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"

class VDBLanguageContext;
namespace ovak {
class VValueBag;
struct runtime8zLink;
}   // namespace ovak

namespace ovak::ie {

// Imports the file (empty: the bag's "file_path"; interactive: asked with
// the open-file dialog) with the bag's settings (none: the defaults of the
// first table). An empty bag first receives the process's delimiters. A bag
// that names no table keeps the first table; a bag without "field" elements
// binds the columns as the default lists do. A new table asked for while the
// database runs compiled raises alert 16. True when the import ran through;
// outPath receives the file's path then, and is emptied on a failure of a
// run that was not interactive.
bool DoImport(bool inUseVirtualStructure, VDBLanguageContext* inContext, const VString& inFile, VValueBag* ioSettings,
              bool inInteractive, VString& outPath);

// Exports the records of inTable (0: the table the bag names) to the file
// (empty: the bag's "file_path", else the save-file dialog asks). An empty
// selection writes nothing, tells the user and succeeds; so does a refused
// save dialog. outPath receives the path of the file written.
bool DoExport(bool inUseVirtualStructure, VDBLanguageContext* inContext, const VString& inFile, int16_t inTable,
              VValueBag* ioSettings, bool inInteractive, VString& outPath);

// Gives an empty bag a "text_settings" element with the process's record
// and field delimiters as decimal text; a bag holding anything is left alone.
void InitializeEmptyBagSettings(VDBLanguageContext* inContext, VValueBag* ioSettings);

// The Application mode's Import and Export menu commands: the import
// dialog with the default settings, and the export dialog for inTable (0:
// the table the settings name) on a bag the calling process keeps, so that
// its next export offers the settings of the last one.
bool ImportFromMenu(VDBLanguageContext* inContext);
bool ExportFromMenu(VDBLanguageContext* inContext, int16_t inTable);
// The settings the calling process keeps for its menu exports (made empty
// on first use; retained).
VValueBag* RetainMenuExportSettings();

// What the XML commands offer the settings commands: a settings parameter
// that names a DOM element of the calling process is read into a new bag
// (null when the text names no element) and written back into it; the
// process's XML options say whether exported pictures are written as PNG.
// The application installs them over the XML commands' manager; without
// them such a text gives no settings.
struct IE_XMLServices {
    VValueBag* (*fReadDOMSettings)(runtime8zLink* inLink, const VString& inReference) = nullptr;
    bool (*fWriteDOMSettings)(runtime8zLink* inLink, const VString& inReference, const VValueBag& inSettings) = nullptr;
    bool (*fPictureAsPNG)(VDBLanguageContext* inContext) = nullptr;
};
void SetXMLServices(const IE_XMLServices& inServices);

// Commands 665 (import) and 666 (export): document; {settings}; {any}.
void do_Import(runtime8zLink* inLink);
void do_Export(runtime8zLink* inLink);

}   // namespace ovak::ie
