// The binary (IFF) form document as the database object uses it: building
// the run-time object records of a form resource, and reading a form's
// layout to save it again in the current format, and making a new empty
// form. The binary form models install the operations (the run-time reader
// the loading, the form editor's document the reading and saving); until
// they do, no binary form can be run or converted, and the callers say so.
// The form editor's document also walks a form's objects for the
// compiler, each object declaring itself to the compiler's visitor.
// The database owns this seam: it asks, the form model answers.
// Thread rule: the operations are installed once at start-up; each call
// runs in the calling process.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The run-time object record of the form model (forms/records): the
// database only passes a form's header record on and frees it through
// the model.
struct obj;

namespace ovak {

class V8ZDatabase;
class VDB8ZTableProxy;
class VCompilerFormObjectVisitor;

class VIFFLayoutDocument {
public:
    struct Procs {
        // The header record of the run-time records built from the bytes of
        // a "FO8Z" resource; null when they cannot be built.
        obj** (*fLoadForRuntime)(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, int32_t inFormID,
                                 int32_t inUserFormID, const uint8_t* inData, size_t inSize) = nullptr;
        // Reads the layout of a form and saves it in the current format.
        bool (*fReadLayout)(VIFFLayoutDocument& ioDocument) = nullptr;
        bool (*fSave)(VIFFLayoutDocument& ioDocument) = nullptr;
        // The bytes of a new form of pages 0 and 1 without objects; empty
        // when they cannot be made.
        std::vector<uint8_t> (*fMakeEmptyForm)() = nullptr;
        // Frees a form's header record with all its pages.
        void (*fDisposeRecords)(obj** inForm) = nullptr;
    };
    // What the form model keeps of a form between its read and its save.
    struct Model {
        virtual ~Model() = default;
    };
    static void SetProcs(const Procs& inProcs)
    {
        sLoad.store(inProcs.fLoadForRuntime);
        sRead.store(inProcs.fReadLayout);
        sSave.store(inProcs.fSave);
        sMakeEmpty.store(inProcs.fMakeEmptyForm);
        sDispose.store(inProcs.fDisposeRecords);
    }
    // The run-time operations alone, leaving the reading and saving.
    static void SetRuntimeProcs(const Procs& inProcs)
    {
        sLoad.store(inProcs.fLoadForRuntime);
        sMakeEmpty.store(inProcs.fMakeEmptyForm);
        sDispose.store(inProcs.fDisposeRecords);
    }
    // The reading and saving of forms alone (the form editor's model
    // installs them; the run-time model the rest).
    static void SetConversionProcs(bool (*inReadLayout)(VIFFLayoutDocument&), bool (*inSave)(VIFFLayoutDocument&))
    {
        sRead.store(inReadLayout);
        sSave.store(inSave);
    }
    // The reader of the page setup a stored form carries (the form
    // editor's document installs it): fills the 120-byte print record and
    // the extended information; false when the form has none.
    using EmbeddedPrintSettingsProc = bool (*)(const uint8_t* inData, size_t inSize, uint8_t* outRecord,
                                               std::vector<uint8_t>& outExtension);
    static void SetEmbeddedPrintSettingsProc(EmbeddedPrintSettingsProc inProc) { sEmbeddedPrint.store(inProc); }
    // The page setup of the bytes of a "FO8Z" resource: its 120-byte legacy
    // print record into outRecord and its extended information; false when
    // the form stores none, or no reader is installed.
    static bool GetEmbeddedLegacyPrintSettings(const uint8_t* inData, size_t inSize, uint8_t* outRecord,
                                               std::vector<uint8_t>& outExtension)
    {
        outExtension.clear();
        auto read = sEmbeddedPrint.load();
        return read != nullptr && outRecord != nullptr && read(inData, inSize, outRecord, outExtension);
    }
    // The walk of a read layout's objects for the compiler (the form
    // editor's document installs it).
    static void SetCompilerInfoProc(bool (*inSendCompilerInfo)(VIFFLayoutDocument&, VCompilerFormObjectVisitor&))
    {
        sCompilerInfo.store(inSendCompilerInfo);
    }
    // A new empty stored form, or nothing when no form model is installed.
    static std::vector<uint8_t> MakeEmptyForm()
    {
        auto make = sMakeEmpty.load();
        return make != nullptr ? make() : std::vector<uint8_t>();
    }
    // Whether a binary form model is installed.
    static bool CanLoadForRuntime() { return sLoad.load() != nullptr; }
    static bool CanConvert() { return sRead.load() != nullptr && sSave.load() != nullptr; }

    static obj** LoadForRuntime(V8ZDatabase* inDatabase, VDB8ZTableProxy* inTable, int32_t inFormID,
                                int32_t inUserFormID, const uint8_t* inData, size_t inSize)
    {
        auto load = sLoad.load();
        return load != nullptr ? load(inDatabase, inTable, inFormID, inUserFormID, inData, inSize) : nullptr;
    }
    // Frees records that LoadForRuntime built; a null form is ignored.
    static void DisposeRecords(obj** inForm)
    {
        auto dispose = sDispose.load();
        if (inForm != nullptr && dispose != nullptr)
            dispose(inForm);
    }

    VIFFLayoutDocument(VDB8ZTableProxy* inTable, int32_t inFormID, int32_t inUserFormID, V8ZDatabase* inDatabase)
        : fTable(inTable), fFormID(inFormID), fUserFormID(inUserFormID), fDatabase(inDatabase)
    {
    }
    [[nodiscard]] bool ReadLayout()
    {
        auto read = sRead.load();
        return read != nullptr && read(*this);
    }
    [[nodiscard]] bool Save()
    {
        auto save = sSave.load();
        return save != nullptr && save(*this);
    }

    // Declares the objects of a layout read by ReadLayout to the visitor,
    // pages 0 to N, each object in order; false at the first object that
    // stops it, or when no layout was read or no walk is installed.
    [[nodiscard]] bool SendCompilerInfo(VCompilerFormObjectVisitor& ioVisitor)
    {
        auto send = sCompilerInfo.load();
        return send != nullptr && fModel != nullptr && send(*this, ioVisitor);
    }

    VDB8ZTableProxy* GetTable() const { return fTable; }
    int32_t GetFormID() const { return fFormID; }
    int32_t GetUserFormID() const { return fUserFormID; }
    V8ZDatabase* GetDatabase() const { return fDatabase; }
    Model* GetModel() const { return fModel.get(); }
    void SetModel(std::unique_ptr<Model> inModel) { fModel = std::move(inModel); }

private:
    VDB8ZTableProxy* fTable;
    int32_t fFormID;
    int32_t fUserFormID;
    V8ZDatabase* fDatabase;
    std::unique_ptr<Model> fModel;

    static inline std::atomic<obj** (*)(V8ZDatabase*, VDB8ZTableProxy*, int32_t, int32_t, const uint8_t*, size_t)>
        sLoad{nullptr};
    static inline std::atomic<bool (*)(VIFFLayoutDocument&)> sRead{nullptr};
    static inline std::atomic<bool (*)(VIFFLayoutDocument&)> sSave{nullptr};
    static inline std::atomic<std::vector<uint8_t> (*)()> sMakeEmpty{nullptr};
    static inline std::atomic<void (*)(obj**)> sDispose{nullptr};
    static inline std::atomic<bool (*)(VIFFLayoutDocument&, VCompilerFormObjectVisitor&)> sCompilerInfo{nullptr};
    static inline std::atomic<EmbeddedPrintSettingsProc> sEmbeddedPrint{nullptr};
};

}  // namespace ovak
