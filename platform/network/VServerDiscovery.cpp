#include "platform/network/VServerDiscovery.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/core/VError.h"
#include "platform/core/VJSONImporter.h"
#include "platform/core/VJSONValue.h"
#include "platform/core/VJSONWriter.h"
#include "platform/network/VServerNetTools.h"
#include "platform/network/VSslFramework.h"
#include "platform/network/detail/VUDPEndPoint.h"

namespace ovak {

namespace NSDiscoveyService {
const StBagKeyWithDefault<VString, VString> host("host", VString());
const StBagKeyWithDefault<VString, VString> service("service", VString(kDiscoveryServiceNameIV));
const StBagKeyWithDefault<VString, VString> database("database", VString());
const StBagKeyWithDefault<int32_t, VLong> port("port", kDiscoveryDefaultPort);
}   // namespace NSDiscoveyService

V8ZServerDiscoveryServiceManager V8ZServerDiscoveryServiceManager::sInstance;

namespace {

constexpr size_t kFieldSize = 32;

std::mutex sQueryAddressesLock;
VString sIPv4QueryAddress;   // empty: the broadcast address
VString sIPv6QueryAddress;   // empty: the multicast group

// The zero-terminated text at inOffset, never past inLength.
std::string disc_Field(const uint8_t* inData, size_t inLength, size_t inOffset)
{
    if (inOffset >= inLength)
        return std::string();
    const auto* start = reinterpret_cast<const char*>(inData + inOffset);
    const size_t room = inLength - inOffset;
    const void* zero = std::memchr(start, 0, room);
    return std::string(start, zero != nullptr ? size_t(static_cast<const char*>(zero) - start) : room);
}

bool disc_EqualASCIINoCase(const std::string& inA, const char* inB)
{
    const size_t n = std::strlen(inB);
    if (inA.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char a = inA[i], b = inB[i];
        if (a >= 'A' && a <= 'Z')
            a = char(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = char(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

VString disc_Text(const std::string& inBytes)
{
    VString text;
    text.FromUTF8(inBytes.data(), VSize(inBytes.size()));
    return text;
}

VString disc_KeyName(const StPackedDictionaryKey& inKey) { return VString(inKey.GetKeyUTF8()); }

VString disc_HostName()
{
    char name[256] = {0};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return VString("localhost");
    return VString(name);
}

}   // namespace

bool FindServerInfoFunctor::operator()(const VRefPtr<VServerInfo>& inOther) const
{
    if (fInfo == nullptr || !inOther)
        return false;
    return fInfo->GetHostName().EqualToString(inOther->GetHostName(), false) &&
           fInfo->GetDatabaseName().EqualToString(inOther->GetDatabaseName(), false);
}

// ---------------------------------------------------------------- datagrams

std::string Discovery_MakeQuery(const char* inServiceName)
{
    std::string query(kDiscoveryQuerySize, '\0');
    if (inServiceName != nullptr) {
        const size_t n = std::min(std::strlen(inServiceName), kFieldSize - 1);
        std::memcpy(&query[kFieldSize], inServiceName, n);
    }
    return query;
}

std::string Discovery_ReadQuery(const void* inData, size_t inLength)
{
    if (inData == nullptr || inLength != kDiscoveryQuerySize)
        return std::string();
    const auto* b = static_cast<const uint8_t*>(inData);
    for (size_t i = 0; i < kFieldSize; ++i)
        if (b[i] != 0 || b[2 * kFieldSize + i] != 0)
            return std::string();
    return disc_Field(b, 2 * kFieldSize, kFieldSize);
}

std::string Discovery_MakeJSONAnswer(const VString& inDatabaseName, const VString& inHostName, int32_t inPort)
{
    // A name is cut (at a character) until the answer fits the readers'
    // buffer.
    VString name = inDatabaseName;
    for (;;) {
        VRefPtr<VJSONObject> answer = AdoptRef(new VJSONObject());
        (void)answer->SetPropertyAsString(disc_KeyName(NSDiscoveyService::service), VString(kDiscoveryServiceNameIV));
        (void)answer->SetPropertyAsString(disc_KeyName(NSDiscoveyService::database), name);
        (void)answer->SetPropertyAsString(disc_KeyName(NSDiscoveyService::host), inHostName);
        (void)answer->SetPropertyAsNumber(disc_KeyName(NSDiscoveyService::port), inPort);
        VString text;
        VJSONWriter writer;
        if (writer.StringifyObject(answer.Get(), text) != VE_OK)
            return std::string();
        std::string bytes = text.ToStdString();
        if (bytes.size() <= kDiscoveryReceiveSize || name.IsEmpty())
            return bytes.size() <= kDiscoveryReceiveSize ? bytes : std::string();
        const size_t excess = bytes.size() - kDiscoveryReceiveSize;
        std::string cut = name.ToStdString();
        cut.resize(cut.size() > excess ? cut.size() - excess : 0);
        while (!cut.empty() && (uint8_t(cut.back()) & 0xC0) == 0x80)
            cut.pop_back();
        if (!cut.empty() && uint8_t(cut.back()) >= 0xC0)
            cut.pop_back();
        name = disc_Text(cut);
    }
}

VRefPtr<VServerInfo> Discovery_ReadAnswer(const void* inData, size_t inLength, const VString& inSenderIP,
                                          int32_t inSenderPort)
{
    if (inData == nullptr || inLength == 0)
        return nullptr;
    const auto* b = static_cast<const uint8_t*>(inData);
    const std::string serviceField = disc_Field(b, inLength, kFieldSize);
    if (disc_EqualASCIINoCase(serviceField, kDiscoveryServiceNameII) ||
        disc_EqualASCIINoCase(serviceField, kDiscoveryServiceNameIII)) {
        const std::string address = inSenderIP.ToStdString() + ":" + std::to_string(inSenderPort);
        return AdoptRef(new VServerInfo(disc_Text(disc_Field(b, inLength, 2 * kFieldSize)),
                                        disc_Text(disc_Field(b, inLength, 0)), VString(address.c_str()), false));
    }
    VJSONValue value;
    {
        StErrorDrop quiet;
        if (VJSONImporter::ParseUTF8(inData, VSize(inLength), value) != VE_OK)
            return nullptr;
    }
    const VJSONObject* object = value.GetObject();
    if (object == nullptr)
        return nullptr;
    VString service, database, host;
    (void)object->GetPropertyAsString(disc_KeyName(NSDiscoveyService::service), service);
    if (!service.EqualToString(VString(kDiscoveryServiceNameIV), false))
        return nullptr;
    (void)object->GetPropertyAsString(disc_KeyName(NSDiscoveyService::database), database);
    (void)object->GetPropertyAsString(disc_KeyName(NSDiscoveyService::host), host);
    double port = 0;
    (void)object->GetPropertyAsNumber(disc_KeyName(NSDiscoveyService::port), port);
    // A port no connection can use drops the answer.
    if (!(port >= 0 && port <= 65535) || double(int32_t(port)) != port)
        return nullptr;
    const bool ipv6 = ServerNetTools::IsIPv6(inSenderIP);
    const VString ip = ipv6 ? ServerNetTools::AddIPv6Brackets(inSenderIP) : inSenderIP;
    const std::string address = ip.ToStdString() + ":" + std::to_string(int32_t(port));
    return AdoptRef(new VServerInfo(database, host, VString(address.c_str()), ipv6));
}

// ---------------------------------------------------------------- one service

V8ZServerDiscoveryService* V8ZServerDiscoveryService::Create8ZServerDiscoveryIPv4Service(int32_t inPort,
                                                                                         const VString& inBindIP)
{
    auto* service = new V8ZServerDiscoveryService(inPort);
    service->fAddress = VString(kDiscoveryIPv4Address);
    StErrorDrop quiet;
    service->fEndPoint = VUDPEndPointFactory::CreateBroadcastEndPoint(service->fAddress, inPort, inBindIP);
    if (service->fEndPoint != nullptr)
        service->fEndPoint->SetIsBlocking(false);
    return service;
}

V8ZServerDiscoveryService* V8ZServerDiscoveryService::Create8ZServerDiscoveryIPv6Service(int32_t inPort,
                                                                                         const VString& inBindIP)
{
    if (!ServerNetTools::ResolveToV6())
        return nullptr;
    auto* service = new V8ZServerDiscoveryService(inPort);
    service->fAddress = VString(kDiscoveryIPv6Address);
    StErrorDrop quiet;
    service->fEndPoint = VUDPEndPointFactory::CreateMulticastEndPoint(service->fAddress, inPort, inBindIP);
    if (service->fEndPoint != nullptr)
        service->fEndPoint->SetIsBlocking(false);
    return service;
}

V8ZServerDiscoveryService::~V8ZServerDiscoveryService()
{
    if (fEndPoint != nullptr) {
        fEndPoint->Close();
        delete fEndPoint;
    }
}

void V8ZServerDiscoveryService::SetServiceName(const char* inName)
{
    if (!fQuery)
        fQuery.reset(new (std::nothrow) uint8_t[kDiscoveryQuerySize]);
    if (!fQuery)
        return;
    const std::string query = Discovery_MakeQuery(inName);
    std::memcpy(fQuery.get(), query.data(), kDiscoveryQuerySize);
}

VError V8ZServerDiscoveryService::SendQuery()
{
    if (fEndPoint == nullptr || !fQuery)
        return vThrowError(VE_UNIMPLEMENTED);
    return fEndPoint->Write(fQuery.get(), kDiscoveryQuerySize);
}

// ---------------------------------------------------------------- client

void V8ZServerDiscoveryServiceClient::SetQueryAddresses(const VString& inIPv4, const VString& inIPv6)
{
    std::lock_guard<std::mutex> lock(sQueryAddressesLock);
    sIPv4QueryAddress = inIPv4;
    sIPv6QueryAddress = inIPv6;
}

V8ZServerDiscoveryServiceClient::V8ZServerDiscoveryServiceClient(int32_t inPort)
{
    VString v4, v6;
    {
        std::lock_guard<std::mutex> lock(sQueryAddressesLock);
        v4 = sIPv4QueryAddress.IsEmpty() ? VString(kDiscoveryIPv4Address) : sIPv4QueryAddress;
        v6 = sIPv6QueryAddress.IsEmpty() ? VString(kDiscoveryIPv6Address) : sIPv6QueryAddress;
    }
    if (ServerNetTools::HasV4Stack() && ServerNetTools::ConvertFromV4()) {
        fIPv4 = V8ZServerDiscoveryService::Create8ZServerDiscoveryIPv4Service(0);
        if (fIPv4->GetEndPoint() != nullptr) {
            fIPv4->SetPort(inPort);
            fIPv4->GetEndPoint()->SetDestination(VNetAddress(v4, inPort));
            fIPv4->SetServiceName(kDiscoveryServiceNameIII);
        }
    }
    if (ServerNetTools::HasV6Stack() && ServerNetTools::ConvertFromV6()) {
        fIPv6 = V8ZServerDiscoveryService::Create8ZServerDiscoveryIPv6Service(0);
        if (fIPv6 != nullptr && fIPv6->GetEndPoint() != nullptr) {
            fIPv6->SetPort(inPort);
            fIPv6->GetEndPoint()->SetDestination(VNetAddress(v6, inPort));
            fIPv6->SetServiceName(kDiscoveryServiceNameIV);
        }
    }
}

V8ZServerDiscoveryServiceClient::~V8ZServerDiscoveryServiceClient()
{
    ReleaseRefCountable(&fIPv4);
    ReleaseRefCountable(&fIPv6);
}

VError V8ZServerDiscoveryServiceClient::SendQuery()
{
    if (fIPv4 == nullptr && fIPv6 == nullptr)
        return VE_UNKNOWN_ERROR;
    VError result = VE_OK;
    if (fIPv4 != nullptr) {
        if (fIPv4->GetEndPoint() == nullptr)
            return vThrowError(VE_UNIMPLEMENTED, VString("IPv4 Discovery Service invalid"));
        result = fIPv4->SendQuery();
    }
    if (fIPv6 != nullptr) {
        if (fIPv6->GetEndPoint() == nullptr)
            return vThrowError(VE_UNIMPLEMENTED, VString("IPv6 Discovery Service invalid"));
        result = fIPv6->SendQuery();
    }
    return result;
}

VError V8ZServerDiscoveryServiceClient::ReceiveAnswers(VServerInfoList& ioServers)
{
    if (fIPv4 == nullptr && fIPv6 == nullptr)
        return VE_UNKNOWN_ERROR;
    VError result = VE_OK;
    if (fIPv4 != nullptr) {
        if (fIPv4->GetEndPoint() == nullptr)
            return vThrowError(VE_UNIMPLEMENTED, VString("IPv4 Discovery Service invalid"));
        result = _ReceiveAnswersFromEndPoint(fIPv4->GetEndPoint(), ioServers);
    }
    if (fIPv6 != nullptr) {
        if (fIPv6->GetEndPoint() == nullptr)
            return vThrowError(VE_UNIMPLEMENTED, VString("IPv6 Discovery Service invalid"));
        result = _ReceiveAnswersFromEndPoint(fIPv6->GetEndPoint(), ioServers);
    }
    return result;
}

VError V8ZServerDiscoveryServiceClient::_ReceiveAnswersFromEndPoint(VUDPEndPoint* inEndPoint,
                                                                    VServerInfoList& ioServers)
{
    VError result = VE_OK;
    uint32_t length = kDiscoveryReceiveSize;
    uint8_t buffer[kDiscoveryReceiveSize];
    // The end point is non-blocking: a read that finds nothing gives a
    // length of 0, which ends the collection.
    while (length != 0 && result == VE_OK) {
        length = kDiscoveryReceiveSize;
        std::memset(buffer, 0, sizeof buffer);
        VNetAddress sender;
        StErrorMark mark;
        const VError err = inEndPoint->ReadWithSender(buffer, length, sender);
        if (err == MakeServerNetError(EServerNetCode::kFailed)) {
            // A failed read ends the collection (its length is 0) without
            // reporting: what came before it stays listed.
            mark.Drop();
            if (!ioServers.empty())
                length = 0;
            continue;
        }
        if (err != VE_OK) {
            result = err;
            break;
        }
        if (length == 0)
            break;
        VRefPtr<VServerInfo> info = Discovery_ReadAnswer(buffer, length, sender.GetIP(), sender.GetPort());
        if (!info)
            continue;
        auto listed = std::find_if(ioServers.begin(), ioServers.end(), FindServerInfoFunctor(info.Get()));
        if (listed != ioServers.end()) {
            if (VServerNetManager::Get()->GetIpPolicy() == 3 && info->IsIPv6() && !(*listed)->IsIPv6()) {
                (*listed)->SetIPv6(true);
                (*listed)->SetAddress(info->GetAddress());
            }
            continue;
        }
        ioServers.push_back(info);
    }
    return result;
}

// ---------------------------------------------------------------- server

V8ZServerDiscoveryServiceServer::V8ZServerDiscoveryServiceServer(const VString& inName, int32_t inPort,
                                                                 int32_t inAnswerPort, const VString& inBindIP)
    : fName(inName), fPort(inPort), fAnswerPort(inAnswerPort != 0 ? inAnswerPort : inPort)
{
    const bool bindV4 = inBindIP.IsEmpty() || !ServerNetTools::IsIPv6(inBindIP);
    const bool bindV6 = inBindIP.IsEmpty() || ServerNetTools::IsIPv6(inBindIP);
    if (bindV4 && ServerNetTools::HasV4Stack() && ServerNetTools::ConvertFromV4())
        fIPv4 = V8ZServerDiscoveryService::Create8ZServerDiscoveryIPv4Service(inPort, inBindIP);
    if (bindV6 && ServerNetTools::HasV6Stack() && ServerNetTools::ConvertFromV6()) {
        fIPv6 = V8ZServerDiscoveryService::Create8ZServerDiscoveryIPv6Service(kDiscoveryDefaultPort, inBindIP);
        if (fIPv6 != nullptr)
            fIPv6->SetPort(inPort);
    }
    if ((fIPv4 != nullptr && fIPv4->GetEndPoint() != nullptr) || (fIPv6 != nullptr && fIPv6->GetEndPoint() != nullptr))
        fResponder = std::thread([this] { _Answer(); });
}

V8ZServerDiscoveryServiceServer::~V8ZServerDiscoveryServiceServer()
{
    fStop = true;
    if (fResponder.joinable())
        fResponder.join();
    ReleaseRefCountable(&fIPv4);
    ReleaseRefCountable(&fIPv6);
}

int32_t V8ZServerDiscoveryServiceServer::GetBoundPort() const
{
    return fIPv4 != nullptr && fIPv4->GetEndPoint() != nullptr ? fIPv4->GetEndPoint()->GetBoundPort() : 0;
}

void V8ZServerDiscoveryServiceServer::_Answer()
{
    const std::string answer = Discovery_MakeJSONAnswer(fName, disc_HostName(), fAnswerPort);
    VUDPEndPoint* v4 = fIPv4 != nullptr ? fIPv4->GetEndPoint() : nullptr;
    VUDPEndPoint* v6 = fIPv6 != nullptr ? fIPv6->GetEndPoint() : nullptr;
    uint8_t buffer[kDiscoveryReceiveSize];
    while (!fStop.load()) {
        (void)(v4 != nullptr ? v4 : v6)->WaitForData(100);
        for (VUDPEndPoint* endPoint : {v4, v6}) {
            if (endPoint == nullptr)
                continue;
            // Every datagram waiting is read; only queries for the services
            // this server speaks get the answer.
            for (int n = 0; n < 64 && !fStop.load(); ++n) {
                StErrorDrop quiet;
                uint32_t length = sizeof buffer;
                VNetAddress sender;
                if (endPoint->ReadWithSender(buffer, length, sender) != VE_OK || length == 0)
                    break;
                const std::string service = Discovery_ReadQuery(buffer, length);
                if ((disc_EqualASCIINoCase(service, kDiscoveryServiceNameIII) ||
                     disc_EqualASCIINoCase(service, kDiscoveryServiceNameIV)) &&
                    !answer.empty())
                    (void)endPoint->WriteTo(answer.data(), answer.size(), sender);
            }
        }
    }
}

// ---------------------------------------------------------------- manager

V8ZServerDiscoveryServiceManager::~V8ZServerDiscoveryServiceManager() { DeInit(); }

bool V8ZServerDiscoveryServiceManager::Init(const VString& inName, int32_t inPort, int32_t inAnswerPort,
                                            const VString& inBindIP)
{
    std::lock_guard<std::mutex> lock(fLock);
    if (fServer != nullptr)
        return false;
    fServer = new V8ZServerDiscoveryServiceServer(inName, inPort, inAnswerPort, inBindIP);
    return true;
}

void V8ZServerDiscoveryServiceManager::DeInit()
{
    V8ZServerDiscoveryServiceServer* server = nullptr;
    {
        std::lock_guard<std::mutex> lock(fLock);
        server = fServer;
        fServer = nullptr;
    }
    ReleaseRefCountable(&server);
}

bool V8ZServerDiscoveryServiceManager::IsPublished() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fServer != nullptr;
}

int32_t V8ZServerDiscoveryServiceManager::GetBoundPort() const
{
    std::lock_guard<std::mutex> lock(fLock);
    return fServer != nullptr ? fServer->GetBoundPort() : 0;
}

}   // namespace ovak
