/*
 * Carries one peer's HTTP exchange as a chain of asynchronous steps: head, body, a worker running
 * the handler, the answer, then the wait for the next request or the close. Completion handlers
 * hold a shared pointer to the connection, so it lives while an operation is pending and dies once
 * nothing holds it. A single timer serves all deadlines and is re-armed at the start of each timed
 * phase. Workers touch neither stream nor timer; they post the answer back to the stream's
 * executor. The parser, path and body limit belong to the current request, while the buffer and
 * the served count outlast it.
 */
#pragma once

#include "sandbox/lib/httplimits.h"
#include "sandbox/lib/httprequest.h"
#include "sandbox/lib/httpresponse.h"
#include "sandbox/lib/peertable.h"
#include "sandbox/lib/workerpool.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/stream_traits.hpp>
#include <boost/beast/http.hpp>

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

using HttpHandler = std::function<HttpResponse(const HttpRequest&)>;
// A request the front refuses itself (busy, too large, malformed, too slow):
// told the peer, the path (empty before the head is read), the status and
// why, it returns the answer to send.
using HttpRefusalSink =
    std::function<HttpResponse(const QString& peer, const std::string& path, int status, const char* reason)>;

// One accepted connection (plain TCP or TLS over it), on its own strand:
// each request must arrive whole within the request deadline of its first
// byte, a kept-alive connection waits a limited time for the next one and
// serves a limited number, the body has a limit whatever its type, and the
// handler runs on a worker so that waiting peers hold no thread.
template <class Stream>
class HttpConnection final : public std::enable_shared_from_this<HttpConnection<Stream>>
{
public:
    // Everything here belongs to the server and is held by reference, so the owner must outlive
    // the connections, including those still queued in its event loop.
    struct Context
    {
        const HttpLimits& limits;
        PeerTable& peers;
        WorkerPool& workers;
        const HttpHandler& handler;
        const HttpRefusalSink& refused;
    };

    // The timer takes its executor from m_stream, so m_stream must stay declared before m_timer.
    // Reads, writes and expiries then run on the same strand and need no lock.
    HttpConnection(Stream stream, std::string peer, Context ctx)
        : m_stream(std::move(stream)), m_peer(std::move(peer)), m_ctx(ctx), m_timer(m_stream.get_executor())
    {
    }
    // Gives back the place that PeerTable::admit granted, so a connection may be built only after
    // a successful admission, and copying is deleted to keep one release per admission.
    ~HttpConnection() { m_ctx.peers.release(m_peer); }
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    // Must be called on an object already owned by a shared_ptr, because the steps below use
    // shared_from_this.
    void start()
    {
        // The first request's deadline runs from the accept, TLS handshake included.
        armTimer(m_ctx.limits.requestDeadline);
        if constexpr (kTls) {
            m_stream.async_handshake(boost::asio::ssl::stream_base::server,
                                     [self = this->shared_from_this()](const boost::system::error_code& ec) {
                                         if (ec)
                                             return self->close();
                                         self->readHead();
                                     });
        } else {
            readHead();
        }
    }

private:
    // Any stream type other than the bare TCP socket is taken to be TLS and gets a handshake
    // first.
    static constexpr bool kTls = !std::is_same_v<Stream, boost::asio::ip::tcp::socket>;
    using Parser = boost::beast::http::request_parser<boost::beast::http::string_body>;
    using Response = boost::beast::http::response<boost::beast::http::string_body>;

    // Setting a new expiry cancels the wait before it, so one deadline is in force at a time. The
    // handler holds a weak pointer: a pending timer alone must not keep a finished connection, and
    // its place in the peer table, alive.
    void armTimer(std::chrono::milliseconds in)
    {
        m_timer.expires_after(in);
        m_timer.async_wait([weak = this->weak_from_this()](const boost::system::error_code& ec) {
            if (ec)
                return;   // re-armed or cancelled
            if (auto self = weak.lock())
                self->expired();
        });
    }

    void expired()
    {
        // A request under way is reported as 408, but the sink's answer is dropped and the socket
        // just closes. An idle kept-alive wait, a handshake, a stalled write or the drain after a
        // refusal ends without a report.
        if (m_reading && m_sawBytes)
            m_ctx.refused(QString::fromStdString(m_peer), m_path, 408, "request not complete within its deadline");
        close();
    }

