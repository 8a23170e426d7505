// The one place where SOAP type names (the XML Schema names of SOAP
// messages, such as "int" or "string[3]") meet the kinds of the language's
// value cell, and where SOAP texts of element names and array sizes are
// read. The value conversions of the same mapping are the static members of
// VSOAPClient (soap/detail/VSOAPClient.h).
// Thread rule: stateless; any task.
#pragma once

#include <cstdint>

#include "platform/core/VString.h"
#include "values/ChampVar.h"

class VStringOrBlob;

namespace ovak {

// Kinds that exist only in SOAP argument declarations and parsed SOAP
// arguments: an argument typed "anyType" whose value is the XML of an
// element, and one whose value is a DOM element reference.
constexpr uint8_t kSOAPKind_XMLText = 36;
constexpr uint8_t kSOAPKind_DOMRef = 37;

// Styles of SOAP_LookupTypeName.
enum : int32_t { kSOAPTypeStyle_Default = 0, kSOAPTypeStyle_Client = 1, kSOAPTypeStyle_BlobAsString = 2 };

// The type name (without prefix) of a kind; null for a kind SOAP does not
// carry, except with style 0 which answers "string" then.
const char* SOAP_LookupTypeName(uint8_t inKind, int32_t inStyle);
// The kind of a type name read from a message: of one value, or of an array
// whose items have that type.
uint8_t SOAP_LookupNameType(const VString& inTypeName, bool inIsArray);
// The kind of one element of an array kind.
uint8_t SOAP_LookupArrayType(uint8_t inArrayKind);
// The array kinds that SOAP carries.
bool SOAP_IsArray(uint8_t inKind);
// The count between the first "[" and the first "]" ("xsd:string[3]": 3); 0
// when there are no brackets in that order.
int32_t GetArraySizeFromArrayType(const VString& inText);
// False for a null or empty name, a name holding a space or one starting
// with a digit.
bool SOAP_CheckTagCharacters(const VString* inName);
inline bool SOAP_CheckTagCharacters(const VString& inName) { return SOAP_CheckTagCharacters(&inName); }
// Element inIndex (from 1) of an array of kind 14-18, 21, 22 or 34 as its
// SOAP text; other kinds leave outValue unchanged.
void SOAP_GetTabElem(const champvar_template<256>& inArray, int32_t inIndex, VStringOrBlob& outValue);

}   // namespace ovak
