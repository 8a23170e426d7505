// The static picture of a project form in the editor ("picture"): a
// picture whose file the form names by a path ("picture", relative to the
// form folder or under "/RESOURCES/") drawn in a format ("pictureFormat").
// The editor shows the real picture, made again when its file changed
// while the application was in the background, a missing-picture text
// when there is none, and takes pictures dropped on it.
// Thread rule: the task of the form editor.
#pragma once

#include <filesystem>
#include <optional>

#include "formeditor/VJsonLayoutObject.h"
#include "platform/core/VRefPtr.h"

class V8ZPictureProxy;

namespace ovak {

class VJsonWidgetStaticPicture : public VJsonLayoutObject {
public:
    static constexpr int kObjectKind = 5;
    enum : ObjectProperty { kProp_PictureFormat = 350, kProp_Picture = 352 };

    VJsonWidgetStaticPicture(VJSONLayoutDocument* inDocument, VJSONObject* inJSON);
    explicit VJsonWidgetStaticPicture(VJSONLayoutDocument* inDocument);
    ~VJsonWidgetStaticPicture() override;

    int GetObjectKind() const override { return kObjectKind; }
    // A static picture takes no events: a slot never bound to a key.
    VJSONLayoutProp_ScriptFlags& GetJSONScriptFlags() override { return fNoEvents; }
    void DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX, short inDY) override;
    // The picture's size in pixels; without a picture, the current size.
    void BestSize(short& outWidth, short& outHeight) const override;
    bool AllowDrop(const VScrap* inScrap, Point inWhere, bool inAlternateKey) const override;
    bool DragMove(Point inWhere, bool inAlternateKey) override { return !inAlternateKey; }
    bool HandleDrop(const VScrap& inScrap, Point inWhere) override;
    void GetListExternalDependencies(std::vector<VString>& ioList) const override;
    void UpdateExternalDependencies(const std::vector<VString>& inList) override;
    // The picture of its file, read again when the reference is out of date.
    bool GetOwnPicture(VPicture& outPicture) const override;

    // The picture named by a picture reference URL (made a path of the
    // form) or by a path as it stands; nothing changes when the URL has no
    // path of the form.
    void SetPictureProxyURL(const VString& inURL);
    void SetPictureFileSystemURL(const VString& inPath);

    // The text shown for a missing picture: the localized one, else
    // "Picture not found".
    static const VString& PictureNotFoundText();

protected:
    void _InitProperties() override;
    void DoReadFromJson() override;
    int DoCanHandleProperty(ObjectProperty inID) override;
    VJSONLayoutProp* GetOwnSlot(ObjectProperty inID) override;
    void OwnSlotChanged(ObjectProperty inID) override;
    bool DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                       bool& outRelayout) override;

private:
    // Brings the picture reference up to date: made again after a change
    // of "picture", and when the application was activated again since the
    // last look and the reference's file changed meanwhile.
    V8ZPictureProxy* UpdatePictureProxy() const;
    // The modification time of the picture's file, when it exists.
    std::optional<std::filesystem::file_time_type> PictureFileTime() const;

    VJSONLayoutProp_ScriptFlags fNoEvents;
    VJSONLayoutProp_VString fPictureFormat;
    VJSONLayoutProp_VString fPicture;
    mutable VRefPtr<V8ZPictureProxy> fPictureProxy;
    mutable bool fPictureDirty = true;
    mutable uint32_t fActivationStamp = 0;
    mutable std::optional<std::filesystem::file_time_type> fPictureFileTime;
};

}   // namespace ovak
