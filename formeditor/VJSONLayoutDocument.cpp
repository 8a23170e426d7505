// A project form open in the form editor: its objects, names, entry order,
// method files and undo steps.
#include "formeditor/VJSONLayoutDocument.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "project/V8ZFileExtensions.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/VJSONLayoutPageList.h"
#include "formeditor/VFormEditorMgr_JSON.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/shared/detail/VLayoutNames.h"
#include "formeditor/detail/VLayoutDocumentProps.h"
#include "formeditor/VJsonLayoutObject.h"
#include "forms/model/VJSONForm.h"
#include "forms/model/VJSONFormCSSParser.h"
#include "platform/core/VUnitsHash.h"
#include "forms/records/VFormInfo.h"
#include "database/V8ZUserLockManager.h"
#include "methods/VDatabaseMethods.h"
#include "opening/host/V8ZProjectFormLists.h"
#include "methods/VFileMethodRepository.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VErrorContextInstaller.h"
#include "platform/core/VJSONCloner.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONWriter.h"
#include "platform/graphics/VPrintSettings.h"
#include "platform/gui/VFileDialog.h"
#include "values/IntegerText8Z.h"
#include "values/VLocalizedStrings.h"
#include "formeditor/widgets/detail/VJsonWidgets.h"

namespace ovak {

namespace fs = std::filesystem;

namespace {

// Reports the file's modification time to the nanosecond. An empty path or a failed stat returns
// false and leaves outTime as it was, so the callers that ignore the result after reading or
// saving then keep their former stamp.
bool LayoutDocumentFileTime(const VFilePath& inFile, struct timespec& outTime)
{
    struct stat info {};
    if (inFile.GetPath().IsEmpty() || ::stat(inFile.GetPath().ToStdString().c_str(), &info) != 0)
        return false;
    outTime = info.st_mtim;
    return true;
}

}   // namespace

// Nothing is read here: the document starts with empty lists for pages 0 and 1 until ReadLayout
// fills them. The 1 given to the page list does not count page 0, which is why the loops of this
// class run up to and including GetCount().
VJSONLayoutDocument::VJSONLayoutDocument(V8ZDatabase* inDatabase, const VFilePath& inFormFile)
    : fDatabase(inDatabase), fFormFile(inFormFile), fProps(std::make_unique<VLayoutDocumentProps>()),
      fPages(std::make_unique<VJSONLayoutPageList>(1))
{
    (void)fFormFile.GetFolder(fFolder);
    // The form is named after its folder, not after its file: a file in the folder Invoice gives
    // the name Invoice.
    fFolder.GetFolderName(fName);
}

// A document made this way has no file path, so ReadLayout takes its fDynamic branch and reads the
// copy in fForm. An early return or a failed clone does not set fDynamic, and ReadLayout needs
// that flag when there is no file.
VJSONLayoutDocument::VJSONLayoutDocument(V8ZDatabase* inDatabase, const VFormInfo* inInfo)
    : fDatabase(inDatabase), fProps(std::make_unique<VLayoutDocumentProps>()),
      fPages(std::make_unique<VJSONLayoutPageList>(1))
{
    if (inInfo == nullptr)
        return;
    inInfo->GetName(fName);
    const VJSONForm* form = inInfo->GetJSONForm();
    if (form == nullptr || form->GetFormObject() == nullptr)
        return;
    // The definition is shared with the running forms: the document edits
    // a copy of its own.
    VJSONValue copy;
    VJSONCloner cloner;
    if (cloner.CloneObject(form->GetFormObject(), copy) == VE_OK && copy.GetObject() != nullptr) {
        // fForm must hold a reference of its own, since copy goes away when the constructor ends.
        fForm = VRefPtr<VJSONObject>(copy.GetObject());
        fDynamic = true;
    }
}

VJSONLayoutDocument::~VJSONLayoutDocument()
{
    // The records may point at the objects: they go first, their put-off
    // work cancelled.
    fUndo.KillDeferred(true);
    fUndo.Reset();
    _DisposePages();
}

void VJSONLayoutDocument::InitCommandManager(V8ZDatabase* inDatabase, bool inBuildValues)
{
    fCommandMgr.reset(VJSONLayoutCommandMgr::Create(inDatabase, inBuildValues));
}

// The page lists own their objects, including page 0, so a count of 3 means four chains to free.
// The next pointer is taken before the delete because it lives in the object deleted. Afterwards
// fPages is null until a load or _Pages() makes a new list, hence the tests for it in the other
// methods.
void VJSONLayoutDocument::_DisposePages()
{
    if (!fPages)
        return;
    for (int page = 0; page <= fPages->GetCount(); ++page) {
        ::LayoutObject* object = fPages->GetFirst(page);
        while (object != nullptr) {
            ::LayoutObject* next = object->GetNextObject();
            delete object;
            object = next;
        }
    }
    fPages.reset();
}

// Gives a page list in which the current page exists, creating or lengthening it as needed but not
// shortening it. With page 0 current and no list, std::max still makes a list with page 1.
VJSONLayoutPageList& VJSONLayoutDocument::_Pages()
{
    if (!fPages)
        fPages = std::make_unique<VJSONLayoutPageList>(std::max(fCurrentPage, 1));
    if (fPages->GetCount() < fCurrentPage)
        fPages->Resize(fCurrentPage);
    return *fPages;
}

// Page 0 is not counted, so 0 means either no list or page 0 alone. Walks over the whole form go
// from 0 to this number inclusive.
int VJSONLayoutDocument::GetPageCount() const { return fPages ? fPages->GetCount() : 0; }

::LayoutObject* VJSONLayoutDocument::GetFirstOfPage(int inPage) const
{
    // Without a list this gives null for page 0, so the walk of FindFirstNamed from 0 to
    // GetPageCount() runs once over an empty chain and needs no test of its own.
    if (!fPages || inPage < 0 || inPage > fPages->GetCount())
        return nullptr;
    return fPages->GetFirst(inPage);
}

// ---- Reading the form

bool VJSONLayoutDocument::ReadLayout(unsigned, bool inForDisplay)
{
    // With no file the definition copied by the constructor is read instead, and the result is a
    // form that cannot be edited: see the flags set by _ReadJSONLayout. The first argument of this
    // method is ignored.
    if (fFormFile.GetPath().IsEmpty())
        return fDynamic && _ReadJSONLayout(fForm.Get());
    // What goes wrong while reading stays here: the caller learns it from
    // the result.
    StErrorContextInstaller errors(false, true);
    // The list holds bare pointers, so entries from an earlier read must go before a new load can
    // add its own.
    fPostInit.clear();
    std::ifstream in(fFormFile.GetPath().ToStdString(), std::ios::binary);
    if (!in)
        return false;
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    VJSONValue value;
    if (VJSONImporter::ParseUTF8(text.data(), text.size(), value) != VE_OK)
        return false;
    VJSONObject* root = value.GetObject();
    if (root == nullptr)
        return true;
    // The styles work on the same root that LoadFromJSON reads next and keeps as fForm, so they
    // have to come first. A read for editing skips them and works on the definition as the file
    // has it.
    if (inForDisplay) {
        VRefPtr<VFolder> folder(new VFolder(fFolder), false);
        VJSONFormCSSParser::Parse(fDatabase, folder.Get(), root, nullptr);
    }
    (void)LoadFromJSON(root, inForDisplay);
    // Objects registered through AddObjectToPostInit during the load are named here, once the
    // objects of every page exist. The pointers are dropped right after, since nothing keeps that
    // list in step with later deletions.
    for (VJsonLayoutObject* object : fPostInit)
        object->NameObject();
    fPostInit.clear();
    fCurrentPage = 1;
    // A form read from its file counts as locked by this document, so fEditable follows the file's
    // write access alone. CheckFileWritable combines the same two flags again before a changed
    // form is saved.
    fLockHeld = true;
    fFileWritable = ::access(fFormFile.GetPath().ToStdString().c_str(), W_OK) == 0;
    fEditable = fFileWritable;
    (void)LayoutDocumentFileTime(fFormFile, fFileStamp);
    // Save() is called here and after a successful write, the two moments when the document and
    // its file agree. It has to follow the Reset, which drops the steps of the former content.
    fUndo.Reset();
    fUndo.Save();
    fDirty = false;
    return true;
}

// Reads a definition held in memory. Clearing the lock flag, the writable flag and fEditable makes
// the form view-only, so SaveToJson stops at its fEditable test and the entry order methods that
// change the order refuse. The undo steps need no reset here because LoadFromJSON does it.
bool VJSONLayoutDocument::_ReadJSONLayout(VJSONObject* inForm)
{
    if (inForm == nullptr)
        return false;
    fPostInit.clear();
    (void)LoadFromJSON(inForm, false);
    for (VJsonLayoutObject* object : fPostInit)
        object->NameObject();
    fPostInit.clear();
    fCurrentPage = 1;
    fLockHeld = false;
    fFileWritable = false;
    fEditable = false;
    fDirty = false;
    return true;
}

// Rebuilds pages, properties and groups from a root object. It returns 0 without a root, -36 when
// there is no "pages" array and 1 when loaded; both callers above ignore the number. In the -36
// case the former pages are already gone and fPages stays null, while fForm and the properties
// belong to the new root.
int VJSONLayoutDocument::LoadFromJSON(VJSONObject* inRoot, bool inForDisplay)
{
    if (inRoot == nullptr)
        return 0;
    // The same order as in the destructor: the undo records may point at the objects that
    // _DisposePages deletes.
    fUndo.KillDeferred(true);
    fUndo.Reset();
    _DisposePages();
    // Remembered because a read for display leaves out the pages' entry orders and the groups;
    // GetEntryOrderIndex then answers 0 instead of numbers from an order that was not read.
    fReadForDisplay = inForDisplay;
    // Each read numbers its default names from 1 again.
    std::fill(std::begin(fNameCounters), std::end(fNameCounters), 0u);
    // The document must hold the root itself: in ReadLayout the only other holder is a local JSON
    // value that ends with that call.
    fForm = VRefPtr<VJSONObject>(inRoot);
    // The properties read the root as it is: nothing is written into it.
    fProps = std::make_unique<VLayoutDocumentProps>();
    fProps->SetLoadedSettings(inRoot);
    fProps->Load();
    fDestination = fProps->Get_Destination();
    VJSONValue pagesValue;
    const VJSONArray* pages = inRoot->GetProperty(VString("pages"), pagesValue) ? pagesValue.GetArray() : nullptr;
    if (pages == nullptr)
        return -36;
    // The pointer refers to data held by the two values declared beside it. They stand outside the
    // if so that they live until InitNamedSelections at the end.
    const VJSONObject* groups = nullptr;
    VJSONValue editor, groupsValue;
    if (!inForDisplay && inRoot->GetProperty(VString("editor"), editor) && editor.GetObject() != nullptr &&
        editor.GetObject()->GetProperty(VString("groups"), groupsValue))
        groups = groupsValue.GetObject();

    const int count = int(pages->GetCount());
    // Element 0 of the array is page 0, which the list does not count: four elements give a count
    // of 3 and the pages 0 to 3. An empty array would give -1, hence the lower limit of 0.
    fPages = std::make_unique<VJSONLayoutPageList>(std::max(count - 1, 0));
    for (int i = 0; i < count; ++i) {
        // An element may be null, as SaveToJson writes it for a page with nothing on it. Then
        // there is no "objects" value either and the page keeps its empty chain, but it still uses
        // up its number.
        const VJSONObject* page = pages->GetAtPtr(size_t(i))->GetObject();
        VJSONValue objectsValue;
        const VJSONObject* objects =
            page != nullptr && page->GetProperty(VString("objects"), objectsValue) ? objectsValue.GetObject() : nullptr;
        if (objects == nullptr)
            continue;
        VJsonLayoutObject* first = nullptr;
        VJsonLayoutObject* last = nullptr;
        // The order of the properties becomes the order of the chain, which is the z-order, and
        // each property name is the object's name. SaveToJson compares and writes in this same
        // order.
        for (VIndex n = 0; n < objects->GetCount(); ++n) {
            VJsonLayoutObject* object = nullptr;
            // A missing or unknown "type" drops the object.
            if (!VJsonLayoutObject::CreateFromJSON(*objects->GetNthName(n), *objects->GetNthValue(n), this, object))
                continue;
            object->SetDocument(this);
            // The chain is linked both ways as it grows: the new object points back at the last
            // one, which then points forward at it. RemoveObject and the page's first and last
            // pointers rely on both directions agreeing.
            object->SetPreviousObject(last);
            object->SetNextObject(nullptr);
            if (last != nullptr)
                last->SetNextObject(object);
            else
                first = object;
            last = object;
            object->NameObject();
        }
        // The page cannot be null at this point, since its "objects" value was found. Without an
        // "entryOrder" array the page gets null, and its fields are then numbered by the z-order.
        VJSONValue order;
        const VJSONArray* entryOrder =
            !inForDisplay && page->GetProperty(VString("entryOrder"), order) ? order.GetArray() : nullptr;
        fPages->InitPage(i, first, last, entryOrder);
    }
    fCurrentPage = 1;
    // The groups come last, when every page has its objects and the names in them can be matched.
    if (groups != nullptr)
        fPages->InitNamedSelections(groups);
    return 1;
}

// Keeps a bare pointer without taking the object over, and ignores null. The entry counts for the
// read in progress only, as both read methods empty the list before and after the load.
void VJSONLayoutDocument::AddObjectToPostInit(VJsonLayoutObject* inObject)
{
    if (inObject != nullptr)
        fPostInit.push_back(inObject);
}

// Looks for the header that SaveToJson writes: an object under "$8z" whose "kind" is the text
// "form", letter case aside, so "Form" passes too. The version is not looked at, and the second
// argument is ignored.
bool VJSONLayoutDocument::IsJSONForm(const VJSONValue& inValue, bool)
{
    const VJSONObject* root = inValue.GetObject();
    VJSONValue header, kind;
    if (root == nullptr || !root->GetProperty(VString("$8z"), header) || header.GetObject() == nullptr ||
        !header.GetObject()->GetProperty(VString("kind"), kind))
        return false;
    const VString* text = kind.GetStringPtr();
    return text != nullptr && text->EqualToString(VString("form"), false);
}

// True when the file on disk is newer than the stamp taken at the last read or save. With a stamp
// of 100 s and 500 ns, a file at 100 s and 501 ns is newer, while one at 99 s and 900 ns is not. A
// file that cannot be found gives false.
bool VJSONLayoutDocument::CheckDocumentTimeStamp() const
{
    struct timespec now {};
    if (!LayoutDocumentFileTime(fFormFile, now))
        return false;
    return now.tv_sec > fFileStamp.tv_sec || (now.tv_sec == fFileStamp.tv_sec && now.tv_nsec > fFileStamp.tv_nsec);
}

// ---- Saving the form

bool VJSONLayoutDocument::SaveToJson(VJSONValue& outForm)
{
    // The result stays null on every failure and is set only at the very end. The work itself is
    // done in place on fForm, so a failure halfway can leave some of its properties already
    // updated.
    outForm = VJSONValue(JSON_null);
    if (!fPages || fPages->GetCount() == 0 || !fForm)
        return false;
    // Editing the root that was read, rather than building a new one, keeps the properties this
    // method does not handle. The same holds for the editor object and for each page below.
    VJSONObject* root = fForm.Get();
    VRefPtr<VJSONObject> header(new VJSONObject(), false);
    if (!header->SetProperty(VString("version"), VJSONValue(VString("1"))) ||
        !header->SetProperty(VString("kind"), VJSONValue(VString("form"))) ||
        !root->SetProperty(VString("$8z"), VJSONValue(header.Get())))
        return false;

    // An "editor" object already there is used again so that its other settings survive; only
    // "groups" is replaced or removed. If nothing is left in it, the whole property is dropped at
    // the end.
    VJSONValue editorValue;
    VRefPtr<VJSONObject> editor;
    if (root->GetProperty(VString("editor"), editorValue) && editorValue.GetObject() != nullptr)
        editor = VRefPtr<VJSONObject>(editorValue.GetObject());
    else
        editor = VRefPtr<VJSONObject>(new VJSONObject(), false);
    VRefPtr<VJSONObject> groups(fPages->SaveNamedSelectionsToJSon(), false);
    if (groups) {
        if (!editor->SetProperty(VString("groups"), VJSONValue(groups.Get())))
            return false;
    } else {
        (void)editor->RemoveProperty(VString("groups"));
    }

    VJSONValue pagesValue;
    VRefPtr<VJSONArray> pages;
    if (root->GetProperty(VString("pages"), pagesValue) && pagesValue.GetArray() != nullptr) {
        pages = VRefPtr<VJSONArray>(pagesValue.GetArray());
    } else {
        pages = VRefPtr<VJSONArray>(new VJSONArray(), false);
        if (!root->SetProperty(VString("pages"), VJSONValue(pages.Get())))
            return false;
    }
    // One element per page plus page 0. Elements past the end belong to deleted pages and go
    // first: with a page count of 2 and five elements, three are kept and two are removed from
    // index 3.
    const size_t count = size_t(fPages->GetCount()) + 1;
    if (pages->GetCount() > count)
        (void)pages->RemoveAt(count, pages->GetCount() - count);
    for (size_t i = 0; i < count; ++i) {
        // An element that is not an object, such as the null of an empty page, gets a new object
        // to write into. It turns back into null below if it stays empty.
        VJSONValue element = pages->GetAt(i);
        if (element.GetObject() == nullptr)
            element = VJSONValue(VRefPtr<VJSONObject>(new VJSONObject(), false).Get());
        VJSONObject* page = element.GetObject();
        // The names are held by address, which works because the objects are neither renamed nor
        // deleted while this page is written.
        std::vector<std::pair<const VString*, VJSONValue>> entries;
        for (::LayoutObject* o = fPages->GetFirst(int(i)); o != nullptr; o = o->GetNextObject())
            if (auto* object = dynamic_cast<VJsonLayoutObject*>(o))
                entries.emplace_back(&object->GetName(), object->GetJson());
        // The page's object as read often holds these very objects, named
        // so and in this order: it is kept rather than built again.
        VJSONValue currentValue;
        VJSONObject* current = page->GetProperty(VString("objects"), currentValue) ? currentValue.GetObject() : nullptr;
        // The same means as many entries, each with the very same JSON object and exactly the same
        // name at the same position. A rename, a move in the z-order, an addition or a removal
        // each break one of these tests, and the page's object is then built again in chain order.
        bool same = current != nullptr && size_t(current->GetCount()) == entries.size();
        for (size_t n = 0; same && n < entries.size(); ++n)
            same = current->GetNthValue(VIndex(n))->GetObject() == entries[n].second.GetObject() &&
                   current->GetNthName(VIndex(n))->EqualToStringRaw(*entries[n].first);
        VRefPtr<VJSONObject> objects;
        if (same) {
            objects = VRefPtr<VJSONObject>(current);
        } else {
            objects = VRefPtr<VJSONObject>(new VJSONObject(), false);
            if (!objects->Reserve(VIndex(entries.size())))
                return false;
            for (const auto& [name, json] : entries)
                if (!objects->SetProperty(*name, json))
                    return false;
        }
        // A page with nothing at all is written null.
        if (objects->IsEmpty() && page->IsEmpty()) {
            // The element is written as null rather than left out, because the position in the
            // array is the page's number: dropping it would shift the pages after it.
            element = VJSONValue(JSON_null);
        } else {
            if (!page->SetProperty(VString("objects"), VJSONValue(objects.Get())))
                return false;
            fPages->GetEntryOrder(int(i)).SaveToJSON(element);
        }
        if (!pages->SetAt(i, element))
            return false;
    }
    if (editor->IsEmpty())
        (void)root->RemoveProperty(VString("editor"));
    else if (!root->SetProperty(VString("editor"), VJSONValue(editor.Get())))
        return false;
    // The caller receives the live root and not a copy, so later edits of the document show in it.
    // The file version of SaveToJson turns it into text right away.
    outForm = VJSONValue(root);
    return true;
}

// Cancelling the dialog gives an empty path, which SaveToJson answers with an error and without
// writing.
VFilePath VJSONLayoutDocument::ChooseDestFile()
{
    VPutFileDialog dialog;
    VRefPtr<VFileDialogFilter> filter(new VPutFileDialogFilter(), false);
    (void)filter->AddFileKind(VString("public.json"));
    dialog.SetFilter(filter.Get());
    dialog.SetDefaultFileName(VString("untitled.json"));
    VFilePath chosen;
    if (!dialog.RunAndGetFilePath(chosen))
        return VFilePath();
    return chosen;
}

bool VJSONLayoutDocument::CheckFileWritable()
{
    // The system says whether we may write; the file's permissions are
    // never changed to make it so.
    const std::string path = fFormFile.GetPath().ToStdString();
    // A file that does not exist yet counts as writable, since the save creates it. errno is read
    // straight after the second access call; a failure other than ENOENT, such as a folder that
    // may not be searched, counts as not writable.
    fFileWritable = ::access(path.c_str(), W_OK) == 0 || (::access(path.c_str(), F_OK) != 0 && errno == ENOENT);
    // Both are needed: a form from memory has no lock, so no file permission can make it editable.
    fEditable = fLockHeld && fFileWritable;
    return fFileWritable;
}

// Writes the form to its file and returns true only once the new text has replaced the old. inFile
// serves a document that has no file yet; it does not redirect one that has. Every step that can
// refuse comes before the rename, so a refusal leaves the former file's content alone.
bool VJSONLayoutDocument::SaveToJson(const VFilePath* inFile)
{
    if (inFile != nullptr && fFormFile.GetPath().IsEmpty())
        fFormFile = *inFile;
    // The dialog is shown only for a form that may be edited; any other ends at the fEditable test
    // below without a question or an error.
    if (fFormFile.GetPath().IsEmpty() && fEditable)
        fFormFile = ChooseDestFile();
    // Access may have changed since the form was read, so it is asked again when there are edits
    // to write. This also updates fEditable, which the next test reads.
    if (fDirty && !fFormFile.GetPath().IsEmpty())
        (void)CheckFileWritable();
    if (!fEditable)
        return false;
    if (fFormFile.GetPath().IsEmpty()) {
        (void)vThrowError(MakeError(kCOMPONENT_TOOLBOX, 3));
        return false;
    }
    // A new name first: refused (taken since, the folder could not move),
    // nothing is written and the form keeps its edits.
    if (!_SaveNewName()) {
        (void)vThrowError(MakeError(kCOMPONENT_TOOLBOX, 3));
        return false;
    }
    VJSONValue form;
    if (!SaveToJson(form)) {
        (void)vThrowError(MakeError(kCOMPONENT_TOOLBOX, 3));
        return false;
    }
    VString text;
    VJSONWriter writer(kJSONWriter_EscapeControls | kJSONWriter_Pretty);
    if (writer.StringifyValue(form, text) != VE_OK)
        return false;
    // The text goes into a file beside the form and replaces it at once: a
    // failed write leaves the former file whole. The new file takes the
    // former one's permissions.
    const std::string path = fFormFile.GetPath().ToStdString();
    // The temporary file must be in the same folder because rename cannot move a file from one
    // file system to another.
    const std::string temporary = path + ".saving";
    const std::string bytes = text.ToStdString();
    {
        // The block ends the stream's life before the file is handled by its path.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        out.close();
        // Tested after close, because the last buffered bytes are written only then: a full disk
        // may show up at that moment. The one test also covers a file that could not be opened and
        // a failed write.
        if (!out) {
            ::unlink(temporary.c_str());
            return false;
        }
    }
    // For a form saved the first time there is no former file, and the new one keeps the mode it
    // was created with. The mask takes the file type off the mode: 0100644 becomes 0644.
    struct stat former {};
    if (::stat(path.c_str(), &former) == 0)
        (void)::chmod(temporary.c_str(), former.st_mode & 07777);   // as it was: a failure keeps the umask's mode
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        (void)vThrowError(MakeError(kCOMPONENT_TOOLBOX, 3));
        return false;
    }
    (void)LayoutDocumentFileTime(fFormFile, fFileStamp);
    // Document and file agree from here on. The stamp was taken again just before this, otherwise
    // CheckDocumentTimeStamp would report this very save as a change made outside.
    fDirty = false;
    fUndo.Save();
    // The project's list keeps each form's destination and shared flag.
    if (auto* list = dynamic_cast<VFormList_json*>(GetFormList())) {
        // The list is asked for the name it holds under this form's id, and it is that name the
        // change is reported under. A form list of another class, or an id it does not know, is
        // passed over and the save still succeeds.
        VString listed;
        if (list->GetFormNameFromID(GetResourceID(), listed))
            list->FormDidChanged(listed, form.GetObject());
    }
    return true;
}

