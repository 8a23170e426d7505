// VJSONFormCSSParser: applies the project's style sheets and the form's own
// "css" sheets to a JSON form document before any record is built. Each
// matched declaration fills (or, when important, replaces) a property of
// the form, of an object, or of a list box column, header or footer.
// Thread rule: one parser per call, on the calling task.
#pragma once

#include <vector>

#include "platform/core/VCSS.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class V8ZDatabase;
class VFileSystemNamespace;

class VJSONFormCSSParser : public VObject {
public:
    // Reads the project's sheets ("styleSheets.css", then the one of this
    // platform, "styleSheets_mac.css") and the form's "css" entries, applies
    // them to inForm and appends every file read to ioFiles (when given).
    static void Parse(V8ZDatabase* inDatabase, IFolder* inFormFolder, VJSONObject* inForm,
                      std::vector<VRefPtr<IFile>>* ioFiles);
    // The same with the project's sheets given as files (missing ones are
    // skipped) and the namespace that resolves the form's sheet paths.
    static void Parse(const std::vector<VRefPtr<IFile>>& inProjectSheets, VFileSystemNamespace* inNamespace,
                      IFolder* inFormFolder, VJSONObject* inForm, std::vector<VRefPtr<IFile>>* ioFiles);
    // Applies parsed rules to a form document.
    static void ApplyCSS(const VCSSRuleList& inRules, VJSONObject* ioForm);

    // The value type the form keys give a property (UNTYPED for the others).
    static CSSProperty::eType GetPropertyType(const VString& inProperty);
    // Untyped declarations apply only to these properties.
    static bool IsAllowedCSSAttribute(const VString& inProperty);
    // Applies one matched declaration to an object.
    static void SetElementAttribute(const VCSSDeclaration& inDeclaration, VJSONObject* ioObject);
};

}  // namespace ovak
