// The sample catalogue and the sample objects: listing and loading
// samples, their settings by kind, field styles, titles and sizes.
#include "formeditor/wizard/detail/AFormSample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "project/V8ZProductFolders.h"
#include "database/V8ZDatabase.h"
#include "database/VDB8ZTableProxy.h"
#include "database/dbdefinition.h"
#include "formeditor/wizard/detail/AButtonFamily.h"
#include "formeditor/wizard/detail/AWizardResources.h"
#include "formeditor/wizard/AWizardSupport.h"
#include "forms/model/VLegacyPrintRecord.h"
#include "platform/core/VFilePath.h"
#include "platform/graphics/VPrintSettings.h"
#include "platform/core/VJSONImporter.h"
#include "platform/graphics/VFont.h"
#include "platform/graphics/VGraphicContext.h"
#include "platform/mac/MacHandles.h"

namespace ovak {

namespace {

// Guards the sCatalogue pointer itself: installing, uninstalling and reading it take the lock, but
// it is released before a caller of Get uses the object.
std::mutex sCatalogueLock;
// Owned here and null until an install succeeds. Replacing or uninstalling deletes the object, so
// a pointer obtained earlier from Get must not be used after that.
AFGSampleManager* sCatalogue = nullptr;   // gSampleManager

// The legacy print record of the default settings: A4 portrait at 72
// dots per inch, its printable area inset by 20 points.
void smp_DefaultPrintRecord(uint8_t* outRecord)
{
    // Clearing the whole record first means that the offsets not written below hold zero rather
    // than whatever the caller's buffer contained.
    std::memset(outRecord, 0, FGParamHeader::kPrintRecordSize);
    // The offsets are in bytes and the target is a plain byte buffer, so each word is copied with
    // memcpy in native byte order instead of being stored through a cast pointer.
    auto put = [&](size_t inOffset, int16_t inValue) { std::memcpy(outRecord + inOffset, &inValue, 2); };
    put(0, 3);   // version
    put(2, 72);
    put(4, 72);
    // The printable page (top, left, bottom, right), then the paper.
    put(6, 0);
    put(8, 0);
    // The origin is the corner of the printable area, so the paper starts at -20, -20. With 20
    // points off each side, 842 - 40 gives 802 and 595 - 40 gives 555; the paper then ends at 822
    // and 575. Change one of these values and the others must follow.
    put(10, 802);
    put(12, 555);
    put(16, -20);
    put(18, -20);
    put(20, 822);
    put(22, 575);
    put(26, 842);
    put(28, 595);
    put(50, 100);
    put(62, 1);
    put(64, 0x7FFF);
    put(66, 1);
}

// The print record of a screen form: the default print settings (the
// default printer's default paper, portrait) as a legacy record, or the
// built-in A4 record when they give none.
void smp_ScreenPrintRecord(uint8_t* outRecord)
{
    // The caller must supply kPrintRecordSize writable bytes; both ways out of this function fill
    // them completely.
    VRefPtr<VPrintSettings> settings(new VPrintSettings(), false);
    std::vector<uint8_t> record;
    TPrintFromVPrintSettings(settings.Get(), record);
    if (record.empty()) {
        smp_DefaultPrintRecord(outRecord);
        return;
    }
    // The converted record may differ in length from the legacy one: a shorter one leaves a zeroed
    // tail, a longer one is cut by the min below so that it cannot run past the buffer.
    std::memset(outRecord, 0, FGParamHeader::kPrintRecordSize);
    std::memcpy(outRecord, record.data(), std::min(record.size(), FGParamHeader::kPrintRecordSize));
}

}   // namespace

// ---------------------------------------------------------------------------
// Buttons description

bool FGButtonsDesc::Read(const std::vector<uint8_t>& inBlock, size_t inOffset, FGButtonsDesc& outDesc)
{
    // Resetting first keeps buttons from an earlier call out of the result. On failure the family
    // and position may already be filled in, but the button list stays empty, so callers should
    // rely on the return value.
    outDesc = FGButtonsDesc();
    int16_t count = 0;
    // The block starts with three words: family, position and button count. A negative count is
    // refused here, before it is converted to an unsigned size below.
    if (!wizard::GetWord(inBlock, inOffset, outDesc.family) ||
        !wizard::GetWord(inBlock, inOffset + 2, outDesc.position) || !wizard::GetWord(inBlock, inOffset + 4, count) ||
        count < 0)
        return false;
    const size_t start = inOffset + kHeaderSize;
    // The size test must come first, because the subtraction is unsigned and would wrap on a short
    // block. Dividing gives the number of whole buttons present; more bytes than the count needs
    // are accepted.
    if (inBlock.size() < start || (inBlock.size() - start) / kButtonSize < size_t(count))
        return false;
    for (int16_t i = 0; i < count; ++i) {
        const size_t at = start + size_t(i) * kButtonSize;
        FGButton button;
        button.action = wizard::Word(inBlock, at);
        button.overridden = wizard::Word(inBlock, at + 2) != 0;
        // Each button is an action word, an overridden word and a Pascal caption at offset 4. The
        // caption field takes 64 bytes: a length byte and up to 63 characters, which is the limit
        // Write passes.
        button.caption = wizard::PascalToString(inBlock.data() + at + 4, 64);
        outDesc.buttons.push_back(button);
    }
    return true;
}

// Appends the layout that Read expects, starting at the current end of outBytes. Bytes already
// there are kept, which lets smp_PackButtons put the block behind the rest of a sample header.
void FGButtonsDesc::Write(std::vector<uint8_t>& outBytes) const
{
    const size_t start = outBytes.size();
    // The new space is zero-filled, so the unused part of a short caption is written as zeros.
    outBytes.resize(start + kHeaderSize + buttons.size() * kButtonSize, 0);
    (void)wizard::SetWord(outBytes, start, family);
    (void)wizard::SetWord(outBytes, start + 2, position);
    (void)wizard::SetWord(outBytes, start + 4, int16_t(buttons.size()));
    for (size_t i = 0; i < buttons.size(); ++i) {
        const size_t at = start + kHeaderSize + i * kButtonSize;
        (void)wizard::SetWord(outBytes, at, buttons[i].action);
        (void)wizard::SetWord(outBytes, at + 2, buttons[i].overridden ? 1 : 0);
        wizard::StringToPascal(buttons[i].caption, outBytes.data() + at + 4, 63);
    }
}

// ---------------------------------------------------------------------------
// Catalogue

bool AFGSampleManager::Install()
{
    // Each failure below returns before InstallWithConfiguration is reached, so a catalogue that
    // is already installed stays in place when the file is missing or unusable.
    VFilePath folder;
    if (!GetToolboxFolderPath(FourCC("RSRC"), folder))
        return false;
    const VFilePath path(folder, VString("FormWizard.json"));
    // Binary mode passes the bytes to the UTF-8 parser without line-end translation.
    std::ifstream in(path.GetPath().ToStdString(), std::ios::binary);
    if (!in)
        return false;
    std::stringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    VJSONValue value;
    // A valid JSON document can also be an array or a plain value; the catalogue needs an object
    // at the top, because it looks up properties such as "screens" by name.
    if (VJSONImporter::ParseUTF8(bytes.data(), VSize(bytes.size()), value) != VE_OK || !value.IsObject())
        return false;
    InstallWithConfiguration(value.GetObject());
    return true;
}

// Replaces any installed catalogue. The delete and the new assignment happen under one lock, so
// Get cannot return the old pointer between them.
void AFGSampleManager::InstallWithConfiguration(VJSONObject* inConfiguration)
{
    std::lock_guard<std::mutex> lock(sCatalogueLock);
    delete sCatalogue;
    sCatalogue = new AFGSampleManager(inConfiguration);
}

// Can be called when nothing is installed, since deleting a null pointer does nothing; clearing
// the pointer makes later Get calls return null.
void AFGSampleManager::Uninstall()
{
    std::lock_guard<std::mutex> lock(sCatalogueLock);
    delete sCatalogue;
    sCatalogue = nullptr;
}

AFGSampleManager* AFGSampleManager::Get()
{
    std::lock_guard<std::mutex> lock(sCatalogueLock);
    return sCatalogue;
}

// Reads a list made of a count word followed by fixed-size entries: kind, id, then a Pascal name
// in 32 bytes. An invalid list gives no entries, as an empty one does, so outValid is what tells
// them apart.
std::vector<AFGSampleManager::ListEntry> AFGSampleManager::ParseList(const std::vector<uint8_t>& inList, bool& outValid)
{
    std::vector<ListEntry> entries;
    int16_t count = 0;
    // The order of the tests matters: the subtraction of 2 is reached only once the count word has
    // been read. Bytes after the last counted entry are tolerated.
    outValid = wizard::GetWord(inList, 0, count) && count >= 0 && (inList.size() - 2) / kListEntrySize >= size_t(count);
    if (!outValid)
        return entries;
    for (int16_t i = 0; i < count; ++i) {
        const size_t at = 2 + size_t(i) * kListEntrySize;
        entries.push_back({wizard::Word(inList, at), wizard::Word(inList, at + 2),
                           wizard::PascalToString(inList.data() + at + 4, 32)});
    }
    return entries;
}

// Fetches the database's sample list as raw bytes, so that aDeleteSample can edit it in place. It
// returns false without a host database or when the stored list does not parse; a true result
// means ParseList will accept the bytes.
bool AFGSampleManager::xLoadList(std::vector<uint8_t>& outList)
{
    V8ZDatabase* database = wizard::HostDatabase();
    if (database == nullptr)
        return false;
    if (!wizard::GetDatabaseResource(database, wizard::kTypeSampleList, 128, outList)) {
        // Two zero bytes are a count of 0. The caller gets this empty list even if storing it
        // fails, because the result of the store is ignored.
        outList.assign(2, 0);
        (void)wizard::PutDatabaseResource(database, wizard::kTypeSampleList, 128, outList);   // an empty list
        return true;
    }
    bool valid = false;
    (void)ParseList(outList, valid);
    return valid;
}

// Numbers the samples of one kind from 1, with the built-in ones first and the database's own
// after them in list order. It returns false once the ordinal is past the end, so a caller can
// count up until it fails.
bool AFGSampleManager::aGetSampleInfo(int16_t inKind, int16_t inOrdinal, int16_t& outID, VString& outName)
{
    const uint32_t type = wizard::SampleResourceType(inKind);
    if (type == 0 || inOrdinal < 1)
        return false;
    const int16_t builtIn = wizard::CountBuiltInResources(type);
    if (inOrdinal <= builtIn)
        return wizard::GetIndBuiltInResource(type, inOrdinal, outID, outName);
    std::vector<uint8_t> list;
    if (!xLoadList(list))
        return false;
    bool valid = false;
    int16_t seen = 0;
    for (const ListEntry& entry : ParseList(list, valid)) {
        // The second test runs only for entries of the wanted kind, so seen counts those alone.
        // With 3 built-in samples, ordinal 5 looks for seen == 2, the second matching entry in the
        // list.
        if (entry.kind != inKind || ++seen != inOrdinal - builtIn)
            continue;
        outID = entry.id;
        outName = entry.name;
        return true;
    }
    return false;
}

// The sign of the id selects the source: a positive id is a built-in resource, a negative one is
// stored in the database under the positive number, so -7 is resource 7. For a database sample,
// the block and its list entry must both exist. A mismatch deletes what remains, so this lookup
// can modify the database.
bool AFGSampleManager::aGetSample(int16_t inKind, int16_t inID, std::vector<uint8_t>& outBlock, VString& outName,
                                  bool& outBuiltIn)
{
    const uint32_t type = wizard::SampleResourceType(inKind);
    outBuiltIn = inID > 0;
    if (type == 0)
        return false;
    if (inID > 0) {
        if (!wizard::GetBuiltInResource(type, inID, outBlock, &outName))
            return false;
    } else {
        V8ZDatabase* database = wizard::HostDatabase();
        if (!wizard::GetDatabaseResource(database, type, -inID, outBlock)) {
            aDeleteSample(inKind, inID);   // its list entry goes
            return false;
        }
        std::vector<uint8_t> list;
        bool valid = false, found = false;
        if (xLoadList(list))
            for (const ListEntry& entry : ParseList(list, valid))
                if (entry.kind == inKind && entry.id == inID) {
                    outName = entry.name;
                    found = true;
                    break;
                }
        // A block for which no list entry was found is not returned; it is removed together with
        // any style set it owns.
        if (!found) {
            aDeleteSample(inKind, inID);
            return false;
        }
    }
    // Stamps the requested id, sign included, into the header, whatever the block held there. The
    // load also fails if that word cannot be written.
    return wizard::SetWord(outBlock, FGParamHeader::kOwnID, inID);
}

void AFGSampleManager::aDeleteSample(int16_t inKind, int16_t inID)
{
    const uint32_t type = wizard::SampleResourceType(inKind);
    V8ZDatabase* database = wizard::HostDatabase();
    // Only negative ids can be deleted, which keeps built-in samples out of reach.
    if (inID >= 0 || type == 0 || database == nullptr)
        return;
    std::vector<uint8_t> sample;
    if (wizard::GetDatabaseResource(database, type, -inID, sample)) {
        // The style set number has to be read before the sample is removed. A negative one refers
        // to a set in the database, which goes with the sample; other values are left alone.
        const int16_t styleSet = wizard::Word(sample, FGParamHeader::kStyleSet);
        if (styleSet < 0)
            (void)wizard::RemoveDatabaseResource(database, wizard::kTypeStyleSet, -styleSet);
        (void)wizard::RemoveDatabaseResource(database, type, -inID);
    }
    // This part also runs when the block was already gone, which is how aGetSample clears a stale
    // entry.
    std::vector<uint8_t> list;
    if (!xLoadList(list))
        return;
    bool valid = false;
    std::vector<ListEntry> entries = ParseList(list, valid);
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const ListEntry& inEntry) {
        return inEntry.kind == inKind && inEntry.id == inID;
    });
    if (it == entries.end())
        return;
    const size_t index = size_t(it - entries.begin());
    const size_t at = 2 + index * kListEntrySize;
    // Cuts out exactly one entry's bytes, leaving the order of the others unchanged. For index 1
    // of 3, the range starts one entry past the count word, and the count then becomes 2.
    list.erase(list.begin() + ptrdiff_t(at), list.begin() + ptrdiff_t(at + kListEntrySize));
    (void)wizard::SetWord(list, 0, int16_t(entries.size() - 1));
    // Drops bytes behind the last entry, which ParseList tolerates, so the stored list has exactly
    // the size its count implies.
    list.resize(2 + (entries.size() - 1) * kListEntrySize);
    (void)wizard::PutDatabaseResource(database, wizard::kTypeSampleList, 128, list);
}

