#pragma once

// One crash-report mail: header lines, base64 attachments composed into a MIME
// message on first use, and its delivery over SMTP with TLS through libcurl.

#include <list>
#include <string>
#include <vector>

#include "D3DApplication/Crash/MailSettings.h"

#include <curl/curl.h>

class CMailMessage {
public:
    struct Part {
        std::string Name;
        std::vector<std::string> Lines;
    };

    CMailMessage() = default;
    ~CMailMessage();
    CMailMessage(const CMailMessage&) = delete;
    CMailMessage& operator=(const CMailMessage&) = delete;

    void SetRecipient(const std::string& address);
    void SetSender(const std::string& displayName, const std::string& address);
    void SetSubject(const std::string& text);
    // Adds the file as a base64 part; a file that cannot be read is left out.
    void AttachFile(const std::string& path, const std::string& displayName);

    // Delivers the message to the server the settings name. TLS is required
    // (STARTTLS on smtp://, implicit on smtps://) and the server's certificate
    // is verified, a revoked one refused (an unreachable revocation list is
    // not a refusal). CURLE_OK only when the server accepted the message;
    // else why not: libcurl's code for the transfer, CURLE_ABORTED_BY_CALLBACK
    // for a revoked certificate, CURLE_UNSUPPORTED_PROTOCOL for a server that
    // is neither smtp:// nor smtps://, CURLE_SSL_CACERT_BADFILE without the
    // system's roots.
    CURLcode Send(const MailSettings& settings);

    // The message line by line, each with its CRLF (composes first).
    std::string NextLine();
    bool HasMoreLines();
    // libcurl's read function: hands over as much of the message as fits.
    static size_t ReadCallback(char* buffer, size_t size, size_t count, void* message);

    const std::vector<std::string>& GetLines() { return ComposeOnce(), Lines; }

private:
    void ComposeMime();
    const std::vector<std::string>& ComposeOnce();
    void AddLine(const std::string& text) { Lines.push_back(text + "\r\n"); }

    CURL* pCurl = nullptr;
    std::string strEnvelopeAddress;
    std::vector<std::string> Lines;
    std::list<Part> Parts;
    unsigned nNextLine = 0;
    bool bComposed = false;
    // Bytes of the current line already handed to libcurl (a line larger than
    // libcurl's buffer goes over in pieces).
    size_t nLineOffset = 0;
};
