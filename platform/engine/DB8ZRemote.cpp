// A base served over the network (see DB8ZRemote.h): the client's opening
// and changes, and the serving side's answers.
#include "platform/engine/DB8ZRemote.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/VStream.h"
#include "platform/core/VUUID.h"
#include "platform/core/VValueBag.h"
#include "platform/engine/DB8Z.h"
#include "platform/engine/detail/DB8ZSql.h"

namespace ovak {

using db8z::Cell;
using db8z::DataOperation;

namespace {

// The bytes a stream still holds.
int64_t Remaining(const VStream& inStream) { return inStream.GetSize() - inStream.GetPos(); }

void WriteOutcome(VStream& outReply, VError inError, const VString& inMessage)
{
    (void)outReply.PutLong8(int64_t(inError));
    (void)inMessage.WriteToStream(&outReply);
}

// The server's outcome at the head of a reply: VE_OK, or its error pushed
// here with the server's message.
VError ReadOutcome(VStream& inReply)
{
    int64_t code = 0;
    VString message;
    if (inReply.GetLong8(code) != VE_OK || message.ReadFromStream(&inReply) != VE_OK)
        return db8z_ThrowError(DB8Z_ERR_SQLITE, nullptr);
    if (code == 0)
        return VE_OK;
    return vThrowError(VError(code), message);
}

void WriteCell(VStream& outStream, const Cell& inCell)
{
    (void)outStream.PutByte(inCell.fKind);
    switch (inCell.fKind) {
        case Cell::kInt:
            (void)outStream.PutLong8(inCell.fInt);
            break;
        case Cell::kReal:
            (void)outStream.PutReal(inCell.fReal);
            break;
        case Cell::kText16:
        case Cell::kBlob:
            (void)outStream.PutLong(int32_t(inCell.fSize));
            if (inCell.fSize > 0)
                (void)outStream.PutData(inCell.Data(), VSize(inCell.fSize));
            break;
        default:
            break;
    }
}

// A cell as the client sent it; false for an unknown kind or a size beyond
// what the body holds.
bool ReadCell(VStream& inStream, Cell& outCell)
{
    const uint8_t kind = inStream.GetByte();
    if (inStream.GetLastError() != VE_OK || kind > Cell::kBlob)
        return false;
    outCell = Cell();
    outCell.fKind = Cell::Kind(kind);
    switch (outCell.fKind) {
        case Cell::kInt:
            return inStream.GetLong8(outCell.fInt) == VE_OK;
        case Cell::kReal:
            return inStream.GetReal(outCell.fReal) == VE_OK;
        case Cell::kText16:
        case Cell::kBlob: {
            const int32_t size = inStream.GetLong();
            if (inStream.GetLastError() != VE_OK || size < 0 || size > Remaining(inStream) ||
                (outCell.fKind == Cell::kText16 && size % 2 != 0))
                return false;
            outCell.fOwned.resize(size_t(size));
            if (size > 0 && inStream.GetData(outCell.fOwned.data(), VSize(size)) != VE_OK)
                return false;
            outCell.OwnRead();
            return true;
        }
        default:
            return true;
    }
}

std::string WithSlash(const VString& inFolder)
{
    std::string folder = inFolder.ToStdString();
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

void RemoveSQLiteFile(const std::string& inPath)
{
    std::remove(inPath.c_str());
    std::remove((inPath + "-wal").c_str());
    std::remove((inPath + "-shm").c_str());
    std::remove((inPath + "-journal").c_str());
}

}   // namespace

bool db8z_IsRemoteRequestKind(int16_t inKind)
{
    return inKind >= kDB8ZRequest_OpenBase && inKind <= kDB8ZRequest_Structure;
}

// ---------------------------------------------------------------------------
// The client

CDB8ZBase* CDB8ZManager::OpenRemoteBase(DB8ZNetworkManager* inManager, const VUUID& inDatabaseUUID,
                                        const VString& inLocalFolder, VError& outError)
{
    outError = VE_OK;
    const std::string folder = WithSlash(inLocalFolder);
    if (inManager == nullptr || folder.empty()) {
        outError = db8z_ThrowError(DB8Z_ERR_STRUCTURE_CANNOT_OPEN);
        return nullptr;
    }
    std::unique_ptr<IDB8ZStreamRequest> request = inManager->CreateRequest(nullptr, kDB8ZRequest_OpenBase);
    if (!request) {
        outError = vGetLastError();
        return nullptr;
    }
    VString uuidText;
    if (!inDatabaseUUID.IsNullUUID())
        inDatabaseUUID.GetString(uuidText);
    (void)uuidText.WriteToStream(request->GetOutputStream());
    if ((outError = request->Send()) != VE_OK)
        return nullptr;
    VStream& reply = *request->GetInputStream();
    if ((outError = ReadOutcome(reply)) != VE_OK)
        return nullptr;
    VString served;
    auto definition = AdoptRef(new VValueBag());
    int64_t size = 0;
    if (served.ReadFromStream(&reply) != VE_OK || definition->ReadFromStream(&reply) != VE_OK ||
        reply.GetLong8(size) != VE_OK || size < 0 || size > kDB8ZMaxRemoteDataCopy || size > Remaining(reply)) {
        outError = db8z_ThrowError(DB8Z_ERR_DATA_DAMAGED);
        return nullptr;
    }
    std::vector<char> bytes(static_cast<size_t>(size));
    if (size > 0 && reply.GetData(bytes.data(), VSize(size)) != VE_OK) {
        outError = db8z_ThrowError(DB8Z_ERR_DATA_DAMAGED);
        return nullptr;
    }
    // The copy replaces the one of an earlier opening.
    const std::string structurePath = folder + "served.8zbase";
    const std::string dataPath = folder + "served.8zdata";
    RemoveSQLiteFile(structurePath);
    RemoveSQLiteFile(dataPath);
    const int fd = ::open(dataPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool written = fd >= 0;
    for (size_t done = 0; written && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        written = n > 0;
        done += written ? size_t(n) : 0;
    }
    if (fd >= 0 && ::close(fd) != 0)
        written = false;
    if (!written) {
        RemoveSQLiteFile(dataPath);
        outError = db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
        return nullptr;
    }
    VRefPtr<CDB8ZBase> base(CreateBase(VString(structurePath.c_str()), definition.Get(), outError), false);
    if (!base)
        return nullptr;
    VUUID uuid;
    if (uuid.FromHexString(served) && !uuid.IsNullUUID())
        base->fUUID = uuid;
    if ((outError = base->OpenDataFile(VString(dataPath.c_str()), true)) != VE_OK) {
        base->Close();
        return nullptr;
    }
    base->fNetworkManager = inManager;
    return RetainRefCountable(base.Get());
}

VError CDB8ZBase::TakeUpServedStructure(bool& outChanged)
{
    outChanged = false;
    if (!IsRemote())
        return VE_OK;
    std::unique_ptr<IDB8ZStreamRequest> request = fNetworkManager->CreateRequest(nullptr, kDB8ZRequest_Structure);
    if (!request)
        return vGetLastError();
    if (VError err = request->Send(); err != VE_OK)
        return err;
    VStream& reply = *request->GetInputStream();
    if (VError err = ReadOutcome(reply); err != VE_OK)
        return err;
    const int32_t stamp = reply.GetLong();
    auto definition = AdoptRef(new VValueBag());
    if (reply.GetLastError() != VE_OK || definition->ReadFromStream(&reply) != VE_OK)
        return db8z_ThrowError(DB8Z_ERR_DATA_DAMAGED);
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    if (fServedStamp != 0 && stamp == fServedStamp)
        return VE_OK;
    VError err = _TakeUpDefinition(*definition, outChanged);
    if (err == VE_OK)
        fServedStamp = stamp;
    return err;
}

VError CDB8ZBaseContext::_RemoteApply(DataOperation& ioOp)
{
    CDB8ZTable* t = ioOp.fTable;
    const bool insertOrUpdate = ioOp.fKind == DataOperation::kInsert || ioOp.fKind == DataOperation::kUpdate;
    if (insertOrUpdate) {
        fApplyCells.resize(ioOp.fFields.size());
        for (size_t i = 0; i < ioOp.fFields.size(); ++i) {
            // The values outlive the change: texts are kept in place.
            VError err = db8z::MakeCell(t->GetField(ioOp.fFields[i])->GetTyp(), ioOp.fValues[i], true, fApplyCells[i]);
            if (err != VE_OK)
                return err;
        }
    }
    std::unique_ptr<IDB8ZStreamRequest> request = fBase->_GetNetworkManager()->CreateRequest(this, kDB8ZRequest_Apply);
    if (!request)
        return vGetLastError();
    VStream& out = *request->GetOutputStream();
    (void)out.PutLong8(_GetRemoteID());
    (void)out.PutWord(t->GetNum());
    (void)out.PutByte(uint8_t(ioOp.fKind));
    (void)out.PutLong8(ioOp.fKind == DataOperation::kInsert ? -1 : ioOp.fRecordID);
    (void)out.PutLong(ioOp.fStamp);
    const size_t count = insertOrUpdate ? ioOp.fFields.size() : 0;
    (void)out.PutLong(int32_t(count));
    for (size_t i = 0; i < count; ++i) {
        (void)out.PutWord(ioOp.fFields[i]);
        WriteCell(out, fApplyCells[i]);
    }
    if (VError err = request->Send(); err != VE_OK)
        return err;
    VStream& reply = *request->GetInputStream();
    if (VError err = ReadOutcome(reply); err != VE_OK)
        return err;
    int64_t record = 0;
    if (reply.GetLong8(record) != VE_OK || record < 0 || record > INT32_MAX)
        return db8z_ThrowError(DB8Z_ERR_INVALID_RECORD_NUMBER);
    if (ioOp.fKind == DataOperation::kInsert)
        ioOp.fRecordID = record;
    static const std::vector<Cell> kNoCells;
    ioOp.fCells = insertOrUpdate ? &fApplyCells : &kNoCells;
    return VE_OK;
}

VError CDB8ZBaseContext::_RemoteTransaction(uint8_t inWhat)
{
    std::unique_ptr<IDB8ZStreamRequest> request =
        fBase->_GetNetworkManager()->CreateRequest(this, kDB8ZRequest_Transaction);
    if (!request)
        return vGetLastError();
    (void)request->GetOutputStream()->PutLong8(_GetRemoteID());
    (void)request->GetOutputStream()->PutByte(inWhat);
    if (VError err = request->Send(); err != VE_OK)
        return err;
    return ReadOutcome(*request->GetInputStream());
}

int64_t CDB8ZBaseContext::_RemoteSequence(int16_t inTable, VError& outError)
{
    std::unique_ptr<IDB8ZStreamRequest> request =
        fBase->_GetNetworkManager()->CreateRequest(this, kDB8ZRequest_Sequence);
    if (!request) {
        outError = vGetLastError();
        return -1;
    }
    (void)request->GetOutputStream()->PutLong8(_GetRemoteID());
    (void)request->GetOutputStream()->PutWord(inTable);
    if ((outError = request->Send()) != VE_OK)
        return -1;
    VStream& reply = *request->GetInputStream();
    if ((outError = ReadOutcome(reply)) != VE_OK)
        return -1;
    int64_t number = 0;
    if (reply.GetLong8(number) != VE_OK || number <= 0) {
        outError = db8z_ThrowError(DB8Z_ERR_DATA_DAMAGED);
        return -1;
    }
    return number;
}

// ---------------------------------------------------------------------------
// The serving side

CDB8ZRemoteSession::CDB8ZRemoteSession(CDB8ZBase* inBase) : fBase(inBase) {}

CDB8ZRemoteSession::~CDB8ZRemoteSession() = default;

CDB8ZBaseContext* CDB8ZRemoteSession::_Context(int64_t inID)
{
    auto found = fContexts.find(inID);
    if (found != fContexts.end())
        return found->second.Get();
    // A client holds few contexts at a time; a peer that makes endless ones
    // gets no more.
    constexpr size_t kMaxContexts = 4096;
    if (fContexts.size() >= kMaxContexts)
        return nullptr;
    VRefPtr<CDB8ZBaseContext> context(fBase->NewContext(), false);
    if (!context)
        return nullptr;
    (void)context->GetExtraData().SetString(StPackedDictionaryKey("task_name"), VString("remote client"));
    return (fContexts[inID] = context).Get();
}

bool CDB8ZRemoteSession::Serve(int16_t inKind, VStream& inBody, VStream& outReply)
{
    if (!fBase) {
        WriteOutcome(outReply, db8z_ThrowError(DB8Z_ERR_STRUCTURE_NOT_FOUND), VString("No base is served."));
        return true;
    }
    StErrorDrop dropped;
    bool ok = false;
    switch (inKind) {
        case kDB8ZRequest_OpenBase:
            ok = _OpenBase(inBody, outReply);
            break;
        case kDB8ZRequest_Apply:
            ok = _Apply(inBody, outReply);
            break;
        case kDB8ZRequest_Transaction:
            ok = _Transaction(inBody, outReply);
            break;
        case kDB8ZRequest_Sequence:
            ok = _Sequence(inBody, outReply);
            break;
        case kDB8ZRequest_Structure:
            _Structure(outReply);
            ok = true;
            break;
        case kDB8ZRequest_EndContext: {
            int64_t id = 0;
            ok = inBody.GetLong8(id) == VE_OK;
            if (ok) {
                fContexts.erase(id);
                WriteOutcome(outReply, VE_OK, VString());
            }
            break;
        }
        default:
            break;
    }
    // What the served base reported went into the reply.
    return ok;
}

namespace {

// The outcome of an engine call into the reply: its code and the message of
// the last error it pushed.
void WriteCallOutcome(VStream& outReply, VError inError)
{
    VString message;
    if (inError != VE_OK) {
        VErrorContext& errors = VErrorContext::Current();
        if (errors.GetCount() > 0)
            message = errors.GetNth(errors.GetCount())->GetMessage();
    }
    WriteOutcome(outReply, inError, message);
}

}   // namespace

bool CDB8ZRemoteSession::_OpenBase(VStream& inBody, VStream& outReply)
{
    VString asked;
    if (asked.ReadFromStream(&inBody) != VE_OK)
        return false;
    VUUID uuid;
    if (!asked.IsEmpty() && (!uuid.FromHexString(asked) || uuid != fBase->GetUUID())) {
        WriteCallOutcome(outReply, db8z_ThrowError(DB8Z_ERR_STRUCTURE_NOT_FOUND, &asked));
        return true;
    }
    // A consistent copy of the data file, taken while the others write, in
    // a folder of its own (nobody else can put a file or link in its place).
    char folder[] = "/tmp/db8z-remote-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        WriteCallOutcome(outReply, db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE));
        return true;
    }
    const std::string path = std::string(folder) + "/copy";
    int64_t next = 0;
    VError err = fBase->CopyDataFileForBackup(VString(path.c_str()), next);
    std::vector<char> bytes;
    if (err == VE_OK) {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (f != nullptr && std::fseek(f, 0, SEEK_END) == 0) {
            const long size = std::ftell(f);
            if (size > kDB8ZMaxRemoteDataCopy) {
                const VString detail("The data file is too big to be copied to a client.");
                err = db8z_ThrowError(DB8Z_ERR_BUSY, &detail);
            } else if (size >= 0) {
                bytes.resize(size_t(size));
                std::rewind(f);
                if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
                    err = db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
            }
        } else {
            err = db8z_ThrowError(DB8Z_ERR_NO_DATA_FILE);
        }
        if (f != nullptr)
            std::fclose(f);
    }
    RemoveSQLiteFile(path);
    ::rmdir(folder);
    VRefPtr<VValueBag> definition(err == VE_OK ? fBase->RetainStructureDefinition() : nullptr, false);
    if (err == VE_OK && !definition)
        err = db8z_ThrowError(DB8Z_ERR_BAD_DEFINITION);
    WriteCallOutcome(outReply, err);
    if (err != VE_OK)
        return true;
    VString uuidText;
    fBase->GetUUID().GetString(uuidText);
    (void)uuidText.WriteToStream(&outReply);
    (void)definition->WriteToStream(&outReply);
    (void)outReply.PutLong8(int64_t(bytes.size()));
    if (!bytes.empty())
        (void)outReply.PutData(bytes.data(), VSize(bytes.size()));
    return true;
}

bool CDB8ZRemoteSession::_Apply(VStream& inBody, VStream& outReply)
{
    int64_t id = 0;
    int64_t record = 0;
    if (inBody.GetLong8(id) != VE_OK)
        return false;
    const int16_t tableNumber = inBody.GetWord();
    const uint8_t kind = inBody.GetByte();
    if (inBody.GetLong8(record) != VE_OK)
        return false;
    const int32_t stamp = inBody.GetLong();
    const int32_t count = inBody.GetLong();
    // Each field takes at least three bytes: its number and its cell's kind.
    if (inBody.GetLastError() != VE_OK || kind > DataOperation::kTruncate || count < 0 ||
        int64_t(count) * 3 > Remaining(inBody))
        return false;
    std::vector<int16_t> fields(static_cast<size_t>(count));
    std::vector<Cell> cells(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        fields[size_t(i)] = inBody.GetWord();
        if (inBody.GetLastError() != VE_OK || !ReadCell(inBody, cells[size_t(i)]))
            return false;
    }
    VRefPtr<CDB8ZTable> table(fBase->RetainTable(tableNumber), false);
    VError err = VE_OK;
    if (!table)
        err = db8z_ThrowError(DB8Z_ERR_TABLE_NOT_FOUND);
    for (int16_t n : fields)
        if (err == VE_OK && (n < 1 || n > table->CountFields() || table->GetField(n) == nullptr))
            err = db8z_ThrowError(DB8Z_ERR_FIELD_NOT_FOUND);
    const bool writesCells = kind == DataOperation::kInsert || kind == DataOperation::kUpdate;
    if (err == VE_OK && !writesCells && count != 0)
        return false;
    if (err == VE_OK && kind != DataOperation::kInsert && kind != DataOperation::kTruncate &&
        (record < 0 || record > INT32_MAX))
        err = db8z_ThrowError(DB8Z_ERR_INVALID_RECORD_NUMBER);
    CDB8ZBaseContext* context = err == VE_OK ? _Context(id) : nullptr;
    if (err == VE_OK && context == nullptr)
        err = db8z_ThrowError(DB8Z_ERR_BUSY);
    DataOperation op;
    if (err == VE_OK) {
        op.fKind = DataOperation::Kind(kind);
        op.fTable = table.Get();
        op.fRecordID = kind == DataOperation::kInsert ? -1 : record;
        op.fFields = fields;
        op.fStamp = stamp;
        static const std::vector<Cell> kNoCells;
        op.fCells = writesCells ? &cells : &kNoCells;
        err = context->_Apply(op);
    }
    WriteCallOutcome(outReply, err);
    (void)outReply.PutLong8(err == VE_OK ? op.fRecordID : 0);
    return true;
}

bool CDB8ZRemoteSession::_Sequence(VStream& inBody, VStream& outReply)
{
    int64_t id = 0;
    if (inBody.GetLong8(id) != VE_OK)
        return false;
    const int16_t tableNumber = inBody.GetWord();
    if (inBody.GetLastError() != VE_OK)
        return false;
    VRefPtr<CDB8ZTable> table(fBase->RetainTable(tableNumber), false);
    CDB8ZBaseContext* context = table ? _Context(id) : nullptr;
    VError err = VE_OK;
    int64_t number = 0;
    if (!table)
        err = db8z_ThrowError(DB8Z_ERR_TABLE_NOT_FOUND);
    else if (context == nullptr)
        err = db8z_ThrowError(DB8Z_ERR_BUSY);
    else
        number = table->_NextSequence(context, err);
    WriteCallOutcome(outReply, err);
    (void)outReply.PutLong8(err == VE_OK ? number : 0);
    return true;
}

void CDB8ZRemoteSession::_Structure(VStream& outReply)
{
    std::lock_guard<std::recursive_mutex> lock(fBase->_GetMutex());
    const int32_t stamp = fBase->GetStructureStamp();
    VRefPtr<VValueBag> definition(fBase->RetainStructureDefinition(), false);
    WriteCallOutcome(outReply, VE_OK);
    (void)outReply.PutLong(stamp);
    (void)definition->WriteToStream(&outReply);
}

bool CDB8ZRemoteSession::_Transaction(VStream& inBody, VStream& outReply)
{
    int64_t id = 0;
    if (inBody.GetLong8(id) != VE_OK)
        return false;
    const uint8_t what = inBody.GetByte();
    if (inBody.GetLastError() != VE_OK || what < 1 || what > 3)
        return false;
    CDB8ZBaseContext* context = _Context(id);
    VError err = VE_OK;
    if (context == nullptr)
        err = db8z_ThrowError(DB8Z_ERR_BUSY);
    else if (what == 1)
        err = context->StartTransaction();
    else if (what == 2)
        err = context->CommitTransaction();
    else
        err = context->RollBackTransaction();
    WriteCallOutcome(outReply, err);
    return true;
}

}   // namespace ovak
