// XML export and import of a table store's raw records: "AllResources.xml"
// with one `ressource` line per record, and one side file per record with
// its data as stored, in a folder per type (groups of 1000 for large
// types). Stamps, byte order and the bookkeeping records travel as stored;
// the memory map, stamps, log and notifications are bypassed.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform/core/VError.h"
#include "platform/core/VFile.h"
#include "platform/core/VFolder.h"
#include "platform/core/VValues.h"
#include "platform/engine/DB8Z.h"
#include "platform/xml/VXMLReader.h"
#include "resources/CPseudoResDB8Z.h"
#include "resources/detail/ResXML.h"

namespace ovak {

namespace fs = std::filesystem;

// Builds the name shared by the side folders and the `type` attribute, so Export, the import
// handler and FindExtraSideFiles must all go through it. Type 0x53545223 gives the characters STR#
// and the name "STR#_0x23525453", 15 characters long.
std::string resdetail::TypeFolderName(uint32_t inType)
{
    bool printable = true;
    std::string chars;
    for (int shift = 24; shift >= 0; shift -= 8) {
        char c = char((inType >> shift) & 0xFF);
        // A single byte outside this set, such as a space or a slash, drops the character prefix
        // and leaves the 10-character hex form, so no path separator can enter a folder name.
        bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '!' || c == '#';
        printable = printable && ok;
        chars.push_back(c);
    }
    char hex[16];
    // The hex shows the bytes in swapped order; ParseTypeAttribute swaps them back, so the two
    // functions must change together.
    std::snprintf(hex, sizeof hex, "0x%08x", __builtin_bswap32(inType));
    return printable ? chars + "_" + hex : std::string(hex);
}

// Reverses TypeFolderName for both of its forms. On false, outType is left as the caller set it.
bool resdetail::ParseTypeAttribute(const std::string& inText, uint32_t& outType)
{
    // Fifteen characters means four type characters, an underscore and ten of hex, so the hex
    // starts at index 5. Text of any other length must be the bare hex form.
    std::string hex = inText.size() == 15 ? inText.substr(5, 10) : inText;
    if (hex.size() != 10 || hex[0] != '0' || (hex[1] != 'x' && hex[1] != 'X'))
        return false;
    char* end = nullptr;
    // Eight digits always fit in 32 bits. Parsing stops at the first character that is no hex
    // digit, so "0x2352545g" leaves end on the g and is refused.
    unsigned long value = std::strtoul(hex.c_str() + 2, &end, 16);
    if (end == nullptr || *end != '\0')
        return false;
    outType = __builtin_bswap32(uint32_t(value));
    return true;
}

namespace {

// Holds the lock for its own scope, so every early return in Export releases it. It keeps a
// reference, so the lock must outlive it.
struct StStoreLockForXML {
    explicit StStoreLockForXML(VCriticalSection& inLock) : fLock(inLock) { fLock.Lock(); }
    ~StStoreLockForXML() { fLock.Unlock(); }
    VCriticalSection& fLock;
};

// What the first pass of Export keeps of a record: type and ID to sort by, and the record number
// to load it again when its line is written. The data is thus not held for all records at once.
struct ExportRow {
    uint32_t fType;
    int32_t fID;
    int32_t fRecordID;
};

// Writes the value as given, so text that may hold quotes or markup must pass through Escaped
// first. The closing space separates it from the next attribute: an ID of 128 becomes `id="128" `.
void AppendAttribute(std::string& ioLine, const char* inName, const std::string& inValue)
{
    ioLine += inName;
    ioLine += "=\"";
    ioLine += inValue;
    ioLine += "\" ";
}

std::string Escaped(const VString& inText)
{
    std::string out;
    VXMLWriter::AppendEscaped(inText, out, true);
    return out;
}

// Side files are written straight (no temporary copy): the export folder
// is new, and a failed export is redone as a whole.
bool WriteSideFile(const fs::path& inPath, const void* inData, size_t inSize)
{
    // Created like every other file of the application: never world-writable.
    int fd = ::open(inPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0664);
    if (fd < 0)
        return false;
    const char* p = static_cast<const char*>(inData);
    size_t left = inSize;
    // One write may take less than asked: if 4096 of 10000 bytes go out, p advances and 5904
    // remain. With a size of 0 the loop is skipped and an empty file is still created.
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        // An interrupted call wrote nothing and is repeated; this test must precede the next one,
        // which would count it as a failure.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        p += n;
        left -= size_t(n);
    }
    // Some file systems report a write error only on close, so its result counts too.
    return ::close(fd) == 0;
}

bool WriteFile(const fs::path& inPath, const void* inData, size_t inSize)
{
    VFile file{VFilePath(VString(inPath.string().c_str()))};
    return file.SetContent(inData, inSize, true) == VE_OK;
}

}  // namespace

