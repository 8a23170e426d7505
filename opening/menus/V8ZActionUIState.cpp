// Action UI states and their collection: the dirty-flag chain that lets a
// collection count how many of its actions a handler has answered.
#include "opening/menus/V8ZActionUIState.h"

namespace ovak {

namespace menus_detail {

// The name part of an action text: what stands before its parameter.
VString ActionNameOf(const VString& inAction)
{
    // Stops at the first '/' or '?'. In "font?size=12" that is at i = 4, counted from 0, so the 4
    // characters from position 1 give "font".
    for (VIndex i = 0; i < inAction.GetLength(); ++i) {
        if (inAction[i] == u'/' || inAction[i] == u'?') {
            VString name;
            inAction.GetSubString(1, i, name);
            return name;
        }
    }
    return inAction;
}

// Uses the same two separators as ActionNameOf; the two must agree on where a parameter begins.
bool HoldsParameter(const VString& inAction)
{
    for (VIndex i = 0; i < inAction.GetLength(); ++i)
        if (inAction[i] == u'/' || inAction[i] == u'?')
            return true;
    return false;
}

}  // namespace menus_detail

// Sets or clears the flag on this observer and all its parents, then tells each of them. The two
// loops are separate so that every flag in the chain has its new value before the first
// OnNotifyFlag runs.
void IDirtyFlagObserver::_SetFlag(bool inOn)
{
    bool changed = false;
    for (IDirtyFlagObserver* o = this; o != nullptr; o = o->fParent) {
        if (o->fDirty != inOn) {
            o->fDirty = inOn;
            changed = true;
        }
    }
    // With the whole chain already in the wanted state nobody is told. This keeps a second change
    // of a dirty state from being counted twice by the collection.
    if (!changed)
        return;
    // Each observer gets the place where the change began, not its direct child; the collection
    // needs this to recognise a state.
    for (IDirtyFlagObserver* o = this; o != nullptr; o = o->fParent)
        o->OnNotifyFlag(this);
}

// A dirty parent is enough: the answer covers the chain upwards, not this observer's own flag
// alone.
bool IDirtyFlagObserver::HasDirtyFlagSet() const
{
    for (const IDirtyFlagObserver* o = this; o != nullptr; o = o->fParent)
        if (o->fDirty)
            return true;
    return false;
}

void V8ZUIState::_SetBit(uint32_t inBit, bool inOn)
{
    uint32_t word = inOn ? (fState | inBit) : (fState & ~inBit);
    // Any answer ends the unknown state, even one that switches a bit off. Such an answer
    // therefore still changes the word when the bit was already off but kUnknown was set.
    word &= ~uint32_t(kUnknown);
    if (word == fState)
        return;
    // The word must be stored before the flag is raised, because the collection reads
    // IsUnknownState during the notification.
    fState = word;
    SetDirtyFlag();
}

void V8ZUIState::Reset()
{
    // Written directly, since _SetBit would strip kUnknown from the value.
    fState = kInitial;
    ResetDirtyFlag();
}

VActionNameQueries& VActionNameQueries::Get()
{
    // Built at the first call and shared from then on. Its query pointers may be null, so users
    // test them first.
    static VActionNameQueries sQueries;
    return sQueries;
}

V8ZActionUIState::V8ZActionUIState(const VString& inAction)
    : fActionName(menus_detail::ActionNameOf(inAction)), fAction(inAction)
{
    fState.SetParent(this);
}

V8ZActionUIState::V8ZActionUIState(const VString& inAction, const V8ZUIState& inState)
    : fActionName(menus_detail::ActionNameOf(inAction)), fAction(inAction), fState(inState)
{
    // The state came from elsewhere; it must report to this action from now on.
    fState.SetParent(this);
}

// The copy starts without a parent, whatever the source belongs to, until a collection adopts it.
// Its state is tied to the copy, or changes would be reported to the source action.
V8ZActionUIState::V8ZActionUIState(const V8ZActionUIState& inOther)
    : VObject(),
      IDirtyFlagObserver(nullptr),
      fActionName(inOther.fActionName),
      fAction(inOther.fAction),
      fState(inOther.fState),
      fDisplayName(inOther.fDisplayName),
      fValueForUpdate(inOther.fValueForUpdate)
{
    fState.SetParent(this);
}

void V8ZActionUIState::SetState(const V8ZUIState& inState)
{
    bool changed = fState.fState != inState.fState;
    fState.fState = inState.fState;
    // Copies the word and the flag singly, so the state keeps this action as its parent. The
    // notification then starts at the action, not at the state.
    fState.SetOwnDirtyFlag(inState.GetOwnDirtyFlag());
    if (changed)
        SetDirtyFlag();
}

void V8ZActionUIState::SetStateEnabled(bool inOn)
{
    fState.SetEnabled(inOn);
}

bool V8ZActionUIState::IsActionForFocus() const
{
    // An action with a parameter is for the focus without asking. Otherwise the query decides on
    // the name part, and without a query the answer is no.
    if (menus_detail::HoldsParameter(fAction))
        return true;
    auto query = VActionNameQueries::Get().fIsActionForFocus;
    return query != nullptr && query(fActionName);
}

bool V8ZActionUIState::IsActionDeactivable() const
{
    auto query = VActionNameQueries::Get().fIsActionDeactivable;
    return query != nullptr && query(fActionName);
}

void V8ZActionUIState::SetDisplayName(const VString& inText)
{
    if (fDisplayName.EqualToString(inText, false))
        return;
    fDisplayName = inText;
    SetDirtyFlag();
}

bool V8ZActionUIStateCollection::Insert(const V8ZActionUIState& inState)
{
    // The key is the full action text with its parameter, so "font?a" and "font?b" are two
    // entries. An existing entry is left unchanged.
    if (fEntries.find(inState.Action()) != fEntries.end())
        return false;
    auto [it, inserted] = fEntries.emplace(inState.Action(), inState);
    it->second.SetParent(this);
    // A state answered before the insertion raised its flag while it had no tie to this
    // collection, so it is counted here by hand.
    if (!it->second.State().IsUnknownState())
        ++fAnswered;
    SetDirtyFlag();
    return true;
}

int32_t V8ZActionUIStateCollection::Insert(const_iterator inFirst, const_iterator inLast)
{
    int32_t handled = 0;
    for (auto it = inFirst; it != inLast; ++it) {
        // Guards against a range taken from this same collection. Skipped entries are not in the
        // returned number, which covers both added and updated ones.
        if (it->second.GetParent() == this)
            continue;   // already one of ours
        ++handled;
        auto mine = fEntries.find(it->first);
        if (mine == fEntries.end()) {
            (void)Insert(it->second);
            continue;
        }
        mine->second.SetState(it->second.State());
        mine->second.SetDisplayName(it->second.GetDisplayName());
        mine->second.SetValueForUpdate(it->second.GetValueForUpdate());
    }
    return handled;
}

void V8ZActionUIStateCollection::Clear()
{
    fEntries.clear();
    // The count refers to the removed entries, so it goes back to zero with them.
    fAnswered = 0;
}

void V8ZActionUIStateCollection::SetActionStateEnabled(const VString& inAction, bool inOn)
{
    // An unknown action is ignored here, whereas SetActionState adds it.
    auto it = fEntries.find(inAction);
    if (it != fEntries.end())
        it->second.SetStateEnabled(inOn);
}

void V8ZActionUIStateCollection::SetActionState(const VString& inAction, const V8ZUIState& inState)
{
    auto it = fEntries.find(inAction);
    if (it == fEntries.end()) {
        (void)Insert(inAction, inState);
        return;
    }
    it->second.SetState(inState);
}

V8ZUIState V8ZActionUIStateCollection::GetActionState(const VString& inAction) const
{
    auto it = fEntries.find(inAction);
    // A missing action gives a default state; nothing is inserted by asking.
    return it == fEntries.end() ? V8ZUIState() : it->second.State();
}

void V8ZActionUIStateCollection::GetActionDisplayName(const VString& inAction, VString& outName) const
{
    auto it = fEntries.find(inAction);
    outName = it == fEntries.end() ? VString() : it->second.GetDisplayName();
}

void V8ZActionUIStateCollection::OnNotifyFlag(IDirtyFlagObserver* inOrigin)
{
    // Only changes that began at a state count as answers. One that began at an action, such as a
    // new display name, fails the cast and leaves the count alone.
    auto* state = dynamic_cast<V8ZUIState*>(inOrigin);
    if (state != nullptr && !state->IsUnknownState())
        ++fAnswered;
}

}  // namespace ovak
