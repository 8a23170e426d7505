// A form object of a running form as the command readers see it until the
// runtime form objects are built: it decides itself whether a command's
// object reference designates it.
// Thread rule: a form object belongs to the process that shows its form.
#pragma once

class VFormObjectRef;

class VFormObject {
public:
    virtual ~VFormObject() = default;
    // True when the reference designates the object: by name, compared
    // through the owner context's collator with its wildcard, or by the
    // variable or field the object shows.
    virtual bool MatchForReference(const VFormObjectRef& inReference) const = 0;
};
