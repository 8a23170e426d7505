// What a quick report column shows: a field of the report table, of a
// related table or of a subtable (VQRDocument_FieldRef), or a formula of the
// language (VQRDocument_Formula). A reference names its data for the editor
// and the commands, gives its language type code and is stored in the
// report file as a Fild or Frml chunk.
// Thread rule: owned by one column of one document, used by its process.
#pragma once

#include <cstdint>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"

class CIFF_File;
class VDBBaseContext;
class VDBLanguageContext;
class VDBTableContext;
class VQRDocument;
struct calcrec;

namespace ovak {
class VValueSingle;
}

class VQRDocument_DataRef : public ovak::VObject {
public:
    ~VQRDocument_DataRef() override = default;

    virtual void GetDfltTitle(ovak::VString& outTitle) const { outTitle.Clear(); }
    virtual void GetRefString(ovak::VString& outText, int16_t inTable, bool inUserNames) const = 0;
    virtual void GetRefShortString(ovak::VString& outText, int16_t inTable) const = 0;
    // The language type code of the data (5: not known).
    virtual int16_t GetKind() const = 0;
    [[nodiscard]] virtual int32_t Save(CIFF_File& ioFile) const = 0;
    [[nodiscard]] virtual int32_t Load(CIFF_File& ioFile) = 0;
    virtual int16_t Table() const { return 0; }
    virtual bool CanManualFormat() const { return KindCanManualFormat(GetKind()); }
    virtual bool NeedRelateOne(int16_t inTable) const = 0;
    virtual bool CanBeSorted() const { return KindCanBeSorted(GetKind()); }
    virtual int16_t GetFormulaID() const { return 0; }
    virtual void SetFormulaID(int16_t /*inID*/) {}
    virtual int32_t CountSubRecords() { return 1; }
    // Makes subrecord n (1-based) of the current record current; false for
    // a reference that is not a subfield or a subrecord that is not there.
    virtual bool GotoSubRecord(int32_t /*inSubRecord*/) { return false; }
    virtual bool IsSubfield() const { return false; }
    virtual bool IsValidForRun() const = 0;
    // The value of the data for the current records of the contexts given
    // to SaveContext (owned by the caller), or null when there is none.
    virtual ovak::VValueSingle* NewValue() const { return nullptr; }
    // A copy for a column that copies another one.
    virtual VQRDocument_DataRef* Clone() const = 0;

    void SaveContext(VDBBaseContext* inBase, VDBLanguageContext* inLanguage)
    {
        fBaseContext = inBase;
        fLanguageContext = inLanguage;
    }

    // The type codes whose data can be sorted, and take a format typed by
    // the user.
    static bool KindCanBeSorted(int16_t inKind);
    static bool KindCanManualFormat(int16_t inKind);

protected:
    VDBBaseContext* fBaseContext = nullptr;
    VDBLanguageContext* fLanguageContext = nullptr;
};

class VQRDocument_FieldRef : public VQRDocument_DataRef {
public:
    VQRDocument_FieldRef() = default;
    VQRDocument_FieldRef(int16_t inTable, int16_t inField, int16_t inSubfield)
        : fTable(inTable), fField(inField), fSubfield(inSubfield)
    {}

    // "[Table]Field", with "'Subfield" for a subfield; the localized error
    // texts for a table or field that does not exist.
    void GetRefString(ovak::VString& outText, int16_t inTable, bool inUserNames) const override;
    void GetRefShortString(ovak::VString& outText, int16_t inTable) const override
    {
        GetRefString(outText, inTable, true);
    }
    // The short reference from after its first "]" (a subfield: "'").
    void GetDfltTitle(ovak::VString& outTitle) const override;
    int16_t GetKind() const override;
    [[nodiscard]] int32_t Save(CIFF_File& ioFile) const override;
    [[nodiscard]] int32_t Load(CIFF_File& ioFile) override;
    int16_t Table() const override { return fTable; }
    bool NeedRelateOne(int16_t inTable) const override { return inTable != fTable; }
    bool IsSubfield() const override { return fSubfield != 0; }
    // The subrecords of the master's current record (1 for a field).
    int32_t CountSubRecords() override;
    bool GotoSubRecord(int32_t inSubRecord) override;
    bool IsValidForRun() const override;
    // The field of the table's current record, or of its current subrecord.
    ovak::VValueSingle* NewValue() const override;
    VQRDocument_DataRef* Clone() const override { return new VQRDocument_FieldRef(*this); }

    int16_t GetField() const { return fField; }
    int16_t GetSubfield() const { return fSubfield; }

private:
    // The subtable context of a subfield in the run's process, or null.
    VDBTableContext* _SubTableContext() const;

    int16_t fTable = -1;
    int16_t fField = 0;
    int16_t fSubfield = 0;
};

class VQRDocument_Formula : public VQRDocument_DataRef {
public:
    // Takes the tokens (may be null: an empty formula) and numbers it.
    VQRDocument_Formula(calcrec** inTokens, int16_t inID, VQRDocument* inDocument);
    explicit VQRDocument_Formula(VQRDocument* inDocument) : fDocument(inDocument) {}
    ~VQRDocument_Formula() override;
    VQRDocument_Formula(const VQRDocument_Formula&) = delete;
    VQRDocument_Formula& operator=(const VQRDocument_Formula&) = delete;

    // The source text needs the renderer of the language; until a run has
    // it, the formula's variable name stands for it.
    void GetRefString(ovak::VString& outText, int16_t inTable, bool inUserNames) const override;
    void GetRefShortString(ovak::VString& outText, int16_t /*inTable*/) const override { outText = fName; }
    int16_t GetKind() const override { return fKind; }
    [[nodiscard]] int32_t Save(CIFF_File& ioFile) const override;
    // The byte count, the tokens (converted from the other byte order) and,
    // when bytes remain, the number; kIFFBadForm for tokens that do not
    // hold together.
    [[nodiscard]] int32_t Load(CIFF_File& ioFile) override;
    bool CanManualFormat() const override { return fKind == 5 || VQRDocument_DataRef::CanManualFormat(); }
    bool CanBeSorted() const override { return fKind == 2 || VQRDocument_DataRef::CanBeSorted(); }
    bool NeedRelateOne(int16_t /*inTable*/) const override { return true; }
    bool IsValidForRun() const override { return true; }
    // The result of the formula run in the language context.
    ovak::VValueSingle* NewValue() const override;
    int16_t GetFormulaID() const override { return fFormulaID; }
    void SetFormulaID(int16_t inID) override;
    VQRDocument_DataRef* Clone() const override;

    calcrec** GetTokens() const { return fTokens; }
    const ovak::VString& GetName() const { return fName; }

private:
    calcrec** fTokens = nullptr;
    ovak::VString fName;
    int16_t fFormulaID = -1;
    int16_t fKind = 5;
    VQRDocument* fDocument = nullptr;
};

namespace qr_detail {
// Whether table inTable exists in the host database.
bool TableExists(int16_t inTable);
}   // namespace qr_detail
