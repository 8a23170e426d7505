// The forms of a database as the compiler sees them: the visible project
// forms and table forms declared one by one, and the objects of a form,
// each with its variable, its typing codes and its object method: those of
// a project form read from its JSON definition, those of a binary form
// declared by the objects of its form document to a visitor. Installed
// into the compiler at start-up.
#include "forms/runtime/detail/VCompilerFormInfo.h"

#include <map>

#include "Sources/CoreRuntime/detail/FormulaHelpers8Z.h"
#include "compiler/ACompiler.h"
#include "compiler/ACompilerErrorList.h"
#include "compiler/VCompilerFormServices.h"
#include "compiler/sdk/Z8CInterface.h"
#include "database/V8ZDatabase.h"
#include "database/V8ZDatabaseAccess.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VFormList.h"
#include "database/VIFFLayoutDocument.h"
#include "database/VMethodList.h"
#include "forms/actions/VTreeCommands.h"
#include "forms/model/VJSONForm.h"
#include "forms/objects/framed/VTreeTools.h"
#include "opening/dialogs/V8ZDialog.h"
#include "forms/records/VCompilerFormObjectVisitor.h"
#include "forms/records/VFormInfo.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "platform/core/VJSONValue.h"
#include "values/context/VMethodInfo.h"
#include "values/tokens/TokenFormat.h"

