// The XML format of the import/export engine (its own header: only this
// format needs the XML layer's parser).
// Thread rule: an engine belongs to the process that runs it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <xercesc/framework/XMLPScanToken.hpp>
#include <xercesc/parsers/SAXParser.hpp>

#include "importexport/detail/IE.h"

XERCES_CPP_NAMESPACE_BEGIN
class SAXParseException;
XERCES_CPP_NAMESPACE_END

namespace ovak::ie {

namespace xc = XERCES_CPP_NAMESPACE;

class XML_IE : public IE {
public:
    XML_IE(IE_Settings* inSettings, VDBLanguageContext* inContext);
    ~XML_IE() override;
    uint8_t GetKind() const override { return kIE_XML; }
    // Only documents with an XML declaration that parse whole are taken;
    // external entities and DTDs are never loaded.
    int16_t ReadHeader() override;
    // With "validate_xml" the document is validated against its DTD: its
    // own external DTD read from a local file (the alternate DTD in its
    // place when one is set), never from the network; other external
    // entities are still not read.
    bool DoImport() override;
    // The columns are the field elements of the first record.
    int16_t BuildCurrentRecord() override;
    int16_t InitBaseRecord() override;
    bool WriteHeader() override;
    bool WriteRecord(int32_t inIndex) override;
    bool WriteEOF() override;
    int16_t SkipStreamRecord() override;
    int16_t GetStreamRecord() override;
    int16_t PosStreamRecord(int32_t inIndex) override
    {
        if ((inIndex == 0 || inIndex < fNextIndex) && Reposition() != kIE_OK)
            return kIE_NotThisFormat;
        while (fNextIndex < inIndex) {
            const int16_t status = SkipStreamRecord();
            if (status != kIE_OK)
                return status;
        }
        return kIE_OK;
    }

    // Makes a name a valid element name (spaces to "_", a leading "_" where
    // the first character cannot start a name or the name begins with
    // "xml"; the fallback and position when still invalid).
    void CleanXMLName(VString& ioName, int inPosition, const char* inFallback) const;

private:
    class Handlers;
    class Resolver;
    friend class Handlers;
    friend class Resolver;

    bool StartParse();
    void EndParse();
    bool Step();
    int16_t Reposition();
    int16_t ReadOne(bool inStore);
    void BeginRecord();
    void FieldEnded(const VString& inName, const VString& inText);
    void RecordEnded();
    void WriteText(const VString& inText);
    void WriteEscaped(const VString& inText);
    void WriteCR();
    void WriteTabs(int inCount);
    void WriteDeclaration();
    void WriteDTDBody();
    VString TableName() const;
    VString EncodingName();
    std::vector<VString> FieldNames() const;

    std::unique_ptr<xc::SAXParser> fParser;
    std::unique_ptr<Handlers> fHandlers;
    std::unique_ptr<Resolver> fResolver;
    bool fValidating = false;
    // A parse problem: its level, and a language error when the settings
    // report them (9933 while validating, else 9934).
    void ParseProblem(int16_t inLevel, const xc::SAXParseException& inProblem);
    xc::XMLPScanToken fToken;
    bool fParsing = false;
    int16_t fErrorLevel = 0;
    int16_t fMode = 0;   // 0 check, 1 build the columns, 3 import
    bool fStore = true;
    size_t fColumn = 0;

    // The field texts of the records, kept by the recognition parse of an
    // import so that a run that does not validate reads them from memory
    // instead of parsing the document again. Dropped when they grow past
    // a limit (the run then parses), and used only while the file is the
    // one that was recognised.
    struct Captured {
        std::u16string fChars;               // the texts, one after another
        std::vector<uint32_t> fFieldEnds;    // where each field's text ends
        std::vector<uint32_t> fRecordEnds;   // fields read up to each record's end
        std::string fPath;
        std::uintmax_t fSize = 0;
        std::filesystem::file_time_type fTime;
        bool fValid = false;
    };
    bool FileUnchanged() const;
    void DropCaptured();
    Captured fCaptured;
    bool fCapturing = false;
    bool fReplaying = false;
    size_t fReplayRecord = 0;
    VString fReplayText;
};

}   // namespace ovak::ie
