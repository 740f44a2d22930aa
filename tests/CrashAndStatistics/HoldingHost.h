// A host on the loopback that holds every connection it takes, as a slow or
// hostile statistics host does: it reads each request and then answers
// nothing, or trickles an answer whose head never ends, a byte at a time,
// until the client closes. It serves many connections at once and counts
// them: taken, open now, the most open at once, closed by the client.
#pragma once

#include <winsock2.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

class CHoldingHost {
public:
    enum class Answer { kNothing, kTrickle };
    explicit CHoldingHost(Answer answer);
    ~CHoldingHost();
    CHoldingHost(const CHoldingHost&) = delete;
    CHoldingHost& operator=(const CHoldingHost&) = delete;

    unsigned short Port() const { return m_port; }
    int Taken() const { return m_taken; }
    int MostOpen() const { return m_mostOpen; }
    int ClosedByClient() const { return m_closed; }
    // Waits (ten seconds at most) until the client closed count connections; false when it had not.
    bool WaitForClosed(int count) const;

private:
    void Serve();

    Answer m_answer;
    SOCKET m_listener = INVALID_SOCKET;
    unsigned short m_port = 0;
    std::atomic<bool> m_stop {false};
    std::atomic<int> m_taken {0}, m_mostOpen {0}, m_closed {0};
    std::thread m_thread;
};
