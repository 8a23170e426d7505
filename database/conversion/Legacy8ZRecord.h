// The decoder of legacy packed records: the record blocks that older
// versions sent as one buffer (marker 1, or 256 when written big-endian).
// A block is a header (marker, fixed data length, field count, two flags),
// a 4-byte directory entry per field, the fixed values, the subrecords of
// subtable fields and the variable data of texts, pictures and BLOBs.
// Swap_Record converts a big-endian block in place; Legacy8ZRecord parses
// one (FillLegacyZoneMem) and writes its values, converted to the kinds of
// the target table's fields, into an engine record (NewDB8ZRecordAux).
// Every length and offset is checked against the block before it is used.
// Thread rule: a record belongs to the task that decodes it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VTypes.h"

class VUniToMacConverter;

namespace ovak {

class CDB8ZField;
class CDB8ZManager;
class CDB8ZRecord;
class CDB8ZTable;
class VImportLog;

// Errors of the decoder (component "dtrd"), and the memory-full number.
constexpr OsType kCOMPONENT_DTRD = FourCC("dtrd");
enum : int32_t {
    kLegacyRec_MoreFieldsThanTable = 1002,
    kLegacyRec_PictureOutOfLine = 1003,
    kLegacyRec_Truncated = 1006,
    kLegacyRec_TooManyFields = 1007,
    kLegacyRec_NestedSubtable = 1012,
    kLegacyRec_SubrecordFields = 1023,
    kLegacyRec_SubrecordTooManyFields = 1026,
    kLegacyRec_BadLength = 1027,
    kLegacyRec_BadSubrecordLength = 1031,
    // A subtable could not give a new subrecord.
    kLegacyRec_NoSubrecord = 1032,
    kLegacyRec_MemoryFull = 100,
};

// Enlarges the engine's cache before a bulk import: a quarter of the
// machine's memory above 256 MiB (at most 2 GiB - 1 counted), with a
// twentieth of it (at most 10 MiB) in reserve. Nothing on a machine of
// 320 MiB or less.
void BoostCacheSizeForImport(CDB8ZManager* inManager);
// The cache and reserve for inPhysicalMemory bytes; false when nothing is
// to change.
bool ImportCacheFor(int64_t inPhysicalMemory, uint64_t& outCache, uint64_t& outReserve);

// Legacy field types.
enum : uint8_t {
    kLegacy_Alpha = 0,
    kLegacy_Real = 1,
    kLegacy_Text = 2,
    kLegacy_Picture = 3,
    kLegacy_Date = 4,
    kLegacy_Boolean = 6,
    kLegacy_Subtable = 7,
    kLegacy_Integer = 8,
    kLegacy_Longint = 9,
    kLegacy_Time = 11,
    kLegacy_Long8 = 25,
    kLegacy_Blob = 30,
};

// Converts one big-endian block (with its subrecords) to the machine's
// order in place; the bytes of inLength left after the record. Nothing is
// done when inAlreadySwapped. Reals (five 16-bit words) and 64-bit integers
// are converted too.
int32_t Swap_Record(unsigned char* ioBuffer, int32_t inLength, unsigned char inAlreadySwapped);

// One field's value, as stored or converted to a wanted legacy type.
struct VLegacyValue {
    uint8_t fType = kLegacy_Alpha;
    std::string fText;   // alpha and text bytes (legacy encoding)
    double fReal = 0;
    int16_t fDay = 0, fMonth = 0, fYear = 0;
    int64_t fInteger = 0;          // boolean, integer, longint, time, 64-bit integer
    std::vector<uint8_t> fBytes;   // picture and BLOB bytes
    bool fHasBlock = false;
};

// The text converters of the fields of the tables being read: a map from a
// table key to the converters of its fields by number. The key of a table
// is its number; that of a subtable is the key of its table with the
// subtable field's number in bits 16 and above. The converters are retained.
class Legacy8ZDataMultiLangConverter {
public:
    Legacy8ZDataMultiLangConverter() = default;
    ~Legacy8ZDataMultiLangConverter();
    Legacy8ZDataMultiLangConverter(const Legacy8ZDataMultiLangConverter&) = delete;
    Legacy8ZDataMultiLangConverter& operator=(const Legacy8ZDataMultiLangConverter&) = delete;