// The pending new name is cleared as well, or the next save would still apply it through
// _SaveNewName. The answer of the undo list is ignored because RevertToFactory empties that list
// and reads the form again; the result is whether that read worked.
bool VJSONLayoutDocument::RevertToSaved()
{
    fDirty = false;
    fNewName.Clear();
    (void)fUndo.RevertToSaved();
    return RevertToFactory();
}

// Drops everything that refers to the old objects before reading: the undo steps first, then the
// copy kept for duplication, then the pages. The read is one for editing, so groups and entry
// orders come back too. Views are attached again only afterwards, when the new objects exist.
bool VJSONLayoutDocument::RevertToFactory()
{
    fUndo.Reset();
    fDupCopy = nullptr;
    _DisposePages();
    fForm = nullptr;
    fProps = std::make_unique<VLayoutDocumentProps>();
    // The file may name another inherited form and page format now.
    fBaseForm.reset();
    fPrintSettingsStale = true;
    const bool read = ReadLayout(unsigned(-1), false);
    // Page 0 is attached separately when it is shown beneath another page. When it is the current
    // page itself, the call below is enough.
    if (fShowPage0 && fCurrentPage != 0)
        AttachLayoutObject(0);
    AttachLayoutObject(-1);
    ++fRedrawCount;
    return read;
}

