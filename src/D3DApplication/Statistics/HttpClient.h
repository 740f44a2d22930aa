#pragma once

// A small asynchronous HTTP client over WinINet: one internet handle and one
// connection kept open, requests sent without waiting; a status callback
// closes each request when it completes. Each request has a deadline, after
// which it is closed (cancelled) wherever it stands, never follows a redirect
// (a hit never needs one, and one could lead from https to plain http), and is
// cancelled when the client goes.

#include <windows.h>
#include <wininet.h>

#include <memory>
#include <string>

class CHttpClient {
public:
    // The time a request has from its send to its answer.
    static constexpr DWORD kRequestDeadlineMs = 30000;
    // The requests the client holds at most: one the platform still holds after its deadline counts until the
    // platform lets it go, and past them a request is not sent.
    static constexpr int kMostRequestsHeld = 4;

    explicit CHttpClient(const std::string& userAgent);
    // Waits a short while for requests still on their way, then cancels them and closes.
    ~CHttpClient();
    CHttpClient(const CHttpClient&) = delete;
    CHttpClient& operator=(const CHttpClient&) = delete;

    bool Open();
    bool Connect();
    // True when the send completed at once; false when it is pending (the
    // callback finishes it) or failed.
    bool SendRequest(const char* verb, const char* object, const std::string& data, const char* referrer);
    bool Post(const std::string& data) { return SendRequest("POST", "collect", data, "Application"); }
    bool Get(const char* object, const char* referrer) { return SendRequest("GET", object, std::string(), referrer); }
    bool Head(const char* object, const char* referrer) { return SendRequest("HEAD", object, std::string(), referrer); }

    void SetHost(const char* host);
    void SetHeaders(const char* headers);
    // TLS with certificate verification on port 443 when set; plain HTTP on 80 otherwise.
    void SetSecure(bool secure) { m_bSecure = secure; }
    // Another port than the scheme's own (a local test server).
    void SetPort(INTERNET_PORT port) { m_nPort = port; }
    // Another deadline for each request than kRequestDeadlineMs (a test's).
    void SetRequestDeadline(DWORD milliseconds) { m_dwDeadlineMs = milliseconds; }
    DWORD RequestDeadline() const { return m_dwDeadlineMs; }

    void CloseRequest();
    void CloseConnection();
    void Close();

    DWORD GetLastErrorCode() const { return m_dwLastError; }
    // Waits until no request is on its way (answered, failed or past its deadline); false after the time limit.
    bool WaitForPendingRequests(DWORD milliseconds);

    struct PendingRequests;

private:
    HINTERNET m_hInternet = nullptr;
    HINTERNET m_hConnection = nullptr;
    HINTERNET m_hRequest = nullptr;
    DWORD m_dwLastError = 0;
    bool m_bSecure = false;
    INTERNET_PORT m_nPort = 0;
    DWORD m_dwDeadlineMs = kRequestDeadlineMs;
    char* m_szHost = nullptr;
    char* m_szHeaders = nullptr;
    std::string m_strUserAgent;
    std::shared_ptr<PendingRequests> m_pPending;
};
