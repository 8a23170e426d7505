// The PDF page context: the cairo context over a reference of the
// document's surface, flagged as printing at 72 dots per inch.
#include "platform/graphics/detail/VPDFGraphicContext.h"

#include <cairo.h>

namespace ovak {

VPDFGraphicContext::VPDFGraphicContext(_cairo_surface* inDocumentSurface)
    : VCairoGraphicContext(inDocumentSurface != nullptr ? cairo_surface_reference(inDocumentSurface) : nullptr)
{
    SetPrinting(true, 1, 1);
}

}  // namespace ovak
