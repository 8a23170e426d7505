// The error list of a compilation: the pending queue, duplicate keys, the
// tree of method groups, the display filters and the JSON form.
// Groups are found through a map from the method identifier to the group's
// place in the tree, so processing does not walk the tree per error.
#include "compiler/ACompilerErrorList.h"

#include "language/tokens/V8ZTokens.h"
#include "methods/V8ZRepository.h"
#include "methods/V8ZRepository_resource.h"
#include "methods/VFileMethodRepository.h"
#include "opening/windows/V8ZDesignWindows.h"
#include "platform/core/VDefended.h"
#include "platform/core/VJSONValue.h"
#include "values/VTree.h"

using namespace ovak;

namespace {

// Item styles: 0 plain (an error), 1 bold (a group holding an error),
// 2 italic (a warning, or a group of warnings only).
constexpr int32_t kStylePlain = 0;
constexpr int32_t kStyleBold = 1;
constexpr int32_t kStyleItalic = 2;

// The static_cast relies on this code storing only ACompilerError objects in the tree: _AddGroup
// puts one in a group and ProcessErrors one in each child item. An item whose fObject was cleared
// gives null.
ACompilerError* errlist_ItemError(const VTreeItem& inItem) { return static_cast<ACompilerError*>(inItem.GetObject()); }

VTree* errlist_Children(const VTreeItem& inGroup) { return inGroup.GetChildren(); }

// The method file repository of a project database, or null.
VFileMethodRepository* errlist_FileRepository(V8ZDatabase* inDatabase)
{
    if (inDatabase == nullptr)
        return nullptr;
    // Only a file repository passes the cast; with another repository kind the result is null, and
    // the callers then leave out what depends on files.
    auto* repository = dynamic_cast<V8ZRepository_file*>(inDatabase->GetRepository());
    return repository != nullptr ? repository->GetMethodFileRepository() : nullptr;
}

}   // namespace

// Tries the file repository first, then the resource one. A null database leaves the repository
// null, both casts then fail and the result is null. In that case outError is not written, so
// callers set it beforehand and test the pointer. A non-null result must be released by the
// caller.
V8ZTokens* compiler_RetainMethodTokens(V8ZDatabase* inDatabase, int32_t inID, int16_t* outError)
{
    VDBMethodRepository* repository = inDatabase != nullptr ? inDatabase->GetRepository() : nullptr;
    if (auto* files = dynamic_cast<V8ZRepository_file*>(repository))
        return files->RetainTokensByID(inID, outError);
    if (auto* resources = dynamic_cast<V8ZRepository_resource*>(repository))
        return resources->RetainTokensByID(inID, outError);
    return nullptr;
}

// ACompilerError --------------------------------------------------------

VString ACompilerError::GetStatement() const
{
    VString statement;
    // Without a method, a positive line or a non-zero identifier there is no text to look up, so
    // the empty string is returned before any tokens are retained.
    if (fMethod == nullptr || fLine <= 0 || GetMethodID() == 0)
        return statement;
    int16_t error = 0;
    V8ZTokens* tokens = compiler_RetainMethodTokens(fMethod->GetDatabase(), GetMethodID(), &error);
    if (tokens == nullptr)
        return statement;
    // From here to the Release below there must be no early return, or the retained tokens would
    // leak. A line past the last code line skips the block and gives an empty statement.
    if (fLine <= tokens->GetCount()) {
        // The method's text with the English names it is stored with, one
        // text line per carriage return; a code line
        // continued over several text lines ends on the one counted.
        VString text;
        tokens->GetText(nullptr, 4, text);
        const std::u16string all(reinterpret_cast<const char16_t*>(text.GetCPointer()), size_t(text.GetLength()));
        const int wanted = tokens->CodeLineToTextLine(fLine);
        // Moves start to just after the carriage return that ends each earlier line. For wanted =
        // 3 the loop skips two returns and start is the first character of the third line. If the
        // text has too few lines, start becomes npos and the statement stays empty.
        size_t start = 0;
        for (int line = 1; line < wanted && start != std::u16string::npos; ++line) {
            start = all.find(u'\r', start);
            if (start != std::u16string::npos)
                ++start;
        }
        if (start != std::u16string::npos) {
            size_t end = all.find(u'\r', start);
            std::u16string line = all.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
            const size_t first = line.find_first_not_of(u" \t");
            const size_t last = line.find_last_not_of(u" \t");
            // A line of blanks only gives npos for first, and substr would throw on that position,
            // so this case is turned into an empty string.
            line = first == std::u16string::npos ? std::u16string() : line.substr(first, last - first + 1);
            constexpr size_t kMostShown = 200;
            // The limit counts UTF-16 units and the ellipsis is added after the cut: a line of 250
            // units is shown as 200 units plus the ellipsis, while one of exactly 200 is left
            // whole.
            if (line.size() > kMostShown) {
                line.resize(kMostShown);
                line += u'…';
            }
            statement.FromUniString(reinterpret_cast<const UniChar*>(line.data()), VIndex(line.size()));
        }
    }
    tokens->Release();
    return statement;
}

