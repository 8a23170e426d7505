// What the objects of a binary form declare to the compiler: fields with
// their table and field, variables with the typing codes of their subtype,
// subforms, web areas, styled-document and spreadsheet areas with their
// variables, each with its object method; and the document's walk over
// pages 0 to N that asks every object in turn (list boxes declare their
// columns, headers and footers themselves, in vlayout_grid).
#include <iterator>

#include "Sources/CoreRuntime/detail/FormulaHelpers8Z.h"
#include "database/VDB8ZTableProxy.h"
#include "database/dbdefinition.h"
#include "formeditor/objects/VIFFLayoutObjects.h"
#include "formeditor/objects/VLayoutTabulon.h"
#include "formeditor/objects/VLayoutWrite.h"
#include "formeditor/objects/document/VIFFLayoutContent.h"
#include "forms/records/VCompilerFormObjectVisitor.h"
#include "platform/core/VDefended.h"
#include "values/tokens/TokenFormat.h"

using ovak::VCompilerFormObjectVisitor;
using ovak::VString;
using ovak::Z8C_FormObjectKind;

namespace {

// Typing data types of the objects that are not variables.
constexpr int32_t kDataTypeWebArea = 8;
constexpr int32_t kDataTypeDocumentArea = 9;

// The typing codes of a variable object by its subtype, 2 to 32; the
// others take the last row.
struct SubTypeCodes {
    int32_t fDataType;
    uint32_t fExtra;
};
constexpr SubTypeCodes kSubTypeCodes[] = {
    /* 2 */ {0, 17},  /* 3 */ {0, 17},  /* 4 */ {0, 17},  /* 5 */ {0, 20},  /* 6 */ {0, 20},
    /* 7 */ {0, 17},  /* 8 */ {0, 17},  /* 9 */ {0, 17},  /* 10 */ {2, 16}, /* 11 */ {2, 16},
    /* 12 */ {3, 16}, /* 13 */ {0, 16}, /* 14 */ {3, 16}, /* 15 */ {0, 16}, /* 16 */ {0, 20},
    /* 17 */ {1, 16}, /* 18 */ {0, 17}, /* 19 */ {0, 17}, /* 20 */ {0, 17}, /* 21 */ {0, 20},
    /* 22 */ {1, 16}, /* 23 */ {1, 16}, /* 24 */ {1, 16}, /* 25 */ {0, 20}, /* 26 */ {0, 20},
    /* 27 */ {1, 16}, /* 28 */ {0, 17}, /* 29 */ {3, 16}, /* 30 */ {0, 16}, /* 31 */ {0, 16},
    /* 32 */ {3, 16},
};
constexpr int32_t kFirstCodedSubType = 2;
constexpr SubTypeCodes kOtherSubTypes = {0, 16};

ovak::V8ZDatabase* cinfo_Database(const VCompilerFormObjectVisitor* inVisitor)
{
    return inVisitor != nullptr ? inVisitor->GetDatabase() : nullptr;
}

void cinfo_TokenName(const VString& inText, unsigned char (&outName)[256])
{
    outName[0] = 0;
    (void)VStringToTokenString(inText, outName, sizeof outName);
}

}   // namespace

uint8_t VIFFCompilerVariable(ovak::V8ZDatabase* inDatabase, const VString& inText, Z8C_FormObjectKind& outKind,
                             unsigned char (&outName)[256])
{
    const uint8_t token = GetSingleTokenType(inDatabase, inText, outName, int(sizeof outName));
    outKind = token == globglobvar ? ovak::kFormObject_InterprocessVariable : ovak::kFormObject_ProcessVariable;
    return token;
}

bool FieldObject::SendCompilerInfo(VCompilerFormObjectVisitor* inVisitor) const
{
    if (OVAK_NEVER(inVisitor == nullptr))
        return true;
    unsigned char name[256] = {0};
    ovak::VDB8ZTableProxy* table = GetStructure();
    if (table != nullptr && fFieldNumber >= 1 && fFieldNumber <= table->GetFieldCount()) {
        VString decorated;
        ovak::GetDecoratedFieldName(table, fFieldNumber, decorated);
        cinfo_TokenName(decorated, name);
    }
    return inVisitor->AddFormObjectInfo(ovak::kFormObject_Field, name, fTableNumber, fFieldNumber, 0, fNumProc,
                                        GetName(), 0);
}