// ---- Objects

void VJSONLayoutDocument::AddObject(VJsonLayoutObject* inObject) { AddObjectToPage(inObject, fCurrentPage); }

// Takes an object out of the form without deleting it: from then on it belongs to the caller. The
// pages' own chains are searched, not the contents of containers, so an object held inside another
// gives false. Its place in the entry order and in its group goes with it.
bool VJSONLayoutDocument::RemoveObject(VJsonLayoutObject* inObject)
{
    if (!fPages || inObject == nullptr)
        return false;
    for (int page = 0; page <= fPages->GetCount(); ++page) {
        ::LayoutObject* found = fPages->GetFirst(page);
        while (found != nullptr && found != inObject)
            found = found->GetNextObject();
        if (found == nullptr)
            continue;
        ::LayoutObject* previous = found->GetPreviousObject();
        ::LayoutObject* next = found->GetNextObject();
        // A missing neighbour means the object stood at an end of the chain, and the page's first
        // or last pointer is moved instead. Taking A out of A, B makes B the first with no
        // previous; taking out the sole object sets both pointers to null.
        if (previous != nullptr)
            previous->SetNextObject(next);
        else
            fPages->SetFirst(page, next);
        if (next != nullptr)
            next->SetPreviousObject(previous);
        else
            fPages->SetLast(page, previous);
        // Cleared so that the object no longer leads into this chain when it is added elsewhere or
        // kept by an undo record.
        found->SetNextObject(nullptr);
        found->SetPreviousObject(nullptr);
        (void)fPages->GetEntryOrder(page).RemoveObject(inObject);
        // The group refers to the object as well and would keep a pointer to one that has left the
        // form.
        if (VLayoutNamedSelection* group = inObject->GetNamedSelection())
            group->Remove(inObject);
        fDirty = true;
        return true;
    }
    return false;
}

