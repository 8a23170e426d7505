// VTipRef: the help tip of a form object: a tip of the database's help
// tips by its number or by its name (number -1), or a string of a numbered
// localized list (its list number and index).
// Thread rule: a counted value that never changes once made; any task
// holding it may read it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VValueBag.h"
#include "toolbox/VDescription.h"

struct _GroupContext;

namespace ovak {

class VTipRef : public VObject, public IRefCountable {
public:
    // A new reference (one count for the caller) by name, number -1.
    static VTipRef* CreateNamedTipRef(const VString& inName);
    // A reference to a tip of a legacy number (one count for the caller);
    // null for numbers below 1.
    static VTipRef* CreateOldTipRef(int32_t inNumber)
    {
        return inNumber < 1 ? nullptr : new VTipRef(VString(), 0, inNumber);
    }

    // A string of a numbered localized list (one count for the caller);
    // null when both are 0.
    static VTipRef* CreateOldTipRef(int32_t inList, int32_t inIndex)
    {
        return inList == 0 && inIndex == 0 ? nullptr : new VTipRef(VString(), inList, inIndex);
    }

    const VString& GetName() const { return fName; }
    // The list number of a localized string (0 for a tip).
    int32_t GetList() const { return fList; }
    // The tip's number (-1 by name), or the localized string's index.
    int32_t GetNumber() const { return fNumber; }
    bool IsEmpty() const { return fNumber == 0 && fList == 0 && fName.IsEmpty(); }

    // The bag form of list box headers and footers: one "help_tip" element
    // with "name" (a reference by name) or "id" (any other; a localized
    // string writes 0). Every "help_tip" element the bag had goes first;
    // false (nothing added) for an empty reference.
    bool AddToBag(VValueBag& ioBag) const;
    // The reference of a bag holding exactly one "help_tip" element (one
    // count for the caller), or null.
    static VTipRef* CreateFromBag(const VValueBag& inBag);
    // The same element added to (the element is new there) and read from
    // an element of a description.
    bool AddToDescription(VDescriptionWriter& ioElement) const;
    static VTipRef* CreateFromDescription(const VDescriptionReader& inElement);
    // A legacy form object's tip record at ioCursor (native 16-bit words):
    // the word -2, the tip number and one more word carry a numbered
    // reference (6 bytes); any other first word carries none (2 bytes).
    // The cursor moves past the record; a record cut short by inEnd gives
    // none and leaves the cursor at inEnd.
    static VTipRef* CreateFromOldFO8Z(const uint8_t*& ioCursor, const uint8_t* inEnd);

    // The reference as an object chunk of a binary form stores it: a 16-bit
    // tip number, or -1 then a 16-bit count and that many UTF-16 units of
    // the tip's name. One count for the caller, or null for number 0 (no
    // tip), a number below 1 or an empty name; outError receives the chunk
    // layer's code (a count the chunk cannot hold: kIFFShortChunk).
    static VTipRef* CreateFromIFF(_GroupContext* ioContext, int32_t& outError);
    // Writes that form: the name when there is one, else the number when
    // 16 bits hold it, else 0; a null reference writes 0.
    [[nodiscard]] static int32_t SaveToIFF(_GroupContext* ioContext, const VTipRef* inTip);
    [[nodiscard]] int32_t SaveToIFF(_GroupContext* ioContext) const { return SaveToIFF(ioContext, this); }

private:
    VTipRef(const VString& inName, int32_t inList, int32_t inNumber) : fName(inName), fList(inList), fNumber(inNumber)
    {
    }

    VString fName;
    int32_t fList;
    int32_t fNumber;
};

}  // namespace ovak
