// Reading the packed object lists of forms stored before the chunk format.
// Such a form begins with neither "FORM" nor "MROF": with the byte 13 it
// holds a page count (bytes 2 and 3) and the lists of pages 1 to that
// count from byte 4; otherwise the whole form is the list of page 1. A list
// is a run of records, each a 2-byte head whose first byte is the object's
// type code, then the object's flat record; any other type code ends the
// list, and a group's record is followed by its members' list.
// Noted changes from the older reader: a record that cannot be read, or
// that claims more bytes than remain, refuses the whole form
// (kIFFBadForm) and the document stays as it was, instead of becoming an
// empty form that a save would then write over the stored one; and bytes
// left after the lists (not a packed form) refuse it too (kIFFNotIFF).
#include "formeditor/objects/document/VIFFLayoutContent.h"

#include <algorithm>
#include <cstring>

#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "platform/mac/IFFChunks.h"
#include "values/NumberFormat8Z.h"

namespace {

// The first byte of a form of several pages.
constexpr uint8_t kPack_MultiPage = 13;
// The events of a form of several pages.
constexpr uint64_t kPack_MultiPageEvents = 0x1EBD3DFB;
// Groups nested deeper than this are refused.
constexpr int kPack_MaxDepth = 32;

// A new object of a type code of the records; null for a code that ends
// the list.
LayoutObject* pack_NewObject(uint8_t inType)
{
    switch (inType) {
        case 1:
            return new FieldObject();
        case 2:
            return new RectObject();
        case 3:
            return new RoundRectObject();
        case 4:
            return new OvalObject();
        case 5:
            return new TextObject();
        case 6:
            return new LineObject();
        case 9:
            return new VarObject();
        case 10:
            return new ImageObject();
        case 11:
            return new SubformObject();
        case 18:
            return new GroupObject();
        case 19:
            return new MatrixObject();
        case 20:
            return new GroupBoxObj();
        default:
            return nullptr;
    }
}

}   // namespace

// The list reader's state: the bytes left (negative once a record was
// refused), the document the objects are named in.
struct VIFFPackedReading {
    VIFFLayoutContent* doc = nullptr;
    ovak::V8ZDatabase* database = nullptr;
    int16_t formTable = 0;
    const uint8_t* cursor = nullptr;
    int64_t remaining = 0;

    // Whether a field object names a field of the database's structure
    // (table 0: the form's table); a field object read without a
    // database is kept as it is.
    bool FieldExists(FieldObject& ioField) const
    {
        if (database == nullptr)
            return true;
        const int16_t table = ioField.fTableNumber == 0 ? formTable : ioField.fTableNumber;
        if (table < 1 || table > database->GetLastTableNo())
            return false;
        ovak::VDB8ZTableProxy* proxy = database->GetCritHandle(table);
        if (proxy == nullptr || ioField.fFieldNumber < 1 || ioField.fFieldNumber > proxy->GetFieldCount() ||
            !proxy->FieldExists(ioField.fFieldNumber))
            return false;
        // A legacy one-byte format code becomes the standard record of the
        // field's kind.
        if (ioField.fFormat.bytes[0] == 1) {
            const uint8_t kind = ovak::VDB8ZTableProxy::GetFieldKind(proxy, ioField.fFieldNumber, nullptr, false);
            BinaryUnion updated = ioField.fFormat;
            if (updateFormat(reinterpret_cast<DisplayFormatRecord8Z*>(updated.bytes), kind))
                ioField.fFormat = updated;
        }
        return true;
    }

    void Refuse() { remaining = -1; }

    // One list: its first object, the chain owned by the caller; on a
    // refused record what was read is freed and remaining is negative.
    LayoutObject* ReadList(int inDepth)
    {
        LayoutObject* first = nullptr;
        LayoutObject* last = nullptr;
        auto drop = [&first]() {
            VIFFDeleteChain(first);
            return nullptr;
        };
        // A list that ends with the form's bytes needs no end record.
        while (remaining >= 2) {
            const uint8_t type = cursor[0];
            cursor += 2;
            remaining -= 2;
            LayoutObject* object = pack_NewObject(type);
            if (object == nullptr)
                return first;   // the end record
            const int32_t length = int32_t(std::min<int64_t>(remaining, INT32_MAX));
            const int32_t used = object->ReadLegacyRecord(cursor, length);
            if (used < 0 || used > remaining) {
                delete object;
                Refuse();
                return drop();
            }
            cursor += used;
            remaining -= used;
            VIFFLayoutContent::NameObject(object->GetObjectType(), object, doc->GetNameCounters());
            if (object->IsGroup()) {
                if (inDepth >= kPack_MaxDepth) {
                    delete object;
                    Refuse();
                    return drop();
                }
                LayoutObject* members = ReadList(inDepth + 1);
                if (remaining < 0) {
                    delete object;
                    return drop();
                }
                if (members == nullptr) {
                    delete object;   // an empty group leaves the list, as the chunk reader leaves it
                    continue;
                }
                object->SetFirst(members);
            }
            if (auto* field = dynamic_cast<FieldObject*>(object); field != nullptr && !FieldExists(*field)) {
                delete object;   // a field the structure does not have
                continue;
            }
            object->SetPreviousObject(last);
            object->SetNextObject(nullptr);
            if (last != nullptr)
                last->SetNextObject(object);
            else
                first = object;
            last = object;
        }
        return first;
    }
};

int32_t VIFFLayoutContent::ReadPackedLayout(const uint8_t* inData, size_t inSize)
{
    if (inData == nullptr || inSize == 0 || inSize > size_t(INT32_MAX))
        return kIFFNotIFF;
    VIFFLayoutContent read;
    read.fHeader = fHeader;
    VIFFPackedReading reading;
    reading.doc = &read;
    reading.database = fDatabase;
    reading.formTable = fFormTable;
    int16_t pages = 1;
    size_t start = 0;
    if (inData[0] == kPack_MultiPage) {
        if (inSize < 4)
            return kIFFBadForm;
        std::memcpy(&pages, inData + 2, sizeof pages);
        if (pages > kMaxPage)
            return kIFFBadForm;
        start = 4;
        VIFFLayoutHeader& h = read.fHeader;
        h.events = kPack_MultiPageEvents;
        h.extraByte = 0;
        h.geometryStamp = 0;
        h.sizeDynamicOff = h.constraintsOff = h.fixedWidth = h.fixedHeight = false;
        h.flagA = h.flagB = h.memorizeGeometry = false;
    }
    read.SetLastPage(std::max<int16_t>(pages, 1));
    reading.cursor = inData + start;
    reading.remaining = int64_t(inSize - start);
    for (int16_t page = 1; page <= std::max<int16_t>(pages, 1) && reading.remaining >= 2; ++page) {
        LayoutObject* first = reading.ReadList(0);
        if (reading.remaining < 0)
            return kIFFBadForm;
        read.fPages[size_t(page)] = first;
        // A form of one page is one list, whatever follows its end.
        if (start == 0)
            break;
    }
    // The lists end with the form (an odd byte of pad aside): bytes after
    // them mean the form is no packed form at all, and reading it as an
    // empty one would lose what it holds at the next save.
    if (reading.remaining >= 2)
        return kIFFNotIFF;
    swap(read);
    AttachStructure();
    return kIFFOkay;
}
