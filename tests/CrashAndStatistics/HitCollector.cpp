/*
 * Collects HTTP requests on a server thread and hands copies to the waiting test. Serve parses
 * each request through ReadHttpRequest, stores it under m_lock and wakes WaitFor; Transport gives
 * the client that sends to this port.
 */
#include "HitCollector.h"

#include "D3DApplication/Statistics/HttpClient.h"

#include <chrono>

CHitCollector::CHitCollector(int maxHits, unsigned short port)
    : m_pServer(new LoopbackServer([this](LoopbackConnection& connection) { Serve(connection); }, maxHits, port))
{ }

CHitCollector::~CHitCollector()
{
    m_pServer.reset();
}

bool ReadHttpRequest(LoopbackConnection& connection, std::string& head, std::string& body)
{
    std::string line;
    size_t length = 0;
    if (!connection.ReadLine(line)) return false;
    head = line;
    while (connection.ReadLine(line) && !line.empty()) {
        // The name matches in any case; "Content-Length: 12" leaves " 12", and stoul skips the
        // space. Without this header length stays 0 and no body is expected.
        if (_strnicmp(line.c_str(), "Content-Length:", 15) == 0) length = std::stoul(line.substr(15));
        head += "\n" + line;
    }
    return connection.ReadBytes(length, body);
}

void AnswerWithRedirect(LoopbackConnection& connection, const std::string& status, const std::string& location)
{
    std::string head, body;
    if (ReadHttpRequest(connection, head, body))
        connection.Send("HTTP/1.1 " + status + "\r\nLocation: " + location
                + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

void CHitCollector::Serve(LoopbackConnection& connection)
{
    Hit hit;
    if (!ReadHttpRequest(connection, hit.head, hit.body)) return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Stored before the 200 goes out, so a client that has its answer will find its hit in
        // Hits().
        m_hits.push_back(hit);
    }
    m_arrived.notify_all();
    connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

std::unique_ptr<CHttpClient> CHitCollector::Transport() const
{
    std::unique_ptr<CHttpClient> transport(new CHttpClient(std::string()));
    transport->SetHost("127.0.0.1");
    transport->SetPort(Port());
    return transport;
}

std::vector<CHitCollector::Hit> CHitCollector::WaitFor(size_t count)
{
    std::unique_lock<std::mutex> guard(m_lock);
    // The predicate also counts hits that came before the call. On timeout the result holds fewer
    // than count, so callers must check its size.
    m_arrived.wait_for(guard, std::chrono::minutes(1), [&] { return m_hits.size() >= count; });
    return m_hits;
}

std::vector<CHitCollector::Hit> CHitCollector::Hits()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_hits;
}