// Turns a screen size into the room left for a form, changing both values in place. 640 by 480
// becomes 620 by 438, since 480 - 22 - 0 - 20 is 438. Neither result goes below 50, and a size
// with a zero or negative side is left as it is. Applying it twice would subtract the margins
// twice.
void AFGSampleManager::aValidateScreenSize(int16_t& ioWidth, int16_t& ioHeight)
{
    if (ioWidth <= 0 || ioHeight <= 0)
        return;
    // No toolbar shows over a generated form's window.
    const int16_t toolbar = 0;
    ioHeight = std::max<int16_t>(int16_t(ioHeight - 22 - toolbar - 20), 50);
    ioWidth = std::max<int16_t>(int16_t(ioWidth - 20), 50);
}

// Indexes count from 1, and the height comes before the width in the parameters. An index outside
// the list is no error: it gives the default of 640 by 480, reduced to 620 by 438.
void AFGSampleManager::aGetSizeFromScreenIndex(int16_t inIndex, int16_t& outHeight, int16_t& outWidth) const
{
    outWidth = 640;
    outHeight = 480;
    const VJSONValue screens = fConfiguration ? fConfiguration->GetProperty(VString("screens")) : VJSONValue();
    const VJSONArray* array = screens.GetArray();
    if (array != nullptr && inIndex >= 1 && size_t(inIndex) <= array->GetCount()) {
        const VJSONValue* entry = array->GetAtPtr(size_t(inIndex - 1));
        if (const VJSONObject* object = entry != nullptr ? entry->GetObject() : nullptr) {
            (void)object->GetPropertyAsNumber(VString("width"), outWidth);
            (void)object->GetPropertyAsNumber(VString("height"), outHeight);
        }
    }
    // The reduction applies to the defaults and to configured sizes alike, so callers receive
    // usable form sizes, not raw screen sizes.
    aValidateScreenSize(outWidth, outHeight);
}

