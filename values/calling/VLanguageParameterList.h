// A list of language values handed to language code from outside the
// interpreter, the result first (cell 0), with typed setters and getters
// and the byte forms a client and its server exchange: the whole list, the
// call parameters (pointers replaced by their values), the call result and
// the values written back through pointer parameters.
// Thread rule: a list belongs to the task that made it.
#pragma once

#include <cstdint>

#include "platform/core/VJSONValue.h"
#include "platform/core/VObject.h"
#include "platform/core/VStream.h"
#include "platform/core/VString.h"
#include "values/ChampVar.h"

class VDBLanguageContext;

namespace ovak {
class VValueSingle;
}

class VLanguageParameterList : public ovak::VObject {
public:
    // inCount cells, cell 0 of the result kind, the others undefined; a
    // count of 0 or less (or no memory) gives an empty list.
    VLanguageParameterList(int inCount, unsigned char inResultKind);
    ~VLanguageParameterList() override;
    VLanguageParameterList(const VLanguageParameterList&) = delete;
    VLanguageParameterList& operator=(const VLanguageParameterList&) = delete;

    void swap(VLanguageParameterList& ioOther);

    int32_t GetCount() const { return fCount; }
    // The cells (cell 0 the result), null for an empty list; the list keeps
    // owning them.
    champvar_template<256>* GetCells() const;

    // Setters ignore an index outside 0..count-1. The value is converted to
    // the cell's kind unless the cell is undefined.
    void SetBool(int inIndex, bool inValue);
    void SetLong(int inIndex, int inValue);
    void SetText(int inIndex, const ovak::VString& inValue);
    // 0, VE_UNIMPLEMENTED (3) for an index out of range or an impossible
    // conversion, VE_MEMORY_FULL (100) when the value has no language form.
    [[nodiscard]] ovak::VError SetVValue(int inIndex, const ovak::VValueSingle& inValue);
    // Takes over the value's content as it is (the caller owns it no more).
    void SetValue(int inIndex, const champvar_template<256>& inValue);
    void SetJSONObject(int inIndex, ovak::VJSONObject* inObject);
    void SetJSONValue(int inIndex, const ovak::VJSONValue& inValue, unsigned int inOptions);

    bool GetBool(int inIndex) const;
    int32_t GetLong(int inIndex) const;
    void GetJSONValue(int inIndex, ovak::VJSONValue& outValue, unsigned int inOptions) const;

    // Stream forms (integers and values in the stream's byte order).
    [[nodiscard]] ovak::VError WriteToStream(ovak::VStream* ioStream, VDBLanguageContext* inContext) const;
    [[nodiscard]] ovak::VError ReadFromStream(ovak::VStream* ioStream);
    [[nodiscard]] ovak::VError WriteParamsToStream(ovak::VStream* ioStream, VDBLanguageContext* inContext) const;
    [[nodiscard]] ovak::VError ReadResultFromStream(ovak::VStream* ioStream);
    [[nodiscard]] ovak::VError ReadPointerValuesFromStream(ovak::VStream* ioStream, VDBLanguageContext* inContext);

private:
    void _Dispose();
    champvar_template<256>* _Cell(int inIndex) const;

    char** fValues = nullptr;
    int32_t fCount = 0;
};
