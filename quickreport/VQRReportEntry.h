// The report command's two roads: a stored report printed on a table
// without the editor, and the report editor opened on a table. The editor
// is the form "NQR" of the "8Z Report" component of the host database; it
// edits the report through the report commands on the area whose number
// its variable "QR_area" holds, and it is fed and read back through the
// component's variables ("C_QR_INITBLOB", "C_QR_INITPATH",
// "C_QR_MASTERTABLE" and the four option variables). The last report
// edited on each table is kept per process, so the next opening on that
// table starts from it.
// Thread rule: everything runs in the calling language process.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VString.h"

class VDBLanguageContext;

namespace ovak {
class V8ZDatabase;
struct runtime8zLink;
}   // namespace ovak

// What the editor gives back.
struct VQREditorResult {
    std::vector<uint8_t> fDocument;   // the report as stored (empty when none)
    ovak::VString fPath;              // the document path the editor left
    bool fValidated = false;          // the dialog was accepted
    bool fShown = false;              // the editor component was found and shown
};

// The editor's options, passed to it as its four option variables.
struct VQREditorOptions {
    bool fHierarchy = false;
    bool fWizard = false;
    bool fSearch = false;
    bool fUserData = false;
};

// Prints a stored report (its bytes as the report file holds them) on a
// table in the process of inContext; with inNoDialogs the page setup and
// print dialogs are not shown. True when the report ran.
bool PrintSemiReport(int16_t inTable, const std::vector<uint8_t>& inDocument, bool inNoDialogs,
                     VDBLanguageContext* inContext);

// Opens the report editor on a table. With inOwnDocument the editor starts
// empty and what it gives back is the caller's alone; without it, it
// starts from the table's last report of the process, and what it gives
// back becomes that last report. A table the virtual structure hides, and
// a missing component or form (which shows the alert), give a result that
// was neither shown nor validated. inOnCommand names the caller's method
// that the editor calls for its commands, found in inMethodDatabase (the
// host when null); the editor gets a formula of it in
// "C_QR_ONCOMMANDFORMULA", or null when none is given or no such method
// exists there.
VQREditorResult semiautoreport(int16_t inTable, bool inOwnDocument, const VQREditorOptions& inOptions,
                               VDBLanguageContext* inContext, ovak::V8ZDatabase* inHost,
                               const ovak::VString& inOnCommand = ovak::VString(),
                               ovak::V8ZDatabase* inMethodDatabase = nullptr);

// Labels, printed or edited by the "8Z Labels" component of the host, or
// by the built-in one of the dialogs base when the host has none: the
// label printer of the label command (installed with the report
// commands). Without a document and the editor flag, the table's current
// output form is printed ("form:" and its name); an empty document prints
// "file:"; a document that names a file prints it ("file:" and the name);
// otherwise the component's editor opens on the document (the host
// component's Document names what it left). Without any labels component
// nothing happens; always true.
bool PrintLabels(ovak::runtime8zLink* inLink, int16_t inTable, const ovak::VString* inDocument,
                 const ovak::VString& inOptions, bool inEditor);
// The user-mode labels command on a table: the editor of the labels
// component opens (as from its menu), with no document.
void PrintLabelsInUserMode(VDBLanguageContext* inContext, ovak::V8ZDatabase* inHost, int16_t inTable);

// The report command: installed with the other report commands.
void do_report(ovak::runtime8zLink* inLink);

// The last report edited on a table in the process of inContext (for
// tests and the plug-in entry).
bool GetLastReportOfTable(VDBLanguageContext* inContext, int16_t inTable, std::vector<uint8_t>& outDocument,
                          ovak::VString& outPath);
