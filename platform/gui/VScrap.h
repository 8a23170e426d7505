// A pasteboard content: an ordered list of items, each holding data under
// one or more kinds (texts such as "public.utf8-plain-text"): text,
// picture bytes, file references, value bags and the application's
// private kinds. The system pasteboard (VPasteboard) and the data of a
// drag are scraps. Every change raises the change count, so that a reader
// can tell whether the content was replaced since it last looked.
// Thread rule: main task and cooperative processes (one at a time); no lock.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/VFilePath.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VTypes.h"

namespace ovak {

class VPicture;

class VValueBag;

// Kinds the layer knows. Any other text is a kind too (private kinds of
// the application begin with "private." or a reversed domain name).
inline constexpr char SCRAP_KIND_TEXT[] = "public.utf8-plain-text";
// Text as UTF-16 code units of the machine's byte order.
inline constexpr char SCRAP_KIND_UTF16_TEXT[] = "public.utf16-plain-text";
inline constexpr char SCRAP_KIND_FILE_URL[] = "public.file-url";
inline constexpr char SCRAP_KIND_PNG[] = "public.png";
inline constexpr char SCRAP_KIND_JPEG[] = "public.jpeg";
inline constexpr char SCRAP_KIND_TIFF[] = "public.tiff";
inline constexpr char SCRAP_KIND_GIF[] = "com.compuserve.gif";
inline constexpr char SCRAP_KIND_BMP[] = "com.microsoft.bmp";
inline constexpr char SCRAP_KIND_SVG[] = "public.svg-image";
inline constexpr char SCRAP_KIND_PDF[] = "com.adobe.pdf";
// A styled text as span text (UTF-8), put with its plain text.
inline constexpr char SCRAP_KIND_SPAN_TEXT[] = "private.ovak.span-text";
// The identity of the process that wrote the content (PutPID, SamePID).
inline constexpr char SCRAP_KIND_PROCESS_ID[] = "private.ovak.process-id";

// One item of a scrap: data by kind, in the order the kinds were put.
class VScrapItem {
public:
    // Replaces the data of that kind, or adds the kind at the end.
    void PutData(const VString& inKind, const void* inData, size_t inLength);
    bool HasKind(const VString& inKind) const { return _Find(inKind) != nullptr; }
    // Null when the item has no data of that kind.
    const std::vector<uint8_t>* GetData(const VString& inKind) const { return _Find(inKind); }
    bool RemoveKind(const VString& inKind);
    size_t GetKindCount() const { return fData.size(); }
    VString GetNthKind(size_t inIndex) const;   // empty past the end
    bool IsEmpty() const { return fData.empty(); }

private:
    const std::vector<uint8_t>* _Find(const VString& inKind) const;

    std::vector<std::pair<std::string, std::vector<uint8_t>>> fData;   // kind (UTF-8), bytes
};

class VScrap : public VObject, public IRefCountable {
public:
    VScrap() = default;
    // A copy holds the same items; its change count starts anew.
    VScrap(const VScrap& inOther);
    VScrap& operator=(const VScrap& inOther);
    ~VScrap() override;

    // The system pasteboard (the VPasteboard singleton).
    static VScrap& GetPublicScrap();

    // Raised by every change; never goes back.
    int32_t GetChangeCount() const { return fChangeCount; }

    // Empties the content (one change).
    void ClearAllData();
    // Replaces the content with a copy of another scrap's items (one change).
    void CopyFrom(const VScrap& inSource);

    // Items. The kind-based calls below read the first item that has the
    // kind and write into the first item (created when there is none),
    // except the file references, which are one item per file.
    size_t GetItemCount() const { return fItems.size(); }
    const VScrapItem* GetItem(size_t inIndex) const { return inIndex < fItems.size() ? &fItems[inIndex] : nullptr; }
    // Appends an item (one change); an empty item is not added.
    void AddItem(const VScrapItem& inItem);

