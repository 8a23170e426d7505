// Action UI states: the state of one standard action (visible, enabled,
// checked, mixed, unknown), the action paired with its state, and the
// collection that menus, toolbars and buttons pass down the chain of action
// handlers to learn which of their actions are enabled. A chain of dirty-flag
// observers lets the collection count the actions that got an answer.
// Thread rule: one task at a time (the asker's); no locks.
#pragma once

#include <cstdint>
#include <map>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VTypes.h"

namespace ovak {

// A link of a chain of observers that share a dirty flag upwards.
class IDirtyFlagObserver {
public:
    explicit IDirtyFlagObserver(IDirtyFlagObserver* inParent = nullptr) : fParent(inParent) {}
    virtual ~IDirtyFlagObserver() = default;

    void SetDirtyFlag() { _SetFlag(true); }
    void ResetDirtyFlag() { _SetFlag(false); }
    bool HasDirtyFlagSet() const;
    virtual void OnNotifyFlag(IDirtyFlagObserver* inOrigin) {}

    IDirtyFlagObserver* GetParent() const { return fParent; }
    void SetParent(IDirtyFlagObserver* inParent) { fParent = inParent; }
    bool GetOwnDirtyFlag() const { return fDirty; }
    void SetOwnDirtyFlag(bool inOn) { fDirty = inOn; }

private:
    void _SetFlag(bool inOn);

    IDirtyFlagObserver* fParent = nullptr;
    bool fDirty = false;
};

class V8ZUIState : public VObject, public IDirtyFlagObserver {
public:
    enum : uint32_t {
        kVisible = 0x01,
        kEnabled = 0x04,
        kChecked = 0x08,
        kMixed = 0x10,
        kUnknown = 0x20,
        kInitial = kVisible | kUnknown,
    };

    V8ZUIState() = default;
    // Copies carry the state word only: no parent, clear flag.
    V8ZUIState(const V8ZUIState& inOther) : VObject(), IDirtyFlagObserver(nullptr), fState(inOther.fState) {}
    V8ZUIState& operator=(const V8ZUIState& inOther)
    {
        fState = inOther.fState;
        return *this;
    }

    bool IsUnknownState() const { return (fState & kUnknown) != 0; }
    bool IsChecked() const { return (fState & kChecked) != 0; }
    bool IsMixed() const { return (fState & kMixed) != 0; }
    bool IsVisible() const { return (fState & kVisible) != 0; }
    bool IsEnabled() const { return (fState & kEnabled) != 0; }
    uint32_t GetStateWord() const { return fState; }

    void SetChecked(bool inOn) { _SetBit(kChecked, inOn); }
    void SetMixed(bool inOn) { _SetBit(kMixed, inOn); }
    void SetVisible(bool inOn) { _SetBit(kVisible, inOn); }
    void SetEnabled(bool inOn) { _SetBit(kEnabled, inOn); }
    void Reset();

private:
    friend class V8ZActionUIState;
    void _SetBit(uint32_t inBit, bool inOn);

    uint32_t fState = kInitial;
};

// Answers about action names that belong to the standard actions; the
// standard actions install their own answers here (both false until then).
struct VActionNameQueries {
    bool (*fIsActionForFocus)(const VString& inName) = nullptr;
    bool (*fIsActionDeactivable)(const VString& inName) = nullptr;
    // The action that a menu command stands for; false when none.
    bool (*fGet8ZActionFromMenuCommand)(OsType inCommand, VString& outAction) = nullptr;
    // The name an action shows in the user's language; false when none.
    bool (*fGetLocalizedActionName)(const VString& inAction, VString& outTitle) = nullptr;
    // The action of a legacy action number and back (stored menu items of
    // older structures carry only the number); false when none.
    bool (*fMapCommandToAction)(uint8_t inCode, VString& outAction) = nullptr;
    bool (*fMapActionToCommand)(const VString& inAction, uint8_t& outCode) = nullptr;
    static VActionNameQueries& Get();
};

class V8ZActionUIState : public VObject, public IDirtyFlagObserver {
public:
    explicit V8ZActionUIState(const VString& inAction);
    V8ZActionUIState(const VString& inAction, const V8ZUIState& inState);
    V8ZActionUIState(const V8ZActionUIState& inOther);
    V8ZActionUIState& operator=(const V8ZActionUIState&) = delete;

