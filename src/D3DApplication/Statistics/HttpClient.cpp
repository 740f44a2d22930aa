#include "D3DApplication/Statistics/HttpClient.h"

#include <atomic>
#include <cstdio>
#include <cstring>

struct CHttpClient::PendingRequests {
    std::atomic<int> Count {0};
    HANDLE Idle = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    ~PendingRequests() { CloseHandle(Idle); }
    void Started()
    {
        if (Count.fetch_add(1) == 0) ResetEvent(Idle);
    }
    void Finished()
    {
        if (Count.fetch_sub(1) == 1) SetEvent(Idle);
    }
};

namespace {

const char kDefaultHeaders[] = "Accept-Encoding:gzip, deflate\nContent-Type: text/plain; charset=UTF-8";

// One request on its way: its handle and its own copy of the body. The
// callback owns it once the send is pending.
struct RequestContext {
    HINTERNET Request = nullptr;
    std::string Payload;
    std::shared_ptr<CHttpClient::PendingRequests> Pending;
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
    if (status != INTERNET_STATUS_REQUEST_COMPLETE) return;
    RequestContext* request = reinterpret_cast<RequestContext*>(context);
    if (!request) return;
    InternetCloseHandle(request->Request);
    std::shared_ptr<CHttpClient::PendingRequests> pending = request->Pending;
    delete request;
    pending->Finished();
}

} // namespace

CHttpClient::CHttpClient(const std::string& userAgent)
    : m_szHeaders(CopyText(kDefaultHeaders)), m_strUserAgent(userAgent), m_pPending(std::make_shared<PendingRequests>())
{ }

CHttpClient::~CHttpClient()
{
    WaitForPendingRequests(2000);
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
    if (!Connect()) return false;
    RequestContext* context = new RequestContext;
    context->Payload = data;
    context->Pending = m_pPending;
    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_NO_COOKIES;
    // Certificates are always checked: the hits carry the client's identifier.
    if (m_bSecure) flags |= INTERNET_FLAG_SECURE;
    m_hRequest = HttpOpenRequestA(
            m_hConnection, verb, object, nullptr, referrer, nullptr, flags, reinterpret_cast<DWORD_PTR>(context));
    if (!m_hRequest) {
        m_dwLastError = GetLastError();
        delete context;
        return false;
    }
    context->Request = m_hRequest;
    m_pPending->Started();
    const BOOL sent = HttpSendRequestA(m_hRequest, m_szHeaders, m_szHeaders ? DWORD(-1) : 0,
            context->Payload.empty() ? nullptr : &context->Payload[0], static_cast<DWORD>(context->Payload.size()));
    if (sent) {
        // Done at once: no completion will come for it.
        m_pPending->Finished();
        InternetCloseHandle(m_hRequest);
        m_hRequest = nullptr;
        delete context;
        return true;
    }
    m_dwLastError = GetLastError();
    if (m_dwLastError == ERROR_IO_PENDING) {
        m_hRequest = nullptr; // the callback closes it
        return false;
    }
    m_pPending->Finished();
    InternetCloseHandle(m_hRequest);
    m_hRequest = nullptr;
    delete context;
    return false;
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