std::string ACompilerError::Describe() const
{
    std::string sentence;
    if (!fName.IsEmpty())
        sentence = (GetMethodID() != 0 ? "method \"" : "\"") + fName.ToStdString() + "\"";
    if (fLine > 0) {
        sentence += (sentence.empty() ? "line " : ", line ") + std::to_string(fLine);
        const VString statement = GetStatement();
        if (!statement.IsEmpty())
            sentence += ", statement \"" + statement.ToStdString() + "\"";
    }
    if (!sentence.empty())
        sentence += ": ";
    sentence += fMessage.ToStdString();
    if (!fIsError)
        sentence += " (warning)";
    return sentence;
}

// Compares the same four fields GetKey is built from; the name is left out of both. A field added
// to one has to be added to the other, since AddError and the counts go by key while the tree's
// duplicate check goes by IsSame.
bool ACompilerError::IsSame(const ACompilerError& inOther) const
{
    return GetMethodID() == inOther.GetMethodID() && fLine == inOther.fLine && fIsError == inOther.fIsError &&
           fMessage.EqualToStringRaw(inOther.fMessage);
}

const std::u16string& ACompilerError::GetKey() const
{
    // An empty fKey means not built yet. A built key holds at least the separators, so it can't be
    // mistaken for that state.
    if (!fKey.empty())
        return fKey;
    std::u16string& key = fKey;
    key.assign(reinterpret_cast<const char16_t*>(fMessage.GetCPointer()), size_t(fMessage.GetLength()));
    auto appendNumber = [&key](int64_t inValue) {
        const std::string digits = std::to_string(inValue);
        key.append(digits.begin(), digits.end());
    };
    appendNumber(GetMethodID());
    key.push_back(u';');
    appendNumber(fLine);
    key.push_back(u';');
    key.push_back(fIsError ? u'E' : u'W');
    return fKey;
}

namespace {

// "path" and "lineInText" of an error in a method kept as a file.
void errlist_AddFileKeys(VCodeDescriptor* inMethod, int32_t inID, int32_t inLine, VJSONObject& ioObject)
{
    VFileMethodRepository* files = errlist_FileRepository(inMethod->GetDatabase());
    if (files == nullptr)
        return;
    VRefPtr<VFile> file = AdoptRef(files->RetainMethodFile(inID));
    if (file == nullptr || !file->Exists())
        return;
    (void)ioObject.SetPropertyAsString(VString("path"), file->GetPath().GetPath());
    // The path is already set at this point: an error without a line still tells which file it
    // belongs to, only "lineInText" is left out.
    if (inLine <= 0)
        return;
    int16_t error = 0;
    // The line comes from the tokens' text alone. No line is added here for an attributes line at
    // the top of the file, as OpenMethod does.
    V8ZTokens* tokens = files->RetainTokens(inID, &error);
    if (tokens == nullptr)
        return;
    (void)ioObject.SetPropertyAsNumber(VString("lineInText"), tokens->CodeLineToTextLine(inLine));
    tokens->Release();
}

}   // namespace

