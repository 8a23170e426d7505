// The native document form: written as a ZIP in memory, read back with
// every declared size checked against the caps before anything is read,
// entries that leave the archive refused, and every failure answered with
// one code.
#include "platform/text/VDocNativeFormat.h"

#include <cstring>

#include "platform/core/VDefended.h"
#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/graphics/VPictureData.h"
#include "platform/text/VDocText.h"
#include "platform/text/VStyledText.h"
#include "platform/zip/VZipArchive.h"
#include "platform/core/VMemoryBuffer.h"

namespace ovak {

namespace {

// The entry names are shared by Write and the reader below; changing one makes archives written
// earlier unreadable.
constexpr const char* kDocNativeDocumentEntry = "document.xhtml";
constexpr const char* kDocNativeMetaEntry = "meta.json";
constexpr const char* kDocNativePicturesFolder = "pictures/";
// The format name and version in this text must agree with kDocNativeFormatName and with the
// version that docnative_ReadArchive compares, or the reader refuses what Write makes.
constexpr const char* kDocNativeMeta = "{\"format\":\"8Z-document\",\"version\":1}";
constexpr const char* kDocNativeFormatName = "8Z-document";
constexpr uint64_t kDocNativeMaxMetaBytes = 4096;

// The number of a picture entry's name ("pictures/12" gives 12); 0 for any
// other name.
uint32_t docnative_PictureNumber(const std::string& inName)
{
    const size_t prefix = std::strlen(kDocNativePicturesFolder);
    if (inName.size() <= prefix || inName.size() > prefix + 9 ||
        inName.compare(0, prefix, kDocNativePicturesFolder) != 0)
        return 0;
    uint32_t number = 0;
    for (size_t i = prefix; i < inName.size(); ++i) {
        if (inName[i] < '0' || inName[i] > '9')
            return 0;
        number = number * 10 + uint32_t(inName[i] - '0');
    }
    return number;
}

// Sets the one error and returns null, so a caller can refuse in a single return statement.
VDocText* docnative_Refuse(VError& outError)
{
    outError = vThrowError(VE_DOC_NOT_NATIVE_FORMAT);
    return nullptr;
}

// The document of an archive, or null for anything that is not one.
VDocText* docnative_ReadArchive(const void* inBytes, size_t inSize)
{
    VRefPtr<VZipArchive> archive(VZipArchive::OpenFromBytes(inBytes, VSize(inSize), VString()), false);
    if (!archive || archive->GetRefusedCount() != 0 || archive->GetEntries().size() > VDocNativeFormat::kMaxEntries)
        return nullptr;
    const VZipEntryInfo* meta = archive->FindEntry(VString(kDocNativeMetaEntry), false);
    const VZipEntryInfo* document = archive->FindEntry(VString(kDocNativeDocumentEntry), false);
    if (meta == nullptr || document == nullptr || meta->fSize > kDocNativeMaxMetaBytes ||
        document->fSize > VDocNativeFormat::kMaxDocumentBytes)
        return nullptr;
    // Every declared size is checked before anything is read.
    uint64_t total = document->fSize;
    for (const VZipEntryInfo& entry : archive->GetEntries()) {
        if (docnative_PictureNumber(entry.fName.ToStdString()) == 0)
            continue;
        if (entry.fSize > VDocNativeFormat::kMaxPictureBytes)
            return nullptr;
        total += entry.fSize;
        if (total > VDocNativeFormat::kMaxTotalBytes)
            return nullptr;
    }

    VMemoryBuffer<> metaBytes;
    // The cap is handed to the read as well, besides the test of the declared size.
    if (archive->ReadEntry(*meta, metaBytes, kDocNativeMaxMetaBytes) != VE_OK)
        return nullptr;
    VJSONValue metaValue;
    const VJSONObject* metaObject = nullptr;
    VString format;
    double version = 0;
    // When parsing fails the object stays null, so the test below covers broken JSON, JSON that is
    // no object, and a wrong format or version together.
    if (VJSONImporter::ParseUTF8(metaBytes.GetDataPtr(), metaBytes.GetDataSize(), metaValue) == VE_OK)
        metaObject = metaValue.GetObject();
    if (metaObject == nullptr || !metaObject->GetPropertyAsString(VString("format"), format) ||
        format != kDocNativeFormatName || !metaObject->GetPropertyAsNumber(VString("version"), version) || version != 1)
        return nullptr;

    VMemoryBuffer<> xhtmlBytes;
    if (archive->ReadEntry(*document, xhtmlBytes, VDocNativeFormat::kMaxDocumentBytes) != VE_OK)
        return nullptr;
    VString xhtml;
    xhtml.FromUTF8(static_cast<const char*>(xhtmlBytes.GetDataPtr()), xhtmlBytes.GetDataSize());
    VRefPtr<VDocText> doc(VDocHTMLParserSerializer::ParseDocument(xhtml), false);
    if (!doc)
        return nullptr;
    // A second walk, since the pictures need the parsed document to be stored in. One that cannot
    // be read or decoded refuses the whole archive.
    for (const VZipEntryInfo& entry : archive->GetEntries()) {
        const uint32_t number = docnative_PictureNumber(entry.fName.ToStdString());
        if (number == 0 || entry.fIsFolder)
            continue;
        VMemoryBuffer<> picture;
        if (archive->ReadEntry(entry, picture, VDocNativeFormat::kMaxPictureBytes) != VE_OK)
            return nullptr;
        // Bytes that are no picture the codecs know (damaged, unknown or
        // oversized by their header) make the archive no document.
        VRefPtr<VPictureData> decoded;
        if (VPictureData::Create(static_cast<const uint8_t*>(picture.GetDataPtr()), size_t(picture.GetDataSize()),
                                 VString(), decoded) != VE_OK ||
            !decoded)
            return nullptr;
        // Rebuilds the id that Write turned into the entry name: "pictures/12" becomes "#12".
        VString id("#");
        id.AppendLong(int32_t(number));
        doc->SetPictureData(id, std::string(static_cast<const char*>(picture.GetDataPtr()), picture.GetDataSize()));
    }
    return doc.Forget();
}

}   // namespace

// A quick test of the first four bytes, the signature of a ZIP local file header. It does not show
// that the archive holds a document; Read finds that out. An archive without entries starts with
// another signature and is not accepted.
bool VDocNativeFormat::LooksNative(const void* inBytes, size_t inSize)
{
    return inBytes != nullptr && inSize >= 4 && std::memcmp(inBytes, "PK\x03\x04", 4) == 0;
}

// Adds the meta entry, the document and then the pictures, and stops at the first error. outBytes
// is cleared first, so no earlier content is left in it when an entry cannot be added.
VError VDocNativeFormat::Write(const VDocText& inDoc, std::string& outBytes)
{
    outBytes.clear();
    VZipWriter writer;
    const std::string xhtml = VDocHTMLParserSerializer::SerializeDocument(inDoc).ToStdString();
    if (VError err = writer.AddBytes(VString(kDocNativeMetaEntry), kDocNativeMeta, std::strlen(kDocNativeMeta), 0);
        err != VE_OK)
        return err;
    if (VError err = writer.AddBytes(VString(kDocNativeDocumentEntry), xhtml.data(), xhtml.size(), -1); err != VE_OK)
        return err;
    for (const VString& id : inDoc.GetPictureDataIDs()) {
        const std::string name = id.ToStdString();
        // The '#' of the id gives way to the folder: "#12" becomes "pictures/12". The finished
        // name is checked with the function the reader uses, so no picture is written that it
        // would pass over.
        VString entry(kDocNativePicturesFolder);
        entry += VString(name.substr(1).c_str());
        // Only "#<n>" names have an entry; the writer gives no other.
        if (name.size() < 2 || name[0] != '#' || docnative_PictureNumber(entry.ToStdString()) == 0)
            continue;
        const std::string* bytes = inDoc.GetPictureData(id);
        if (OVAK_NEVER(bytes == nullptr))
            continue;
        if (VError err = writer.AddBytes(entry, bytes->data(), bytes->size(), 0); err != VE_OK)
            return err;
    }
    return writer.FinishToBytes(outBytes);
}

VDocText* VDocNativeFormat::Read(const void* inBytes, size_t inSize, VError& outError)
{
    outError = VE_OK;
    if (!LooksNative(inBytes, inSize))
        return docnative_Refuse(outError);
    // Declared outside the block so that the document outlives the error drop. The refusal also
    // comes after the block: thrown within it, the error would fall under the drop as well.
    VRefPtr<VDocText> doc;
    {
        // What the archive and the parsers push gives way to the one answer.
        StErrorDrop drop;
        doc.Adopt(docnative_ReadArchive(inBytes, inSize));
    }
    if (!doc)
        return docnative_Refuse(outError);
    return doc.Forget();
}

// The archive is complete in memory before the file is touched, so a failure to build it leaves an
// existing file as it was.
VError VDocNativeFormat::WriteFile(const VDocText& inDoc, const VFilePath& inFile)
{
    std::string bytes;
    if (VError err = Write(inDoc, bytes); err != VE_OK)
        return err;
    VFile file(inFile);
    return file.SetContent(bytes.data(), VSize(bytes.size()));
}

// Errors of the file itself, such as one that cannot be opened, are returned with their own code.
// Only contents that are no document, or a file that is too large, give the format error.
VDocText* VDocNativeFormat::ReadFile(const VFilePath& inFile, VError& outError)
{
    VFile file(inFile);
    int64_t size = 0;
    outError = file.GetSize(size);
    if (outError != VE_OK)
        return nullptr;
    // A file larger than any document's archive is refused before it is read.
    if (uint64_t(size) > kMaxTotalBytes + kMaxDocumentBytes)
        return docnative_Refuse(outError);
    VMemoryBuffer<> bytes;
    outError = file.GetContent(bytes);
    if (outError != VE_OK)
        return nullptr;
    return Read(bytes.GetDataPtr(), size_t(bytes.GetDataSize()), outError);
}

}   // namespace ovak
