// The HTTP server's connections: each reads its requests through Beast
// (with the limits of VHTTPServerShared.h), has them served by its project
// and writes the answers, streamed bodies framed by Beast's chunk encoder;
// and the accepting of new connections.
//
// TLS connections are read and written on the project's worker threads;
// their handlers, which may block (a web process answering), run on the
// connection pool's threads, so that no handler holds up the reactor.
//
// A plain HTTP connection is served by one thread of the connection pool
// from its first request to its end: that thread waits for each request,
// reads it, runs its handler and writes the answer, so a request costs no
// hand-over between threads; its socket leaves the workers' reactor, whose
// threads would otherwise wake at each of its requests for nothing.
// Connections beyond the pool's limit run on the workers as TLS ones do.
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/beast/ssl.hpp>
#include <cerrno>
#include <chrono>
#include <iterator>
#include <thread>

#include "platform/ipc/VMessage.h"
#include "platform/network/detail/VHTTPServerShared.h"

namespace ovak::http_server_detail {

namespace {

// The socket of a connection served on one thread, in non-blocking mode:
// each read or write waits for the socket at most until the deadline last
// set, then fails with the timeout error. Synchronous read and write
// stream for Beast.
class VDeadlineSocket {
public:
    explicit VDeadlineSocket(tcp::socket& inSocket) : fSocket(inSocket) {}
    void SetTimeout(int inSeconds) { fDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(inSeconds); }

    template <class Buffers>
    size_t read_some(const Buffers& inBuffers, beast::error_code& outError)
    {
        return Transfer(
            POLLIN, [&] { return fSocket.read_some(inBuffers, outError); }, outError);
    }
    template <class Buffers>
    size_t read_some(const Buffers& inBuffers)
    {
        beast::error_code ec;
        const size_t n = read_some(inBuffers, ec);
        if (ec)
            throw beast::system_error(ec);
        return n;
    }
    template <class Buffers>
    size_t write_some(const Buffers& inBuffers, beast::error_code& outError)
    {
        return Transfer(
            POLLOUT, [&] { return fSocket.write_some(inBuffers, outError); }, outError);
    }
    template <class Buffers>
    size_t write_some(const Buffers& inBuffers)
    {
        beast::error_code ec;
        const size_t n = write_some(inBuffers, ec);
        if (ec)
            throw beast::system_error(ec);
        return n;
    }

private:
    template <class Operation>
    size_t Transfer(short inEvents, Operation inOperation, beast::error_code& outError)
    {
        const auto wouldBlock = [&outError] {
            return outError == net::error::would_block || outError == net::error::try_again;
        };
        for (;;) {
            const size_t n = inOperation();
            if (!wouldBlock())
                return n;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(fDeadline - std::chrono::steady_clock::now());
            pollfd wait{fSocket.native_handle(), inEvents, 0};
            const int ready = left.count() > 0 ? ::poll(&wait, 1, int(std::min<int64_t>(left.count(), 1 << 30))) : 0;
            if (ready == 0) {
                outError = beast::error::timeout;
                return 0;
            }
            if (ready < 0 && errno != EINTR) {
                outError.assign(errno, beast::system_category());
                return 0;
            }
        }
    }