bool ACompilerError::OpenMethod() const
{
    // Stricter than the other methods, which test for 0: negative identifiers are refused here
    // too.
    if (fMethod == nullptr || fMethod->GetMethodID() <= 0)
        return false;
    VFileMethodRepository* files = errlist_FileRepository(fMethod->GetDatabase());
    VRefPtr<VFile> file = AdoptRef(files != nullptr ? files->RetainMethodFile(fMethod->GetMethodID()) : nullptr);
    if (file == nullptr || !file->Exists())
        return false;
    // The error's code line as a line of the file: the statement's line of
    // the text, under the attributes line a project method's file has.
    int32_t line = 0;
    if (fLine > 0) {
        int16_t error = 0;
        V8ZTokens* tokens = files->RetainTokens(fMethod->GetMethodID(), &error);
        line = tokens != nullptr ? tokens->CodeLineToTextLine(fLine) : fLine;
        if (tokens != nullptr)
            tokens->Release();
        VString text;
        if (file->GetContentAsString(text, VTC_UTF_8) == VE_OK && text.BeginsWith(VString("//%attributes"), true))
            ++line;
    }
    return RequestMethodEditor(fMethod->GetDatabase(), file->GetPath(), line);
}

VJSONObject* ACompilerError::CreateJSONObject() const
{
    static const VString kName("name"), kMessage("message"), kID("id"), kLine("line"), kIsError("isError");
    auto* object = new VJSONObject;
    (void)object->SetPropertyAsString(kName, fName);
    (void)object->SetPropertyAsString(kMessage, fMessage);
    const int32_t id = GetMethodID();
    (void)object->SetPropertyAsNumber(kID, id);
    (void)object->SetPropertyAsNumber(kLine, fLine);
    (void)object->SetPropertyAsBool(kIsError, fIsError);
    // Errors tied to no method end here with the five basic keys. For the others the file keys and
    // the statement are independent: a method in a resource repository gets no path but can still
    // have a statement.
    if (id == 0 || fMethod == nullptr)
        return object;
    errlist_AddFileKeys(fMethod, id, fLine, *object);
    const VString statement = GetStatement();
    if (!statement.IsEmpty())
        (void)object->SetPropertyAsString(VString("statement"), statement);
    return object;
}

// ACompilerErrorList ----------------------------------------------------

ACompilerErrorList::ACompilerErrorList() : fTree(new VTree) {}

ACompilerErrorList::~ACompilerErrorList()
{
    // Must come before the tree's release: the errors in the tree are reached through its items
    // and are released there by hand.
    DisposeErrors();
    fTree->Release();
}

void ACompilerErrorList::AddError(ACompilerError* inError)
{
    if (inError == nullptr)
        return;
    // The key is a reference into inError, so it must not be used after the Release below. Only
    // the queue is searched here; a repeat of an error already in the tree is accepted and dropped
    // later by ProcessErrors.
    const std::u16string& key = inError->GetKey();
    if (fPendingKeys.count(key) != 0) {
        inError->Release(nullptr);
        return;
    }
    fPendingKeys.insert(key);
    fPending.push_back(inError);
    ++fStamp;
    // The first error accepted while there is no current one becomes current. The pointer holds no
    // reference, so code that releases an error has to take care of it.
    if (fCurrentError == nullptr)
        fCurrentError = inError;
}

