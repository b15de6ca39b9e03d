#pragma once

#include <chrono>
#include <cstddef>
#include <string_view>

// What the HTTP front grants a peer: time for a request, connections, sizes.
struct HttpLimits
{
    int backlog = 1024;
    int maxConnections = 4000;
    int maxConnectionsPerPeer = 64;
    std::chrono::milliseconds requestDeadline{5000};    // whole head and body, from the first byte
    std::chrono::milliseconds keepAliveIdle{5000};      // for the next request's first byte
    std::chrono::milliseconds writeDeadline{10000};     // for the peer to take an answer
    int keepAliveMaxRequests = 100;
    int workers = 48;
    int maxQueued = 256;
    int ioThreads = 2;
    std::size_t maxHeadBytes = 16 * 1024;
    std::size_t maxBodyBytes = 4 * 1024 * 1024;          // any content type
    std::size_t maxFormBodyBytes = 64 * 1024;            // below /bank/ and /config/

    // The body limit of a path: the bank's and the configuration's forms are
    // small; the collection and analytics take batches.
    std::size_t bodyLimitFor(std::string_view path) const
    {
        if (path.substr(0, 6) == "/bank/" || path.substr(0, 8) == "/config/")
            return maxFormBodyBytes;
        return maxBodyBytes;
    }
};
