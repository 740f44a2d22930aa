#pragma once

// A TCP server on 127.0.0.1 run by a thread of the test: it takes connections
// one after another and hands each to the test's conversation.

#include <winsock2.h>

#include <functional>
#include <string>
#include <thread>

// A socket listening on 127.0.0.1 at the port given, or at one the system picks; the port it listens at.
SOCKET ListenOnLoopback(unsigned short port, int backlog, unsigned short& listening);

class LoopbackConnection {
public:
    explicit LoopbackConnection(SOCKET socket) : m_socket(socket) { }
    void Send(const std::string& text);
    // A line without its CRLF; false when the peer closed.
    bool ReadLine(std::string& line);
    // Exactly the count of bytes; false when the peer closed first.
    bool ReadBytes(size_t count, std::string& bytes);

private:
    bool Fill();
    SOCKET m_socket;
    std::string m_buffer;
};

class LoopbackServer {
public:
    using Conversation = std::function<void(LoopbackConnection&)>;
    // Serves up to maxConnections connections with the conversation, on the
    // given port or on one the system picks.
    LoopbackServer(Conversation conversation, int maxConnections = 1, unsigned short port = 0);
    ~LoopbackServer();
    unsigned short Port() const { return m_port; }
    // Waits until the served connections ended (or the server closes).
    void Join();

private:
    SOCKET m_listener = INVALID_SOCKET;
    unsigned short m_port = 0;
    std::thread m_thread;
};
