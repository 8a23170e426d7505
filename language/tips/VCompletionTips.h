// Completion tips of the method editor: the names that could complete the
// word being typed (commands, project methods, plug-in commands, keywords,
// constants, tables and fields) and the constants that fit the parameter of
// the command call open at the cursor. A tip is a counted object; an array
// of tips holds one reference on each. CTipsParser is the line tokenizer's
// parser with the searches added.
// Thread rule: tips and searches belong to the editor's thread.
#pragma once

#include <cstdint>
#include <vector>

#include "language/tokenizer/VLineTokenizer.h"
#include "platform/core/VObject.h"
#include "platform/core/VString.h"
#include "values/BGString.h"

namespace ovak {
class V8ZDatabase;
class VDB8ZTableProxy;
class VLegacyLanguage;
}  // namespace ovak

// Styles of tips (the colours of the editor).
enum : int16_t {
    kTipStyleField = 1,
    kTipStyleTable = 2,
    kTipStyleMethod = 4,
    kTipStyleCommand = 5,
    kTipStyleKeyword = 6,
    kTipStylePluginCommand = 7,
    kTipStyleConstant = 13,
};

class ITipInfo : public ovak::IRefCountable {
public:
    ~ITipInfo() override = default;
    virtual ITipInfo* Clone() const = 0;
    virtual void GetStyle(bool& outBold, bool& outItalic, bool& outUnderline, unsigned char& outRed,
                          unsigned char& outGreen, unsigned char& outBlue) const = 0;
    virtual void GetDisplayText(ovak::VString& outText) const = 0;
    virtual void GetContentText(ovak::VString& outText) const = 0;
    virtual void SetContentText(ovak::VString inText) = 0;
    virtual void SetDisplayText(ovak::VString inText) = 0;
    virtual bool IsSeparator() const = 0;
    virtual bool IsMacro() const = 0;
    virtual int32_t MacroID() const = 0;
    virtual int16_t StyleID() const = 0;
    virtual void SelfDelete() = 0;
    virtual void SetUIView(ovak::VObject* inView) = 0;
    virtual ovak::VObject* GetUIView() const = 0;
};

// The look of a tip style, asked of the method editor's language syntax
// service; without one every style is plain black.
typedef void (*VTipStyleProvider)(int16_t inStyle, bool& outBold, bool& outItalic, bool& outUnderline,
                                  unsigned char& outRed, unsigned char& outGreen, unsigned char& outBlue);
void VTips_SetStyleProvider(VTipStyleProvider inProvider);

// The prototype text of a project method, asked of the method editor's
// syntax service; without one, method names are proposed bare.
typedef void (*VTipMethodProtoProvider)(ovak::V8ZDatabase* inDatabase, const ovak::VString& inName,
                                        ovak::VString& outPrototype);
void VTips_SetMethodProtoProvider(VTipMethodProtoProvider inProvider);

class CTipInfo : public ovak::VObject, public ITipInfo {
public:
    CTipInfo(short inStyle, const BGString& inText);
    CTipInfo(const CTipInfo& inOther);
    ~CTipInfo() override = default;
    CTipInfo& operator=(const CTipInfo&) = delete;

    ITipInfo* Clone() const override;
    void GetStyle(bool& outBold, bool& outItalic, bool& outUnderline, unsigned char& outRed,
                  unsigned char& outGreen, unsigned char& outBlue) const override;
    void GetDisplayText(ovak::VString& outText) const override;
    void GetContentText(ovak::VString& outText) const override;
    void SetContentText(ovak::VString inText) override;
    void SetDisplayText(ovak::VString inText) override;
    bool IsSeparator() const override { return fSeparator; }
    bool IsMacro() const override { return fMacroID >= 0; }
    int32_t MacroID() const override { return fMacroID; }
    int16_t StyleID() const override { return fStyle; }
    void SelfDelete() override { Release(); }
    void SetUIView(ovak::VObject* inView) override { fView = inView; }
    ovak::VObject* GetUIView() const override { return fView; }

private:
    BGString fContent;
    BGString fDisplay;
    int32_t fMacroID = -1;
    int16_t fStyle;
    bool fSeparator = false;
    ovak::VObject* fView = nullptr;   // not owned
};

