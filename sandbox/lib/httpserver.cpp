/*
 * Opens the listening socket, admits or turns away each new peer and gives every admitted socket
 * its own HttpConnection. listen must succeed before start, which queues the first accept and then
 * runs the event loop on a few threads; each accept queues the next. Limits, peer table, workers
 * and TLS context live in State, which the connections refer to. stop ends the workers first, then
 * the loop, then joins the threads.
 */
#include "sandbox/lib/httpserver.h"

#include "sandbox/lib/httpconnection.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// Member order matters here: members are destroyed in reverse, so what connections refer to stands
// above io, and the acceptor, which needs io, stands below it.
struct HttpServer::State
{
    // Already clamped by the constructor, so the peer table and the worker pool are sized from the
    // values in force.
    HttpLimits limits;
    Handler handler;
    // Called on the event loop's threads, possibly on several at once, so a slow sink holds up
    // other connections.
    RefusalSink refused;
    PeerTable peers;
    WorkerPool workers;
    std::optional<asio::ssl::context> tls;
    // Destroyed before the peer table, the workers and the TLS context, with
    // the connections its queue still holds.
    asio::io_context io;
    tcp::acceptor acceptor{io};
    std::vector<std::thread> threads;
    int port = 0;

    State(HttpLimits l, Handler h, RefusalSink r)
        : limits(l), handler(std::move(h)), refused(std::move(r)), peers(l.maxConnections, l.maxConnectionsPerPeer),
          workers(l.workers, l.maxQueued)
    {
    }
};

namespace {

// The connection limit the open-file limit allows, raising the soft limit
// as far as the hard one first.
int connectionsAllowedByFileLimit(int wanted)
{
    rlimit rl{};
    // Without a readable limit the wanted number stands.
    if (::getrlimit(RLIMIT_NOFILE, &rl) != 0)
        return wanted;
    if (rl.rlim_cur < rl.rlim_max) {
        rlimit raised = rl;
        raised.rlim_cur = rl.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            rl = raised;
    }
    // Room for the database, the log and the listening socket.
    const rlim_t spare = 128;
    // For 4000 wanted connections a limit above 4128 files grants them all.
    if (rl.rlim_cur == RLIM_INFINITY || rl.rlim_cur > rlim_t(wanted) + spare)
        return wanted;
    // With 1024 files this gives 896 connections. At 144 files or fewer it gives the floor of 16.
    return rl.rlim_cur > spare + 16 ? int(rl.rlim_cur - spare) : 16;
}

HttpLimits clamped(HttpLimits l)
{
    l.workers = std::clamp(l.workers, 1, 1024);
    l.ioThreads = std::clamp(l.ioThreads, 1, 16);
    // Must come before the per-peer limit, which is bounded by it. The result is at least 16, so
    // the clamp below has a valid range.
    l.maxConnections = connectionsAllowedByFileLimit(std::max(l.maxConnections, 16));
    l.maxConnectionsPerPeer = std::clamp(l.maxConnectionsPerPeer, 1, l.maxConnections);
    return l;
}

} // namespace

HttpServer::HttpServer(HttpLimits limits, Handler handler, RefusalSink refused)
    : m_state(std::make_unique<State>(clamped(limits), std::move(handler), std::move(refused)))
{
}

HttpServer::~HttpServer()
{
    // The threads must be joined before State goes: destroying a joinable std::thread terminates
    // the process.
    stop();
}

// Zero until listen has succeeded, then the port really bound.
int HttpServer::port() const { return m_state->port; }
const HttpLimits& HttpServer::limits() const { return m_state->limits; }

bool HttpServer::listen(const QString& host, int port, const QString& certPath, const QString& keyPath, QString* error)
{
    auto fail = [error](const QString& e) {
        if (error)
            *error = e;
        return false;
    };
    State& s = *m_state;
    boost::system::error_code ec;
    // An empty certificate path means plain HTTP. Whether s.tls is set later decides which kind of
    // connection accept creates.
    if (!certPath.isEmpty()) {
        s.tls.emplace(asio::ssl::context::tls_server);
        // Leaves TLS 1.2 and newer.
        s.tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2
                           | asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1
                           | asio::ssl::context::no_tlsv1_1);
        s.tls->use_certificate_chain_file(certPath.toStdString(), ec);
        if (!ec)
            s.tls->use_private_key_file(keyPath.toStdString(), asio::ssl::context::pem, ec);
        if (ec)
            return fail(QStringLiteral("cannot load the server certificate %1: %2")
                            .arg(certPath, QString::fromStdString(ec.message())));
    }
    tcp::resolver resolver(s.io);
    const auto found = resolver.resolve(host.toStdString(), std::to_string(port), tcp::resolver::passive, ec);
    if (ec || found.empty())
        return fail(QStringLiteral("cannot listen on %1:%2: %3").arg(host).arg(port).arg(QString::fromStdString(ec.message())));
    // Only the first resolved address is bound, even if the host name has several.
    const tcp::endpoint at = found.begin()->endpoint();
    s.acceptor.open(at.protocol(), ec);
    // Lets a restarted server bind while old connections on the port are still in TIME_WAIT.
    if (!ec)
        s.acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec)
        s.acceptor.bind(at, ec);
    if (!ec)
        s.acceptor.listen(s.limits.backlog, ec);
    if (ec) {
        // Leaves the acceptor closed, so a later start does nothing.
        s.acceptor.close();
        return fail(QStringLiteral("cannot listen on %1:%2: %3").arg(host).arg(port).arg(QString::fromStdString(ec.message())));
    }
    // Read back from the socket, because port 0 lets the system choose.
    s.port = s.acceptor.local_endpoint().port();
    return true;
}

