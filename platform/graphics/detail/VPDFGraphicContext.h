// The graphic context of one printed page of a PDF document: cairo drawing
// onto the document's PDF surface, flagged as printing (at 72 dots per
// inch its printer scales are 1). When its page ends the context lets the
// surface go and draws nothing more, even if somebody still holds it.
// Thread rule: as every graphic context, one task at a time.
#pragma once

#include "platform/graphics/detail/VCairoGraphicContext.h"

namespace ovak {

class VPDFGraphicContext : public VCairoGraphicContext {
public:
    // Takes a reference of its own on the document's surface.
    explicit VPDFGraphicContext(_cairo_surface* inDocumentSurface);

    // The page has ended: the context becomes invalid.
    void EndPage() { ReleaseSurface(); }
};

}   // namespace ovak