// Releases the one reference held for each error, whether by the queue or by a child item. A
// group's object is not released, as it only borrows the error of one of its children. The show
// flags stay as set, and fNextItemRef runs on, so a reference kept from before the reset matches
// no new item.
void ACompilerErrorList::DisposeErrors()
{
    for (ACompilerError* error : fPending)
        error->Release(nullptr);
    fPending.clear();
    fPendingKeys.clear();
    fKeys.clear();
    for (VTreeItem& group : fTree->GetItems()) {
        VTree* children = errlist_Children(group);
        if (children == nullptr)
            continue;
        for (VTreeItem& item : children->GetItems()) {
            if (ACompilerError* error = errlist_ItemError(item))
                error->Release(nullptr);
            item.fObject = nullptr;
        }
    }
    fTree->MakeEmpty();
    fGroups.clear();
    fErrorCount = 0;
    fWarningCount = 0;
    fCurrentError = nullptr;
    ++fStamp;
}

// The result is a position in the tree, with -1 for no group; this is unrelated to an error whose
// method identifier is -1.
int32_t ACompilerErrorList::_FindGroup(int32_t inMethodID) const
{
    auto it = fGroups.find(inMethodID);
    return it != fGroups.end() ? int32_t(it->second) : -1;
}

// inFirst gives the group its name and object, but no reference is taken for the group;
// ProcessErrors puts the same error in as the first child. The caller must have checked that the
// identifier has no group yet, or fGroups would lose the older one.
size_t ACompilerErrorList::_AddGroup(ACompilerError* inFirst)
{
    const int32_t id = inFirst->GetMethodID();
    VTreeItem* group = fTree->NewChild(inFirst->GetName(), id, inFirst);
    VTreeCustomData::SetCustomDataX(group, id);
    group->SetCollapsedByDefault(false);
    auto* children = new VTree;
    (void)group->SetChildren(children);
    // Gives up the reference from new; the group now keeps the child tree alive.
    children->Release();
    const size_t place = fTree->GetChildCount() - 1;
    fGroups[id] = place;
    return place;
}

// Needed after groups are erased, because later ones move up: with groups at 0, 1 and 2, erasing 1
// leaves the last at 1 while the map still says 2.
void ACompilerErrorList::_RebuildGroupIndex()
{
    fGroups.clear();
    const VTreeItems& groups = static_cast<const VTree*>(fTree)->GetItems();
    for (size_t i = 0; i < groups.size(); ++i)
        fGroups[groups[i].GetIdentifier()] = i;
}

// Works the style out afresh from the children's own styles. It is needed after removals, when a
// bold group may be left with warnings only; ProcessErrors only adds and sets the style directly.
void ACompilerErrorList::_UpdateGroupStyle(size_t inGroup)
{
    VTreeItem* group = fTree->GetChildAt(inGroup);
    if (OVAK_NEVER(group == nullptr))
        return;
    int32_t style = kStyleItalic;
    if (const VTree* children = errlist_Children(*group)) {
        for (const VTreeItem& item : children->GetItems()) {
            if (item.GetFontStyle() == kStylePlain) {
                style = kStyleBold;
                break;
            }
        }
    }
    group->SetFontStyle(style);
}