// Holds the store's lock throughout and empties the target folder before writing, whatever it
// contained. Side files are written record by record; AllResources.xml comes last, from text
// gathered in memory.
bool CPseudoResDB8Z::Export(const VFolder& inFolder)
{
    StStoreLockForXML lock(fLock);
    if (!fTable || !fContext)
        return false;
    fs::path root(inFolder.GetPath().GetPath().ToStdString());
    std::error_code ec;
    if (fs::exists(root, ec)) {
        for (const auto& entry : fs::directory_iterator(root, ec))
            fs::remove_all(entry.path(), ec);
    } else {
        fs::create_directories(root, ec);
    }
    // The folder steps above report through ec, which is not examined; this test catches a root
    // that could not be created or that is an ordinary file.
    if (!fs::is_directory(root, ec))
        return false;

    StErrorMark errorMark;
    VError err = VE_OK;
    VRefPtr<CDB8ZSelection> all = AdoptRef(fTable->AllRecords(fContext.Get(), err));
    std::vector<ExportRow> rows;
    if (all) {
        for (int32_t recordID : all->GetIDs()) {
            VRefPtr<CDB8ZRecord> r = AdoptRef(fTable->LoadRecord(recordID, DB8Z_ReadOnly, fContext.Get(), err));
            if (!r)
                continue;   // a record that cannot be loaded is left out
            // The type is stored as a signed long; the cast makes the sort unsigned, so types with
            // a first byte of 0x80 or more come after the others.
            rows.push_back({uint32_t(r->GetFieldValue(kResField_Type)->GetLong()),
                            r->GetFieldValue(kResField_ID)->GetLong(), recordID});
        }
    }
    // Brings the rows of a type together, which the loop below relies on to see where a type
    // begins. Rows equal in type and ID keep the selection's order.
    std::stable_sort(rows.begin(), rows.end(), [](const ExportRow& a, const ExportRow& b) {
        return a.fType != b.fType ? a.fType < b.fType : a.fID < b.fID;
    });

    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\r\n<database>\r\n";
    bool filesOK = true;
    uint32_t previousType = 0;
    bool first = true;
    int32_t position = 0;
    int32_t typeCount = 0;
    fs::path typeFolder;
    for (const ExportRow& row : rows) {
        VRefPtr<CDB8ZRecord> r = AdoptRef(fTable->LoadRecord(row.fRecordID, DB8Z_ReadOnly, fContext.Get(), err));
        if (!r)
            continue;
        std::string folderName = resdetail::TypeFolderName(row.fType);
        // The flag is needed because type 0 equals the initial previousType; without it, a first
        // row of type 0 would get no folder.
        if (first || row.fType != previousType) {
            first = false;
            previousType = row.fType;
            // Counted before the first file of the type is written, since the count decides
            // whether all of its files are grouped.
            typeCount = int32_t(std::count_if(rows.begin(), rows.end(),
                                              [&](const ExportRow& x) { return x.fType == row.fType; }));
            typeFolder = root / folderName;
            fs::create_directories(typeFolder, ec);
            position = 0;
        }
        ++position;
        fs::path sideFolder = typeFolder;
        if (typeCount > 1000) {
            // Positions start at 1, so Group0 takes 999 files and Group1 starts at position 1000.
            // A type of 1000 records stays flat; one of 1001 gets 999 files in Group0 and 2 in
            // Group1.
            sideFolder = typeFolder / ("Group" + std::to_string(position / 1000));
            fs::create_directories(sideFolder, ec);
        }
        // Null data, or a value that is not a blob, leaves this empty and yields a side file of
        // zero bytes, so the importer still finds a file for the line.
        std::vector<uint8_t> bytes;
        if (!r->IsFieldNull(kResField_Data)) {
            if (const auto* blob = dynamic_cast<const VBlob*>(r->GetFieldValue(kResField_Data))) {
                bytes.assign(blob->GetSize(), 0);
                if (!bytes.empty() && blob->GetData(bytes.data(), bytes.size()) != VE_OK)
                    bytes.clear();   // unreadable data: exported without data
            }
        }
        // The call stands left of && so that the remaining files are written even after one has
        // failed.
        filesOK = WriteSideFile(sideFolder / (std::to_string(row.fID) + ".blob"), bytes.data(), bytes.size()) && filesOK;

        std::string line = "<ressource ";
        AppendAttribute(line, "type", Escaped(VString(folderName.c_str())));
        AppendAttribute(line, "id", std::to_string(row.fID));
        if (!r->IsFieldNull(kResField_Name)) {
            VString name;
            r->GetFieldValue(kResField_Name)->GetString(name);
            AppendAttribute(line, "name", Escaped(name));
        }
        bool little = !r->IsFieldNull(kResField_LittleEndian) && r->GetFieldValue(kResField_LittleEndian)->GetBoolean();
        AppendAttribute(line, "little_endian", little ? "true" : "false");
        AppendAttribute(line, "stamp", std::to_string(r->GetFieldValue(kResField_Stamp)->GetLong()));
        // A zero or null value writes no attribute; the importer sets options to 0 before it reads
        // a line, so the value survives the round trip.
        int32_t options = r->IsFieldNull(kResField_Options) ? 0 : r->GetFieldValue(kResField_Options)->GetLong();
        if (options != 0)
            AppendAttribute(line, "options", std::to_string(options));
        if (!r->IsFieldNull(kResField_Attributes)) {
            // Escaped as any attribute value, so that no stored text can
            // change the structure of the file.
            VString attributes;
            r->GetFieldValue(kResField_Attributes)->GetString(attributes);
            AppendAttribute(line, "attributes", Escaped(attributes));
        }
        VTime time;
        r->GetFieldValue(kResField_ModificationTime)->GetTime(time);
        VString timeText;
        time.GetJSONString(timeText);
        AppendAttribute(line, "modification_time", timeText.ToStdString());
        line += "/>\r\n";
        xml += line;
    }
    xml += "</database>\r\n";
    // Dropped before the final write, so that errors raised by WriteFile are not covered by the
    // mark.
    errorMark.Drop();
    bool written = WriteFile(root / "AllResources.xml", xml.data(), xml.size());
    return written && filesOK;
}

