// The project form editor's side of object method files: opening (and
// creating) an object's method file, removing the files when the method
// is reset, and the three questions about files that may be shared or may
// exist already, asked for the editor and for its document. The files
// themselves are made, read and deleted by the document, inside the form's
// folder only.
#include <filesystem>
#include <memory>
#include <vector>

#include "project/VFileNameEncoding.h"
#include "database/V8ZDatabase.h"
#include "formeditor/detail/VJSONLayoutCommand.h"
#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/detail/VJSONSelectionProps.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/layout_jsonform/LayoutEditor_JSONForm.h"
#include "project/V8ZFileExtensions.h"
#include "opening/VXliffLocalizationManager.h"
#include "opening/dialogs/VStandardDialogs.h"
#include "opening/localization/V8ZLocalizationManager.h"
#include "opening/windows/V8ZDesignWindows.h"
#include "platform/core/VError.h"
#include "platform/gui/VSound.h"

namespace ovak {

namespace {

namespace fs = std::filesystem;
namespace K = MessageDialogKeys;

// The property id under which an object's method change is recorded for undo. ResetObjectProperty
// also gives this id its own path, because resetting it can delete files.
constexpr ::LayoutObject::ObjectProperty kMethodProperty = 245;

// The text of an XLIFF key: the database's strings first, then the
// application's; the key itself when neither has it.
VString MethodQuestionText(V8ZDatabase* inDatabase, const char* inKey)
{
    // The managers are asked for the prefixed key, while the fallback at the end returns the bare
    // inKey.
    VString key(":xliff:");
    key.AppendCString(inKey);
    VString text;
    V8ZLocalizationManager* managers[] = {inDatabase != nullptr ? inDatabase->GetLocalizationManager() : nullptr,
                                          GetApplicationLocalizationManager()};
    // A manager that hands back the key itself counts as not having the string, so the search goes
    // on to the next one. The database's manager is null when there is no database.
    for (V8ZLocalizationManager* manager : managers)
        if (manager != nullptr && manager->LocalizeString(key, nullptr, nullptr, text) && text != key)
            return text;
    return VString(inKey);
}

// The path ends with the object's own standard method file.
bool EndsWithStandardFile(const VString& inName, const VString& inPath)
{
    // Without this test an empty name would give just a dot and the extension, which is the ending
    // of every method file.
    if (inName.IsEmpty())
        return false;
    // The name is encoded before the comparison because characters reserved in file names appear
    // in the path in their encoded form.
    VString file = EncodeReservedFileCharacters(inName);
    file.AppendCString(".");
    file.AppendString(k8ZMethodExtension);
    return inPath.EndsWith(file, false);
}

// The "additional" text of the questions about an object's file.
VString MethodQuestionDetails(V8ZDatabase* inDatabase, const VString& inName, const VString& inPath)
{
    // Gives two lines for a named object, its name and then the path, and the path line alone for
    // an unnamed one.
    VString text;
    if (!inName.IsEmpty()) {
        text = MethodQuestionText(inDatabase, "JSONFormObjectMethodObjectName");
        text.AppendString(inName);
        text.AppendCString("\r\n");
    }
    text.AppendString(MethodQuestionText(inDatabase, "JSONFormObjectMethodMethodName"));
    text.AppendString(inPath);
    return text;
}

// Describes one dialog. The strings are keys that MethodQuestionText looks up when the dialog is
// built, not the text shown.
struct MethodQuestion {
    const char* fMain;
    const char* fOK;
    const char* fCancel;
    const char* fAlternate;   // null: no alternate button
    // Has an effect only when the context offers the choice too; the checkbox needs both.
    bool fMayApplyToAll;
};

// One question as a message dialog; the answer is its "action" (1 OK, 2
// the alternate button, anything else cancel), kept in the context with
// the apply-to-all choice.
int AskMethodQuestion(V8ZDatabase* inDatabase, const MethodQuestion& inQuestion, const VString& inAdditional,
                      UserActionRequestCtx& ioContext)
{
    // Once the user has chosen apply-to-all, later questions with the same context return the
    // stored answer without a dialog. With three objects, answering 1 with the box ticked on the
    // first gives 1 for the other two.
    if (ioContext.fOfferApplyToAll && ioContext.fApplyToAll)
        return ioContext.fAnswer;
    VStandardDialogDelegate dialog(K::MESSAGE);
    VJSONObject* description = dialog.GetDescription();
    if (description == nullptr)
        return ioContext.fAnswer = 0;
    (void)description->SetProperty(K::main, VJSONValue(MethodQuestionText(inDatabase, inQuestion.fMain)));
    (void)description->SetProperty(K::additional, VJSONValue(inAdditional));
    VRefPtr<VJSONObject> buttons(new VJSONObject(), false);
    (void)buttons->SetProperty(K::cancel, VJSONValue::Bool(true));
    (void)buttons->SetProperty(K::okTitle, VJSONValue(MethodQuestionText(inDatabase, inQuestion.fOK)));
    (void)buttons->SetProperty(K::cancelTitle, VJSONValue(MethodQuestionText(inDatabase, inQuestion.fCancel)));
    if (inQuestion.fAlternate != nullptr) {
        (void)buttons->SetProperty(K::alternate, VJSONValue::Bool(true));
        (void)buttons->SetProperty(K::alternateTitle,
                                   VJSONValue(MethodQuestionText(inDatabase, inQuestion.fAlternate)));
    }
    // The option starts at 0, so the box is clear unless the user ticks it, and a value of 1
    // afterwards means ticked.
    const bool offer = inQuestion.fMayApplyToAll && ioContext.fOfferApplyToAll;
    if (offer) {
        (void)buttons->SetProperty(K::option, VJSONValue::Bool(true));
        (void)buttons->SetProperty(K::optionTitle,
                                   VJSONValue(MethodQuestionText(inDatabase, "JSONFormObjectMethodApply")));
        (void)buttons->SetProperty(K::optionValue, VJSONValue(0.0));
    }
    (void)description->SetProperty(K::buttons, VJSONValue(buttons.Get()));
    (void)dialog.RunModal(nullptr);   // a cancelled or intercepted dialog leaves no action: cancel
    // An action that is absent or not a number reads as 0, which the callers handle as cancel.
    VJSONValue action, option;
    const int answer = description->GetProperty(K::action, action) && action.IsNumber() ? int(action.GetNumber()) : 0;
    // The option's value is looked for in the description and in the buttons object, and 1 in
    // either counts. A question that made no offer sets the flag to false, so it cannot make later
    // ones silent.
    if (ioContext.fOfferApplyToAll) {
        const bool applied =
            (description->GetProperty(K::optionValue, option) && option.IsNumber() && option.GetNumber() == 1) ||
            (buttons->GetProperty(K::optionValue, option) && option.IsNumber() && option.GetNumber() == 1);
        ioContext.fApplyToAll = offer && applied;
    }
    ioContext.fAnswer = answer;
    return answer;
}

// Also false when the document cannot resolve the path. The error_code overload keeps a file
// system error from throwing; such an error reads as "not there".
bool FileIsThere(const VJSONLayoutDocument& inDocument, const VString& inPath)
{
    VFilePath file;
    std::error_code ec;
    return inDocument.ResolveFormPath(inPath, file) && fs::exists(file.GetPath().ToStdString(), ec);
}

}   // namespace

// ---- Questions

int LayoutEditor_JSONForm::RequestUserAction_UseOrReplace(const VString& inPath, UserActionRequestCtx& ioContext)
{
    // Answers are 1 to use the existing file, 2 to replace it and anything else to give up. The
    // path alone serves as the additional text, and apply-to-all is never offered.
    static const MethodQuestion question{"JSONFormObjectMethodAlert2", "JSONFormObjectMethodUse",
                                         "JSONFormObjectMethodCancel", "JSONFormObjectMethodReplace", false};
    return AskMethodQuestion(fDocument != nullptr ? fDocument->GetDatabase() : nullptr, question, inPath, ioContext);
}

// Answer 1 deletes. Keep sits on the cancel button, so a dismissed dialog leaves the file in
// place. The main text differs when the file carries the object's own name.
int LayoutEditor_JSONForm::RequestUserAction_DeleteOrKeep(const VString& inName, const VString& inMethodPath,
                                                          UserActionRequestCtx& ioContext)
{
    const MethodQuestion question{EndsWithStandardFile(inName, inMethodPath) ? "JSONFormObjectMethodAlert4"
                                                                             : "JSONFormObjectMethodAlert3",
                                  "JSONFormObjectMethodDelete", "JSONFormObjectMethodKeep", nullptr, true};
    V8ZDatabase* database = fDocument != nullptr ? fDocument->GetDatabase() : nullptr;
    return AskMethodQuestion(database, question, MethodQuestionDetails(database, inName, inMethodPath), ioContext);
}

// The buttons run opposite to the order in the method's name: 1 means copy, while use is the
// cancel button, so dismissing the dialog means sharing the file.
int LayoutEditor_JSONForm::RequestUserAction_UseOrDuplicate(const VString& inName, const VString& inMethodPath,
                                                            UserActionRequestCtx& ioContext)
{
    const MethodQuestion question{EndsWithStandardFile(inName, inMethodPath) ? "JSONFormObjectMethodAlert1bis"
                                                                             : "JSONFormObjectMethodAlert1",
                                  "JSONFormObjectMethodCopy", "JSONFormObjectMethodUse", nullptr, true};
    V8ZDatabase* database = fDocument != nullptr ? fDocument->GetDatabase() : nullptr;
    return AskMethodQuestion(database, question, MethodQuestionDetails(database, inName, inMethodPath), ioContext);
}

// ---- Opening an object's method

VError LayoutEditor_JSONForm::EditObjectMethod(VJsonLayoutObject* inObject, bool inCreate)
{
    // VE_OK also covers the cases where there is nothing to do, so a caller cannot conclude from
    // it that a method was opened.
    if (fDocument == nullptr || inObject == nullptr || !inObject->IsScriptable())
        return VE_OK;
    VString path;
    (void)inObject->GetObjectMethod(path);
    // The object already has a method. inCreate is not consulted here: it governs giving a method
    // to an object that has none, not making the missing file of an existing reference.
    if (!path.IsEmpty()) {
        VLayoutMethodInfo info;
        const int kind = fDocument->GetObjectMethodInfo(&info, inObject);
        const bool exists = (info.fBits & VLayoutMethodInfo::kFileExists) != 0;
        VError err = VE_OK;
        // A missing file is created for kind 1, or for kind 2 when the path lies among the object
        // methods. For other references no file is made, and opening is simply attempted.
        if (kind == 1 && !exists) {
            VString reference;
            err = fDocument->CreateStdObjectMethodFile(inObject->GetName(), VString(), reference, false);
        } else if (kind == 2 && !exists && (info.fBits & VLayoutMethodInfo::kInObjectMethods) != 0) {
            err = fDocument->CreateMethodFile(path, VString(), false);
        }
        if (err != VE_OK)
            (void)vThrowError(err, path);
        else
            OpenMethodInEditor(path);
        return err;
    }
    // From here on the object has no method, so going further changes the form: the caller must
    // ask for it and the document must be unlocked.
    if (!inCreate || fDocument->IsLocked())
        return VE_OK;
    VString standard;
    if (!VJsonLayoutObject::MakeStdObjectMethodPath(inObject->GetName(), standard))
        return VE_OK;
    VError err = VE_OK;
    // A file with the standard name exists although this object does not refer to it, so the user
    // decides before its content is reused or lost.
    if (FileIsThere(*fDocument, standard)) {
        UserActionRequestCtx context;
        const int answer = RequestUserAction_UseOrReplace(standard, context);
        if (answer != 1 && answer != 2)
            return VE_OK;
        // Stays null when the file is used as it is: its content does not change, so undo needs
        // the property record alone.
        std::unique_ptr<VJSONUndo_File> file;
        if (answer == 2) {
            // The record has to be built before the file is emptied, while the old content can
            // still be read.
            file = std::make_unique<VJSONUndo_File>(fDocument, standard);
            if (file->IsRefused())
                return MakeError(kCOMPONENT_TOOLBOX, 619);
            // Emptied before the reference moves, so that a failure leaves
            // the object as it was.
            err = fDocument->CreateMethodFile(standard, VString(), true);
            if (err != VE_OK) {
                (void)vThrowError(err, standard);
                return err;
            }
        }
        // The property record is made before PropSet_ObjectMethod, while the object still holds
        // its old value. Both records join one undo command, so the reference and the file go back
        // together.
        fDocument->StartUndoCommand(kMethodProperty);
        if (VJSONUndo_JSONProp* record = inObject->CreateUndoCommand(kMethodProperty))
            fDocument->AddUndoCommand(record);
        // release() gives up ownership here; the document holds the record from now on.
        if (file)
            fDocument->AddUndoCommand(file.release());
        inObject->PropSet_ObjectMethod(standard);
    } else {
        // Taken while the file is still absent, so the record is made from the state before
        // creation. A refused record stops the creation, since the change could not be undone.
        auto file = std::make_unique<VJSONUndo_File>(fDocument, standard);
        err = file->IsRefused() ? MakeError(kCOMPONENT_TOOLBOX, 619)
                                : fDocument->CreateMethodFile(standard, VString(), false);
        if (err != VE_OK) {
            // The reference was empty on entry, so the object ends the failed attempt without a
            // method, as it began.
            inObject->PropSet_ObjectMethod(VString());
            (void)vThrowError(err, standard);
            return err;
        }
        fDocument->StartUndoCommand(kMethodProperty);
        if (VJSONUndo_JSONProp* record = inObject->CreateUndoCommand(kMethodProperty))
            fDocument->AddUndoCommand(record);
        fDocument->AddUndoCommand(file.release());
        inObject->PropSet_ObjectMethod(standard);
    }
    InvalObject(inObject, 4);
    SetDirty(true);
    // Opened last, once both the file and the reference to it are in place.
    OpenMethodInEditor(standard);
    return VE_OK;
}

// Returns silently when the reference is empty, fails the document's check or does not resolve to
// a file, so callers get no sign that nothing was opened.
void LayoutEditor_JSONForm::OpenMethodInEditor(const VString& inReference)
{
    VFilePath file;
    if (fDocument == nullptr || inReference.IsEmpty() ||
        VJSONLayoutDocument::CheckMethodReference(inReference) != VE_OK ||
        !fDocument->ResolveFormPath(inReference, file))
        return;
    // Nothing opens without the Design environment's editor (headless).
    (void)RequestMethodEditor(fDocument->GetDatabase(), file, 0);
}

void LayoutEditor_JSONForm::EditFormMethod()
{
    if (fDocument == nullptr)
        return;
    VLayoutMethodInfo info;
    // A null object asks about the form's own method.
    const int kind = fDocument->GetObjectMethodInfo(&info, nullptr);
    if (kind > 0) {
        // The missing file is recreated for kind 1 in an unlocked document, and a failure ends the
        // call. When locked, creation is skipped and opening is still tried.
        if ((info.fBits & VLayoutMethodInfo::kFileExists) == 0 && kind == 1 && !fDocument->IsLocked() &&
            fDocument->CreateFormMethodFile(info.fText, VString(), false) != VE_OK)
            return;
        OpenMethodInEditor(info.fText);
        return;
    }
    if (fDocument->IsLocked()) {
        VSound::Beep();
        return;
    }
    const VString path("method.8zm");
    auto record = std::make_unique<VJSONUndo_File>(fDocument, path);
    if (record->IsRefused())
        return;
    // An error is tolerated when the file is there afterwards: an existing file under this name
    // becomes the form's method.
    if (VError err = fDocument->CreateFormMethodFile(path, VString(), false);
        err != VE_OK && !FileIsThere(*fDocument, path)) {
        (void)vThrowError(err, path);
        return;
    }
    constexpr ::LayoutObject::ObjectProperty kFormMethodProperty = 105;
    fDocument->StartUndoCommand(kFormMethodProperty);
    // Made before SetProperty below, so that it records the form's previous method.
    fDocument->AddUndoCommand(fDocument->CreateUndoCommand(kFormMethodProperty));
    fDocument->AddUndoCommand(record.release());
    VJSONLayoutCommand command(kFormMethodProperty);
    command.SetString(path, true);
    // SetProperty requires these two flags, but their values are not read here.
    bool refresh = false;
    bool redraw = false;
    (void)fDocument->SetProperty(kFormMethodProperty, &command, refresh, redraw);
    SetDirty(true);
    OpenMethodInEditor(path);
}

// ---- Resetting properties

bool LayoutEditor_JSONForm::ResetObjectProperty(::LayoutObject::ObjectProperty inID)
{
    if (fDocument == nullptr)
        return false;
    if (inID != kMethodProperty) {
        // Other properties have no files behind them and need no questions, so they are reset
        // directly.
        const bool reset = VJSONSelectionProps::ResetProperty(*fDocument, inID);
        if (reset)
            DocumentChanged();
        return reset;
    }
    if (fDocument->IsLocked())
        return false;
    // Gathered before anything is changed, because the number of objects decides whether the
    // questions offer apply-to-all.
    std::vector<VJsonLayoutObject*> selected;
    VJsonLayoutObjectIterator it(fDocument->GetFirstObject(), true, false, true);
    for (::LayoutObject* o = it.GetCurrent(); o != nullptr; o = it.Advance())
        if (auto* json = dynamic_cast<VJsonLayoutObject*>(o))
            selected.push_back(json);
    UserActionRequestCtx context;
    context.fOfferApplyToAll = selected.size() > 1;
    // The records stay here until every deletion has succeeded; the document's undo is not touched
    // before that.
    std::vector<std::unique_ptr<VUndoCmd>> files;
    // Writes back the files deleted so far: a failure leaves every object
    // and every file as it was.
    auto restore = [&files]() {
        // Runs the records newest first. If the third of three deletions fails, the second file is
        // written back and then the first. Run returns an object that is deleted at once, since
        // nothing is to be redone.
        for (auto record = files.rbegin(); record != files.rend(); ++record)
            delete (*record)->Run();
        files.clear();
    };
    std::vector<VJsonLayoutObject*> withMethod;
    for (VJsonLayoutObject* object : selected) {
        VLayoutMethodInfo info;
        // Queried inside the loop, after the earlier deletions, so that a file shared by two
        // selected objects can show as gone when the second is reached.
        const int kind = fDocument->GetObjectMethodInfo(&info, object);
        if (kind < 0)
            continue;
        // The object is listed whatever happens to its file: answering Keep preserves the file,
        // but the object still loses its reference.
        if (kind > 0)
            withMethod.push_back(object);
        const bool exists = (info.fBits & VLayoutMethodInfo::kFileExists) != 0;
        // An object's file of kind 1 is deleted without a question. A kind 2 file among the object
        // methods is deleted only on answer 1, and files elsewhere are left alone.
        bool deleteFile = kind == 1 && exists;
        if (kind == 2 && exists && (info.fBits & VLayoutMethodInfo::kInObjectMethods) != 0)
            deleteFile = RequestUserAction_DeleteOrKeep(object->GetName(), info.fText, context) == 1;
        if (!deleteFile)
            continue;
        // Built before the deletion, while the content is still there to record.
        auto file = std::make_unique<VJSONUndo_File>(fDocument, info.fText);
        VError err = file->IsRefused() ? MakeError(kCOMPONENT_TOOLBOX, 619) : object->DeleteObjectMethod(true);
        if (err != VE_OK) {
            // No reference has been changed yet, so writing the files back is enough to return to
            // the starting state.
            restore();
            (void)vThrowError(err, info.fText);
            return false;
        }
        // Stored only after the deletion succeeded, so restore() never runs a record for a file
        // that was not deleted.
        files.push_back(std::move(file));
    }
    // No deletion can be pending here, because a file is deleted only for an object already added
    // to withMethod.
    if (withMethod.empty())
        return false;
    // One undo command covers all the objects and files. The property records must be made before
    // the loop below resets the references.
    fDocument->StartUndoCommand(kMethodProperty);
    for (VJsonLayoutObject* object : withMethod)
        if (VJSONUndo_JSONProp* record = object->CreateUndoCommand(kMethodProperty))
            fDocument->AddUndoCommand(record);
    for (std::unique_ptr<VUndoCmd>& file : files)
        fDocument->AddUndoCommand(file.release());
    for (VJsonLayoutObject* object : withMethod) {
        object->PropReset_ObjectMethod();
        InvalObject(object, 4);
    }
    SetDirty(true);
    RedrawContent(false);
    return true;
}

// ---- Methods from the menus

void LayoutEditor_JSONForm::EditScript(::LayoutObject* inObject)
{
    auto* object = dynamic_cast<VJsonLayoutObject*>(inObject);
    // The cast gives null both for a null argument and for an object of another class. Null is
    // passed on, meaning the selection, while a foreign object is ignored.
    if (object != nullptr || inObject == nullptr)
        EditScript(object);
}

void LayoutEditor_JSONForm::EditScript(VJsonLayoutObject* inObject)
{
    if (fDocument == nullptr)
        return;
    if (inObject != nullptr && inObject->IsScriptable()) {
        VString path;
        (void)inObject->GetObjectMethod(path);
        // An object without a method, or one outside the selection, is handled alone. A selected
        // object that has a method falls through, so that the methods of the whole selection open
        // together.
        if (path.IsEmpty() || !inObject->IsSelected()) {
            if (IsLocked())
                VSound::Beep();
            else
                (void)EditObjectMethod(inObject, true);
            return;
        }
    }
    VJsonLayoutObject* withoutMethod = nullptr;
    bool hadMethod = false;
    VJsonLayoutObjectIterator it(fDocument->GetFirstObject(), true, true, true);
    for (::LayoutObject* o = it.GetCurrent(); o != nullptr; o = it.Advance()) {
        auto* json = dynamic_cast<VJsonLayoutObject*>(o);
        if (json == nullptr || !json->IsScriptable())
            continue;
        VString path;
        (void)json->GetObjectMethod(path);
        if (!path.IsEmpty()) {
            // The true passed below has no effect, since the path is known not to be empty.
            hadMethod = true;
            (void)EditObjectMethod(json, true);
        } else if (withoutMethod == nullptr) {
            // Remembers the first candidate only, so that a selection of several objects without
            // methods gets one new method instead of one each.
            withoutMethod = json;
        }
    }
    // A new method is made only if none of the objects had one. With two that have methods and one
    // that does not, two editors are requested and nothing is created.
    if (hadMethod || withoutMethod == nullptr)
        return;
    if (IsLocked())
        VSound::Beep();
    else
        (void)EditObjectMethod(withoutMethod, true);
}

void LayoutEditor_JSONForm::ClearScripts(bool inAsk)
{
    if (fDocument == nullptr || fDocument->IsLocked())
        return;
    // With inAsk false the scripts are cleared without confirmation, so the caller must have
    // settled that beforehand.
    if (inAsk && !daccord(nullptr, MethodQuestionText(fDocument->GetDatabase(), "DelMethodObject"), VString()))
        return;
    // The form is marked changed and redrawn only when the document reports that something was
    // cleared.
    if (fDocument->ClearObjectScripts()) {
        SetDirty(true);
        RedrawContent(false);
    }
}

}   // namespace ovak