// The reverse of aGetSizeFromScreenIndex. It compares with the reduced sizes that method returns,
// so a raw screen size from the configuration would not match its own entry.
int16_t AFGSampleManager::aGetScreenIndexFromSize(int16_t inHeight, int16_t inWidth) const
{
    const VJSONValue screens = fConfiguration ? fConfiguration->GetProperty(VString("screens")) : VJSONValue();
    const VJSONArray* array = screens.GetArray();
    for (size_t i = 0; array != nullptr && i < array->GetCount(); ++i) {
        int16_t height = 0, width = 0;
        aGetSizeFromScreenIndex(int16_t(i + 1), height, width);
        // A height of 0 matches on width alone. When several screens fit, the first one wins; 0
        // means none did.
        if (width == inWidth && (inHeight == 0 || height == inHeight))
            return int16_t(i + 1);
    }
    return 0;
}

std::vector<VString> AFGSampleManager::aGetScreenNames() const
{
    std::vector<VString> names;
    const VJSONValue screens = fConfiguration ? fConfiguration->GetProperty(VString("screens")) : VJSONValue();
    const VJSONArray* array = screens.GetArray();
    for (size_t i = 0; array != nullptr && i < array->GetCount(); ++i) {
        VString name;
        if (const VJSONObject* object = array->GetAtPtr(i)->GetObject())
            (void)object->GetPropertyAsString(VString("name"), name);
        // An entry without a name still adds an empty string, so position i in the result stays in
        // step with screen index i + 1.
        names.push_back(name);
    }
    return names;
}

