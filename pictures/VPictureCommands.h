// The picture commands of the language: reading and writing picture files
// and BLOBs, converting, transforming, combining and comparing pictures,
// thumbnails, the formats a picture or the platform knows, and sounds; and
// the SVG commands (element lookup and attributes, DOM documents exported
// as pictures).
#pragma once

#include <cstdint>

#include <xercesc/util/XercesDefs.hpp>

#include "platform/core/VError.h"

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
XERCES_CPP_NAMESPACE_END

namespace ovak {

class VPicture;

// Adds the handlers to the command table (once per process is enough;
// again changes nothing). The picture commands install the SVG ones too.
void InstallPictureCommands();
// The folder's install at start-up: the picture library commands, then the
// picture commands.
void pictures_Install();
void InstallSVGCommands();

// An SVG picture of a DOM document (written out as UTF-8 and read back by
// the SVG codec). The export type is carried for the encoder's choices;
// every type gives the same picture. An error when the document is no SVG.
[[nodiscard]] VError SVGPictureFromDOM(XERCES_CPP_NAMESPACE::DOMDocument* inDocument, int32_t inExportType,
                                       VPicture& outPicture);

}   // namespace ovak
