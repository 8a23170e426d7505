// Pasteboard contents: items of data by kind, and the text, picture, file,
// bag and process-identity forms written over them. File references are
// stored as percent-encoded "file://" URLs so that any byte of a path
// survives the round trip.
#include "platform/gui/VScrap.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/core/VPercentDecoding.h"
#include "platform/core/VPictureValue.h"
#include "platform/core/VURL.h"
#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"
#include "platform/graphics/VPictureKinds.h"
#include "platform/gui/VPasteboard.h"

namespace ovak {

namespace {

// Keeps a scrap as a list of items, each a list of kind and bytes pairs, and converts text,
// pictures, file paths, bags and the process number to and from those bytes. Most writers end in
// PutData, which works on the first item, while file paths append an item each. Readers go through
// the items in order and take the first match. The writers add to what is there, so a caller that
// wants only its own content clears the scrap first. Each method that changes the scrap's items
// calls _Touch afterwards, once per change.
const char kFileURLPrefix[] = "file://";

struct KindName {
    const char* fKind;
    const char* fName;
    const char* fExtension;   // a picture file extension, or null
};

// Serves both the display names and the test for picture kinds: a row counts as a picture exactly
// when its extension is not null.
const KindName kKnownKinds[] = {
    {SCRAP_KIND_TEXT, "Text", nullptr},
    {SCRAP_KIND_UTF16_TEXT, "UTF-16 text", nullptr},
    {SCRAP_KIND_FILE_URL, "File reference", nullptr},
    {SCRAP_KIND_PNG, "PNG picture", "png"},
    {SCRAP_KIND_JPEG, "JPEG picture", "jpg"},
    {SCRAP_KIND_TIFF, "TIFF picture", "tif"},
    {SCRAP_KIND_GIF, "GIF picture", "gif"},
    {SCRAP_KIND_BMP, "BMP picture", "bmp"},
    {SCRAP_KIND_SVG, "SVG picture", "svg"},
    {SCRAP_KIND_PDF, "PDF document", "pdf"},
};

// Lower case only, because the file's extension is lowered before the comparison. Both spellings
// of JPEG and TIFF extensions are listed.
const char* const kPictureExtensions[] = {"png", "jpg", "jpeg", "tif", "tiff", "gif", "bmp", "svg", "pdf"};

std::string EncodeFileURL(const std::string& inPath) { return kFileURLPrefix + vPercentEncode(inPath, "/"); }

bool DecodeFileURL(const std::vector<uint8_t>& inURL, VFilePath& outPath)
{
    std::string url(inURL.begin(), inURL.end());
    // sizeof counts the terminator too, hence the minus one: seven characters.
    const size_t prefix = sizeof(kFileURLPrefix) - 1;
    if (url.compare(0, prefix, kFileURLPrefix) != 0)
        return false;
    std::string path;
    if (!vPercentDecode(url.substr(prefix), path, true))
        return false;
    outPath.FromPosix(VString(path));
    return outPath.IsValid();
}

}  // namespace

void VScrapItem::PutData(const VString& inKind, const void* inData, size_t inLength)
{
    std::string kind = inKind.ToStdString();
    const auto* bytes = static_cast<const uint8_t*>(inData);
    std::vector<uint8_t> data(bytes, bytes + inLength);
    // A kind occurs once in an item. Replacing its bytes in place keeps its position, and so the
    // order in which GetNthKind lists the kinds.
    for (auto& [k, d] : fData) {
        if (k == kind) {
            d = std::move(data);
            return;
        }
    }
    fData.emplace_back(std::move(kind), std::move(data));
}

bool VScrapItem::RemoveKind(const VString& inKind)
{
    std::string kind = inKind.ToStdString();
    for (auto it = fData.begin(); it != fData.end(); ++it) {
        if (it->first == kind) {
            fData.erase(it);
            return true;
        }
    }
    return false;
}

VString VScrapItem::GetNthKind(size_t inIndex) const
{
    return inIndex < fData.size() ? VString(fData[inIndex].first) : VString();
}

// The pointer refers into fData, so it must not be kept across a change to the item.
const std::vector<uint8_t>* VScrapItem::_Find(const VString& inKind) const
{
    std::string kind = inKind.ToStdString();
    for (const auto& [k, d] : fData)
        if (k == kind)
            return &d;
    return nullptr;
}

VScrap::VScrap(const VScrap& inOther) : VObject(inOther), IRefCountable(inOther), fItems(inOther.fItems) {}

VScrap& VScrap::operator=(const VScrap& inOther)
{
    // The test matters because CopyFrom counts as a change even when source and target are the
    // same scrap.
    if (this != &inOther)
        CopyFrom(inOther);
    return *this;
}

VScrap::~VScrap() = default;

VScrap& VScrap::GetPublicScrap() { return VPasteboard::Get(); }

void VScrap::ClearAllData()
{
    fItems.clear();
    _Touch();
}

void VScrap::CopyFrom(const VScrap& inSource)
{
    // Copying a scrap onto itself skips the assignment but still reaches _Touch.
    if (this != &inSource)
        fItems = inSource.fItems;
    _Touch();
}

void VScrap::AddItem(const VScrapItem& inItem)
{
    // An empty item is dropped without counting as a change.
    if (inItem.IsEmpty())
        return;
    fItems.push_back(inItem);
    _Touch();
}

bool VScrap::PutData(const VString& inKind, const void* inData, size_t inLength)
{
    // Null data is accepted with length zero. The kind is then present with no bytes, which
    // GetDataSize reports as 0, just like a missing kind; GetData tells the two apart by its
    // result.
    if (inKind.IsEmpty() || (inData == nullptr && inLength != 0))
        return false;
    // The first item is made on demand. If file paths were put first, data written later joins the
    // item of the first path.
    if (fItems.empty())
        fItems.emplace_back();
    fItems.front().PutData(inKind, inData, inLength);
    _Touch();
    return true;
}

// When several items hold the kind, the earliest wins. The pointer is good only until the scrap
// changes.
const std::vector<uint8_t>* VScrap::_FindData(const VString& inKind) const
{
    for (const VScrapItem& item : fItems)
        if (const std::vector<uint8_t>* data = item.GetData(inKind))
            return data;
    return nullptr;
}

size_t VScrap::GetDataSize(const VString& inKind) const
{
    const std::vector<uint8_t>* data = _FindData(inKind);
    return data != nullptr ? data->size() : 0;
}

bool VScrap::GetData(const VString& inKind, std::vector<uint8_t>& outData) const
{
    const std::vector<uint8_t>* data = _FindData(inKind);
    if (data == nullptr) {
        outData.clear();
        return false;
    }
    outData = *data;
    return true;
}

std::vector<VString> VScrap::GetKinds() const
{
    std::vector<VString> kinds;
    std::vector<std::string> seen;
    for (const VScrapItem& item : fItems) {
        for (size_t i = 0; i < item.GetKindCount(); ++i) {
            std::string kind = item.GetNthKind(i).ToStdString();
            // Kinds are listed in the order they first appear: two file items, the second also
            // holding text, give the file kind once and then the text kind.
            if (std::find(seen.begin(), seen.end(), kind) == seen.end()) {
                seen.push_back(kind);
                kinds.emplace_back(kind);
            }
        }
    }
    return kinds;
}

void VScrap::GetAvailableKinds(std::vector<VString>& outKinds, std::vector<VString>& outNativeKinds,
                               std::vector<VString>& outNames) const
{
    outKinds = GetKinds();
    outNativeKinds = outKinds;
    outNames.clear();
    for (const VString& kind : outKinds) {
        std::string k = kind.ToStdString();
        // A kind outside the table is its own name, which keeps the three lists equally long and
        // matched by index.
        VString name = kind;
        for (const KindName& known : kKnownKinds)
            if (k == known.fKind)
                name = VString(known.fName);
        outNames.push_back(name);
    }
}

bool VScrap::PutText(const VString& inText, ECarriageReturnMode inMode)
{
    VString text = inText;
    text.ConvertCarriageReturns(inMode);
    // Taken after the line ends are converted, so the stored length is that of the converted text.
    std::string utf8 = text.ToStdString();
    return PutData(VString(SCRAP_KIND_TEXT), utf8.data(), utf8.size());
}

bool VScrap::GetText(VString& outText) const
{
    const std::vector<uint8_t>* data = _FindData(VString(SCRAP_KIND_TEXT));
    if (data == nullptr) {
        outText.Clear();
        return false;
    }
    // The stored bytes have no terminator, so the length has to be passed.
    outText = VString(reinterpret_cast<const char*>(data->data()), VSize(data->size()));
    return true;
}

bool VScrap::IsPictureKind(const VString& inKind)
{
    std::string k = inKind.ToStdString();
    for (const KindName& known : kKnownKinds)
        if (known.fExtension != nullptr && k == known.fKind)
            return true;
    return false;
}

bool VScrap::PutPictureData(const VString& inKind, const std::vector<uint8_t>& inBytes)
{
    if (!IsPictureKind(inKind) || inBytes.empty())
        return false;
    return PutData(inKind, inBytes);
}

bool VScrap::IsPictureAvailable(bool* outFromFile) const
{
    if (outFromFile != nullptr)
        *outFromFile = false;
    for (const VScrapItem& item : fItems)
        for (size_t i = 0; i < item.GetKindCount(); ++i)
            if (IsPictureKind(item.GetNthKind(i)))
                return true;
    // Only a caller that passes outFromFile gets the search through file references; for others
    // picture data alone counts.
    if (outFromFile == nullptr)
        return false;
    // Files are judged by extension only and are not opened: "PHOTO.JPG" is lowered to "jpg" and
    // matches.
    for (const VFilePath& path : GetFilePaths()) {
        VString extension;
        if (!path.GetExtension(extension))
            continue;
        std::string ext = extension.ToStdString();
        // The lambda takes unsigned char because std::tolower is undefined for negative values,
        // which plain char can hold for non-ASCII bytes.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        for (const char* known : kPictureExtensions) {
            if (ext == known) {
                *outFromFile = true;
                return true;
            }
        }
    }
    return false;
}

