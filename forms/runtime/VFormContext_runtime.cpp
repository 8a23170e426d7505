// The running form: loading and instantiation, pages, the event cycle and
// its event objects, the entry order, the timer, and the form runtime's
// answers to the database's form entry points.
#include <cmath>
#include "forms/objects/VFormEventCodes.h"

#include "Sources/CoreRuntime/V8ZFileManager.h"
#include "forms/binary/VIFFFormReader.h"
#include "forms/drawing/detail/VCocoaWindowHelpers.h"
#include "forms/runtime/VFormContext_runtime.h"
#include "forms/objects/framed/detail/VFormObject_CPlugin.h"
#include "forms/runtime/VEntryCycleMarks.h"
#include "database/VDBTableContext.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "forms/runtime/detail/VFormObject_Subform.h"
#include "forms/runtime/IEntryListBox.h"
#include "forms/runtime/detail/VFOLinkManager.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>

#include "project/VMethodPath.h"
#include "database/V8ZDatabase.h"
#include "database/VDatabaseCodeRunner.h"
#include "database/VInterpretedDatabaseRunner.h"
#include "forms/model/VJSONForm.h"
#include "forms/model/VJSONFormLoader.h"
#include "forms/objects/VFormObject_Passive.h"
#include "forms/objects/detail/VFrameScriptMgr.h"
#include "forms/model/VFormObjectKinds.h"
#include "forms/records/VFormInfo.h"
#include "forms/records/rform.h"
#include "forms/model/VKeyNames.h"
#include "interpreter/context/VCodeDescriptor.h"
#include "interpreter/context/VDBLanguageContext_interpreted.h"
#include "interpreter/context/VDBLanguageRoot.h"
#include "language/tokens/V8ZTokens.h"
#include "methods/VDatabaseMethods.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "values/context/VFormEventSource.h"
#include "values/context/VLanguageErrors.h"

// Defined with the data entry.
void InstallFormWindowServices();

using namespace ovak;

namespace {

constexpr int32_t kErr_RuntimeFormCannotBeLoaded = -9988;

// The forms running an event, innermost last, per process (each process
// runs on a thread of its own).
thread_local std::vector<VFormContext_runtime*> tRunningForms;

// The path is a key used twice: RegisterMethods puts the method's tokens in the language root
// under this text, and VRunningFormMethodDesc builds its path by the same
// InitFromProjectFormMethod. Both must stay built alike, or a descriptor no longer names the path
// that the tokens were registered under.
VString PathOfFormMethod(const VString& inForm)
{
    VMethodPath path;
    path.InitFromProjectFormMethod(inForm);
    VString text;
    path.GetPath(text);
    return text;
}

// As for the form method, VRunningObjectMethodDesc builds the same path from the same two names.
// For the method of a list box column, RegisterMethods passes the column's name as inObject.
VString PathOfObjectMethod(const VString& inForm, const VString& inObject)
{
    VMethodPath path;
    path.InitFromProjectFormObjectMethod(inForm, inObject);
    VString text;
    path.GetPath(text);
    return text;
}

// Method texts of a form are read only inside the form's folder.
bool ReadMethodText(IFolder* inFolder, const VString& inRelative, std::string& outText)
{
    // Characters of a VString count from 1, so the empty test has to come before the look at the
    // first one. An absolute path is refused here, before it is joined to the folder.
    if (inFolder == nullptr || inRelative.IsEmpty() || inRelative.GetUniChar(1) == '/')
        return false;
    // The file must stay inside the form's folder, links followed.
    const VFilePath& folder = inFolder->GetPath();
    VFilePath file(folder, inRelative);
    // The path is normalized before the test, and the stream below opens this same VFilePath, so
    // the path that was tested is the path that is read.
    file.Normalize();
    if (!file.IsInside(folder, true))
        return false;
    std::ifstream in(file.GetPath().ToStdString(), std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    // Method files end their lines with LF or CRLF; the tokenizer ends
    // lines at CR.
    outText.clear();
    const std::string raw = text.str();
    // Folds both line endings into CR. "a\r\nb" loses its CR because an LF follows, then the LF
    // becomes CR: "a\rb". A CR that no LF follows is copied as it is.
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')
            continue;
        outText.push_back(raw[i] == '\n' ? '\r' : raw[i]);
    }
    return true;
}

// The number of an object's method in its record, 0 for none.
int32_t MethodIDOf(obj** inRecord)
{
    if (inRecord == nullptr || *inRecord == nullptr)
        return 0;
    // The type decides which structure the record is read as, so each case must stay paired with
    // its own structure. A type not listed gives 0, which RegisterMethodByID refuses, and the
    // object then gets no script.
    switch ((*inRecord)->type) {
        case kObjType_Active:
            return ObjRecord<lienobj>(inRecord)->methodID;
        case kObjType_Subform:
            return ObjRecord<multi>(inRecord)->methodID;
        case kObjType_Listbox:
            return ObjRecord<listboxobj>(inRecord)->methodID;
        case kObjType_StyledArea:
            return ObjRecord<writeobj>(inRecord)->methodID;
        case kObjType_PluginArea:
        case kObjType_PluginArea24:
        case kObjType_PluginArea26:
            return ObjRecord<pcplugin>(inRecord)->methodID;
        default:
            return 0;
    }
}

// The events an object's record asks its method for.
VBitField<64> EventsOf(obj** inRecord)
{
    if (inRecord == nullptr || *inRecord == nullptr)
        return {};
    // The list of types is the one in MethodIDOf. A type added there but not here would have its
    // method registered with an empty set of events.
    switch ((*inRecord)->type) {
        case kObjType_Active:
            return ObjRecord<lienobj>(inRecord)->events;
        case kObjType_Subform:
            return ObjRecord<multi>(inRecord)->events;
        case kObjType_Listbox:
            return ObjRecord<listboxobj>(inRecord)->events;
        case kObjType_StyledArea:
            return ObjRecord<writeobj>(inRecord)->events;
        case kObjType_PluginArea:
        case kObjType_PluginArea24:
        case kObjType_PluginArea26:
            return ObjRecord<pcplugin>(inRecord)->events;
        default:
            return {};
    }
}

// The code descriptors of a running form's method and object methods: the
// method path the form registered their tokens under in the root, and the
// identifier of their method file, which break points are kept by (their
// JSON form names the file, so a break point set in a running form finds
// the method again in the next run).
class VRunningFormMethodDesc : public VFormMethodDesc {
public:
    // The method number goes before the 0 in this base constructor, but after it in the one of the
    // object method descriptor below. Keep the two orders apart when either is edited.
    VRunningFormMethodDesc(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, const VString& inForm, int32_t inMethodID)
        : VFormMethodDesc(inDatabase, inTable, inMethodID, 0, inForm)
    {}
    bool GetMethodPath(VMethodPath& outPath) override
    {
        outPath.InitFromProjectFormMethod(fFormName);
        return true;
    }
};

class VRunningObjectMethodDesc : public VFormObjectMethodDesc {
public:
    VRunningObjectMethodDesc(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, const VString& inForm,
                             const VString& inObject, int32_t inMethodID)
        : VFormObjectMethodDesc(inDatabase, inTable, 0, inMethodID, inForm, inObject, inObject)
    {}
    bool GetMethodPath(VMethodPath& outPath) override
    {
        outPath.InitFromProjectFormObjectMethod(fFormName, GetObjectName());
        return true;
    }
};

// One static object, sServices, answers both interfaces. It holds no state: its answers come from
// the form or object passed in, or from tRunningForms of the calling thread. A form passed in goes
// through VFormContext_runtime::From, so null or another kind of form gives null or does nothing.
class VFormRuntimeServices : public IDatabaseFormRunner, public IFormEventSource {
public:
    VFormContext* GetFormContext(VFormObject* inObject) override
    {
        return inObject != nullptr ? inObject->GetFormContext() : nullptr;
    }
    VDBLanguageContext* GetLanguageContext(VFormContext* inForm) override
    {
        VFormContext_runtime* form = VFormContext_runtime::From(inForm);
        return form != nullptr ? form->GetLanguageContext() : nullptr;
    }
    VDB8ZTableProxy* GetTable(VFormContext* inForm) override
    {
        VFormContext_runtime* form = VFormContext_runtime::From(inForm);
        return form != nullptr ? form->GetTable() : nullptr;
    }
    short GetRootTableNo(VFormContext*) override { return 0; }
    void PushFormEvent(VFormContext* inForm, int32_t inEvent, VFormObject* inObject) override
    {
        if (VFormContext_runtime* form = VFormContext_runtime::From(inForm))
            form->PushFormEvent(inEvent, inObject);
    }
    void PopFormEvent(VFormContext* inForm) override
    {
        if (VFormContext_runtime* form = VFormContext_runtime::From(inForm))
            form->PopFormEvent();
    }
    void SetScriptLastResult(VScriptRef* inScript, int32_t inResult) override
    {
        if (inScript != nullptr)
            inScript->SetLastResult(inResult);
    }
    // Gives a new descriptor that is not kept here, or null when the object is no runtime object
    // of a running form. Without a script the descriptor carries method number 0.
    VCodeDescriptor* CreateObjectMethodDesc(VFormObject* inObject, VScriptRef* inScript) override
    {
        auto* object = dynamic_cast<VFormObject_runtime*>(inObject);
        VFormContext_runtime* form = object != nullptr ? VFormContext_runtime::From(object->GetFormContext()) : nullptr;
        if (form == nullptr)
            return nullptr;
        // A sub-script runs under the name of its part (a column's method).
        auto* sub = dynamic_cast<VSubScriptRef*>(inScript);
        return new VRunningObjectMethodDesc(form->GetDatabase(), form->GetTable(), form->GetFormName(),
                                            sub != nullptr ? sub->GetName() : object->GetName(),
                                            inScript != nullptr ? inScript->GetMethodID() : 0);
    }
    VCodeDescriptor* CreateFormMethodDesc(VFormContext* inForm) override
    {
        VFormContext_runtime* form = VFormContext_runtime::From(inForm);
        if (form == nullptr)
            return nullptr;
        // A form without a method still gets a descriptor, with method number 0.
        const VScriptRef* method = form->GetFormMethod();
        return new VRunningFormMethodDesc(form->GetDatabase(), form->GetTable(), form->GetFormName(),
                                          method != nullptr ? method->GetMethodID() : 0);
    }

