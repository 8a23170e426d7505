// The JSON mapping of the language's values: a value cell into a toolbox
// JSON value and back (into a cell of a fixed kind, or of the kind the JSON
// type calls for), the kind a JSON type is declared as, the data-source
// option translation, and the language's JSON text writer and cloner.
// Element 0 of arrays never appears in JSON.
// Thread rule: no shared state; values and writers belong to the calling task.
#pragma once

#include "platform/core/VJSONCloner.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VJSONWriter.h"
#include "values/ChampVar.h"

class VDBLanguageContext;

// Conversion options, passed to both directions.
constexpr unsigned int kCVJSON_LocalTime = 0x1;          // date strings made and read in local time (else UTC)
constexpr unsigned int kCVJSON_DatesAsStrings = 0x2;     // dates written as JSON date strings (else date values)
constexpr unsigned int kCVJSON_TimesInMilliseconds = 0x4; // times written as milliseconds (else seconds)

// 0; -2 for a kind without JSON form; -3 when a text cannot be read or a
// JSON array cannot be sized; -4 when a picture cannot be made an object.
// A JSON array made from an array cell is attached even when an element
// failed.
[[nodiscard]] int CVToVJSONValue(const champvar_template<256>& inCell, ovak::VJSONValue& outValue,
                                 unsigned int inOptions);

// Converts into the cell's current kind without disposing of its previous
// payload. *outOwns, when it comes back true, says that the cell holds newly
// made or retained storage that the caller takes over.
[[nodiscard]] int VJSONValueToCV(const ovak::VJSONValue& inValue, champvar_template<256>& ioCell,
                                 unsigned int inOptions, bool* outOwns);
// Fills a cell that owns nothing, the kind following the JSON type.
[[nodiscard]] int VJSONValueToCV_uninitialized(const ovak::VJSONValue& inValue, champvar_template<256>& outCell,
                                               unsigned int inOptions);

// The kind a JSON type is declared as.
unsigned char JSONTypeTo8ZKind(ovak::JSONType inType);
// A data source's option bits (0x200 dates as strings, 0x20 local time,
// 0x400 times in milliseconds) as conversion options.
unsigned int ConvertSVOOptions(unsigned int inDataSourceOptions);

// The JSON text writer of language values.
class VJSONWriter8Z : public ovak::VJSONWriter {
public:
    VJSONWriter8Z(VDBLanguageContext* inContext, unsigned int inOptions);
    ~VJSONWriter8Z() override;

    VDBLanguageContext* GetContext() const { return fContext; }
    // The JSON text of a value; 0 or a toolbox error code (3 and 107 are
    // also pushed on the error stack, 100 only returned).
    [[nodiscard]] ovak::VError StringifyCV(const champvar_template<256>& inCell, ovak::VString& outText);

    void DebugDump(ovak::VString& ioDump) const override;

private:
    [[nodiscard]] ovak::VError StringifyElement(const champvar_template<256>& inArray, int32_t inIndex,
                                                ovak::VString& outText);
    [[nodiscard]] ovak::VError StringifyArrayCV(const champvar_template<256>& inArray, ovak::VString& outText);
    void AppendLiteral(const ovak::UniChar* inUnits, ovak::VIndex inLength, ovak::VString& outText) const;
    bool DatesInLocalTime() const;
    bool TimesInMilliseconds() const;

    VDBLanguageContext* fContext;
};

// The cloner of language objects: a pointer object met while cloning is
// replaced by the value it points to when the option is set.
class VJSONCloner8Z : public ovak::VJSONCloner {
public:
    VJSONCloner8Z(VDBLanguageContext* inContext, bool inOption);
    ~VJSONCloner8Z() override;

    VDBLanguageContext* GetContext() const { return fContext; }
    bool GetOption() const { return fOption; }

    void DebugDump(ovak::VString& ioDump) const override;

private:
    VDBLanguageContext* fContext;
    bool fOption;
};
