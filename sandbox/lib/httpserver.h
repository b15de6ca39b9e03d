#pragma once

#include "sandbox/lib/httplimits.h"
#include "sandbox/lib/httprequest.h"
#include "sandbox/lib/httpresponse.h"

#include <QString>
#include <functional>
#include <memory>

// The event-driven HTTP(S) front of the sandbox bank: a few threads wait on
// every connection at once, a pool of workers runs the handler. Slow, idle
// and greedy peers are held to HttpLimits; whatever the front answers
// itself (408, 413, 431, 503) is reported to the refusal sink.
class HttpServer final
{
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;
    // Gives the answer to a request the front refuses itself (see HttpConnection).
    using RefusalSink =
        std::function<HttpResponse(const QString& peer, const std::string& path, int status, const char* reason)>;

    HttpServer(HttpLimits limits, Handler handler, RefusalSink refused);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds host:port (0 picks a port); with a certificate and key it speaks
    // HTTPS. Nothing is accepted before start().
    bool listen(const QString& host, int port, const QString& certPath, const QString& keyPath, QString* error);
    void start();
    // Stops accepting, lets running handlers finish and closes every connection.
    void stop();
    int port() const;
    // The limits in force (the connection limit may be lowered to what the
    // open-file limit allows).
    const HttpLimits& limits() const;

private:
    struct State;
    void accept();

    std::unique_ptr<State> m_state;
};