    tcp::socket& fSocket;
    std::chrono::steady_clock::time_point fDeadline = std::chrono::steady_clock::now();
};

std::string StatusAnswer(int inStatus)
{
    std::string reason = HTTPReasonPhrase(inStatus);
    std::string body = std::to_string(inStatus) + " " + reason + "\n";
    return "HTTP/1.1 " + std::to_string(inStatus) + " " + reason +
           "\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

// The largest answer another thread sends on a connection at once; a
// longer one goes out from the connection's thread.
constexpr size_t kMaxAnswerNow = 64 * 1024;

// The largest head buffer a connection keeps for its next answer.
constexpr size_t kMaxSpareHead = 4 * 1024;

// What the thread of a connection served on one thread waits on for the
// answers of the messages it sends, with the state of an exchange whose
// answer the answering thread may send itself. While such an answer may
// come, the wait watches the socket too: once the answer has gone out, the
// client's next request (or its close) wakes the connection's thread, and
// the answering thread wakes nobody. Bytes on the socket before the answer
// (a pipelined request, the peer's close) make the connection take the
// answer back, and the answering thread then leaves it alone.
// Thread rule: the connection's thread arms, waits and disarms; the
// answering thread claims (Claim) and wakes; the state goes from pending
// to exactly one of the two sides by compare-and-swap.
class VConnectionAnswerQueue final : public VMessageQueue {
public:
    enum EState : int32_t {
        kIdle,          // no answer may be sent by another thread
        kPending,       // the answering thread may claim the answer
        kTaken,         // the connection's thread writes the answer
        kSending,       // the answering thread is sending it
        kSent,          // sent whole: the answer's end wakes nobody
        kSentWatched,   // sent whole, and the connection's thread waits for the message's end
        kSentQuiet,     // sent whole, the message's end seen by the answering thread without a wake
        kHandedBack,    // the answering thread sent part of it (or none): the connection's thread sends the rest
    };

    explicit VConnectionAnswerQueue(int inSocket)
        : VMessageQueue(0), fSocket(inSocket), fEvent(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
    {}
    ~VConnectionAnswerQueue() override
    {
        if (fEvent >= 0)
            ::close(fEvent);
    }
    bool Usable() const { return fEvent >= 0; }

    void Arm() { fState.store(kPending, std::memory_order_release); }
    // Ends the exchange: its last state.
    EState Disarm() { return EState(fState.exchange(kIdle, std::memory_order_acq_rel)); }
    // For the answering thread: true when it may send the answer (the
    // state is then kSending until Sent).
    bool Claim()
    {
        int32_t expected = kPending;
        return fState.compare_exchange_strong(expected, kSending, std::memory_order_acq_rel);
    }
    bool IsPending() const { return fState.load(std::memory_order_acquire) == kPending; }
    void Sent(bool inWhole) { fState.store(inWhole ? kSent : kHandedBack, std::memory_order_release); }

    void Wake() override
    {
        _CountWake();
        // A message whose answer went out whole ends without a wake: its
        // waiter looks again when the socket wakes it.
        int32_t expected = kSent;
        if (fState.compare_exchange_strong(expected, kSentQuiet, std::memory_order_acq_rel))
            return;
        const uint64_t one = 1;
        (void)!::write(fEvent, &one, sizeof one);
    }

    bool Wait(int32_t inTimeoutMs, uint32_t inSeenWakes) override
    {
        const int32_t state = fState.load(std::memory_order_acquire);
        // Read after the state: a quiet end seen above has its count here.
        if (GetWakeCount() != inSeenWakes)
            return true;
        pollfd fds[2] = {{fEvent, POLLIN, 0}, {fSocket, POLLIN, 0}};
        // While the answer may still go out from the answering thread, or
        // is going, its end may wake nobody: the client's next bytes will.
        const bool watchSocket = state == kPending || state == kSending || state == kSent;
        const int ready = ::poll(fds, watchSocket ? 2 : 1, inTimeoutMs < 0 ? -1 : inTimeoutMs);
        if (ready <= 0)
            return false;
        if (fds[0].revents != 0) {
            uint64_t count = 0;
            (void)!::read(fEvent, &count, sizeof count);
        }
        if (watchSocket && fds[1].revents != 0)
            _OnSocketReady();
        return true;
    }

private:
    // Something came on the socket while an answer was awaited: before the
    // answer, the connection takes it back; after it, the connection's
    // thread asks to be woken at the message's end (it is near).
    void _OnSocketReady()
    {
        for (;;) {
            int32_t state = fState.load(std::memory_order_acquire);
            if (state == kPending) {
                if (fState.compare_exchange_weak(state, kTaken, std::memory_order_acq_rel))
                    return;
            } else if (state == kSent) {
                if (fState.compare_exchange_weak(state, kSentWatched, std::memory_order_acq_rel))
                    return;
            } else if (state == kSending) {
                std::this_thread::yield();   // a send under way: its end is a system call away
            } else {
                return;
            }
        }
    }

    int fSocket;
    int fEvent;
    std::atomic<int32_t> fState{kIdle};
};

}   // namespace

// ---------------------------------------------------------------- session

template <class Stream>
class Session : public std::enable_shared_from_this<Session<Stream>> {
public:
    Session(VHTTPServerProject* inProject, Stream inStream, bool inSecured)
        : fProject(inProject), fStream(std::move(inStream)), fSecured(inSecured), fID(inProject->NextConnectionID())
    {}

    void Run()
    {
        auto self = this->shared_from_this();
        fProject->Track(self, [weak = std::weak_ptr<Session>(self)] {
            // A connection whose handler runs is closed once its answer
            // has gone (Done), not under the handler's writes.
            if (auto s = weak.lock())
                net::post(s->Executor(), [s] {
                    if (!s->fServing)
                        s->Close();
                });
        });
        if constexpr (std::is_same_v<Stream, beast::ssl_stream<beast::tcp_stream>>) {
            beast::get_lowest_layer(fStream).expires_after(std::chrono::seconds(kTLSHandshakeTimeoutSeconds));
            fStream.async_handshake(ssl::stream_base::server, [self](beast::error_code ec) {
                if (ec)
                    return self->Close();   // TLS garbage closes this connection only
                self->Read();
            });
        } else {
            Read();
        }
    }

    // Serves a plain connection on the calling thread until it ends: each
    // request is read, served and answered there, the next one awaited
    // within the keep-alive time-out.
    void RunBlocking()
    {
        static_assert(kPlain);
        auto self = this->shared_from_this();
        auto& socket = beast::get_lowest_layer(fStream).socket();
        beast::error_code ec;
        // The connection leaves the workers' reactor for one that never
        // runs: served here, its readiness would still wake a worker for
        // every request, with nothing for it to do.
        if (const auto local = socket.local_endpoint(ec); !ec) {
            const int fd = socket.release(ec);
            if (ec)
                return Close();
            tcp::socket quiet(fProject->fQuietIO);
            quiet.assign(local.protocol(), fd, ec);
            if (ec) {
                ::close(fd);
                return Close();
            }
            socket = std::move(quiet);
        }
        socket.non_blocking(true, ec);
        fDirect.emplace(socket);
        fAnswers = AdoptRef(new VConnectionAnswerQueue(socket.native_handle()));
        if (!fAnswers->Usable())
            fAnswers = nullptr;
        // The answers of this connection's messages wake its thread through
        // the queue, for as long as it serves the connection.
        VMessage::SetThreadAnswerQueue(fAnswers.Get());
        struct ThreadAnswerQueueReset {
            ~ThreadAnswerQueueReset() { VMessage::SetThreadAnswerQueue(nullptr); }
        } resetAtEnd;
        // The server's stop ends the wait for a next request; an answer
        // being written is finished first (only reading is shut).
        fProject->Track(self, [weak = std::weak_ptr<Session>(self)] {
            if (auto s = weak.lock())
                s->ShutReading();
        });
        // A connection taken while the server stopped is not served.
        if (!fProject->IsRunning())
            return Close();
        do {
            fNext = false;
            Read();
        } while (fNext && !fClosed);
        Close();
    }

    auto Executor() { return beast::get_lowest_layer(fStream).get_executor(); }

    void Close()
    {
        {
            std::lock_guard<std::mutex> g(fCloseMutex);
            if (fClosed)
                return;
            fClosed = true;
            beast::error_code ec;
            beast::get_lowest_layer(fStream).socket().shutdown(tcp::socket::shutdown_both, ec);
            beast::get_lowest_layer(fStream).close();
        }
        fProject->Untrack(this);
    }

private:
    static constexpr bool kPlain = std::is_same_v<Stream, beast::tcp_stream>;

    // Whether the connection is served on one thread (see RunBlocking).
    bool Blocking() const { return fDirect.has_value(); }

    // Ends a blocking connection's wait for its next request, from any
    // thread.
    void ShutReading()
    {
        std::lock_guard<std::mutex> g(fCloseMutex);
        if (!fClosed)
            (void)::shutdown(beast::get_lowest_layer(fStream).socket().native_handle(), SHUT_RD);
    }

    // The synchronous stream of a blocking connection, its deadline set.
    VDeadlineSocket& Direct(int inTimeoutSeconds)
    {
        fDirect->SetTimeout(inTimeoutSeconds);
        return *fDirect;
    }

    // Writes at once on the calling thread (streamed answers).
    template <class Buffers>
    size_t WriteNow(const Buffers& inBuffers, beast::error_code& outError)
    {
        if (Blocking())
            return net::write(Direct(kBodyTimeoutSeconds), inBuffers, outError);
        return net::write(fStream, inBuffers, outError);
    }

    void Read()
    {
        fParser.emplace();
        fParser->header_limit(uint32_t(kMaxHeaderBlock));
        uint64_t max = fProject->fSettings.GetMaxIncomingDataSize();
        fParser->body_limit(max);
        int timeout =
            fRequests == 0 ? fProject->fSettings.GetHeaderTimeout() : fProject->fSettings.GetKeepAliveTimeout();
        if (timeout <= 0)
            timeout = 10;
        fStart = std::chrono::steady_clock::now();
        fBytesBefore = fBuffer.size();
        if (Blocking()) {
            VDeadlineSocket& direct = Direct(timeout);
            beast::error_code ec;
            const size_t n = http::read_header(direct, fBuffer, *fParser, ec);
            return OnHeader(ec, n);
        }
        beast::get_lowest_layer(fStream).expires_after(std::chrono::seconds(timeout));
        auto self = this->shared_from_this();
        http::async_read_header(fStream, fBuffer, *fParser,
                                [self](beast::error_code ec, size_t n) { self->OnHeader(ec, n); });
    }

    void ReplyRawAndClose(int inStatus)
    {
        auto text = std::make_shared<std::string>(StatusAnswer(inStatus));
        if (Blocking()) {
            beast::error_code ec;
            (void)net::write(Direct(5), net::buffer(*text), ec);
            return Close();
        }
        auto self = this->shared_from_this();
        beast::get_lowest_layer(fStream).expires_after(std::chrono::seconds(5));
        net::async_write(fStream, net::buffer(*text), [self, text](beast::error_code, size_t) { self->Close(); });
    }

    void OnBody(beast::error_code inError, size_t inBytes)
    {
        fReceived += inBytes;
        if (inError) {
            if (inError == http::error::body_limit)
                return ReplyRawAndClose(413);
            if (inError == beast::error::timeout || inError == net::error::eof ||
                inError == http::error::end_of_stream || inError == net::error::connection_reset)
                return Close();
            return ReplyRawAndClose(400);
        }
        Dispatch();
    }

    // Serves the request read: on this thread for a blocking connection,
    // else on a thread of the connection pool, never on a worker: the
    // workers run the reactor of every other TLS connection.
    void Dispatch()
    {
        if (Blocking())
            return OnRequest();
        auto self = this->shared_from_this();
        fServing = true;
        if (!fProject->fConnectionPool || !fProject->fConnectionPool->SubmitWaiting([self] {
                if (!self->fProject->IsRunning()) {
                    self->fServing = false;
                    return self->OnExecutor([self] { self->Close(); });
                }
                self->OnRequest();
            })) {
            fServing = false;
            Close();
        }
    }

    // Runs the step on the connection's executor (a worker) when the
    // connection is served there, else at once.
    template <class Step>
    void OnExecutor(Step&& inStep)
    {
        if (Blocking())
            return inStep();
        net::post(Executor(), std::forward<Step>(inStep));
    }

    void OnHeader(beast::error_code ec, size_t inBytes)
    {
        fReceived = inBytes;
        if (ec) {
            if (ec == http::error::body_limit || ec == http::error::header_limit)
                return ReplyRawAndClose(StatusOfParseError(ec, *fParser));
            if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == net::error::eof ||
                ec == net::error::operation_aborted || ec == net::error::connection_reset)
                return Close();
            return ReplyRawAndClose(400);
        }
        auto& req = fParser->get();
        if (int status = CheckRequestHeader(*fParser, fProject->fSettings.GetMaxIncomingDataSize()); status != 0)
            return ReplyRawAndClose(status);
        if (fParser->is_done())
            return Dispatch();
        static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        const bool expectsContinue = HTTPEqualNoCase(std::string(req[http::field::expect]), "100-continue");
        if (Blocking()) {
            beast::error_code ec2;
            if (expectsContinue && (void(net::write(Direct(kBodyTimeoutSeconds), net::buffer(kContinue), ec2)), ec2))
                return Close();
            const size_t n = http::read(Direct(kBodyTimeoutSeconds), fBuffer, *fParser, ec2);
            return OnBody(ec2, n);
        }
        auto self = this->shared_from_this();
        beast::get_lowest_layer(fStream).expires_after(std::chrono::seconds(kBodyTimeoutSeconds));
        auto readBody = [self] {
            http::async_read(self->fStream, self->fBuffer, *self->fParser,
                             [self](beast::error_code ec2, size_t n) { self->OnBody(ec2, n); });
        };
        if (expectsContinue) {
            net::async_write(fStream, net::buffer(kContinue), [self, readBody](beast::error_code ec2, size_t) {
                if (ec2)
                    return self->Close();
                readBody();
            });
        } else {
            readBody();
        }
    }

    void OnRequest()
    {
        ++fRequests;
        auto req = fParser->release();
        fResponse = std::make_unique<VHTTPResponse>(fProject, fSecured, std::move(fSpareFields));
        VHTTPRequest& q = fResponse->fRequest;
        q.fMethod = std::string(req.method_string());
        q.fRawTarget = std::string(req.target());
        q.fVersion = req.version();
        q.fHeaders.Reserve(size_t(std::distance(req.begin(), req.end())));
        for (const auto& f : req)
            q.fHeaders.AddHeaderValue(std::string_view(f.name_string().data(), f.name_string().size()),
                                      std::string_view(f.value().data(), f.value().size()));
        q.fSpool = std::move(req.body());
        q.fBody = std::move(q.fSpool.fMemory);
        q.fBodyFile = q.fSpool.fFile;
        q.fBodySize = q.fSpool.fSize;
        // The connection's two ends do not change: read once, at its first
        // request.
        if (!fEndsRead) {
            fEndsRead = true;
            beast::error_code ec;
            auto& socket = beast::get_lowest_layer(fStream).socket();
            auto remote = socket.remote_endpoint(ec);
            if (!ec)
                fPeerIP = remote.address().to_string();
            auto local = socket.local_endpoint(ec);
            if (!ec) {
                fLocalIP = local.address().to_string();
                fLocalPort = local.port();
            }
        }
        q.fPeerIP = fPeerIP;
        q.fLocalIP = fLocalIP;
        q.fLocalPort = fLocalPort;
        (void)q.AsksToKeepConnection();   // here, not on the thread that answers
        if (!HTTPDecodeURLPath(q.fRawTarget, q.fPath, q.fQuery) || q.fPath.empty() || q.fPath.front() != '/') {
            fResponse->ReplyWithStatus(400);
            fResponse->fClose = true;
        } else {
            // Handlers may stream: the status and headers go first, then chunks.
            fResponse->fStreamWriter = [this](const void* inData, size_t inSize) {
                return StreamChunk(inData, inSize);
            };
            // The thread that completes the answer while this one waits
            // may send it itself, when nothing else is on the connection.
            if (fAnswers && fBuffer.size() == 0) {
                fAnswers->Arm();
                fResponse->fAnswerNow = [this] { return AnswerNow(); };
            }
            fProject->Serve(*fResponse);
        }
        fResponse->fStreamWriter = nullptr;
        fResponse->fAnswerNow = nullptr;
        const VConnectionAnswerQueue::EState answered = fAnswers ? fAnswers->Disarm() : VConnectionAnswerQueue::kIdle;
        if (answered == VConnectionAnswerQueue::kSent || answered == VConnectionAnswerQueue::kSentWatched ||
            answered == VConnectionAnswerQueue::kSentQuiet)
            return Done(fPrepared->fKeep);
        if (answered == VConnectionAnswerQueue::kHandedBack) {
            // The rest of what the other thread began to send.
            const std::array<net::const_buffer, 2> parts{net::buffer(fPrepared->fHead), net::buffer(fPrepared->fBody)};
            beast::buffers_suffix<std::array<net::const_buffer, 2>> rest(parts);
            rest.consume(fSent);
            beast::error_code wec;
            fSent += net::write(Direct(kBodyTimeoutSeconds), rest, wec);
            return Done(fPrepared->fKeep && !wec);
        }
        if (fResponse->fStreaming) {
            beast::error_code wec;
            if (!fResponse->fStreamFailed && !fRawStream)
                fSent += WriteNow(http::make_chunk_last(), wec);
            bool keep = !fResponse->fStreamFailed && !wec && fKeepStreaming;
            fServing = false;
            auto self = this->shared_from_this();
            OnExecutor([self, keep] { self->Done(keep); });
            return;
        }
        auto answer = std::make_shared<PreparedAnswer>(Prepare());
        const bool keep = answer->fKeep;
        fSent = 0;
        if (Blocking()) {
            const std::array<net::const_buffer, 2> parts{net::buffer(answer->fHead), net::buffer(answer->fBody)};
            beast::error_code wec;
            fSent = net::write(Direct(kBodyTimeoutSeconds), parts, wec);
            return Done(keep && !wec);
        }
        // The answer goes out from the connection's executor, the handler's
        // thread free again.
        fServing = false;
        auto self = this->shared_from_this();
        net::post(Executor(), [self, answer, keep] {
            const std::array<net::const_buffer, 2> parts{net::buffer(answer->fHead), net::buffer(answer->fBody)};
            beast::get_lowest_layer(self->fStream).expires_after(std::chrono::seconds(kBodyTimeoutSeconds));
            net::async_write(self->fStream, parts, [self, answer, keep](beast::error_code ec2, size_t n) {
                self->fSent = n;
                self->Done(keep && !ec2);
            });
        });
    }

    struct PreparedAnswer {
        std::string fHead;
        std::string fBody;
        bool fKeep = false;
    };

    // The server's last fields of the answer served (see Finish), and the
    // answer's bytes.
    PreparedAnswer Prepare(const std::optional<VHTTPServerProject::AnswerChoice>& inChoice = std::nullopt)
    {
        PreparedAnswer answer;
        const VHTTPRequest& q = fResponse->fRequest;
        answer.fKeep = fProject->Finish(*fResponse, fRequests, inChoice);
        // An answer without a body has no length; HEAD gives the length of
        // the body it does not send.
        const int status = fResponse->fStatus;
        std::optional<uint64_t> length;
        if (status != 304 && status != 204 && status >= 200) {
            length = fResponse->fBody.size();
            if (q.fMethod != "HEAD")
                answer.fBody = std::move(fResponse->fBody);
        }
        const int version = fResponse->fVersion == 10 ? 10 : 11;
        // The head is written in the buffer of the connection's answer
        // before: no allocation once the connection has answered.
        answer.fHead = std::move(fSpareHead);
        try {
            HTTPAnswerHead(fResponse->fHeaders, status, version, length, answer.fKeep, answer.fHead);
        } catch (const std::exception&) {
            // A header no answer can carry (a field of 64 KB or more): the
            // client gets a server error without the handler's headers, and
            // the connection ends; the server goes on.
            fResponse->fHeaders = VHTTPHeader();
            fResponse->ReplyWithStatus(500);
            answer.fKeep = false;
            length = fResponse->fBody.size();
            answer.fBody = q.fMethod != "HEAD" ? std::move(fResponse->fBody) : std::string();
            HTTPAnswerHead(fResponse->fHeaders, 500, version, length, answer.fKeep, answer.fHead);
        }
        return answer;
    }

    // On the thread that has completed the answer while the connection's
    // thread waits (see VConnectionAnswerQueue): sends a whole, short
    // answer that keeps the connection, without waiting for the socket.
    // Any other answer, or one the socket does not take whole at once,
    // is left to the connection's thread (the part sent, if any, noted).
    bool AnswerNow()
    {
        VHTTPResponse& r = *fResponse;
        if (!fAnswers->IsPending() || !fProject->IsRunning() || r.fStreaming || !r.HasAnswer() || r.fFromFile ||
            r.fBody.size() > kMaxAnswerNow)
            return false;
        if (r.fStatus == 0)
            r.fStatus = 200;
        // A body to compress is compressed on the connection's thread, not
        // on the one that serves the requests of a whole session.
        if (!fProject->KeepsConnection(r, fRequests) || fProject->CompressionFor(r) != COMPRESSION_NONE ||
            !fAnswers->Claim())
            return false;
        // From here the answer is this thread's: made once, sent here, or
        // from the connection's thread where this one could not send it all.
        // Finish takes the two checks just made.
        fPrepared = Prepare(VHTTPServerProject::AnswerChoice{true, COMPRESSION_NONE});
        if (!fPrepared->fKeep) {
            fSent = 0;
            fAnswers->Sent(false);
            return false;
        }
        iovec parts[2] = {{fPrepared->fHead.data(), fPrepared->fHead.size()},
                          {fPrepared->fBody.data(), fPrepared->fBody.size()}};
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = 2;
        const ssize_t n =
            ::sendmsg(beast::get_lowest_layer(fStream).socket().native_handle(), &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        fSent = n > 0 ? uint64_t(n) : 0;
        const bool whole = fSent == fPrepared->fHead.size() + fPrepared->fBody.size();
        if (whole)
            fAnswered = std::chrono::steady_clock::now();
        fAnswers->Sent(whole);
        return whole;
    }

    bool StreamChunk(const void* inData, size_t inSize)
    {
        if (fResponse->fStreamFailed)
            return false;
        beast::error_code ec;
        beast::get_lowest_layer(fStream).expires_after(std::chrono::seconds(kBodyTimeoutSeconds));
        if (!fResponse->fStreaming) {
            if (fResponse->fStatus == 0)
                fResponse->fStatus = 200;
            fResponse->fHeaders.RemoveHeader("Content-Length");
            // An HTTP/1.0 client reads no chunks: its answer's body is the
            // bytes as they come, ended by closing the connection.
            fRawStream = fResponse->fRequest.fVersion == 10;
            if (!fRawStream)
                fResponse->fHeaders.SetHeaderValue("Transfer-Encoding", "chunked");
            fResponse->fCompressionAllowed = false;
            fKeepStreaming = fProject->Finish(*fResponse, fRequests) && !fRawStream;
            if (fRawStream)
                fResponse->fHeaders.SetHeaderValue("Connection", "close");
            std::string head = "HTTP/1.1 " + std::to_string(fResponse->fStatus) + " " +
                               HTTPReasonPhrase(fResponse->fStatus) + "\r\n" + fResponse->fHeaders.ToText() + "\r\n";
            fSent += WriteNow(net::buffer(head), ec);
            if (ec) {
                fResponse->fStreamFailed = true;
                return false;
            }
        }
        if (inSize == 0)
            return true;
        if (fRawStream)
            fSent += WriteNow(net::const_buffer(inData, inSize), ec);
        else
            fSent += WriteNow(http::make_chunk(net::const_buffer(inData, inSize)), ec);
        if (ec)
            fResponse->fStreamFailed = true;
        return !ec;
    }

    void Done(bool inKeep)
    {
        // An answer sent by another thread was done when it went out.
        const auto end = fAnswered.value_or(std::chrono::steady_clock::now());
        auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(end - fStart);
        fProject->LogExchange(*fResponse, fSent, fReceived, fID, elapsed.count());
        // The answer's fields leave their texts to the next answer's.
        fSpareFields = std::move(fResponse->fHeaders);
        fSpareFields.ClearKeepingRoom(kAnswerFieldsRoom, kMaxKeptFieldBytes);
        fResponse.reset();
        // A usual head's buffer is kept for the next answer; a large one is
        // not held by an idle connection.
        if (fPrepared && fPrepared->fHead.capacity() <= kMaxSpareHead)
            fSpareHead = std::move(fPrepared->fHead);
        fPrepared.reset();
        fAnswered.reset();
        if (!inKeep || !fProject->IsRunning())
            Close();
        else if (Blocking())
            fNext = true;   // RunBlocking reads the next request
        else
            Read();
    }

    VHTTPServerProject* fProject;
    Stream fStream;
    bool fSecured;
    uint64_t fID;
    beast::flat_buffer fBuffer{kMaxHeaderBlock};
    std::optional<http::request_parser<SpooledBody>> fParser;
    std::unique_ptr<VHTTPResponse> fResponse;
    int fRequests = 0;
    bool fEndsRead = false;   // fPeerIP, fLocalIP and fLocalPort read from the socket
    std::string fPeerIP;
    std::string fLocalIP;
    uint16_t fLocalPort = 0;
    std::mutex fCloseMutex;   // fClosed and the socket's end, against ShutReading
    bool fClosed = false;
    std::optional<VDeadlineSocket> fDirect;   // a blocking connection's stream
    // What a blocking connection's thread waits on for answers; the answer
    // sent (or begun) by the answering thread, and when it went out.
    VRefPtr<VConnectionAnswerQueue> fAnswers;
    std::optional<PreparedAnswer> fPrepared;
    std::string fSpareHead;     // the buffer of the last head sent, for the next
    VHTTPHeader fSpareFields;   // the last answer's fields emptied, for the next
    std::optional<std::chrono::steady_clock::time_point> fAnswered;
    bool fNext = false;   // a blocking connection reads another request
    bool fKeepStreaming = false;
    bool fRawStream = false;             // the streamed answer goes unchunked (an HTTP/1.0 request)
    std::atomic<bool> fServing{false};   // a pool thread runs the handler of a worker-served connection
    uint64_t fSent = 0;
    uint64_t fReceived = 0;
    size_t fBytesBefore = 0;
    std::chrono::steady_clock::time_point fStart;
};

void VHTTPServerProject::_Accept(tcp::acceptor* inAcceptor, bool inTLS)
{
    inAcceptor->async_accept(
        net::make_strand(*fIO), [this, inAcceptor, inTLS](beast::error_code ec, tcp::socket socket) {
            if (ec) {
                if (ec == net::error::operation_aborted || !inAcceptor->is_open())
                    return;
            } else if (fEnabled) {
                socket.set_option(tcp::no_delay(true), ec);
                if (inTLS) {
                    std::make_shared<Session<beast::ssl_stream<beast::tcp_stream>>>(
                        this, beast::ssl_stream<beast::tcp_stream>(beast::tcp_stream(std::move(socket)), *fTLS), true)
                        ->Run();
                } else {
                    auto session =
                        std::make_shared<Session<beast::tcp_stream>>(this, beast::tcp_stream(std::move(socket)), false);
                    // A thread of its own when the pool has one for connections,
                    // else the workers.
                    if (fBlockingConnections.fetch_add(1) >= kMaxConnectionThreads || !fConnectionPool ||
                        !fConnectionPool->Submit([this, session] {
                            session->RunBlocking();
                            --fBlockingConnections;
                        })) {
                        --fBlockingConnections;
                        session->Run();
                    }
                }
            }
            _Accept(inAcceptor, inTLS);
        });
}

}   // namespace ovak::http_server_detail
