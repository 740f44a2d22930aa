#pragma once

// An HTTP server on the loopback that takes the statistics' hits: it keeps
// each request's head and body, answers 200 and closes the connection.

#include "LoopbackServer.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CHttpClient;

// Reads one HTTP request's head and body off the connection; false when the peer closed first.
bool ReadHttpRequest(LoopbackConnection& connection, std::string& head, std::string& body);
// Reads one request and answers it with the status ("302 Found") and a Location header, as a host that redirects.
void AnswerWithRedirect(LoopbackConnection& connection, const std::string& status, const std::string& location);

class CHitCollector {
public:
    struct Hit {
        std::string head; // the request line and headers, one a line
        std::string body;
    };
    // Serves on the given port, or on one the system picks.
    explicit CHitCollector(int maxHits, unsigned short port = 0);
    ~CHitCollector();

    unsigned short Port() const { return m_pServer->Port(); }
    // A plain HTTP client pointed at this server.
    std::unique_ptr<CHttpClient> Transport() const;
    // Waits (a minute at most) until count hits arrived; the hits so far.
    std::vector<Hit> WaitFor(size_t count);
    std::vector<Hit> Hits();

private:
    void Serve(LoopbackConnection& connection);

    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::vector<Hit> m_hits;
    std::unique_ptr<LoopbackServer> m_pServer; // last made, first gone: its thread uses the members above
};
