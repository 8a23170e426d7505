// The forms step of the conversion and the conversion of one binary form:
// the form document read from its resource, its form-level properties, the
// form method, its pages with their objects under unique names, and the
// groups of the editor.
#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "project/V8ZFileExtensions.h"
#include "project/V8ZProject.h"
#include "conversion/toproject/detail/ConvertSupport.h"
#include "conversion/toproject/V8ZDatabaseToProjectConverter.h"
#include "database/IDBResourceStore.h"
#include "database/V8ZDatabase.h"
#include "database/VCurrentForm.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VFormList.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/VLayoutTabulon.h"
#include "formeditor/objects/VLayoutWrite.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "platform/core/VIntlMgr.h"
#include "formeditor/shared/vlayout_grid/VLayoutGrid.h"
#include "forms/model/V8ZActionCodes.h"
#include "platform/core/VBase64Coder.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "forms/binary/VIFFDescriptionBags.h"
#include "forms/drawing/VIObj.h"
#include "forms/drawing/VI_Manager.h"
#include "forms/model/VLayoutObjectFontSpec.h"
#include "platform/graphics/VGraphicContext.h"
#include "forms/model/VJSONForm.h"
#include "forms/model/VLayoutObjectDrawingSpec.h"
#include "platform/core/VValues.h"
#include "forms/model/V8ZColor.h"
#include "forms/model/VLegacyPrintRecord.h"
#include "platform/graphics/VPrinter.h"
#include "forms/records/VDisplayFormat.h"
#include "forms/records/VFormInfo.h"
#include "forms/records/rform.h"
#include "designlists/VDesignLists.h"
#include "values/EntryAttributes8Z.h"
#include "designlists/VTreeMenu.h"
#include "designlists/stylesheets/VStyleSheet.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "designlists/VTipRef.h"
#include "designlists/VTipsManager.h"
#include "designlists/filters/VFilterManager.h"
#include "platform/core/VBitField.h"
#include "platform/core/VBlob.h"
#include "platform/core/VJSONPicture.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VErrorContextInstaller.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VProgressIndicator.h"