namespace {

// The objects of a chain and of the containers it holds (not groups), depth
// first: the order in which the first of a name is found.
void CollectChain(::LayoutObject* inFirst, std::vector<VJsonLayoutObject*>& ioObjects)
{
    // A container comes before its contents and its contents before its next sibling. The order
    // counts: FindFirstNamed lets the first object of a name keep the place, so a container wins
    // over a field of the same name inside it.
    for (::LayoutObject* object = inFirst; object != nullptr; object = object->GetNextObject()) {
        if (auto* json = dynamic_cast<VJsonLayoutObject*>(object))
            ioObjects.push_back(json);
        if (object->CanContainSubObject() && !object->IsGroup())
            CollectChain(object->GetFirst(), ioObjects);
    }
}

}   // namespace

namespace {

// Whether the place holds the name: its hash, length and first units,
// then the rest of a longer name in the object's own.
bool ld_PlaceHolds(const UniChar* inShort, uint16_t inLength, const VJsonLayoutObject* inObject, const UniChar* inUnits,
                   size_t inCount, size_t inShortCount)
{
    // Stored lengths stop at 65535, so the searched length is capped the same way: names of 70000
    // and 65535 units look alike here. The full comparison at the end uses the real length and
    // tells them apart.
    if (inLength != uint16_t(std::min<size_t>(inCount, 0xFFFF)))
        return false;
    // The first units unit by unit: names are short, shorter than a call
    // to a block comparison.
    const size_t shown = std::min(inCount, inShortCount);
    for (size_t i = 0; i < shown; ++i)
        if (inShort[i] != inUnits[i])
            return false;
    // A name that fits in the place is settled here without touching the object, which spares a
    // memory access for the usual short names.
    if (inCount <= inShortCount)
        return true;
    const VString& name = inObject->GetName();
    return size_t(name.GetLength()) == inCount &&
           std::memcmp(name.GetCPointer() + shown, inUnits + shown, (inCount - shown) * sizeof(UniChar)) == 0;
}

}   // namespace

VJsonLayoutObject* VJSONLayoutDocument::FindFirstNamed(const VString& inName) const
{
    return FindFirstNamed(inName.GetCPointer(), inName.GetLength());
}

VJsonLayoutObject* VJSONLayoutDocument::FindFirstNamed(const UniChar* inUnits, VIndex inLength) const
{
    // An empty name finds nothing, even though objects without a name may be in the index.
    if (inUnits == nullptr || inLength <= 0)
        return nullptr;
    const size_t count = size_t(inLength);
    // Read before the walk: a change made meanwhile leaves the index stale
    // by its generation.
    const uint64_t generation = ::LayoutObject::GetStructureGeneration();
    // The index holds bare pointers and the names as they were when it was built. It can be
    // trusted only as long as every addition, removal and rename moves the structure generation
    // on; a change that forgets this would leave lookups reading deleted objects.
    if (!fNameIndexBuilt || fNameIndexGeneration != generation) {
        std::vector<VJsonLayoutObject*> objects;
        for (int page = 0; page <= GetPageCount(); ++page)
            CollectChain(GetFirstOfPage(page), objects);
        // At most half the places taken; of objects of one name, the first
        // in the walk keeps the place.
        size_t places = 16;
        // Eight objects fit in 16 places, nine need 32. The size must be a power of two for the
        // mask in hash & (places - 1), and at least half the places stay empty, so that each probe
        // is sure to end.
        while (places < objects.size() * 2)
            places *= 2;
        fNameIndex.assign(places, NameIndexPlace());
        for (VJsonLayoutObject* object : objects) {
            const VString& name = object->GetName();
            const UniChar* units = name.GetCPointer();
            const size_t length = size_t(std::max<VIndex>(name.GetLength(), 0));
            const uint32_t hash = HashUnits(units, length);
            size_t i = hash & (places - 1);
            // Tries the next place, wrapping round, until it meets an empty one or the same name.
            // In the second case the place is left as it is, so the object met first stays.
            while (fNameIndex[i].fObject != nullptr &&
                   !(fNameIndex[i].fHash == hash && ld_PlaceHolds(fNameIndex[i].fShort, fNameIndex[i].fLength,
                                                                  fNameIndex[i].fObject, units, length, kShortName)))
                i = (i + 1) & (places - 1);
            if (fNameIndex[i].fObject == nullptr) {
                NameIndexPlace& place = fNameIndex[i];
                place.fHash = hash;
                place.fLength = uint16_t(std::min<size_t>(length, 0xFFFF));
                const size_t shown = std::min(length, kShortName);
                // The units of an empty name may have no address, and memcpy must not be given a
                // null pointer even for zero bytes.
                if (shown > 0)
                    std::memcpy(place.fShort, units, shown * sizeof(UniChar));
                place.fObject = object;
            }
        }
        fNameIndexGeneration = generation;
        fNameIndexBuilt = true;
    }
    const uint32_t hash = HashUnits(inUnits, count);
    const size_t mask = fNameIndex.size() - 1;
    // Follows the same path as the insertion. Places are not emptied one by one, since the index
    // is rebuilt as a whole, so the first empty place proves that the name is absent.
    for (size_t i = hash & mask; fNameIndex[i].fObject != nullptr; i = (i + 1) & mask) {
        const NameIndexPlace& place = fNameIndex[i];
        if (place.fHash == hash &&
            ld_PlaceHolds(place.fShort, place.fLength, place.fObject, inUnits, count, kShortName))
            return place.fObject;
    }
    return nullptr;
}

VJsonLayoutObject* VJSONLayoutDocument::FindObject(const VString& inName) const
{
    // Names are unique in the whole form: every page is searched.
    for (int page = 0; page <= GetPageCount(); ++page) {
        // Walks the objects at each call, where FindFirstNamed uses its index, and compares
        // exactly: "total" does not find "Total". The name test in _IsObjectNameTaken, in
        // contrast, ignores letter case.
        VJsonLayoutObjectIterator it(fPages->GetFirst(page), false, true, true);
        for (::LayoutObject* object = it.GetCurrent(); object != nullptr; object = it.Advance())
            if (object->GetName().EqualToStringRaw(inName))
                return static_cast<VJsonLayoutObject*>(object);
    }
    return nullptr;
}

// ---- Names

namespace {

// A name without its control characters.
VString NamesWithoutControls(const VString& inName)
{
    // Units 0 to 31 and 127 are left out, so "a", a tab and "b" give "ab". A name made of such
    // units alone comes back empty, which the callers have to expect.
    VString clean;
    for (VIndex i = 0; i < inName.GetLength(); ++i) {
        const UniChar c = inName[i];
        if (c > 31 && c != 127)
            clean.AppendUniChar(c);
    }
    return clean;
}

}   // namespace

int VJSONLayoutDocument::ObjectKindFromJSONKind(const VString& inType)
{
    // The object kinds of the JSON form types, as each type's widget
    // registered it (the template manager knows the types by it too).
    return VJsonWidgets::EditorKindOf(inType);
}

void VJSONLayoutDocument::NameObject(int inKind, ::LayoutObject* inObject)
{
    NameObject(inKind, inObject, fNameCounters);
}

