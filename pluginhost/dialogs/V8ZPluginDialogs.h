// Internal dialogs for plug-ins: the callback services through which a
// plug-in builds a dialog from a form of its own database (or of the
// built-in dialogs' base), runs it modally, reads and writes its variables
// and arrays by name, adjusts its objects, and the standard alert,
// confirmation and request, clearing a value and opening an address. The
// services are added to the plug-in callback entries at start-up.
// Thread rule: a dialog is used by the process that made it; the services
// run on the calling plug-in's process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ovak {

// Adds the dialog services to the callback entries (idempotent).
void plugins_InstallDialogCallbacks();

// Cuts a text of the legacy encoding into array elements of at most 255
// bytes, as a dialog array filled from text does: mode 0 whole lines, 1 the
// first field of each line, 2 columns (element j joins the j-th field of
// every line, each followed by a tab), 3 the fields of the first line.
// Returns are byte 13, tabs byte 9, control characters the bytes below the
// space. Other modes give nothing.
std::vector<std::string> plugins_CutDialogText(const unsigned char* inText, size_t inLength, int inMode);

}   // namespace ovak