// ---------------------------------------------------------------------------
// Sample objects

AFormSample::~AFormSample() = default;
AFormSamplePageScreen::AFormSamplePageScreen(VIFFLayoutContent* inDocument) : AFormSamplePage(inDocument) {}
AFormSamplePageScreen::~AFormSamplePageScreen() = default;
AFormSampleListScreen::AFormSampleListScreen(VIFFLayoutContent* inDocument) : AFormSampleList(inDocument) {}
AFormSampleListScreen::~AFormSampleListScreen() = default;

int16_t AFormSample::wizard_Word(size_t inOffset) const { return wizard::Word(fHeader, inOffset); }

void AFormSample::SetFlags(uint16_t inFlags)
{
    (void)wizard::SetWord(fHeader, FGParamHeader::kFlags, int16_t(inFlags));
}

// The only place that maps a kind number to its class. Another kind yields null, which FromBlock
// passes on as a failed load.
std::unique_ptr<AFormSample> AFormSample::aNewSample(int16_t inKind, VIFFLayoutContent* inDocument)
{
    switch (inKind) {
        case 1:
            return std::make_unique<AFormSamplePageScreen>(inDocument);
        case 2:
            return std::make_unique<AFormSampleListScreen>(inDocument);
        case 3:
            return std::make_unique<AFormSamplePagePrint>(inDocument);
        case 4:
            return std::make_unique<AFormSampleListPrint>(inDocument);
        default:
            return nullptr;
    }
}

// Builds a sample from a header already in memory, in a fixed order: the header is moved in,
// checked, then the table, groups and style set are attached, and last _aInitSettings runs. The
// table, groups and document are passed on as raw pointers.
std::unique_ptr<AFormSample> AFormSample::FromBlock(int16_t inKind, std::vector<uint8_t> inHeader, bool inBuiltIn,
                                                    VDB8ZTableProxy* inTable, AFieldGroupArray* inGroups,
                                                    VIFFLayoutContent* inDocument, const VString& inFormName)
{
    std::unique_ptr<AFormSample> sample = aNewSample(inKind, inDocument);
    if (!sample)
        return nullptr;
    sample->fHeader = std::move(inHeader);
    // The check must precede _aInitSettings, which parses the button block or writes a print
    // record into the header without testing its size again.
    if (!sample->CheckHeader())
        return nullptr;   // a damaged header
    sample->fBuiltIn = inBuiltIn;
    sample->fFormName = inFormName;
    sample->fFormName.TrimeSpaces();
    sample->fTable = sample->fTitleTable = inTable;
    sample->fGroups = inGroups;
    if (!sample->fStyleSet) {
        sample->fStyleSet = AStyleSet::aLoadStyleSet(sample->wizard_Word(FGParamHeader::kStyleSet));
        // Every _aInitSettings override calls SetBaseStyle on this set without a null test, so a
        // sample with no style set is given up here.
        if (!sample->fStyleSet)
            return nullptr;
    }
    sample->_aInitSettings();
    return sample;
}

