// The language command that describes a document of the older spreadsheet
// plug-in held in a BLOB, with the names the converter takes from the
// database and the language.

#include "areas/gridora/VGridoraCommands.h"

#include "areas/gridora/detail/VGridoraConverter.h"
#include "database/VDB8ZTableProxy.h"
#include "database/VDBVirtualNames.h"
#include "language/definition/VCommandRegistration.h"
#include "language/definition/VCommandNumbers.h"
#include "language/definition/VLegacyLanguage.h"
#include "plugins/V8ZPluginCalls.h"
#include "platform/core/VRefPtr.h"
#include "values/calling/VCommandParams.h"

namespace ovak {

namespace {

// The host database's tables, fields and names, and the current language's
// command names.
class VGridoraDatabaseStructure final : public IGridoraStructure {
public:
    void GetTableName(int16_t inTable, bool inVirtual, VString& outName) const override
    {
        VDB8ZTableProxy* table = GetCritHandle(short(inTable));
        if (table == nullptr)
            return;
        if (inVirtual)
            GetVirtualTableName(table, outName, false);
        if (outName.IsEmpty())
            VDB8ZTableProxy::GetName(table, outName);
    }
    void GetFieldName(int16_t inTable, int16_t inField, bool inVirtual, VString& outName) const override
    {
        VDB8ZTableProxy* table = GetCritHandle(short(inTable));
        if (table == nullptr)
            return;
        if (inVirtual)
            GetVirtualFieldName(table, inField, outName, false);
        if (outName.IsEmpty())
            VDB8ZTableProxy::GetFieldName(table, inField, outName);
    }
    int GetFieldKind(int16_t inTable, int16_t inField) const override
    {
        VDB8ZTableProxy* table = GetCritHandle(short(inTable));
        if (table == nullptr)
            return -1;
        VString name;
        VDB8ZTableProxy::GetFieldName(table, inField, name);
        if (name.IsEmpty())
            return -1;
        return VDB8ZTableProxy::GetFieldKind(table, inField, nullptr, false);
    }
    void GetCommandName(int inNumber, VString& outName) const override
    {
        if (VLegacyLanguage* language = VLegacyLanguage::GetCurrent())
            language->GetCommandName(inNumber, outName);
    }
    bool Detokenize(const uint8_t* inTokens, size_t inLength, VString& outText) const override
    {
        return plugins_DetokenizeBytes(inTokens, inLength, outText);
    }
};

// Convert gridora(BLOB) -> object: the description of the legacy
// spreadsheet document; null when the parameter cannot be read as a BLOB
// (the parameter reader reported why).
void do_ConvertGridora(runtime8zLink* inLink)
{
    VMemoryBuffer<> buffer;
    if (!GetBlobParam(inLink, 1, buffer)) {
        returnJSONObject(inLink, nullptr);
        return;
    }
    const VGridoraDatabaseStructure structure;
    VRefPtr<VJSONObject> document = AdoptRef(VGridoraConverter::CreateJSONDocument(buffer, &structure));
    returnJSONObject(inLink, document.Get());
}

}   // namespace

void gridora_InstallCommands()
{
    static const VCommandHandlerEntry kHandlers[] = {
        {kCmd_ConvertGridora, &do_ConvertGridora},
    };
    AddCommandHandlers(kHandlers);
}

void gridora_Install() { gridora_InstallCommands(); }

}   // namespace ovak
