#pragma once

#include <string>
#include <utility>
#include <vector>

// The answer a route gives; the HTTP front adds length and connection headers.
struct HttpResponse
{
    int status = 200;
    std::string body;
    std::string contentType = "text/plain; charset=UTF-8";
    std::vector<std::pair<std::string, std::string>> headers;

    static HttpResponse plain(int status, std::string text)
    {
        HttpResponse r;
        r.status = status;
        r.body = std::move(text);
        return r;
    }
};