namespace ovak {

using toproject::operator+;
namespace K = V8ZProjectConvertKeys;

namespace {

void SetFormNumber(VJSONObject& ioObject, const char* inKey, double inValue)
{
    (void)ioObject.SetProperty(VString(inKey), VJSONValue(inValue));
}

// The JSON "type" of an object of the binary document, empty for the
// kinds this version leaves out.
VString ConvertedObjectType(::LayoutObject* inObject)
{
    // The two classes tested here decide by themselves, before the type numbers are looked at.
    if (dynamic_cast<VLayoutWebView*>(inObject) != nullptr)
        return VString("webArea");
    if (dynamic_cast<VLayoutWrite*>(inObject) != nullptr)
        return VString("write");
    // The type number settles drawings, fields, pictures and subforms. Types 2 and 3 are both
    // rectangles; _ConvertDrawing adds the corner radius for type 3.
    switch (inObject->GetObjectType()) {
        case 2:
        case 3:
            return VString("rectangle");
        case 4:
            return VString("oval");
        case 6:
            return VString("line");
        case 5:
            return VString("text");
        case 20:
            return VString("groupBox");
        case 1:
            return VString("input");
        case 10:
        case 19:
            return VString("picture");
        case 11:
            return VString("subform");
        // Type 9 covers the controls, which differ by their kind: the second switch picks their
        // JSON type.
        case 9:
            break;
        default:
            return VString();
    }
    switch (inObject->GetObjectKind()) {
        case 13:
            return VString("input");
        case 14:
        case 15:
        case 16:
        case 17:
            return VString("button");
        case 18:
            return VString("pictureButton");
        case 19:
            return VString("buttonGrid");
        case 20:
        case 21:
            return VString("checkbox");
        case 22:
        case 23:
            return VString("radio");
        case 26:
            return VString("list");
        case 27:
            return VString("combo");
        case 28:
        case 30:
            return VString("dropdown");
        case 29:
            return VString("picturePopup");
        case 31:
            return VString("tab");
        case 33:
            return VString("progress");
        case 34:
            return VString("ruler");
        case 36:
            return VString("splitter");
        case 100:
            return VString("plugin");
        // A kind without a JSON type gives an empty string, on which _ConvertObject leaves the
        // object out.
        default:
            return VString();
    }
}

}   // namespace

// Converts the project forms first, then the forms of each table, each set into its own emptied
// folder. Both go through _ConvertFormsOf, which takes a null table for the project forms.
void V8ZDatabaseToProjectConverter::ConvertForms()
{
    VFormList* projectForms = fDatabase->GetProjectFormList();
    _ResetProgress("proj_convert_progress_forms", "Converting project forms",
                   projectForms != nullptr ? projectForms->GetCount() : 0);
    VRefPtr<VFolder> folder = AdoptRef(fProject->RetainFormsFolder(0, eCheckCreate));
    // Forms left from an earlier conversion must go first. If the folder cannot be emptied the
    // whole step ends here, table forms included.
    if (!DeleteFolderContents(folder.Get()))
        return;
    // Trashed forms are converted only when the options ask for them; the answer is read once and
    // used for all tables.
    const bool withTrash = ShouldConvert(K::trash);
    _ConvertFormsOf(nullptr, withTrash);
    _ResetProgress("proj_convert_progress_table_forms", "Converting table forms", fDatabase->GetLastTableNo());
    // A stop request ends the loop between two tables; _ConvertFormsOf checks for it between two
    // forms as well.
    for (VTableIterator it(fDatabase); it.IsValid() && !_Stopped(); ++it) {
        VDB8ZTableProxy* table = fDatabase->GetCritHandle(it.GetCurrent());
        VRefPtr<VFolder> tableFolder = AdoptRef(fProject->RetainFormsFolder(it.GetCurrent(), eCheckCreate));
        // The forms of each table count in a progress of their own, titled
        // with the table's name.
        const VFormList* forms = table != nullptr ? fDatabase->GetTableFormList(table) : nullptr;
        // The session opened here is closed below under the same condition. Nothing between them
        // may leave the loop body early, or the sessions would no longer be paired.
        if (fProgress) {
            VString name;
            if (table != nullptr)
                VDB8ZTableProxy::GetName(table, name);
            fProgress->BeginSession(forms != nullptr ? forms->GetCount() : 0,
                                    _Localized("proj_convert_progress_table_form", "Converting forms for ") +
                                        VString("[") + name + VString("]"),
                                    true);
        }
        // A table whose folder cannot be emptied is passed over, and the next table is still
        // tried.
        if (table != nullptr && DeleteFolderContents(tableFolder.Get()))
            _ConvertFormsOf(table, withTrash);
        // The inner count ends before the outer one moves on by one table.
        if (fProgress) {
            fProgress->EndSession();
            (void)fProgress->Increment();
        }
    }
}

// Runs through the forms of one list, the table's or, for a null table, the project forms. A
// database without that list has nothing to convert.
void V8ZDatabaseToProjectConverter::_ConvertFormsOf(VDB8ZTableProxy* inTable, bool inTrash)
{
    const VFormList* list = inTable != nullptr ? fDatabase->GetTableFormList(inTable) : fDatabase->GetProjectFormList();
    if (list == nullptr)
        return;
    for (VFormInfoIterator it(list); it.IsValid() && !_Stopped(); ++it) {
        // An invisible form is one in the trash. It is skipped unless the trash is wanted, but it
        // still advances the progress, whose total counts the whole list.
        if (it.Get()->IsVisible() || inTrash)
            ConvertOneForm(it.Get());
        if (fProgress)
            (void)fProgress->Increment();
    }
}

// Converts one form and writes its JSON file into the project. The form's method and pictures are
// written on the way by _ConvertOneForm, before the form file itself.
void V8ZDatabaseToProjectConverter::ConvertOneForm(const VFormInfo* inForm)
{
    VRefPtr<VJSONObject> converted;
    // A form that could not be read is passed over here without a message.
    if (!_ConvertOneForm(inForm, converted) || !converted)
        return;
    // Table number 0 stands for the project forms. A form in the trash is asked for with the last
    // argument set, so that it is filed apart from the visible ones.
    const int16_t table = inForm->GetTable() != nullptr ? inForm->GetTable()->GetTableNumber() : 0;
    VRefPtr<VFile> file =
        AdoptRef(fProject->RetainFormFile(table, inForm->GetName(), eCheckCreate, !inForm->IsVisible()));
    if (!file) {
        PushFormMessage(K::error, inForm, VString(), VString("Failed to locate target file for form"));
        return;
    }
    if (!_WriteJSON(file.Get(), VJSONValue(converted.Get()))) {
        VString path;
        file->GetPath().GetPosixPath(path);
        PushFormMessage(K::error, inForm, VString(), VString("Failed to write form file '") + path + VString("'"));
    }
}

// Converts a single form without a project: a converter made for this call has no project and no
// options, and its messages go when it does. Returns false with outForm null when there is no form
// or it cannot be converted.
bool V8ZDatabaseToProjectConverter::ConvertOneForm(const VFormInfo* inForm, VRefPtr<VJSONObject>& outForm)
{
    outForm = nullptr;
    if (inForm == nullptr)
        return false;
    // With a null project, _ConvertOneForm stores the form method as a reference and writes no
    // method file.
    V8ZDatabaseToProjectConverter converter(inForm->GetDatabase(), nullptr, nullptr);
    return converter._ConvertOneForm(inForm, outForm);
}

namespace {

// A project form's own file, read as it stands.
VJSONObject* RetainProjectFormFile(const VCurrentForm& inForm, V8ZProject* inProject)
{
    // Table 0 means a project form, as in ConvertOneForm.
    const int16_t table = inForm.GetCritRoot() != nullptr ? inForm.GetCritRoot()->GetTableNumber() : 0;
    VRefPtr<VFile> file = AdoptRef(inProject->RetainFormFile(table, inForm.GetFormName(), eCheckExists));
    if (!file)
        return nullptr;
    VString path;
    file->GetPath().GetPosixPath(path);
    // The file is read whole as bytes. One that cannot be opened reads as empty and is refused
    // below together with text that does not parse and JSON whose root is not an object.
    std::ifstream in(path.ToStdString(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    VJSONValue value;
    if (bytes.empty() || VJSONImporter::ParseUTF8(bytes.data(), VSize(bytes.size()), value) != VE_OK ||
        !value.IsObject())
        return nullptr;
    VJSONObject* form = value.GetObject();
    // The value releases its object when it leaves scope, so the caller's reference has to be
    // added before returning.
    form->Retain();
    return form;
}

}   // namespace

// Returns a reference that the caller must release, or null. There are three sources: the form
// file of a project database, the form object of a JSON form, and the conversion of a binary form.
VJSONObject* V8ZDatabaseToProjectConverter::RetainConvertedForm(const VCurrentForm& inForm)
{
    if (!inForm.IsDefined())
        return nullptr;
    V8ZDatabase* database = inForm.GetDatabase();
    if (database == nullptr)
        return nullptr;
    // In a project the form is already JSON on disk, so its file is returned and the binary reader
    // is not involved. A form without a name has no file to look for.
    if (V8ZProject* project = database->GetProject())
        return inForm.GetFormName().IsEmpty() ? nullptr : RetainProjectFormFile(inForm, project);
    // A form named by the language is found by its name in its list; a
    // JSON form given as such is already converted.
    VRefPtr<VFormInfo> info = AdoptRef(inForm.RetainFormInfo());
    // The object belongs to the form, so a reference is added for the caller; the caller shares
    // the object and does not get a copy.
    if (info && info->GetJSONForm() != nullptr)
        return RetainRefCountable(const_cast<VJSONObject*>(info->GetJSONForm()->GetFormObject()));
    VRefPtr<VJSONObject> converted;
    if (!info || !ConvertOneForm(info.Get(), converted))
        return nullptr;
    // Hands the reference over without releasing it; returning the plain pointer would let the
    // object go with the local variable.
    return converted.Forget();
}

// Reads the binary document of a form and builds its JSON: form properties first, then the method,
// then the pages with their objects. False means that nothing could be read and outForm is null.
// Problems found after the reading are reported as messages and do not make it fail.
bool V8ZDatabaseToProjectConverter::_ConvertOneForm(const VFormInfo* inForm, VRefPtr<VJSONObject>& outForm)
{
    outForm = nullptr;
    // A form that is already JSON has no binary document to read.
    if (inForm == nullptr || inForm->GetJSONForm() != nullptr || fDatabase == nullptr)
        return false;
    IDBResourceStore* store = fDatabase->GetFirstResourceStore();
    VBlobWithPtr bytes;
    bool swap = false;
    VIFFLayoutContent document;
    {
        StErrorDrop quiet;   // a form that does not read is skipped
        // The form ID is the number of its resource, and 0 means that it has none. The store is
        // tested first because the last condition calls it.
        if (store == nullptr || inForm->GetFormID() == 0 ||
            store->GetResBlob(kFormResourceTypeFO8Z, inForm->GetFormID(), false, bytes, &swap) != 0)
            return false;
        if (document.ReadLayout(static_cast<const uint8_t*>(bytes.GetDataPtr()), size_t(bytes.GetSize())) != 0)
            return false;
    }

    // The helpers below read the current form for messages, folders and default tables. The
    // document is a local variable, so both pointers are cleared before the normal return, and a
    // new early return from here on would have to clear them too.
    fCurrentForm = inForm;
    fCurrentDocument = &document;
    // Object names must be unique within one form, across all its pages, but may repeat from one
    // form to the next.
    fObjectNames.clear();
    VRefPtr<VJSONObject> form(new VJSONObject, false);
    const VIFFLayoutHeader& header = document.GetHeader();

    // Form properties.
    VJSONForm::ConvertFormDestinationToJSON(form.Get(), inForm->GetType());
    if (inForm->IsShared())
        (void)form->SetPropertyAsBool(VString("shared"), true);
    (void)form->SetPropertyAsString(VString("windowTitle"), header.windowTitle);
    (void)form->SetPropertyAsBool(VString("memorizeGeometry"), header.memorizeGeometry);
    // The table of the inherited form has a meaning only together with its name, so both are
    // written or neither.
    if (!header.inheritedFormName.IsEmpty()) {
        (void)form->SetPropertyAsString(VString("inheritedForm"), header.inheritedFormName);
        SetFormNumber(*form, "inheritedFormTable", header.inheritedFormTable);
    }
    if (header.constraintsOff)
        PushFormMessage(K::warning, inForm, VString(),
                        VString("Compatibility settings 'Window size with constraints' and 'Form size dynamic "
                                "adjustment' switched on."));
    else if (header.sizeDynamicOff && header.sizeX <= 0)
        PushFormMessage(K::warning, inForm, VString(),
                        VString("Compatibility setting 'Form size dynamic adjustment' switched on."));
    (void)form->SetPropertyAsString(VString("windowSizingX"), VString(header.fixedWidth ? "fixed" : "variable"));
    (void)form->SetPropertyAsString(VString("windowSizingY"), VString(header.fixedHeight ? "fixed" : "variable"));
    // The limits are written only for a direction in which the window may be resized.
    if (!header.fixedWidth) {
        SetFormNumber(*form, "windowMinWidth", header.minWidth);
        SetFormNumber(*form, "windowMaxWidth", header.maxWidth);
    }
    if (!header.fixedHeight) {
        SetFormNumber(*form, "windowMinHeight", header.minHeight);
        SetFormNumber(*form, "windowMaxHeight", header.maxHeight);
    }
    (void)form->SetPropertyAsString(VString("formSizeAnchor"), header.sizeAnchor);
    // Without an anchor object the sign of the stored size tells its meaning: above zero it is a
    // fixed size, otherwise a negated margin. A sizeX of 400 gives a width of 400, while -15 gives
    // a right margin of 15.
    if (header.sizeAnchor.IsEmpty()) {
        if (header.sizeX > 0)
            SetFormNumber(*form, "width", header.sizeX);
        else
            SetFormNumber(*form, "rightMargin", -header.sizeX);
        if (header.sizeY > 0)
            SetFormNumber(*form, "height", header.sizeY);
        else
            SetFormNumber(*form, "bottomMargin", -header.sizeY);
    } else {
        // With an anchor the size follows that object, so both values are read as negated margins.
        SetFormNumber(*form, "rightMargin", -header.sizeX);
        SetFormNumber(*form, "bottomMargin", -header.sizeY);
        _ConvertSizeAnchorGroup(document, header.sizeAnchor, *form);
    }
    // The menu bar goes in before the defaults are trimmed below, as do the markers and events.
    _ConvertMenuBar(inForm, *form);
    // Markers: the header with the additional ones, the body, the breaks
    // and the footer.
    const int32_t extraHeaders = inForm->GetExtraHeaderCount(), breaks = inForm->GetBreakCount();
    // Extra headers turn the marker into an array that starts with the main header. Two extra
    // headers give three positions; at most ten extra ones are read, whatever the count says.
    if (extraHeaders >= 1) {
        VRefPtr<VJSONArray> markers(new VJSONArray, false);
        (void)markers->Push(VJSONValue(double(inForm->GetMarker(kMarker_Header))));
        for (int32_t i = 0; i < extraHeaders && i < 10; ++i)
            (void)markers->Push(VJSONValue(double(inForm->GetMarker(kMarker_FirstExtraHeader + i))));
        (void)form->SetProperty(VString("markerHeader"), VJSONValue(markers.Get()));
    } else {
        SetFormNumber(*form, "markerHeader", inForm->GetMarker(kMarker_Header));
    }
    SetFormNumber(*form, "markerBody", inForm->GetMarker(kMarker_Body));
    // The array is needed from the second break on. With one break or none, the first break marker
    // is written as a plain number.
    if (breaks >= 2) {
        VRefPtr<VJSONArray> markers(new VJSONArray, false);
        for (int32_t i = 0; i < breaks && i < 10; ++i)
            (void)markers->Push(VJSONValue(double(inForm->GetMarker(kMarker_FirstBreak + i))));
        (void)form->SetProperty(VString("markerBreak"), VJSONValue(markers.Get()));
    } else {
        SetFormNumber(*form, "markerBreak", inForm->GetMarker(kMarker_FirstBreak));
    }
    SetFormNumber(*form, "markerFooter", inForm->GetMarker(kMarker_Footer));
    // The events a form of its kind never receives are not carried over
    // (a project form has none of its records').
    uint64_t events = header.events;
    // Bit n of the mask stands for event n, so each event the form cannot receive clears its own
    // bit. The second argument is true for a project form, which has no table.
    for (int n = 1; n <= 60; ++n)
        if (!VIFFLayoutContent::CanHandleFormEvent(n, inForm->GetTable() == nullptr))
            events &= ~(uint64_t(1) << n);
    _ConvertEvents(events, *form);
    // Trimming comes before the page format, the method and the pages are added, so it sees only
    // the properties set so far.
    TrimDefaultValues(form.Get(), "form");
    if (ShouldConvert(K::pageFormat))
        _ConvertPageFormat(header.properties, *form);

    // The form method: a method file beside the form, or a reference to
    // the stored method when no project is made.
    const int32_t methodID = inForm->GetFormMethodID();
    // A method ID of 0 means that the form has no method.
    if (methodID != 0) {
        if (fProject == nullptr) {
            VJSONForm::ConvertCC8ZIDToJSON(fDatabase, form.Get(), VString("method"), methodID);
        } else {
            // The descriptor identifies the stored method by table, method ID and form, which is
            // what ConvertMethod reads from.
            VRefPtr<VFormMethodDesc> descriptor(
                new VFormMethodDesc(fDatabase, inForm->GetTable(), methodID, inForm->GetFormID(), inForm->GetName()),
                false);
            const int16_t table = inForm->GetTable() != nullptr ? inForm->GetTable()->GetTableNumber() : 0;
            VRefPtr<VFolder> folder =
                AdoptRef(fProject->RetainFormFolder(table, inForm->GetName(), eCheckCreate, !inForm->IsVisible()));
            // The name is relative to the form's own folder, so the same text serves as the file
            // name and as the value of "method".
            const VString name = VString("method.") + k8ZMethodExtension;
            VRefPtr<VFile> file = folder ? VRefPtr<VFile>(new VFile(*folder, name), false) : VRefPtr<VFile>();
            // The property is set only after the method was converted, so the form does not name a
            // method file that was not made.
            if (ConvertMethod(file.Get(), descriptor.Get(), nullptr, false))
                (void)form->SetPropertyAsString(VString("method"), name);
        }
    }

    // The current form must still be set here: the objects use it for their method and picture
    // files and for their messages.
    _ConvertFormObjects(document, *form);
    fCurrentDocument = nullptr;
    fCurrentForm = nullptr;
    outForm = form;
    return true;
}

// Builds "pages", with one entry for each page number from 0, and the editor's groups. Each page
// is walked twice in the same order: first to convert the objects under unique names, then to
// collect the entry order, which relies on the names fixed by the first walk.
void V8ZDatabaseToProjectConverter::_ConvertFormObjects(VIFFLayoutContent& inDocument, VJSONObject& ioForm)
{
    VRefPtr<VJSONArray> pages(new VJSONArray, false);
    VRefPtr<VJSONObject> groups(new VJSONObject, false);
    for (int16_t page = 0; page <= inDocument.GetLastPage(); ++page) {
        VRefPtr<VJSONObject> objects(new VJSONObject, false);
        struct OpenGroup {
            ::LayoutObject* group;
            std::vector<VString> members;
        };
        // Groups entered and not yet left, innermost last. Members are gathered by name as their
        // objects are converted, so a group can be written only when it is left.
        std::vector<OpenGroup> open;
        // Closes the innermost group and records it when it has the wanted number of members. A
        // group whose objects were all left out has no members and is dropped whatever the
        // minimum.
        auto closeGroup = [&](size_t inMinimum) {
            OpenGroup last = std::move(open.back());
            open.pop_back();
            if (last.members.size() < inMinimum || last.members.empty())
                return;
            VRefPtr<VJSONArray> names(new VJSONArray, false);
            for (const VString& name : last.members)
                (void)names->Push(VJSONValue(name));
            (void)groups->SetProperty(GetFormObjectName(last.group), VJSONValue(names.Get()));
        };
        // Depth first through the chain, entering groups.
        std::vector<::LayoutObject*> stack;
        for (::LayoutObject* o = inDocument.GetFirstObject(page); o != nullptr; o = o->GetNextObject())
            stack.push_back(o);
        std::vector<::LayoutObject*> order;
        // A group comes before its members and they directly follow it. The closing of groups in
        // the loop below depends on this order.
        std::function<void(::LayoutObject*)> walk = [&](::LayoutObject* inObject) {
            order.push_back(inObject);
            if (inObject->IsGroup())
                for (::LayoutObject* child = inObject->GetFirst(); child != nullptr; child = child->GetNextObject())
                    walk(child);
        };
        for (::LayoutObject* o : stack)
            walk(o);
        // For a group G with members A and B followed by C outside it, G is opened, A and B join
        // it, and C closes it before being converted itself.
        for (::LayoutObject* object : order) {
            // A group ends where an object outside it comes.
            while (!open.empty() && object->GetParent() != open.back().group)
                closeGroup(1);
            if (object->IsGroup()) {
                // A group gives no JSON object of its own: it survives as a list of member names
                // under the editor's groups and, for radio buttons, as their "radioGroup".
                open.push_back({object, {}});
                continue;
            }
            VRefPtr<VJSONObject> converted(new VJSONObject, false);
            std::vector<VString> strings;
            const bool boolean = _IsBooleanField(object, strings);
            // Two strings or more split the field into two buttons; the first two are used. With
            // fewer strings the field becomes a check box further down.
            if (boolean && strings.size() >= 2) {
                // A boolean field shown by two strings: a pair of radio
                // buttons, the first filed before the object.
                VRefPtr<VJSONObject> first(new VJSONObject, false);
                _ConvertBooleanRadio(static_cast<FieldObject*>(object), strings, 1, *first);
                _ConvertBooleanRadio(static_cast<FieldObject*>(object), strings, 2, *converted);
                TrimDefaultValues(first.Get(), nullptr);
                // The second button keeps the object's own name and the first one adds "_first",
                // so a field "Paid" gives "Paid_first" and "Paid".
                const VString firstName = GetFormObjectName(object) + VString("_first");
                (void)objects->SetProperty(firstName, VJSONValue(first.Get()));
                if (!open.empty())
                    open.back().members.push_back(firstName);
            } else {
                _ConvertObject(object, *converted);
                // _ConvertObject gave the type from the object's number, which is replaced here
                // because a boolean field shows as a check box. The test for an empty object keeps
                // one that was left out from coming back with a type alone.
                if (boolean && !converted->IsEmpty()) {
                    (void)converted->SetPropertyAsString(VString("type"), VString("checkbox"));
                    if (!strings.empty())
                        (void)converted->SetPropertyAsString(VString("text"), strings.front());
                }
            }
            // An empty object is the sign by which _ConvertObject leaves an object out. It is
            // tested before trimming and before the name joins a group.
            if (converted->IsEmpty())
                continue;
            TrimDefaultValues(converted.Get(), nullptr);
            // The name was already registered during the conversion, so this call returns the same
            // one and renames nothing.
            const VString name = GetFormObjectName(object);
            (void)objects->SetProperty(name, VJSONValue(converted.Get()));
            if (!open.empty())
                open.back().members.push_back(name);
        }
        while (!open.empty())
            closeGroup(2);
        // An empty page is stored as null and not skipped, so that the position in the array
        // remains the page number.
        if (objects->IsEmpty()) {
            (void)pages->Push(VJSONValue(JSON_null));
        } else {
            VRefPtr<VJSONObject> pageObject(new VJSONObject, false);
            (void)pageObject->SetProperty(VString("objects"), VJSONValue(objects.Get()));
            // An entry order of its own when a data-entry object of the
            // page leaves the automatic order: every entry object's name,
            // in document order.
            bool ownOrder = false;
            VRefPtr<VJSONArray> entryOrder(new VJSONArray, false);
            for (::LayoutObject* object : order) {
                auto* editable = dynamic_cast<EditableObject*>(object);
                if (editable == nullptr)
                    continue;
                // One object that leaves the automatic order is enough to write the list for the
                // whole page. The names are collected from the start, since that object may come
                // last.
                ownOrder = ownOrder || !editable->fFlag248;
                // GetFormObjectName stored any new name in the object itself, so GetName matches
                // the key used on the page. An object that was left out is not on the page and
                // must not be listed.
                if (objects->HasProperty(object->GetName()))
                    (void)entryOrder->Push(VJSONValue(object->GetName()));
            }
            if (ownOrder)
                (void)pageObject->SetProperty(VString("entryOrder"), VJSONValue(entryOrder.Get()));
            (void)pages->Push(VJSONValue(pageObject.Get()));
        }
    }
    (void)ioForm.SetProperty(VString("pages"), VJSONValue(pages.Get()));
    // The groups of all pages share one object; unique names keep them apart. A form without
    // groups gets no "editor" entry.
    if (!groups->IsEmpty()) {
        VRefPtr<VJSONObject> editor(new VJSONObject, false);
        (void)editor->SetProperty(VString("groups"), VJSONValue(groups.Get()));
        (void)ioForm.SetProperty(VString("editor"), VJSONValue(editor.Get()));
    }
}

// Fills ioObject with the JSON of one object. Unsupported kinds are reported and leave it empty,
// which tells _ConvertFormObjects to drop them. List boxes and view areas go to converters of
// their own. The rest share the common attributes, the drawing and the font, then pass through a
// series of class tests, several of which can apply to the same object.
void V8ZDatabaseToProjectConverter::_ConvertObject(::LayoutObject* inObject, VJSONObject& ioObject)
{
    if (inObject->GetObjectType() == 9) {
        switch (inObject->GetObjectKind()) {
            // Kind 17 is reported but goes on, and ConvertedObjectType makes a button of it. The
            // other kinds listed here end the conversion of the object.
            case 17:
                PushFormMessage(K::warning, fCurrentForm, inObject->GetName(),
                                VString("Highlight buttons are unsupported and converted as invisible buttons. You "
                                        "may consider using 3D buttons instead."));
                break;
            case 24:
                PushFormMessage(K::error, fCurrentForm, inObject->GetName(),
                                VString("Picture Radio buttons are unsupported. Please convert them to 3D buttons."));
                return;
            case 32:
                PushFormMessage(K::error, fCurrentForm, inObject->GetName(),
                                VString("Dial objects are unsupported. Please convert them to progress indicators."));
                return;
            case 25:
            case 35:
            case 38:
            case 39:
            case 40:
                PushFormMessage(K::error, fCurrentForm, inObject->GetName(), VString("Unsupported form object type."));
                return;
            default:
                break;
        }
    }
    // The list box converter receives the bare JSON object and returns before the type, the name
    // and the common attributes below are set.
    if (auto* grid = dynamic_cast<VLayoutGrid*>(inObject)) {
        ConvertFormListbox(&ioObject, grid);
        return;
    }
    if (auto* area = dynamic_cast<VLayoutTabulon*>(inObject)) {
        ConvertFormView(&ioObject, area);
        return;
    }
    if (dynamic_cast<VIFFKeptChunks*>(inObject) != nullptr) {
        // Chunks the form document keeps as they were stored, of objects
        // it has no reader for, cannot be converted and say so.
        PushFormMessage(K::warning, fCurrentForm, inObject->GetName(),
                        VString("This form object is not converted by this version."));
        return;
    }
    const VString type = ConvertedObjectType(inObject);
    // A type this conversion does not know leaves the object out without a message.
    if (type.IsEmpty())
        return;
    (void)ioObject.SetPropertyAsString(VString("type"), type);
    // The name is taken now, so that the method and pictures of the object
    // are filed under the name its JSON object gets.
    const VString name = GetFormObjectName(inObject);
    // Position and size come before the more specific properties, which may replace them:
    // _ConvertBooleanRadio later overwrites the left edge and the width.
    _ConvertCommonAttributes(inObject, ioObject);

    if (auto* text = dynamic_cast<TextObject*>(inObject))
        (void)ioObject.SetPropertyAsString(VString("text"), text->GetText());
    _ConvertDrawing(inObject, type, ioObject);
    _ConvertFont(inObject, ioObject);
    if (auto* image = dynamic_cast<ImageObject*>(inObject))
        _ConvertPicture(image, name, ioObject);
    if (auto* matrix = dynamic_cast<MatrixObject*>(inObject))
        _ConvertMatrix(matrix, name, ioObject);
    if (auto* editable = dynamic_cast<EditableObject*>(inObject)) {
        // Objects are written as focusable by leaving the property out; only the exception is
        // stated.
        if (!editable->fFocusable)
            (void)ioObject.SetPropertyAsBool(VString("focusable"), false);
        _ConvertFilter(editable->fEntryFilter, ioObject);
        // The entry attributes are held through a double pointer, which is null when the object
        // has none.
        if (saisieatt** attributes = editable->fDescriptions.GetAttributes()) {
            const saisieatt& entry = **attributes;
            // The choice list has a flag of its own because its number alone does not tell whether
            // one is set. The required and excluded lists do without: _ConvertList ignores a
            // negative number.
            if (entry.hasChoiceList != 0)
                _ConvertList("choiceList", entry.choiceList, ioObject);
            _ConvertList("requiredList", entry.requiredList, ioObject);
            _ConvertList("excludedList", entry.excludedList, ioObject);
        }
        if (editable->fHelpTip)
            _ConvertTip(*editable->fHelpTip, ioObject);
        // The keyboard layout of an entry or a styled-document area as a
        // language code, when one is set and known.
        VString dialect;
        if ((type.EqualToStringRaw(VString("input")) || dynamic_cast<VLayoutWrite*>(inObject) != nullptr) &&
            editable->fDialect != 0 && editable->fDialect != -1 && editable->fDialect != -2 &&
            VIntlMgr::GetRFC3066BisLanguageCodeWithDialectCode(editable->fDialect, dialect, '-'))
            (void)ioObject.SetPropertyAsString(VString("keyboardDialect"), dialect);
        // The object is passed along so that events its kind cannot receive are filtered out.
        _ConvertEvents(editable->fScriptFlags, ioObject, inObject);
        _ConvertObjectMethod(editable->fNumProc, name, ioObject);
    }
    if (auto* variable = dynamic_cast<VarObject*>(inObject)) {
        if (!variable->fVariable.IsEmpty())
            (void)ioObject.SetPropertyAsString(VString("dataSource"), variable->fVariable);
        // The title of buttons, check boxes and radio buttons is their
        // format text; 3D ones keep their settings in it, field by field.
        VString format;
        // The format may hold something other than text, so it is tested before being read as a
        // string; otherwise the text stays empty and the cases below add nothing.
        if (DisplayFormatIsString(variable->fFormat))
            DisplayFormatToVString(variable->fFormat, format);
        // Plain kinds take the format as their title, while kinds 15, 21 and 23 have it taken
        // apart into separate properties.
        switch (variable->GetObjectKind()) {
            case 14:
            case 16:
            case 17:
            case 20:
            case 22:
                if (!format.IsEmpty())
                    (void)ioObject.SetPropertyAsString(VString("text"), format);
                break;
            case 15:
            case 21:
            case 23:
                if (!format.IsEmpty())
                    VJSONForm::Convert3DControlFormatToJSON(format, &ioObject, nullptr, nullptr);
                break;
            default:
                break;
        }
        VString action;
        int32_t command = 0;
        // The object returns its stored action both as a name and as a command number; the name is
        // what the JSON form keeps.
        variable->GetStoredAction(action, command);
        if (!action.IsEmpty())
            (void)ioObject.SetPropertyAsString(VString("action"), action);
        if (type.EqualToStringRaw(VString("radio"))) {
            // Radio buttons of one outermost group work together.
            ::LayoutObject* outer = nullptr;
            // The walk goes up to the root and remembers the last group it meets, which is the
            // outermost. Buttons in nested groups therefore share one radio group.
            for (::LayoutObject* p = inObject->GetParent(); p != nullptr; p = p->GetParent())
                if (p->IsGroup())
                    outer = p;
            // The group gets its unique name here if it has none yet. The same name is found again
            // when the group is closed and recorded.
            if (outer != nullptr)
                (void)ioObject.SetPropertyAsString(VString("radioGroup"), GetFormObjectName(outer));
        }
        // Only these three types show a fixed set of entries; a tab calls them "labels" and the
        // other two "values".
        if (!variable->fDefaultValues.IsEmpty() &&
            (type.EqualToStringRaw(VString("dropdown")) || type.EqualToStringRaw(VString("combo")) ||
             type.EqualToStringRaw(VString("tab")))) {
            VRefPtr<VJSONArray> values(new VJSONArray, false);
            VString line;
            const VString& all = variable->fDefaultValues;
            // The loop runs one step past the end so that a last line without a line break is
            // closed like the others; the end is tested before the character is read.
            for (VIndex i = 0; i <= all.GetLength(); ++i) {
                if (i == all.GetLength() || all[i] == '\r' || all[i] == '\n') {
                    // An empty line between two breaks is kept, but a break at the very end adds
                    // no entry: "a", an empty line and "b" give three values, while "a" with a
                    // final break gives one.
                    if (i < all.GetLength() || !line.IsEmpty())
                        (void)values->Push(VJSONValue(line));
                    line.Clear();
                    // A carriage return and line feed together count as one break; without this
                    // step they would add an empty value between two entries.
                    if (i + 1 < all.GetLength() && all[i] == '\r' && all[i + 1] == '\n')
                        ++i;
                } else {
                    line.AppendUniChar(all[i]);
                }
            }
            (void)ioObject.SetProperty(VString(type.EqualToStringRaw(VString("tab")) ? "labels" : "values"),
                                       VJSONValue(values.Get()));
        }
    }
    if (auto* field = dynamic_cast<FieldObject*>(inObject)) {
        // Table number 0 in a field means the table of the form itself. Number 0 is passed on when
        // the form has none either.
        VDB8ZTableProxy* table = fDatabase->GetCritHandle(
            field->fTableNumber != 0 ? field->fTableNumber
                                     : (fCurrentForm != nullptr && fCurrentForm->GetTable() != nullptr
                                            ? fCurrentForm->GetTable()->GetTableNumber()
                                            : 0));
        VString tableName, fieldName;
        if (table != nullptr) {
            VDB8ZTableProxy::GetName(table, tableName);
            VDB8ZTableProxy::GetFieldName(table, field->fFieldNumber, fieldName);
            // The source is written in the language's own notation, as in "[Customers]Name". A
            // field whose name is not found gets none.
            if (!fieldName.IsEmpty())
                (void)ioObject.SetPropertyAsString(VString("dataSource"),
                                                   VString("[") + tableName + VString("]") + fieldName);
            // The display format, unless the field is shown by the strings
            // of a boolean format (check boxes and radio buttons).
            const unsigned char kind = VDB8ZTableProxy::GetFieldKind(table, field->fFieldNumber, nullptr, false);
            VString key, value;
            // The conversion chooses the key as well as the value, depending on the field's kind.
            // The value may be a shared format named with a bar, so it goes through
            // _ConvertFilterFormat.
            if (kind != 6 && VJSONForm::ConvertFormatToJSON(kind, field->fFormat, key, value))
                _ConvertFilterFormat(key, value, ioObject);
        }
    }
    if (auto* write = dynamic_cast<VLayoutWrite*>(inObject))
        _ConvertWrite(write, ioObject);
    if (auto* subform = dynamic_cast<SubformObject*>(inObject))
        _ConvertSubform(subform, name, ioObject);
    // A plug-in area is a variable object as well. Its own step comes after the general variable
    // step and can replace the data source written there.
    if (type.EqualToStringRaw(VString("plugin")))
        if (auto* plugin = dynamic_cast<VarObject*>(inObject))
            _ConvertPlugin(plugin, ioObject);
    if (auto* web = dynamic_cast<VLayoutWebView*>(inObject)) {
        // Value kind 5 tells _ConvertDataSource to write the expression without a data type.
        _ConvertDataSource(web->fVariable, 5, ioObject);
        // The two extra variables of a web area, for its address and its loading progress, are
        // converted as formulas under keys of their own.
        VJSONForm::ConvertFormulaToJSON(fDatabase, web->fURLVariable, &ioObject, VString("urlSource"));
        VJSONForm::ConvertFormulaToJSON(fDatabase, web->fProgressVariable, &ioObject, VString("progressSource"));
        (void)ioObject.SetPropertyAsString(VString("webEngine"), VString(web->fEngine != 0 ? "embedded" : "system"));
        (void)ioObject.SetPropertyAsString(VString("methodsAccessibility"),
                                           VString(web->fMethodAccess ? "all" : "none"));
        (void)ioObject.SetPropertyAsString(VString("contextMenu"),
                                           VString(web->fContextMenu != 0 ? "automatic" : "none"));
        _ConvertObjectMethod(web->fNumProc, name, ioObject);
        _ConvertEvents(web->fScriptFlags, ioObject, web);
    }
}

// Sets the "picture" property and returns a new file object for the caller to release and fill.
// The property is a path relative to the form's folder, such as "Images/Logo.png". Null means that
// there is no project, no current form or no folder.
VFile* V8ZDatabaseToProjectConverter::_RetainPictureFile(const VString& inObjectName, const VString& inExtension,
                                                         VJSONObject& ioObject)
{
    if (fProject == nullptr || fCurrentForm == nullptr)
        return nullptr;
    VDB8ZTableProxy* table = fCurrentForm->GetTable();
    VRefPtr<VFolder> folder =
        AdoptRef(fProject->RetainFormFolder(table != nullptr ? table->GetTableNumber() : 0, fCurrentForm->GetName(),
                                            eCheckCreate, !fCurrentForm->IsVisible()));
    VString extension(inExtension);
    // Both spellings of the extension are accepted, with or without the dot. Remove counts
    // positions from 1, unlike the index used in the test.
    if (!extension.IsEmpty() && extension[0] == '.')
        extension.Remove(1, 1);
    const VString relative = VString("Images/") + EncodeFileName(inObjectName) + VString(".") + extension;
    (void)ioObject.SetPropertyAsString(VString("picture"), relative);
    // The property is already set at this point; the callers report the null result as a failed
    // picture.
    if (!folder)
        return nullptr;
    VRefPtr<VFolder> images(new VFolder(*folder, VString("Images")), false);
    if (!images->Exists())
        (void)images->CreateRecursive();
    // The file name is built from the same encoded parts as the relative path above. The two must
    // stay alike for the form to find its picture.
    return new VFile(*images, EncodeFileName(inObjectName) + VString(".") + extension);
}

// Handles the two origins of an image: a library picture becomes a reference, while a picture
// stored in the form becomes a file beside the form or, outside project mode, a JSON value inside
// it.
void V8ZDatabaseToProjectConverter::_ConvertPicture(ImageObject* inImage, const VString& inObjectName,
                                                    VJSONObject& ioObject)
{
    static const char* const kFormats[] = {"scaled", "truncatedCenter", "tiled", "truncatedTopLeft"};
    // The display format is an index into the table above; a number beyond it leaves the property
    // out.
    if (inImage->GetDisplayFormat() < std::size(kFormats))
        (void)ioObject.SetPropertyAsString(VString("pictureFormat"), VString(kFormats[inImage->GetDisplayFormat()]));
    if (auto* library = dynamic_cast<LibraryImageObject*>(inImage)) {
        if (library->IsURL()) {
            (void)ioObject.SetPropertyAsString(VString("picture"), library->GetPictName());
        } else if (library->GetPictID() >= 0) {
            // Once the library has been exported, its pictures are named by their project files,
            // and one missing from the index gets no reference. Without an export the reference
            // keeps the library's number, as in "pictlib:12".
            if (fHasPictureIndex) {
                auto found = fPictureIndex.find(library->GetPictID());
                if (found != fPictureIndex.end())
                    (void)ioObject.SetPropertyAsString(VString("picture"), found->second);
            } else {
                (void)ioObject.SetPropertyAsString(VString("picture"),
                                                   VString("pictlib:") + toproject::NumberText(library->GetPictID()));
            }
        }
        return;
    }
    VPicture picture;
    if (!inImage->GetPicture(picture) || picture.IsPictEmpty())
        return;
    // Without a project there is no folder to write to, so the picture travels inside the form
    // object.
    if (!IsProjectMode()) {
        VRefPtr<VJSONObject> value = AdoptRef(VJSONPicture::CreateJSONObject(picture));
        if (value)
            (void)ioObject.SetProperty(VString("picture"), VJSONValue(value.Get()));
        return;
    }
    std::vector<uint8_t> data;
    VString extension;
    (void)GetPictureDataForExport(picture, false, data, extension);
    VRefPtr<VFile> file = AdoptRef(_RetainPictureFile(inObjectName, extension, ioObject));
    VString path;
    if (file)
        file->GetPath().GetPosixPath(path);
    StErrorDrop quiet;
    // All the ways to fail share one message: no data, no target file or a failed write. The path
    // in it is empty when there was no file.
    if (data.empty() || !file || file->SetContent(data.data(), VSize(data.size())) != VE_OK)
        PushFormMessage(K::error, fCurrentForm, inObjectName,
                        VString("Failed to write picture file '") + path + VString("'"));
}

// JSON forms get a matrix as a scaled SVG picture. The drawing stretches to the object's size
// because it keeps no aspect ratio, and lines keep their width through the non-scaling stroke.
void V8ZDatabaseToProjectConverter::_ConvertMatrix(MatrixObject* inMatrix, const VString& inObjectName,
                                                   VJSONObject& ioObject)
{
    (void)ioObject.SetPropertyAsString(VString("pictureFormat"), VString("scaled"));
    // The grid drawn in a 1000 by 1000 user space, with the lines and the
    // fill of the matrix's drawing description.
    VLayoutObjectDrawingSpec spec;
    // Without a drawing description the specification keeps its initial values and the grid is
    // still drawn.
    const VIFFDescriptions* descriptions = VIFFDescriptionsOf(inMatrix);
    if (descriptions != nullptr && descriptions->drawing)
        binaryform::DrawingSpecFromBag(*descriptions->drawing, spec);
    // Numbers are formatted by the XML routine, since SVG needs a point as its decimal separator
    // whatever the local settings are.
    auto real = [](double inValue) {
        VString text;
        VReal::RealToXMLString(inValue, text);
        return text.ToStdString();
    };
    auto hex = [](const V8ZColor& inColor) {
        // Eight characters hold "#", six digits and the closing zero exactly; the mask below cuts
        // the colour to those six digits.
        char text[8];
        std::snprintf(text, sizeof text, "#%06X", unsigned(inColor.GetRGB()) & 0xFFFFFFu);
        return std::string(text);
    };
    // A line colour that is not RGB has no value to write here and is drawn black; further down,
    // such a fill becomes white.
    const std::string stroke = spec.GetLineColor().IsRGB() ? hex(spec.GetLineColor()) : std::string("black");
    const double width = spec.IsHairline() ? 0.01 : double(spec.GetLineWidth());
    // A plain line of width 1 leaves the width attributes out.
    const std::string strokeWidth =
        !spec.IsHairline() && spec.GetLineWidth() == 1 ? std::string() : " stroke-width=\"" + real(width) + "\"";
    const std::string dashes = VJSONForm::ConvertDrawSpecDashToString(&spec, true).ToStdString();
    const std::string dash = dashes.empty() ? std::string() : " stroke-dasharray=\"" + dashes + "\"";
    const std::string line =
        " stroke=\"" + stroke + "\"" + strokeWidth + dash + " vector-effect=\"non-scaling-stroke\"";
    std::string shape;
    // The loops draw one line more than there are rows or columns, to include both edges. Four
    // rows give lines at 0, 250, 500, 750 and 1000. The test for a positive count also prevents a
    // division by zero.
    const int rows = inMatrix->GetRows(), columns = inMatrix->GetColumns();
    for (int i = 0; rows > 0 && i <= rows; ++i) {
        const std::string at = real(i * 1000.0 / rows);
        shape += "\t<line x1=\"0\" y1=\"" + at + "\" x2=\"1000\" y2=\"" + at + "\"" + line + " />\n";
    }
    for (int i = 0; columns > 0 && i <= columns; ++i) {
        const std::string at = real(i * 1000.0 / columns);
        shape += "\t<line x1=\"" + at + "\" y1=\"0\" x2=\"" + at + "\" y2=\"1000\"" + line + " />\n";
    }
    std::string background;
    const V8ZColor& fill = spec.GetFillColor();
    // The background is drawn only for a visible fill. It comes first in the file, since SVG
    // paints in document order and a later one would cover the grid.
    if (!fill.IsTransparent() && spec.GetFillMode() != 0)
        background = "<rect width=\"1000\" height=\"1000\" fill=\"" +
                     (fill.IsRGB() ? hex(fill) : std::string("white")) + "\" stroke=\"none\"/>";
    // The frame around the grid is the last element, so it lies on top of the lines. Half the line
    // width is passed as the amount by which the viewport shrinks.
    const std::string svg =
        "<svg viewBox=\"0 0 1000 1000\" preserveAspectRatio=\"none\" xmlns=\"http://www.w3.org/2000/svg\" "
        "shape-rendering=\"crispEdges\" vector-effect=\"non-scaling-stroke\" "
        "xmlns:ns8Z=\"http://www.ovak-dev.net/2019/svg\" ns8Z:shrinkViewport=\"" +
        real(width * 0.5) + "\" ns8Z:renderOffScreen=\"false\">\n\t" + background + "\n" + shape +
        "\n\t<rect width=\"1000\" height=\"1000\" fill=\"none\"" + line + "/>\n</svg>";
    // Outside project mode the SVG is loaded into a picture and stored in the form itself, as
    // _ConvertPicture does with its images.
    if (!IsProjectMode()) {
        VPicture picture;
        if (picture.FromPtr(svg.data(), VSize(svg.size()), VString(".svg")) == VE_OK) {
            VRefPtr<VJSONObject> value = AdoptRef(VJSONPicture::CreateJSONObject(picture));
            if (value)
                (void)ioObject.SetProperty(VString("picture"), VJSONValue(value.Get()));
        }
        return;
    }
    VRefPtr<VFile> file = AdoptRef(_RetainPictureFile(inObjectName, VString("svg"), ioObject));
    VString path;
    if (file)
        file->GetPath().GetPosixPath(path);
    StErrorDrop quiet;
    if (!file || file->SetContent(svg.data(), VSize(svg.size())) != VE_OK)
        PushFormMessage(K::error, fCurrentForm, inObjectName,
                        VString("Failed to write picture file '") + path + VString("'"));
}

// Tells whether the object shows a boolean field and splits its display format at the semicolons.
// "Yes;No" gives two strings, "Yes" and "Yes;" give one, and a missing format gives none while the
// answer is still true.
bool V8ZDatabaseToProjectConverter::_IsBooleanField(::LayoutObject* inObject, std::vector<VString>& outStrings)
{
    outStrings.clear();
    auto* field = dynamic_cast<FieldObject*>(inObject);
    if (field == nullptr)
        return false;
    // The table is found as in _ConvertObject: the field's own number, or the form's table for 0.
    VDB8ZTableProxy* table = fDatabase->GetCritHandle(
        field->fTableNumber != 0 ? field->fTableNumber
                                 : (fCurrentForm != nullptr && fCurrentForm->GetTable() != nullptr
                                        ? fCurrentForm->GetTable()->GetTableNumber()
                                        : 0));
    if (table == nullptr || VDB8ZTableProxy::GetFieldKind(table, field->fFieldNumber, nullptr, false) != 6)
        return false;
    VString format;
    if (DisplayFormatIsString(field->fFormat))
        DisplayFormatToVString(field->fFormat, format);
    VString part;
    // The loop runs one step past the end to close the last part. An empty part before a semicolon
    // is kept, so ";No" gives an empty first string and "No".
    for (VIndex i = 0; i <= format.GetLength(); ++i) {
        if (i == format.GetLength() || format[i] == ';') {
            if (!part.IsEmpty() || i < format.GetLength())
                outStrings.push_back(part);
            part.Clear();
        } else {
            part.AppendUniChar(format[i]);
        }
    }
    return true;
}

namespace {

// The width a radio button of the field's font needs to show its label in
// full, as the control drawing measures it; -1 without the drawing's
// handlers.
int32_t RadioBestWidth(FieldObject* inField, const VString& inLabel)
{
    // The width is measured by the screen's control drawing, so the result depends on the machine
    // the conversion runs on. Any negative result sends the caller to its own estimate.
    GCVI_Handler* handler = VI_Manager::GetScreenHandler();
    if (handler == nullptr)
        return -1;
    // The context is counted by reference, so the deleter releases it and does not delete it.
    std::unique_ptr<VGraphicContext, void (*)(VGraphicContext*)> context(VGraphicContext::CreateForComputingMetrics(),
                                                                         [](VGraphicContext* inContext) {
                                                                             if (inContext != nullptr)
                                                                                 inContext->Release();
                                                                         });
    if (!context)
        return -1;
    VLayoutObjectFontSpec font;
    const VIFFDescriptions* descriptions = VIFFDescriptionsOf(inField);
    // The field's own font is used for the measure when it has a description; otherwise the
    // default specification stands.
    if (descriptions != nullptr && descriptions->font)
        binaryform::FontSpecFromBag(*descriptions->font, font);
    VIObj control;
    control.fKind = kVI_Radio;
    control.SetFlag(kVI_FlagEnabled, true);
    control.SetRect(inField->GetBounds());
    control.SetFont(font);
    control.fTitle = inLabel;
    control.Set8ZObjectType(3, false);
    control.fHandler = handler;
    VPointOf<double> size{0, 0};
    (void)control.VIGetBestSize(context.get(), size, 0);
    // The width is rounded up, so 61.2 becomes 62 and the label is not cut. A width of zero or
    // less counts as no measure.
    return size.x > 0 ? int32_t(std::ceil(size.x)) : -1;
}

}   // namespace

// Makes one of the two radio buttons that replace a boolean field. inWhich is 1 or 2 and inStrings
// must hold at least that many labels. Both start as a full conversion of the field and then have
// their type, label, source and place changed, so the two calls measure alike and their places fit
// together.
void V8ZDatabaseToProjectConverter::_ConvertBooleanRadio(FieldObject* inField, const std::vector<VString>& inStrings,
                                                         int inWhich, VJSONObject& ioObject)
{
    _ConvertObject(inField, ioObject);
    (void)ioObject.SetPropertyAsString(VString("type"), VString("radio"));
    VString source;
    (void)ioObject.GetPropertyAsString(VString("dataSource"), source);
    // The second button stands for the false value, so its source is negated: "[Invoices]Paid"
    // becomes "Not([Invoices]Paid)".
    if (inWhich == 2 && !source.IsEmpty())
        (void)ioObject.SetPropertyAsString(VString("dataSource"), VString("Not(") + source + VString(")"));
    (void)ioObject.SetPropertyAsString(VString("text"), inStrings[size_t(inWhich - 1)]);
    // The first button takes the width its label needs, the second the
    // rest after a gap of 20 points.
    const Rect& bounds = inField->GetBounds();
    const int32_t width = int32_t(bounds.right) - int32_t(bounds.left);
    // The first label measured as it shows: localized when it is a
    // reference the database localizes.
    VString shown = inStrings[0];
    if (const V8ZLocalizationManager* localization =
            fDatabase != nullptr ? fDatabase->GetLocalizationManager() : nullptr) {
        VString localized;
        // The label is replaced only when the localization finds a text for it; the "text"
        // property above keeps the string as stored.
        if (localization->LocalizeString(shown, nullptr, nullptr, localized))
            shown = localized;
    }
    // Both buttons compute this width, since the second one's position depends on the first one's
    // size.
    int32_t first = RadioBestWidth(inField, shown);
    // For an object 200 wide at left 10 this gives (200 - 20) / 2 = 90. The first button then
    // covers 10 to 100, and the second starts at 120 and ends at 210, the object's right edge. An
    // object narrower than the gap gives 0 and not a negative width.
    if (first < 0)
        first = std::max<int32_t>(0, (width - 20) / 2);   // half of the object, without a measure
    if (inWhich == 1) {
        SetFormNumber(ioObject, "width", first);
    } else {
        SetFormNumber(ioObject, "left", bounds.left + first + 20);
        SetFormNumber(ioObject, "width", width - first - 20);
    }
    (void)ioObject.SetPropertyAsString(VString("radioGroup"), inField->GetName() + VString("_group"));
    // The method and events stay with the second button, the object's own.
    if (inWhich == 1) {
        (void)ioObject.RemoveProperty(VString("method"));
        (void)ioObject.RemoveProperty(VString("events"));
    }
}

// Writes the colours and line settings from the stored drawing description. Shapes get the stroke
// width; texts and group boxes get colours alone. Other types, and objects without a description,
// are left unchanged.
void V8ZDatabaseToProjectConverter::_ConvertDrawing(::LayoutObject* inObject, const VString& inType,
                                                    VJSONObject& ioObject)
{
    const bool shape = inType.EqualToStringRaw(VString("rectangle")) || inType.EqualToStringRaw(VString("oval")) ||
                       inType.EqualToStringRaw(VString("line"));
    const bool text = inType.EqualToStringRaw(VString("text")) || inType.EqualToStringRaw(VString("groupBox"));
    if (!shape && !text)
        return;
    const VIFFDescriptions* descriptions = VIFFDescriptionsOf(inObject);
    const VValueBag* drawing = descriptions != nullptr ? descriptions->drawing.Get() : nullptr;
    if (drawing == nullptr)
        return;
    // A value missing from the bag gives the default, since only differences may have been stored
    // by the time it is read.
    auto word = [drawing](const char* inKey, int32_t inDefault) {
        int32_t value = inDefault;
        return drawing->GetLong(VValueBag::StKey(inKey), value) ? value : inDefault;
    };
    // A colour as JSON forms write it: transparent when its mode is off.
    auto color = [&](const char* inKey, const char* inMode, const V8ZColor& inDefault) {
        V8ZColor value = inDefault;
        // A colour that fails to load is set back to the default, because the failed attempt may
        // have changed part of it.
        if (const VValueBag* child = drawing->GetUniqueElement(VValueBag::StKey(inKey)))
            if (value.LoadFromBag(*child) != VE_OK)
                value = inDefault;
        // A mode of 0 switches the colour off whatever its value; a missing mode counts as on. A
        // colour that is neither transparent nor RGB is written as "automatic".
        if (word(inMode, 1) == 0 || value.IsTransparent())
            return VString("transparent");
        if (!value.IsRGB())
            return VString("automatic");
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%06X", unsigned(value.GetRGB()));
        return VString(hex);
    };
    const bool isLine = inType.EqualToStringRaw(VString("line"));
    // A line has no inside to fill, and group boxes are written without a fill as well.
    if (!isLine && !inType.EqualToStringRaw(VString("groupBox")))
        (void)ioObject.SetPropertyAsString(VString("fill"), color("fill_color", "fill_mode", V8ZColor::sWhiteColor));
    (void)ioObject.SetPropertyAsString(VString("stroke"), color("line_color", "line_mode", V8ZColor::sBlackColor));
    if (shape) {
        bool hairline = false;
        (void)drawing->GetBool(VValueBag::StKey("line_hairlined"), hairline);
        // A hairline has no whole-number width, so it is written as 0.1; otherwise the stored
        // width is used, with 1 when there is none.
        SetFormNumber(ioObject, "strokeWidth", hairline ? 0.1 : word("line_width", 1));
    }
    // Type 3 is the rectangle with rounded corners; type 2 shares its JSON type but gets no
    // radius.
    if (inObject->GetObjectType() == 3)
        SetFormNumber(ioObject, "borderRadius", word("corner_radius", 5));
}

// Writes alignment and face for each object that shows text, then family and size unless a style
// sheet supplies them.
void V8ZDatabaseToProjectConverter::_ConvertFont(::LayoutObject* inObject, VJSONObject& ioObject)
{
    const VIFFDescriptions* descriptions = VIFFDescriptionsOf(inObject);
    const VValueBag* font = descriptions != nullptr ? descriptions->font.Get() : nullptr;
    if (font == nullptr || dynamic_cast<VIFFFramedObject*>(inObject) != nullptr)
        return;   // shapes, pictures and matrices show no text
    auto word = [font](const char* inKey, int32_t inDefault) {
        int32_t value = inDefault;
        return font->GetLong(VValueBag::StKey(inKey), value) ? value : inDefault;
    };
    // A style sheet is named by its class; the sheet gives family and size.
    bool inlineFont = true;
    // -1 means that no style sheet is used. The class is written only when the style sheets are
    // part of the conversion, since otherwise there would be no CSS file to define it.
    const int32_t sheet = word("font_stylesheet", -1);
    if (sheet != -1 && ShouldConvert(K::styleSheets)) {
        inlineFont = false;
        VStyleSheetManager* sheets = _StyleSheets();
        // The name is encoded as in ConvertStyleSheets, so the class matches the selector in the
        // CSS file.
        if (VStyleSheet* found = sheets != nullptr ? sheets->GetStyleSheetById(sheet) : nullptr)
            (void)ioObject.SetPropertyAsString(VString("class"), EncodeStyleSheetName(found->GetName()));
    }
    // Other values, with 0 standing for a missing one, write no alignment.
    switch (word("font_just", 0)) {
        case 8:
            (void)ioObject.SetPropertyAsString(VString("textAlign"), VString("left"));
            break;
        case 9:
            (void)ioObject.SetPropertyAsString(VString("textAlign"), VString("right"));
            break;
        case 11:
            (void)ioObject.SetPropertyAsString(VString("textAlign"), VString("center"));
            break;
        case 100:
            (void)ioObject.SetPropertyAsString(VString("textAlign"), VString("justify"));
            break;
        default:
            break;
    }
    // The face uses the same bits as the style sheets: 3, for example, is bold and italic. It is
    // written even when a class is set.
    const int32_t face = word("font_face", 0);
    if ((face & 1) != 0)
        (void)ioObject.SetPropertyAsString(VString("fontWeight"), VString("bold"));
    if ((face & 2) != 0)
        (void)ioObject.SetPropertyAsString(VString("fontStyle"), VString("italic"));
    if ((face & 4) != 0)
        (void)ioObject.SetPropertyAsString(VString("textDecoration"), VString("underline"));
    if (!inlineFont)
        return;
    VString family;
    if (font->GetString(VValueBag::StKey("font_name"), family) && !family.IsEmpty())
        (void)ioObject.SetPropertyAsString(VString("fontFamily"), family);
    // Without a stored size the text is given 12.
    SetFormNumber(ioObject, "fontSize", word("font_size", 12));
}

// Writes what all ordinary objects have in common: place, size, visibility, resizing and border.
void V8ZDatabaseToProjectConverter::_ConvertCommonAttributes(::LayoutObject* inObject, VJSONObject& ioObject)
{
    Rect bounds = inObject->GetBounds();
    // The stored corners may be reversed. They are put in order first, so that left and top are
    // the smaller values and the width and height do not come out negative.
    if (bounds.top > bounds.bottom)
        std::swap(bounds.top, bounds.bottom);
    if (bounds.left > bounds.right)
        std::swap(bounds.left, bounds.right);
    SetFormNumber(ioObject, "left", bounds.left);
    SetFormNumber(ioObject, "top", bounds.top);
    SetFormNumber(ioObject, "width", int32_t(bounds.right) - int32_t(bounds.left));
    SetFormNumber(ioObject, "height", int32_t(bounds.bottom) - int32_t(bounds.top));
    if (inObject->IsInvisible())
        (void)ioObject.SetPropertyAsString(VString("visibility"), VString("hidden"));
    // This uses the same "visibility" key as the test above, so a row setting of 1 or 2 replaces
    // "hidden".
    if (inObject->GetListRowVisibility() == 2)
        (void)ioObject.SetPropertyAsString(VString("visibility"), VString("unselectedRows"));
    else if (inObject->GetListRowVisibility() == 1)
        (void)ioObject.SetPropertyAsString(VString("visibility"), VString("selectedRows"));
    // Bits 1 and 2 move or grow the object horizontally, bits 4 and 8 vertically. Moving wins when
    // both are set: a value of 9 gives "move" across and "grow" down.
    const uint8_t resizing = inObject->GetResizing();
    if ((resizing & 1) != 0)
        (void)ioObject.SetPropertyAsString(VString("sizingX"), VString("move"));
    else if ((resizing & 2) != 0)
        (void)ioObject.SetPropertyAsString(VString("sizingX"), VString("grow"));
    if ((resizing & 4) != 0)
        (void)ioObject.SetPropertyAsString(VString("sizingY"), VString("move"));
    else if ((resizing & 8) != 0)
        (void)ioObject.SetPropertyAsString(VString("sizingY"), VString("grow"));
    // The appearance number is the index into this table, so the order of the words must not
    // change.
    static const char* const kBorders[] = {"none", "solid", "dotted", "raised", "sunken", "double", "system"};
    int16_t appearance = inObject->GetAppearance();
    // With look 7 the system appearance is replaced according to the kind: kinds 14, 20 and 22
    // lose their border, kinds 12, 13 and 37 get a solid one, and the others keep "system".
    if (inObject->GetLook() == 7 && appearance == 6) {
        const int kind = inObject->GetObjectKind();
        if (kind == 14 || kind == 20 || kind == 22)
            appearance = 0;
        else if (kind == 12 || kind == 13 || kind == 37)
            appearance = 1;
    }
    // Appearance 0 is "none" and is left unwritten; a number beyond the table is ignored.
    if (appearance > 0 && appearance < int16_t(std::size(kBorders)))
        (void)ioObject.SetPropertyAsString(VString("borderStyle"), VString(kBorders[appearance]));
}

// Writes a property as a reference object, for example {"$ref": "/SOURCES/lists.json#/Cities"}.
// The name is escaped because a slash inside it would otherwise be read as one more step of the
// JSON pointer.
void V8ZDatabaseToProjectConverter::_SetPointer(VJSONObject& ioObject, const char* inKey, const char* inPrefix,
                                                const VString& inName)
{
    VRefPtr<VJSONObject> reference(new VJSONObject, false);
    (void)reference->SetPropertyAsString(VString("$ref"), VString(inPrefix) + EscapeJSONPointer(inName));
    (void)ioObject.SetProperty(VString(inKey), VJSONValue(reference.Get()));
}

// An empty filter writes no property, so the object is left without an entry filter.
void V8ZDatabaseToProjectConverter::_ConvertFilter(const VString& inFilter, VJSONObject& ioObject)
{
    if (!inFilter.IsEmpty())
        _ConvertFilterFormat(VString("entryFilter"), inFilter, ioObject);
}

// Writes a filter or format, either as literal text or by name. In project mode "|Phone" becomes a
// reference to "/SOURCES/filters.json#/Phone", an entry that ConvertFilters writes; otherwise the
// value of that filter is looked up and written in its place.
void V8ZDatabaseToProjectConverter::_ConvertFilterFormat(const VString& inKey, const VString& inValue,
                                                         VJSONObject& ioObject)
{
    // "|" and a name: the shared filter or format of that name.
    if (inValue.GetLength() > 1 && inValue[0] == '|') {
        VString name(inValue);
        // Remove counts from 1, so this takes off the leading bar.
        name.Remove(1, 1);
        if (IsProjectMode()) {
            _SetPointer(ioObject, inKey.ToStdString().c_str(), "/SOURCES/filters.json#/", name);
            return;
        }
        VFilterManager* filters = _Filters();
        VFilter* filter = filters != nullptr ? filters->FindByName(name) : nullptr;
        if (filter != nullptr)
            (void)ioObject.SetPropertyAsString(inKey, filter->GetValue());
        // A name that is not found leaves the property out, so the bar notation does not reach the
        // form.
        return;
    }
    (void)ioObject.SetPropertyAsString(inKey, inValue);
}

// Turns a list number into a reference by name, or into the bare name outside project mode. A
// negative number means no list, while 0 is looked up like any other.
void V8ZDatabaseToProjectConverter::_ConvertList(const char* inKey, int32_t inNumber, VJSONObject& ioObject)
{
    if (inNumber < 0)
        return;
    // The lists are loaded once for the whole conversion, by the same order of sources as in
    // ConvertLists, so numbers and names agree with the lists file.
    if (!fListsRead) {
        fListsRead = true;
        if (fDatabase->GetFirstResourceContainer() != nullptr)
            fLists = AdoptRef<VEnumManager>(VEnumManager_resource::Create(fDatabase));
        if (!fLists)
            fLists = AdoptRef(VEnumManager::RetainManager(fDatabase));
    }
    VString name;
    // A number that matches no list, or a list without a name, leaves the property out without a
    // message.
    if (!fLists || !fLists->FindByID(inNumber, name) || name.IsEmpty())
        return;
    if (IsProjectMode())
        _SetPointer(ioObject, inKey, "/SOURCES/lists.json#/", name);
    else
        (void)ioObject.SetPropertyAsString(VString(inKey), name);
}

// A tip reference has two forms. With number -1 its name is the text to show and is written as it
// stands. Any other number points to a stored tip, written as a reference to tips.json in a
// project and as its text otherwise.
void V8ZDatabaseToProjectConverter::_ConvertTip(const VTipRef& inTip, VJSONObject& ioObject)
{
    VTipsManager* tips = _Tips();
    VString name;
    if (inTip.GetNumber() == -1) {
        name = inTip.GetName();
    } else if (tips == nullptr || !tips->GetRawName(inTip, name)) {
        name.Clear();
    }
    if (name.IsEmpty())
        return;
    if (inTip.GetNumber() == -1) {
        (void)ioObject.SetPropertyAsString(VString("tooltip"), name);
    } else if (IsProjectMode()) {
        _SetPointer(ioObject, "tooltip", "/SOURCES/tips.json#/", name);
    } else {
        VString text;
        if (tips != nullptr && tips->DoGetOldTipText(inTip.GetNumber(), text, true))
            (void)ioObject.SetPropertyAsString(VString("tooltip"), text);
    }
}

// Converts an event mask to JSON. With an object, events that it cannot receive are dropped;
// without one, as for the form itself, the caller has filtered them.
void V8ZDatabaseToProjectConverter::_ConvertEvents(uint64_t inFlags, VJSONObject& ioObject,
                                                   const ::LayoutObject* inObject)
{
    VBitField<64> flags;
    // Event n is bit n of the mask and property 355 + n of the object, so event 4 is bit 4 and
    // property 359. Bit 0 and the bits above 60 are not read.
    for (size_t n = 1; n <= 60; ++n)
        if (((inFlags >> n) & 1) != 0 &&
            (inObject == nullptr || VIFFLayoutContent::ObjectCanHandleProperty(
                                        *inObject, ::LayoutObject::ObjectProperty(355 + n), nullptr) != 0))
            flags.Set(n);
    VJSONForm::ConvertScriptFlagsToJSON(flags, &ioObject);
}

// Converts an object's method into a file of the form's folder or, outside project mode, into a
// reference to the stored method. The object name must be the one from GetFormObjectName, since
// the file is named after it.
void V8ZDatabaseToProjectConverter::_ConvertObjectMethod(int32_t inMethodID, const VString& inObjectName,
                                                         VJSONObject& ioObject)
{
    // ID 0 means no method. Without a current form there is neither an owner for the descriptor
    // nor a folder to write to.
    if (inMethodID == 0 || fCurrentForm == nullptr)
        return;
    if (!IsProjectMode()) {
        VJSONForm::ConvertCC8ZIDToJSON(fDatabase, &ioObject, VString("method"), inMethodID);
        return;
    }
    VDB8ZTableProxy* table = fCurrentForm->GetTable();
    VRefPtr<VFormObjectMethodDesc> descriptor(new VFormObjectMethodDesc(fDatabase, table, fCurrentForm->GetFormID(),
                                                                        inMethodID, fCurrentForm->GetName(),
                                                                        inObjectName, inObjectName),
                                              false);
    VRefPtr<VFolder> folder =
        AdoptRef(fProject->RetainFormFolder(table != nullptr ? table->GetTableNumber() : 0, fCurrentForm->GetName(),
                                            eCheckCreate, !fCurrentForm->IsVisible()));
    if (!folder) {
        PushFormMessage(K::error, fCurrentForm, inObjectName, VString("Failed to locate method target file"));
        return;
    }
    // The file name relative to the form's folder becomes the value of "method", so it is kept
    // apart from the full path built below.
    const VString relative = V8ZProject::GetFormObjectMethodFileName(inObjectName);
    VFilePath path = folder->GetPath();
    VString folderPath;
    path.GetPosixPath(folderPath);
    VRefPtr<VFile> file(new VFile(VFilePath(folderPath + relative)), false);
    // A method that could not be converted leaves the property out.
    if (ConvertMethod(file.Get(), descriptor.Get(), nullptr, false))
        (void)ioObject.SetPropertyAsString(VString("method"), relative);
}

void V8ZDatabaseToProjectConverter::_ConvertPageFormat(const VIFFFormProperties& inProperties, VJSONObject& ioForm)
{
    // A form of no stored print record keeps none.
    if (inProperties.infoVersion == 0)
        return;
    // A record made of zero bytes alone counts as empty, since it holds no settings to convert.
    bool empty = true;
    for (uint8_t byte : inProperties.printRecord)
        empty = empty && byte == 0;
    if (empty)
        return;
    // The default printer and its papers are kept for the next forms, which saves asking the
    // system again. When no printer is found the page format is left out.
    if (!fPrinter) {
        fPrinter = VPrinter::RetainSystemDefaultPrinter();
        if (fPrinter)
            fPapers = fPrinter->GetPaperList();
    }
    if (!fPrinter)
        return;
    TPrint8Z record;
    // The copy takes kSize bytes, so the stored record must be at least that long.
    std::memcpy(record.fBytes, inProperties.printRecord.data(), TPrint8Z::kSize);
    VJSONValue format;
    VJSONForm::ConvertPrintPageFormatToJSON(record, fPrinter.Get(), fPapers, format);
    // A format without any property is not written.
    if (format.GetObject() != nullptr && !format.GetObject()->IsEmpty())
        (void)ioForm.SetProperty(VString("pageFormat"), format);
}

void V8ZDatabaseToProjectConverter::_ConvertSizeAnchorGroup(VIFFLayoutContent& inDocument, const VString& inAnchor,
                                                            VJSONObject& ioForm)
{
    // The anchor may name a group: the form is then sized after the member
    // at the group's lower right corner.
    ::LayoutObject* group = nullptr;
    // Looks through a chain of siblings and into each group that does not match. The first group
    // of that name wins, and the loop conditions stop every level once it is found.
    std::function<void(::LayoutObject*)> find = [&](::LayoutObject* inObject) {
        for (::LayoutObject* o = inObject; o != nullptr && group == nullptr; o = o->GetNextObject()) {
            if (o->IsGroup() && o->GetName().EqualToStringRaw(inAnchor))
                group = o;
            else if (o->IsGroup())
                find(o->GetFirst());
        }
    };
    for (int16_t page = 0; page <= inDocument.GetLastPage() && group == nullptr; ++page)
        find(inDocument.GetFirstObject(page));
    // No group of that name means that the anchor is an ordinary object, which is supported as it
    // is.
    if (group == nullptr)
        return;
    const Rect& bounds = group->GetBounds();
    ::LayoutObject* corner = nullptr;
    // A member qualifies only if its right and bottom edges both equal those of the group; nested
    // groups are searched, but are not taken themselves.
    std::function<void(::LayoutObject*)> walk = [&](::LayoutObject* inObject) {
        for (::LayoutObject* o = inObject; o != nullptr && corner == nullptr; o = o->GetNextObject()) {
            if (o->IsGroup())
                walk(o->GetFirst());
            else if (o->GetBounds().right == bounds.right && o->GetBounds().bottom == bounds.bottom)
                corner = o;
        }
    };
    walk(group->GetFirst());
    // In either case a warning is given, because the form's size no longer follows the group as a
    // whole.
    if (corner != nullptr) {
        PushFormMessage(K::warning, fCurrentForm, group->GetName(),
                        VString("Form size based on Group object is not supported. Form size has been based on "
                                "object : ") +
                            corner->GetName());
        (void)ioForm.SetPropertyAsString(VString("formSizeAnchor"), corner->GetName());
    } else {
        PushFormMessage(K::warning, fCurrentForm, group->GetName(),
                        VString("Form size based on Group object is not supported. Form size has been set to "
                                "automatic"));
        (void)ioForm.RemoveProperty(VString("formSizeAnchor"));
        (void)ioForm.RemoveProperty(VString("width"));
        (void)ioForm.RemoveProperty(VString("height"));
    }
}

// Names the form's menu bar from the number in its record. The sign carries a setting: a positive
// number is reported because the bar becomes active, a negative one is turned positive without a
// message, and 0 means no bar.
void V8ZDatabaseToProjectConverter::_ConvertMenuBar(const VFormInfo* inForm, VJSONObject& ioForm)
{
    int32_t number = inForm->GetRecord().menubarID;
    if (number == 0)
        return;
    if (number > 0)
        PushFormMessage(K::warning, inForm, VString(), VString("Associated menubar becomes active"));
    else
        number = -number;
    VRefPtr<VMenuList> list = AdoptRef(VMenuList::RetainMenuList(fDatabase));
    const VString reference = list ? list->GetTreeMenuRefFrom8ZID(number) : VString();
    // The manager is asked only when the number led to a reference. An unknown number and an
    // unreadable bar thus end in the same warning below.
    VRefPtr<VTreeMenu> bar = reference.IsEmpty()
                                 ? VRefPtr<VTreeMenu>()
                                 : AdoptRef(VTreeMenuManager::GetTreeMenuManager()->GetVTreeMenu(reference));
    if (!bar)
        PushFormMessage(K::warning, inForm, VString(),
                        VString("Associated menu bar not found for id ") + toproject::NumberText(number));
    else if (bar->GetName().IsEmpty())
        PushFormMessage(K::warning, inForm, VString(),
                        VString("Associated menu bar has no name for id ") + toproject::NumberText(number));
    else
        (void)ioForm.SetPropertyAsString(VString("menuBar"), bar->GetName());
}

// Gives an object its unique name within the form and remembers it. Repeated calls for one object
// return the same name, which lets its method, pictures, group and page entry agree. A new name is
// stored in the object, so GetName returns it afterwards.
VString V8ZDatabaseToProjectConverter::GetFormObjectName(::LayoutObject* inObject)
{
    VString name = inObject->GetName();
    if (name.IsEmpty()) {
        // An object without a name is filed under one of its own.
        name = VString("Object");
        inObject->SetName(name);
    }
    auto found = fObjectNames.find(name.ToStdString());
    // The name is free, or already belongs to this very object.
    if (found == fObjectNames.end() || found->second == inObject) {
        fObjectNames[name.ToStdString()] = inObject;
        return name;
    }
    // Two objects named alike: the later one gets the next free numbered
    // name.
    VString unique;
    // With "Button" taken, the second such object becomes "Button1" and the third "Button2";
    // numbers already used as names are passed over. An object without a name starts from "Object"
    // and is numbered in the same way.
    for (int32_t n = 1;; ++n) {
        unique = name + toproject::NumberText(n);
        if (fObjectNames.find(unique.ToStdString()) == fObjectNames.end())
            break;
    }
    inObject->SetName(unique);
    fObjectNames[unique.ToStdString()] = inObject;
    PushFormMessage(K::warning, fCurrentForm, unique,
                    VString("Renamed duplicate form object name '") + name + VString("' to '") + unique + VString("'"));
    return unique;
}

// Writes the expression an object shows and, for value kinds other than 5, the type of its data.
void V8ZDatabaseToProjectConverter::_ConvertDataSource(const VString& inSource, uint8_t inValueKind,
                                                       VJSONObject& ioObject)
{
    // An object bound to nothing writes no data source.
    if (inSource.IsEmpty())
        return;
    VJSONForm::ConvertFormulaToJSON(fDatabase, inSource, &ioObject, VString("dataSource"));
    if (inValueKind != 5)
        VJSONForm::ConvertDataSourceToJSON(fDatabase, nullptr, inValueKind, &ioObject);
}

// Makes a callback that files its messages under one object of the current form.
V8ZDatabaseToProjectConverter::VReport V8ZDatabaseToProjectConverter::_ObjectReporter(const VString& inObjectName)
{
    // The form is copied into the callback, so its messages keep the right form even after
    // fCurrentForm changes. The converter itself is held by pointer and must outlive the callback.
    const VFormInfo* form = fCurrentForm;
    return [this, form, inObjectName](const VString& inText, bool inIsError) {
        PushFormMessage(inIsError ? K::error : K::warning, form, inObjectName, inText);
    };
}

// Converts a picture notation and sets the property only when that succeeds; the return value
// tells the caller which it was. The report may be null when the caller wants no messages.
bool V8ZDatabaseToProjectConverter::SetProxyURLProperty(VJSONObject* ioObject, const VString& inKey,
                                                        const VString& inURL, VReport* inReport)
{
    if (ioObject == nullptr)
        return false;
    bool ok = false;
    // The pointer and the function behind it are both tested, so that a null report or an empty
    // one can be passed without harm.
    VJSONForm::ReportFunction report = [inReport](const VString& inText, bool inIsError) {
        if (inReport != nullptr && *inReport)
            (*inReport)(inText, inIsError);
    };
    const VString reference =
        VJSONForm::ConvertProxyURLToJSON(inURL, fHasPictureIndex ? &fPictureIndex : nullptr, &report, &ok);
    if (ok)
        (void)ioObject->SetPropertyAsString(inKey, reference);
    return ok;
}

// Writes the settings of a subform, most of them single bits of one flag word, followed by its
// method and events.
void V8ZDatabaseToProjectConverter::_ConvertSubform(SubformObject* inSubform, const VString& inObjectName,
                                                    VJSONObject& ioObject)
{
    const uint16_t flags = inSubform->fSubformFlags;
    auto bit = [flags](int inBit) { return ((flags >> inBit) & 1) != 0; };
    _ConvertDataSource(inSubform->fVariable, inSubform->fValueKind, ioObject);
    // The sign of the table number carries a meaning: above zero it is a subtable, which is
    // reported and gets no "table" property; otherwise the number is negated, so -3 becomes table
    // 3.
    if (inSubform->fTable > 0)
        PushFormMessage(K::warning, fCurrentForm, inObjectName, VString("Subform on a subtable is not supported"));
    else
        SetFormNumber(ioObject, "table", -int32_t(inSubform->fTable));
    (void)ioObject.SetPropertyAsString(VString("detailForm"), inSubform->fDetailForm);
    // Bit 7 set means that no list form is written; the detail form is written in either case.
    if (!bit(7))
        (void)ioObject.SetPropertyAsString(VString("listForm"), inSubform->fListForm);
    (void)ioObject.SetPropertyAsBool(VString("focusable"), bit(11));
    // Bit 6 draws the focus ring, as the running subform reads it: the
    // project's subform hides it when the bit is clear.
    (void)ioObject.SetPropertyAsBool(VString("hideFocusRing"), !bit(6));
    (void)ioObject.SetPropertyAsString(VString("scrollbarHorizontal"), VString(bit(10) ? "visible" : "hidden"));
    (void)ioObject.SetPropertyAsString(VString("scrollbarVertical"), VString(bit(9) ? "visible" : "hidden"));
    (void)ioObject.SetPropertyAsBool(VString("enterableInList"), bit(12));
    (void)ioObject.SetPropertyAsBool(VString("deletableInList"), bit(8));
    VString rowAction, emptyAction;
    // A command without a known action gives an empty string, so both properties are present in
    // either case.
    if (!actioncodes::MapCommandToAction(inSubform->fRowAction, rowAction))
        rowAction.Clear();
    if (!actioncodes::MapCommandToAction(inSubform->fEmptyAreaAction, emptyAction))
        emptyAction.Clear();
    (void)ioObject.SetPropertyAsString(VString("doubleClickInRowAction"), rowAction);
    (void)ioObject.SetPropertyAsString(VString("doubleClickInEmptyAreaAction"), emptyAction);
    static const char* const kModes[] = {"none", "single", "multiple"};
    // The stored mode is an index into the table above: 0 is "none", 1 "single" and 2 "multiple".
    if (inSubform->fSelectionMode < std::size(kModes))
        (void)ioObject.SetPropertyAsString(VString("selectionMode"), VString(kModes[inSubform->fSelectionMode]));
    // If more than one of these bits is set, the highest decides; with none of them no print frame
    // is written.
    if (bit(15))
        (void)ioObject.SetPropertyAsString(VString("printFrame"), VString("fixed"));
    else if (bit(14))
        (void)ioObject.SetPropertyAsString(VString("printFrame"), VString("variable"));
    else if (bit(13))
        (void)ioObject.SetPropertyAsString(VString("printFrame"), VString("fixedMultiple"));
    _ConvertObjectMethod(inSubform->fNumProc, inObjectName, ioObject);
    _ConvertEvents(inSubform->fScriptFlags, ioObject, inSubform);
}

// Writes the settings of a styled-document area in two parts: those of the object itself, then the
// view settings of the document it holds.
void V8ZDatabaseToProjectConverter::_ConvertWrite(VLayoutWrite* inArea, VJSONObject& ioObject)
{
    auto word = [&](const char* inKey, const char* inWord) {
        (void)ioObject.SetPropertyAsString(VString(inKey), VString(inWord));
    };
    auto flag = [&](const char* inKey, bool inOn) { (void)ioObject.SetPropertyAsBool(VString(inKey), inOn); };
    // Mode 1 shows the bar, 0 hides it, and any other value leaves it to the area.
    auto scrollbar = [](uint8_t inMode) { return inMode == 1 ? "visible" : inMode == 0 ? "hidden" : "automatic"; };
    _ConvertDataSource(inArea->GetVarName(), 38, ioObject);
    flag("enterable", inArea->IsEnterable());
    flag("focusable", inArea->fFocusable);
    flag("hideFocusRing", inArea->fHideFocusRing);
    flag("spellcheck", inArea->fSpellCheck != 0);
    word("contextMenu", inArea->fContextMenu != 0 ? "automatic" : "none");
    word("printFrame", inArea->fPrintFrameFixed != 0 ? "fixed" : "variable");
    // The automatic setting wins over the custom one for dragging, and likewise for dropping
    // below.
    word("dragging", inArea->fAutoDrag != 0 ? "automatic" : inArea->fDraggable ? "custom" : "none");
    word("dropping", inArea->fAutoDrop != 0 ? "automatic" : inArea->fDroppable ? "custom" : "none");
    word("scrollbarVertical", scrollbar(inArea->fVerticalScrollBar));
    word("scrollbarHorizontal", scrollbar(inArea->fHorizontalScrollBar));
    // The view settings of the document; what it shows only where the
    // area says.
    const VWriteDocumentStyle& document = inArea->fDocument;
    SetFormNumber(ioObject, "dpi", uint32_t(document.dpi));
    SetFormNumber(ioObject, "zoom", uint32_t(document.zoom));
    flag("showSelection", inArea->fShowSelection != 0);
    // Each of these has three states: a negative value means that nothing was set and is left out,
    // 0 is false, and anything above is true.
    const std::pair<const char*, int8_t> shown[] = {
        {"showHTMLWysiwyg", document.showHTMLWysiwyg}, {"showHiddenChars", document.showHiddenChars},
        {"showPageFrames", document.showPageFrames},   {"showHeaders", document.showHeaders},
        {"showFooters", document.showFooters},         {"showBackground", document.showBackground},
        {"showReferences", document.showReferences}};
    for (const auto& [key, value] : shown)
        if (value >= 0)
            flag(key, value != 0);
    // The ruler status holds two bits, 1 for the horizontal ruler and 2 for the vertical one, so 3
    // shows both.
    flag("showHorizontalRuler", (document.rulerStatus & 1) != 0);
    flag("showVerticalRuler", (document.rulerStatus & 2) != 0);
    static const char* const kModes[] = {"draft", "page", "embedded"};
    // A mode outside the table leaves the layout mode out.
    if (document.layoutPageMode < std::size(kModes))
        word("layoutMode", kModes[document.layoutPageMode]);
}

// Adds what is particular to a plug-in area. Its display format is not a format here but the name
// of the area's kind.
void V8ZDatabaseToProjectConverter::_ConvertPlugin(VarObject* inPlugin, VJSONObject& ioObject)
{
    _ConvertDataSource(inPlugin->fVariable, inPlugin->GetDataType(), ioObject);
    VString kind;
    if (DisplayFormatIsString(inPlugin->fFormat))
        DisplayFormatToVString(inPlugin->fFormat, kind);
    (void)ioObject.SetPropertyAsString(VString("pluginAreaKind"), kind);
    (void)ioObject.SetPropertyAsBool(VString("focusable"), inPlugin->fFocusable);
    (void)ioObject.SetPropertyAsString(VString("dragging"), VString(inPlugin->fDraggable ? "automatic" : "none"));
    (void)ioObject.SetPropertyAsString(VString("dropping"), VString(inPlugin->fDroppable ? "automatic" : "none"));
    // The custom properties are raw bytes, which JSON text cannot hold as they are, so they are
    // stored in Base64.
    if (!inPlugin->fCustomProps.empty()) {
        const std::string encoded = vBase64Encode(std::string_view(
            reinterpret_cast<const char*>(inPlugin->fCustomProps.data()), inPlugin->fCustomProps.size()));
        if (!encoded.empty())
            (void)ioObject.SetPropertyAsString(VString("customProperties"), VString(encoded.c_str()));
    }
}

// Adds a message about a form, and about one of its objects when a name is given. The form may be
// null, in which case the record has no form or table.
void V8ZDatabaseToProjectConverter::PushFormMessage(const VString& inSeverity, const VFormInfo* inForm,
                                                    const VString& inObject, const VString& inText)
{
    // An error marks the whole conversion as failed, while warnings leave the result alone; the
    // conversion itself goes on in both cases.
    if (inSeverity.EqualToStringRaw(K::error))
        fSuccess = false;
    VRefPtr<VJSONObject> record(new VJSONObject, false);
    if (inForm != nullptr) {
        // A project form has no table, so its record lacks the table number and the table name.
        if (VDB8ZTableProxy* table = inForm->GetTable()) {
            VString tableName;
            VDB8ZTableProxy::GetName(table, tableName);
            (void)record->SetProperty(K::table, VJSONValue(double(table->GetTableNumber())));
            (void)record->SetPropertyAsString(K::tableName, tableName);
        }
        (void)record->SetPropertyAsString(K::form, inForm->GetName());
    }
    if (!inObject.IsEmpty())
        (void)record->SetPropertyAsString(K::object, inObject);
    (void)record->SetPropertyAsString(K::message, inText);
    (void)record->SetPropertyAsString(K::severity, inSeverity);
    (void)fMessages->Push(VJSONValue(record.Get()));
}

}   // namespace ovak
