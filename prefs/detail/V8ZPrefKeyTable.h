// Every preference and settings key as one table: qualified name, element
// path, attribute name, type and default (as text), with generic text
// access. The keys themselves (V8Z*Keys.h) stay the only way code reads or
// writes a setting; the table serves code that walks the vocabulary (the
// compatibility report, dumps) and the tests.
#pragma once

#include "platform/core/VString.h"
#include "platform/core/VValueBag.h"

namespace ovak {

enum EV8ZPrefKeyType {
    eKeyBool,
    eKeyInt32,
    eKeyInt16,
    eKeyInt64,
    eKeyByte,
    eKeyText,
    eKeyEnum,        // an enumeration stored as a 32-bit number
    eKeyList,        // path of the parent element; attribute is the child element name
    eKeyAttribute,   // plain attribute name of list children: no path, no default
};

struct V8ZPrefKeyInfo {
    const char* fQualifiedName;   // "SettingsWeb::port_number"
    const char* fPath;            // element path from the document root, "/" between names
    const char* fAttribute;       // the last component of the qualified name
    EV8ZPrefKeyType fType;
    const char* fDefaultText;   // booleans "true"/"false", numbers in decimal, texts as they are
    const void* fKey;           // the StBagKeyWithDefault object (null for plain attribute names)
    // The value in the document rooted at inRoot as text (the default when
    // absent; *outFound tells which). Null for plain attribute names.
    VString (*fRead)(const void* inKey, const VValueBag* inRoot, bool* outFound);
    // Writes the value parsed from the text in the document: a value equal
    // to the default removes the attribute, any other creates the element
    // path and stores it. Null for plain attribute names.
    void (*fWrite)(const void* inKey, VValueBag* ioRoot, const VString& inText);
};

class V8ZPrefKeyTable {
public:
    // The keys in declaration order.
    static const V8ZPrefKeyInfo* Begin();
    static const V8ZPrefKeyInfo* End();
    // The entry of a qualified name, or null.
    static const V8ZPrefKeyInfo* Find(const char* inQualifiedName);
};

}   // namespace ovak
