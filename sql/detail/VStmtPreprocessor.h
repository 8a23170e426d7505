// The statement preprocessor of ODBC statements: comments removed, and each
// reference to a language variable or field written ":name", ":[Table]Field"
// (or "Table.Field", each part optionally in brackets) or "<<name>>" outside
// quotes replaced by the parameter marker "?", the references listed in
// order as the statement's input parameters. With the command's link, fields
// are looked up in the database (an unknown one stays in the text as
// written) and a pointer stands for the variable or field it points to.
// Thread rule: used by one process at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

class VDataSource;
namespace ovak {
struct runtime8zLink;
}

class VStmtPreprocessor {
public:
    struct Placeholder {
        // 1 variable, 0 field.
        int16_t fKind = 1;
        // 0 local, 1 process, 2 interprocess.
        uint8_t fScope = 1;
        // A variable's name as written, with its scope marks; a field's as
        // "[Table]Field".
        ovak::VString fName;
        int16_t fTable = -1;
        int16_t fField = -1;
        // What the reference designates (with a link): the variable, the
        // field, or what a pointer points to; null when it does not exist.
        ovak::VRefPtr<VDataSource> fSource;
    };

    // inLink: the running command, to resolve references (may be null:
    // variables are then taken by name and fields are not recognised).
    explicit VStmtPreprocessor(const ovak::VString& inStatement, ovak::runtime8zLink* inLink = nullptr);
    virtual ~VStmtPreprocessor();

    void SkipComments();
    int16_t Start();

    const ovak::VString& GetOutput() const { return fOutput; }
    const std::vector<Placeholder>& GetPlaceholders() const { return fPlaceholders; }
    int16_t GetCount() const { return int16_t(fPlaceholders.size()); }

private:
    // The position (0-based) of the last character of a reference starting
    // at inStart, or -100 when there is none.
    int32_t _AddPlaceHolder(int32_t inStart);
    // Looks the field up; false when the table or the field is unknown.
    bool ResolveField(Placeholder& ioEntry);
    // Resolves the variable and follows a pointer; false when it points to
    // another pointer.
    bool ResolveVariable(Placeholder& ioEntry);

    std::vector<Placeholder> fPlaceholders;
    ovak::VString fOutput;
    ovak::VString fInput;
    ovak::runtime8zLink* fLink;
};