// Fetches the header and name through aGetSample and leaves the construction to FromBlock. Null
// covers both an unavailable sample and a header that cannot be used.
std::unique_ptr<AFormSample> AFormSample::aLoadSample(int16_t inKind, int16_t inID, VDB8ZTableProxy* inTable,
                                                      AFieldGroupArray* inGroups, VIFFLayoutContent* inDocument,
                                                      const VString& inFormName)
{
    std::vector<uint8_t> header;
    VString name;
    bool builtIn = false;
    if (!AFGSampleManager::aGetSample(inKind, inID, header, name, builtIn))
        return nullptr;
    std::unique_ptr<AFormSample> sample =
        FromBlock(inKind, std::move(header), builtIn, inTable, inGroups, inDocument, inFormName);
    if (sample) {
        // 31 characters is what fits the 32-byte Pascal name field of a list entry beside its
        // length byte.
        if (name.GetLength() > 31)
            name.Truncate(31);
        sample->fSampleName = name;
    }
    return sample;
}

// Styles come in pairs, with the label style numbered one above the field style. This default
// ignores the table and field; the overrides choose by the field's properties.
void AFormSample::aGetFieldStyle(int16_t, int16_t, int16_t& outFieldStyle, int16_t& outLabelStyle)
{
    outFieldStyle = fStyleSet ? fStyleSet->GetBaseStyle() : 1;
    outLabelStyle = int16_t(outFieldStyle + 1);
}

namespace {

// The first of the candidates (style, applies) that the set holds.
int16_t smp_FirstStyle(const AStyleSet* inSet, std::initializer_list<std::pair<int16_t, bool>> inCandidates,
                       int16_t inDefault)
{
    // The order of the candidates is their priority. One that applies but is absent from the set
    // is passed over: for a field both unique-indexed and mandatory on a page, a set with 27 but
    // not 31 gives 27, and so label 28.
    for (const auto& [style, applies] : inCandidates)
        if (applies && inSet != nullptr && inSet->aIsStyleThere(style))
            return style;
    return inDefault;
}

struct smp_FieldFacts {
    uint8_t kind = 0;
    bool uniqueIndexed = false, mandatory = false, enterable = true, related = false;
};

// Gathers the field properties that decide its style. Table number 0 stands for the form's own
// table; other numbers are looked up in that table's database.
smp_FieldFacts smp_Facts(VDB8ZTableProxy* inFormTable, int16_t inTable, int16_t inField)
{
    smp_FieldFacts facts;
    V8ZDatabase* database = inFormTable != nullptr ? inFormTable->GetDatabase() : nullptr;
    VDB8ZTableProxy* table = inTable == 0          ? inFormTable
                             : database != nullptr ? database->GetCritHandle(inTable)
                                                   : nullptr;
    short length = 0;
    facts.kind = VDB8ZTableProxy::GetFieldKind(table, inField, &length, false);
    facts.uniqueIndexed =
        VDB8ZTableProxy::IsFieldIndexed(table, inField) && VDB8ZTableProxy::IsFieldUnique(table, inField);
    facts.mandatory = IsFieldMandatory(table, inField);
    // A field counts as enterable only if it can be both typed in and modified afterwards.
    facts.enterable = IsFieldEnterable(table, inField) && IsFieldModifiable(table, inField);
    // Compares the resolved tables, not the numbers, so a field listed under the form table's real
    // number is not treated as related.
    facts.related = table != inFormTable;
    return facts;
}

}   // namespace

void AFormSamplePageScreen::aGetFieldStyle(int16_t inTable, int16_t inField, int16_t& outFieldStyle,
                                           int16_t& outLabelStyle)
{
    const smp_FieldFacts f = smp_Facts(fTable, inTable, inField);
    // Fields of other tables are locked unless the sample's flag opens them, so they can get the
    // non-enterable style even when the field itself accepts input.
    const bool relatedLocked = f.related && (GetFlags() & kFG_EnterableRelated) == 0;
    outFieldStyle = smp_FirstStyle(fStyleSet.get(),
                                   {{35, f.kind == 6},
                                    {31, f.uniqueIndexed},
                                    {27, f.mandatory},
                                    {23, !f.enterable || relatedLocked},
                                    {13, f.related}},
                                   1);
    outLabelStyle = int16_t(outFieldStyle + 1);
}

// Uses the same priorities as the page screen, with each style number 2 higher, from 37 instead of
// 35 down to the fallback 3 instead of 1.
void AFormSampleListScreen::aGetFieldStyle(int16_t inTable, int16_t inField, int16_t& outFieldStyle,
                                           int16_t& outLabelStyle)
{
    const smp_FieldFacts f = smp_Facts(fTable, inTable, inField);
    const bool relatedLocked = f.related && (GetFlags() & kFG_EnterableRelated) == 0;
    outFieldStyle = smp_FirstStyle(fStyleSet.get(),
                                   {{37, f.kind == 6},
                                    {33, f.uniqueIndexed},
                                    {29, f.mandatory},
                                    {25, !f.enterable || relatedLocked},
                                    {15, f.related}},
                                   3);
    outLabelStyle = int16_t(outFieldStyle + 1);
}

