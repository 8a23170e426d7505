// Loading JSON forms: file checks, parsing, pointer resolution, styling
// and naming, then the form definition and its descriptor.
#include "forms/model/VJSONFormLoader.h"

#include "project/V8ZFileExtensions.h"
#include "project/V8ZProject.h"
#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "forms/binary/VIFFFormReader.h"
#include "forms/model/VJSONFormCSSParser.h"
#include "forms/records/VFormInfo.h"
#include "platform/core/VFileSystem.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValidator.h"
#include "platform/core/VMemoryBuffer.h"

namespace ovak {

// Gathers what loading needs from the database: its file namespace, its project and the project's
// style sheets. The overloads without an environment call this for each form; a caller loading
// many forms can build it once and pass it along. A null database gives an empty environment.
VJSONFormLoader::Environment VJSONFormLoader::Environment::Of(V8ZDatabase* inDatabase)
{
    Environment env;
    if (inDatabase == nullptr)
        return env;
    // Pointers from Get methods go through the constructor, while those from Retain methods go
    // through Adopt, which takes over a reference already counted.
    env.fNamespace = VRefPtr<VFileSystemNamespace>(inDatabase->GetFileSystemNamespace());
    if (V8ZProject* project = inDatabase->GetProject()) {
        env.fProject = VRefPtr<V8ZProject>(project);
        // All platforms first, then this one (Linux answers as machine type 2).
        for (int32_t machine : {0, 2}) {
            VRefPtr<IFile> file;
            file.Adopt(project->RetainStyleSheetsFile(machine, eCheckExists));
            if (file)
                env.fProjectSheets.push_back(file);
        }
    }
    return env;
}

// The loader works on the given form object itself: ResolvePointers and then ApplyStyleSheets
// change it in place.
VJSONFormLoader::VJSONFormLoader(const Environment& inEnvironment, VJSONObject* inForm, IFolder* inFolder)
    : fEnvironment(inEnvironment), fForm(inForm), fFolder(inFolder)
{
}

namespace {

// True when some object of the document may hold a "$ref" (one named so, or
// one answered by an implementation that a walk cannot see through). Most
// forms hold none, and the resolver rewrites every value it walks.
bool loader_MayHoldPointers(const VJSONObject* inDocument)
{
    static const VString sRef("$ref");
    // An explicit stack replaces recursion, so deep nesting does not use up the call stack. The
    // entries point into the document, which the walk leaves unchanged.
    std::vector<const VJSONValue*> pending;
    // True ends the search. False means that this object's own names hold no pointer, but its
    // nested objects and arrays are still waiting in pending.
    auto walkObject = [&](const VJSONObject* inObject) {
        if (!inObject->IsPlain())
            return true;
        // Only objects and arrays hold more to walk.
        const VIndex count = inObject->GetCount();
        for (VIndex i = 0; i < count; ++i) {
            const VString* name = inObject->GetNthName(i);
            // The cheap tests come first: "$id" fails on length and "name" on its first character,
            // so few names reach the full comparison. The length test also guarantees that there
            // is a first character to read.
            if (name->GetLength() == sRef.GetLength() && name->GetCPointer()[0] == '$' && name->EqualToStringRaw(sRef))
                return true;
            const VJSONValue* value = inObject->GetNthValue(i);
            if (value->IsObject() || value->IsArray())
                pending.push_back(value);
        }
        return false;
    };
    if (walkObject(inDocument))
        return true;
    while (!pending.empty()) {
        // The pointer is copied before the pop, since walkObject may push new entries onto the
        // same vector.
        const VJSONValue* value = pending.back();
        pending.pop_back();
        if (const VJSONObject* o = value->GetObject()) {
            if (walkObject(o))
                return true;
        } else if (const VJSONArray* a = value->GetArray()) {
            // Arrays inside arrays are queued too: for [[{"$ref": "x"}]] the inner array is popped
            // first, then its object, whose name ends the walk.
            for (size_t i = 0; i < a->GetCount(); ++i) {
                const VJSONValue* element = a->GetAtPtr(i);
                if (element->IsObject() || element->IsArray())
                    pending.push_back(element);
            }
        }
    }
    return false;
}

}   // namespace

// A caller that already knows whether the form holds pointers passes the answer and saves the
// walk. An explicit false skips resolving; no value at all makes the document be searched.
void VJSONFormLoader::ResolvePointers(std::optional<bool> inHasPointers)
{
    if (!fForm || !(inHasPointers.has_value() ? *inHasPointers : loader_MayHoldPointers(fForm.Get())))
        return;
    VFilePath base = fFolder ? fFolder->GetPath() : VFilePath();
    VJSONPointerResolver resolver(fForm.Get(), base, fEnvironment.fNamespace.Get());
    (void)resolver.ResolvePointers(true, false);
}

// Runs after ResolvePointers so that content brought in by pointers can be styled as well. The
// sheet files gathered in fStyleSheetFiles are what CreateForm reports as dependencies.
void VJSONFormLoader::ApplyStyleSheets()
{
    VJSONFormCSSParser::Parse(fEnvironment.fProjectSheets, fEnvironment.fNamespace.Get(), fFolder.Get(), fForm.Get(),
                              &fStyleSheetFiles);
}

VJSONForm* VJSONFormLoader::CreateForm(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, IFile* inFile,
                                       const VString& inName, std::vector<VRefPtr<IFile>>* ioDependencies)
{
    return CreateForm(Environment::Of(inDatabase), inDatabase, inTable, inFile, inName, ioDependencies);
}

// Returns a new form that the caller owns, or null when the file is missing, has another
// extension, cannot be read or does not parse to an object. ioDependencies is untouched in those
// cases.
VJSONForm* VJSONFormLoader::CreateForm(const Environment& inEnvironment, V8ZDatabase* inDatabase,
                                       VDB8ZTableProxy* inTable, IFile* inFile, const VString& inName,
                                       std::vector<VRefPtr<IFile>>* ioDependencies)
{
    if (inFile == nullptr || !inFile->Exists())
        return nullptr;
    const VFilePath& path = inFile->GetPath();
    if (!path.MatchExtension(VString("json")) && !path.MatchExtension(k8ZFormExtension))
        return nullptr;
    VMemoryBuffer<> bytes;
    if (inFile->GetContent(bytes) != VE_OK)
        return nullptr;
    // The style sheets add their properties to the objects next: each object
    // is read with room for them.
    VJSONValue value;
    // The importer sets this while parsing, which spares ResolvePointers a second pass over the
    // document.
    bool pointers = false;
    // Valid JSON is not enough: a file holding just [] parses but is refused, because the loader
    // needs an object at the root.
    if (VJSONImporter::ParseUTF8(bytes.GetDataPtr(), bytes.GetDataSize(), value, VJSONImporter::kRoomToAdd, pointers) !=
            VE_OK ||
        !value.IsObject())
        return nullptr;
    VFilePath folderPath;
    (void)path.GetParent(folderPath);
    VRefPtr<IFolder> folder = AdoptRef<IFolder>(new VFolder(folderPath));

    VJSONFormLoader loader(inEnvironment, value.GetObject(), folder.Get());
    loader.ResolvePointers(pointers);
    loader.ApplyStyleSheets();
    // Entries are appended, the form file first and then its sheets, so one vector can collect the
    // dependencies of several forms.
    if (ioDependencies != nullptr) {
        ioDependencies->emplace_back(inFile);
        for (const VRefPtr<IFile>& sheet : loader.fStyleSheetFiles)
            ioDependencies->push_back(sheet);
    }
    // The caller's name wins, then a non-empty "name" property, then the file name. The property
    // is read after pointers and styles have been applied.
    VString name = inName;
    if (name.IsEmpty() && (!loader.fForm->GetPropertyAsString(VString("name"), name) || name.IsEmpty()))
        path.GetFileName(name, false);
    return new VJSONForm(inDatabase, inTable, name, folder.Get(), loader.fForm.Get());
}

VFormInfo* VJSONFormLoader::CreateFormInfo(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, IFolder* inFolder,
                                           const VString& inPathOrName)
{
    return CreateFormInfo(Environment::Of(inDatabase), inDatabase, inTable, inFolder, inPathOrName);
}

// The ending of the text decides how it is read: "forms/a.json" is a path, while "Input" is the
// name of a form. The path branch leaves name empty, so CreateForm takes the name from the form or
// its file.
VFormInfo* VJSONFormLoader::CreateFormInfo(const Environment& inEnvironment, V8ZDatabase* inDatabase,
                                           VDB8ZTableProxy* inTable, IFolder* inFolder, const VString& inPathOrName)
{
    std::string text = inPathOrName.ToStdString();
    // The size test keeps the subtraction from wrapping around: for "ab" and ".json", 2 - 5 would
    // be a huge unsigned offset. The comparison is case-sensitive, so "a.JSON" is treated as a
    // form name.
    auto endsWith = [&text](const std::string& inEnd) {
        return text.size() >= inEnd.size() && text.compare(text.size() - inEnd.size(), inEnd.size(), inEnd) == 0;
    };
    VRefPtr<IFile> file;
    VString name;
    if (endsWith(".json") || endsWith("." + k8ZFormExtension.ToStdString())) {
        if (!inEnvironment.fNamespace)
            return nullptr;
        VRefPtr<IFolder> base(inFolder);
        // Without a folder from the caller, the root of the PACKAGE file system is the base. If
        // that is not available either, base stays null.
        if (!base) {
            VRefPtr<VFileSystem> package;
            package.Adopt(inEnvironment.fNamespace->RetainFileSystem(VString("PACKAGE")));
            if (package)
                base.Adopt(package->RetainRootFolder());
        }
        file.Adopt(inEnvironment.fNamespace->RetainFileInsideRoots(inPathOrName, base.Get()));
    } else {
        // A database without a project keeps its forms in binary form lists.
        if (!inEnvironment.fProject && !inPathOrName.IsEmpty()) {
            VRefPtr<VIFFForm> binary = AdoptRef(VIFFForm::Create(inDatabase, inTable, inPathOrName));
            return binary ? binary->CreateBinaryFormInfo() : nullptr;
        }
        // The search starts at index 1, so a leading slash is accepted: "/Input" passes, but "a/b"
        // and "/a/b" are refused.
        if (!inEnvironment.fProject || inPathOrName.IsEmpty() || text.find('/', 1) != std::string::npos)
            return nullptr;
        // Table number 0 is used when no table is given.
        file.Adopt(inEnvironment.fProject->RetainFormFile(inTable != nullptr ? inTable->GetTableNumber() : 0,
                                                          inPathOrName, eCheckExists));
        // Passing the name on makes it win over a "name" property inside the form.
        name = inPathOrName;
    }
    if (!file)
        return nullptr;
    VRefPtr<VJSONForm> form;
    // Dependencies are not collected here, hence the null argument. The form is released when this
    // method returns; the caller gets just the info.
    form.Adopt(CreateForm(inEnvironment, inDatabase, inTable, file.Get(), name, nullptr));
    return form ? form->CreateFormInfo(0, false) : nullptr;
}

VFormInfo* VJSONFormLoader::CreateFormInfo(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, IFolder* inFolder,
                                           VJSONObject* inForm)
{
    return CreateFormInfo(Environment::Of(inDatabase), inDatabase, inTable, inFolder, inForm);
}

// Takes a form already in memory and modifies the caller's object, which keeps the resolved
// pointers and the added style properties afterwards.
VFormInfo* VJSONFormLoader::CreateFormInfo(const Environment& inEnvironment, V8ZDatabase* inDatabase,
                                           VDB8ZTableProxy* inTable, IFolder* inFolder, VJSONObject* inForm)
{
    if (inForm == nullptr)
        return nullptr;
    VJSONFormLoader loader(inEnvironment, inForm, inFolder);
    // No importer has looked at this object, so no answer is passed and the document is searched
    // for pointers.
    loader.ResolvePointers();
    loader.ApplyStyleSheets();
    // There is no file name to fall back on, so a form without a "name" property gets an empty
    // name.
    VString name;
    (void)inForm->GetPropertyAsString(VString("name"), name);
    // The false argument makes the smart pointer take over the reference from new instead of
    // adding a second one, which would keep the form alive for good.
    VRefPtr<VJSONForm> form(new VJSONForm(inDatabase, inTable, name, inFolder, inForm), false);
    return form->CreateFormInfo(0, false);
}

}  // namespace ovak