class ITipInfoArray : public ovak::IRefCountable {
public:
    ~ITipInfoArray() override = default;
    virtual ITipInfoArray* Clone() const = 0;
    virtual void AddTip(ITipInfo* inTip) = 0;
    virtual void RemoveTip(int inIndex) = 0;
    virtual ITipInfo* operator[](int inIndex) const = 0;
    virtual void Clear() = 0;
    virtual int GetCount() const = 0;
    virtual bool Contains(const ovak::VString& inText, bool inDiacritical) const = 0;
    virtual void Sort() = 0;
    virtual void Unique() = 0;
};

class CTipInfoArray : public ovak::VObject, public ITipInfoArray {
public:
    CTipInfoArray() = default;
    ~CTipInfoArray() override;
    CTipInfoArray(const CTipInfoArray&) = delete;
    CTipInfoArray& operator=(const CTipInfoArray&) = delete;

    ITipInfoArray* Clone() const override;
    // Appends; the array takes over the caller's reference (null is ignored).
    void AddTip(ITipInfo* inTip) override;
    // Releases tip i and closes the gap (nothing for an index out of range).
    void RemoveTip(int inIndex) override;
    // Tip i; i must lie in 0 ... count - 1.
    ITipInfo* operator[](int inIndex) const override { return fTips[size_t(inIndex)]; }
    void Clear() override;
    int GetCount() const override { return int(fTips.size()); }
    bool Contains(const ovak::VString& inText, bool inDiacritical) const override;
    void Sort() override;
    void Unique() override;

    static bool TipsComparisonPredicate(const ITipInfo* inA, const ITipInfo* inB);
    static bool TipsEqualityPredicate(const ITipInfo* inA, const ITipInfo* inB);

private:
    std::vector<ITipInfo*> fTips;   // one reference each
};

// The line tokenizer's parser with the completion searches.
class CTipsParser : public CParser {
public:
    CTipsParser(bool inShowInvisibleMethods, ovak::V8ZDatabase* inDatabase, bool inVirtualStructure,
                ovak::VLegacyLanguage* inLanguage, OverrideObjectSyntax inOverride);
    ~CTipsParser() override;

    // The tips for the word typed at the cursor, given the line up to the
    // cursor; null when no search applied. The caller owns the array.
    static CTipInfoArray* FindAllTips(ovak::VLegacyLanguage* inLanguage, const BGString& inTyped,
                                      const BGString& inLine, ovak::VDB8ZTableProxy* inTable, bool& outSmartFound,
                                      bool inCommandsOnly, bool inAll, bool inWithParens);
    // The names matching a "like" pattern ("@" any run); the caller owns the array.
    virtual CTipInfoArray* FindAllIdentifiers(const BGString& inText, ovak::VDB8ZTableProxy* inTable,
                                              bool inCommandsOnly, bool inAll, bool inWithParens,
                                              bool inWithConstants);
    // The constants that fit the parameter of the call open at the end of
    // the line, each name followed by "|"; outFound (may be null) tells
    // whether the line ends where constants may be typed.
    static BGString FindSmartConstants(ovak::VLegacyLanguage* inLanguage, const BGString& inLine,
                                       ovak::VDB8ZTableProxy* inTable, bool* outFound);

    // Searches by category.
    void FindAllFonc(const BGString& inText, bool inSQLBlock, bool inAll, bool inWithParens);
    void FindAllProc(const BGString& inText, bool inAll, bool inWithParens);
    void FindAllExt(const BGString& inText, bool inAll, bool inWithParens);
    void FindAllCont(const BGString& inText, bool inAll);
    void FindAll8ZConst(const BGString& inText, bool inAll);
    void FindAllTableAndFields(const BGString& inText, bool inAll);
    void AddVArray(short inStyle, std::vector<ovak::VString>& ioNames);

    // Trailing CR, spaces and no-break spaces, then leading code units up to
    // U+0020 and leading no-break spaces.
    static void TrimSpace(BGString& ioText);

    // The localized description of a command (key "desc<number>"), or
    // ":xliff:" + key when the localization has none.
    static void GetCommandDescription(int inCommand, ovak::VString& outText);
    // The prototype help of a command; with inWithNumber "(<number>) " first.
    static void GetCommandProto(ovak::VLegacyLanguage* inLanguage, int inCommand, ovak::VString* outText,
                                bool inWithNumber);

private:
    CTipInfoArray* fTipsArray = nullptr;   // during a search
};