void VJSONLayoutDocument::NameObject(int inKind, ::LayoutObject* inObject, uint32_t* ioCounters)
{
    // An object that has a name is left alone and uses up no number, so a second call on the same
    // object changes nothing.
    if (inObject == nullptr || ioCounters == nullptr || !inObject->GetName().IsEmpty())
        return;
    // The plug-in kinds share the last counter.
    const int index = inKind >= 100 ? kNameCounters - 1 : inKind;
    // A kind outside the counters leaves the object unnamed. The test comes before the counter is
    // touched, which keeps the array access within its bounds.
    if (index < 0 || index >= kNameCounters)
        return;
    // Counted up before use, so numbers start at 1: with the base name "Button" the third unnamed
    // object of that kind becomes "Button3".
    const uint32_t number = ++ioCounters[index];
    VString name;
    // Without the editor's tables the number alone names the object.
    // The localized base name of the kind, else the editor's name of the
    // kind ("Button"), else "object".
    if (VFormEditorMgr_JSON* editors = VFormEditorMgr_JSON::Get()) {
        const int kind = inKind >= 100 ? 100 : inKind;
        gs(name, 182, kind);
        if (name.IsEmpty())
            name = editors->GetGlobals().GetKindName(kind);
        if (name.IsEmpty())
            name = VString("object");
    }
    name.AppendLong8(int64_t(number));
    inObject->SetName(name);
}

// Objects of all pages and named groups share one set of names, compared without regard to letter
// case: an object "Total" blocks "total". inExcept lets an object keep its own name, and
// inOtherNames adds names handed out but not yet given to an object.
bool VJSONLayoutDocument::_IsObjectNameTaken(const VString& inName, const ::LayoutObject* inExcept,
                                             const std::vector<VString>* inOtherNames) const
{
    for (int page = GetPageCount(); page >= 0; --page) {
        VJsonLayoutObjectIterator it(fPages->GetFirst(page), false, true, true);
        for (::LayoutObject* object = it.GetCurrent(); object != nullptr; object = it.Advance())
            if (object != inExcept && object->GetName().EqualToString(inName, false))
                return true;
        for (const VLayoutNamedSelectionMgr::Group& group : fPages->GetNamedSelections(page).GetGroups())
            if (group->GetName().EqualToString(inName, false))
                return true;
    }
    if (inOtherNames != nullptr)
        for (const VString& other : *inOtherNames)
            if (other.EqualToString(inName, false))
                return true;
    return false;
}

// Puts a free name into ioName and returns true only if that is exactly the name passed in; a
// removed control character counts as a change too. It does not add the result to inOtherNames, so
// a caller naming several objects must do that itself.
bool VJSONLayoutDocument::MakeUniqueObjectName(VString& ioName, bool inCheckMethodFiles,
                                               std::vector<VString>* inOtherNames) const
{
    if (!fPages)
        return false;
    VString candidate = NamesWithoutControls(ioName);
    if (candidate.IsEmpty())
        candidate = VString("Object");
    // A free name whose method file is there already would take that file
    // for its own.
    auto methodFileExists = [&](const VString& inName) {
        // The form of exists with an error code does not throw. A path that cannot be examined
        // counts as not there, so the name is accepted.
        VString path;
        VFilePath file;
        std::error_code error;
        return inCheckMethodFiles && VJsonLayoutObject::MakeStdObjectMethodPath(inName, path) &&
               ResolveFormPath(path, file) && fs::exists(file.GetPath().ToStdString(), error);
    };
    const VString base = candidate;
    for (int k = 1; _IsObjectNameTaken(candidate, nullptr, inOtherNames) || methodFileExists(candidate); ++k) {
        // Each try starts again from the base, otherwise the numbers of the failed tries would
        // pile up in the name.
        candidate = base;
        MakeNewName(candidate, k);
    }
    const bool unchanged = candidate.EqualToStringRaw(ioName);
    ioName = candidate;
    return unchanged;
}

// Like MakeUniqueObjectName, but the object's own present name does not count against it, method
// files are not looked at, and the result is set on the object. With a null object only the name
// is worked out.
void VJSONLayoutDocument::AcceptObjectName(VString& ioName, ::LayoutObject* inObject,
                                           std::vector<VString>* inOtherNames)
{
    if (!fPages)
        return;
    VString candidate = NamesWithoutControls(ioName);
    const VString base = candidate;
    for (int k = 1; _IsObjectNameTaken(candidate, inObject, inOtherNames); ++k) {
        candidate = base;
        MakeNewName(candidate, k);
    }
    if (inObject != nullptr)
        inObject->SetName(candidate);
    ioName = candidate;
}

namespace {

// Names compared with a few candidates at once, as object names compare
// (case aside): plain ASCII names by their lower-case units, any other
// name by the string comparison.
class CandidateNames {
public:
    // fNames and fFolded run in parallel: entry k of each belongs to candidate k, and Match
    // returns that k.
    explicit CandidateNames(const std::vector<VString>& inNames)
    {
        for (const VString& name : inNames) {
            fNames.push_back(name);
            fFolded.push_back(Fold(name));
        }
    }
    // The first candidate the name equals (-1: none).
    int Match(const VString& inName) const
    {
        const UniChar* units = inName.GetCPointer();
        const VIndex length = inName.GetLength();
        bool plain = true;
        for (VIndex i = 0; i < length && plain; ++i)
            plain = units[i] >= 0x20 && units[i] <= 0x7E;
        for (size_t k = 0; k < fNames.size(); ++k) {
            // An empty folded text is ambiguous: the candidate is either empty or not plain ASCII.
            // Looking at the name itself decides, so a candidate such as "Été" goes to the string
            // comparison while a truly empty one stays on the quick path.
            const bool bothPlain = plain && (!fFolded[k].empty() || fNames[k].IsEmpty());
            if (!bothPlain) {
                if (inName.EqualToString(fNames[k], false))
                    return int(k);
                continue;
            }
            const std::u16string& folded = fFolded[k];
            if (size_t(length) != folded.size())
                continue;
            VIndex i = 0;
            // Only the name being looked up is folded here, as the candidate's units are lower
            // case already. Equal lengths were checked above, so one index serves both.
            while (i < length && Lower(units[i]) == folded[size_t(i)])
                ++i;
            if (i == length)
                return int(k);
        }
        return -1;
    }

private:
    static char16_t Lower(UniChar inUnit)
    {
        return char16_t(inUnit >= 'A' && inUnit <= 'Z' ? inUnit + ('a' - 'A') : inUnit);
    }
    // The lower-case units of a name of printable ASCII only; empty for
    // any other name.
    static std::u16string Fold(const VString& inName)
    {
        std::u16string key;
        const UniChar* units = inName.GetCPointer();
        key.reserve(size_t(inName.GetLength()));
        for (VIndex i = 0; i < inName.GetLength(); ++i) {
            const UniChar c = units[i];
            if (c < 0x20 || c > 0x7E)
                return std::u16string();
            key.push_back(Lower(c));
        }
        return key;
    }

    std::vector<VString> fNames;
    std::vector<std::u16string> fFolded;
};

}   // namespace

// Gives the names that AcceptObjectName would give one after the other, with one walk of the form
// per round. Say the form has "Total" and two new objects want it: the first walk refuses both and
// both try number 1; in the second round the later one gives way to the earlier and tries number
// 2; the third round finds nothing taken.
void VJSONLayoutDocument::AcceptObjectNames(std::vector<std::pair<VString, ::LayoutObject*>>& ioNames)
{
    if (!fPages || ioNames.empty())
        return;
    const size_t count = ioNames.size();
    std::vector<VString> bases(count), candidates(count);
    std::vector<int> tries(count, 0);
    for (size_t i = 0; i < count; ++i)
        bases[i] = candidates[i] = NamesWithoutControls(ioNames[i].first);
    // Each walk of the form looks for all the candidates; a taken one tries
    // its next name at the next walk (a free first name is the usual case).
    for (;;) {
        std::vector<bool> taken(count, false);
        const CandidateNames names(candidates);
        // Match returns the lowest candidate equal to the name, so the loop at its end starts
        // there and finds the other candidates equal to it as well.
        const auto note = [&](const VString& inName, const ::LayoutObject* inObject) {
            const int hit = names.Match(inName);
            if (hit < 0)
                return;
            // An object being named holds its old name until its turn: it
            // blocks the objects named before it only.
            size_t until = count;
            for (size_t j = 0; j < count && inObject != nullptr; ++j)
                if (ioNames[j].second == inObject) {
                    // Example: the first entry wants "X" and the second entry's object is still
                    // called "X". Then until is 1 and the first entry is blocked. In the reverse
                    // order until is 0 and nothing is blocked, since that object has given up "X"
                    // by then. An object does not block itself either.
                    until = j;
                    break;
                }
            for (size_t i = size_t(hit); i < until; ++i)
                if (names.Match(candidates[i]) == hit)
                    taken[i] = true;
        };
        for (int page = GetPageCount(); page >= 0; --page) {
            VJsonLayoutObjectIterator it(fPages->GetFirst(page), false, true, true);
            for (::LayoutObject* object = it.GetCurrent(); object != nullptr; object = it.Advance())
                note(object->GetName(), object);
            for (const VLayoutNamedSelectionMgr::Group& group : fPages->GetNamedSelections(page).GetGroups())
                note(group->GetName(), nullptr);
        }
        // The name an earlier object keeps is taken for the later ones.
        for (size_t i = 0; i < count; ++i)
            for (size_t j = 0; j < i && !taken[i]; ++j)
                if (!taken[j] && names.Match(candidates[i]) == names.Match(candidates[j]))
                    taken[i] = true;
        // An entry that is itself refused does not block later ones in the comparison just above,
        // as it is about to change its name.
        bool again = false;
        for (size_t i = 0; i < count; ++i)
            if (taken[i]) {
                // Back to the base, with a try count per entry, so that one object's numbering
                // does not depend on how often another was refused.
                candidates[i] = bases[i];
                MakeNewName(candidates[i], ++tries[i]);
                again = true;
            }
        if (!again)
            break;
    }
    // The names are set only now because each walk reads the objects' former names; setting them
    // earlier would change what the next walk finds.
    for (size_t i = 0; i < count; ++i) {
        if (ioNames[i].second != nullptr)
            ioNames[i].second->SetName(candidates[i]);
        ioNames[i].first = candidates[i];
    }
}

