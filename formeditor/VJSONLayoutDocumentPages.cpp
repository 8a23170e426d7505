// The pages of a form document and its objects' order on them: page
// changes, insertion and deletion with their undo steps, z-order moves and
// the rectangles kept to move objects back.
#include <algorithm>
#include <memory>
#include <vector>

#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONLayoutPageList.h"
#include "formeditor/VJSONUndo.h"
#include "formeditor/detail/VLayoutNamedSelection.h"
#include "formeditor/VJsonLayoutObject.h"
#include "formeditor/detail/VLayoutDocumentProps.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONValue.h"

namespace ovak {

namespace {

// The undo step names of page and order changes.
constexpr VUndoLayout::UndoSTRID kPagesUndoGoToPage = 33;
constexpr VUndoLayout::UndoSTRID kPagesUndoInsertPage = 34;
constexpr VUndoLayout::UndoSTRID kPagesUndoDeletePage = 19;
constexpr VUndoLayout::UndoSTRID kPagesUndoZOrder = 35;
constexpr ::LayoutObject::ObjectProperty kPagesFormSizing = 150;
constexpr ::LayoutObject::ObjectProperty kPagesObjectMethod = 245;

// A list box header keeps its place in the list box: only its width is
// recorded.
Rect PagesRecordedBounds(const ::LayoutObject* inObject)
{
    // A header 80 wide is recorded as 0, 0, 0, 80. RestorePos hands that rectangle to SetBounds
    // unchanged, so SetBounds must take it as a width alone for such an object.
    if (inObject->GetSubObjectKind() == 2)
        return Rect{0, 0, 0, inObject->GetWidth()};
    return inObject->GetBounds();
}

// The method file of a deleted object goes too: the standard one always,
// another one of "ObjectMethods/" when the user says so. The record keeps
// its path and text to write it again.
void PagesDeleteMethodFile(VJSONLayoutDocument& ioDocument, VJsonLayoutObject* inObject,
                           UserActionRequestCtx& ioContext, VString& outPath, VString& outText)
{
    // outPath and outText are filled only when a file was really deleted; in all other cases they
    // stay as the caller passed them, which is empty. The caller passes one context through a
    // whole command, so the answers for all its objects go through it.
    VLayoutMethodInfo info;
    const int kind = ioDocument.GetObjectMethodInfo(&info, inObject);
    const bool exists = (info.fBits & VLayoutMethodInfo::kFileExists) != 0;
    bool deleteFile = kind == 1 && exists;
    if (kind == 2 && exists && (info.fBits & VLayoutMethodInfo::kInObjectMethods) != 0) {
        ioDocument.RequestUserAction_DeleteOrKeep(inObject->GetName(), info.fText, ioContext);
        deleteFile = ioContext.fAnswer == 1;
    }
    VFilePath file;
    if (!deleteFile || !ioDocument.ResolveFormPath(info.fText, file))
        return;
    VRefPtr<VFile> methodFile(new VFile(file), false);
    VString text;
    // The text is read before the deletion, and a file that cannot be read is kept, since the undo
    // could not write it again.
    if (methodFile->GetContentAsString(text, VTC_UTF_8) != VE_OK)
        return;
    if (inObject->DeleteObjectMethod(true) != VE_OK)
        return;
    // Set only after the deletion succeeded, so the undo record never holds a file that is still
    // there.
    outPath = info.fText;
    outText = text;
}

}   // namespace

::LayoutObject* VJSONLayoutDocument::GetLastOfPage(int inPage) const
{
    // Here and in the methods below, -1 stands for the current page. Page 0 exists beside the
    // numbered pages, so the count itself is a valid index: with three pages, 0 to 3 are accepted.
    if (inPage == -1)
        inPage = fCurrentPage;
    if (!fPages || inPage < 0 || inPage > fPages->GetCount())
        return nullptr;
    return fPages->GetLast(inPage);
}

// Only stores the number: a negative one is ignored, but there is no upper check and no object is
// told. Callers bring the page into range first and call DetachLayoutObject and AttachLayoutObject
// around it where needed.
void VJSONLayoutDocument::SetCurrentPage(int inPage)
{
    if (inPage >= 0)
        fCurrentPage = inPage;
}

// The result points into the page list and is null for a page out of range or a document without
// pages, so it must be tested before use.
VJSONLayoutEntryOrder* VJSONLayoutDocument::GetEntryOrder(int inPage)
{
    if (inPage == -1)
        inPage = fCurrentPage;
    if (!fPages || inPage < 0 || inPage > fPages->GetCount())
        return nullptr;
    return &fPages->GetEntryOrder(inPage);
}

// Null for a page out of range or without a page list; Group and UnGroup take that as a refusal.
// The manager belongs to the page list.
VLayoutNamedSelectionMgr* VJSONLayoutDocument::GetNamedSelections(int inPage)
{
    if (inPage == -1)
        inPage = fCurrentPage;
    if (!fPages || inPage < 0 || inPage > fPages->GetCount())
        return nullptr;
    return &fPages->GetNamedSelections(inPage);
}

// Brings the request into range instead of refusing it: with three pages, 9 leads to page 3 and a
// negative number to page 1. So -1 does not mean the current page here, unlike in most of the
// methods around it.
void VJSONLayoutDocument::GotoPage(int inPage, bool inWithUndo)
{
    inPage = std::min(inPage, GetPageCount());
    if (inPage < 0)
        inPage = 1;
    if (inPage == fCurrentPage)
        return;
    // The record is given the page being left, so it must be made before SetCurrentPage.
    if (inWithUndo) {
        fUndo.StartCmd(kPagesUndoGoToPage);
        fUndo.AddCmd(new VJSONUndo_ChangePageCmd(this, fCurrentPage));
    }
    // Page 0 shown beneath every page stays open.
    if (fCurrentPage != 0 || !fShowPage0)
        DetachLayoutObject(-1);
    // DetachLayoutObject and AttachLayoutObject are called with -1 and read the current page, so
    // one must run before this line and the other after it. Swapped, the wrong page's objects
    // would be told.
    SetCurrentPage(inPage);
    if (fCurrentPage != 0 || !fShowPage0)
        AttachLayoutObject(-1);
}

namespace {

// Tells the objects reached from inFirst that their page was opened or closed. An empty page
// passes a null first object, and the loop is left to end on the iterator's null.
void pg_NotifyPage(::LayoutObject* inFirst, int inPage, bool inOpened)
{
    VJsonLayoutObjectIterator it(inFirst, false, true, false);
    for (::LayoutObject* object = it.GetCurrent(); object != nullptr; object = it.Advance()) {
        if (inOpened)
            object->DoPageOpened(short(inPage));
        else
            object->DoPageClosed(short(inPage));
    }
}

}   // namespace

// Tells a page's objects that it is open, without making it the current page; that is up to the
// caller. A page out of range is passed over.
void VJSONLayoutDocument::AttachLayoutObject(int inPage)
{
    if (inPage == -1)
        inPage = fCurrentPage;
    if (!fPages || inPage < 0 || inPage > GetPageCount())
        return;
    pg_NotifyPage(fPages->GetFirst(inPage), inPage, true);
}

void VJSONLayoutDocument::DetachLayoutObject(int inPage)
{
    if (inPage == -1)
        inPage = fCurrentPage;
    if (!fPages || inPage < 0 || inPage > GetPageCount())
        return;
    pg_NotifyPage(fPages->GetFirst(inPage), inPage, false);
}

// The base form's objects are told first, then those of each page from 0 up, whether or not the
// page is the one shown. Without a page list the loop does not run.
void VJSONLayoutDocument::DetachAllLayoutObject()
{
    if (fBaseForm)
        fBaseForm->DetachAllLayoutObject();
    for (int page = 0; fPages && page <= GetPageCount(); ++page)
        pg_NotifyPage(fPages->GetFirst(page), page, false);
}

// Moves by inDelta pages; 1000 asks for a new page after the last. On page 2 of three, 1 leads to
// page 3, 2 asks whether to create page 4, and 1000 creates it without asking. Creation and page
// change form one undo step.
void VJSONLayoutDocument::ChangePage(int inDelta)
{
    const int highest = GetPageCount();
    int target = inDelta == 1000 ? highest + 1 : fCurrentPage + inDelta;
    bool created = false;
    if (target > highest) {
        // A page after the last is made only for a document that may
        // change, and when asked for one by one, with the user's consent.
        const auto confirmed = [this] {
            // fCreatePageAnswer, when set, decides in place of fQuestions. With neither of them,
            // the answer is no and no page is made.
            return fCreatePageAnswer ? fCreatePageAnswer() : fQuestions != nullptr && fQuestions->ConfirmNewPage();
        };
        if (IsLocked() || (inDelta != 1000 && !confirmed())) {
            // A refused creation ends as a move to the current page, which returns further down
            // without an undo step.
            target = fCurrentPage;
        } else {
            _Pages().Resize(target);
            // Records are undone from the last to the first, so the new page is taken away before
            // the document goes back to the page it was on.
            fUndo.StartCmd(kPagesUndoInsertPage);
            fUndo.AddCmd(new VJSONUndo_ChangePageCmd(this, fCurrentPage));
            fUndo.AddCmd(new VJSONUndo_InsertPageCmd(this, target));
            // The form's stored pages grow with the page list, so that a
            // later insertion or deletion finds its page there.
            VJSONValue stored;
            // The stored array has an entry for page 0 as well, so it needs one more than the page
            // number: four entries for page 3. It is edited in place and never set back. A failed
            // Push ends the loop, which would otherwise never finish.
            if (fForm && fForm->GetProperty(VString("pages"), stored) && stored.GetArray() != nullptr)
                while (stored.GetArray()->GetCount() < size_t(target) + 1)
                    if (!stored.GetArray()->Push(VJSONValue(JSON_null)))
                        break;
            TouchGeometryStamp();
            fDirty = true;
            created = true;
        }
    }
    // Reached by going back from page 0, or by a delta larger than the current page number. The
    // user is told and nothing changes.
    if (target < 0) {
        if (fQuestions != nullptr)
            fQuestions->RefusedChange();
        return;
    }
    if (target == fCurrentPage)
        return;
    if (fQuestions != nullptr)
        fQuestions->CloseEditInPlace();
    // A created page has already opened an undo step that holds the page change; a second step
    // here would split one action in two.
    if (!created) {
        fUndo.StartCmd(kPagesUndoGoToPage);
        fUndo.AddCmd(new VJSONUndo_ChangePageCmd(this, fCurrentPage));
    }
    // Page 0 shown beneath every page stays open.
    if (fCurrentPage != 0 || !fShowPage0)
        DetachLayoutObject(-1);
    // Must run before SetCurrentPage, since -1 has to mean the page being left, whose groups
    // should not stay selected.
    if (VLayoutNamedSelectionMgr* groups = GetNamedSelections(-1))
        groups->Deselect();
    SetCurrentPage(target);
    if (fCurrentPage != 0 || !fShowPage0)
        AttachLayoutObject(-1);
}

// A page past the last counts as the last, and a negative one as page 1.
int VJSONLayoutDocument::CountPageObjects(int inPage) const
{
    if (!fPages)
        return 0;
    inPage = std::min(inPage, fPages->GetCount());
    if (inPage < 0)
        inPage = 1;
    // Still needed after the clamping above: with no numbered pages, a negative request becomes 1,
    // which is past the count of 0.
    if (inPage > fPages->GetCount())
        return 0;
    int count = 0;
    VJsonLayoutObjectIterator it(fPages->GetFirst(inPage), false, true, false);
    for (::LayoutObject* object = it.GetCurrent(); object != nullptr; object = it.Advance())
        ++count;
    return count;
}

// Page 0 is counted along with the numbered pages, even when it is not the one shown.
int VJSONLayoutDocument::CountObjects() const
{
    int count = 0;
    for (int page = 0; page <= GetPageCount(); ++page)
        count += CountPageObjects(page);
    return count;
}

// Works on the current page: the groups select their members first, then each object in the page's
// own chain is selected. The parameter has no effect.
void VJSONLayoutDocument::SelectAll(bool)
{
    if (VLayoutNamedSelectionMgr* groups = GetNamedSelections(-1))
        for (const VLayoutNamedSelectionMgr::Group& group : groups->GetGroups())
            group->SelectObjects(true);
    for (::LayoutObject* object = GetFirstObject(); object != nullptr; object = object->GetNextObject())
        object->SelectObject();
}

// Clears both marks of each group on the current page, the one for the whole group and the one for
// a selection inside it, so that neither outlives the objects' own selection.
void VJSONLayoutDocument::DeselectAll()
{
    if (VLayoutNamedSelectionMgr* groups = GetNamedSelections(-1))
        for (const VLayoutNamedSelectionMgr::Group& group : groups->GetGroups()) {
            group->SetSelected(false);
            group->SetInnerSelected(false);
        }
    for (::LayoutObject* object = GetFirstObject(); object != nullptr; object = object->GetNextObject())
        if (object->IsSelected())
            object->DeselectObject();
}

// Inserts before page inPage, or after the last: with three pages, 1 to 4 are accepted. Page 0
// cannot be given. Returns 0, or -1 before anything is recorded or changed.
int VJSONLayoutDocument::InsertPage(int inPage, bool inWithUndo)
{
    VJSONLayoutPageList& pages = _Pages();
    if (inPage < 1 || inPage > pages.GetCount() + 1)
        return -1;
    if (inWithUndo) {
        fUndo.StartCmd(kPagesUndoInsertPage);
        // Holds the page shown before the insertion, so it must be made before fCurrentPage is
        // changed below. On undo it runs after the inserted page has gone.
        fUndo.AddCmd(new VJSONUndo_ChangePageCmd(this, fCurrentPage));
        fUndo.AddCmd(new VJSONUndo_InsertPageCmd(this, inPage));
    }
    pages.InsertPage(inPage);
    // The form's own page objects (with the keys the editor does not know)
    // stay with their pages.
    VJSONValue stored;
    // Entry 0 belongs to page 0, so the page number is the index. With four entries, inserting
    // page 4 appends. A shorter array that does not reach this page is left alone.
    if (fForm && fForm->GetProperty(VString("pages"), stored) && stored.GetArray() != nullptr &&
        size_t(inPage) <= stored.GetArray()->GetCount())
        (void)stored.GetArray()->InsertAt(size_t(inPage), VJSONValue(JSON_null));
    // The new page becomes the current one directly: no object is told here that a page was closed
    // or opened.
    fCurrentPage = inPage;
    TouchGeometryStamp();
    fDirty = true;
    return 0;
}

// Page 0 and pages out of range are ignored. With undo, the objects are taken off one by one, each
// with its own record; without it, the page list drops the page as it stands and no method file is
// touched.
void VJSONLayoutDocument::DeletePage(int inPage, bool inWithUndo)
{
    if (!fPages || inPage < 1 || inPage > fPages->GetCount())
        return;
    VJSONValue stored;
    VJSONArray* storedPages = nullptr;
    if (fForm && fForm->GetProperty(VString("pages"), stored))
        storedPages = stored.GetArray();
    if (inWithUndo) {
        // The three records below are given only the document and no page, so the page to delete
        // has to be the current one while they are made. The real page is put back once all
        // records are in the step.
        const int current = fCurrentPage;
        // The records keep the page's order, entry order and groups.
        fCurrentPage = inPage;
        fUndo.StartCmd(kPagesUndoDeletePage);
        fUndo.AddCmd(new VJSONUndo_ObjZOrder(this));
        fUndo.AddCmd(new VJSONUndo_EntryOrder(this));
        fUndo.AddCmd(new VJSONUndo_NamedSelectionManager(this));
        UserActionRequestCtx context;
        // Takes the first object again and again until the page is empty. This relies on
        // RemoveObject unlinking the object; one that stayed would be met forever.
        while (::LayoutObject* first = fPages->GetFirst(inPage)) {
            auto* object = static_cast<VJsonLayoutObject*>(first);
            (void)RemoveObject(object);
            VString path, text;
            PagesDeleteMethodFile(*this, object, context, path, text);
            auto* record = new VJSONUndo_DeleteWidgetCmd(this, object, inPage, path, text);
            // The objects it holds (its own chain, not into groups or
            // containers) lose their method files the same way.
            VJsonLayoutObjectIterator it(object->GetFirst(), false, false, false);
            for (::LayoutObject* child = it.GetCurrent(); child != nullptr; child = it.Advance()) {
                auto* held = dynamic_cast<VJsonLayoutObject*>(child);
                if (held == nullptr)
                    continue;
                // Both strings stay empty when no file was deleted, and the held object is still
                // added to the record with them.
                VString heldPath, heldText;
                PagesDeleteMethodFile(*this, held, context, heldPath, heldText);
                record->AddDeletedMethod(held, heldPath, heldText);
            }
            fUndo.AddCmd(record);
        }
        // Added last, so it is undone first: the page is there again before the records of its
        // objects put them back. GetStoredPage has to be read before the stored entry is removed
        // below.
        fUndo.AddCmd(new VJSONUndo_DeletePageCmd(this, inPage, GetStoredPage(inPage)));
        fCurrentPage = current;
    }
    fPages->DeletePage(inPage);
    // A stored array too short to have this page is left as it is; the index is the page number
    // because entry 0 is page 0.
    if (storedPages != nullptr && size_t(inPage) < storedPages->GetCount())
        (void)storedPages->RemoveAt(size_t(inPage), 1);
    // Keeps the same page shown when an earlier one goes: on page 3, deleting page 2 makes it page
    // 2. When the current page itself is deleted, the one before it becomes current.
    if (fCurrentPage >= inPage)
        --fCurrentPage;
    TouchGeometryStamp();
    fDirty = true;
}

// Deletes the selected objects of the current page as one step named by inID. Returns false, with
// nothing recorded, when there are no pages, the document may not be edited or nothing is
// selected.
bool VJSONLayoutDocument::DelObjects(VUndoLayout::UndoSTRID inID)
{
    if (!fPages || !fEditable)
        return false;
    // The objects are collected first because RemoveObject changes the links this walk follows.
    std::vector<VJsonLayoutObject*> doomed;
    for (::LayoutObject* object = GetFirstOfPage(fCurrentPage); object != nullptr; object = object->GetNextObject())
        if (object->IsSelected())
            if (auto* json = dynamic_cast<VJsonLayoutObject*>(object))
                doomed.push_back(json);
    if (doomed.empty())
        return false;
    // A deleted copy is never compared with again.
    fDupCopy = nullptr;
    // The order records first: they run last on undo, once the objects are
    // back at the end of the page.
    fUndo.StartCmd(inID);
    fUndo.AddCmd(new VJSONUndo_ObjZOrder(this));
    fUndo.AddCmd(new VJSONUndo_EntryOrder(this));
    // The groups as they were: undone after the objects are back, they
    // give each member its group again.
    const bool grouped = std::any_of(doomed.begin(), doomed.end(), [](const VJsonLayoutObject* inObject) {
        return inObject->GetNamedSelection() != nullptr;
    });
    if (grouped)
        fUndo.AddCmd(new VJSONUndo_NamedSelectionManager(this));
    // The form sized by a deleted object sizes itself again.
    const VString anchor = fProps->Get_FormSizeAnchor();
    if (!anchor.IsEmpty() && std::any_of(doomed.begin(), doomed.end(), [&](const VJsonLayoutObject* inObject) {
            return inObject->GetName().EqualToStringRaw(anchor);
        })) {
        // The record has to be made before the three defaults below, while the old anchor and
        // sizes are still in place.
        if (VJSONUndo_JSONProp* record = CreateUndoCommand(kPagesFormSizing))
            fUndo.AddCmd(record);
        VJSONFormPropsAccessor& accessor = fProps->GetAccessor();
        fProps->fFormSizeAnchor.Default(accessor);
        fProps->fWidth.Default(accessor);
        fProps->fHeight.Default(accessor);
    }
    UserActionRequestCtx context;
    for (VJsonLayoutObject* object : doomed) {
        // Read before RemoveObject, because an object leaving the page leaves its group too. The
        // member count tested below is therefore the one without this object: a group of two is
        // down to one and goes.
        VLayoutNamedSelection* group = object->GetNamedSelection();
        (void)RemoveObject(object);
        // A group never keeps a single member.
        if (group != nullptr && group->GetMembers().size() <= 1) {
            group->SetSelected(false);
            group->RemoveAll(false);
            if (VLayoutNamedSelectionMgr* groups = GetNamedSelections(fCurrentPage))
                (void)groups->Remove(group);
        }
        object->DeselectObject();
        VString path, text;
        PagesDeleteMethodFile(*this, object, context, path, text);
        auto* record = new VJSONUndo_DeleteWidgetCmd(this, object, fCurrentPage, path, text);
        VJsonLayoutObjectIterator it(object->GetFirst(), false, false, false);
        // The objects held by the deleted one go with it, so their method files are deleted and
        // recorded in the same record rather than in one of their own.
        for (::LayoutObject* child = it.GetCurrent(); child != nullptr; child = it.Advance()) {
            auto* held = dynamic_cast<VJsonLayoutObject*>(child);
            if (held == nullptr)
                continue;
            VString heldPath, heldText;
            PagesDeleteMethodFile(*this, held, context, heldPath, heldText);
            record->AddDeletedMethod(held, heldPath, heldText);
        }
        fUndo.AddCmd(record);
    }
    (void)MakeLimits();
    TouchGeometryStamp();
    // Tells of the change only after limits and geometry are up to date.
    ++fRedrawCount;
    fDirty = true;
    return true;
}

// Copies the selected objects of the current page to its end, moved by inOffset both ways, and
// leaves the copies selected instead of the originals.
bool VJSONLayoutDocument::DuplicateObjects(short inOffset)
{
    if (!fPages || !fEditable)
        return false;
    // Collected before any copy is made: copies are added to the end of the same page and
    // selected, so a walk over the live chain would come to copy them as well.
    std::vector<VJsonLayoutObject*> originals;
    for (::LayoutObject* object = GetFirstOfPage(fCurrentPage); object != nullptr; object = object->GetNextObject())
        if (object->IsSelected())
            if (auto* json = dynamic_cast<VJsonLayoutObject*>(object))
                originals.push_back(json);
    // Duplicating the last copy again repeats the way it was moved from its
    // source (the copy is looked for on the page: it may be gone).
    short dh = inOffset, dv = inOffset;
    // With a source at left 10 and its copy dragged to 60, the next copy moves by 50 to 110. Only
    // the first selected object is compared with the last copy, and the step found is used for all
    // of them.
    if (fDupCopy != nullptr && !originals.empty() && originals.front() == fDupCopy) {
        dh = short(fDupCopy->GetBounds().left - fDupSourceLeft);
        dv = short(fDupCopy->GetBounds().top - fDupSourceTop);
    }
    fDupCopy = nullptr;
    if (originals.empty())
        return false;
    fUndo.StartCmd(kDuplicateUndoID);
    // A group selected as a whole gets a group of its copies, under a free
    // name; copies of objects picked inside a group join that group. A
    // group of one copy would break the rule that a group has two members
    // or more: such a copy joins none.
    VLayoutNamedSelectionMgr* groups = GetNamedSelections(fCurrentPage);
    // Pairs each source group with the group of its copies, which joins the page's groups only
    // after all the copies are made.
    std::vector<std::pair<VLayoutNamedSelection*, std::shared_ptr<VLayoutNamedSelection>>> copiedGroups;
    const bool grouped = std::any_of(originals.begin(), originals.end(), [](const VJsonLayoutObject* inObject) {
        return inObject->GetNamedSelection() != nullptr;
    });
    // The groups as they were, recorded last so that the undo puts them
    // back before it takes the copies away (a copy leaving the page leaves
    // its group too).
    std::unique_ptr<VJSONUndo_NamedSelectionManager> groupsBefore;
    if (groups != nullptr && grouped) {
        // Taken now, while no group has changed, but added to the step at the end. Until then the
        // unique pointer owns it.
        groupsBefore = std::make_unique<VJSONUndo_NamedSelectionManager>(this);
        std::vector<VString> names;
        for (const VLayoutNamedSelectionMgr::Group& group : groups->GetGroups()) {
            // A group with a selection inside it gets no group of copies; its copies join the
            // group itself further down.
            if (!group->IsSelected() || group->IsInnerSelected())
                continue;
            const auto selectedMembers =
                std::count_if(group->GetMembers().begin(), group->GetMembers().end(),
                              [](const VJsonLayoutObject* inMember) { return inMember->IsSelected(); });
            if (selectedMembers < 2)
                continue;
            VString name = group->GetName();
            (void)MakeUniqueGroupName(name, &names);
            // The new groups are not on the page yet, so their names are kept here for the next
            // search; otherwise two groups copied together could get the same name.
            names.push_back(name);
            auto copied = std::make_shared<VLayoutNamedSelection>(name);
            copied->SetLayer(group->GetLayer());
            copiedGroups.emplace_back(group.get(), std::move(copied));
        }
    }
    UserActionRequestCtx context;
    context.fOfferApplyToAll = originals.size() > 1;
    for (VJsonLayoutObject* original : originals) {
        VError err = VE_OK;
        VLayoutNamedSelection* sourceGroup = original->GetNamedSelection();
        VJsonLayoutObject* copy = original->Duplicate(true, context, &err);
        // An object that could not be copied is skipped and keeps its selection, while the rest go
        // on. This is why a group of copies may still end up with fewer than two members.
        if (copy == nullptr)
            continue;
        if (sourceGroup != nullptr) {
            auto it = std::find_if(copiedGroups.begin(), copiedGroups.end(),
                                   [&](const auto& inPair) { return inPair.first == sourceGroup; });
            if (it != copiedGroups.end())
                it->second->Add(copy);
            else if (sourceGroup->IsInnerSelected())
                sourceGroup->Add(copy);
        }
        // Remembers the first copy that succeeded and where its source stood, for the next
        // duplication to repeat the move.
        if (fDupCopy == nullptr) {
            fDupCopy = copy;
            fDupSourceLeft = original->GetBounds().left;
            fDupSourceTop = original->GetBounds().top;
        }
        copy->Move(dh, dv);
        // A copy pushed out of the form's top or left comes back to its edge.
        const Rect& moved = copy->GetBounds();
        // Only a copy wholly outside is brought back: one with left -30 and right -10 moves by 30
        // to left 0, while one with right 5 still shows and stays. Each direction is handled on
        // its own.
        copy->Move(moved.right <= 0 ? short(-moved.left) : short(0), moved.bottom <= 0 ? short(-moved.top) : short(0));
        // Must follow both moves, so that the properties hold the final rectangle.
        copy->Bounds2Props();
        AddObjectToPage(copy, fCurrentPage);
        original->DeselectObject();
        copy->SelectObject(nullptr, true);
    }
    for (auto& [source, copied] : copiedGroups) {
        source->SetSelected(false);
        // Too few copies were made for a group: its members are released and the group is dropped
        // without ever being added to the page.
        if (copied->GetMembers().size() < 2) {
            copied->RemoveAll(false);
            continue;
        }
        copied->SetSelected(true);
        (void)copied->ComputeBounds();
        groups->Add(copied);
    }
    if (groupsBefore)
        fUndo.AddCmd(groupsBefore.release());
    TouchGeometryStamp();
    fDirty = true;
    return true;
}

// Resets the method of each selected object and deletes its file where that applies. A kept file
// does not stop the reset. Returns false when there was nothing to record.
bool VJSONLayoutDocument::ClearObjectScripts()
{
    if (!fPages || !fEditable)
        return false;
    std::vector<VJsonLayoutObject*> selected;
    VJsonLayoutObjectIterator it(GetFirstObject(), true, true, true);
    for (::LayoutObject* object = it.GetCurrent(); object != nullptr; object = it.Advance())
        if (auto* json = dynamic_cast<VJsonLayoutObject*>(object))
            selected.push_back(json);
    UserActionRequestCtx context;
    context.fOfferApplyToAll = selected.size() > 1;
    // The records are collected before the undo step is opened, so that a selection without any
    // method leaves no empty step.
    std::vector<std::unique_ptr<VUndoCmd>> records;
    for (VJsonLayoutObject* object : selected) {
        VLayoutMethodInfo info;
        const int kind = GetObjectMethodInfo(&info, object);
        if (kind <= 0)
            continue;
        const bool exists = (info.fBits & VLayoutMethodInfo::kFileExists) != 0;
        bool deleteFile = kind == 1 && exists;
        if (kind == 2 && exists && (info.fBits & VLayoutMethodInfo::kInObjectMethods) != 0) {
            RequestUserAction_DeleteOrKeep(object->GetName(), info.fText, context);
            deleteFile = context.fAnswer == 1;
        }
        if (deleteFile) {
            // The file's record is made before the deletion, while the file is still there. If the
            // record is refused, the file is kept, as it could not be brought back.
            auto file = std::make_unique<VJSONUndo_File>(this, info.fText);
            if (!file->IsRefused() && object->DeleteObjectMethod(true) == VE_OK)
                records.push_back(std::move(file));
        }
        // Made before the reset, so that it can hold the old value.
        if (VJSONUndo_JSONProp* record = object->CreateUndoCommand(kPagesObjectMethod))
            records.emplace_back(record);
        object->PropReset_ObjectMethod();
    }
    if (records.empty())
        return false;
    fUndo.StartCmd(kClearScriptsUndoID);
    for (std::unique_ptr<VUndoCmd>& record : records)
        fUndo.AddCmd(record.release());
    ++fRedrawCount;
    fDirty = true;
    return true;
}

// Compares only the objects in each page's own chain, from page 0 up. An object held inside
// another is not met there and gives -1, like a null object or one on no page.
int VJSONLayoutDocument::GetPageOfObject(const ::LayoutObject* inObject) const
{
    if (!fPages || inObject == nullptr)
        return -1;
    for (int page = 0; page <= fPages->GetCount(); ++page)
        for (::LayoutObject* object = fPages->GetFirst(page); object != nullptr; object = object->GetNextObject())
            if (object == inObject)
                return page;
    return -1;
}

// Writes a page's stored object back into the form. An undefined value, which is what
// GetStoredPage gives for a page without one, changes nothing. A negative page becomes a huge
// index and fails the range test.
void VJSONLayoutDocument::SetStoredPage(int inPage, const VJSONValue& inJSON)
{
    VJSONValue stored;
    if (inJSON.IsUndefined() || !fForm || !fForm->GetProperty(VString("pages"), stored) ||
        stored.GetArray() == nullptr || size_t(inPage) >= stored.GetArray()->GetCount())
        return;
    (void)stored.GetArray()->SetAt(size_t(inPage), inJSON);
}

// Gives an undefined value when the form has no stored pages or the array does not reach this
// page.
VJSONValue VJSONLayoutDocument::GetStoredPage(int inPage) const
{
    VJSONValue stored;
    if (inPage < 0 || !fForm || !fForm->GetProperty(VString("pages"), stored) || stored.GetArray() == nullptr ||
        size_t(inPage) >= stored.GetArray()->GetCount())
        return VJSONValue();
    return stored.GetArray()->GetAt(size_t(inPage));
}

// Appends the object to the page's chain, making missing pages up to inPage first. The object's
// links are overwritten, so it must not be in another chain. Nothing is recorded for undo here.
void VJSONLayoutDocument::AddObjectToPage(VJsonLayoutObject* inObject, int inPage)
{
    if (inObject == nullptr || inPage < 0)
        return;
    VJSONLayoutPageList& pages = _Pages();
    if (pages.GetCount() < inPage)
        pages.Resize(inPage);
    ::LayoutObject* last = pages.GetLast(inPage);
    inObject->SetDocument(this);
    inObject->SetPreviousObject(last);
    inObject->SetNextObject(nullptr);
    if (last != nullptr)
        last->SetNextObject(inObject);
    else
        pages.SetFirst(inPage, inObject);
    pages.SetLast(inPage, inObject);
    fDirty = true;
}

// Links the object in right after its neighbour, whichever chain that is in. As with
// AddObjectToPage, the object must be out of any chain before, and the undo is up to the caller.
void VJSONLayoutDocument::InsertObjectAfter(VJsonLayoutObject* inObject, ::LayoutObject* inNeighbour)
{
    if (inObject == nullptr || inNeighbour == nullptr)
        return;
    VJSONLayoutPageList& pages = _Pages();
    ::LayoutObject* next = inNeighbour->GetNextObject();
    inObject->SetDocument(this);
    inObject->SetPreviousObject(inNeighbour);
    inObject->SetNextObject(next);
    inNeighbour->SetNextObject(inObject);
    if (next != nullptr) {
        next->SetPreviousObject(inObject);
    } else {
        // The neighbour ended its chain, so the page that has it as last object must now end with
        // the new one. If no page does, for example because the neighbour is held inside another
        // object, no page is changed.
        for (int page = 0; page <= pages.GetCount(); ++page)
            if (pages.GetLast(page) == inNeighbour)
                pages.SetLast(page, inObject);
    }
    fDirty = true;
}

int VJSONLayoutDocument::CountSelectedObjects() const
{
    int count = 0;
    VJsonLayoutObjectIterator it(GetFirstObject(), true, true, true);
    for (::LayoutObject* object = it.GetCurrent(); object != nullptr; object = it.Advance())
        ++count;
    return count;
}

// Makes inButton the only default button among those it is shown with. The undo records go into
// the current step without a StartCmd, so the caller has to open one. Null and objects other than
// push buttons are ignored.
void VJSONLayoutDocument::SetDefaultButton(VJsonLayoutObject* inButton, bool inWithUndo)
{
    if (inButton == nullptr || !inButton->IsPushButton())
        return;
    if (inWithUndo)
        fUndo.AddCmd(new VJSONUndo_DefaultJsonButtonCmd(inButton, inButton->IsDefaultButton()));
    for (int page = 0; page <= GetPageCount(); ++page) {
        // Page 0 shows beneath the current page: both are looked at.
        if (fCurrentPage != 0 && page != 0 && page != fCurrentPage)
            continue;
        VJsonLayoutObjectIterator it(fPages->GetFirst(page), false, true, false);
        for (::LayoutObject* object = it.GetCurrent(); object != nullptr; object = it.Advance()) {
            auto* other = static_cast<VJsonLayoutObject*>(object);
            if (other == inButton || !other->IsPushButton() || !other->IsDefaultButton())
                continue;
            // Only buttons that are the default get here, so the old state to record is true
            // without asking again.
            if (inWithUndo)
                fUndo.AddCmd(new VJSONUndo_DefaultJsonButtonCmd(other, true));
            other->SetDefaultButton(false, true);
        }
    }
    inButton->SetDefaultButton(true, true);
    fDirty = true;
}

// ---- Z-order

std::vector<::LayoutObject*> VJSONLayoutDocument::SaveObjectZOrder() const
{
    // Lists the current page's own chain from back to front; objects held inside others are not in
    // it. SetObjectZOrder takes the same form.
    std::vector<::LayoutObject*> order;
    for (::LayoutObject* object = GetFirstObject(); object != nullptr; object = object->GetNextObject())
        order.push_back(object);
    return order;
}

// Rebuilds the current page's chain from the list alone. The list must hold each object of the
// page exactly once: one left out would drop off the page, and one given twice would break the
// links. An empty list empties the page.
void VJSONLayoutDocument::SetObjectZOrder(const std::vector<::LayoutObject*>& inObjects)
{
    VJSONLayoutPageList& pages = _Pages();
    for (size_t i = 0; i < inObjects.size(); ++i) {
        inObjects[i]->SetPreviousObject(i == 0 ? nullptr : inObjects[i - 1]);
        inObjects[i]->SetNextObject(i + 1 < inObjects.size() ? inObjects[i + 1] : nullptr);
    }
    pages.SetFirst(fCurrentPage, inObjects.empty() ? nullptr : inObjects.front());
    pages.SetLast(fCurrentPage, inObjects.empty() ? nullptr : inObjects.back());
}

// Moves the selected objects one step back (0), one step forward (1), to the back (2) or to the
// front (any other value). Works on a list of the page's objects and links them anew at the end.
bool VJSONLayoutDocument::_MoveZOrder(int inKind)
{
    if (CountSelectedObjects() == 0)
        return false;
    fUndo.StartCmd(kPagesUndoZOrder);
    // The record must be made before SetObjectZOrder, while the page still has its old order.
    fUndo.AddCmd(new VJSONUndo_ObjZOrder(this));
    std::vector<::LayoutObject*> order = SaveObjectZOrder();
    auto selected = [](const ::LayoutObject* inObject) { return inObject->IsSelected(); };
    switch (inKind) {
        // With B and C selected in A B C, B passes A first and then C passes A, which gives B C A.
        case 0:
            // The backmost object has nothing to pass; a selected object
            // passes the one behind it, which is not looked at again.
            for (size_t i = 1; i < order.size(); ++i)
                if (selected(order[i]))
                    std::swap(order[i - 1], order[i]);
            break;
        // With A and B selected in A B C, B passes C first and then A does, which gives C A B. The
        // start value keeps an empty list from running the loop at all.
        case 1:
            // The mirror image, from the object behind the frontmost.
            for (size_t i = order.empty() ? 0 : order.size() - 1; i-- > 0;)
                if (selected(order[i]))
                    std::swap(order[i], order[i + 1]);
            break;
        // The stable partition keeps the order within both halves: with B and D selected in A B C
        // D, the result is B D A C. The default case below gives A C B D.
        case 2:
            (void)std::stable_partition(order.begin(), order.end(), selected);
            break;
        default:
            (void)std::stable_partition(order.begin(), order.end(),
                                        [&](const ::LayoutObject* inObject) { return !selected(inObject); });
            break;
    }
    SetObjectZOrder(order);
    fDirty = true;
    return true;
}

bool VJSONLayoutDocument::BackOneLevel() { return _MoveZOrder(0); }

bool VJSONLayoutDocument::UpOneLevel() { return _MoveZOrder(1); }

bool VJSONLayoutDocument::MoveToBack() { return _MoveZOrder(2); }

bool VJSONLayoutDocument::MoveToFront() { return _MoveZOrder(3); }

// ---- Positions

VUndoChangeBoundsData VJSONLayoutDocument::SaveObjSelPos() const
{
    // Only selected objects are recorded, each in the form PagesRecordedBounds gives, so a list
    // box header keeps just its width.
    VUndoChangeBoundsData data;
    VJsonLayoutObjectIterator it(GetFirstObject(), true, true, false);
    for (::LayoutObject* object = it.GetCurrent(); object != nullptr; object = it.Advance())
        data.fItems.emplace_back(object, PagesRecordedBounds(object));
    return data;
}

VUndoChangeBoundsData VJSONLayoutDocument::SaveObjSelPos(::LayoutObject* inObject) const
{
    // Records one object together with what the iterator reaches inside it, selected or not.
    // Unlike the other two methods it keeps full rectangles, for headers too.
    VUndoChangeBoundsData data;
    if (inObject == nullptr)
        return data;
    // The walk from the object ends at the object after it on its level.
    const ::LayoutObject* end = inObject->GetNextObject();
    VJsonLayoutObjectIterator it(inObject, false, true, false);
    for (::LayoutObject* object = it.GetCurrent(); object != nullptr && object != end; object = it.Advance())
        data.fItems.emplace_back(object, object->GetBounds());
    return data;
}

// Gives the present rectangles of the same objects in the same order; the ones in inData are not
// used. Called before RestorePos with the same data, it yields what is needed to go back again.
VUndoChangeBoundsData VJSONLayoutDocument::SwitchObjSelPos(const VUndoChangeBoundsData& inData) const
{
    VUndoChangeBoundsData data;
    for (const auto& [object, bounds] : inData.fItems)
        data.fItems.emplace_back(object, PagesRecordedBounds(object));
    return data;
}

// Sets each recorded rectangle in the order of the list. The objects are used through plain
// pointers, so they must still exist, and no undo step is opened here.
void VJSONLayoutDocument::RestorePos(const VUndoChangeBoundsData& inData)
{
    for (const auto& [object, bounds] : inData.fItems)
        object->SetBounds(bounds);
    TouchGeometryStamp();
    fDirty = true;
}

}   // namespace ovak