namespace {

// Fills records of the table from the `ressource` elements of the file.
class VResman_Handlers : public VXMLEventHandler {
public:
    // The table and the context are borrowed and must outlive the handler.
    VResman_Handlers(const fs::path& inFolder, CDB8ZTable* inTable, CDB8ZBaseContext* inContext)
        : fFolder(inFolder), fTable(inTable), fContext(inContext)
    {
    }

    // `database` prepares the first empty record and each `ressource` fills the current one.
    // Without a record, because none could be made or the line stands outside `database`, the
    // element is ignored.
    void StartElement(const VString& inName, const Attributes& inAttributes) override
    {
        std::string name = inName.ToStdString();
        if (name == "database") {
            VError err = VE_OK;
            fRecord = AdoptRef(fTable->NewRecord(fContext, err));
            return;
        }
        if (name != "ressource" || !fRecord)
            return;
        // Options are reset first because the export leaves the attribute out when it is zero, and
        // a record reused after a failed save may still carry the previous value.
        fInside = true;
        (void)fRecord->SetFieldValue(kResField_Options, VLong(0));
        for (const auto& [key, value] : inAttributes)
            _SetAttribute(key.ToStdString(), value);
    }

    // The order matters: the side file's path needs the type and ID set from the attributes, and
    // its data must be in the record before Save. A new record for the next line is made only
    // after a successful save.
    void EndElement(const VString& inName) override
    {
        if (fInside && inName.ToStdString() == "ressource") {
            fInside = false;
            if (!fRecord)
                return;
            _ReadSideFile();
            uint32_t type = uint32_t(fRecord->GetFieldValue(kResField_Type)->GetLong());
            int32_t id = fRecord->GetFieldValue(kResField_ID)->GetLong();
            // Noted before the save, so a line whose save fails does not make its side file count
            // as extra.
            fSeen.insert(resdetail::TypeFolderName(type) + "/" + std::to_string(id) + ".blob");
            if (fRecord->Save() != VE_OK) {
                ++fFailedSaves;
                return;   // the next element fills the same record over these values
            }
            ++fImported;
            VError err = VE_OK;
            fRecord = AdoptRef(fTable->NewRecord(fContext, err));
            return;
        }
        if (inName.ToStdString() == "database") {
            // Releases the spare record made after the last line, which was never saved, before
            // the base is flushed.
            fRecord = nullptr;
            if (fTable->GetOwner() != nullptr)
                fTable->GetOwner()->Flush(true);
        }
    }

