// The comments of design objects: project methods, forms and groups keep
// theirs as typed resources of the database ("CCHE", "FOHE", "GRHE" by the
// object's ID), tables and fields in the engine's structure. A comment is
// loaded locked for writing (unless read only) so that one developer edits
// it at a time; one whose lock was refused reads but does not save.
//
// A comment resource is one record in the platform's byte order: the marker
// 0x4845434F, the version 128, the byte length N of the text, N bytes of
// UTF-16 text, then four reserved 32-bit words of 0. A reader accepts a
// marker with 0x4845 in either half and reads the text only for version 128.
// The text itself is styled text in span notation (or RTF, which is kept as
// it is).
// Thread rule: a comment belongs to the task that loaded it; the stores and
// the lock manager lock themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "platform/core/VRefPtr.h"

namespace ovak {

class CDB8ZBaseContext;
class CDB8ZTableDefinitionLock;
class CPseudoResContainer;
class V8ZDatabase;
class V8ZUserLock;
class VDB8ZTableProxy;
class VTime;

class VComment : public VObject, public IRefCountable {
public:
    enum CommentFormat : int32_t { kFormat_Plain = 0, kFormat_RTF = 1, kFormat_Span = 2 };

    ~VComment() override;

    // The text in a format: plain (the text shown, line breaks as CR), RTF
    // or span, converted from the notation it is stored in through the
    // styled-text library; a stored text that does not parse is given as
    // it stands. Any other format leaves outText unchanged.
    void Export(VString& outText, int32_t inFormat) const;
    // A new text in span or RTF notation: replaces the text and marks the
    // comment modified when it differs; plain text is ignored.
    void Import(const VString& inText, int32_t inFormat);
    bool IsModified() const { return fModified; }
    // Appends the other comment's styled text at the end of this one, which
    // is stored as RTF and marked modified.
    void Append(const VComment& inOther);
    // Every "#N" becomes the user's name, every "#D" the date and every
    // "#H" the time, each in the style of the tag it replaces; stored as
    // RTF.
    void ReplaceTags(const VString& inUser, const VString& inDate, const VString& inTime);
    // A comment of no store holding a text, marked modified.
    static VComment* CreateDetached(const VString& inText);
    // The RTF of the comment resource inType/inID of an older structure (a
    // legacy styled comment, or a comment record); false, with outText
    // empty, when there is none or it cannot be read.
    static bool ConvertToRTF(CPseudoResContainer* inContainer, uint32_t inType, int32_t inID, VString& outText);
    // Whether the comment holds its lock, so that Save writes it.
    bool IsWritable() const { return fLock != nullptr || fTableLock != nullptr; }
    // Writes a modified comment that holds its lock: a table or field
    // comment into the structure (with its plain text), an object comment as
    // its record. False when nothing was written.
    bool Save();

    // Where the comment lives (each output may be null).
    void GetInfo(CPseudoResContainer** outContainer, uint32_t* outType, int32_t* outID) const;
    void GetInfo(VDB8ZTableProxy** outTable, int16_t* outField) const;

private:
    friend class VCommentManager;
    VComment() = default;

    VString fText;
    bool fModified = false;
    CPseudoResContainer* fContainer = nullptr;   // not owned: the database's store
    uint32_t fType = 0;
    int32_t fID = 0;
    VDB8ZTableProxy* fTable = nullptr;   // not owned
    int16_t fField = 0;
    V8ZUserLock* fLock = nullptr;   // one reference, null when read only
    // A table comment's lock: the engine's lock on the table's definition,
    // held by a context of its own (one reference each).
    CDB8ZBaseContext* fTableContext = nullptr;
    CDB8ZTableDefinitionLock* fTableLock = nullptr;
};

class VCommentManager {
public:
    static constexpr uint32_t kMethodComment = 0x43434845;   // "CCHE"
    static constexpr uint32_t kFormComment = 0x464F4845;     // "FOHE"
    static constexpr uint32_t kGroupComment = 0x47524845;    // "GRHE"

    // The comment of a method, form or group (a new comment, one reference
    // for the caller; empty when none is stored); null when the database
    // has no resource store. Unless read only, the comment's lock is asked
    // with the lock options of the user lock manager.
    static VComment* LoadObjectComment(V8ZDatabase* inDatabase, uint32_t inType, int32_t inID, bool inReadOnly,
                                       uint32_t inLockOptions);
    // The comment of a table, or of one of its fields (numbers from 1); null
    // for no table or a field number below 1. A table comment is locked
    // through the engine's lock on the table's definition (with the retry
    // option it waits for it, else one attempt), a field comment through
    // its design-object lock.
    static VComment* LoadTableComment(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, bool inReadOnly,
                                      uint32_t inLockOptions);
    static VComment* LoadFieldComment(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, int16_t inField,
                                      bool inReadOnly, uint32_t inLockOptions);

    // The text of a comment record; false for a type of neither half
    // 0x4845, empty data, a wrong marker or version, or a declared length
    // the data does not hold (text left empty). inSwap: the record is in
    // the other byte order.
    static bool GetRtfFromData(const void* inData, size_t inLength, uint32_t inType, VString& outText, bool inSwap);
    // The record of a text, in the platform's byte order.
    static std::vector<uint8_t> MakeCommentRecord(const VString& inText);
    // Turns a legacy comment in a handle into a comment record in place:
    // native 32-bit words of the marker (0x4845 in either half), the
    // version 128, a byte count and its style runs (a 16-bit count of
    // 20-byte records: start, line height, ascent, font number, face,
    // filler, size, red, green, blue), a byte count and its text in the
    // legacy character set, then four words (two unused, the selection).
    // The text with its fonts, sizes, faces and colours becomes the RTF of
    // the new record. Every count is checked against what the handle holds:
    // a record that does not hold them is left as it is (false). No handle:
    // true; a first word below 0x20000 is no legacy comment: false.
    // outChanged is set to true.
    static bool ConvertComment(void* inIgnored, char** ioHandle, bool& outChanged);
    // The automatic comment template of the database: the setting
    // "use_template" under "general/auto_comment", Base64-decoded; null when
    // it is empty or decodes to nothing.
    static VComment* LoadAutoCommentTemplate(V8ZDatabase* inDatabase);
    // With the setting "activated" under "general/auto_comment" on, appends
    // the template (its tags replaced by the current user's name and the
    // date and time of inNow) to the object's comment and saves it. True
    // when the comment was saved.
    static bool UpdateCommentWithAutoCommentIfNecessary(V8ZDatabase* inDatabase, uint32_t inType, int32_t inID,
                                                        const VTime& inNow);
    // The plain text of a span text (a text that is no span text as it
    // stands).
    static VString PlainOfSpan(const VString& inSpan);
};

}   // namespace ovak