// Returns true when the object has the name at the end, also when it had it already, and false
// when the name is empty or refused or the method file could not be renamed. The refusals come
// before the first change to the object, so the document is then as before. ioName may come back
// shortened.
bool VJSONLayoutDocument::RenameObject(VJsonLayoutObject* inObject, VString& ioName, bool inWithUndo)
{
    if (inObject == nullptr || ioName.IsEmpty())
        return false;
    constexpr VIndex kMaxNameLength = 255;
    if (ioName.GetLength() > kMaxNameLength)
        ioName.Truncate(kMaxNameLength);
    // An exact comparison, so a change of letter case alone goes on as a real rename. The object
    // does not block itself below.
    if (inObject->GetName().EqualToStringRaw(ioName))
        return true;
    // Another object's name is refused, not renumbered: the user typed it.
    if (_IsObjectNameTaken(ioName, inObject, nullptr))
        return false;
    // The records must be made while the old name still stands. Until the undo list takes them
    // over they belong to these pointers, so that a refusal further down frees them.
    std::unique_ptr<VUndoCmd> nameRecord;
    std::unique_ptr<VUndoCmd> anchorRecord;
    if (inWithUndo)
        nameRecord = std::make_unique<VJSONUndo_NameObjectCmd>(this, inObject);
    const VString& anchor = fProps->Get_FormSizeAnchor();
    // Decided before SetName, because the anchor is stored by name and could no longer be
    // recognised by comparing it with the new one.
    const bool isAnchor = fForm && !anchor.IsEmpty() && inObject->GetName().EqualToString(anchor, false);
    constexpr ::LayoutObject::ObjectProperty kFormSizingProperty = 150;
    if (isAnchor && inWithUndo)
        anchorRecord.reset(CreateUndoCommand(kFormSizingProperty));
    VLayoutMethodInfo info;
    // Kind 1 is the standard method file, whose path is made from the object's name, so it has to
    // follow the rename. A method stored under another name, or one whose file does not exist, is
    // left alone.
    if (GetObjectMethodInfo(&info, inObject) == 1 && (info.fBits & VLayoutMethodInfo::kFileExists) != 0 &&
        inObject->RenameObjectMethod(ioName) != VE_OK)
        return false;
    inObject->SetName(ioName);
    if (isAnchor)
        fProps->fFormSizeAnchor.Set(ioName, fProps->GetAccessor(), nullptr);
    if (inWithUndo) {
        constexpr ::LayoutObject::ObjectProperty kObjectNameProperty = 201;
        // Name and anchor go into one step, so that a single undo restores both.
        fUndo.StartCmd(kObjectNameProperty);
        fUndo.AddCmd(nameRecord.release());
        fUndo.AddCmd(anchorRecord.release());
    }
    TouchGeometryStamp();
    fDirty = true;
    // The page's stored order names the object: it is written again.
    if (inObject->CanBeInEntryOrder())
        for (int page = 0; page <= GetPageCount(); ++page)
            if (fPages->GetEntryOrder(page).IndexOf(inObject) != 0)
                fPages->GetEntryOrder(page).IncrementChanges();
    return true;
}

// ---- Geometry stamp

void VJSONLayoutDocument::TouchGeometryStamp()
{
    ++fGeometryStamp;
    if (fForm)
        fProps->TouchGeometryStamp();
}

// ---- Entry order

void VJSONLayoutDocument::AppendToEntryOrder(VJsonLayoutObject* inObject)
{
    if (inObject == nullptr || !inObject->CanBeInEntryOrder())
        return;
    // A page without a list has every object that takes part in its order
    // already (the z-order's); a list of the added ones alone would be
    // saved as the page's whole order.
    VJSONLayoutEntryOrder& order = _Pages().GetEntryOrder(fCurrentPage);
    // With an implicit order there is nothing to add and the document is not marked changed here.
    if (order.IsExplicit() && order.AppendObject(inObject))
        fDirty = true;
}

bool VJSONLayoutDocument::_IsEntryOrderListed(int inPage) const
{
    // An order read from the page, made explicit, or that objects joined
    // is the list the page saves; otherwise the z-order serves.
    const VJSONLayoutEntryOrder& order = fPages->GetEntryOrder(inPage);
    return order.IsExplicit() || order.GetCount() > 0;
}

// Returns a position from 1, 0 for an object of the page that takes no part in the order, and -1
// for one not found on it. For a field, a rectangle that takes no part and another field the
// answers are 1, 0 and 2.
int VJSONLayoutDocument::_GetEntryOrderIndexFromZorder(const ::LayoutObject* inObject, int inPage) const
{
    // The walk of an order made from the z-order, so that the numbers shown
    // for an implicit order are those the page gets once made explicit.
    int position = 0;
    VJsonLayoutObjectIterator it(fPages->GetFirst(inPage), false, false, false);
    for (::LayoutObject* object = it.GetCurrent(); object != nullptr; object = it.Advance()) {
        auto* json = static_cast<VJsonLayoutObject*>(object);
        if (json->CanBeInEntryOrder())
            ++position;
        if (object == inObject)
            return json->CanBeInEntryOrder() ? position : 0;
    }
    return -1;
}

int VJSONLayoutDocument::_CountEntryOrder(int inPage) const
{
    // Must choose between list and z-order as GetEntryOrderIndex does, since the count is added to
    // numbers obtained that way.
    if (_IsEntryOrderListed(inPage))
        return fPages->GetEntryOrder(inPage).GetCount();
    int count = 0;
    VJsonLayoutObjectIterator it(fPages->GetFirst(inPage), false, false, false);
    for (::LayoutObject* object = it.GetCurrent(); object != nullptr; object = it.Advance())
        if (static_cast<VJsonLayoutObject*>(object)->CanBeInEntryOrder())
            ++count;
    return count;
}

int VJSONLayoutDocument::GetEntryOrderIndex(const ::LayoutObject* inObject, bool inCountPage0, bool inOnPage0) const
{
    // A form read only to be shown skipped its pages' orders.
    if (!fPages || fReadForDisplay || inObject == nullptr || fCurrentPage > fPages->GetCount())
        return 0;
    const int page = inOnPage0 ? 0 : fCurrentPage;
    const int number = _IsEntryOrderListed(page) ? fPages->GetEntryOrder(page).IndexOf(inObject)
                                                 : _GetEntryOrderIndexFromZorder(inObject, page);
    // Page 0's fields come first when it is shown beneath the page.
    if (inCountPage0 && !inOnPage0 && fCurrentPage != 0 && number >= 1)
        return number + _CountEntryOrder(0);
    return number;
}

void VJSONLayoutDocument::BeginEditEntryOrder()
{
    // Here -1 stands for the current page. A page that already has a list is left as it is.
    VJSONLayoutEntryOrder* order = fPages ? GetEntryOrder(-1) : nullptr;
    if (order == nullptr || _IsEntryOrderListed(fCurrentPage))
        return;
    // The tool edits a list: the z-order's, given back at the end of the
    // session when nothing changed it (EndEditEntryOrder).
    order->CreateFromZOrder(dynamic_cast<VJsonLayoutObject*>(GetFirstObject()));
}