    // The context is ignored: the answer is the innermost running form of the calling thread. The
    // result is retained for the caller, and null when no form runs an event on this thread.
    VJSONObject* RetainCurrentFormEvent(VDBLanguageContext*) override
    {
        return tRunningForms.empty() ? nullptr : tRunningForms.back()->RetainFormEvent();
    }
    // A form that the language loaded into the process comes before the running form, so a form
    // method that loaded another form gets the loaded one from here.
    VFormContext* GetRunningFormContext(VDBLanguageContext* inContext) override
    {
        if (VFormContext_runtime* loaded = VFormContext_runtime::GetLoadedForm(inContext))
            return loaded;
        return tRunningForms.empty() ? nullptr : tRunningForms.back();
    }
};

VFormRuntimeServices sServices;

// The holder of a process's loaded form in its language context.
struct VLoadedForm : VObject {
    std::unique_ptr<VFormContext_runtime> fForm;
};

}   // namespace

VFormContext_runtime* VFormContext_runtime::GetLoadedForm(VDBLanguageContext* inContext)
{
    auto* context = VDBLanguageContext_interpreted::From(inContext);
    if (context == nullptr)
        return nullptr;
    // The slot is typed as a plain VObject. Only a VLoadedForm counts as a loaded form; an empty
    // slot or another type of holder gives null.
    auto* holder = dynamic_cast<VLoadedForm*>(context->GetProcessSlots().fCurrentForm.get());
    return holder != nullptr ? holder->fForm.get() : nullptr;
}

// The flag alone is not enough: SetLoadedForm stores it even when it is given no form, so a form
// must be in the slot as well.
bool VFormContext_runtime::LoadedFormRunsEvents(VDBLanguageContext* inContext)
{
    auto* context = VDBLanguageContext_interpreted::From(inContext);
    return context != nullptr && GetLoadedForm(inContext) != nullptr &&
           context->GetProcessSlots().fCurrentFormRunsEvents;
}

// Takes ownership of the form; null empties the slot. When the context is not an interpreted one,
// nothing is stored and the form passed in is destroyed with the parameter. The form held before
// is destroyed when the function ends, after the new form and the flag are in place.
void VFormContext_runtime::SetLoadedForm(VDBLanguageContext* inContext, std::unique_ptr<VFormContext_runtime> inForm,
                                         bool inRunsEvents)
{
    auto* context = VDBLanguageContext_interpreted::From(inContext);
    if (context == nullptr)
        return;
    VDBLanguageContext_interpreted::ProcessSlots& slots = context->GetProcessSlots();
    // The form before goes once the slot no longer reaches it.
    std::unique_ptr<VObject> before = std::move(slots.fCurrentForm);
    if (inForm) {
        inForm->SetLoadedByLanguage(true);
        auto holder = std::make_unique<VLoadedForm>();
        holder->fForm = std::move(inForm);
        slots.fCurrentForm = std::move(holder);
    }
    slots.fCurrentFormRunsEvents = inRunsEvents;
}

void InstallFormRuntime()
{
    // Each form's constructor calls this function, so it runs many times. The two services below
    // are set only when another one is installed; the other install functions are called again
    // each time and must bear it.
    InstallInterpretedDatabaseRunner();
    // Binary forms of databases without a project load through their reader.
    InstallBinaryFormModel();
    // The form lists hand out descriptors of this model.
    InstallFormInfoProcs();
    if (db_GetFormRunner() != &sServices)
        (void)db_SetFormRunner(&sServices);
    if (GetFormEventSource() != &sServices)
        (void)SetFormEventSource(&sServices);
    InstallFormWindowServices();
    VCocoaWindowHelpers::Install();
    // Picture objects import and export through the value layer's dialogs.
    filemgr_InstallLanguageFileDialogRunner();
}

// ---------------------------------------------------------------------------
// Entry order

void VTabOrderManager::Rebuild()
{
    // Works in two stages. First the candidate objects are gathered in "ordered", from the orders
    // set in the header or else from the chain. Then they go into fOrder, where a shown page
    // subform is replaced by its own objects. fFirst is an index into fOrder, while firstOrdered
    // is one into "ordered"; the two differ as soon as a subform adds several objects or none.
    fOrder.clear();
    fFirst = 0;
    const std::vector<VFormObject_runtime*>& chain = fForm->GetChain();
    debut* header = fForm->GetHeader();
    std::vector<VFormObject_runtime*> ordered;
    // A name is in the order once: the first object that bears it.
    std::vector<VString> taken;
    // Returns false for a name already taken. Objects without a name cannot clash, so they are
    // taken each time.
    auto take = [&](VFormObject_runtime* inObject) {
        const VString& name = inObject->GetName();
        if (!name.IsEmpty()) {
            if (std::any_of(taken.begin(), taken.end(), [&](const VString& n) { return n.EqualToStringRaw(name); }))
                return false;
            taken.push_back(name);
        }
        ordered.push_back(inObject);
        return true;
    };
    bool set = false;
    if (header != nullptr && header->entryOrders != nullptr) {
        // Page 0 comes before the current page. With "X" set for page 0 and "B", "A" for page 1,
        // page 1 gives X, B, A, and the cycle starts at X because firstOrdered stays 0.
        for (int16_t page : {int16_t(0), int16_t(fForm->GetCurrentPage())}) {
            auto it = header->entryOrders->find(page);
            if (it == header->entryOrders->end())
                continue;
            // A list that exists but is empty counts as set too: the order is then not derived
            // from the chain.
            set = true;
            // Only the objects named, of page 0 or of this page, are in an
            // order that was set.
            for (const VString& name : it->second)
                if (VFormObject_runtime* object = fForm->FindObjectByName(name))
                    if (std::find(chain.begin(), chain.end(), object) != chain.end())
                        (void)take(object);
        }
    }
    size_t firstOrdered = 0;
    if (!set) {
        // Derived from the chain: the cycle is entered at the first object
        // of the page itself, after the objects shown on every page.
        bool found = false;
        // take must stay first in this condition, because it is what adds the object; behind
        // "!found" the loop would stop adding after the first hit. With X and Y on page 0 and A
        // and B on page 1, all four are taken and firstOrdered is 2, the place of A.
        for (VFormObject_runtime* object : chain)
            if (take(object) && !found && object->GetPage() != 0) {
                firstOrdered = ordered.size() - 1;
                found = true;
            }
    }
    bool firstPlaced = false;
    for (size_t i = 0; i < ordered.size(); ++i) {
        VFormObject_runtime* object = ordered[i];
        // The size before the object tells whether it added anything. If the object at
        // firstOrdered adds nothing, such as a hidden subform, fFirst goes to the next one that
        // does.
        const size_t before = fOrder.size();
        // A list subform takes the focus itself.
        if (object->GetActiveRecord() != nullptr || (object->IsSubform() && object->IsFocusable())) {
            fOrder.push_back(object);
        } else if (VFormContext_runtime* subform = fForm->GetSubformContext(object);
                   subform != nullptr && object->IsVisible()) {
            // A shown page subform takes the place of its objects in the order.
            subform->GetTabOrder().Rebuild();
            // The inner order is inserted whole, from its own beginning; the inner fFirst plays no
            // part. Rebuild calls itself here, so subforms inside subforms are expanded too.
            const std::vector<VFormObject_runtime*>& inner = subform->GetTabOrder().GetOrder();
            fOrder.insert(fOrder.end(), inner.begin(), inner.end());
        }
        // If nothing from firstOrdered on adds an object, fFirst keeps the 0 set at the top and
        // the cycle starts at the first object of all.
        if (!firstPlaced && i >= firstOrdered && fOrder.size() > before) {
            fFirst = before;
            firstPlaced = true;
        }
    }
}

