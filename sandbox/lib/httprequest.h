#pragma once

#include <QByteArray>
#include <QString>
#include <string>

// One request as the HTTP front read it, whole: what the routes need of it.
struct HttpRequest
{
    std::string method;      // "GET", "POST"
    std::string path;        // the target up to "?", not decoded
    std::string query;       // after "?", not decoded
    std::string cookie;      // the Cookie header
    std::string contentType;
    QByteArray body;
    QString remoteAddr;      // the peer's address
};
