// Literals shared by the XML, SOAP, import and export commands. Each unit
// that includes this header has its own copy of the same values.
#pragma once

#include "platform/core/VString.h"

namespace ovak {

static const VString kXML_HEADER_BASE64("data:;base64,");
static const VString kXML_ATTRIBUTE_ID("id");
static const VString kXML_ATTRIBUTE_NSID("xml:id");
static const VString kXML_EXT_DTD("dtd");
static const VString kXML_EXT_XSD("xsd");
static const VString kXML_EXT_XSL("xsl");

}   // namespace ovak