    bool Match(const VString& inText) const { return fAction.EqualToString(inText, false); }
    V8ZUIState& State() { return fState; }
    const V8ZUIState& State() const { return fState; }
    const VString& Action() const { return fAction; }
    const VString& ActionName() const { return fActionName; }

    void SetState(const V8ZUIState& inState);
    void SetStateEnabled(bool inOn);
    bool IsActionForFocus() const;
    bool IsActionDeactivable() const;
    void SetValueForUpdate(const VString& inText) { fValueForUpdate = inText; }
    VString GetValueForUpdate() const { return fValueForUpdate; }
    void SetDisplayName(const VString& inText);
    const VString& GetDisplayName() const { return fDisplayName; }

private:
    VString fActionName;
    VString fAction;
    V8ZUIState fState;
    VString fDisplayName;
    VString fValueForUpdate;
};

class V8ZActionUIStateCollection : public VObject, public IDirtyFlagObserver {
public:
    // Entries are owned by the map at stable addresses: their parent
    // pointers lead to this collection.
    // Ordered by UTF-16 code units, without converting the texts.
    struct VStringLess {
        bool operator()(const VString& a, const VString& b) const
        {
            const UniChar* pa = a.GetCPointer();
            const UniChar* pb = b.GetCPointer();
            const VIndex na = a.GetLength(), nb = b.GetLength();
            const VIndex n = na < nb ? na : nb;
            for (VIndex i = 0; i < n; ++i)
                if (pa[i] != pb[i])
                    return pa[i] < pb[i];
            return na < nb;
        }
    };
    using Map = std::map<VString, V8ZActionUIState, VStringLess>;
    using iterator = Map::iterator;
    using const_iterator = Map::const_iterator;

    V8ZActionUIStateCollection() = default;
    V8ZActionUIStateCollection(const V8ZActionUIStateCollection&) = delete;
    V8ZActionUIStateCollection& operator=(const V8ZActionUIStateCollection&) = delete;

    bool Insert(const V8ZActionUIState& inState);
    bool Insert(const VString& inAction) { return Insert(V8ZActionUIState(inAction)); }
    bool Insert(const VString& inAction, const V8ZUIState& inState) { return Insert(V8ZActionUIState(inAction, inState)); }
    int32_t Insert(const_iterator inFirst, const_iterator inLast);

    iterator Find(const VString& inAction) { return fEntries.find(inAction); }
    const_iterator Find(const VString& inAction) const { return fEntries.find(inAction); }
    iterator Begin() { return fEntries.begin(); }
    iterator End() { return fEntries.end(); }
    const_iterator Begin() const { return fEntries.begin(); }
    const_iterator End() const { return fEntries.end(); }
    bool Empty() const { return fEntries.empty(); }
    size_t GetCount() const { return fEntries.size(); }
    void Clear();

    void SetActionStateEnabled(const VString& inAction, bool inOn);
    void SetActionState(const VString& inAction, const V8ZUIState& inState);
    void ResetActionState(const VString& inAction) { SetActionState(inAction, V8ZUIState()); }
    V8ZUIState GetActionState(const VString& inAction) const;
    void GetActionDisplayName(const VString& inAction, VString& outName) const;
    bool GotAllStatuses() const { return fAnswered == int32_t(fEntries.size()); }
    int32_t GetAnsweredCount() const { return fAnswered; }

    void OnNotifyFlag(IDirtyFlagObserver* inOrigin) override;

private:
    Map fEntries;
    int32_t fAnswered = 0;
};

}  // namespace ovak