bool VScrap::GetPictureData(VString& outKind, std::vector<uint8_t>& outBytes) const
{
    // Only picture data is looked at, not file references. After IsPictureAvailable has set
    // outFromFile to true this returns false, and the caller has to go through GetFilePaths.
    for (const VScrapItem& item : fItems) {
        for (size_t i = 0; i < item.GetKindCount(); ++i) {
            VString kind = item.GetNthKind(i);
            if (IsPictureKind(kind)) {
                outKind = kind;
                outBytes = *item.GetData(kind);
                return true;
            }
        }
    }
    outKind.Clear();
    outBytes.clear();
    return false;
}

bool VScrap::PutFilePath(const VFilePath& inPath) { return PutFilePaths({inPath}); }

bool VScrap::PutFilePaths(const std::vector<VFilePath>& inPaths)
{
    // The items are built aside first, so one bad path refuses the whole call: with three paths
    // and a relative second one, nothing is added.
    std::vector<VScrapItem> items;
    for (const VFilePath& path : inPaths) {
        std::string posix = path.GetPath().ToStdString();
        if (posix.empty() || posix[0] != '/')
            return false;
        std::string url = EncodeFileURL(posix);
        VScrapItem item;
        item.PutData(VString(SCRAP_KIND_FILE_URL), url.data(), url.size());
        items.push_back(std::move(item));
    }
    if (items.empty())
        return false;
    // One item per path lets several files sit side by side, since a single item holds just one
    // entry of a kind. The whole batch counts as one change.
    fItems.insert(fItems.end(), items.begin(), items.end());
    _Touch();
    return true;
}

