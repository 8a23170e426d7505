// How the form editors print a form: on sheets of the job's page, each with
// a header at its top (the window's title centred, the sheet number on the
// right, today's date on the left, and a rule under them).
// Thread rule: the task that prints.
#pragma once

#include <functional>

#include "platform/graphics/VGeometry.h"

namespace ovak {

class V8ZPrintManager_OVAK;
class VGraphicContext;
class VString;

// The height of the band the header takes at the top of the page.
inline constexpr double kLayoutPrintHeaderHeight = 50;

void layouteditor_DrawPrintHeader(VGraphicContext& ioContext, const VRect& inPage, int inSheet, const VString& inTitle);

// Prints a form of inExtentH by inExtentV points on the sheets of the open
// job's page (the first sheet's page already open), row of sheets by row,
// left to right: each sheet gets the header and, drawn by inDrawSheet into
// the body under it, the part of the form from (x, y). After each sheet
// inCheck tells whether the job may go on; a job the user stopped ends too.
// The count of sheets printed.
int layouteditor_PrintSheets(V8ZPrintManager_OVAK& ioPrinting, const VRect& inPage, int inExtentH, int inExtentV,
                             const VString& inTitle,
                             const std::function<void(VGraphicContext&, const VRect&, int, int)>& inDrawSheet,
                             const std::function<bool()>& inCheck);

}   // namespace ovak
