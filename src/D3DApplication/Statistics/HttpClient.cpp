#include "D3DApplication/Statistics/HttpClient.h"

#include "Utils/OurThread.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace {

struct RequestContext;

} // namespace

// The requests on their way, shared by the client, the status callback and the deadlines' watch: each by its number,
// with its handle while closing it is still the client's to do. The status callback may come after the client went.
struct CHttpClient::PendingRequests {
    struct OnItsWay {
        HINTERNET request;
        RequestContext* context; // alive at least until its handle is closed
        ULONGLONG deadline;      // GetTickCount64's
    };

    std::mutex Lock;
    std::map<unsigned long long, OnItsWay> Requests;
    unsigned long long NextNumber = 1;
    // Requests closed at their deadline or the client's end that the platform still holds (their last callback has
    // not come): Wine's WinINet reads on from a host that trickles, whatever is closed.
    std::atomic<int> Held {0};
    HANDLE Idle = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    // The deadlines' watch, a thread of ours started with the first request and ended by the client's end (Ending,
    // under Lock); Changed wakes it for a new deadline or the end. Without it, a request still ends by WinINet's own
    // time-outs, which the client sets to the deadline.
    HANDLE Watch = nullptr;
    HANDLE Changed = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    bool Ending = false;

    ~PendingRequests()
    {
        CloseHandle(Idle);
        CloseHandle(Changed);
    }

    // Takes the request off the list: its handle to close, null when something else took it first.
    HINTERNET Take(unsigned long long number);
    // Takes the requests past their deadline, or all of them: their handles to close.
    std::vector<HINTERNET> TakeOverdue(bool all);
    // The deadlines' watch: closes each request once its deadline passed, until the client's end.
    void WatchDeadlines();
};

namespace {

const char kDefaultHeaders[] = "Accept-Encoding:gzip, deflate\nContent-Type: text/plain; charset=UTF-8";

// One request on its way: its number and its own copy of the body. The
// callback owns it once the send is pending, and deletes it with the
// request's last callback (its handle closing).
struct RequestContext {
    unsigned long long Number = 0;
    std::string Payload;
    std::shared_ptr<CHttpClient::PendingRequests> Pending;
    std::atomic<bool> GivenUp {false}; // closed at its deadline or the client's end: counted in Pending->Held
};

char* CopyText(const char* text)
{
    if (!text) return nullptr;
    const size_t length = std::strlen(text) + 1;
    char* copy = new char[length];
    std::memcpy(copy, text, length);
    return copy;
}

void CALLBACK StatusCallback(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD length)
{
    if (status == INTERNET_STATUS_COOKIE_HISTORY) {
        const InternetCookieHistory* history = static_cast<const InternetCookieHistory*>(info);
        if (history && length >= sizeof(*history)) {
            if (history->fAccepted) std::fputs("Cookie Accepted\n", stdout);
            if (history->fLeashed) std::fputs("Cookie Leashed\n", stdout);
            if (history->fDowngraded) std::fputs("Cookie Downgraded\n", stdout);
            if (history->fRejected) std::fputs("Cookie Rejected\n", stdout);
        }
        return;
    }
    // The payload holds the client's identifier: it is never printed.
    RequestContext* request = reinterpret_cast<RequestContext*>(context);
    if (!request) return;
    if (status == INTERNET_STATUS_REQUEST_COMPLETE) {
        if (const HINTERNET handle = request->Pending->Take(request->Number)) InternetCloseHandle(handle);
    } else if (status == INTERNET_STATUS_HANDLE_CLOSING) {
        // The request's last callback: nothing refers to its context any more.
        if (request->GivenUp) --request->Pending->Held;
        delete request;
    }
}

} // namespace

HINTERNET CHttpClient::PendingRequests::Take(unsigned long long number)
{
    std::lock_guard<std::mutex> guard(Lock);
    const auto found = Requests.find(number);
    if (found == Requests.end()) return nullptr;
    const HINTERNET request = found->second.request;
    Requests.erase(found);
    if (Requests.empty()) SetEvent(Idle);
    return request;
}

std::vector<HINTERNET> CHttpClient::PendingRequests::TakeOverdue(bool all)
{
    std::vector<HINTERNET> overdue;
    std::lock_guard<std::mutex> guard(Lock);
    const ULONGLONG now = GetTickCount64();
    for (auto entry = Requests.begin(); entry != Requests.end();) {
        if (!all && now < entry->second.deadline) {
            ++entry;
            continue;
        }
        overdue.push_back(entry->second.request);
        entry->second.context->GivenUp = true;
        ++Held;
        entry = Requests.erase(entry);
    }
    if (Requests.empty()) SetEvent(Idle);
    return overdue;
}

void CHttpClient::PendingRequests::WatchDeadlines()
{
    for (;;) {
        ULONGLONG wait = INFINITE;
        {
            std::lock_guard<std::mutex> guard(Lock);
            if (Ending) return;
            const ULONGLONG now = GetTickCount64();
            for (const auto& entry : Requests) {
                // A little past the deadline, so that the watch never wakes just before it.
                const ULONGLONG due = entry.second.deadline + 10;
                wait = std::min(wait, due > now ? due - now : 0);
            }
        }
        WaitForSingleObject(Changed, static_cast<DWORD>(wait));
        for (HINTERNET request : TakeOverdue(false)) InternetCloseHandle(request);
    }
}