void HttpServer::start()
{
    State& s = *m_state;
    if (!s.acceptor.is_open() || !s.threads.empty())
        return;
    // Queued before the threads start, since io.run returns at once when there is no work.
    accept();
    for (int i = 0; i < s.limits.ioThreads; ++i)
        s.threads.emplace_back([&s] { s.io.run(); });
}

void HttpServer::accept()
{
    State& s = *m_state;
    // Each new socket gets a strand of its own, so that one connection's steps do not overlap
    // although several threads run the loop.
    s.acceptor.async_accept(asio::make_strand(s.io), [this](const boost::system::error_code& ec, tcp::socket socket) {
        State& st = *m_state;
        if (ec == asio::error::operation_aborted || !st.acceptor.is_open())
            return;
        if (ec) {
            // Out of file descriptors and the like: breathe, then go on.
            auto timer = std::make_shared<asio::steady_timer>(st.io, std::chrono::milliseconds(50));
            timer->async_wait([this, timer](const boost::system::error_code&) { accept(); });
            return;
        }
        // Queued again before this peer is dealt with, so another loop thread can take the next
        // one meanwhile; calls to the peer table may therefore overlap.
        accept();
        boost::system::error_code e;
        const auto remote = socket.remote_endpoint(e);
        // The peer is already gone. No place was taken yet, so none has to be given back.
        if (e)
            return;
        socket.set_option(tcp::no_delay(true), e);   // else every small answer waits for a delayed ACK
        std::string peer = remote.address().to_string();
        // A dual-stack socket shows IPv4 peers in IPv6-mapped form; the plain form counts a peer
        // under one name either way.
        if (remote.address().is_v6() && remote.address().to_v6().is_v4_mapped())
            peer = remote.address().to_v6().to_v4().to_string();
        const PeerTable::Admission a = st.peers.admit(peer);
        if (a != PeerTable::Admission::Admitted) {
            const bool peerFull = a == PeerTable::Admission::PeerFull;
            // The sink is told for its record only; its answer is not used. The path is empty
            // because nothing was read.
            st.refused(QString::fromStdString(peer), std::string(), 503,
                       peerFull ? "too many connections from this address" : "too many connections");
            // A TLS peer expects a handshake, so plain text would mean nothing to it and it just
            // sees the close.
            if (!st.tls) {
                // Said at once, without reading: holding the socket would be what the limit prevents.
                static const char kBusy[] = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\n"
                                            "Retry-After: 1\r\nContent-Length: 5\r\nConnection: close\r\n\r\nbusy\n";
                // A peer that does not read must not block a loop thread; the write fails instead.
                socket.non_blocking(true, e);
                asio::write(socket, asio::buffer(kBusy, sizeof kBusy - 1), e);
            }
            socket.shutdown(tcp::socket::shutdown_both, e);
            socket.close(e);
            return;
        }
        if (st.tls) {
            using Tls = asio::ssl::stream<tcp::socket>;
            auto c = std::make_shared<HttpConnection<Tls>>(
                Tls(std::move(socket), *st.tls), peer,
                HttpConnection<Tls>::Context{st.limits, st.peers, st.workers, st.handler, st.refused});
            c->start();
        } else {
            auto c = std::make_shared<HttpConnection<tcp::socket>>(
                std::move(socket), peer,
                HttpConnection<tcp::socket>::Context{st.limits, st.peers, st.workers, st.handler, st.refused});
            c->start();
        }
    });
}

// Must be called from outside the loop threads, as a thread cannot join itself. Calling it again
// is harmless, which the destructor relies on.
void HttpServer::stop()
{
    State& s = *m_state;
    boost::system::error_code ignored;
    asio::post(s.acceptor.get_executor(), [&s] {
        boost::system::error_code e;
        s.acceptor.close(e);
    });
    // Running handlers finish; their answers are posted to a loop that is
    // about to stop and are dropped with their connections.
    s.workers.stop();
    s.io.stop();
    for (std::thread& t : s.threads)
        if (t.joinable())
            t.join();
    s.threads.clear();
    // Covers a server that listened but never started, and a loop that stopped before it ran the
    // posted close.
    if (s.acceptor.is_open())
        s.acceptor.close(ignored);
}
