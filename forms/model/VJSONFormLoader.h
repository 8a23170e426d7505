// VJSONFormLoader: the one entry that turns a JSON form file (".8ZForm" or
// ".json") or a JSON object into a form definition and its descriptor:
// parse, resolve JSON pointers inside the project's roots, apply the style
// sheets, name the form.
// Thread rule: a loader lives on the stack of one load, on the calling task.
#pragma once

#include <optional>
#include <vector>

#include "forms/model/VJSONForm.h"
#include "project/V8ZProject.h"
#include "platform/core/VFile.h"
#include "platform/core/VFileSystem.h"

namespace ovak {

class VFileSystemNamespace;
class V8ZProject;

class VJSONFormLoader : public VObject {
public:
    // Where a load finds the named roots and the project's style sheets; a
    // database gives both.
    struct Environment {
        VRefPtr<VFileSystemNamespace> fNamespace;
        VRefPtr<V8ZProject> fProject;
        std::vector<VRefPtr<IFile>> fProjectSheets;
        static Environment Of(V8ZDatabase* inDatabase);
    };

    // A retained form definition (the caller releases it), or null. When
    // given, ioDependencies receives the form file, then every style sheet
    // read for it.
    static VJSONForm* CreateForm(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, IFile* inFile,
                                 const VString& inName, std::vector<VRefPtr<IFile>>* ioDependencies);
    static VJSONForm* CreateForm(const Environment& inEnvironment, V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable,
                                 IFile* inFile, const VString& inName, std::vector<VRefPtr<IFile>>* ioDependencies);
    // A descriptor (form ID 0, not trashed) of a form file given by a path
    // ending in ".json" or ".8ZForm" (relative to inFolder, else to the
    // "PACKAGE" root; only inside the roots), or of a project form given by
    // its name; null when there is no such file, for a name with "/" after
    // its first character, and for a name without a project.
    static VFormInfo* CreateFormInfo(const Environment& inEnvironment, V8ZDatabase* inDatabase,
                                     VDB8ZTableProxy* inTable, IFolder* inFolder, const VString& inPathOrName);
    static VFormInfo* CreateFormInfo(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, IFolder* inFolder,
                                     const VString& inPathOrName);
    // A descriptor (form ID 0, not trashed) of a form the caller holds as an
    // object, which is resolved and styled in place; null for a null object.
    static VFormInfo* CreateFormInfo(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, IFolder* inFolder,
                                     VJSONObject* inForm);
    static VFormInfo* CreateFormInfo(const Environment& inEnvironment, V8ZDatabase* inDatabase,
                                     VDB8ZTableProxy* inTable, IFolder* inFolder, VJSONObject* inForm);

private:
    VJSONFormLoader(const Environment& inEnvironment, VJSONObject* inForm, IFolder* inFolder);
    // Resolves the form's "$ref" objects in place; unresolvable ones stay.
    // inHasPointers: the form's text was just read and said whether it holds
    // any; without it, the form's objects are walked to find out.
    void ResolvePointers(std::optional<bool> inHasPointers = std::nullopt);
    void ApplyStyleSheets();

    const Environment& fEnvironment;
    VRefPtr<VJSONObject> fForm;
    VRefPtr<IFolder> fFolder;
    std::vector<VRefPtr<IFile>> fStyleSheetFiles;
};

}  // namespace ovak