// Walks fOrder as a ring from inFrom and returns the first object that can take the focus in this
// mode. It makes one full turn, so inFrom itself is tried last and is the answer when it is the
// only one. Null means that no object can take the focus.
VFormObject_runtime* VTabOrderManager::Next(VFormObject_runtime* inFrom, bool inBackward, int32_t inMode) const
{
    const size_t count = fOrder.size();
    if (count == 0)
        return nullptr;
    auto at = std::find(fOrder.begin(), fOrder.end(), inFrom);
    // From outside the order: forward the cycle's entry comes first,
    // backward the one before it.
    const size_t entry = fFirst < count ? fFirst : 0;
    // The loop moves one step before it looks, so the start is chosen one step off. With 5 objects
    // and entry 2, forward starts at 1 and looks at 2 first; backward starts at 2 and looks at 1
    // first.
    size_t start =
        at == fOrder.end() ? (inBackward ? entry : (entry + count - 1) % count) : size_t(at - fOrder.begin());
    for (size_t step = 1; step <= count; ++step) {
        size_t index = inBackward ? (start + count - step) % count : (start + step) % count;
        if (fOrder[index]->IsFocusable(inMode))
            return fOrder[index];
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Form context

VFormContext_runtime::VFormContext_runtime(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable,
                                           VDBLanguageContext* inContext)
    : fDatabase(inDatabase), fTable(inTable), fLanguageContext(inContext), fTabOrder(this)
{
    InstallFormRuntime();
}

VFormContext_runtime::~VFormContext_runtime()
{
    // The form leaves the running list before anything else, so GetRunningForm cannot return a
    // form that is being destroyed. It may stand there several times, once for each nested event.
    // The list belongs to the thread, so the form must be destroyed on the thread that ran its
    // events.
    tRunningForms.erase(std::remove(tRunningForms.begin(), tRunningForms.end(), this), tRunningForms.end());
    // The order follows who points at whom. Subforms hold fParentObject, a pointer to one of our
    // objects, so they go first; the chain holds plain pointers to the objects; the objects refer
    // to the records, which ClearForm frees last.
    fSubforms.clear();
    fChain.clear();
    fObjects.clear();
    if (fFormRecord != nullptr)
        ClearForm(&fFormRecord, false);
    // The variables made for objects that name none go with the form.
    VDBLanguageContext::RemoveTemporaryVariablesIfAlive(fLanguageContext, uint32_t(fContextID));
}

VFormContext_runtime* VFormContext_runtime::GetRunningForm()
{
    return tRunningForms.empty() ? nullptr : tRunningForms.back();
}

VFormContext_runtime* VFormContext_runtime::From(VFormContext* inContext)
{
    return dynamic_cast<VFormContext_runtime*>(inContext);
}

void VFormContext_runtime::StartNewEntryCycle(VDB8ZTableProxy* inTable, bool inFormTableOnly) const
{
    if (inFormTableOnly)
        ClearFormTableCycleMarks(*this);
    else
        azerotout(inTable, *this);
}

// Builds the running form in steps that rest on each other: the records, a runtime object for
// each, their methods, the saved geometry, then the page with its chain and tab order. When the
// form is null or gives no records, the error is raised and false returned before a member has
// changed.
bool VFormContext_runtime::LoadForm(VJSONForm* inForm)
{
    obj** record = inForm != nullptr ? inForm->CreateObjectList() : nullptr;
    if (record == nullptr) {
        (void)ThrowError8Z(nullptr, kErr_RuntimeFormCannotBeLoaded, 91, 14, nullptr);
        return false;
    }
    fForm = inForm;
    fFormName = inForm->GetName();
    fFormRecord = record;
    fLoading = true;
    std::vector<VRefPtr<VJSONObject>> pages;
    VJSONForm::GetPageObjects(inForm->GetFormObject(), pages);
    debut* header = GetHeader();
    for (size_t p = 0; p < header->pages.size(); ++p) {
        // Record pages and JSON pages are matched by index, with page 0 first in both, and objects
        // within a page by name. A record without a JSON definition still gets its runtime object,
        // made with a null definition.
        const VJSONObject* definitions = p < pages.size() ? pages[p].Get() : nullptr;
        for (obj** r = header->pages[p].first; r != nullptr; r = (*r)->next) {
            VJSONValue definition;
            const VJSONObject* json = nullptr;
            if (definitions != nullptr && definitions->GetProperty((*r)->name, definition))
                json = definition.GetObject();
            std::unique_ptr<VFormObject_runtime> object;
            // An active object's comes by its control kind; a record of
            // another type is its kind's (list boxes, subforms, areas) or,
            // when no kind claims the type, a passive object.
            if ((*r)->type == kObjType_Active)
                object.reset(VFormObject_Control::Instantiate(this, r, int16_t(p), nullptr, json));
            else if (const VFormObjectKind* kind = VFormObjectKinds::FindRecordType((*r)->type))
                object.reset(kind->fMakeObject(VFormObjectArgs{this, r, int16_t(p), nullptr, json}));
            else
                object.reset(InstantiatePassiveObject(this, r, int16_t(p), json));
            // Kinds that build nothing keep no runtime object.
            if (object)
                fObjects.push_back(std::move(object));
        }
    }
    // A form that memorizes its geometry finds it in the user's file.
    if (!fInitialGeometry && fParent == nullptr && header->memorizeGeometry != 0 && fDatabase != nullptr) {
        // Only a form without a parent reads the file. A subform gets its part of the parent's
        // geometry in AdoptSubformContext, before its own LoadForm runs.
        VRefPtr<VFile> file = AdoptRef(VFormGeometry::RetainFileForForm(fDatabase, fTable, fFormName));
        fInitialGeometry = AdoptRef(VFormGeometry::CreateFromFile(file.Get(), header->geometryStamp));
    }
    RegisterMethods();
    // A new record takes the objects' default values.
    const bool newRecord = IsNewRecord();
    for (const auto& object : fObjects)
        object->FormLoaded(newRecord);
    if (fListForm) {
        int breaks = 0, extraHeaders = 0;
        inForm->GetMarkers(inForm->GetFormObject(), &breaks, &extraHeaders, fMarkers);
        fBreakCount = breaks;
        fExtraHeaderCount = extraHeaders;
    }
    int32_t page = 1;
    if (fInitialGeometry) {
        // The page shown last (1 when it is no page of the form), the size
        // settings and the objects' bounds.
        if (!fInitialGeometry->GetInitialPage(&page) || page < 1 || page > GetPageCount())
            page = 1;
        if (fInitialGeometry->GetBag() != nullptr && fParent == nullptr)
            VFormGeometry::LoadSizeSettings(*fInitialGeometry->GetBag(), *header);
        // Applied before GotoPage, so the saved bounds are in place when the objects of the page
        // are opened.
        fInitialGeometry->ApplyToFormContext(this);
    }
    (void)GotoPage(page);
    // Runs for each form, not only for list forms, so the markers are in order afterwards even
    // when GetMarkers was not called.
    DoFormLoaded(fMarkers);
    (void)ComputeTextFormulas();
    fLoading = false;
    return true;
}

// Puts the markers in rising order, each corrected against the one before it, so the four steps
// cannot be swapped. Header 20, detail 10, first break 60 and footer 0 become 20, 21, 60 and 60. A
// detail below the header lands one past it, while the break and the footer may equal their
// neighbour.
void VFormContext_runtime::DoFormLoaded(short (&ioMarkers)[23])
{
    short& header = ioMarkers[kMarker_Header];
    short& detail = ioMarkers[kMarker_Body];
    short& firstBreak = ioMarkers[kMarker_FirstBreak];
    short& footer = ioMarkers[kMarker_Footer];
    if (header < 0)
        header = 0;
    if (detail < header)
        detail = short(header + 1);
    if (firstBreak < detail)
        firstBreak = detail;
    if (footer < firstBreak)
        footer = firstBreak;
}

// The subform's context shares this form's database and language context but works on the table
// given here.
bool VFormContext_runtime::LoadSubformContext(VFormObject_runtime* inObject, VJSONForm* inForm,
                                              VDB8ZTableProxy* inTable)
{
    if (fDatabase == nullptr || inObject == nullptr || inForm == nullptr)
        return false;
    return AdoptSubformContext(inObject, std::make_unique<VFormContext_runtime>(fDatabase, inTable, fLanguageContext),
                               inForm);
}

// Takes ownership of the context in all cases: when a check or the loading fails, it is destroyed
// and the subform the object had before stays in place.
bool VFormContext_runtime::AdoptSubformContext(VFormObject_runtime* inObject,
                                               std::unique_ptr<VFormContext_runtime> inContext, VJSONForm* inForm)
{
    if (fDatabase == nullptr || inObject == nullptr || inForm == nullptr || !inContext)
        return false;
    std::unique_ptr<VFormContext_runtime> subform = std::move(inContext);
    // Both links must be set before LoadForm, which tests fParent to decide who reads the geometry
    // file and whether the size settings are taken over.
    subform->fParent = this;
    subform->fParentObject = inObject;
    if (fInitialGeometry)
        subform->fInitialGeometry = fInitialGeometry->GetSubFormGeometry(inObject->GetName());
    if (!subform->LoadForm(inForm))
        return false;
    // The context is entered in fSubforms only once it has loaded, so while its LoadForm runs
    // GetSubformContext does not find it yet.
    SetSubformContext(inObject, std::move(subform));
    return true;
}

// Replaces, adds or, with a null context, removes the subform of an object. The context held
// before is destroyed here, so pointers got from GetSubformContext for this object must not be
// used after the call.
void VFormContext_runtime::SetSubformContext(const VFormObject_runtime* inObject,
                                             std::unique_ptr<VFormContext_runtime> inContext)
{
    auto it = std::find_if(fSubforms.begin(), fSubforms.end(),
                           [inObject](const auto& inEntry) { return inEntry.first == inObject; });
    if (it != fSubforms.end()) {
        if (inContext)
            it->second = std::move(inContext);
        else
            fSubforms.erase(it);
    } else if (inContext) {
        fSubforms.emplace_back(const_cast<VFormObject_runtime*>(inObject), std::move(inContext));
    }
}

VFormContext* VFormContext_runtime::GetSubformContextOf(const VFormObject* inObject) const
{
    for (const auto& [object, subform] : fSubforms)
        if (object == inObject)
            return subform.get();
    return nullptr;
}

VFormContext_runtime* VFormContext_runtime::GetSubformContext(const VFormObject_runtime* inObject) const
{
    for (const auto& [object, subform] : fSubforms)
        if (object == inObject)
            return subform.get();
    return nullptr;
}

// Sends an event to the shown objects, then to the form's own method. An object with a subform
// context does not run its script: the event goes down to the subform's objects and form method
// instead.
void VFormContext_runtime::RunEventForAllObjects(int32_t inEvent)
{
    if (fDisabledForQuit || fDatabase == nullptr)
        return;
    // Holding the cycle open keeps the depth above 0 during the nested ExecuteCycle, which would
    // otherwise synchronize by itself. The refresh happens once, at the end, and only in a form
    // without a parent; its Synchronize reaches the subforms.
    EnterCycle();
    for (VFormObject_runtime* object : fChain) {
        if (VFormContext_runtime* subform = GetSubformContext(object)) {
            subform->RunEventForAllObjects(inEvent);
            continue;
        }
        (void)object->ExecuteScript(inEvent, nullptr);
    }
    (void)ExecuteCycle(inEvent, nullptr);
    LeaveCycle();
    if (fCycleDepth == 0 && fParent == nullptr)
        Synchronize();
}

// Registers the tokens of a method under inPath, from a method file or from a project method of
// that name. It returns true only when the tokens were registered. outMethodID stays 0 for a
// project method, since only a method file has its number looked up.
bool VFormContext_runtime::RegisterMethod(const VString& inPath, const VString& inFile, int32_t& outMethodID)
{
    outMethodID = 0;
    VDBLanguageRoot* root = VDBLanguageRoot::GetRootOf(fLanguageContext);
    if (root == nullptr)
        return false;
    // A text that names no method file ("….8zm") is a project method's
    // name: the object runs that method.
    VString trimmed = inFile;
    trimmed.TrimeSpaces();
    VString extension;
    // Takes the last four characters, counted from 1: "Main.8zm" has length 8 and gives 4
    // characters from position 5. A text of four characters or fewer leaves the extension empty
    // and is treated as a project method's name.
    if (trimmed.GetLength() > 4)
        trimmed.GetSubString(trimmed.GetLength() - 3, 4, extension);
    if (!extension.EqualToString(VString(".8zm"), false)) {
        VRefPtr<V8ZTokens> tokens = AdoptRef(root->RetainMethod(trimmed));
        if (!tokens)
            return false;
        root->AddMethod(inPath, tokens.Get());
        return true;
    }
    std::string text;
    if (!ReadMethodText(fForm->GetFolder(), inFile, text))
        return false;
    VRefPtr<V8ZTokens> tokens =
        AdoptRef(V8ZTokens::CreateTokens(fDatabase, root->GetLanguage(), false, fTable, VString(text.c_str())));
    if (!tokens)
        return false;
    root->AddMethod(inPath, tokens.Get());
    VString file;
    outMethodID = VJSONForm::GetMethodID(fDatabase, fForm->GetFolder(), trimmed, file, nullptr);
    return true;
}

// The counterpart of RegisterMethod for binary forms, whose methods are looked up by number.
// Number 0, which MethodIDOf gives for "no method", fails before the lookup.
bool VFormContext_runtime::RegisterMethodByID(const VString& inPath, int32_t inMethodID)
{
    VDBLanguageRoot* root = VDBLanguageRoot::GetRootOf(fLanguageContext);
    IDatabaseMethods* methods = GetDatabaseMethods(fDatabase);
    if (root == nullptr || methods == nullptr || inMethodID == 0)
        return false;
    int16_t error = 0;
    VRefPtr<V8ZTokens> tokens = AdoptRef(methods->RetainTokensByID(inMethodID, &error));
    if (!tokens)
        return false;
    root->AddMethod(inPath, tokens.Get());
    return true;
}

// A binary form is served by number and the function ends there. A JSON form takes three passes
// over the "method" properties: the form, its objects, the columns of its list boxes. A script is
// made only after its registration succeeded, so a method that cannot be read leaves its object
// without a script and does not stop the others.
void VFormContext_runtime::RegisterMethods()
{
    // A binary form names its methods by number: the form's in its record,
    // each object's in its record.
    if (const auto* binary = dynamic_cast<const VIFFForm*>(fForm.Get())) {
        const VString path = PathOfFormMethod(fFormName);
        if (RegisterMethodByID(path, binary->GetFormMethodID())) {
            // The script gets the events the form's record asks for. ExecuteCycle tests them with
            // HandlesEvent before it runs the form method.
            fFormMethod = std::make_unique<VScriptRef>(path, GetHeader()->events);
            fFormMethod->SetMethodID(binary->GetFormMethodID());
        }
        for (const auto& object : fObjects) {
            const VString objectPath = PathOfObjectMethod(fFormName, object->GetName());
            const int32_t id = MethodIDOf(object->GetRecord());
            if (RegisterMethodByID(objectPath, id)) {
                auto script = std::make_unique<VScriptRef>(objectPath, EventsOf(object->GetRecord()));
                script->SetMethodID(id);
                object->SetScript(std::move(script));
            }
        }
        return;
    }
    const VJSONObject* form = fForm->GetFormObject();
    VString file;
    if (form != nullptr && form->GetPropertyAsString(VString("method"), file) && !file.IsEmpty()) {
        VString path = PathOfFormMethod(fFormName);
        // A method file that cannot be read leaves the form without a method.
        int32_t id = 0;
        if (RegisterMethod(path, file, id)) {
            fFormMethod = std::make_unique<VScriptRef>(path, GetHeader()->events);
            fFormMethod->SetMethodID(id);
        }
    }
    for (const auto& object : fObjects) {
        const VJSONObject* definition = object->GetDefinition();
        if (definition == nullptr || !definition->GetPropertyAsString(VString("method"), file) || file.IsEmpty())
            continue;
        VString path = PathOfObjectMethod(fFormName, object->GetName());
        int32_t id = 0;
        if (RegisterMethod(path, file, id)) {
            auto script = std::make_unique<VScriptRef>(path, EventsOf(object->GetRecord()));
            script->SetMethodID(id);
            object->SetScript(std::move(script));
        }
    }
    // The methods of list box columns run as sub-scripts of their list box,
    // under the column's name.
    for (const auto& object : fObjects) {
        auto* listBox = dynamic_cast<IEntryListBox*>(object.get());
        const VJSONObject* definition = object->GetDefinition();
        VJSONValue columns;
        if (listBox == nullptr || definition == nullptr || !definition->GetProperty(VString("columns"), columns) ||
            columns.GetArray() == nullptr)
            continue;
        const VJSONArray* list = columns.GetArray();
        for (size_t i = 0; i < list->GetCount(); ++i) {
            const VJSONObject* column = list->GetAtPtr(i)->GetObject();
            VString name;
            if (column == nullptr || !column->GetPropertyAsString(VString("name"), name) || name.IsEmpty() ||
                !column->GetPropertyAsString(VString("method"), file) || file.IsEmpty())
                continue;
            VString path = PathOfObjectMethod(fFormName, name);
            // The events of a column come from its own JSON through GetScriptFlags, not from a
            // record as EventsOf does for the objects.
            VBitField<64> events;
            (void)VJSONForm::GetScriptFlags(column, events);
            int32_t id = 0;
            if (RegisterMethod(path, file, id)) {
                // The sub-script carries the column's name; CreateObjectMethodDesc uses it in
                // place of the list box's name, which gives the same path as the one registered
                // here.
                auto script = std::make_unique<VSubScriptRef>(name, path, events);
                script->SetMethodID(id);
                listBox->AddColumnScript(name, std::move(script));
            }
        }
    }
}

int32_t VFormContext_runtime::GetPageCount() const
{
    const debut* header = GetHeader();
    return header != nullptr ? header->lastPage : 0;
}

// Shows a page and rebuilds what depends on it. With 3 pages, 1 to 3 are accepted; a count of 0
// sets no upper limit. Going to the page already shown is not skipped: its objects are closed and
// opened again.
bool VFormContext_runtime::GotoPage(int32_t inPage)
{
    const int32_t count = GetPageCount();
    if (inPage < 1 || (count > 0 && inPage > count))
        return false;
    // The data entry's form shows another page: the tables whose marks its
    // user actions clear are those of the objects shown from now on.
    if (saisierec* entry = GetZ(); entry != nullptr && fParent == nullptr)
        entry->ClearTablesToReset();
    // The objects of the page left are closed, those of the new page opened
    // (objects of every page stay open).
    for (VFormObject_runtime* object : fChain)
        if (object->GetPage() != 0 && object->IsPageOpened())
            object->PageClosed(fCurrentPage);
    // The objects of the old page are closed first, while fCurrentPage and fChain still describe
    // it. Everything below reads the new values, and the tab order needs both of them.
    fCurrentPage = inPage;
    // The chain keeps the order of fObjects. DrawObjects walks it forward and HitTest backward, so
    // the object drawn last is the first to be hit.
    fChain.clear();
    for (const auto& object : fObjects)
        if (object->GetPage() == 0 || object->GetPage() == inPage)
            fChain.push_back(object.get());
    for (VFormObject_runtime* object : fChain)
        if (!object->IsPageOpened())
            object->PageOpened(inPage);
    // PageChanged goes to the whole chain, objects of page 0 included, and only after all of them
    // are open.
    for (VFormObject_runtime* object : fChain)
        object->PageChanged(inPage);
    fTabOrder.Rebuild();
    SynchronizeLinkManagers();
    return true;
}

// The manager of a group is made at the first request and kept by the form, so the result is not
// null and the caller must not delete it.
VFOLinkManager* VFormContext_runtime::GetLinkManager(int32_t inGroup)
{
    std::unique_ptr<VFOLinkManager>& manager = fLinkManagers[inGroup];
    if (!manager)
        manager = std::make_unique<VFOLinkManager>(inGroup);
    return manager.get();
}

void VFormContext_runtime::SynchronizeLinkManagers()
{
    for (auto& [group, manager] : fLinkManagers)
        manager->SynchronizeObjects();
}

// Covers the objects of all pages, not only those in the chain, and goes down into the subforms.
// The text formulas are computed first, so the objects are synchronized after their texts have
// been worked out.
void VFormContext_runtime::Synchronize()
{
    (void)ComputeTextFormulas();
    for (const auto& object : fObjects)
        object->Synchronize();
    for (const auto& entry : fSubforms)
        entry.second->Synchronize();
}

// Passes a rectangle of a subform up to its parent, moved to the parent's coordinates and cut to
// the subform object. With the object at (100, 50) sized 200 by 100, a rectangle at (150, 20)
// sized 100 by 30 moves to (250, 70) and is cut to a width of 50. A form without a parent does
// nothing here.
void VFormContext_runtime::InvalWindowRect(const VRect& inRect)
{
    if (fParent == nullptr || fParentObject == nullptr)
        return;
    const VRect place = fParentObject->GetViewRect(-1);
    const VRect rect = inRect.Offset(place.x, place.y).Intersection(place);
    if (!rect.IsEmpty())
        fParent->InvalWindowRect(rect);
}

VFormObject* VFormContext_runtime::GetObjectAt(int32_t inIndex) const
{
    return inIndex >= 0 && size_t(inIndex) < fObjects.size() ? fObjects[size_t(inIndex)].get() : nullptr;
}

// Searches the objects of all pages, but not those inside subforms, and returns the first match.
VFormObject_runtime* VFormContext_runtime::FindObjectByName(const VString& inName) const
{
    for (const auto& object : fObjects)
        if (object->GetName().EqualToString(inName, true))
            return object.get();
    return nullptr;
}

// Asks the database's localization first and the application's after it, skipping the second when
// both are the same manager. On failure outText is inText again, whatever the lookups left in it.
bool VFormContext_runtime::LocalizeText(const VString& inText, const std::vector<VString>* inContext,
                                        VString& outText) const
{
    outText = inText;
    const V8ZLocalizationManager* own = fDatabase != nullptr ? fDatabase->GetLocalizationManager() : nullptr;
    if (own != nullptr && own->LocalizeString(inText, inContext, fLanguageContext, outText))
        return true;
    const V8ZLocalizationManager* application = GetApplicationLocalizationManager();
    if (application != nullptr && application != own &&
        application->LocalizeString(inText, inContext, fLanguageContext, outText))
        return true;
    outText = inText;
    return false;
}

// Looks from the topmost object down. Objects that are neither active nor of the kinds listed are
// passed over, so a button under a label is still found. A page subform is not returned itself:
// one of its objects is, or the search goes on below it.
VFormObject_runtime* VFormContext_runtime::HitTest(const VPoint& inLocal) const
{
    for (auto it = fChain.rbegin(); it != fChain.rend(); ++it) {
        if (!(*it)->HitTest(inLocal))
            continue;
        if ((*it)->GetActiveRecord() != nullptr || (*it)->GetType() == kObjType_Listbox ||
            (*it)->GetType() == kObjType_StyledArea || (*it)->IsWebArea() ||
            VFormObject_CPlugin::IsComponentAreaRecord((*it)->GetRecord()) ||
            dynamic_cast<VFormObject_Subform_list*>(*it) != nullptr)
            return *it;
        // A subform's objects stand in its rectangle.
        if (VFormContext_runtime* subform = GetSubformContext(*it)) {
            VRect r;
            (*it)->GetViewRect(r, -1);
            // The inner form counts from the corner of its object. A point at (130, 70) over a
            // subform at (100, 50) is (30, 20) inside it.
            if (VFormObject_runtime* inner = subform->HitTest(VPoint{inLocal.x - r.x, inLocal.y - r.y}))
                return inner;
        }
    }
    return nullptr;
}

VFormObject_runtime* VFormContext_runtime::FindDragTarget(const VPoint& inLocal) const
{
    // HitTest may return an object deep inside nested subforms, so the point is first converted to
    // the coordinates of that object's own form.
    VFormObject_runtime* object = HitTest(inLocal);
    return object != nullptr ? object->FindDragTarget(ToFormPoint(object, inLocal)) : nullptr;
}

// Converts a point of this form to the form that holds the object. The links are collected from
// the object upward, then applied from the outside in. With A at (100, 50) here and B at (10, 20)
// in A, (150, 100) becomes (50, 50) and then (40, 30). The point comes back unchanged when the
// object is null or not below this form.
VPoint VFormContext_runtime::ToFormPoint(const VFormObject* inObject, const VPoint& inLocal) const
{
    if (inObject == nullptr)
        return inLocal;
    std::vector<const VFormContext_runtime*> path;
    const VFormContext_runtime* form = From(inObject->GetFormContext());
    for (; form != nullptr && form != this; form = form->fParent)
        path.push_back(form);
    if (form == nullptr)
        return inLocal;
    VPoint point = inLocal;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        if ((*it)->fParentObject == nullptr)
            return inLocal;
        const VRect place = (*it)->fParentObject->GetViewRect(-1);
        point.x -= place.x;
        point.y -= place.y;
    }
    return point;
}

// Runs one event in a fixed order: the project method inMethod if given, the object's script, the
// form method if it handles the event, then the subform objects around this form. The result is
// the one the object's script gave, else 0. Nothing runs without a database or once the form is
// disabled for quitting.
int32_t VFormContext_runtime::ExecuteCycle(int32_t inEvent, VFormObject_runtime* inObject, const VString* inMethod)
{
    if (fDisabledForQuit || fDatabase == nullptr)
        return 0;
    // An object of a subform runs its cycle in the subform: its method,
    // then the subform's form method.
    if (inObject != nullptr && inObject->GetFormContext() != this)
        if (VFormContext_runtime* owner = From(inObject->GetFormContext()))
            return owner->ExecuteCycle(inEvent, inObject);
    int32_t result = 0;
    // Only the outermost cycle announces itself. The climb stops at the top form or just below a
    // parent that is in a cycle. With forms Top, A and B nested and all idle, an event in B starts
    // the cycle on Top; if Top is already in a cycle, it starts on A.
    if (fCycleDepth == 0) {
        VFormContext_runtime* root = this;
        while (root->fParent != nullptr && root->fParent->fCycleDepth == 0)
            root = root->fParent;
        if (root->fCycleDepth == 0)
            root->CycleStarted();
    }
    EnterCycle();
    // The methods of a subform's form (its objects' and its own) are
    // bracketed by the subform objects around it: a bound value they
    // changed and the container event they sent run the container objects'
    // methods after them.
    VFormObject_Subform* container = GetContainerSubform(this);
    int32_t nesting = 0;
    // Tells the surrounding subform objects, innermost first, before a method runs. The bound on
    // nesting ends the climb after kMaxNesting + 1 containers.
    for (VFormObject_Subform* around = container; around != nullptr && nesting <= VFormObject_Subform::kMaxNesting;
         around = GetContainerSubform(around->GetContainer()), ++nesting)
        around->BeforeExecutingInnerObjectScript();
    // A subform object that gets or loses the focus activates or
    // deactivates its form: the form's method runs onActivate or
    // onDeactivate first.
    using formevent::kEvent_Activate;
    using formevent::kEvent_Deactivate;
    using formevent::kEvent_GettingFocus;
    using formevent::kEvent_LosingFocus;
    if (inObject != nullptr && (inEvent == kEvent_LosingFocus || inEvent == kEvent_GettingFocus))
        if (auto* subform = dynamic_cast<VFormObject_Subform*>(inObject)) {
            VFormContext_runtime* inner = subform->GetSubForm();
            const int32_t code = inEvent == kEvent_GettingFocus ? kEvent_Activate : kEvent_Deactivate;
            if (inner != nullptr && inner->fDatabase != nullptr && inner->fFormMethod != nullptr &&
                inner->fFormMethod->HandlesEvent(code)) {
                // Runs the inner form's method alone. Going through inner->ExecuteCycle would also
                // notify the containers. The depth is raised around the call so that an event
                // started by the method does not count as an outermost cycle of the inner form.
                inner->EnterCycle();
                (void)inner->fDatabase->ExecuteFormMethod(inner, inner->fFormMethod.get(), code, nullptr);
                inner->LeaveCycle();
            }
        }
    if (inMethod != nullptr && !inMethod->IsEmpty()) {
        // The push makes this form and event the current ones while the project method runs. It
        // must be matched by the pop below, or the form would stay the running form of the thread.
        PushFormEvent(inEvent, nullptr);
        (void)fDatabase->ExecuteRunnableProjectMethod(fLanguageContext, *inMethod, -1, nullptr, fTable, this, 0,
                                                      inEvent);
        PopFormEvent();
    }
    if (inObject != nullptr)
        (void)inObject->ExecuteScript(inEvent, &result);
    if (fFormMethod != nullptr && fFormMethod->HandlesEvent(inEvent))
        (void)fDatabase->ExecuteFormMethod(this, fFormMethod.get(), inEvent, inObject);
    if (container != nullptr)
        (void)NotifyParentSubformsAfterExecutingInnerObjectScript(container);
    LeaveCycle();
    // After the outermost cycle the objects show what the methods changed.
    if (fCycleDepth == 0) {
        VFormContext_runtime* root = this;
        while (root->fParent != nullptr && root->fParent->fCycleDepth == 0)
            root = root->fParent;
        if (root->fCycleDepth == 0) {
            // Synchronize, the work after the cycle and CycleEnded come once per outermost cycle,
            // after this form's depth is back to 0. Events that the methods started in this form
            // meanwhile found a depth above 0 and left this to us.
            root->Synchronize();
            (void)AfterExecutionCycle_OneSubform(root);
            root->CycleEnded();
        }
    }
    return result;
}

// Climbs the containers from the inside out for as long as each one's script ran and gave 0. If
// the innermost ran with 0 and the next did not run, the third is not told. The value returned is
// that of the container where the climb stopped, or 0 when it reached the end.
int32_t VFormContext_runtime::NotifyParentSubformsAfterExecutingInnerObjectScript(VFormObject_Subform* inSubform)
{
    VFormObject_Subform* subform = inSubform;
    for (int32_t nesting = 0; subform != nullptr && nesting <= VFormObject_Subform::kMaxNesting; ++nesting) {
        // The subform object's method runs in a cycle of its own form.
        VFormContext_runtime* container = subform->GetContainer();
        if (container != nullptr)
            container->EnterCycle();
        bool ran = false;
        const int32_t result = subform->AfterExecutingInnerObjectScript(&ran);
        if (container != nullptr)
            container->LeaveCycle();
        if (result != 0 || !ran)
            return result;
        subform = GetContainerSubform(container);
    }
    return 0;
}

// Builds the event object and makes this form the innermost running one. fEvents and tRunningForms
// grow together here and shrink together in PopFormEvent, so each push needs its pop on the same
// thread.
void VFormContext_runtime::PushFormEvent(int32_t inEvent, VFormObject* inObject)
{
    auto event = AdoptRef(new VJSONObject());
    (void)event->SetProperty(VString("code"), VJSONValue(double(inEvent)));
    VString name;
    if (VJSONForm::GetFormEventName(inEvent, name))
        (void)event->SetProperty(VString("description"), VJSONValue(name));
    // Form events name no object: an empty name.
    auto* object = dynamic_cast<VFormObject_runtime*>(inObject);
    (void)event->SetProperty(VString("objectName"), VJSONValue(object != nullptr ? object->GetName() : VString()));
    if (!fEventExtras.empty() && fEventExtras.back())
        for (VJSONPropertyConstIterator it(fEventExtras.back().Get()); it.IsValid(); ++it) {
            const VString& name = it.GetName();
            // Only the extras pushed last are used, and they cannot replace the properties set
            // above: an extra named "code" is dropped, one with a new name is added.
            if (!event->HasProperty(name))
                (void)event->SetProperty(name, it.GetValue());
        }
    fEvents.push_back(Event{inEvent, inObject, event});
    tRunningForms.push_back(this);
}

void VFormContext_runtime::PushAndRetainFormEventExtraInformations(VJSONObject* inInformation)
{
    // Null may be pushed: events then get no extras, even if an outer call pushed some. Each push
    // is to be matched by PopFormEventExtraInformations.
    fEventExtras.emplace_back(inInformation);
}

void VFormContext_runtime::PopFormEventExtraInformations()
{
    if (!fEventExtras.empty())
        fEventExtras.pop_back();
}

void VFormContext_runtime::PopFormEvent()
{
    if (!fEvents.empty())
        fEvents.pop_back();
    // Removes this form's innermost entry, which need not be the last of the list. From A, B, A, a
    // pop of A leaves A, B; another pop of A leaves B. The next(it).base() turns the reverse
    // iterator into the forward one for the same entry.
    auto it = std::find(tRunningForms.rbegin(), tRunningForms.rend(), this);
    if (it != tRunningForms.rend())
        tRunningForms.erase(std::next(it).base());
}

// Returns the event object itself, not a copy, with one reference added that the caller must
// release.
VJSONObject* VFormContext_runtime::RetainFormEvent() const
{
    if (fEvents.empty())
        return nullptr;
    VJSONObject* event = fEvents.back().fObject_JSON.Get();
    event->Retain();
    return event;
}

// A negative delay of whatever size is stored as -1. The delay counts from inNow, so setting the
// timer again restarts it.
void VFormContext_runtime::SetTimer(int32_t inTicks, uint32_t inNow)
{
    fTimerDelay = inTicks < 0 ? -1 : inTicks;
    fLastTimer = inNow;
}

namespace {

using formevent::kEvent_OnTimer;

// The distance between two tick counts, in whichever order is not negative.
uint32_t TickDistance(uint32_t inA, uint32_t inB) { return inA >= inB ? inA - inB : inB - inA; }

}   // namespace

// Only asks and changes nothing; CheckTimer is the call that restarts the count. The timer must be
// on, due, and the form's record must ask for the timer event.
bool VFormContext_runtime::NeedsTimer(uint32_t inNow) const
{
    if (fTimerDelay == 0)
        return false;
    // The distance must exceed the delay: with a delay of 60 set at tick 1000, tick 1060 is not
    // due yet and 1061 is. A delay of -1 skips this test and is due at each check.
    if (fTimerDelay != -1 && TickDistance(inNow, fLastTimer) <= uint32_t(fTimerDelay))
        return false;
    return GetHeader() != nullptr && GetHeader()->events.IsSet(size_t(kEvent_OnTimer));
}

bool VFormContext_runtime::CheckTimer(uint32_t inNow)
{
    if (!NeedsTimer(inNow))
        return false;
    // The count restarts at the time of the check, not at the time the timer was due. A check that
    // comes several delays late therefore gives one event, not one for each delay missed.
    fLastTimer = inNow;
    return true;
}

// The rectangle from (0, 0) to the furthest right and bottom edges of the objects of all pages.
// The form's "width" and "height" can only enlarge it: with objects reaching 300, a width of 500
// gives 500 and a width of 200 gives 300.
VRect VFormContext_runtime::GetDesignRect() const
{
    double right = 0, bottom = 0;
    for (const auto& object : fObjects) {
        const VRect r = object->GetDesignRect();
        right = std::max(right, r.x + r.width);
        bottom = std::max(bottom, r.y + r.height);
    }
    const VJSONObject* form = fForm ? fForm->GetFormObject() : nullptr;
    VJSONValue value;
    if (form != nullptr && form->GetProperty(VString("width"), value) && value.IsNumber())
        right = std::max(right, value.GetNumber());
    if (form != nullptr && form->GetProperty(VString("height"), value) && value.IsNumber())
        bottom = std::max(bottom, value.GetNumber());
    return VRect{0, 0, right, bottom};
}

VPoint VFormContext_runtime::ComputeFormVirtualSize() const
{
    const debut* header = GetHeader();
    if (header == nullptr)
        return VPoint{5, 5};
    double extentX = 0, extentY = 0;
    for (const auto& object : fObjects) {
        const VRect r = object->GetDesignRect();
        extentX = std::max(extentX, r.x + r.width);
        extentY = std::max(extentY, r.y + r.height);
    }
    const VFormObject_runtime* anchor = header->sizeAnchor.IsEmpty() ? nullptr : FindObjectByName(header->sizeAnchor);
    // Without an anchor a positive value is the size itself, while 0 or less adds a margin to the
    // objects' extent: 640 gives 640, and -20 with an extent of 300 gives 320. With an anchor the
    // size is its far edge plus the value without its sign. An anchor name that matches no object
    // gives the extent plus 5.
    auto side = [&](int16_t inValue, double inExtent, bool inHorizontal) {
        if (header->sizeAnchor.IsEmpty())
            return inValue > 0 ? double(inValue) : inExtent - inValue;
        if (anchor == nullptr)
            return inExtent + 5;
        const VRect r = anchor->GetDesignRect();
        return (inHorizontal ? r.x + r.width : r.y + r.height) + std::abs(int32_t(inValue));
    };
    double width = side(header->sizeX, extentX, true);
    double height = side(header->sizeY, extentY, false);
    if (header->sizeWithConstraints != 0) {
        // The limits are used only when they are in order, since std::clamp requires the lower one
        // not to exceed the upper. A fixed axis is not limited.
        if (header->fixedWidth == 0 && header->minWidth <= header->maxWidth)
            width = std::clamp<double>(width, header->minWidth, header->maxWidth);
        if (header->fixedHeight == 0 && header->minHeight <= header->maxHeight)
            height = std::clamp<double>(height, header->minHeight, header->maxHeight);
    }
    return VPoint{width, height};
}

bool VFormContext_runtime::WithResizing() const
{
    const debut* header = GetHeader();
    return header != nullptr && header->sizeWithConstraints != 0;
}

// Turns a size computed from margins or an anchor into plain numbers, once: sizeComputed makes
// later calls return at the top. The size must be computed before the anchor is cleared, as the
// computation uses it.
void VFormContext_runtime::FreezeFormSize()
{
    debut* header = GetHeader();
    if (header == nullptr || header->sizeDynamic != 0 || header->sizeComputed != 0)
        return;
    // The size is the form's own, without the room of the window's scroll
    // bars (the window adds each axis's own margin), so the frozen size is
    // the one computed now on each axis.
    const VPoint size = ComputeFormVirtualSize();
    // The lower limit of 1 matters: ComputeFormVirtualSize reads 0 or less as a margin, so a
    // frozen size must be positive. The upper limit is the largest int16_t, and fractions are
    // dropped.
    auto clamp16 = [](double inValue) { return int16_t(std::clamp(inValue, 1.0, 32767.0)); };
    header->sizeAnchor.Clear();
    header->initialSizeX = header->sizeX;
    header->initialSizeY = header->sizeY;
    header->sizeX = clamp16(size.x);
    header->sizeY = clamp16(size.y);
    header->sizeComputed = 1;
}

int32_t VFormContext_runtime::GetDeadHorizontalMargin() const
{
    // Room is kept for the scroll bars of a window only; a subform has no such margin.
    return fParent == nullptr && ShowsWindowScrollBars() ? GetScrollBarSize() : 0;
}

int32_t VFormContext_runtime::GetDeadVerticalMargin() const
{
    return fParent == nullptr && ShowsWindowScrollBars() ? GetScrollBarSize() : 0;
}

// ---------------------------------------------------------------------------
// Scrolling

VRect VFormContext_runtime::GetFormBounds() const
{
    if (fParentObject == nullptr)
        return VFormContext::GetFormBounds();
    const VRect place = fParentObject->GetViewRect(-1);
    // A subform's bounds start at (0, 0) in its own coordinates and have the size of the object
    // that holds it, not the extent of its contents.
    return VRect{0, 0, place.width, place.height};
}

int32_t VFormContext_runtime::GetHorizontalScrollViewSize() const
{
    if (fParentObject == nullptr)
        return VFormContext::GetHorizontalScrollViewSize();
    return std::max(0, int32_t(std::lround(fParentObject->GetViewRect(-1).width)));
}

int32_t VFormContext_runtime::GetVerticalScrollViewSize() const
{
    if (fParentObject == nullptr)
        return VFormContext::GetVerticalScrollViewSize();
    return std::max(0, int32_t(std::lround(fParentObject->GetViewRect(-1).height)));
}

VPoint VFormContext_runtime::GetScrollExtent() const
{
    // A subform's own size is its object's rectangle: only its objects
    // reach beyond it.
    if (fParentObject == nullptr) {
        const VRect design = GetDesignRect();
        return VPoint{design.GetRight(), design.GetBottom()};
    }
    VPoint extent;
    for (const auto& object : fObjects) {
        const VRect r = object->GetDesignRect();
        extent.x = std::max(extent.x, r.GetRight());
        extent.y = std::max(extent.y, r.GetBottom());
    }
    return extent;
}

// Scrolls as little as shows the object, with a margin of 10 when the view is longer than the
// object. In a view from 0 to 100, an object at 150 to 180 is 80 too far and moves by 90, to 60 to
// 90. One at -30 to 0 moves to 10 to 40. Returns whether the form scrolled.
bool VFormContext_runtime::EnsureVisibleHorizontally(int32_t inStart, int32_t inEnd, int32_t inViewStart,
                                                     int32_t inViewEnd)
{
    if (inStart >= inViewStart && inEnd <= inViewEnd)
        return false;
    const bool viewLonger = inViewEnd - inViewStart > inEnd - inStart;
    const int32_t margin = viewLonger ? 10 : 0;
    // An object as long as the view or longer shows enough from its start.
    if (!viewLonger && inViewStart <= inStart && inStart <= inViewEnd)
        return false;
    if (inStart < inViewStart)
        return SetHorizontalScroll(fHorizontalScroll + inStart - inViewStart - margin, true, false);
    int32_t shift = inEnd - inViewEnd;
    if (shift <= 0)
        return false;
    shift += margin;
    // Scrolling that far would hide its start.
    if (inStart - shift < inViewStart) {
        // The start already shows, so the form stays, even with the end cut off. In a view from 0
        // to 100, an object at 50 to 145 would need 45 + 10 = 55, which would put its start at -5.
        if (inStart < inViewEnd)
            return false;
        shift = inStart - inViewStart + margin;
    }
    if (shift <= 0)
        return false;
    return SetHorizontalScroll(fHorizontalScroll + shift, true, false);
}

// Works as the horizontal case does, except for objects at least as long as the view. Here they
// stay at once only when they cover the whole view; horizontally it is enough that their start
// shows.
bool VFormContext_runtime::EnsureVisibleVertically(int32_t inStart, int32_t inEnd, int32_t inViewStart,
                                                   int32_t inViewEnd)
{
    if (inStart >= inViewStart && inEnd <= inViewEnd)
        return false;
    const bool viewLonger = inViewEnd - inViewStart > inEnd - inStart;
    const int32_t margin = viewLonger ? 10 : 0;
    // An object as long as the view or longer that covers all of it stays:
    // whatever the form scrolled to, it would show no more of it.
    if (!viewLonger && inStart <= inViewStart && inEnd >= inViewEnd)
        return false;
    if (inStart < inViewStart)
        return SetVerticalScroll(fVerticalScroll + inStart - inViewStart - margin, true, false);
    int32_t shift = inEnd - inViewEnd;
    if (shift <= 0)
        return false;
    shift += margin;
    // Scrolling that far would hide its start: an object whose start shows
    // stays where it is.
    if (inStart - shift < inViewStart) {
        // With a shift of 0 the call below normally finds the position unchanged and returns
        // false. In a view from 0 to 100, an object at 40 to 190 would need 90, which would hide
        // its start, so it stays.
        if (inStart < inViewEnd)
            shift = 0;
        else
            shift = inStart - inViewStart + margin;
    }
    return SetVerticalScroll(fVerticalScroll + shift, true, false);
}

bool VFormContext_runtime::EnsureVisible(const VRect& inDesign)
{
    // Forms with rows keep their own rules, and a form without scroll bars
    // stays where it is (the window's form and a page subform's alike).
    if (!fScroller || GetListContext() != nullptr)
        return false;
    const VRect view = GetObjectViewRect(inDesign, -1);
    const VRect bounds = GetFormBounds();
    auto whole = [](double inValue) { return int32_t(std::lround(inValue)); };
    // Both axes are worked out in statements of their own, so a horizontal scroll does not keep
    // the vertical one from running, as a direct "||" of the two calls would.
    const bool horizontal =
        EnsureVisibleHorizontally(whole(view.x), whole(view.GetRight()), whole(bounds.x), whole(bounds.GetRight()));
    const bool vertical =
        EnsureVisibleVertically(whole(view.y), whole(view.GetBottom()), whole(bounds.y), whole(bounds.GetBottom()));
    return horizontal || vertical;
}

void VFormContext_runtime::EnsureObjectVisible(VFormObject_runtime* inObject)
{
    VFormContext_runtime* form = inObject != nullptr ? From(inObject->GetFormContext()) : nullptr;
    if (form == nullptr)
        return;
    // The outer forms scroll first: each one brings the subform's object into view before the
    // object inside it is looked at.
    if (form->fParentObject != nullptr)
        EnsureObjectVisible(form->fParentObject);
    (void)form->EnsureVisible(inObject->GetDesignRect());
}

int32_t VFormContext_runtime::GetMaxHorizontalScroll() const
{
    // The extent is limited before the conversion, because converting a double beyond the range of
    // int32_t is undefined. An extent of 800.6 in a view of 500 gives 300; contents that fit give
    // 0.
    const double extent = std::clamp(GetScrollExtent().x, 0.0, 2147483647.0);
    return std::max(0, int32_t(extent) - GetHorizontalScrollViewSize());
}

int32_t VFormContext_runtime::GetMaxVerticalScroll() const
{
    const double extent = std::clamp(GetScrollExtent().y, 0.0, 2147483647.0);
    return std::max(0, int32_t(extent) - GetVerticalScrollViewSize());
}

// Returns true only when the form moved. With a maximum of 300, a request for 350 goes to 300, and
// a second one returns false without telling the objects. The two flags are ignored.
bool VFormContext_runtime::SetHorizontalScroll(int32_t inPosition, bool, bool)
{
    const int32_t position = std::clamp(inPosition, 0, GetMaxHorizontalScroll());
    if (position == fHorizontalScroll)
        return false;
    // The new position is stored first, since GetObjectViewRect works from it: the scroll bars,
    // the objects told and the areas redrawn below must already see it.
    fHorizontalScroll = position;
    if (fScroller)
        fScroller->FollowPositions();
    TellObjectsScrolled();
    InvalAfterScroll(true, false);   // everything shown moved
    return true;
}

bool VFormContext_runtime::SetVerticalScroll(int32_t inPosition, bool, bool)
{
    const int32_t position = std::clamp(inPosition, 0, GetMaxVerticalScroll());
    if (position == fVerticalScroll)
        return false;
    fVerticalScroll = position;
    if (fScroller)
        fScroller->FollowPositions();
    TellObjectsScrolled();
    InvalAfterScroll(false, true);
    return true;
}

void VFormContext_runtime::SetResizableHorizontally(bool inResizable)
{
    if (debut* header = GetHeader()) {
        // The record keeps the opposite of the flag. ComputeFormVirtualSize applies the width
        // limits only while fixedWidth is 0.
        header->fixedWidth = inResizable ? 0 : 1;
        ObjectDesignBoundsChanged(nullptr);
    }
}

void VFormContext_runtime::SetResizableVertically(bool inResizable)
{
    if (debut* header = GetHeader()) {
        header->fixedHeight = inResizable ? 0 : 1;
        ObjectDesignBoundsChanged(nullptr);
    }
}

void VFormContext_runtime::TellObjectsScrolled()
{
    // The objects shown moved with the form: each one whose view rectangle
    // changed hears of it, as it does when it is moved. A copy of the
    // chain: an object told may change it.
    constexpr int32_t kReasonScrolled = 9;
    const std::vector<VFormObject_runtime*> chain = fChain;
    for (VFormObject_runtime* object : chain)
        object->ViewRectChanged(kReasonScrolled);
}

VRect VFormContext_runtime::GetObjectViewRect(const VRect& inDesign, int32_t) const
{
    // The view moves against the scroll position: a design x of 200 with a scroll of 50 shows at
    // 150. The second parameter is ignored.
    return inDesign.Offset(-fHorizontalScroll, -fVerticalScroll);
}

// The record joins its page's list first. On false the caller still owns the object; on true
// fObjects does, and the caller must not delete it.
bool VFormContext_runtime::AdoptDuplicatedObject(VFormObject* inObject)
{
    auto* object = dynamic_cast<VFormObject_runtime*>(inObject);
    debut* header = GetHeader();
    if (object == nullptr || header == nullptr || !header->Append(object->GetPage(), object->GetRecord()))
        return false;
    fObjects.emplace_back(object);
    if (object->GetPage() == 0 || object->GetPage() == fCurrentPage) {
        // The new object goes to the end, so it is drawn after the others until
        // PlaceDuplicatedObject moves it. An object of another page joins the chain when GotoPage
        // shows that page.
        fChain.push_back(object);
        if (!fLoadedByLanguage)
            object->PageOpened(fCurrentPage);
        fTabOrder.Rebuild();
    }
    return true;
}

// Moves an object within its page, in the linked records and in fObjects alike, so that both keep
// the same order. With A, B, C and the new D, placing D after A gives A, D, B, C. The name
// ";FirstObject" puts it before the others of its page. An unknown name, or one from another page,
// leaves it where it is.
void VFormContext_runtime::PlaceDuplicatedObject(VFormObject_runtime* inObject, const VString& inAfter)
{
    debut* header = GetHeader();
    auto at = std::find_if(fObjects.begin(), fObjects.end(), [&](const auto& o) { return o.get() == inObject; });
    if (inObject == nullptr || header == nullptr || at == fObjects.end() || inAfter.IsEmpty())
        return;
    const int16_t page = inObject->GetPage();
    if (page < 0 || size_t(page) >= header->pages.size())
        return;
    const bool first = inAfter.EqualToStringRaw(VString(";FirstObject"));
    VFormObject_runtime* after = first ? nullptr : FindObjectByName(inAfter);
    if (!first && (after == nullptr || after == inObject || after->GetPage() != page))
        return;   // stays last
    // The record leaves the end of its page's list...
    VObjPage& list = header->pages[size_t(page)];
    // The records are linked one way only, so the one before must be searched for. It stays null
    // when the record is the first of its page.
    obj** record = inObject->GetRecord();
    obj** previous = nullptr;
    for (obj** r = list.first; r != nullptr && r != record; r = (*r)->next)
        previous = r;
    if (previous != nullptr)
        (*previous)->next = (*record)->next;
    else
        list.first = (*record)->next;
    // The end of the list moves back when the record was the last; for a record alone on its page
    // it becomes null, which the test after the insertion relies on.
    if (list.last == record)
        list.last = previous;
    // ... for its place.
    obj** before = first ? nullptr : after->GetRecord();
    if (before == nullptr) {
        (*record)->next = list.first;
        list.first = record;
    } else {
        (*record)->next = (*before)->next;
        (*before)->next = record;
    }
    // The record becomes the last one when the list was empty or when it was put after the last.
    // With A, B, C left, placing D after C makes D the last, while placing it after A keeps C.
    if (list.last == nullptr || list.last == before)
        list.last = record;
    // The objects (and so the chain) follow the same order.
    std::unique_ptr<VFormObject_runtime> owned = std::move(*at);
    fObjects.erase(at);
    // The erase invalidates the iterators into fObjects, so the place is searched for again. If
    // the page has no other object, it is the end.
    auto place = fObjects.end();
    if (first) {
        place = std::find_if(fObjects.begin(), fObjects.end(), [&](const auto& o) { return o->GetPage() == page; });
    } else {
        place = std::find_if(fObjects.begin(), fObjects.end(), [&](const auto& o) { return o.get() == after; });
        if (place != fObjects.end())
            ++place;
    }
    fObjects.insert(place, std::move(owned));
    // The chain is rebuilt directly and not through GotoPage, so no object is closed or opened by
    // the move.
    fChain.clear();
    for (const auto& object : fObjects)
        if (object->GetPage() == 0 || object->GetPage() == fCurrentPage)
            fChain.push_back(object.get());
    fTabOrder.Rebuild();
}

// The counter is atomic because each process runs its forms on its own thread. The first number
// given is 1.
int32_t VFormContext_runtime::NextContextID()
{
    static std::atomic<int32_t> sNext{0};
    return ++sNext;
}

// Adjusts the shown objects to a change of the form's size. The flags add up: with inDx 20, an
// object at x 100 with width 50 goes to x 120 when it moves, to width 70 when it grows, and gets
// both when both flags are set. Objects without flags are not touched.
void VFormContext_runtime::FollowSizeChange(double inDx, double inDy)
{
    for (VFormObject_runtime* object : GetChain()) {
        obj** record = object->GetRecord();
        const uint8_t modes = record != nullptr && *record != nullptr ? (*record)->resizeFlags : 0;
        if (modes == 0)
            continue;
        VRect r = object->GetDesignRect();
        if (modes & kObjResize_MoveX)
            r.x += inDx;
        if (modes & kObjResize_GrowX)
            r.width += inDx;
        if (modes & kObjResize_MoveY)
            r.y += inDy;
        if (modes & kObjResize_GrowY)
            r.height += inDy;
        object->SetBounds(r);
    }
}

// LoadForm hands the answer to FormLoaded, where objects take their default values for a new
// record. A form with a list context, an internal dialog or a form without a table context answers
// false.
bool VFormContext_runtime::IsNewRecord() const
{
    if (GetListContext() != nullptr || IsInternalDialog())
        return false;
    const VDBTableContext* table = GetFormTableContext(*this, GetTable());
    return table != nullptr && table->IsCurrentRecordNew();
}