std::vector<VFilePath> VScrap::GetFilePaths() const
{
    std::vector<VFilePath> paths;
    for (const VScrapItem& item : fItems) {
        const std::vector<uint8_t>* url = item.GetData(VString(SCRAP_KIND_FILE_URL));
        VFilePath path;
        // Items without a file reference, or with one that doesn't decode to a valid path, are
        // skipped, so positions in the result need not match item positions.
        if (url != nullptr && DecodeFileURL(*url, path))
            paths.push_back(path);
    }
    return paths;
}

bool VScrap::GetFirstFilePath(VFilePath& outPath) const
{
    std::vector<VFilePath> paths = GetFilePaths();
    if (paths.empty()) {
        outPath.Clear();
        return false;
    }
    outPath = paths.front();
    return true;
}

bool VScrap::PutBag(const VString& inKind, const VValueBag& inBag)
{
    VPtrStream stream;
    if (stream.OpenWriting() != VE_OK)
        return false;
    VError err = inBag.WriteToStream(&stream);
    // CloseWriting stands first in the condition so that the stream is closed even when writing
    // the bag failed.
    if (stream.CloseWriting() != VE_OK || err != VE_OK)
        return false;
    return PutData(inKind, stream.GetDataPtr(), stream.GetDataSize());
}

bool VScrap::GetBag(const VString& inKind, VValueBag& outBag) const
{
    const std::vector<uint8_t>* data = _FindData(inKind);
    if (data == nullptr)
        return false;
    VConstPtrStream stream(data->data(), VSize(data->size()));
    if (stream.OpenReading() != VE_OK)
        return false;
    // Read into a local bag, so outBag keeps its value when the data is missing or damaged. As in
    // PutBag, the stream is closed before the read error is looked at.
    VValueBag bag;
    VError err = bag.ReadFromStream(&stream);
    if (stream.CloseReading() != VE_OK || err != VE_OK)
        return false;
    outBag = bag;
    return true;
}