    // Waits for the next request of a kept-alive connection, then gives it
    // the request deadline from its first byte.
    void awaitNext()
    {
        // A peer may send its next request without waiting for the answer, and those bytes are
        // then already in the buffer. Waiting for the socket here could stall although a request
        // is at hand.
        if (m_buffer.size() > 0) {
            armTimer(m_ctx.limits.requestDeadline);
            return readHead();
        }
        m_sawBytes = false;
        m_reading = true;
        armTimer(m_ctx.limits.keepAliveIdle);
        m_stream.async_read_some(m_buffer.prepare(4096), [self = this->shared_from_this()](
                                                             const boost::system::error_code& ec, std::size_t n) {
            if (ec)
                return self->close();
            // The bytes just read stay in m_buffer, where readHead's parser picks them up before
            // it reads more.
            self->m_buffer.commit(n);
            self->armTimer(self->m_ctx.limits.requestDeadline);
            self->readHead();
        });
    }

    void readHead()
    {
        // Cleared first so that a failure in this head is not reported under the previous
        // request's path.
        m_path.clear();
        m_reading = true;
        m_sawBytes = true;
        // A Beast parser handles a single message, so each request gets a fresh one.
        m_parser.emplace();
        m_parser->header_limit(std::uint32_t(m_ctx.limits.maxHeadBytes));
        // The path is still unknown, so the parser gets the general limit; the path's own, perhaps
        // smaller one is applied in onHead and again in onRequest.
        m_parser->body_limit(m_ctx.limits.maxBodyBytes);
        boost::beast::http::async_read_header(
            m_stream, m_buffer, *m_parser,
            [self = this->shared_from_this()](const boost::system::error_code& ec, std::size_t) { self->onHead(ec); });
    }

    void onHead(const boost::system::error_code& ec)
    {
        namespace http = boost::beast::http;
        if (ec)
            return readFailed(ec);
        const auto& head = m_parser->get();
        const std::string_view target(head.target().data(), head.target().size());
        // Without a "?" find returns npos and the whole target is kept; "/bank/a?x=1" gives
        // "/bank/a".
        m_path = std::string(target.substr(0, target.find('?')));
        const std::size_t limit = m_ctx.limits.bodyLimitFor(m_path);
        // A declared length is refused before the body is read. With the default limits, 100000
        // bytes for a path below /bank/ exceed 65536 and get 413, while the same length elsewhere
        // passes.
        if (m_parser->content_length() && *m_parser->content_length() > limit)
            return refuse(413, "body over its limit");
        m_bodyLimit = limit;
        // Such a peer holds its body back until told to go on. This comes after the length check,
        // so it is not invited to send a body that will be refused. The lambda holds cont because
        // async_write keeps only a reference to the message.
        if (head[http::field::expect] == "100-continue") {
            auto cont = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
            return http::async_write(m_stream, *cont,
                                     [self = this->shared_from_this(), cont](const boost::system::error_code& e, std::size_t) {
                                         if (e)
                                             return self->close();
                                         self->readBody();
                                     });
        }
        readBody();
    }

    void readBody()
    {
        boost::beast::http::async_read(
            m_stream, m_buffer, *m_parser,
            [self = this->shared_from_this()](const boost::system::error_code& ec, std::size_t) { self->onRequest(ec); });
    }

    // Sorts read errors into those worth an answer and those where the connection is simply
    // closed. It serves both the head and the body stage.
    void readFailed(const boost::system::error_code& ec)
    {
        namespace http = boost::beast::http;
        if (ec == http::error::body_limit)
            return refuse(413, "body over its limit");
        if (ec == http::error::header_limit)
            return refuse(431, "request head over its limit");
        // end_of_stream is an HTTP error by category but means the peer closed between messages,
        // hence its own test. Errors of another category come from the socket or TLS; what is left
        // is bad HTTP and gets 400.
        if (ec == http::error::end_of_stream || ec == boost::asio::error::operation_aborted
            || ec.category() != http::make_error_code(http::error::bad_target).category())
            return close();
        refuse(400, "malformed request");
    }