// On paper only the distinction between own and related fields counts; locks, indexes and the
// mandatory property play no part in choosing the style.
void AFormSamplePagePrint::aGetFieldStyle(int16_t inTable, int16_t inField, int16_t& outFieldStyle,
                                          int16_t& outLabelStyle)
{
    const smp_FieldFacts f = smp_Facts(fTable, inTable, inField);
    outFieldStyle = smp_FirstStyle(fStyleSet.get(), {{17, f.related}}, 5);
    outLabelStyle = int16_t(outFieldStyle + 1);
}

void AFormSampleListPrint::aGetFieldStyle(int16_t inTable, int16_t inField, int16_t& outFieldStyle,
                                          int16_t& outLabelStyle)
{
    const smp_FieldFacts f = smp_Facts(fTable, inTable, inField);
    outFieldStyle = smp_FirstStyle(fStyleSet.get(), {{19, f.related}}, 7);
    outLabelStyle = int16_t(outFieldStyle + 1);
}

// Returns the field's table number, where 0 is the form's own table. A missing group or an index
// out of range returns 0 as well, with outField 0 and both flags false.
int16_t AFormSample::aGetField(int32_t inGroup, int32_t inIndex, int16_t& outField, bool& outRelated,
                               bool& outEnterable) const
{
    outField = 0;
    outRelated = false;
    outEnterable = false;
    const AFieldGroup* group = fGroups != nullptr ? fGroups->GetGroup(inGroup) : nullptr;
    if (group == nullptr || inIndex < 0 || inIndex >= group->GetCount())
        return 0;
    const auto [tableNumber, field] = group->GetFields()[size_t(inIndex)];
    outField = field;
    V8ZDatabase* database = fTable != nullptr ? fTable->GetDatabase() : nullptr;
    VDB8ZTableProxy* table = tableNumber == 0      ? fTable
                             : database != nullptr ? database->GetCritHandle(tableNumber)
                                                   : nullptr;
    if (tableNumber == 0) {
        outEnterable = true;
    } else {
        outRelated = table != fTable;
        // A nonzero number that resolves to the form's own table needs no permission flag; a truly
        // related table does. The field's own attributes can still revoke the result below.
        outEnterable = table == fTable || (GetFlags() & kFG_EnterableRelated) != 0;
    }
    // A value the user cannot type in: a field that is not enterable or
    // cannot be changed once saved.
    if (!IsFieldEnterable(table, field) || !IsFieldModifiable(table, field))
        outEnterable = false;
    return tableNumber;
}

// Moves to the next group that has fields, skipping empty ones; a negative index starts at the
// beginning. With group sizes 2, 0 and 3, starting from -1 gives 0, then 2, then false. On false,
// ioIndex is unchanged.
bool AFormSample::aGetNextGroup(int32_t& ioIndex) const
{
    int32_t index = ioIndex < 0 ? 0 : ioIndex + 1;
    for (; fGroups != nullptr && index < fGroups->GetCount(); ++index)
        if (fGroups->GetGroup(index)->GetCount() > 0) {
            ioIndex = index;
            return true;
        }
    return false;
}

// Measures each field name of the group in the label style it will really get, and returns the
// widest. The result is 0 without a group, style set or graphic context, and for an empty group.
int16_t AFormSample::aGetMaxFieldTitleWidth(int32_t inGroup, int16_t) const
{
    const AFieldGroup* group = fGroups != nullptr ? fGroups->GetGroup(inGroup) : nullptr;
    if (group == nullptr || !fStyleSet)
        return 0;
    VRefPtr<VGraphicContext> context(VGraphicContext::CreateForComputingMetrics(), false);
    if (!context)
        return 0;
    double widest = 0;
    // aGetFieldStyle is not const, hence the cast; the overrides shown here only read from the
    // sample.
    auto* self = const_cast<AFormSample*>(this);
    for (int32_t i = 0; i < group->GetCount(); ++i) {
        int16_t field = 0;
        bool related = false, enterable = false;
        const int16_t table = aGetField(inGroup, i, field, related, enterable);
        int16_t fieldStyle = 0, labelStyle = 0;
        self->aGetFieldStyle(table, field, fieldStyle, labelStyle);
        // The style must be set before any text is measured, because fields of one group can have
        // different label styles.
        fStyleSet->aSetStyleAsCurrent(*context, labelStyle);
        V8ZDatabase* database = fTable != nullptr ? fTable->GetDatabase() : nullptr;
        VDB8ZTableProxy* proxy = table == 0 ? fTable : database != nullptr ? database->GetCritHandle(table) : nullptr;
        VString name;
        VDB8ZTableProxy::GetFieldName(proxy, field, name);
        double width = context->GetTextWidth(name);
        if ((GetFlags() & kFG_DynamicNames) != 0) {
            const int32_t length = int32_t(name.GetLength());
            // Dynamic names get spare room measured in widths of "w": short names are filled up to
            // 10 characters, longer ones gain 5, limited to a total of 31. So length 3 adds 7,
            // length 12 adds 5 and length 28 adds 3.
            const int32_t pad = length > 4 ? (length + 5 > 31 ? 31 - length : 5) : 10 - length;
            width += context->GetTextWidth(VString("w")) * pad;
        }
        widest = std::max(widest, width);
    }
    // Rounded up, so the label is not made narrower than its text by a fraction of a point.
    return int16_t(std::ceil(widest));
}