bool VScrap::PutPID()
{
    int64_t pid = int64_t(::getpid());
    // Stored as the raw eight bytes in the machine's own byte order, which SamePID reads back the
    // same way.
    return PutData(VString(SCRAP_KIND_PROCESS_ID), &pid, sizeof(pid));
}

bool VScrap::SamePID() const
{
    const std::vector<uint8_t>* data = _FindData(VString(SCRAP_KIND_PROCESS_ID));
    // The size is checked first because any bytes can be put under this kind, and the memcpy below
    // reads exactly eight.
    if (data == nullptr || data->size() != sizeof(int64_t))
        return false;
    int64_t pid = 0;
    std::memcpy(&pid, data->data(), sizeof(pid));
    return pid == int64_t(::getpid());
}

namespace {

// Picture kinds of the pasteboard and the MIME types of picture values.
const struct {
    // Read in both directions, by PictureKindOfMime and MimeOfPictureKind. A new picture kind
    // needs a row here as well as in kKnownKinds, or PutPicture can't reach it and GetPicture gets
    // an empty MIME type.
    const char* fScrapKind;
    const char* fMime;
} kPictureKinds[] = {
    {SCRAP_KIND_PNG, "image/png"},       {SCRAP_KIND_JPEG, "image/jpeg"}, {SCRAP_KIND_TIFF, "image/tiff"},
    {SCRAP_KIND_GIF, "image/gif"},       {SCRAP_KIND_BMP, "image/bmp"},   {SCRAP_KIND_SVG, "image/svg+xml"},
    {SCRAP_KIND_PDF, "application/pdf"},
};

}   // namespace

VString VScrap::PictureKindOfMime(const VString& inMime)
{
    // The match is exact and case-sensitive: "image/png" is found, "image/PNG" gives an empty
    // string.
    const std::string mime = inMime.ToStdString();
    for (const auto& k : kPictureKinds)
        if (mime == k.fMime)
            return VString(k.fScrapKind);
    return VString();
}

VString VScrap::MimeOfPictureKind(const VString& inKind)
{
    const std::string kind = inKind.ToStdString();
    for (const auto& k : kPictureKinds)
        if (kind == k.fScrapKind)
            return VString(k.fMime);
    return VString();
}

bool VScrap::PutPicture(const VPicture& inPicture)
{
    // A picture's kind text may be an extension, or missing: its bytes
    // then tell their format.
    VString mime = inPicture.GetKindText();
    // Each step runs only if the one before gave no known MIME type, so a recognised kind text
    // wins over what the bytes would say.
    if (PictureKindOfMime(mime).IsEmpty())
        mime = GetPictureKindOfExtension(mime);
    if (PictureKindOfMime(mime).IsEmpty())
        mime = GetPictureKindOfData(inPicture.GetDataPtr(), inPicture.GetDataSize());
    const VString kind = PictureKindOfMime(mime);
    if (kind.IsEmpty() || inPicture.IsPictEmpty())
        return false;
    const std::vector<uint8_t> bytes(inPicture.GetDataPtr(), inPicture.GetDataPtr() + inPicture.GetDataSize());
    return PutPictureData(kind, bytes);
}

bool VScrap::GetPicture(VPicture& outPicture) const
{
    VString kind;
    std::vector<uint8_t> bytes;
    // The extra test for empty bytes is needed because PutData, unlike PutPictureData, accepts a
    // picture kind with no data.
    if (!GetPictureData(kind, bytes) || bytes.empty())
        return false;
    // outPicture is assigned only after the bytes were accepted, so a failure leaves the caller's
    // picture alone.
    VPicture picture;
    if (picture.FromPtr(bytes.data(), VSize(bytes.size()), MimeOfPictureKind(kind)) != VE_OK)
        return false;
    outPicture = picture;
    return true;
}

}  // namespace ovak
