// The header the form editors print at the top of each sheet of a form: the
// window's title centred, the sheet number on the right, today's date on the
// left, and a rule under them.
// Thread rule: the task that prints.
#pragma once

#include "platform/graphics/VGeometry.h"

namespace ovak {

class VGraphicContext;
class VString;

// The height of the band the header takes at the top of the page.
inline constexpr double kLayoutPrintHeaderHeight = 50;

void layouteditor_DrawPrintHeader(VGraphicContext& ioContext, const VRect& inPage, int inSheet, const VString& inTitle);

}   // namespace ovak
