// Doubly linked lists of pointers (VListOf, and VListPtrOf which owns its
// objects) on an intrusive chain of items (VChainOf of VListItem), the list
// iterator VListIteratorOf (the current item may be removed while iterating)
// and VArrayIteratorOf over the toolbox arrays.
// Thread rule: a list and its iterators belong to one task at a time.
#pragma once

#include <new>

#include "toolbox/VArray.h"

namespace ovak {

template <class T>
class VListItem {
public:
    explicit VListItem(const T& inData = T{}) : fData(inData) {}
    VListItem* GetPrevious() const { return fPrevious; }
    VListItem* GetNext() const { return fNext; }
    const T& GetData() const { return fData; }
    void SetData(const T& inData) { fData = inData; }

    VListItem* fPrevious = nullptr;
    VListItem* fNext = nullptr;
    T fData;
};

// The first and the last item of a chain (both null when empty). The last
// item may be unknown (null with a first item): it is then found by walking.
template <class T>
class VChainOf {
public:
    using Item = VListItem<T>;

    Item* GetFirst() const { return fFirst; }
    // The last item, found by walking and remembered when unknown.
    Item* GetLast()
    {
        if (fLast == nullptr && fFirst != nullptr) {
            Item* p = fFirst;
            while (p->fNext != nullptr)
                p = p->fNext;
            fLast = p;
        }
        return fLast;
    }
    bool IsEmpty() const { return fFirst == nullptr; }

    // Inserts the chain that starts with inFirst (up to its own last item)
    // after inAfter, or at the end when inAfter is null.
    void AddAfter(Item* inFirst, Item* inAfter)
    {
        if (inFirst == nullptr)
            return;
        Item* lastOfNew = inFirst;
        while (lastOfNew->fNext != nullptr)
            lastOfNew = lastOfNew->fNext;
        if (inAfter == nullptr)
            inAfter = GetLast();
        inFirst->fPrevious = inAfter;
        if (inAfter == nullptr) {
            // empty chain
            lastOfNew->fNext = nullptr;
            fFirst = inFirst;
            fLast = lastOfNew;
            return;
        }
        Item* following = inAfter->fNext;
        inAfter->fNext = inFirst;
        lastOfNew->fNext = following;
        if (following != nullptr)
            following->fPrevious = lastOfNew;
        else
            fLast = lastOfNew;
    }

    // Unlinks the item, clears its links and returns the item that followed.
    Item* Remove(Item* inItem)
    {
        if (inItem == nullptr)
            return nullptr;
        Item* next = inItem->fNext;
        Item* previous = inItem->fPrevious;
        if (previous != nullptr)
            previous->fNext = next;
        else
            fFirst = next;
        if (next != nullptr)
            next->fPrevious = previous;
        else
            fLast = previous;
        inItem->fNext = nullptr;
        inItem->fPrevious = nullptr;
        return next;
    }

private:
    Item* fFirst = nullptr;
    Item* fLast = nullptr;
};

template <class T>
class VListOf : public VObject {
public:
    using Item = VListItem<T>;

    explicit VListOf(bool inNoDuplicates = false) : fNoDuplicates(inNoDuplicates) {}
    VListOf(const VListOf&) = delete;
    VListOf& operator=(const VListOf&) = delete;
    ~VListOf() override { DeleteAll(); }

    bool IsNoDuplicates() const { return fNoDuplicates; }
    void SetNoDuplicates(bool inNoDuplicates) { fNoDuplicates = inNoDuplicates; }
    VChainOf<T>& GetChain() { return fChain; }
    Item* GetFirstItem() const { return fChain.GetFirst(); }
    Item* GetLastItem() { return fChain.GetLast(); }
    bool IsEmpty() const { return fChain.IsEmpty(); }
    VIndex GetCount() const
    {
        VIndex n = 0;
        for (Item* p = fChain.GetFirst(); p != nullptr; p = p->fNext)
            ++n;
        return n;
    }

    // The first item whose value equals inData, or null.
    Item* FindItem(const T& inData) const
    {
        for (Item* p = fChain.GetFirst(); p != nullptr; p = p->fNext)
            if (DoEqualData(p->fData, inData))
                return p;
        return nullptr;
    }

    // Adds a new item after inAfter (at the end when null). Without
    // duplicates, a non-null value already present is not added (false).
    [[nodiscard]] bool AddAfterElement(const T& inData, Item* inAfter = nullptr)
    {
        if (fNoDuplicates && inData != T{} && FindItem(inData) != nullptr)
            return false;
        Item* item = new (std::nothrow) Item(inData);
        if (item == nullptr) {
            detail::ArrayThrowMemoryFull();
            return false;
        }
        fChain.AddAfter(item, inAfter);
        return true;
    }

    // Unlinks and deletes an item of this list, and deletes its data when
    // inDeleteData is set; returns the item that followed it.
    Item* DeleteItem(Item* inItem, bool inDeleteData = true)
    {
        if (inItem == nullptr)
            return nullptr;
        Item* next = fChain.Remove(inItem);
        if (inDeleteData)
            DoDeleteData(inItem->fData);
        delete inItem;
        return next;
    }
    // Removes the first item holding the value; false when there is none.
    [[nodiscard]] bool DeleteElement(const T& inData, bool inDeleteData = true)
    {
        Item* item = FindItem(inData);
        if (item == nullptr)
            return false;
        DeleteItem(item, inDeleteData);
        return true;
    }
    // Removes and deletes every item and, through DoDeleteData, its data.
    void DeleteAll()
    {
        Item* p = fChain.GetFirst();
        while (p != nullptr)
            p = DeleteItem(p, true);
    }

