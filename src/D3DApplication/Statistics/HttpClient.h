#pragma once

// A small asynchronous HTTP client over WinINet: one internet handle and one
// connection kept open, requests sent without waiting; a status callback
// closes each request when it completes.

#include <windows.h>
#include <wininet.h>

#include <memory>
#include <string>

class CHttpClient {
public:
    explicit CHttpClient(const std::string& userAgent);
    // Waits a short while for requests still on their way, then closes.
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

    void CloseRequest();
    void CloseConnection();
    void Close();

    DWORD GetLastErrorCode() const { return m_dwLastError; }
    // Waits until no request is on its way; false after the time limit.
    bool WaitForPendingRequests(DWORD milliseconds);

    struct PendingRequests;

private:
    HINTERNET m_hInternet = nullptr;
    HINTERNET m_hConnection = nullptr;
    HINTERNET m_hRequest = nullptr;
    DWORD m_dwLastError = 0;
    bool m_bSecure = false;
    INTERNET_PORT m_nPort = 0;
    char* m_szHost = nullptr;
    char* m_szHeaders = nullptr;
    std::string m_strUserAgent;
    std::shared_ptr<PendingRequests> m_pPending;
};
