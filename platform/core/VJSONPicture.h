// A picture carried inside JSON values: a JSON object built on an
// implementation that holds a copy of the picture (copies share the
// encoded bytes). Only what the language's value mapping needs: making
// such an object and recognising one again.
// Thread rule: that of the object it is built into.
#pragma once

#include <new>

#include "platform/core/VJSONValue.h"
#include "platform/core/VPictureValue.h"

namespace ovak {

class VJSONPicture : public IJSONObject {
public:
    // A new JSON object around a copy of the picture (one count for the
    // caller), or null when memory is short.
    static VJSONObject* CreateJSONObject(const VPicture& inPicture)
    {
        VJSONPicture* impl = new (std::nothrow) VJSONPicture(inPicture);
        if (impl == nullptr)
            return nullptr;
        VJSONObject* object = new (std::nothrow) VJSONObject(impl);
        impl->Release();
        return object;
    }
    // The picture implementation of the object, or null for any other object.
    static VJSONPicture* CastJSONObject(const VJSONObject* inObject)
    {
        return inObject != nullptr ? dynamic_cast<VJSONPicture*>(inObject->GetImpl()) : nullptr;
    }

    const VPicture& GetPicture() const { return fPicture; }
    bool IJSON_IsSharable() const override { return false; }

private:
    explicit VJSONPicture(const VPicture& inPicture) : fPicture(inPicture) {}
    VPicture fPicture;
};

}  // namespace ovak