bool VJSONLayoutDocument::SetObjectPosInEntryOrder(VJsonLayoutObject* inObject, VJsonLayoutObject* inAfter)
{
    VJSONLayoutEntryOrder* order = fPages && fEditable ? GetEntryOrder(-1) : nullptr;
    if (order == nullptr || inObject == nullptr || !inObject->CanBeInEntryOrder() || inObject == inAfter)
        return false;
    // The step and its record come before CreateFromZOrder, so that undo can bring back an order
    // that was still implicit and not merely the former sequence.
    StartUndoCommand(kEntryOrderUndoID);
    AddUndoCommand(new VJSONUndo_EntryOrder(this));
    if (!order->IsExplicit())
        order->CreateFromZOrder(dynamic_cast<VJsonLayoutObject*>(GetFirstObject()));
    order->SetObjectPos(inObject, inAfter);
    fDirty = true;
    return true;
}

bool VJSONLayoutDocument::RemoveObjectFromEntryOrder(VJsonLayoutObject* inObject)
{
    if (inObject == nullptr)
        return false;
    std::vector<VJsonLayoutObject*> one{inObject};
    return _RemoveFromEntryOrder(one);
}

bool VJSONLayoutDocument::RemoveSelectedObjectFromEntryOrder()
{
    // The objects are collected first and then removed together, which makes the whole selection
    // one undo step.
    std::vector<VJsonLayoutObject*> selected;
    VJsonLayoutObjectIterator it(GetFirstObject(), true, true, false);
    for (::LayoutObject* o = it.GetCurrent(); o != nullptr; o = it.Advance())
        if (auto* json = dynamic_cast<VJsonLayoutObject*>(o); json != nullptr && json->IsSelected())
            selected.push_back(json);
    return _RemoveFromEntryOrder(selected);
}

bool VJSONLayoutDocument::_RemoveFromEntryOrder(const std::vector<VJsonLayoutObject*>& inObjects)
{
    VJSONLayoutEntryOrder* order = fPages && fEditable ? GetEntryOrder(-1) : nullptr;
    if (order == nullptr)
        return false;
    // Only listed objects leave: with an implicit order, every object that
    // takes part is listed.
    const bool any = std::any_of(inObjects.begin(), inObjects.end(), [&](VJsonLayoutObject* inObject) {
        return order->IsExplicit() ? order->IndexOf(inObject) > 0 : inObject->CanBeInEntryOrder();
    });
    // Tested before the step is started, so that a call that removes nothing leaves no empty step
    // in the undo list.
    if (!any)
        return false;
    StartUndoCommand(kEntryOrderUndoID);
    AddUndoCommand(new VJSONUndo_EntryOrder(this));
    if (!order->IsExplicit())
        order->CreateFromZOrder(dynamic_cast<VJsonLayoutObject*>(GetFirstObject()));
    for (VJsonLayoutObject* object : inObjects)
        (void)order->RemoveObject(object);
    fDirty = true;
    return true;
}

// Sorts a page's order, -1 meaning the current page, and returns true only if the sequence
// changed. If it did not, the order is put back and neither an undo step nor a change mark
// remains.
bool VJSONLayoutDocument::AutoReOrder(int inPage, bool inSelectedOnly)
{
    VJSONLayoutEntryOrder* order = fPages && fEditable ? GetEntryOrder(inPage) : nullptr;
    if (order == nullptr)
        return false;
    const int page = inPage == -1 ? fCurrentPage : inPage;
    auto* first = dynamic_cast<VJsonLayoutObject*>(GetFirstOfPage(page));
    // A step is recorded only when the order changed.
    const int current = fCurrentPage;
    // The record is given the document and no page, so the page wanted is made current while it is
    // built and the former one set back at once.
    fCurrentPage = page;
    auto record = std::make_unique<VJSONUndo_EntryOrder>(this);
    fCurrentPage = current;
    // A full copy is needed for the way back, because CreateFromZOrder may turn an implicit order
    // into a list even when the sorting then changes nothing.
    const VJSONLayoutEntryOrder before = *order;
    if (!order->IsExplicit())
        order->CreateFromZOrder(first);
    if (!order->AutoReOrder(first, inSelectedOnly)) {
        *order = before;
        return false;
    }
    StartUndoCommand(kEntryOrderUndoID);
    AddUndoCommand(record.release());
    fDirty = true;
    return true;
}

void VJSONLayoutDocument::EndEditEntryOrder()
{
    VJSONLayoutEntryOrder* order = fPages ? GetEntryOrder(-1) : nullptr;
    if (order == nullptr)
        return;
    // The list BeginEditEntryOrder made only for the session is dropped if it was not touched, and
    // the page goes on without a stored order. Any other list is written to the page's JSON.
    if (order->IsAutomatic() && order->GetChanges() == 0) {
        order->Reset();
        return;
    }
    order->UpdateJSON();
}

// ---- Methods

bool VJSONLayoutDocument::ResolveFormPath(const VString& inRelativePath, VFilePath& outPath) const
{
    // Cleared first, so that a refused path does not leave an earlier result with the caller.
    outPath.Clear();
    if (inRelativePath.IsEmpty() || !fFolder.IsValid() || inRelativePath.BeginsWith(VString("/"), true))
        return false;
    VFilePath path(fFolder, inRelativePath);
    // Normalized before the test for being inside, so that a path with ".." is judged by where it
    // ends. The file need not exist; callers test that themselves.
    path.Normalize();
    if (!path.IsFile() || !path.IsInside(fFolder, true))
        return false;
    outPath = path;
    return true;
}

// The kind is -1 without a method, 0 for an empty reference, 3 for text without the method
// extension, 1 for the standard file and 2 for another method file. A null object asks for the
// form's own method, which does not give -1 while a form is loaded. outInfo may be null when the
// kind is enough.
int VJSONLayoutDocument::GetObjectMethodInfo(VLayoutMethodInfo* outInfo, const VJsonLayoutObject* inObject) const
{
    VLayoutMethodInfo info;
    VString text;
    bool hasMethod = false;
    if (inObject != nullptr) {
        hasMethod = inObject->GetObjectMethod(text);
    } else if (fForm) {
        hasMethod = true;
        VJSONValue value;
        if (fForm->GetProperty(VString("method"), value) && value.IsString())
            value.GetString(text);
    }
    if (!hasMethod) {
        info.fKind = -1;
    } else {
        info.fText = text;
        VString suffix(".");
        suffix.AppendString(k8ZMethodExtension);
        VString standard;
        if (text.IsEmpty()) {
            info.fKind = 0;
        } else if (!text.EndsWith(suffix, false)) {
            info.fKind = 3;
        } else {
            // The form's standard name is fixed, an object's is made from its name. The comma
            // expression sets that fixed name and yields true.
            const bool hasStandard = inObject != nullptr
                                         ? VJsonLayoutObject::MakeStdObjectMethodPath(inObject->GetName(), standard)
                                         : (standard = VString("method.8zm"), true);
            info.fKind = hasStandard && standard.EqualToString(text, false) ? 1 : 2;
            // A reference that could leave the sources names no file.
            VFilePath file;
            // Both tests count: ResolveFormPath accepts "a/../b" as it ends inside the folder,
            // while CheckMethodReference refuses any "..".
            const bool resolved = CheckMethodReference(text) == VE_OK && ResolveFormPath(text, file);
            // A name the file system refuses (too long) names no file.
            std::error_code error;
            if (resolved && fs::is_regular_file(file.GetPath().ToStdString(), error))
                info.fBits |= VLayoutMethodInfo::kFileExists;
            // For an object this looks only at how the text begins, whether or not the file
            // resolves; for the form a reference that resolved is enough.
            if (inObject != nullptr ? text.BeginsWith(VString("ObjectMethods/"), true) : resolved)
                info.fBits |= VLayoutMethodInfo::kInObjectMethods;
        }
    }
    if (outInfo != nullptr)
        *outInfo = info;
    return info.fKind;
}

// Compares whole parts of the path: "x/../y" is refused while "a..b" passes, because there the
// dots belong to a name. An empty path passes too, so callers that need a name test for it
// themselves.
VError VJSONLayoutDocument::CheckMethodReference(const VString& inPath)
{
    const std::string path = inPath.ToStdString();
    if (!path.empty() && path.front() == '/')
        return MakeError(kCOMPONENT_TOOLBOX, 619);
    for (const fs::path& part : fs::path(path))
        if (part == "..")
            return MakeError(kCOMPONENT_TOOLBOX, 619);
    return VE_OK;
}

