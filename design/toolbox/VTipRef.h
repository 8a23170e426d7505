// VTipRef: the help tip of a form object: a tip of the database's help
// tips by its name (number -1), or a string of a numbered localized list.
// Thread rule: a counted value that never changes once made; any task
// holding it may read it.
#pragma once

#include <cstdint>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VValueBag.h"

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

    const VString& GetName() const { return fName; }
    int32_t GetList() const { return fList; }
    int32_t GetNumber() const { return fNumber; }
    // Writes the reference into the bag of the object that carries it:
    // "tip" = the name, with "tip_list" and "tip_number" for a string of a
    // numbered list.
    void AddToBag(VValueBag& ioBag) const;
    // The reference that AddToBag wrote (one count for the caller), or null
    // when the bag names no tip.
    static VTipRef* CreateFromBag(const VValueBag& inBag);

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