VString AFormSample::aGetFormTitle(size_t inMaximum) const
{
    VString title;
    if (fTitleTable == nullptr)
        return title;
    // A dynamic title is a reference by table number, such as "<?[5]>" for table 5. Subtables and
    // tables without a positive number fall back to the plain name.
    if ((GetFlags() & kFG_DynamicNames) != 0 && !fTitleTable->IsSubTableProxy() && fTitleTable->GetTableNumber() > 0) {
        title = VString("<?[");
        title.AppendLong(fTitleTable->GetTableNumber());
        title.AppendCString("]>");
    } else {
        VDB8ZTableProxy::GetName(fTitleTable, title);
    }
    // The limit applies to both forms of the title.
    if (title.GetLength() > VIndex(inMaximum))
        title.Truncate(VIndex(inMaximum));
    return title;
}

void AFormSamplePage::aSetSubform(int16_t inTable, const VString& inListForm, const VString& inDetailForm,
                                  uint16_t inOptions)
{
    fSubformTable = inTable;
    fSubformListForm = inListForm;
    fSubformDetailForm = inDetailForm;
    fSubformOptions = inOptions;
}

// ---- Settings by kind

bool AFormSamplePageScreen::CheckHeader() const
{
    FGButtonsDesc desc;
    return FGButtonsDesc::Read(fHeader, FGParamHeader::kPageButtons, desc);
}

bool AFormSampleListScreen::CheckHeader() const
{
    FGButtonsDesc desc;
    return FGButtonsDesc::Read(fHeader, FGParamHeader::kListButtons, desc);
}

bool AFormSamplePagePrint::CheckHeader() const
{
    // The whole print record must be present, because _aInitSettings and _aInitFormEntry write and
    // copy it through raw pointers into the header.
    return fHeader.size() >= FGParamHeader::kPrintRecord + FGParamHeader::kPrintRecordSize;
}

bool AFormSampleListPrint::CheckHeader() const
{
    return fHeader.size() >= FGParamHeader::kPrintRecord + FGParamHeader::kPrintRecordSize;
}

namespace {

void smp_InitButtons(AFormSample& ioSample, size_t inOffset, std::unique_ptr<AButtonFamily>& outFamily,
                     FGButtonsDesc& outDesc)
{
    FGButtonsDesc stored;
    (void)FGButtonsDesc::Read(ioSample.GetHeader(), inOffset, stored);   // the header was checked at load
    outFamily = AButtonFamily::aLoadButtonFamily(stored.family);
    // The sample keeps the filtered actions, not the stored ones, so what _aBeforeSave writes back
    // is the filtered description.
    outDesc = AButtonAction::FilterAvailableActions(stored, ioSample.aGetType(), ioSample.GetTable() == nullptr);
    // Records the number of the family that was actually loaded, which keeps the description and
    // the family object in agreement.
    outDesc.family = outFamily->GetNumber();
}

void smp_PackButtons(std::vector<uint8_t>& ioHeader, size_t inOffset, const FGButtonsDesc& inDesc)
{
    // Write appends, so the old button block is cut off first; otherwise the header would keep it
    // and the new one would land behind it. This works only while the buttons are the last part of
    // the header.
    ioHeader.resize(inOffset);
    inDesc.Write(ioHeader);
}

}   // namespace

void AFormSamplePageScreen::_aInitSettings()
{
    // The base style equals the fallback this kind uses in aGetFieldStyle: 1 here, then 3, 5 and 7
    // for the other three kinds.
    fStyleSet->SetBaseStyle(1);
    smp_InitButtons(*this, FGParamHeader::kPageButtons, fFamily, fButtons);
}

void AFormSampleListScreen::_aInitSettings()
{
    fStyleSet->SetBaseStyle(3);
    smp_InitButtons(*this, FGParamHeader::kListButtons, fFamily, fButtons);
}

void AFormSamplePagePrint::_aInitSettings()
{
    fStyleSet->SetBaseStyle(5);
    // Built-in samples have their print record replaced by the default one; samples from the
    // database keep the settings stored with them.
    if (fBuiltIn)
        smp_DefaultPrintRecord(fHeader.data() + FGParamHeader::kPrintRecord);
}

void AFormSampleListPrint::_aInitSettings()
{
    fStyleSet->SetBaseStyle(7);
    if (fBuiltIn)
        smp_DefaultPrintRecord(fHeader.data() + FGParamHeader::kPrintRecord);
}

// Both results point into the sample, which keeps ownership. The family pointer stops being valid
// when aSetButtonsFamily loads another one.
bool AFormSamplePageScreen::aGetButtons(AButtonFamily** outFamily, FGButtonsDesc** outDesc)
{
    *outFamily = fFamily.get();
    *outDesc = &fButtons;
    return fFamily != nullptr;
}

bool AFormSampleListScreen::aGetButtons(AButtonFamily** outFamily, FGButtonsDesc** outDesc)
{
    *outFamily = fFamily.get();
    *outDesc = &fButtons;
    return fFamily != nullptr;
}

