// Structure names, field attributes and relations: the decorated names of
// tables and fields, name lookups, field type names, renaming and checking
// table names, table-definition locks, the field attributes kept in the
// engine's extra properties, comments and tips, the default forms of a
// table and the many-to-one relation that starts at a field. Every function
// takes a possibly null proxy and answers a neutral value for a null proxy,
// a field number outside 1..field count or a deleted field.
#pragma once

#include <cstdint>
#include <vector>

#include "database/VDB8ZTableProxy.h"
#include "platform/core/VString.h"
#include "platform/core/VValueBag.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class CDB8ZBaseContext;
class CDB8ZRelation;
class CDB8ZTableDefinitionLock;
class V8ZDatabase;

// Names and lookups.
void GetDecoratedTableName(VDB8ZTableProxy* inProxy, VString& outName);
// The names that designate an object of a form for the localization of
// its texts: the object's, the form's and, for a form of a table, the
// table's decorated name; empty when the object or the form has no name.
void GetCanonicalObjectPath(const VString& inObject, const VString& inForm, VDB8ZTableProxy* inTable,
                            std::vector<VString>& outParts);
void GetDecoratedFieldName(VDB8ZTableProxy* inProxy, short inField, VString& outName);
short FindFieldNoByName(VDB8ZTableProxy* inProxy, const VString& inName);
short GetFirstVisibleFieldNo(VDB8ZTableProxy* inProxy);
void GetFieldKindName(unsigned char inKind, VString& ioName);

// Renaming and checking table names.
[[nodiscard]] VError SetTableName(VDB8ZTableProxy* inProxy, const VString& inName, V8ZDatabase* inDatabase,
                                  CDB8ZBaseContext* inContext);
bool IsGoodTableName(const VString& inName, bool inAlert, VDB8ZTableProxy* inTable);

// Locking a table's definition (mode, waitKind 2 waits, otherwise answers at
// once). Null when refused; the caller gives the lock back to the context.
CDB8ZTableDefinitionLock* AcquireTable(CDB8ZBaseContext* inContext, VDB8ZTableProxy* inProxy, unsigned char inMode,
                                       unsigned int inWaitKind);

// Field attributes.
bool IsFieldEnterable(VDB8ZTableProxy* inProxy, short inField);
bool IsFieldModifiable(VDB8ZTableProxy* inProxy, short inField);
bool IsFieldMandatory(VDB8ZTableProxy* inProxy, short inField);
bool IsFieldVisible(VDB8ZTableProxy* inProxy, short inField);
bool IsFieldEnumerated(VDB8ZTableProxy* inProxy, short inField, int* outListID);
bool IsFieldMultiLine(VDB8ZTableProxy* inProxy, short inField);
uint16_t GetFieldLegacyAttributes(VDB8ZTableProxy* inProxy, short inField);
bool GetFieldTipText(VDB8ZTableProxy* inProxy, short inField, VString& outText);
bool IsFieldStyledText(VDB8ZTableProxy* inProxy, short inField);

// Comments (the "rtf" element is read; both are written).
bool GetTableComment(VDB8ZTableProxy* inProxy, VString& outText);
bool GetFieldComment(VDB8ZTableProxy* inProxy, short inField, VString& outText);
void SetTableComment(VDB8ZTableProxy* inProxy, VString& inRTFText, VString& inPlainText, CDB8ZBaseContext* inContext);
void SetFieldComment(VDB8ZTableProxy* inProxy, short inField, VString& inRTFText, VString& inPlainText,
                     CDB8ZBaseContext* inContext);

// Default forms of a table.
VString GetTableDefaultFormName(VDB8ZTableProxy* inProxy, bool inInput);
[[nodiscard]] bool SetTableDefaultFormNames(VDB8ZTableProxy* inProxy, const VString* inOutputForm,
                                            const VString* inInputForm);

// Many-to-one relations of a field.
CDB8ZRelation* RetainManyToOneDB8ZRelation(VDB8ZTableProxy* inProxy, short inField);
bool GetFieldLinkDestination(VDB8ZTableProxy* inProxy, short inField, VDB8ZTableProxy** outTable, short* outField);
VRefPtr<VValueBag> GetFieldLinkExtraProperties(VDB8ZTableProxy* inProxy, short inField);
bool IsFieldLinkAutoFill(VDB8ZTableProxy* inProxy, short inField);
bool IsFieldLinkAutoWildChar(VDB8ZTableProxy* inProxy, short inField);
bool IsFieldLinkAutoCreate(VDB8ZTableProxy* inProxy, short inField);
bool GetFieldLinkChoiceField(CDB8ZRelation* inRelation, VDB8ZTableProxy** outTable, short* outField);
bool GetFieldLinkChoiceField(VDB8ZTableProxy* inProxy, short inField, VDB8ZTableProxy** outTable, short* outField);

}  // namespace ovak
