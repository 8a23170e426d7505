// VJSONLayoutDocument: one project form open in the form editor: its form
// file, the folder that holds it (method files and "Images" live there),
// its database, its objects in drawing order (owned), their names kept
// unique, the page's entry order, the geometry stamp that what depends on
// the objects' rectangles watches, and the undo steps of the changes.
// VLayoutMethodInfo: what the document knows of an object's "method".
// Thread rule: the task of the form editor.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "formeditor/LayoutObject.h"
#include "formeditor/shared/VUndoLayout.h"
#include "platform/core/VError.h"
#include "platform/core/VFilePath.h"
#include "platform/core/VString.h"
#include "toolbox/VRefPtr.h"

namespace ovak {

class V8ZDatabase;
class VDB8ZTableProxy;
class VJSONObject;
class VView;
class VJsonLayoutObject;

struct VLayoutMethodInfo {
    enum : int { kFileExists = 2, kInObjectMethods = 1 };
    VString fText;
    // -1 no "method" slot, 0 empty, 1 the object's standard method file,
    // 2 another method file, 3 a project method name.
    int fKind = -1;
    int fBits = 0;
};

// What a question to the user left: 1 means duplicate the method file.
struct UserActionRequestCtx {
    int fAnswer = 0;
};

class VJSONLayoutDocument {
public:
    // The form file ("…/Forms/<name>/form.8ZForm") of a database (may be
    // null: no method identifiers then).
    VJSONLayoutDocument(V8ZDatabase* inDatabase, const VFilePath& inFormFile);
    VJSONLayoutDocument(const VJSONLayoutDocument&) = delete;
    VJSONLayoutDocument& operator=(const VJSONLayoutDocument&) = delete;
    ~VJSONLayoutDocument();

    V8ZDatabase* GetDatabase() const { return fDatabase; }
    const VFilePath& GetDocumentPath() const { return fFormFile; }
    // The folder of the form file, ending with '/'.
    const VFilePath& GetFormFolder() const { return fFolder; }
    const VString& GetName() const { return fName; }
    short GetFormDestination() const { return fDestination; }
    // The view the editor shows the form in (not owned), null headless
    // without an editor: in-place editors open in it.
    VView* GetDocumentView() const { return fView; }
    void SetDocumentView(VView* inView) { fView = inView; }
    // How variables of the form are shown in the editor (0: their names).
    uint16_t GetVarDrawingMode() const { return fVarDrawingMode; }
    void SetVarDrawingMode(uint16_t inMode) { fVarDrawingMode = inMode; }
    // The table of a table form (not owned), null for a project form.
    VDB8ZTableProxy* GetCritRoot() const { return fTable; }
    void SetCritRoot(VDB8ZTableProxy* inTable) { fTable = inTable; }
    void SetFormDestination(short inCode) { fDestination = inCode; }

    // ---- Reading the form
    // Reads the form file: its JSON, with the project's and the form's
    // style sheets applied, becomes the document's form, and the objects
    // of page inPage are built by their "type" in the order of the file
    // (an object of a type no widget class builds is passed over and
    // counted in *outSkipped), then put in the page's "entryOrder". False,
    // nothing changed, when the file does not read as a JSON object.
    [[nodiscard]] bool ReadLayout(int inPage = 1, int* outSkipped = nullptr);
    VJSONObject* GetFormJSON() const { return fForm.Get(); }

    // ---- Objects (owned once added)
    void AddObject(VJsonLayoutObject* inObject);
    // Takes the object out (not disposed of: the caller owns it again).
    bool RemoveObject(VJsonLayoutObject* inObject);
    ::LayoutObject* GetFirstObject() const { return fFirst; }
    VJsonLayoutObject* FindObject(const VString& inName) const;

    // ---- Names
    // Changes inName into a name no other object of the form uses: a taken
    // name loses its trailing number and gets the next free one.
    void MakeUniqueObjectName(VString& ioName, bool inUnused, std::vector<VString>* inOtherNames) const;
    // Gives the object the name, made unique.
    void AcceptObjectName(VString& ioName, ::LayoutObject* inObject, std::vector<VString>* inOtherNames);
    // Renames the object; an empty name or one another object has is
    // refused (false). An object whose method is its standard method file
    // takes its file along; a failure there refuses the name.
    bool RenameObject(VJsonLayoutObject* inObject, VString& ioName, bool inUnused);

    // ---- Entry order of the page
    void AppendToEntryOrder(VJsonLayoutObject* inObject);
    // 1-based position, 0 when the object is not in it.
    int GetEntryOrderIndex(const ::LayoutObject* inObject, bool inMasterVisible, bool inUnused) const;

    // ---- Geometry stamp, dirty mark
    void TouchGeometryStamp() { ++fGeometryStamp; }
    uint32_t GetGeometryStamp() const { return fGeometryStamp; }
    uint32_t GetActivationStamp() const { return fActivationStamp; }
    bool IsDirty() const { return fDirty; }
    void SetDirty(bool inDirty) { fDirty = inDirty; }

    // ---- Methods
    int GetObjectMethodInfo(VLayoutMethodInfo* outInfo, const VJsonLayoutObject* inObject) const;
    // The file of a path relative to the form's folder; false when the path
    // is empty or leaves the folder.
    bool ResolveFormPath(const VString& inRelativePath, VFilePath& outPath) const;
    // Copies a method file of the form (paths relative to its folder); the
    // destination must not exist.
    [[nodiscard]] VError DuplicateMethod(const VString& inFrom, const VString& inTo);
    // Asks whether a duplicated object uses the same method file or a copy;
    // the answer (1 = a copy) goes into ioContext. Headless, the answer
    // given by SetUseOrDuplicateAnswer (0 until then).
    void RequestUserAction_UseOrDuplicate(const VString& inName, const VString& inMethodPath,
                                          UserActionRequestCtx& ioContext);
    void SetUseOrDuplicateAnswer(std::function<int(const VString&, const VString&)> inAnswer)
    {
        fUseOrDuplicate = std::move(inAnswer);
    }

    // ---- Undo
    // Opens an undo step for the property; the records added go into it
    // (owned by the document).
    void StartUndoCommand(::LayoutObject::ObjectProperty inID);
    void AddUndoCommand(VUndoCmd* inCommand);
    // Undoes the last step (its records from the last to the first); the
    // records it gives back can redo it.
    bool Undo() { return fUndo.Undo(true); }
    bool Redo() { return fUndo.Redo(); }
    bool CanUndo() const { return fUndo.CanUndo(); }
    bool CanRedo() const { return fUndo.CanRedo(); }
    size_t CountUndoSteps() const { return fUndo.CountUndoSteps(); }
    VUndoLayout& GetUndoLayout() { return fUndo; }

private:
    V8ZDatabase* fDatabase;
    VRefPtr<VJSONObject> fForm;
    VFilePath fFormFile, fFolder;
    VString fName;
    short fDestination = 0;
    VDB8ZTableProxy* fTable = nullptr;
    VView* fView = nullptr;
    uint16_t fVarDrawingMode = 0;
    ::LayoutObject* fFirst = nullptr;
    ::LayoutObject* fLast = nullptr;
    std::vector<VJsonLayoutObject*> fEntryOrder;
    uint32_t fGeometryStamp = 0;
    uint32_t fActivationStamp = 1;
    bool fDirty = false;
    VUndoLayout fUndo;
    std::function<int(const VString&, const VString&)> fUseOrDuplicate;
};

}   // namespace ovak