// Returns error 3 for an empty path or a wrong extension, 616 for a file that exists when
// inOverwrite is false, and 619 when the place or the method files are refused. These tests come
// before the folders are made, so a refused call leaves the disk as it was.
VError VJSONLayoutDocument::CreateMethodFile(const VString& inPath, const VString& inContent, bool inOverwrite) const
{
    VString suffix(".");
    suffix.AppendString(k8ZMethodExtension);
    if (inPath.IsEmpty() || !inPath.EndsWith(suffix, false))
        return MakeError(kCOMPONENT_TOOLBOX, 3);
    if (VError refused = CheckMethodReference(inPath); refused != VE_OK)
        return refused;
    IDatabaseMethods* methods = fDatabase != nullptr ? GetDatabaseMethods(fDatabase) : nullptr;
    VFileMethodRepository* files = methods != nullptr ? methods->GetMethodFiles() : nullptr;
    if (files == nullptr)
        return MakeError(kCOMPONENT_TOOLBOX, 619);
    // The path's place, checked before anything is written: inside the
    // form's folder, not a folder.
    if (!fFolder.IsValid())
        return MakeError(kCOMPONENT_TOOLBOX, 619);
    VFilePath path(fFolder, inPath);
    path.Normalize();
    if (!path.IsFile() || !path.IsInside(fFolder, true))
        return MakeError(kCOMPONENT_TOOLBOX, 619);
    VRefPtr<VFile> file(new VFile(path), false);
    std::error_code ec;
    const fs::path target(path.GetPath().ToStdString());
    if (fs::exists(target, ec)) {
        if (!inOverwrite)
            return MakeError(kCOMPONENT_TOOLBOX, 616);
        if (!fs::is_regular_file(target, ec) || ::access(target.c_str(), W_OK) != 0)
            return MakeError(kCOMPONENT_TOOLBOX, 619);
    }
    // The error code is not looked at here: if the folder could not be made, writing the content
    // fails next and that error is returned.
    fs::create_directories(target.parent_path(), ec);
    if (VError err = file->SetContentAsString(inContent, VTC_UTF_8); err != VE_OK)
        return err;
    (void)files->GetMethodID(file.Get(), true);   // registered: its id comes from the repository when asked
    return VE_OK;
}

VError VJSONLayoutDocument::CreateFormMethodFile(const VString& inPath, const VString& inContent,
                                                 bool inOverwrite) const
{
    return CreateMethodFile(inPath.IsEmpty() ? VString("method.8zm") : inPath, inContent, inOverwrite);
}

VError VJSONLayoutDocument::DeleteFormMethodFile() const
{
    VLayoutMethodInfo info;
    // Only the standard file is deleted. A form with no method, or one that refers to another file
    // or a method name, returns success and its method stays.
    if (GetObjectMethodInfo(&info, nullptr) != 1)
        return VE_OK;
    IDatabaseMethods* methods = fDatabase != nullptr ? GetDatabaseMethods(fDatabase) : nullptr;
    VFileMethodRepository* files = methods != nullptr ? methods->GetMethodFiles() : nullptr;
    VRefPtr<VFolder> folder(new VFolder(fFolder), false);
    VString name;
    bool isName = false;
    const int id = VJSONForm::GetMethodID(fDatabase, folder.Get(), info.fText, name, &isName);
    if (id == 0 || isName || files == nullptr)
        return MakeError(kCOMPONENT_TOOLBOX, 1);
    return files->Delete(id);
}

void VJSONLayoutDocument::RequestUserAction_DeleteOrKeep(const VString& inName, const VString& inMethodPath,
                                                         UserActionRequestCtx& ioContext)
{
    // The answer comes from the first source present: the question object, then the function, then
    // the preset answer. The preset one also sets fApplyToAll, since asking again would bring the
    // same reply; the function leaves that flag as it was.
    if (fQuestions != nullptr) {
        (void)fQuestions->RequestUserAction_DeleteOrKeep(inName, inMethodPath, ioContext);
        return;
    }
    if (fDeleteOrKeep) {
        ioContext.fAnswer = fDeleteOrKeep(inName, inMethodPath);
        return;
    }
    ioContext.fAnswer = fSilentDeleteOrKeep;
    ioContext.fApplyToAll = true;
}

VError VJSONLayoutDocument::DuplicateMethod(const VString& inFrom, const VString& inTo)
{
    VFilePath from, to;
    if (!ResolveFormPath(inFrom, from) || !ResolveFormPath(inTo, to))
        return MakeError(kCOMPONENT_TOOLBOX, 682);
    std::error_code ec;
    const fs::path target(to.GetPath().ToStdString());
    if (fs::exists(target, ec))
        return MakeError(kCOMPONENT_TOOLBOX, 616);
    fs::create_directories(target.parent_path(), ec);
    // Called without options, copy_file refuses a target that exists, so a file that appeared
    // since the test above is not overwritten.
    if (!fs::copy_file(from.GetPath().ToStdString(), target, ec) || ec)
        return MakeError(kCOMPONENT_TOOLBOX, 9);
    return VE_OK;
}

void VJSONLayoutDocument::RequestUserAction_UseOrDuplicate(const VString& inName, const VString& inMethodPath,
                                                           UserActionRequestCtx& ioContext)
{
    if (fQuestions != nullptr) {
        (void)fQuestions->RequestUserAction_UseOrDuplicate(inName, inMethodPath, ioContext);
        return;
    }
    // An answer already given for all is kept and nobody is asked again. This applies to the
    // function and the preset answer; a question object is consulted first in any case.
    if (ioContext.fApplyToAll)
        return;
    if (!fUseOrDuplicate) {
        ioContext.fAnswer = fSilentUseOrDuplicate;
        ioContext.fApplyToAll = true;
        return;
    }
    bool applyToAll = false;
    ioContext.fAnswer = fUseOrDuplicate(inName, inMethodPath, ioContext.fOfferApplyToAll, applyToAll);
    // The choice for all counts only if it was offered, whatever the function puts into
    // applyToAll.
    ioContext.fApplyToAll = ioContext.fOfferApplyToAll && applyToAll;
}

void VJSONLayoutDocument::SetUseOrDuplicateAnswer(std::function<int(const VString&, const VString&)> inAnswer)
{
    // Tested here because the lambda below would make fUseOrDuplicate look set even around an
    // empty function, and calling that would throw. Clearing it brings the preset answer back into
    // use.
    if (!inAnswer) {
        fUseOrDuplicate = nullptr;
        return;
    }
    fUseOrDuplicate = [answer = std::move(inAnswer)](const VString& inName, const VString& inPath, bool,
                                                     bool& outApplyToAll) {
        // The simpler function has no way to answer for all, so it is asked for each object.
        outApplyToAll = false;
        return answer(inName, inPath);
    };
}

void VJSONLayoutDocument::RequestUserActionDialog_SetSilentAnswer(int inType, int inValue)
{
    if (inType == kQuestionDeleteOrKeep)
        fSilentDeleteOrKeep = inValue;
    else if (inType == kQuestionUseOrDuplicate)
        fSilentUseOrDuplicate = inValue;
}

// ---- Undo

void VJSONLayoutDocument::StartUndoCommand(::LayoutObject::ObjectProperty inID)
{
    // A step of a property (the form's from 60, the objects' from 170) is
    // shown with the property's name; the other numbers are the editor's
    // own titles.
    if (inID < 60) {
        fUndo.StartCmd(inID, VString());
        return;
    }
    // The name of the last property is kept, since one edit often starts many steps with the same
    // number. Without the editor manager -1 is stored, which no number from 60 up can equal, so
    // the next call looks the name up again.
    if (inID != fUndoNameID) {
        VFormEditorMgr_JSON* editors = VFormEditorMgr_JSON::Get();
        fUndoName = editors != nullptr ? editors->GetGlobals().GetCommandName(inID) : VString();
        // A name still without the application's strings is looked up again.
        fUndoNameID = editors != nullptr ? inID : -1;
    }
    fUndo.StartCmd(inID, fUndoName);
}

void VJSONLayoutDocument::AddUndoCommand(VUndoCmd* inCommand) { fUndo.AddCmd(inCommand); }

// A change that fits a geometry step is stored as one; any other gets a full record from the
// object. With inStart false the record joins the step already started, so that several objects
// can be undone together. If the object gives no record the result is false and no step is
// started.
bool VJSONLayoutDocument::AddObjectUndo(VJsonLayoutObject& ioObject, ::LayoutObject::ObjectProperty inID, bool inStart)
{
    VUndoGeometryStep step;
    if (ioObject.MakeGeometryStep(inID, step)) {
        if (inStart)
            StartUndoCommand(inID);
        return fUndo.AddGeometryStep(step);
    }
    VJSONUndo_JSONProp* record = ioObject.CreateUndoCommand(inID);
    if (record == nullptr)
        return false;
    if (inStart)
        StartUndoCommand(inID);
    AddUndoCommand(record);
    return true;
}

bool VJSONLayoutDocument::Undo()
{
    fDupCopy = nullptr;
    const bool done = fUndo.Undo(true);
    // Undoing after a save takes the form away from what the file holds, so it counts as changed
    // again.
    if (done)
        fDirty = true;
    return done;
}

bool VJSONLayoutDocument::Redo()
{
    const bool done = fUndo.Redo();
    if (done)
        fDirty = true;
    return done;
}

}   // namespace ovak