    int32_t fImported = 0;
    int32_t fFailedSaves = 0;
    std::vector<std::string> fMissing;   // side files named by lines but absent
    std::set<std::string> fSeen;         // "<type folder>/<id>.blob" of every line

private:
    void _SetAttribute(const std::string& inName, const VString& inValue)
    {
        // Attributes may come in any order, since nothing is looked up until the element ends;
        // unknown names are ignored.
        std::string text = inValue.ToStdString();
        if (inName == "type") {
            uint32_t type = 0;
            if (!resdetail::ParseTypeAttribute(text, type))
                ++fBadAttributes;
            (void)fRecord->SetFieldValue(kResField_Type, VLong(int32_t(type)));
        } else if (inName == "id" || inName == "stamp" || inName == "options") {
            // Parsed as signed decimal, so negative IDs come back as exported; text without
            // leading digits gives 0.
            int16_t field = inName == "id" ? kResField_ID : inName == "stamp" ? kResField_Stamp : kResField_Options;
            (void)fRecord->SetFieldValue(field, VLong(int32_t(std::strtol(text.c_str(), nullptr, 10))));
        } else if (inName == "name") {
            (void)fRecord->SetFieldValue(kResField_Name, inValue);
        } else if (inName == "attributes") {
            (void)fRecord->SetFieldValue(kResField_Attributes, inValue);
        } else if (inName == "little_endian") {
            (void)fRecord->SetFieldValue(kResField_LittleEndian, VBoolean(text == "true"));
        } else if (inName == "modification_time") {
            VTime time;
            (void)time.FromJSONString(inValue);
            (void)fRecord->SetFieldValue(kResField_ModificationTime, time);
        }
    }

    // Looks for the file directly in the type folder, then one level down in its subfolders, and
    // takes the first regular file. For type 0x53545223 and ID 128 that is
    // "STR#_0x23525453/128.blob", then "STR#_0x23525453/Group0/128.blob". Group names are not
    // interpreted.
    void _ReadSideFile()
    {
        uint32_t type = uint32_t(fRecord->GetFieldValue(kResField_Type)->GetLong());
        int32_t id = fRecord->GetFieldValue(kResField_ID)->GetLong();
        std::string fileName = std::to_string(id) + ".blob";
        fs::path typeFolder = fFolder / resdetail::TypeFolderName(type);
        std::error_code ec;
        std::vector<fs::path> candidates{typeFolder / fileName};
        if (fs::is_directory(typeFolder, ec)) {
            std::vector<fs::path> subfolders;
            for (const auto& entry : fs::directory_iterator(typeFolder, ec)) {
                if (entry.is_directory(ec))
                    subfolders.push_back(entry.path() / fileName);
            }
            // Directory iteration has no defined order; sorting makes the choice repeatable if
            // several subfolders hold the same ID. The order is textual, so Group10 precedes
            // Group2.
            std::sort(subfolders.begin(), subfolders.end());
            candidates.insert(candidates.end(), subfolders.begin(), subfolders.end());
        }
        for (const fs::path& candidate : candidates) {
            if (!fs::is_regular_file(candidate, ec))
                continue;
            VFile file{VFilePath(VString(candidate.string().c_str()))};
            VMemoryBuffer<> content;
            if (file.GetContent(content) != VE_OK)
                break;
            (void)fRecord->SetFieldValue(kResField_Data, VBlobWithPtr(content.GetDataPtr(), content.GetDataSize()));
            return;
        }
        // Reached when no candidate exists, and also when the one found could not be read.
        // EndElement still goes on to save the record.
        fMissing.push_back(resdetail::TypeFolderName(type) + "/" + fileName);
    }

