// Hierarchical lists as bytes (see VTreeBytes.h).
#include "values/VTreeBytes.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/core/VStream.h"
#include "platform/core/VValueBag.h"
#include "platform/mac/MacRoman.h"
#include "platform/core/VRefPtr.h"
#include "values/VTree.h"

namespace ovak {

namespace {

// Tags are compared after a big-endian read, so each constant spells its characters in stored
// order on any machine. The swapped tag only widens what is accepted: the header and records
// behind it are read exactly as after the other old tag.
constexpr uint32_t kTagTree = 0x54524545;         // "TREE"
constexpr uint32_t kTagOld = 0x424C4C53;          // "BLLS"
constexpr uint32_t kTagOldSwapped = 0x534C4C42;   // "SLLB"
constexpr size_t kOldHeaderSize = 44;
// Offsets used in a record: 0 icon, 4 reference, 8 font style, 9 editable, 10 short text length,
// 11 to 45 short text, 46 sublist follows, 47 long text follows. The two-byte marker before each
// record is not part of the 50.
constexpr size_t kOldRecordSize = 50;
// Bounds the recursion of LoadOldLevel, so damaged bytes cannot exhaust the stack. The top level
// is 0, so level 256 is still read and 257 is refused.
constexpr int kMaxOldDepth = 256;

void PutBig32(std::vector<uint8_t>& ioBytes, uint32_t inValue)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        ioBytes.push_back(uint8_t(inValue >> shift));
}

// A reader that never goes past the end: a short read sets its error.
struct Reader {
    const uint8_t* fBytes;
    size_t fSize;
    size_t fPos;
    bool fError = false;