    void onRequest(const boost::system::error_code& ec)
    {
        if (ec)
            return readFailed(ec);
        m_reading = false;
        // The request is in, so no deadline runs while it waits for a worker or while the handler
        // works; write arms the next one.
        m_timer.cancel();
        auto& msg = m_parser->get();
        // A chunked body declares no length and so passes onHead's check; its real size is known
        // only now.
        if (msg.body().size() > m_bodyLimit)
            return refuse(413, "body over its limit");
        m_keepAlive = msg.keep_alive();
        auto request = std::make_shared<HttpRequest>();
        request->method = std::string(msg.method_string());
        const std::string_view target(msg.target().data(), msg.target().size());
        const std::size_t q = target.find('?');
        request->path = m_path;
        if (q != std::string_view::npos)
            request->query = std::string(target.substr(q + 1));
        request->cookie = std::string(msg[boost::beast::http::field::cookie]);
        request->contentType = std::string(msg[boost::beast::http::field::content_type]);
        request->body = QByteArray::fromStdString(msg.body());
        request->remoteAddr = QString::fromStdString(m_peer);
        // msg refers into the parser and is unusable from here on. What the handler needs was
        // copied into request, so the parser's copy of the body need not wait in the queue.
        m_parser.reset();
        const bool queued = m_ctx.workers.tryPost([self = this->shared_from_this(), request] {
            HttpResponse r = self->m_ctx.handler(*request);
            // The stream and timer may be used only on the strand, so the worker hands the answer
            // over instead of writing it.
            boost::asio::post(self->m_stream.get_executor(),
                              [self, r = std::move(r)]() mutable { self->write(std::move(r)); });
        });
        if (!queued)
            refuse(503, "all workers busy");
    }

    // Answers the front's own refusal and closes.
    void refuse(int status, const char* reason)
    {
        // What the peer still sends may be the rest of the refused request, so the connection
        // cannot be reused for another one.
        m_keepAlive = false;
        m_linger = true;
        HttpResponse r = m_ctx.refused(QString::fromStdString(m_peer), m_path, status, reason);
        if (status == 503)
            r.headers.emplace_back("Retry-After", "1");
        write(std::move(r));
    }

    void write(HttpResponse r)
    {
        namespace http = boost::beast::http;
        m_reading = false;
        ++m_served;
        // m_served already counts this answer: with a limit of 100 the hundredth answer closes the
        // connection. A crowded peer table also ends keep-alive.
        const bool keep = m_keepAlive && m_served < m_ctx.limits.keepAliveMaxRequests && !m_ctx.peers.crowded();
        auto res = std::make_shared<Response>(static_cast<http::status>(r.status), 11);
        res->set(http::field::content_type, r.contentType);
        // insert keeps repeated names as separate headers, as several cookies need; set would
        // replace the earlier one.
        for (const auto& [name, value] : r.headers)
            res->insert(name, value);
        res->body() = std::move(r.body);
        res->keep_alive(keep);
        // Derives Content-Length from the body, so it must follow the body's assignment.
        res->prepare_payload();
        armTimer(m_ctx.limits.writeDeadline);
        http::async_write(m_stream, *res, [self = this->shared_from_this(), res, keep](const boost::system::error_code& ec,
                                                                                         std::size_t) {
            if (ec)
                return self->close();
            if (self->m_linger)
                return self->linger();
            if (!keep)
                return self->close();
            self->awaitNext();
        });
    }

    // After a refusal the peer may still be sending what was refused: take
    // it in for a moment, so that closing does not reset the connection
    // before the peer has read the answer.
    void linger()
    {
        boost::system::error_code ignored;
        // Only the sending side is shut, so the peer sees the end of the answer while its own
        // bytes can still be read.
        boost::beast::get_lowest_layer(m_stream).shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
        armTimer(std::chrono::milliseconds(2000));
        drain();
    }

    void drain()
    {
        // The bytes are thrown away, so the buffer does not grow and TLS data need not be
        // decrypted. The loop ends when the peer closes or the timer armed in linger closes the
        // socket.
        m_buffer.clear();
        boost::beast::get_lowest_layer(m_stream).async_read_some(
            m_buffer.prepare(16384), [self = this->shared_from_this()](const boost::system::error_code& ec, std::size_t) {
                if (ec)
                    return self->close();
                self->drain();
            });
    }

    // May run more than once: closing the socket makes pending operations fail, and their handlers
    // call close again, which then changes nothing.
    void close()
    {
        m_timer.cancel();
        boost::system::error_code ignored;
        auto& socket = boost::beast::get_lowest_layer(m_stream);
        socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
    }

    Stream m_stream;
    const std::string m_peer;
    Context m_ctx;
    boost::asio::steady_timer m_timer;
    boost::beast::flat_buffer m_buffer;
    std::optional<Parser> m_parser;
    std::string m_path;   // of the request being read or answered
    // Limit for the current path, set in onHead and checked against the real size in onRequest.
    std::size_t m_bodyLimit = 0;
    int m_served = 0;
    bool m_keepAlive = false;
    bool m_linger = false;
    // With m_sawBytes, tells expired whether a request was cut short; cleared once the request is
    // whole or an answer begins.
    bool m_reading = false;
    bool m_sawBytes = false;
};
