// The text form of language pointers, as the debugger, the runtime explorer
// and the value texts show them: "->$local{2}", "-><>shared", "->[Table]Field".
// Table and field names come from the host database's table proxies.
#include "values/context/V8ZPointer.h"

#include "database/VDB8ZTableProxy.h"
#include "values/tokens/TokenFormat.h"

namespace {

int16_t pt_Word(const uint8_t* inBytes)
{
    int16_t w;
    std::memcpy(&w, inBytes, 2);
    return w;
}

}  // namespace

void V8ZPointer::ToString(VDBLanguageContext*, ovak::VString& outText, bool inWithArrow) const
{
    outText.Clear();
    if (IsVariablePointer()) {
        // Names are stored plain (never encoded): they read as they stand.
        ovak::VString name;
        unsigned char token[32];
        token[0] = fRecord.fName[0] > 31 ? 31 : fRecord.fName[0];
        std::memcpy(token + 1, fRecord.fName + 1, token[0]);
        TokenStringToVString(token, name);
        if (name.IsEmpty()) {
            outText = "n/a";
            return;
        }
        if (inWithArrow)
            outText = "->";
        if (fRecord.fKind == 0)
            outText += "$";
        else if (fRecord.fKind == 2)
            outText += "<>";
        outText += name;
        if (fRecord.fIndex != -1) {
            outText += "{";
            outText.AppendLong(fRecord.fIndex);
            outText += "}";
        }
        return;
    }
    if (inWithArrow)
        outText = "->";
    const int16_t field = pt_Word(fRecord.fName);
    const int16_t table = pt_Word(fRecord.fName + 2);
    int16_t depth = pt_Word(fRecord.fName + 4);
    if (table == 0) {
        outText += "[]";
        return;
    }
    ovak::VDB8ZTableProxy* proxy = ovak::GetCritHandle(table);
    ovak::VString name;
    ovak::VDB8ZTableProxy::GetName(proxy, name);
    outText += "[";
    outText += name;
    outText += "]";
    if (field == 0)
        return;
    ovak::VDB8ZTableProxy::GetFieldName(proxy, field, name);
    outText += name;
    // The path entries (at most five) name the fields of nested subtables.
    if (depth > 5)
        depth = 5;
    int16_t current = field;
    for (int16_t i = 0; i < depth && ovak::VDB8ZTableProxy::IsFieldSubTable(proxy, current); ++i) {
        ovak::VDB8ZTableProxy* sub = proxy->GetSubTable(current);
        if (sub == nullptr)
            break;
        proxy = sub;
        current = pt_Word(fRecord.fName + 6 + 2 * i);
        ovak::VDB8ZTableProxy::GetFieldName(proxy, current, name);
        outText += "'";
        outText += name;
    }
}

void V8ZPointer::ToString(const V8ZPointer* inPointer, VDBLanguageContext* inContext, ovak::VString& outText)
{
    if (inPointer == nullptr) {
        outText = "Nil";
        return;
    }
    inPointer->ToString(inContext, outText, true);
}
