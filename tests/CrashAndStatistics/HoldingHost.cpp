// The loopback host that holds its connections (HoldingHost.h).
#include "HoldingHost.h"

#include "LoopbackServer.h"

#include <algorithm>
#include <chrono>

CHoldingHost::CHoldingHost(Answer answer) : m_answer(answer)
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    m_listener = ListenOnLoopback(0, 16, m_port);
    // Started last, because Serve uses the listener at once.
    m_thread = std::thread([this] { Serve(); });
}

CHoldingHost::~CHoldingHost()
{
    m_stop = true;
    // Serve sees m_stop within about one select timeout; the listener must stay open until it has
    // returned.
    m_thread.join();
    ::closesocket(m_listener);
    WSACleanup();
}

bool CHoldingHost::WaitForClosed(int count) const
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (m_closed < count && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Read again after the loop, so a close counted just as time ran out still gives true.
    return m_closed >= count;
}

void CHoldingHost::Serve()
{
    // A head that never ends: header lines, one byte every 100 ms.
    static const char kEndless[] = "HTTP/1.1 200 OK\r\nX-Slow: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\r\n";
    struct Held {
        SOCKET socket;
        size_t sent;
    };
    // Only the serving thread touches this list; other threads see just the atomic counters.
    std::vector<Held> held;
    auto lastTrickle = std::chrono::steady_clock::now();
    while (!m_stop) {
        // Rebuilt every round, since select leaves only the ready sockets in the set.
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(m_listener, &readable);
        for (const Held& connection : held) FD_SET(connection.socket, &readable);
        // 20 ms, which bounds how late a stop or a due trickle byte is noticed when the sockets
        // are quiet.
        timeval wait = {0, 20000};
        if (::select(0, &readable, nullptr, nullptr, &wait) > 0) {
            if (FD_ISSET(m_listener, &readable)) {
                const SOCKET client = ::accept(m_listener, nullptr, nullptr);
                if (client != INVALID_SOCKET) {
                    held.push_back({client, 0});
                    ++m_taken;
                    m_mostOpen = std::max(m_mostOpen.load(), static_cast<int>(held.size()));
                }
            }
            for (auto connection = held.begin(); connection != held.end();) {
                char request[4096];
                // Request bytes are read and dropped; 0 (closed) or an error ends the connection.
                // One accepted this round was not in the set, so it waits for the next.
                if (FD_ISSET(connection->socket, &readable) && ::recv(connection->socket, request, sizeof(request), 0) <= 0) {
                    ::closesocket(connection->socket);
                    connection = held.erase(connection);
                    ++m_closed;
                } else {
                    ++connection;
                }
            }
        }
        if (m_answer == Answer::kTrickle && std::chrono::steady_clock::now() - lastTrickle > std::chrono::milliseconds(100)) {
            lastTrickle = std::chrono::steady_clock::now();
            for (Held& connection : held) {
                // After the status line, the same header again and again.
                const size_t at = connection.sent < 17 ? connection.sent : 17 + (connection.sent - 17) % (sizeof(kEndless) - 18);
                ::send(connection.socket, kEndless + at, 1, 0);
                ++connection.sent;
            }
        }
    }
    // Connections still held at the stop are closed here without raising m_closed, which counts
    // only those the client ended.
    for (const Held& connection : held) ::closesocket(connection.socket);
}
