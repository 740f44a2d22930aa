/*
 * Runs scripted TCP conversations for tests over blocking sockets. Received bytes gather in a
 * connection's m_buffer, from which ReadLine and ReadBytes cut what they return, so lines and
 * counted bodies can be read in turn from one stream. The server's constructor has the listener
 * bound before it starts the thread, so the port is known once it returns. The destructor closes
 * the listener, joins the thread and only then releases Winsock.
 */
#include "LoopbackServer.h"

#include <ws2tcpip.h>

void LoopbackConnection::Send(const std::string& text)
{
    ::send(m_socket, text.data(), static_cast<int>(text.size()), 0);
}

bool LoopbackConnection::Fill()
{
    char chunk[4096];
    const int n = ::recv(m_socket, chunk, sizeof(chunk), 0);
    // recv gives 0 when the peer closed and a negative value on an error; both end the reading.
    if (n <= 0) return false;
    m_buffer.append(chunk, size_t(n));
    return true;
}

bool LoopbackConnection::ReadLine(std::string& line)
{
    for (;;) {
        // Searching the whole buffer after each Fill also finds a CRLF whose two bytes came in
        // separate receives.
        const size_t end = m_buffer.find("\r\n");
        if (end != std::string::npos) {
            line = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 2);
            return true;
        }
        if (!Fill()) return false;
    }
}

bool LoopbackConnection::ReadBytes(size_t count, std::string& bytes)
{
    // The buffer may already hold bytes that arrived together with an earlier line, so receiving
    // comes second.
    while (m_buffer.size() < count)
        if (!Fill()) return false;
    bytes = m_buffer.substr(0, count);
    m_buffer.erase(0, count);
    return true;
}

SOCKET ListenOnLoopback(unsigned short port, int backlog, unsigned short& listening)
{
    const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::listen(listener, backlog);
    int length = sizeof(address);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    // With port 0 the system chose the port during bind, and getsockname has put it into the
    // address.
    listening = ntohs(address.sin_port);
    return listener;
}

LoopbackServer::LoopbackServer(Conversation conversation, int maxConnections, unsigned short port)
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    m_listener = ListenOnLoopback(port, 4, m_port);
    m_thread = std::thread([this, conversation, maxConnections] {
        for (int i = 0; i < maxConnections; ++i) {
            const SOCKET client = ::accept(m_listener, nullptr, nullptr);
            if (client == INVALID_SOCKET) return;
            LoopbackConnection connection(client);
            conversation(connection);
            ::shutdown(client, SD_BOTH);
            ::closesocket(client);
        }
    });
}

void LoopbackServer::Join()
{
    // The destructor calls this again after a test's own Join; a thread already joined is skipped.
    if (m_thread.joinable()) m_thread.join();
}

LoopbackServer::~LoopbackServer()
{
    ::closesocket(m_listener); // ends a waiting accept
    Join();
    WSACleanup();
}
