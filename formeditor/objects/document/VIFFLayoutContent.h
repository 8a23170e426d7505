// What a binary form document holds, as the form editor reads and packs it:
// the header fields of the form-level chunks ("Vers", "KhPr", "Nam#",
// "FLAG", "Layr", "Rfor"), the pages 0 to N, each a chain of objects in
// entry order, the form's default drawing and font descriptions, and the
// form-level chunks no reader here takes yet, kept as read. ReadLayout reads a stored form
// written in either byte order; PackFormat writes the current format in
// this machine's byte order.
// Noted changes from the older reader, for hostile input: a read fills a
// new document and replaces this one only when the whole form read, so no
// half-built page list is ever kept; "PAGE" chunks beyond page N are
// ignored with the objects after them; groups nested deeper than 32 are
// refused (kIFFClientError); an event-flag length above 8 keeps 8 bytes and
// skips the rest; the inherited form name is cut to 31 characters; the
// string-encoding flags of "Vers" are read as a word in the form's byte
// order, so both byte orders of one form read alike; the print record of
// "Rfor" is kept as bytes, so a form of the other byte order that has one
// is not packed (kIFFClientError) until that record is converted.
// Thread rule: a document belongs to the task of its editor.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formeditor/objects/VIFFLayoutObjects.h"
#include "platform/core/VString.h"
#include "platform/core/VValueBag.h"
#include "platform/gui/MacLegacyTypes.h"

// The form properties of "Rfor": the legacy settings of the form lists'
// record, the editor's display switches and output-control markers, and
// the legacy print record with its extension, kept as bytes.
struct VIFFFormProperties {
    static constexpr size_t kPrintRecordSize = 120, kSwitches = 8, kLines = 23;
    int32_t infoVersion = 0;   // 0: none known, no chunk is written
    int32_t menubarID = 0, leftMargin = 0, rightMargin = 0, modifpass = 0, codepass = 0, labelMargin = 0, helpID = 0;
    int16_t formKind = 0;
    uint8_t hiliteMode = 0, typeEchel = 0;
    bool exported = false;
    std::array<uint8_t, kPrintRecordSize> printRecord{};
    std::vector<uint8_t> printExtension;
    // Rulers, master page, grid, output-control markers, labels, limits,
    // paper and inherited form shown.
    std::array<uint8_t, kSwitches> switches{};
    uint8_t hautenbas = 0;   // automatic top-to-bottom entry order, as read
    int32_t breakCount = 0, headerCount = 0;
    std::array<int16_t, kLines> lineArray{};
};

// The header fields of the form-level chunks.
struct VIFFLayoutHeader {
    // "Vers"
    int16_t formatVersion = 6;
    int32_t editStamp = 0;   // nonzero: read-only outside user-form mode
    // "KhPr"
    int16_t printResolutionH = 72, printResolutionV = 72;
    Rect printablePage{0, 0, 0, 0};
    // "FLAG"
    bool entryOrderByHand = false;
    uint64_t events = 0;   // bit n: form event n
    int16_t minWidth = 0, maxWidth = 32767, minHeight = 0, maxHeight = 32767;
    int16_t sizeX = 0, sizeY = 0;   // the form's width and height, or minus its margins
    bool sizeDynamicOff = false, constraintsOff = false;
    bool fixedWidth = false, fixedHeight = false;
    ovak::VString sizeAnchor, windowTitle;
    int16_t look = 0;
    int16_t inheritedFormTable = 0;   // 0: a project form
    ovak::VString inheritedFormName;
    uint8_t extraByte = 0;
    bool flagA = false, flagB = false, memorizeGeometry = false;
    uint32_t geometryStamp = 0;
    // "Layr": the editor's layers 0 to 9, the one new objects go to, and
    // whether each is shown and its objects can be selected.
    static constexpr size_t kLayers = 10;
    uint8_t activeLayer = 0;
    std::array<uint8_t, kLayers> layerVisible{1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::array<uint8_t, kLayers> layerSelectable{1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::array<ovak::VString, kLayers> layerNames;
    // "Rfor"
    VIFFFormProperties properties;
    // The "draw" and "font" chunks before the page table: the descriptions
    // in force for the first objects (null: none given).
    ovak::VRefPtr<ovak::VValueBag> drawing, font;
};

class VIFFLayoutContent {
public:
    static constexpr size_t kNameCounters = 27;
    // The highest page number a stored form may give.
    static constexpr int16_t kMaxPage = 1000;

    // Pages 0 and 1, empty.
    VIFFLayoutContent();
    ~VIFFLayoutContent();
    VIFFLayoutContent(const VIFFLayoutContent&) = delete;
    VIFFLayoutContent& operator=(const VIFFLayoutContent&) = delete;

    // Reads a stored form ("FORM" or "MROF" first) into the document; a
    // chunk-layer result code. On failure the document is left as it was.
    [[nodiscard]] int32_t ReadLayout(const uint8_t* inData, size_t inSize);
    // The stored form of the document in the current format; a chunk-layer
    // result code, outBytes empty on failure. inUnicodeTokens gives string
    // flags 15 (every text in UTF-8), else 8 (object names and the strings
    // of "FLAG" in the Mac character set).
    [[nodiscard]] int32_t PackFormat(std::vector<uint8_t>& outBytes, bool inUnicodeTokens = true) const;

    VIFFLayoutHeader& GetHeader() { return fHeader; }
    const VIFFLayoutHeader& GetHeader() const { return fHeader; }
    std::array<int32_t, kNameCounters>& GetNameCounters() { return fNameCounters; }
    const std::array<int32_t, kNameCounters>& GetNameCounters() const { return fNameCounters; }

    // Pages 0 to N (N at least 1).
    int16_t GetLastPage() const { return int16_t(fPages.size() - 1); }
    // Pages are added empty or removed with their objects; N stays at least 1.
    void SetLastPage(int16_t inLastPage);
    // The first object of a page's chain, null for none or another page.
    LayoutObject* GetFirstObject(int16_t inPage) const;
    // Appends an object (owned from now on) to a page's chain.
    void AppendObject(int16_t inPage, LayoutObject* inObject);

    // Form-level chunks no reader here takes, in their order.
    const std::vector<VIFFKeptChunk>& GetKeptChunks() const { return fKeptChunks; }
    // Whether chunks were kept from a form of the other byte order: such a
    // document cannot be packed (kIFFClientError) until their readers exist.
    bool HasForeignChunks() const;

    void swap(VIFFLayoutContent& ioOther) noexcept;

private:
    friend struct VIFFLayoutReading;

    VIFFLayoutHeader fHeader;
    std::array<int32_t, kNameCounters> fNameCounters{};
    std::vector<LayoutObject*> fPages;
    std::vector<VIFFKeptChunk> fKeptChunks;
    bool fForeignKept = false;
};

// Frees a chain of objects (with their children).
void VIFFDeleteChain(LayoutObject* inFirst);