    // Raw data. PutData answers false (and changes nothing) for an empty
    // kind or a null pointer with a non-zero length.
    [[nodiscard]] bool PutData(const VString& inKind, const void* inData, size_t inLength);
    [[nodiscard]] bool PutData(const VString& inKind, const std::vector<uint8_t>& inData)
    {
        return PutData(inKind, inData.data(), inData.size());
    }
    bool IsDataAvailable(const VString& inKind) const { return _FindData(inKind) != nullptr; }
    // The size of the data of that kind; 0 when absent (IsDataAvailable tells).
    size_t GetDataSize(const VString& inKind) const;
    // False and an empty buffer when absent.
    bool GetData(const VString& inKind, std::vector<uint8_t>& outData) const;
    // Every kind present, first item first, each once.
    std::vector<VString> GetKinds() const;
    // The same as three parallel lists: the kind, the system's name of the
    // kind (the same text here) and a readable name ("Text", "PNG picture";
    // the kind itself for a kind the layer does not know).
    void GetAvailableKinds(std::vector<VString>& outKinds, std::vector<VString>& outNativeKinds,
                           std::vector<VString>& outNames) const;

    // Text, stored as UTF-8 with line ends converted by inMode.
    [[nodiscard]] bool PutText(const VString& inText, ECarriageReturnMode inMode = eCRM_LF);
    bool IsTextAvailable() const { return IsDataAvailable(VString(SCRAP_KIND_TEXT)); }
    bool GetText(VString& outText) const;

    // Pictures as the bytes of a picture file under their picture kind
    // (SCRAP_KIND_PNG and the others above). IsPictureAvailable is true
    // for picture data of any kind, and, with outFromFile given, also for a
    // file reference whose name ends in a picture extension (then
    // *outFromFile tells which was found).
    [[nodiscard]] bool PutPictureData(const VString& inKind, const std::vector<uint8_t>& inBytes);
    bool IsPictureAvailable(bool* outFromFile = nullptr) const;
    // The first picture data: its kind and bytes; false when none.
    bool GetPictureData(VString& outKind, std::vector<uint8_t>& outBytes) const;
    static bool IsPictureKind(const VString& inKind);
    // The pasteboard kind of a picture value's MIME type and back (empty
    // for a type the pasteboard does not carry).
    static VString PictureKindOfMime(const VString& inMime);
    static VString MimeOfPictureKind(const VString& inKind);
    // A picture value as its kind's data (false for an empty picture or a
    // type the pasteboard does not carry), and the first picture back
    // (false, the output left alone, when there is none).
    [[nodiscard]] bool PutPicture(const VPicture& inPicture);
    bool GetPicture(VPicture& outPicture) const;

    // File references, one item per file, as "file://" URLs of absolute
    // paths. A relative or empty path is refused (false).
    [[nodiscard]] bool PutFilePath(const VFilePath& inPath);
    [[nodiscard]] bool PutFilePaths(const std::vector<VFilePath>& inPaths);
    bool IsFileAvailable() const { return IsDataAvailable(VString(SCRAP_KIND_FILE_URL)); }
    std::vector<VFilePath> GetFilePaths() const;
    bool GetFirstFilePath(VFilePath& outPath) const;

    // Value bags, in the bag's stream form.
    [[nodiscard]] bool PutBag(const VString& inKind, const VValueBag& inBag);
    // False (and the bag untouched) when absent or unreadable.
    bool GetBag(const VString& inKind, VValueBag& outBag) const;

    // The writing process: PutPID marks the content with this process's
    // identity; SamePID tells whether the mark is this process's.
    [[nodiscard]] bool PutPID();
    bool SamePID() const;

protected:
    void _Touch() { ++fChangeCount; }

private:
    const std::vector<uint8_t>* _FindData(const VString& inKind) const;

    std::vector<VScrapItem> fItems;
    int32_t fChangeCount = 0;
};

}  // namespace ovak