    fs::path fFolder;
    CDB8ZTable* fTable;
    CDB8ZBaseContext* fContext;
    // The record being filled; null before `database` opens and after it closes.
    VRefPtr<CDB8ZRecord> fRecord;
    // True between the start and end of an accepted `ressource`, so the end of an ignored one
    // saves nothing.
    bool fInside = false;
    int32_t fBadAttributes = 0;
};

// Side files of the export that no line names.
void FindExtraSideFiles(const fs::path& inFolder, const std::set<std::string>& inSeen, std::vector<std::string>& outExtra)
{
    std::error_code ec;
    for (const auto& typeEntry : fs::directory_iterator(inFolder, ec)) {
        // Skips files lying beside the type folders, AllResources.xml among them.
        if (!typeEntry.is_directory(ec))
            continue;
        std::string typeName = typeEntry.path().filename().string();
        for (const auto& entry : fs::recursive_directory_iterator(typeEntry.path(), ec)) {
            if (!entry.is_regular_file(ec) || entry.path().extension() != ".blob")
                continue;
            // The key leaves out the group folder, as the handler's does:
            // "STR#_0x23525453/Group2/2000.blob" is compared as "STR#_0x23525453/2000.blob". The
            // reported path keeps the group so the file can be found.
            std::string key = typeName + "/" + entry.path().filename().string();
            if (inSeen.count(key) == 0)
                outExtra.push_back(fs::relative(entry.path(), inFolder, ec).string());
        }
    }
}

}  // namespace

bool CPseudoResDB8Z::Import(VFile* inFile)
{
    // Cleared before any check, so an import refused early leaves an empty report and not the
    // previous one.
    fLastImport = resdetail::ImportReport();
    if (inFile == nullptr || !inFile->Exists() || !fTable || !fContext)
        return false;
    VMemoryBuffer<> content;
    if (inFile->GetContent(content) != VE_OK)
        return false;
    // Side folders are expected next to the XML file, as Export lays them out.
    fs::path folder = fs::path(inFile->GetPath().GetPath().ToStdString()).parent_path();
    VResman_Handlers handler(folder, fTable.Get(), fContext.Get());
    StErrorMark errorMark;
    VError err = VXMLReader::Parse(content.GetDataPtr(), content.GetDataSize(), handler);
    // After a parse failure the mark is not dropped here, so Drop discards errors only for a file
    // that parsed to its end.
    if (err == VE_OK)
        errorMark.Drop();
    {
        // The imported records keep their stamps: later changes must get
        // greater ones, and memory copies of replaced records are stale.
        StStoreLockForXML lock(fLock);
        // Never lowers the counter: at 40 with a highest stored stamp of 57 it becomes 57, while
        // with a highest of 30 it stays at 40.
        fStamp = std::max(fStamp, _GetMaxResourceStamp());
        for (auto& [key, entry] : fMap)
            entry.fLoaded = false;
        // These caches may lack the imported types and IDs, so they are discarded.
        fTypeCache.reset();
        fIDCache.reset();
    }
    // Filled in even when parsing failed, because lines read before the error have already been
    // saved. Side files of lines never reached can then be listed as extra.
    fLastImport.fImported = handler.fImported;
    fLastImport.fFailedSaves = handler.fFailedSaves;
    fLastImport.fMissingSideFiles = handler.fMissing;
    FindExtraSideFiles(folder, handler.fSeen, fLastImport.fExtraSideFiles);
    // Problems that lose nothing are reported on the error stack; the
    // answer stays the parser's.
    for (const std::string& missing : fLastImport.fMissingSideFiles)
        (void)vThrowError(resdetail::kResErr_MissingSideFile, VString(missing.c_str()));
    for (const std::string& extra : fLastImport.fExtraSideFiles)
        (void)vThrowError(resdetail::kResErr_ExtraSideFile, VString(extra.c_str()));
    // True says only that the XML parsed; a caller that needs every record must also look at
    // fFailedSaves and the missing list in fLastImport.
    return err == VE_OK;
}

}  // namespace ovak
