// The static picture widget: its two slots, the picture reference kept
// current with the file, its drawing, size and the pictures dropped on it.
#include "formeditor/widgets/detail/VJsonWidgetStaticPicture.h"

#include <algorithm>

#include "formeditor/VJSONLayoutDocument.h"
#include "formeditor/VJSONUndo.h"
#include "forms/model/VJSONFormKeys.h"
#include "pictures/V8ZPictureProxy.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/graphics/VPictureData.h"
#include "platform/graphics/VPictureDrawSettings.h"
#include "platform/graphics/VPictureSVG.h"
#include "platform/graphics/VWindowAlignment.h"
#include "platform/gui/VScrap.h"
#include "values/VLocalizedStrings.h"
#include "formeditor/widgets/detail/VJsonWidgets.h"

namespace ovak {

namespace {
namespace K = VJSONFormKeys;
// Labels the undo step that HandleDrop opens.
constexpr ::LayoutObject::ObjectProperty kUndoLabelDropStaticPicture = 37;

// The drawing mode of a "pictureFormat" word (0: the settings' own).
int32_t StaticPictureMode(const VString& inFormat)
{
    // The words are compared exactly as the JSON spells them.
    if (inFormat.EqualToStringRaw(VString("scaled")))
        return kPictureScaledToFit;
    if (inFormat.EqualToStringRaw(VString("truncatedCenter")))
        return kPictureTruncatedCentered;
    if (inFormat.EqualToStringRaw(VString("tiled")))
        return kPictureTiled;
    if (inFormat.EqualToStringRaw(VString("truncatedTopLeft")))
        return kPictureTruncatedTopLeft;
    // An unknown or empty word ends here, and DrawObject then leaves the display mode of the fresh
    // settings in place.
    return 0;
}
}   // namespace

VJsonWidgetStaticPicture::VJsonWidgetStaticPicture(VJSONLayoutDocument* inDocument, VJSONObject* inJSON)
    : VJsonLayoutObject(inDocument, inJSON)
{
    _InitProperties();
}

VJsonWidgetStaticPicture::VJsonWidgetStaticPicture(VJSONLayoutDocument* inDocument)
    : VJsonLayoutObject(inDocument, VString("picture"))
{
    _InitProperties();
}

VJsonWidgetStaticPicture::~VJsonWidgetStaticPicture() = default;

// The text is looked up once, at the first call, and kept for the rest of the run, so a later
// change of language does not reach it. The English words stand in when there is no localizer, the
// key isn't found or the result is empty.
const VString& VJsonWidgetStaticPicture::PictureNotFoundText()
{
    static const VString sText = [] {
        VString text;
        const VLocalizedStringSource* localizer = GetLocalizedStringSource();
        if (localizer == nullptr || !localizer->LocalizeStringWithKey(VString("8ZClient_pictureNotFound"), text) ||
            text.IsEmpty())
            text = VString("Picture not found");
        return text;
    }();
    return sText;
}

void VJsonWidgetStaticPicture::_InitProperties()
{
    VJsonLayoutObject::_InitProperties();
    // A picture without the key is drawn centred and cut at the edges, through StaticPictureMode.
    InitProp(fPictureFormat, VString("truncatedCenter"), &K::pictureFormat, true);
    InitProp(fPicture, VString(), &K::picture, true);
}

// Reads the two slots and no picture: the file is first opened when UpdatePictureProxy is called,
// for drawing, sizing or copying.
void VJsonWidgetStaticPicture::DoReadFromJson()
{
    VJsonLayoutObject::DoReadFromJson();
    fPictureFormat.Load(GetAccessor());
    fPicture.Load(GetAccessor());
}

int VJsonWidgetStaticPicture::DoCanHandleProperty(ObjectProperty inID)
{
    // The path is always offered, whatever the base says.
    return inID == kProp_Picture ? 1 : VJsonLayoutObject::DoCanHandleProperty(inID);
}

VJSONLayoutProp* VJsonWidgetStaticPicture::GetOwnSlot(ObjectProperty inID)
{
    switch (inID) {
        case kProp_PictureFormat:
            return &fPictureFormat;
        case kProp_Picture:
            return &fPicture;
        default:
            return nullptr;
    }
}

// A new path makes the present reference stale; it is replaced at the next UpdatePictureProxy, not
// here.
void VJsonWidgetStaticPicture::OwnSlotChanged(ObjectProperty inID)
{
    if (inID == kProp_Picture)
        fPictureDirty = true;
    VJsonLayoutObject::OwnSlotChanged(inID);
}

bool VJsonWidgetStaticPicture::DoSetProperty(ObjectProperty inID, VJSONLayoutCommand* ioCommand, bool& outRefreshList,
                                             bool& outRelayout)
{
    switch (inID) {
        case kProp_PictureFormat:
            // The format needs no new reference, as DrawObject reads the word each time it draws.
            fPictureFormat.Set(*ioCommand, GetAccessor());
            outRefreshList = outRelayout = true;
            return true;
        case kProp_Picture:
            fPicture.Set(*ioCommand, GetAccessor());
            fPictureDirty = true;
            outRelayout = true;
            return true;
        default:
            return VJsonLayoutObject::DoSetProperty(inID, ioCommand, outRefreshList, outRelayout);
    }
}

// Stores the path made from the URL. When none can be made, the slot and the loaded picture stay
// as they were.
void VJsonWidgetStaticPicture::SetPictureProxyURL(const VString& inURL)
{
    VString path;
    if (!BuildPictureURL(inURL, path))
        return;
    fPicture.Set(path, GetAccessor(), nullptr);
    fPictureDirty = true;
}

// Stores the path as given, without the conversion that SetPictureProxyURL makes.
void VJsonWidgetStaticPicture::SetPictureFileSystemURL(const VString& inPath)
{
    fPicture.Set(inPath, GetAccessor(), nullptr);
    fPictureDirty = true;
}

// Adds exactly one entry, even for an empty path. UpdateExternalDependencies takes the new name
// from the front of its list, so the two must agree on that single entry.
void VJsonWidgetStaticPicture::GetListExternalDependencies(std::vector<VString>& ioList) const
{
    ioList.push_back(fPicture.Get());
}

void VJsonWidgetStaticPicture::UpdateExternalDependencies(const std::vector<VString>& inList)
{
    // The pasted files' new names: the picture stays as it was loaded.
    if (!inList.empty())
        fPicture.Set(inList.front(), GetAccessor(), nullptr);
}

// No value stands for a picture without a file or a file whose time can't be read.
// UpdatePictureProxy compares these results, so a file that vanishes or appears counts as a
// change. The error_code form keeps a missing file from throwing.
std::optional<std::filesystem::file_time_type> VJsonWidgetStaticPicture::PictureFileTime() const
{
    VFilePath file;
    if (!GetPictureFile(fPicture.Get(), file))
        return std::nullopt;
    std::error_code error;
    const auto time = std::filesystem::last_write_time(std::filesystem::path(file.GetPath().ToStdString()), error);
    if (error)
        return std::nullopt;
    return time;
}

// Gives the current picture reference, made on demand. The widget keeps the ownership, so the
// pointer holds only until a later call replaces the reference; callers must also be ready for
// null.
V8ZPictureProxy* VJsonWidgetStaticPicture::UpdatePictureProxy() const
{
    // Made anew after a path change or when there is none yet. The file's time is noted along with
    // it, as the base for later comparisons.
    if (fPictureDirty || fPictureProxy.Get() == nullptr) {
        fPictureProxy = VRefPtr<V8ZPictureProxy>(CreatePictureProxy(fPicture.Get()), false);
        fPictureFileTime = PictureFileTime();
        fPictureDirty = false;
        return fPictureProxy.Get();
    }
    const uint32_t stamp = GetActivationStamp();
    // While the application stays active the disk is not asked for the file's time; the reference
    // just synchronizes itself.
    if (stamp == fActivationStamp) {
        (void)fPictureProxy->Synchronize();
        return fPictureProxy.Get();
    }
    // Back from the background: a file changed, gone or come meanwhile
    // makes the reference again.
    const std::optional<std::filesystem::file_time_type> time = PictureFileTime();
    if (time != fPictureFileTime) {
        fPictureProxy = VRefPtr<V8ZPictureProxy>(CreatePictureProxy(fPicture.Get()), false);
        fPictureFileTime = time;
    }
    // Noted even if the file hadn't changed, so its time is checked once for each activation and
    // not at every drawing.
    fActivationStamp = stamp;
    return fPictureProxy.Get();
}

// Draws the picture in the mode of the format word, or a message box when there is no picture. The
// drag highlight comes last, so it lies on top of either.
void VJsonWidgetStaticPicture::DrawObject(VGraphicContext& ioContext, const ILayoutEditor* inEditor, short inDX,
                                          short inDY)
{
    const V8ZPictureProxy* proxy = UpdatePictureProxy();
    const Rect rect = GetScreenRect(inEditor, inDX, inDY);
    VRect box;
    MacRectToVRect(rect, box);
    if (proxy != nullptr && !proxy->GetPicture().IsPictEmpty()) {
        const VPictureData* data = proxy->GetPictureData();
        // A picture that is there but has no data or no extent draws nothing; the message is kept
        // for a missing or empty one.
        if (data != nullptr && proxy->GetWidth() > 0 && proxy->GetHeight() > 0) {
            VPictureDrawSettings_Base settings;
            if (const int32_t mode = StaticPictureMode(fPictureFormat.Get()); mode != 0)
                settings.fDisplayMode = mode;
            // A scaled vector picture is drawn whole.
            const bool scaledSVG = settings.fDisplayMode == kPictureScaledToFit && VSVGComponent::IsSVG(*data);
            // The settings' clip flag and the context's clip below must agree, or a scaled vector
            // picture would still be cut by one of them.
            settings.fClipToRect = scaledSVG ? 0 : 1;
            ioContext.SaveContext();
            if (!scaledSVG)
                ioContext.ClipRect(box);
            data->Draw(ioContext, box, &settings);
            (void)ioContext.RestoreContext();
        }
    } else {
        const VString& text = PictureNotFoundText();
        // The clip is undone by the matching restore below, so a long message stays inside the
        // object without cutting what is drawn afterwards.
        ioContext.SaveContext();
        ioContext.ClipRect(box);
        if (!text.IsEmpty()) {
            ioContext.SetFillColor(VColor(255, 255, 255));
            ioContext.SetLineColor(VColor(0, 0, 0));
            ioContext.FillRect(box);
            ioContext.FrameRect(box);
            ioContext.SetTextColor(VColor(255, 0, 0, 255));
            ioContext.DrawTextBox(text, box, AL_CENTER, true, AL_CENTER);
        }
        (void)ioContext.RestoreContext();
    }
    DrawDragHilite(ioContext, inEditor, rect);
}

// Leaves outPicture untouched when it answers false.
bool VJsonWidgetStaticPicture::GetOwnPicture(VPicture& outPicture) const
{
    const V8ZPictureProxy* proxy = UpdatePictureProxy();
    if (proxy == nullptr || proxy->GetPicture().IsPictEmpty())
        return false;
    outPicture = proxy->GetPicture();
    return true;
}

// Takes the picture's own size, held to the 16-bit range: a width of 40000 gives 32767. If either
// side is zero, both fall back to the object's present size, so a missing picture does not
// collapse the object.
void VJsonWidgetStaticPicture::BestSize(short& outWidth, short& outHeight) const
{
    outWidth = outHeight = 0;
    if (const V8ZPictureProxy* proxy = UpdatePictureProxy()) {
        outWidth = short(std::min<int32_t>(proxy->GetWidth(), 32767));
        outHeight = short(std::min<int32_t>(proxy->GetHeight(), 32767));
    }
    if (outWidth == 0 || outHeight == 0) {
        outWidth = GetWidth();
        outHeight = GetHeight();
    }
}

// With the alternate key down the drop is declined, even if the scrap holds a picture.
bool VJsonWidgetStaticPicture::AllowDrop(const VScrap* inScrap, Point, bool inAlternateKey) const
{
    return inScrap != nullptr && !inAlternateKey && ScrapHasPicture(*inScrap);
}

bool VJsonWidgetStaticPicture::HandleDrop(const VScrap& inScrap, Point)
{
    // Comes before the path is tried, so the drag highlight goes away even when the drop fails.
    DragLeave();
    VString path;
    if (!PicturePathFromScrap(inScrap, true, path))
        return false;   // no path of the form: the object stays as it was
    if (VJSONLayoutDocument* document = GetDocument()) {
        document->StartUndoCommand(kUndoLabelDropStaticPicture);
        // Created before the slot is set below, while it still holds the old path. Without a
        // document the picture changes with no undo step.
        document->AddUndoCommand(CreateUndoCommand(kProp_Picture));
    }
    fPicture.Set(path, GetAccessor(), nullptr);
    fPictureDirty = true;
    return true;
}

void widgetkind_Picture()
{
    // The word matches the type given by the document constructor.
    VJsonWidgets::RegisterWidget<VJsonWidgetStaticPicture>("picture", 5, 100, VJsonWidgets::kBestSize);
}

}   // namespace ovak