    virtual bool DoEqualData(const T& inA, const T& inB) const { return inA == inB; }
    virtual void DoDeleteData(T& ioData) {}

private:
    VChainOf<T> fChain;
    bool fNoDuplicates = false;
};

// A list that owns the objects it points to.
template <class T>
class VListPtrOf;
template <class T>
class VListPtrOf<T*> : public VListOf<T*> {
public:
    explicit VListPtrOf(bool inNoDuplicates = false) : VListOf<T*>(inNoDuplicates) {}
    // Deletes the objects here: the base destructor no longer reaches this class.
    ~VListPtrOf() override { this->DeleteAll(); }

    void DoDeleteData(T*& ioData) override
    {
        delete ioData;
        ioData = nullptr;
    }
};

// Walks a list; remembers the neighbours of the current item so that the
// current item may be removed from the list during a Next()/Previous() loop.
template <class T>
class VListIteratorOf {
public:
    using Item = VListItem<T>;

    explicit VListIteratorOf(VListOf<T>* inList) : fList(inList) {}

    T First() { return _Become(fList == nullptr ? nullptr : fList->GetFirstItem()); }
    T Last() { return _Become(fList == nullptr ? nullptr : fList->GetLastItem()); }
    T Next()
    {
        if (fList == nullptr)
            return T{};
        return fBeforeFirst ? First() : _Become(fNext);
    }
    T Previous()
    {
        if (fList == nullptr)
            return T{};
        return fBeforeFirst ? Last() : _Become(fPrevious);
    }
    T Current()
    {
        if (fList == nullptr)
            return T{};
        if (fBeforeFirst)
            return First();
        return fCurrent == nullptr ? T{} : fCurrent->fData;
    }

    // -1: before the first item; otherwise item n (1 and below: the first),
    // or no current item when the list is shorter.
    void SetPos(VIndex inPos)
    {
        if (fList == nullptr)
            return;
        if (inPos == -1) {
            _Reset();
            return;
        }
        Item* p = fList->GetFirstItem();
        for (VIndex i = 1; i < inPos && p != nullptr; ++i)
            p = p->fNext;
        _Become(p);
    }
    // Position of the current item from 1; 0 with no current item.
    VIndex GetPos() const
    {
        if (fList == nullptr || fBeforeFirst || fCurrent == nullptr)
            return 0;
        VIndex pos = 1;
        for (Item* p = fList->GetFirstItem(); p != nullptr; p = p->fNext, ++pos)
            if (p == fCurrent)
                return pos;
        return 0;
    }
    Item* GetCurrentItem() const { return fBeforeFirst ? nullptr : fCurrent; }

private:
    T _Become(Item* inItem)
    {
        fBeforeFirst = false;
        fCurrent = inItem;
        fNext = inItem == nullptr ? nullptr : inItem->fNext;
        fPrevious = inItem == nullptr ? nullptr : inItem->fPrevious;
        return inItem == nullptr ? T{} : inItem->fData;
    }
    void _Reset()
    {
        fBeforeFirst = true;
        fCurrent = fNext = fPrevious = nullptr;
    }

    VListOf<T>* fList;
    Item* fCurrent = nullptr;
    bool fBeforeFirst = true;
    Item* fNext = nullptr;
    Item* fPrevious = nullptr;
};

// Walks a toolbox array. Position 1..n is element 1..n, 0 is no element
// (past the end or before the start), -1 is "not started".
template <class T>
class VArrayIteratorOf {
public:
    explicit VArrayIteratorOf(const VArrayOf<T>* inArray) : fArray(inArray) {}

    T First()
    {
        if (fArray == nullptr)
            return T{};
        fPos = fArray->IsEmpty() ? 0 : 1;
        return fArray->GetNth(1);
    }
    T Last()
    {
        if (fArray == nullptr)
            return T{};
        fPos = fArray->GetCount();
        return fArray->GetNth(fPos);
    }
    T Next()
    {
        if (fArray == nullptr)
            return T{};
        if (fPos == -1)
            return First();
        if (fPos < fArray->GetCount()) {
            ++fPos;
            return fArray->GetNth(fPos);
        }
        fPos = 0;
        return T{};
    }
    T Previous()
    {
        if (fArray == nullptr)
            return T{};
        if (fPos == -1)
            return Last();
        if (fPos < 2) {
            fPos = 0;
            return T{};
        }
        --fPos;
        return fArray->GetNth(fPos);
    }
    T Current()
    {
        if (fArray == nullptr)
            return T{};
        if (fPos == -1)
            return First();
        return fArray->GetNth(fPos);   // zero value outside 1..n
    }
    void SetPos(VIndex inPos)
    {
        if (fArray == nullptr)
            return;
        if (inPos == -1)
            fPos = -1;
        else if (inPos < 0 || inPos > fArray->GetCount())
            fPos = 0;
        else
            fPos = inPos;
    }
    VIndex GetPos() const { return fPos; }

private:
    const VArrayOf<T>* fArray;
    VIndex fPos = -1;
};

}  // namespace ovak