// Sorts the queue in one pass: hidden errors are counted and stay queued, shown ones are counted
// and pass to the tree with their reference, and repeats are released. fKeys remembers what was
// counted, so an error hidden and shown again is not counted twice. The returned stamp lets a
// caller see whether anything changed.
int32_t ACompilerErrorList::ProcessErrors()
{
    if (fPending.empty())
        return fStamp;
    bool changed = false;
    std::vector<ACompilerError*> stillPending;
    fKeys.reserve(fKeys.size() + fPending.size());
    for (ACompilerError* error : fPending) {
        if (_IsHidden(*error)) {
            // A copy of the key goes into fKeys, since this error stays queued and its key is
            // needed again for fPendingKeys below.
            if (fKeys.insert(error->GetKey()).second)
                ++(error->IsError() ? fErrorCount : fWarningCount);
            stillPending.push_back(error);
            continue;
        }
        if (fKeys.insert(error->TakeKey()).second)
            ++(error->IsError() ? fErrorCount : fWarningCount);
        const int32_t id = error->GetMethodID();
        int32_t place = _FindGroup(id);
        if (place < 0)
            place = int32_t(_AddGroup(error));
        VTreeItem* group = fTree->GetChildAt(size_t(place));
        VTree* children = errlist_Children(*group);
        bool duplicate = false;
        // A key found in fKeys would not prove a duplicate, because hidden errors are recorded
        // there without being in the tree. So the group's items themselves are compared.
        for (const VTreeItem& item : static_cast<const VTree*>(children)->GetItems()) {
            const ACompilerError* other = errlist_ItemError(item);
            if (other != nullptr && other->IsSame(*error)) {
                duplicate = true;
                break;
            }
        }
        if (duplicate) {
            // The Release may destroy the error, so the unowned current pointer must be cleared
            // first.
            if (fCurrentError == error)
                fCurrentError = nullptr;
            error->Release(nullptr);
        } else {
            // The item reads as line and message, such as "12: Bad"; an error without a line shows
            // "0: Bad".
            VString text;
            text.AppendLong(error->GetLine()).AppendUniChar(':').AppendUniChar(' ').AppendString(error->GetMessage());
            // The item's identifier is the method's; the group alone carries
            // it as custom value too (the window's list reads it there).
            VTreeItem* item = children->NewChild(text, id, error);
            // Its own reference: the selection of the window's list and the
            // current error find it by that.
            item->SetTreeItemRef(++fNextItemRef);
            item->SetFontStyle(error->IsError() ? kStylePlain : kStyleItalic);
            // The group is bold once it holds an error: adding to it can
            // only make it so.
            if (error->IsError())
                group->SetFontStyle(kStyleBold);
            else if (children->GetChildCount() == 1)
                group->SetFontStyle(kStyleItalic);
        }
        // Also set when the error was only dropped as a duplicate, so the stamp rises then as
        // well.
        changed = true;
    }
    // After the swap stillPending holds the old queue, whose pointers now belong to the tree or
    // were released. It must not be read any more.
    fPending.swap(stillPending);
    // The queue now holds the hidden errors only: their keys are rebuilt
    // rather than removed one by one.
    fPendingKeys.clear();
    for (const ACompilerError* error : fPending)
        fPendingKeys.insert(error->GetKey());
    if (changed)
        ++fStamp;
    return fStamp;
}

// Takes warnings (true) or errors (false) out of the tree and back into the queue. The counts and
// fKeys are left alone, so the totals include hidden entries.
void ACompilerErrorList::_FilterErrors(bool inWarnings)
{
    bool moved = false;
    VTreeItems& groups = fTree->GetItems();
    for (size_t g = 0; g < groups.size();) {
        VTree* children = errlist_Children(groups[g]);
        if (children != nullptr) {
            VTreeItems& items = children->GetItems();
            for (size_t i = 0; i < items.size();) {
                ACompilerError* error = errlist_ItemError(items[i]);
                // Keeps the other kind. With inWarnings true, the items error, warning, error lose
                // the middle one: i stays at 1 after the erase and next meets the last error,
                // which has moved there.
                if (error == nullptr || error->IsError() == inWarnings) {
                    ++i;
                    continue;
                }
                // The reference passes from the item to the queue, so there is no Retain or
                // Release. The queue may already hold an equal error added since the last
                // processing, which is why fPendingKeys is a multiset. When shown again, the error
                // goes to the end of its group with a new item reference.
                fPending.push_back(error);
                fPendingKeys.insert(error->GetKey());
                items[i].fObject = nullptr;
                items.erase(items.begin() + std::ptrdiff_t(i));
                moved = true;
            }
            if (!items.empty()) {
                // The group may still point to an error that has just left it, so it is tied to
                // its first remaining child.
                groups[g].fObject = errlist_ItemError(items.front());
                _UpdateGroupStyle(g);
                ++g;
                continue;
            }
        }
        groups.erase(groups.begin() + std::ptrdiff_t(g));
    }
    if (moved) {
        _RebuildGroupIndex();
        ++fStamp;
    }
}

