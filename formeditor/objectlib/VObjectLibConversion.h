// What the object libraries ask of the conversion, which stands above the
// form editors: an object library of the older resource-file generation
// converted into a current one, and whether a design object on the
// pasteboard was copied from a given database. The conversion's answers
// are installed at start-up (objectlib_SetConversion); until then an older
// library is not converted and no object counts as the library's own.
// Thread rule: set once at start-up, before any library opens; read from
// the task of the user interface.
#pragma once

namespace ovak {

class VFile;
class VValueBag;
class V8ZDatabase;

struct VObjectLibConversion {
    // True when the converted library is in place; outConverted then holds
    // its file, retained for the caller.
    bool (*fConvertOlderLibrary)(const VFile* inSource, VFile*& outConverted) = nullptr;
    // True when the design objects of inBag were copied from inDatabase.
    bool (*fIsFromDatabase)(V8ZDatabase* inDatabase, const VValueBag& inBag) = nullptr;
};

void objectlib_SetConversion(const VObjectLibConversion& inConversion);
const VObjectLibConversion& objectlib_GetConversion();

}   // namespace ovak