    // The converter of field inField of the table of key inKey (retained;
    // null removes it).
    void SetConverter(int32_t inKey, int32_t inField, VUniToMacConverter* inConverter);
    // With a current table, its converter for the field (null when it has
    // none); without one, the application's current legacy converter.
    VUniToMacConverter* GetConverter(int32_t inField) const;
    // Whether the current table has a converter for the field.
    bool FindField(int32_t inField) const;
    // The subtable of field inField of the current table becomes current;
    // the previous key.
    int32_t UseSubTable(int32_t inField);
    // The table of key inKey becomes current (none when it has no
    // converters); the previous key.
    int32_t UseTable(int32_t inKey);

private:
    using FieldMap = std::map<int32_t, VUniToMacConverter*>;
    std::map<int32_t, FieldMap> fTables;
    const FieldMap* fCurrent = nullptr;
    int32_t fKey = 0;
};

class Legacy8ZRecord : public VObject {
public:
    Legacy8ZRecord(int32_t inTableOrFieldNumber, int64_t inRecordNumber, std::vector<CDB8ZField*>* inFields,
                   bool inIsSubrecord, int64_t inParentRecordNumber);
    ~Legacy8ZRecord() override;

    // Parses one record at ioPosition (advanced past it); 0 or an error.
    // A marker below 1 is no record: 0 and no data. With a log, the error
    // (and that of a subrecord that could not be read) goes to its report.
    [[nodiscard]] int32_t FillLegacyZoneMem(const char* inBuffer, int32_t inLength, int32_t& ioPosition, bool inOption1,
                                            bool inOption2, VImportLog* inLog = nullptr);
    // Writes the values, converted to each field's kind, into the record of
    // the table (fields the record lacks are set to null); the subrecords of
    // a subtable field become subrecords of the record's subtable, and a
    // picture keeps its older form.
    // 0 or the first error noted; 1002 is noted while the table's fields
    // are still filled. With a log (or the one the record was parsed with),
    // the record's first error and each subrecord's go to its report.
    // Alpha and text values are read with their field's converter from
    // inConverters (switched to a subtable for its subrecords), else with
    // the application's current legacy converter.
    [[nodiscard]] int32_t NewDB8ZRecordAux(CDB8ZTable* inTable, CDB8ZRecord* ioRecord, VImportLog* inLog = nullptr,
                                           Legacy8ZDataMultiLangConverter* inConverters = nullptr);
    // Field n (from 1) converted to a legacy type; an empty value of that
    // type without data or for a number out of range. outError gets 1003
    // for a picture stored out of line.
    VLegacyValue GetNthField(uint8_t inWantedType, int16_t inFieldNumber, int32_t* outError = nullptr) const;

    bool HasData() const { return fHasData; }
    int16_t CountFields() const { return int16_t(fEntries.size()); }
    // The subrecords of a subtable field (from 1), in order.
    size_t CountSubrecords(int16_t inFieldNumber) const;

private:
    struct Entry {
        uint8_t fType = 0;
        uint8_t fFlag = 0;
        int16_t fOffset = 0;
        bool fHasBlock = false;
        std::vector<uint8_t> fBlock;
        std::vector<std::unique_ptr<Legacy8ZRecord>> fSubrecords;
    };
    int32_t _Fill(const char* inBuffer, int32_t inLength, int32_t& ioPosition, bool inOption1, bool inOption2,
                  int inDepth);
    VLegacyValue _Stored(const Entry& inEntry, int32_t* outError) const;
    bool _Fixed(const Entry& inEntry, size_t inSize, const uint8_t*& outBytes) const;
    void _Release();
    void _Report(int32_t inError) const;

    int32_t fTableOrField;
    int64_t fRecordNumber;
    bool fIsSubrecord;
    int64_t fParentRecordNumber;
    bool fOption1 = false, fOption2 = false;
    std::vector<CDB8ZField*>* fFieldList;
    VImportLog* fLog = nullptr;
    bool fHasData = false;
    bool fVariableData = false, fSubrecordFlag = false;
    std::vector<uint8_t> fFixed;
    std::vector<Entry> fEntries;
};

}   // namespace ovak
