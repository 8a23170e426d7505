// The quick report commands of the language: offscreen reports, their kind,
// output, columns, sorts, breaks, rows, text properties, borders, page
// header and footer, options and selection, stored reports in BLOBs. A
// report is named by the number of its controller in the factory of the
// calling process; a wrong number raises 9850, a wrong parameter p raises
// 9850 + p, both with the command's name.
// Thread rule: the commands run in the calling language process.
#pragma once

// Installs the handlers in the language's command table (before the
// language definition is built).
void quickreport_InstallCommands();
// The folder's install at start-up.
void quickreport_Install();

// Installs the quick report services of the plug-in callbacks (new,
// stored and released reports, a column of a field, changes of rows,
// columns and breaks, the run into the older spreadsheet plug-in's text).
void quickreport_InstallPluginServices();