    // Compares with what is left instead of adding to fPos, so a huge count cannot wrap around.
    // After one error every later read fails too.
    bool Has(size_t inCount) const { return !fError && fPos <= fSize && inCount <= fSize - fPos; }
    bool Big32(uint32_t& outValue)
    {
        if (!Has(4)) {
            fError = true;
            return false;
        }
        const uint8_t* p = fBytes + fPos;
        outValue = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        fPos += 4;
        return true;
    }
    bool Big16(uint16_t& outValue)
    {
        if (!Has(2)) {
            fError = true;
            return false;
        }
        outValue = uint16_t(fBytes[fPos] << 8 | fBytes[fPos + 1]);
        fPos += 2;
        return true;
    }
    // The pointer goes into the caller's buffer, nothing is copied. It stays usable after later
    // reads, but only as long as that buffer does.
    const uint8_t* Take(size_t inCount)
    {
        if (!Has(inCount)) {
            fError = true;
            return nullptr;
        }
        const uint8_t* p = fBytes + fPos;
        fPos += inCount;
        return p;
    }
};

uint32_t Big32At(const uint8_t* inBytes)
{
    return uint32_t(inBytes[0]) << 24 | uint32_t(inBytes[1]) << 16 | uint32_t(inBytes[2]) << 8 | inBytes[3];
}

// The current format's payload: its size, then the bag; null (the reader
// after the size) when it cannot be read.
VTree* LoadVTreeFromBuffer_v11(Reader& ioReader, V8ZDatabase* inDatabase)
{
    uint32_t size = 0;
    if (!ioReader.Big32(size))
        return nullptr;
    // Sizes from 0x80000000 up turn negative here and are refused together with 0 by the test
    // below. Has does not move the reader, so after a refusal it stands just behind the size
    // field.
    const int32_t count = int32_t(size);
    if (count < 1 || !ioReader.Has(size_t(count)))
        return nullptr;
    // The whole payload is consumed before it is interpreted, so the reader ends behind the record
    // even when both attempts below fail.
    const uint8_t* payload = ioReader.Take(size_t(count));
    {
        // The first attempt fills a list of its own, so whatever it read before failing does not
        // mix with the second attempt, which goes through a value bag.
        VRefPtr<VTree> tree(new VTree(inDatabase), false);
        if (tree->LoadFromBagStream_v11(payload, size_t(count)))
            return tree.Forget();
    }
    VConstPtrStream stream(payload, VSize(count));
    VValueBag bag;
    if (stream.OpenReading() != VE_OK)
        return nullptr;
    const VError error = bag.ReadFromStream(&stream);
    (void)stream.CloseReading();
    if (error != VE_OK)
        return nullptr;
    // A list nested too deeply keeps the levels it could read.
    VRefPtr<VTree> tree(new VTree(inDatabase), false);
    (void)tree->LoadFromBag_v11(bag);
    return tree.Forget();
}

// One level of old item records; null when it held no record. Deeper
// levels than the bound end the reading (the list is damaged).
VTree* LoadOldLevel(Reader& ioReader, V8ZDatabase* inDatabase, int inDepth)
{
    // The error set here makes each calling level stop after its current item, while the items
    // read so far are kept.
    if (inDepth > kMaxOldDepth) {
        ioReader.fError = true;
        VTree::ReportDamaged("record");
        return nullptr;
    }
    // Made only at the first complete record, so null tells an empty level from one with items.
    VRefPtr<VTree> tree;
    for (;;) {
        uint16_t marker = 0;
        // Has is asked first so that bytes ending where a marker is due close the level like a
        // zero marker, without setting the error.
        if (!ioReader.Has(2) || !ioReader.Big16(marker) || marker == 0)
            break;
        const uint8_t* record = ioReader.Take(kOldRecordSize);
        if (record == nullptr)
            break;
        // The short text holds at most 35 characters, whatever its length byte says.
        const int shortLength = std::min<int>(record[10], 35);
        VString text;
        // A long text stands between the record and any child level: one length byte, then up to
        // 255 characters. Length 0 is valid and gives an empty text.
        if (record[47] != 0) {
            const uint8_t* length = ioReader.Take(1);
            const uint8_t* bytes = length != nullptr ? ioReader.Take(*length) : nullptr;
            if (bytes == nullptr)
                break;
            (void)MacStringToVString(bytes, *length, text);
        } else {
            (void)MacStringToVString(record + 11, shortLength, text);
        }
        if (!tree)
            tree = VRefPtr<VTree>(new VTree(inDatabase), false);
        const int32_t ref = int32_t(Big32At(record + 4));
        VTreeItem* item = tree->NewChild(text, 0, nullptr);
        item->SetTreeItemRef(ref);
        item->SetPictureIcon(int32_t(Big32At(record)));
        if (record[8] != 0)
            item->SetFontStyle(record[8]);
        VTreeCustomData::SetCustomDataX(item, ref);
        VTreeCustomData::SetCustomDataXl(item, ref);
        tree->GetItems().back().fEditable = record[9] != 0;
        // The child level follows at once and ends at its own zero marker, then this level goes
        // on. Record A with byte 46 set, record B, a zero marker, record C, a zero marker reads as
        // A holding B, then C beside A.
        if (record[46] != 0) {
            VRefPtr<VTree> children(LoadOldLevel(ioReader, inDatabase, inDepth + 1), false);
            if (children) {
                tree->GetItems().back().SetChildren(children.Get());
                tree->GetItems().back().SetCollapsedByDefault(false);
            }
            // After an error the position is no longer known to be at a marker, so this level ends
            // too. The children were attached first and are kept.
            if (ioReader.fError)
                break;
        }
    }
    return tree.Forget();
}

VTree* LoadItemListRecsFromBuffer(Reader& ioReader, V8ZDatabase* inDatabase)
{
    // Taken first because the records follow it, but applied last, since the list exists only once
    // they are read.
    const uint8_t* header = ioReader.Take(kOldHeaderSize);
    if (header == nullptr)
        return nullptr;
    VTree* tree = LoadOldLevel(ioReader, inDatabase, 0);
    // No records still means a list, an empty one; only a header cut short gives null.
    if (tree == nullptr)
        tree = new VTree(inDatabase);
    VTree::Properties& p = tree->GetProperties();
    // A height of 0 counts as not given and leaves the property unset, whereas the editable flag
    // and the icon are marked as set even when they are 0.
    const int32_t lineHeight = int32_t(uint16_t(header[38] << 8 | header[39]));
    if (lineHeight != 0) {
        p.fLineHeight = lineHeight;
        p.fLineHeightSet = true;
    }
    p.fEditable = header[37] != 0;
    p.fEditableSet = true;
    p.fIcon = int32_t(Big32At(header + 32));
    p.fIconSet = true;
    return tree;
}

}   // namespace

