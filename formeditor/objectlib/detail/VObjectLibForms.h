// The form of a library item as the library reads, fills and previews it:
// a binary form document over the "FO8Z" resource of a binary library, or
// a project form document over its form file. Both copy their page-1
// objects to a pasteboard and paste a pasteboard's objects into page 1
// (with an undo step), the binary ones as the binary form editor's
// clipboard form, the project ones as their JSON definitions.
// Thread rule: the task of the user interface.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/VString.h"

class LayoutObject;
class VIFFLayoutContent;

namespace ovak {

class V8ZDatabase;
class VColor;
class VDB8ZTableProxy;
class VJSONLayoutDocument;
class VScrap;
class VValueBag;

namespace objlib_detail {

class FormDocument {
public:
    ~FormDocument();
    FormDocument(const FormDocument&) = delete;
    FormDocument& operator=(const FormDocument&) = delete;

    // The form of that id in the list of the table (null: the project
    // forms), read with page 1 current; null when it does not read. The
    // library skips such a form: either way the error stack is left as it
    // was.
    static std::unique_ptr<FormDocument> Open(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, int32_t inFormID);
    // A project form document over a form file already written.
    static std::unique_ptr<FormDocument> OpenJSON(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, int32_t inFormID);
    // A new binary form of pages 0 and 1 without objects.
    static std::unique_ptr<FormDocument> NewBinary(V8ZDatabase* inDatabase, int32_t inFormID);

    bool IsProject() const { return fJSON != nullptr; }
    V8ZDatabase* GetDatabase() const { return fDatabase; }
    VJSONLayoutDocument* GetJSONDocument() const { return fJSON.get(); }
    VIFFLayoutContent* GetBinaryDocument() const { return fBinary.get(); }
    // The first object of page 1.
    ::LayoutObject* GetFirstObject() const;

    // Every object of page 1 to the pasteboard (not emptied first), with
    // the source bag naming this database. False without objects.
    bool CopyToScrap(VScrap& ioScrap);
    // The pasteboard's objects of this document's kind into page 1, as one
    // undo step; false when it holds none that read.
    bool PasteFromScrap(VScrap& ioScrap);
    // The binary form packed into its "FO8Z" resource, the project form
    // written to its file.
    [[nodiscard]] bool Save();
    // A preview of page 1's objects as PNG; false for an empty one.
    bool BuildPreview(const VColor& inBackground, std::vector<uint8_t>& outPNG);

private:
    FormDocument() = default;

    V8ZDatabase* fDatabase = nullptr;
    int32_t fFormID = 0;
    std::unique_ptr<VIFFLayoutContent> fBinary;
    std::unique_ptr<VJSONLayoutDocument> fJSON;
};

// Whether the pasteboard holds form objects of the kind of the database's
// forms (project or binary).
bool ScrapHasFormObjects(const V8ZDatabase* inDatabase, const VScrap& inScrap);
// The bag that says where copied form objects come from.
void FillSourceBag(const V8ZDatabase* inDatabase, VValueBag& ioBag);
// The UUID text of the database's engine base (empty without a base).
VString DatabaseUUIDText(const V8ZDatabase* inDatabase);

// Project form objects on a pasteboard: the clipboard document of project
// forms ({"objects": {name: definition}, "methods": {reference: text}}) as
// UTF-16 text of this machine's order ended by a zero unit, and the source
// bag. A paste names the objects and writes their method files beside the
// form by the rule of every paste into a form (VJSONLayoutDocument::
// PasteObjectMethods), as one undo step with the objects; a method that
// cannot be written pastes nothing (0, the reason on the error stack).
bool CopyJSONObjectsToScrap(VJSONLayoutDocument& inDocument, VScrap& ioScrap);
int32_t PasteJSONObjectsFromScrap(VJSONLayoutDocument& ioDocument, const VScrap& inScrap);

}   // namespace objlib_detail
}   // namespace ovak