void ACompilerErrorList::SetShowWarnings(bool inShow)
{
    // The flag has to be set first, as ProcessErrors reads it through _IsHidden to decide which
    // queued errors may enter the tree.
    fShowWarnings = inShow;
    if (inShow)
        (void)ProcessErrors();
    else
        _FilterErrors(true);
}

void ACompilerErrorList::SetShowErrors(bool inShow)
{
    // Hiding only moves errors that are in the tree; those still queued stay there and are counted
    // at the next ProcessErrors.
    fShowErrors = inShow;
    if (inShow)
        (void)ProcessErrors();
    else
        _FilterErrors(false);
}

ACompilerError* ACompilerErrorList::_FirstError(size_t inGroup) const
{
    const VTreeItem* group = static_cast<const VTree*>(fTree)->GetChildAt(inGroup);
    const VTree* children = group != nullptr ? errlist_Children(*group) : nullptr;
    if (children == nullptr || children->GetChildCount() == 0)
        return nullptr;
    return errlist_ItemError(children->GetItems().front());
}

ACompilerError* ACompilerErrorList::_LastError(size_t inGroup) const
{
    const VTreeItem* group = static_cast<const VTree*>(fTree)->GetChildAt(inGroup);
    const VTree* children = group != nullptr ? errlist_Children(*group) : nullptr;
    if (children == nullptr || children->GetChildCount() == 0)
        return nullptr;
    return errlist_ItemError(children->GetItems().back());
}

void ACompilerErrorList::SetCurrentError(ACompilerError* inError, bool inSelect)
{
    // Null is ignored and does not clear the current error.
    if (inError == nullptr)
        return;
    fCurrentError = inError;
    if (!inSelect)
        return;
    // Selecting marks the item in the tree's pending selection, which the
    // compiler window's list applies when it shows the tree.
    const int32_t place = _FindGroup(inError->GetMethodID());
    if (place < 0)
        return;
    const VTree* children = errlist_Children(*fTree->GetChildAt(size_t(place)));
    if (children == nullptr)
        return;
    // An error still in the queue has no item here even if its method has a group; the loop then
    // ends with the former pending selection untouched.
    for (size_t i = 0; i < children->GetChildCount(); ++i) {
        if (errlist_ItemError(children->GetItems()[i]) != inError)
            continue;
        fTree->ResetPendingSelection();
        fTree->GetPendingSelectionByRef().push_back(children->GetItems()[i].GetTreeItemRef());
        return;
    }
}

// Processes the queue first so that new errors are included. Only the tree is read, so errors of a
// hidden kind are left out.
void ACompilerErrorList::GetJSONErrors(VJSONArray* ioErrors)
{
    if (ioErrors == nullptr)
        return;
    (void)ProcessErrors();
    for (const VTreeItem& group : static_cast<const VTree*>(fTree)->GetItems()) {
        const VTree* children = errlist_Children(group);
        if (children == nullptr)
            continue;
        for (const VTreeItem& item : children->GetItems()) {
            const ACompilerError* error = errlist_ItemError(item);
            if (error == nullptr)
                continue;
            // CreateJSONObject returns a reference for the caller; AdoptRef takes it over without
            // adding one, and it is dropped at the end of each round.
            VRefPtr<VJSONObject> object = AdoptRef(error->CreateJSONObject());
            (void)ioErrors->Push(VJSONValue(object.Get()));
        }
    }
}