void VarObject::CompilerCodesOfSubType(int32_t inSubType, int32_t& outDataType, uint32_t& outExtra)
{
    constexpr int32_t last = kFirstCodedSubType + int32_t(std::size(kSubTypeCodes)) - 1;
    const SubTypeCodes& codes = inSubType >= kFirstCodedSubType && inSubType <= last
                                    ? kSubTypeCodes[inSubType - kFirstCodedSubType]
                                    : kOtherSubTypes;
    outDataType = codes.fDataType;
    outExtra = codes.fExtra;
}

bool VarObject::SendCompilerInfo(VCompilerFormObjectVisitor* inVisitor) const
{
    if (OVAK_NEVER(inVisitor == nullptr))
        return true;
    Z8C_FormObjectKind kind = ovak::kFormObject_ProcessVariable;
    unsigned char name[256] = {0};
    const uint8_t token = VIFFCompilerVariable(cinfo_Database(inVisitor), fVariable, kind, name);
    // A field or an expression is declared by its text as written.
    if (token == xcritere)
        kind = ovak::kFormObject_Field;
    if (token != variab && token != globglobvar)
        cinfo_TokenName(fVariable, name);
    int32_t dataType = 0;
    uint32_t extra = 0;
    CompilerCodesOfSubType(fSubType, dataType, extra);
    return inVisitor->AddFormObjectInfo(kind, name, 0, 0, dataType, fNumProc, GetName(), extra);
}

bool SubformObject::SendCompilerInfo(VCompilerFormObjectVisitor* inVisitor) const
{
    if (OVAK_NEVER(inVisitor == nullptr))
        return true;
    Z8C_FormObjectKind kind = ovak::kFormObject_ProcessVariable;
    unsigned char name[256] = {0};
    (void)VIFFCompilerVariable(cinfo_Database(inVisitor), fVariable, kind, name);
    return inVisitor->AddFormObjectInfo(kind, name, 0, 0, 0, fNumProc, GetName(), ovak::kFormObjectExtra_Plain);
}

bool VLayoutWebView::SendCompilerInfo(VCompilerFormObjectVisitor* inVisitor) const
{
    if (OVAK_NEVER(inVisitor == nullptr))
        return true;
    Z8C_FormObjectKind kind = ovak::kFormObject_ProcessVariable;
    unsigned char name[256] = {0};
    (void)VIFFCompilerVariable(cinfo_Database(inVisitor), fVariable, kind, name);
    return inVisitor->AddFormObjectInfo(kind, name, 0, 0, kDataTypeWebArea, fNumProc, GetName(),
                                        ovak::kFormObjectExtra_Plain);
}

bool VLayoutWrite::SendCompilerInfo(VCompilerFormObjectVisitor* inVisitor) const
{
    if (OVAK_NEVER(inVisitor == nullptr))
        return true;
    // The kind is the area's own variable kind; the name only for a lone
    // variable.
    Z8C_FormObjectKind ignored = ovak::kFormObject_ProcessVariable;
    unsigned char name[256] = {0};
    (void)VIFFCompilerVariable(cinfo_Database(inVisitor), GetVarName(), ignored, name);
    const Z8C_FormObjectKind kind =
        GetVariableKind() == 2 ? ovak::kFormObject_InterprocessVariable : ovak::kFormObject_ProcessVariable;
    return inVisitor->AddFormObjectInfo(kind, name, 0, 0, kDataTypeDocumentArea, fNumProc, GetName(),
                                        ovak::kFormObjectExtra_Plain);
}

bool VLayoutTabulon::SendCompilerInfo(VCompilerFormObjectVisitor* inVisitor) const
{
    if (OVAK_NEVER(inVisitor == nullptr))
        return true;
    Z8C_FormObjectKind kind = ovak::kFormObject_ProcessVariable;
    unsigned char name[256] = {0};
    (void)VIFFCompilerVariable(cinfo_Database(inVisitor), fVariable, kind, name);
    return inVisitor->AddFormObjectInfo(kind, name, 0, 0, kDataTypeDocumentArea, fNumProc, GetName(),
                                        ovak::kFormObjectExtra_Plain);
}

bool VIFFLayoutContent::SendCompilerInfo(VCompilerFormObjectVisitor& ioVisitor) const
{
    // Groups are entered (their members are objects of the form); list
    // boxes are not: they declare their parts themselves.
    for (LayoutObject* first : fPages)
        for (LayoutObjectIterator it(first, false, true, false); it.GetCurrent() != nullptr; it.Advance())
            if (!it.GetCurrent()->SendCompilerInfo(&ioVisitor))
                return false;
    return true;
}
