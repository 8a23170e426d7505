// Method paths: the text that names any method of a database (a project
// method, a database method, a trigger, a form method or a form object
// method). VMethodPath parses and builds these texts, and holds the list of
// database method path names, which are also the base names of their files.
// Thread rule: a path object belongs to its user; the shared tables are
// built once and only read afterwards, so any task may call the statics.
#pragma once

#include <cstdint>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"

namespace ovak {

class VMethodPath : public VObject {
public:
    enum : int32_t {
        kNone = 0,
        kProjectMethod = 1,
        kDatabaseMethod = 2,
        kProjectForm = 4,
        kTrigger = 8,
        kTableForm = 16,
    };

    VMethodPath() = default;
    explicit VMethodPath(const VString& inPath) { InitFromPath(inPath); }
    VMethodPath(const VMethodPath&) = default;
    VMethodPath& operator=(const VMethodPath&) = default;
    ~VMethodPath() override = default;

    void Clear();
    void InitFromPath(const VString& inPath);
    void InitFromProjectMethod(const VString& inName);
    void InitFromDatabaseMethod(const VString& inPathName);
    void InitFromProjectFormMethod(const VString& inFormName);
    void InitFromProjectFormObjectMethod(const VString& inFormName, const VString& inObjectName);
    void InitFromTriggerMethod(const VString& inTableName);
    void InitFromTableFormMethod(const VString& inTableName, const VString& inFormName);
    void InitFromTableFormObjectMethod(const VString& inTableName, const VString& inFormName,
                                       const VString& inObjectName);

    void GetPath(VString& outPath) const;

    int32_t GetKind() const { return fKind; }
    const VString& GetName() const { return fName; }
    const VString& GetTableName() const { return fTableName; }
    const VString& GetObjectName() const { return fObjectName; }
    const VString& GetPathText() const { return fPathText; }

    // One part of a path, in place: ten characters (\ / : * ? " < > | %)
    // become '%' and two upper-case hexadecimal digits, and back.
    static void EncodePartOfMethodPath(VString& ioText);
    static void DecodePartOfMethodPath(VString& ioText);

    // For an index from 1 to 18, the path name of that database method
    // ("onStartup" for 1) and true; false for any other index.
    static bool GetDatabaseMethodPathName(int32_t inIndex, VString& outName);
    // The index of a path name (letter case and accents ignored), 0 when
    // none; true only for an index from 1 to 18 ("none" gives false).
    static bool GetDatabaseMethodIndexFromPathName(const VString& inName, int32_t& outIndex);

private:
    int32_t fKind = kNone;
    VString fName;
    VString fTableName;
    VString fObjectName;
    VString fPathText;
};

}  // namespace ovak
