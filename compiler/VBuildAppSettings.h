// The settings of building a database into a stand-alone application: the
// path of a database's build settings file, and the key/value pairs of a
// property list ("plist" root, "dict" elements of alternating "key" and
// value elements; only "string" values are read) held as an XML document.
// The data-file lookup keys that a built application's start-up reads are
// named here too.
// Thread rule: any task, on a document it alone uses.
#pragma once

#include <xercesc/util/XercesDefs.hpp>

#include "platform/core/VFilePath.h"
#include "platform/core/VString.h"

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace ovak {

class V8ZDatabase;
class VXmlPrefs;

// Where a built application looks for its data file: the key of its
// property list and its values.
extern const char* const BADataFilePathLookupMode;
extern const char* const BADataFilePathLookupInStruct;
extern const char* const BADataFilePathLookupByAppName;
extern const char* const BADataFilePathLookupByAppPath;

// The "key" element of inKey in the first "dict" with children, the next
// "string" element after it, and that "dict"; all null when not found.
void FindBuildAppkeyvalue(const VXmlPrefs* inPrefs, const VString& inKey, XERCES_CPP_NAMESPACE::DOMElement*& outKey,
                          XERCES_CPP_NAMESPACE::DOMElement*& outValue, XERCES_CPP_NAMESPACE::DOMElement*& outDict);
// The value's text (empty for an empty "string"); false when not found.
[[nodiscard]] bool GetBuildAppKeyValueText(const VXmlPrefs* inPrefs, const VString& inKey, VString& outValue);
// The text as a long integer; outValue untouched when it is not found.
[[nodiscard]] bool GetBuildAppKeyValueLong(const VXmlPrefs* inPrefs, const VString& inKey, int& outValue);
// True only when found and its text reads as true; the result is the
// text's.
[[nodiscard]] bool GetBuildAppKeyValueBool(const VXmlPrefs* inPrefs, const VString& inKey, bool& outValue);

// The build settings file of the database ("buildApp.8ZSettings" in the
// settings folder of a binary database); ioPath is left as it was when
// there is none.
void GetBuildAppSettingsPath(V8ZDatabase* inDatabase, VFilePath& ioPath);

}   // namespace ovak