void ACompilerErrorList::GetCompilerErrors(const VCodeDescriptor* inMethod, std::vector<VString>& outMessages,
                                           std::vector<int32_t>& outLines, std::vector<bool>& outIsError)
{
    (void)ProcessErrors();
    // A null descriptor asks for the group with identifier 0, where errors without a method are
    // kept.
    const int32_t place = _FindGroup(inMethod != nullptr ? inMethod->GetMethodID() : 0);
    if (place < 0)
        return;
    const VTree* children = errlist_Children(*fTree->GetChildAt(size_t(place)));
    if (children == nullptr)
        return;
    for (const VTreeItem& item : children->GetItems()) {
        const ACompilerError* error = errlist_ItemError(item);
        if (error == nullptr)
            continue;
        // The three arrays are filled in step, so one index describes one error. They are not
        // cleared first; this holds only if the caller passes them in with equal lengths.
        outMessages.push_back(error->GetMessage());
        outLines.push_back(error->GetLine());
        outIsError.push_back(error->IsError());
    }
}

ACompilerError* ACompilerErrorList::GetNextMethodError(const VCodeDescriptor* inMethod)
{
    (void)ProcessErrors();
    const int32_t place = _FindGroup(inMethod != nullptr ? inMethod->GetMethodID() : 0);
    if (place < 0)
        return nullptr;
    // Groups with the identifier -1 are passed over when walking between methods.
    auto openable = [this](size_t inGroup) -> ACompilerError* {
        ACompilerError* error = _FirstError(inGroup);
        return error != nullptr && error->GetMethodID() != -1 ? error : nullptr;
    };
    const size_t count = fTree->GetChildCount();
    for (size_t g = size_t(place) + 1; g < count; ++g)
        if (ACompilerError* error = openable(g))
            return error;
    // Past the last group the walk wraps round to the first groups.
    for (size_t g = 0; g < 2 && g < count; ++g)
        if (ACompilerError* error = openable(g))
            return error;
    return nullptr;
}

ACompilerError* ACompilerErrorList::GetPreviousMethodError(const VCodeDescriptor* inMethod)
{
    (void)ProcessErrors();
    const int32_t place = _FindGroup(inMethod != nullptr ? inMethod->GetMethodID() : 0);
    if (place < 0)
        return nullptr;
    // The test comes before the decrement, so the unsigned counter stops at the first group: from
    // place 2 the body sees 1, then 0, and from place 0 it does not run.
    for (size_t g = size_t(place); g-- > 0;) {
        ACompilerError* error = _LastError(g);
        if (error != nullptr && error->GetMethodID() != -1)
            return error;
    }
    const size_t count = fTree->GetChildCount();
    ACompilerError* last = count > 0 ? _LastError(count - 1) : nullptr;
    return last != nullptr && last->GetMethodID() != -1 ? last : nullptr;
}

ACompilerError* ACompilerErrorList::FindErrorByItemRef(int32_t inItemRef) const
{
    // ProcessErrors raises fNextItemRef before using it, so the first error item gets 1 and 0 is
    // free to mean no item.
    if (inItemRef == 0)
        return nullptr;
    for (const VTreeItem& group : static_cast<const VTree*>(fTree)->GetItems())
        if (const VTree* children = errlist_Children(group))
            for (const VTreeItem& item : children->GetItems())
                if (item.GetTreeItemRef() == inItemRef)
                    return errlist_ItemError(item);
    return nullptr;
}

std::vector<ACompilerError*> ACompilerErrorList::GetAllErrors() const
{
    // The pointers come without added references. They must not be kept across DisposeErrors, or
    // across ProcessErrors, which may release a queued duplicate.
    std::vector<ACompilerError*> all = fPending;
    for (const VTreeItem& group : static_cast<const VTree*>(fTree)->GetItems()) {
        if (const VTree* children = errlist_Children(group))
            for (const VTreeItem& item : children->GetItems())
                if (ACompilerError* error = errlist_ItemError(item))
                    all.push_back(error);
    }
    return all;
}

int32_t ACompilerErrorList::GetPendingErrorCount() const
{
    // Includes errors that are queued because their kind is hidden, which ProcessErrors may
    // already have added to fErrorCount.
    int32_t count = 0;
    for (const ACompilerError* error : fPending)
        count += error->IsError() ? 1 : 0;
    return count;
}