bool AppendTreeRecord(const VTree& inTree, std::vector<uint8_t>& ioBytes)
{
    // The buffer may already hold other data, so the size field and the undo below work from this
    // offset.
    const size_t start = ioBytes.size();
    PutBig32(ioBytes, kTagTree);
    PutBig32(ioBytes, 1);
    PutBig32(ioBytes, 0);   // the payload's size, once known
    // The first display of the list gives the collapsed states it shows.
    inTree.AppendBagStream_v11(ioBytes, inTree.GetDisplayLinkNth(1));
    const size_t size = ioBytes.size() - start - 12;
    // The limit keeps payload plus the 12 bytes of tag, version and size within a signed 32-bit
    // number, and the reader takes the size as signed.
    if (size > size_t(INT32_MAX - 12)) {
        ioBytes.resize(start);
        return false;
    }
    // Fills in the zero placeholder at bytes 8 to 11 of the record, high byte first: a payload of
    // 300 bytes gives 00 00 01 2C.
    for (int i = 0; i < 4; ++i)
        ioBytes[start + 8 + size_t(i)] = uint8_t(uint32_t(size) >> (24 - 8 * i));
    return true;
}

VTree* ReadTreeRecord(const uint8_t* inBytes, size_t inSize, size_t& ioPos, V8ZDatabase* inDatabase,
                      bool& outRecognized)
{
    outRecognized = false;
    if (inBytes == nullptr || ioPos >= inSize)
        return nullptr;
    Reader reader{inBytes, inSize, ioPos};
    uint32_t tag = 0, version = 0;
    VTree* tree = nullptr;
    // A "TREE" tag with version 0 or a cut-off version goes to the other branch, matches no old
    // tag there and returns null, with ioPos unchanged as for version 2.
    if (reader.Big32(tag) && tag == kTagTree && reader.Big32(version) && version != 0) {
        if (version != 1)
            return nullptr;
        tree = LoadVTreeFromBuffer_v11(reader, inDatabase);
    } else {
        // A fresh reader, because the first one has moved and may carry an error.
        reader = Reader{inBytes, inSize, ioPos};
        if (!reader.Big32(tag) || (tag != kTagOld && tag != kTagOldSwapped))
            return nullptr;
        tree = LoadItemListRecsFromBuffer(reader, inDatabase);
    }
    outRecognized = true;
    // For a current record with a size of 0, this is 12 bytes past the old ioPos; with an accepted
    // size it is the end of the payload.
    ioPos = std::min(reader.fPos, inSize);
    return tree;
}

VTree* ReadListResource(const uint8_t* inBytes, size_t inSize, V8ZDatabase* inDatabase)
{
    if (inBytes == nullptr)
        return nullptr;
    Reader reader{inBytes, inSize, 0};
    uint32_t tag = 0, version = 0;
    // The archiving version: the second integer after the tag, else 0.
    const bool tagged = reader.Big32(tag) && tag == kTagTree && reader.Big32(version);
    if (!tagged)
        version = 0;
    if (version == 1)
        return LoadVTreeFromBuffer_v11(reader, inDatabase);
    if (version != 0)
        return nullptr;
    // Starts again at byte 0: here the header has no tag before it, and the first reader has
    // already used up some of its bytes.
    Reader old{inBytes, inSize, 0};
    return LoadItemListRecsFromBuffer(old, inDatabase);
}

}   // namespace ovak