// Swaps the family but keeps the chosen actions and captions. The header does not change until
// _aBeforeSave packs the description into it.
void AFormSamplePageScreen::aSetButtonsFamily(int16_t inFamily)
{
    fFamily = AButtonFamily::aLoadButtonFamily(inFamily);
    fButtons.family = fFamily->GetNumber();
}

void AFormSampleListScreen::aSetButtonsFamily(int16_t inFamily)
{
    fFamily = AButtonFamily::aLoadButtonFamily(inFamily);
    fButtons.family = fFamily->GetNumber();
}

void AFormSamplePageScreen::_aBeforeSave() { smp_PackButtons(fHeader, FGParamHeader::kPageButtons, fButtons); }

void AFormSampleListScreen::_aBeforeSave() { smp_PackButtons(fHeader, FGParamHeader::kListButtons, fButtons); }

void AFormSample::_aInitFormEntry(uint8_t*) {}

// Fills parts of the raw form record: the print record at offset 92 and the menu bar number in the
// four bytes at 40. The record must be large enough, as no size is passed to check against.
void AFormSamplePageScreen::_aInitFormEntry(uint8_t* ioRecord)
{
    smp_ScreenPrintRecord(ioRecord + 92);
    const int32_t menuBar = aGetAssocMenuBar();
    std::memcpy(ioRecord + 40, &menuBar, 4);
}

void AFormSampleListScreen::_aInitFormEntry(uint8_t* ioRecord)
{
    smp_ScreenPrintRecord(ioRecord + 92);
    // Both list kinds set bytes 215 and 216 and clear 217; both print kinds set byte 218.
    ioRecord[215] = ioRecord[216] = 1;
    ioRecord[217] = 0;
}

void AFormSamplePagePrint::_aInitFormEntry(uint8_t* ioRecord)
{
    // Print forms take the record held in the sample's header, whereas screen forms ask for the
    // current default settings.
    std::memcpy(ioRecord + 92, fHeader.data() + FGParamHeader::kPrintRecord, FGParamHeader::kPrintRecordSize);
    ioRecord[218] = 1;
}

void AFormSampleListPrint::_aInitFormEntry(uint8_t* ioRecord)
{
    std::memcpy(ioRecord + 92, fHeader.data() + FGParamHeader::kPrintRecord, FGParamHeader::kPrintRecordSize);
    ioRecord[215] = ioRecord[216] = ioRecord[218] = 1;
    ioRecord[217] = 0;
}

// ---- Sizes

Rect AFormSamplePageScreen::aGetMaxBoundsRect() const
{
    int16_t width = wizard_Word(FGParamHeader::kWidth), height = wizard_Word(FGParamHeader::kHeight);
    // One missing side is enough to discard both. The fallback of 1024 by 768 is reduced to 1004
    // by 726.
    if (width <= 0 || height <= 0) {
        // The screen of a machine without one: the largest size offered.
        width = 1024;
        height = 768;
        AFGSampleManager::aValidateScreenSize(width, height);
    }
    width = std::max<int16_t>(width, 250);
    // Rect takes top, left, bottom, right, so the height comes before the width.
    return Rect{0, 0, height, width};
}

namespace {

// The printable area of a print record: its page rectangle at offset 6.
void smp_PrintArea(const std::vector<uint8_t>& inHeader, int16_t& outWidth, int16_t& outHeight)
{
    const size_t base = FGParamHeader::kPrintRecord;
    // Bottom minus top and right minus left; the default record gives a height of 802 and a width
    // of 555.
    outHeight = int16_t(wizard::Word(inHeader, base + 10) - wizard::Word(inHeader, base + 6));
    outWidth = int16_t(wizard::Word(inHeader, base + 12) - wizard::Word(inHeader, base + 8));
}

}   // namespace

Rect AFormSamplePagePrint::aGetMaxBoundsRect() const
{
    int16_t width = 0, height = 0;
    smp_PrintArea(fHeader, width, height);
    // The default record's height of 802 gives 800 here. An area under 10 points is taken as
    // unusable and replaced, for each side separately.
    height = height < 10 ? int16_t(798) : int16_t(height - 2);
    if (width < 10)
        width = 600;
    return Rect{0, 0, height, width};
}

void AFormSampleListScreen::aGetMaxSize(int16_t& outWidth, int16_t& outHeight, bool& outStrict) const
{
    // Without the size flag the stored width and height are ignored and zeros are reported.
    if ((GetFlags() & kFG_FixedOrMaxWidth) == 0) {
        outWidth = outHeight = 0;
        outStrict = false;
        return;
    }
    outWidth = wizard_Word(FGParamHeader::kWidth);
    outHeight = wizard_Word(FGParamHeader::kHeight);
    outStrict = (GetFlags() & kFG_StrictOrFixed) != 0;
}

void AFormSampleListPrint::aGetMaxSize(int16_t& outWidth, int16_t& outHeight, bool& outStrict) const
{
    int16_t width = 0, height = 0;
    smp_PrintArea(fHeader, width, height);
    // A width of 10 or more is used as it is, so the default record gives 555. The height is
    // reported as 0 whatever the paper, unlike the page print kind.
    outWidth = width > 9 ? width : int16_t(600);
    outHeight = 0;
    outStrict = (GetFlags() & kFG_StrictOrFixed) != 0;
}

}   // namespace ovak
