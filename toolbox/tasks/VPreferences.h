// Layered preferences: each layer is one value bag (read from and written to
// an XML preferences file); a layer that lacks a value falls back to its
// parent, up to the root layer, and then to the key's default. Values are
// addressed by typed bag keys with default (element path plus attribute).
#pragma once

#include <string>

#include "platform/core/VFilePath.h"
#include "platform/core/VObject.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VCriticalSection.h"
#include "toolbox/VBagKey.h"
#include "platform/core/VRefPtr.h"
#include "toolbox/tasks/VSignal.h"

namespace ovak {

// Thread rule: any task may call any member. Each layer has its own critical
// section, held for the whole of an accessor; a lookup that falls back holds
// the child's lock while it takes the parent's, so locks are always taken
// from a layer towards the root, never the other way. The change signal is
// fired without holding any preferences lock.
class VPreferences : public VObject, public IRefCountable {
public:
    using SignalChanged = VSignalT_1<VRefPtr<VPreferences const>>;

    // Root element of the XML preferences files written by SaveToFile.
    static constexpr const char* kRootElementName = "preferences";

    // A layer with an empty bag over inParent (retained; null for the root).
    explicit VPreferences(VPreferences* inParent = nullptr);
    ~VPreferences() override;

    VPreferences* GetParent() const { return fParent.Get(); }
    bool IsModified() const;
    void SetModified(bool inModified);
    // A deep copy of this layer's bag, held once by the caller.
    VValueBag* RetainBagCopy() const;
    // Replaces this layer's bag with a copy of inBag.
    void SetBag(const VValueBag& inBag);

    // The layer's own lock, for readers that take several settings as one
    // consistent set (VPreferencesLocker); re-entrant for the holding task.
    void Lock() const { fCriticalSection.Lock(); }
    void Unlock() const { fCriticalSection.Unlock(); }

    template <class T, class V>
    T GetValue(const StBagKeyWithDefault<T, V>& inKey) const
    {
        StLocker lock(&fCriticalSection);
        bool found = false;
        T value = inKey.GetUsingPath(fBag.Get(), &found);
        if (!found && fParent)
            return fParent->GetValue(inKey);
        return value;
    }

    // String keys: true and the text when some layer has the value; false
    // and the key's default otherwise.
    bool GetValue(const StBagKeyWithDefault<VString, VString>& inKey, VString& outValue) const
    {
        StLocker lock(&fCriticalSection);
        if (inKey.GetUsingPath(fBag.Get(), outValue))
            return true;
        if (fParent)
            return fParent->GetValue(inKey, outValue);
        return false;
    }

    // Writes the value into this layer (forced form: a value equal to the
    // default is stored too). With inOnlyIfDifferent and a parent, nothing
    // is written when the parent's effective value equals the new one.
    template <class T, class V>
    void SetValue(const StBagKeyWithDefault<T, V>& inKey, const T& inValue, bool inOnlyIfDifferent = false)
    {
        StLocker lock(&fCriticalSection);
        if (inOnlyIfDifferent && fParent && bagkey_detail::Equal(fParent->GetValue(inKey), inValue))
            return;
        inKey.SetForcedUsingPath(fBag.Get(), inValue);
        fModified = true;
    }

    template <class T, class V>
    bool HasAttribute(const StBagKeyWithDefault<T, V>& inKey, bool inThisLayerOnly = false) const
    {
        StLocker lock(&fCriticalSection);
        if (inKey.HasAttributeUsingPath(fBag.Get()))
            return true;
        return !inThisLayerOnly && fParent && fParent->HasAttribute(inKey, false);
    }

    // Whether a layer other than the root holds the attribute.
    template <class T, class V>
    bool HasSpecializedAttribute(const StBagKeyWithDefault<T, V>& inKey) const
    {
        StLocker lock(&fCriticalSection);
        if (!fParent)
            return false;
        return inKey.HasAttributeUsingPath(fBag.Get()) || fParent->HasSpecializedAttribute(inKey);
    }

    // Fires the change signal with a counted reference to this object.
    void TellPrefsHaveChanged() const;
    SignalChanged& GetSignalChanged() const { return fSignalChanged; }

    // XML form of this layer. Loading replaces the layer's bag only when the
    // whole document could be read; on failure the layer is unchanged.
    [[nodiscard]] VError LoadFromXML(const void* inUTF8, size_t inLength);
    void SaveToXML(std::string& outUTF8) const;
    // Files: loading a missing file gives VE_FILE_NOT_FOUND and leaves the
    // layer as it was; saving writes atomically and clears the modified flag.
    [[nodiscard]] VError LoadFromFile(const VFilePath& inPath);
    [[nodiscard]] VError SaveToFile(const VFilePath& inPath);

private:
    VRefPtr<VValueBag> fBag;
    VRefPtr<VPreferences> fParent;
    bool fModified = false;
    mutable VCriticalSection fCriticalSection;
    mutable SignalChanged fSignalChanged{VSignal::ESM_WaitForReceivers};
};

}  // namespace ovak