CHttpClient::CHttpClient(const std::string& userAgent)
    : m_szHeaders(CopyText(kDefaultHeaders)), m_strUserAgent(userAgent), m_pPending(std::make_shared<PendingRequests>())
{ }

CHttpClient::~CHttpClient()
{
    // The last hit (the session's end) gets a moment to leave; whatever is still on its way then is cancelled.
    WaitForPendingRequests(2000);
    for (HINTERNET request : m_pPending->TakeOverdue(true)) InternetCloseHandle(request);
    // The deadlines' watch ends, after a close under way in it.
    {
        std::lock_guard<std::mutex> guard(m_pPending->Lock);
        m_pPending->Ending = true;
    }
    if (m_pPending->Watch) {
        SetEvent(m_pPending->Changed);
        WaitForSingleObject(m_pPending->Watch, INFINITE);
        CloseHandle(m_pPending->Watch);
    }
    Close();
    delete[] m_szHost;
    delete[] m_szHeaders;
}

bool CHttpClient::WaitForPendingRequests(DWORD milliseconds)
{
    return WaitForSingleObject(m_pPending->Idle, milliseconds) == WAIT_OBJECT_0;
}

void CHttpClient::SetHost(const char* host)
{
    delete[] m_szHost;
    m_szHost = CopyText(host);
}

void CHttpClient::SetHeaders(const char* headers)
{
    delete[] m_szHeaders;
    m_szHeaders = CopyText(headers);
}

bool CHttpClient::Open()
{
    if (!m_hInternet) {
        m_hInternet = InternetOpenA(
                m_strUserAgent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, INTERNET_FLAG_ASYNC);
        if (!m_hInternet) {
            m_dwLastError = GetLastError();
            return false;
        }
    }
    InternetSetStatusCallbackA(m_hInternet, StatusCallback);
    return true;
}

bool CHttpClient::Connect()
{
    if (!Open()) return false;
    if (!m_hConnection) {
        const INTERNET_PORT port
                = m_nPort ? m_nPort : (m_bSecure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT);
        m_hConnection = InternetConnectA(
                m_hInternet, m_szHost ? m_szHost : "localhost", port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
        if (!m_hConnection) {
            m_dwLastError = GetLastError();
            return false;
        }
    }
    return true;
}

bool CHttpClient::SendRequest(const char* verb, const char* object, const std::string& data, const char* referrer)
{
    if (m_pPending->Held >= kMostRequestsHeld) {
        // A host that holds what was closed holds no more.
        m_dwLastError = ERROR_INTERNET_TIMEOUT;
        return false;
    }
    if (!Connect()) return false;
    RequestContext* context = new RequestContext;
    context->Payload = data;
    context->Pending = m_pPending;
    // Never redirected: a hit needs no other place, and a redirect could send it on in the clear.
    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_NO_COOKIES
            | INTERNET_FLAG_NO_AUTO_REDIRECT;
    // Certificates are always checked: the hits carry the client's identifier.
    if (m_bSecure) flags |= INTERNET_FLAG_SECURE;
    m_hRequest = HttpOpenRequestA(
            m_hConnection, verb, object, nullptr, referrer, nullptr, flags, reinterpret_cast<DWORD_PTR>(context));
    if (!m_hRequest) {
        m_dwLastError = GetLastError();
        delete context;
        return false;
    }
    // Each wait of the request ends by its deadline too: a host that stays silent lets it go by itself, even where
    // closing the request does not stop a read under way.
    for (const DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT})
        InternetSetOptionA(m_hRequest, option, &m_dwDeadlineMs, sizeof(m_dwDeadlineMs));
    {
        std::lock_guard<std::mutex> guard(m_pPending->Lock);
        context->Number = m_pPending->NextNumber++;
        m_pPending->Requests[context->Number] = {m_hRequest, context, GetTickCount64() + m_dwDeadlineMs};
        if (!m_pPending->Watch) {
            const std::shared_ptr<PendingRequests> pending = m_pPending;
            m_pPending->Watch = StartOurThread([pending] { pending->WatchDeadlines(); });
        }
        SetEvent(m_pPending->Changed);
        ResetEvent(m_pPending->Idle);
    }
    const BOOL sent = HttpSendRequestA(m_hRequest, m_szHeaders, m_szHeaders ? DWORD(-1) : 0,
            context->Payload.empty() ? nullptr : &context->Payload[0], static_cast<DWORD>(context->Payload.size()));
    m_dwLastError = sent ? ERROR_SUCCESS : GetLastError();
    const HINTERNET request = m_hRequest;
    m_hRequest = nullptr; // the callback, the deadline or the client's end closes it from here
    if (!sent && m_dwLastError == ERROR_IO_PENDING) return false;
    // Done at once, or failed: no completion will come for it. Its handle's closing deletes the context.
    if (m_pPending->Take(context->Number)) InternetCloseHandle(request);
    return sent != FALSE;
}

void CHttpClient::CloseRequest()
{
    if (m_hRequest) InternetCloseHandle(m_hRequest);
    m_hRequest = nullptr;
}

void CHttpClient::CloseConnection()
{
    CloseRequest();
    if (m_hConnection) InternetCloseHandle(m_hConnection);
    m_hConnection = nullptr;
}

void CHttpClient::Close()
{
    CloseConnection();
    if (m_hInternet) {
        InternetSetStatusCallbackA(m_hInternet, nullptr);
        InternetCloseHandle(m_hInternet);
    }
    m_hInternet = nullptr;
}