namespace ovak {

namespace {

// The forms of the running enumeration, by identifier (retained); the
// compiler asks for the objects of one of them while it is declared.
struct CompilerFormEnumeration {
    // Also identifies the enumeration: the object callbacks compare its address with the compiler
    // that calls them before they use fForms.
    ACompiler& fCompiler;
    std::map<int32_t, VRefPtr<VFormInfo>> fForms;
};
// One compile at a time runs on a task; each keeps its own enumeration.
thread_local CompilerFormEnumeration* sRunning = nullptr;

// Declares one form and returns whether the enumeration may go on; false comes only from a refused
// AddForm or from Yield.
bool cfi_DeclareOneForm(CompilerFormEnumeration& ioEnumeration, VFormInfo* inForm)
{
    // A hidden form is skipped, not an error: true lets the caller go on to the next form.
    if (!inForm->IsVisible())
        return true;
    ACompiler* owner = &ioEnumeration.fCompiler;
    IZ8CCompiler* compiler = owner->GetCompilerInterface();
    const int32_t formID = inForm->GetFormID();
    // Must come before AddForm below: the compiler may ask for the form's objects inside that
    // call, and cfi_DeclareFormObjects answers false for a project form it does not find in this
    // map.
    ioEnumeration.fForms[formID] = VRefPtr<VFormInfo>(inForm);
    int32_t methodID = inForm->GetFormMethodID();
    // The identifier is kept only when its descriptor is adopted here. With no form method, or one
    // whose descriptor the compiler already has, the form is declared with method 0.
    if (methodID != 0 && !owner->HasCodeDescriptor(methodID))
        owner->AdoptCodeDescriptor(
            new VFormMethodDesc(owner->GetDatabase(), inForm->GetTable(), methodID, formID, inForm->GetName()));
    else
        methodID = 0;
    VString name;
    inForm->GetDecoratedName(name);
    unsigned char tokenName[256];
    (void)VStringToTokenString(name, tokenName, sizeof tokenName);
    // A project form has no table and is declared under table number 0, which
    // cfi_DeclareBinaryFormObjects reads back the same way.
    const int16_t table = inForm->GetTable() != nullptr ? inForm->GetTable()->GetTableNumber() : 0;
    // Yield is reached only after AddForm succeeds; false from either one ends the whole
    // enumeration.
    return compiler->AddForm(table, formID, tokenName, methodID) && owner->GetCallbacks()->Yield();
}

bool cfi_DeclareForms(ACompiler& ioCompiler)
{
    V8ZDatabase* database = ioCompiler.GetDatabase();
    // With no database or no compiler interface there is nothing to declare, and that counts as
    // success.
    if (database == nullptr || ioCompiler.GetCompilerInterface() == nullptr)
        return true;
    CompilerFormEnumeration enumeration{ioCompiler, {}};
    // The compiler asks for form objects while a form is declared.
    CompilerFormEnumeration* const outer = sRunning;
    // Points at a local of this function, so the previous value has to be put back before
    // returning. Restoring outer rather than null also lets an enumeration started inside another
    // one leave the first usable.
    sRunning = &enumeration;
    bool going = true;
    // Project forms go first, then the forms of each table. Once going turns false, no further
    // form of either sort is declared.
    for (VFormInfoIterator it(database->GetProjectFormList()); going && it.IsValid(); ++it)
        going = cfi_DeclareOneForm(enumeration, it.Get());
    // Starting from 0 gives the first table number, and a result of 0 or less ends the walk. A
    // table without a proxy is passed over, and the loop still steps to the next number.
    for (short table = database->GetNextTableNo(0); going && table > 0; table = database->GetNextTableNo(table)) {
        VDB8ZTableProxy* proxy = db_GetTableProxy(database, table);
        if (proxy == nullptr)
            continue;
        for (VFormInfoIterator it(database->GetFormListOf(proxy)); going && it.IsValid(); ++it)
            going = cfi_DeclareOneForm(enumeration, it.Get());
    }
    sRunning = outer;
    return going;
}

// The typing codes of a project form object by its "type".
struct CallbackFormObjectType {
    const char* fType;
    int32_t fDataType;
    uint32_t fExtra;
};
// Searched in order by exact type name. A type that is not listed keeps the defaults of
// cfi_DeclareOneObject, data type 0 and kExtraOther; "progress", for example, gives 3 and 16. List
// boxes and their columns are handled before this table is consulted, since their codes depend on
// the kind of list box.
constexpr CallbackFormObjectType kFormObjectTypes[] = {
    {"button", 0, 17},  {"checkbox", 0, 17},      {"radio", 0, 17},        {"popup", 0, 20},
    {"tab", 0, 20},     {"combo", 0, 20},         {"plugin", 2, 16},       {"progress", 3, 16},
    {"spinner", 3, 16}, {"splitter", 3, 16},      {"picturePopup", 1, 16}, {"buttonGrid", 1, 16},
    {"list", 1, 16},    {"pictureButton", 1, 16}, {"write", 9, 16},        {"view", 9, 16},
};
constexpr int32_t kArrayListBoxDataType = 7;
constexpr uint32_t kExtraOther = 16;
constexpr uint32_t kExtraArray = 20;

// Kinds of AddFormObject.
constexpr int32_t kFormObjectField = 0;
constexpr int32_t kFormObjectProcessVariable = 1;
constexpr int32_t kFormObjectInterprocessVariable = 2;

// Array is the default kind: a null object or one without a "listboxType" property answers true,
// and only a property with another value answers false.
bool cb_IsArrayListBox(const VJSONObject* inListBox)
{
    VString kind;
    return inListBox == nullptr || !inListBox->GetPropertyAsString(VString("listboxType"), kind) ||
           kind.EqualToStringRaw(VString("array"));
}

// Whether the database has a project method of that identifier.
bool cb_IsProjectMethod(V8ZDatabase* inDatabase, int32_t inID)
{
    VMethodList* list = inDatabase != nullptr ? inDatabase->GetProjectMethodList() : nullptr;
    if (list == nullptr)
        return false;
    for (VMethodListIterator it(list); it.GetCurrent() != nullptr; it._Next())
        if (it.GetCurrent()->GetID() == inID)
            return true;
    return false;
}

// Works out the kind, name, typing codes and method of one JSON object, then hands them to
// AddFormObject. inParentListBox is read only for the type "column"; other callers pass null. The
// form must have a JSON definition, which cfi_DeclareFormObjects checks beforehand. A null object
// is skipped with true.
bool cfi_DeclareOneObject(ACompiler& ioCompiler, void* inContext, const VFormInfo* inForm, const VJSONObject* inObject,
                          const VString& inObjectName, const VString& inType, const VJSONObject* inParentListBox)
{
    ACompiler* owner = &ioCompiler;
    if (inObject == nullptr)
        return true;
    const VJSONForm* definition = inForm->GetJSONForm();
    V8ZDatabase* database = ioCompiler.GetDatabase();
    VString source;
    unsigned char sourceType = 0;
    (void)definition->GetDataSource(inObject, 0, source, &sourceType);
    unsigned char variable[256] = {0};
    // The token of the data source decides how the object is declared: xcritere makes it a field,
    // globglobvar an interprocess variable, and anything else a process variable. The variable's
    // name is written into the buffer at the same time.
    const uint8_t token = GetSingleTokenType(database, source, variable, sizeof variable);
    int32_t kind = kFormObjectProcessVariable;
    unsigned char name[256] = {0};
    // A field is declared under the object's own name, while a variable is declared under the name
    // found in its data source.
    if (token == xcritere) {
        kind = kFormObjectField;
        (void)VStringToTokenString(inObjectName, name, sizeof name);
    } else {
        kind = token == globglobvar ? kFormObjectInterprocessVariable : kFormObjectProcessVariable;
        // The first byte holds the length, so a name of 5 characters copies 6 bytes. The longest,
        // 255, fills the 256 bytes of name exactly.
        std::copy(variable, variable + 1 + variable[0], name);
    }
    int32_t dataType = 0;
    uint32_t extra = kExtraOther;
    // An array list box gets 7 and 20, any other list box 0 and 16.
    if (inType.EqualToStringRaw(VString("listbox"))) {
        const bool array = cb_IsArrayListBox(inObject);
        dataType = array ? kArrayListBoxDataType : 0;
        extra = array ? kExtraArray : kExtraOther;
    } else if (inType.EqualToStringRaw(VString("column"))) {
        // A column has no list box kind of its own, so its extra code follows the parent list box:
        // 20 in an array one, 16 otherwise. Its data type stays 0.
        extra = cb_IsArrayListBox(inParentListBox) ? kExtraArray : kExtraOther;
    } else {
        for (const CallbackFormObjectType& entry : kFormObjectTypes) {
            if (inType.EqualToStringRaw(VString(entry.fType))) {
                dataType = entry.fDataType;
                extra = entry.fExtra;
                break;
            }
        }
    }
    int32_t methodID = definition->GetMethodID(inObject);
    // When several objects share one method, the first adopts the descriptor and passes the
    // identifier; the later ones find it registered and are declared with method 0.
    if (methodID != 0 && !owner->HasCodeDescriptor(methodID)) {
        // An object's method may be a project method rather than one belonging to the form. It
        // then gets a plain project method descriptor, without the form, object and source names
        // that an object method carries.
        if (cb_IsProjectMethod(database, methodID))
            owner->AdoptCodeDescriptor(new VProjectMethodDesc(database, methodID));
        else
            owner->AdoptCodeDescriptor(new VFormObjectMethodDesc(database, inForm->GetTable(), inForm->GetFormID(),
                                                                 methodID, inForm->GetName(), inObjectName, source));
    } else {
        methodID = 0;
    }
    unsigned char objectName[256];
    (void)VStringToTokenString(inObjectName, objectName, sizeof objectName);
    // The two zeros stand where CompilerFormVisitor passes inA and inB; a project form object has
    // no values for them.
    return owner->GetCompilerInterface()->AddFormObject(inContext, kind, name, 0, 0, dataType, methodID, objectName,
                                                        extra);
}

// The visitor of a binary form's objects: each object method is
// registered with the compiler once, then the object is declared.
class CompilerFormVisitor : public VCompilerFormObjectVisitor {
public:
    CompilerFormVisitor(ACompiler& ioCompiler, void* inContext, VDB8ZTableProxy* inTable, const VString& inFormName,
                        int32_t inFormID)
        : VCompilerFormObjectVisitor(ioCompiler.GetDatabase(), inTable, inFormName, inFormID), fCompiler(ioCompiler),
          fContext(inContext)
    {}
    // Called for each object the form document declares. Here the kind and typing codes arrive
    // already worked out, and the result tells the document whether to go on.
    bool AddFormObjectInfo(Z8C_FormObjectKind inKind, const unsigned char* inName, int16_t inA, int16_t inB,
                           int32_t inDataType, int32_t inMethodID, const VString& inObjectName,
                           uint32_t inExtra) override
    {
        IZ8CCompiler* compiler = fCompiler.GetCompilerInterface();
        if (compiler == nullptr)
            return false;
        // A null name becomes a token string of length 0, so that both the conversion below and
        // AddFormObject receive a readable buffer.
        const unsigned char empty[1] = {0};
        const unsigned char* name = inName != nullptr ? inName : empty;
        // Only the descriptor is limited to one per method: inMethodID itself is passed on to
        // AddFormObject even when the descriptor was already there, unlike in
        // cfi_DeclareOneObject.
        if (inMethodID != 0 && !fCompiler.HasCodeDescriptor(inMethodID)) {
            VString variable;
            TokenStringToVString(name, variable);
            fCompiler.AdoptCodeDescriptor(new VFormObjectMethodDesc(GetDatabase(), GetTable(), GetFormID(), inMethodID,
                                                                    GetFormName(), inObjectName, variable));
        }
        unsigned char objectName[256];
        (void)VStringToTokenString(inObjectName, objectName, sizeof objectName);
        return compiler->AddFormObject(fContext, inKind, name, inA, inB, inDataType, inMethodID, objectName, inExtra);
    }

private:
    ACompiler& fCompiler;
    // The compiler's own context for the form, handed back to AddFormObject untouched.
    void* fContext;
};

// The form of that identifier in the table's (or the project's) form list.
VRefPtr<VFormInfo> cfi_FindForm(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, int32_t inFormID)
{
    // A null table selects the project forms. The match is a linear search by identifier, and no
    // match gives a null reference.
    VFormList* list = inTable != nullptr ? inDatabase->GetFormListOf(inTable) : inDatabase->GetProjectFormList();
    for (VFormInfoIterator it(list); it.IsValid(); ++it)
        if (it.Get()->GetFormID() == inFormID)
            return VRefPtr<VFormInfo>(it.Get());
    return VRefPtr<VFormInfo>();
}

// A binary form's objects, read from its form document: each declares
// itself to the visitor, page by page, until one stops.
bool cfi_DeclareBinaryFormObjects(ACompiler& ioCompiler, void* inContext, int32_t inFormID, int16_t inTable)
{
    V8ZDatabase* database = ioCompiler.GetDatabase();
    if (database == nullptr)
        return false;
    VDB8ZTableProxy* table = nullptr;
    // Table 0 means a project form and leaves the proxy null; any other number must resolve to a
    // table, or the request fails.
    if (inTable != 0) {
        table = db_GetTableProxy(database, inTable);
        if (table == nullptr)
            return false;
    }
    VRefPtr<VFormInfo> form;
    // The running enumeration is used only if it belongs to this same compiler. Otherwise, or when
    // the form is not in its map, the form list is searched, so a binary form can be declared
    // outside an enumeration too.
    if (sRunning != nullptr && &sRunning->fCompiler == &ioCompiler) {
        auto it = sRunning->fForms.find(inFormID);
        if (it != sRunning->fForms.end())
            form = it->second;
    }
    if (form == nullptr)
        form = cfi_FindForm(database, table, inFormID);
    if (form == nullptr)
        return false;
    VIFFLayoutDocument document(table, inFormID, 0, database);
    if (!document.ReadLayout())
        return false;
    // The form's name and identifier go with the visitor because the descriptors of its object
    // methods need them.
    CompilerFormVisitor visitor(ioCompiler, inContext, table, form->GetName(), inFormID);
    return document.SendCompilerInfo(visitor);
}

bool cfi_DeclareFormObjects(ACompiler& ioCompiler, void* inContext, int32_t inFormID, int16_t inTable)
{
    V8ZDatabase* database = ioCompiler.GetDatabase();
    // The database decides the path: a binary one reads the form document, a project one goes on
    // below with the JSON definition.
    if (database != nullptr && !database->IsProject())
        return cfi_DeclareBinaryFormObjects(ioCompiler, inContext, inFormID, inTable);
    // For a project form the objects can be declared only while cfi_DeclareForms runs for this
    // compiler on this thread, since the form is looked up nowhere but in its map.
    if (sRunning == nullptr || &sRunning->fCompiler != &ioCompiler)
        return false;
    auto it = sRunning->fForms.find(inFormID);
    if (it == sRunning->fForms.end() || it->second->GetJSONForm() == nullptr)
        return false;
    const VFormInfo* form = it->second.Get();
    std::vector<VRefPtr<VJSONObject>> pages;
    VJSONForm::GetPageObjects(form->GetJSONForm()->GetFormObject(), pages);
    const VString typeKey("type");
    for (const VRefPtr<VJSONObject>& objects : pages) {
        if (objects == nullptr)
            continue;
        for (VIndex n = 0; n < objects->GetCount(); ++n) {
            const VString* name = objects->GetNthName(n);
            const VJSONValue* value = objects->GetNthValue(n);
            const VJSONObject* object = value != nullptr ? value->GetObject() : nullptr;
            // An entry of the page that is not a JSON object is skipped and does not stop the
            // others.
            if (name == nullptr || object == nullptr)
                continue;
            // Without a "type" the text stays empty, matches no known type, and the object takes
            // the default codes.
            VString type;
            (void)object->GetPropertyAsString(typeKey, type);
            if (!cfi_DeclareOneObject(ioCompiler, inContext, form, object, *name, type, nullptr))
                return false;
            // Columns follow their list box immediately and receive it as parent, which settles
            // their extra code. Without a "columns" array the pointer is null and the loop
            // condition ends at once.
            const VJSONArray* columns = object->GetProperty(VString("columns")).GetArray();
            for (size_t i = 0; columns != nullptr && i < columns->GetCount(); ++i) {
                const VJSONObject* column = columns->GetAtPtr(i)->GetObject();
                if (column == nullptr)
                    continue;
                VString columnName;
                (void)column->GetPropertyAsString(VString("name"), columnName);
                if (!cfi_DeclareOneObject(ioCompiler, inContext, form, column, columnName, VString("column"), object))
                    return false;
            }
        }
    }
    return true;
}

}   // namespace

namespace {

// The error of the first item selected in the list a dialog's variable
// shows: the selection of the view that shows it, else the selection
// asked for while no view shows it.
ACompilerError* cfi_SelectedError(V8ZDialog* inDialog, const VString& inListVariable, ACompilerErrorList& inErrors)
{
    if (inDialog == nullptr)
        return nullptr;
    // The dialog variable holds a list reference. RetainVTree returns the tree already retained,
    // so AdoptRef takes over that hold without adding another.
    VRefPtr<VTree> tree = AdoptRef(VTreeCommands::RetainVTree(inDialog->GetLong(inListVariable)));
    if (tree == nullptr)
        return nullptr;
    // Selected items are numbered from 1, and the first is asked for only when the count is above
    // zero.
    const VTreeItem* item = VTreeTools::DD_GetSelectedItemCount(tree.Get(), false, nullptr) > 0
                                ? VTreeTools::DD_GetNthSelectedItem(tree.Get(), 1, false, nullptr)
                                : nullptr;
    // Falls back on the first pending reference only when no item is selected in the tree.
    if (item == nullptr && !tree->GetPendingSelectionByRef().empty())
        item = VTreeCommands::FindItemByRef(tree.Get(), tree->GetPendingSelectionByRef().front());
    // The item's reference is the key that links a row of the list to its compiler error; null
    // when nothing is selected.
    return item != nullptr ? inErrors.FindErrorByItemRef(item->GetTreeItemRef()) : nullptr;
}

}   // namespace

// Until this has run, the compiler does not have these three functions from here: it reaches them
// through the pointers set below, not by name.
void forms_InstallCompilerServices()
{
    VCompilerFormServices services;
    services.fSelectedError = &cfi_SelectedError;
    services.fDeclareForms = &cfi_DeclareForms;
    services.fDeclareFormObjects = &cfi_DeclareFormObjects;
    compiler_SetFormServices(services);
}

}   // namespace ovak
