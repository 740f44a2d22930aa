#include "D3DApplication/Crash/MailMessage.h"

#include "D3DApplication/Crash/Base64.h"
#include "D3DApplication/Crash/PeerRevocation.h"
#include "D3DApplication/Crash/SystemRootCertificates.h"
#include "Utils/Log.h"
#include "Utils/WideText.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The boundary between the parts: fixed, and never found in base64 text.
const char kBoundary[] = "==5f0c2a9e81d34b7c96e04a1d2b8f73c5==";

const size_t kBase64LineLength = 72;

std::string FileNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    // The path is UTF-8 (a profile may have no ANSI form): opened by its wide name.
    std::FILE* file = _wfopen(WideFromUtf8(path).c_str(), L"rb");
    if (!file) return false;
    char chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof(chunk), file)) > 0;) bytes.append(chunk, n);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}

// Runs once the TLS connection stands, before the envelope goes out: a revoked server gets nothing.
int RefuseRevokedServer(void* curl, char*, char*, int, int)
{
    if (!PeerCertificateRevoked(static_cast<CURL*>(curl))) return CURL_PREREQFUNC_OK;
    LogPrintf(&MainLog, "Error: the mail server's certificate was revoked by its authority\n");
    return CURL_PREREQFUNC_ABORT;
}

} // namespace

CMailMessage::~CMailMessage()
{
    if (pCurl) curl_easy_cleanup(pCurl);
}

void CMailMessage::SetRecipient(const std::string& address)
{
    AddLine("To: <" + address + ">");
    strEnvelopeAddress = address;
}

void CMailMessage::SetSender(const std::string& displayName, const std::string& address)
{
    AddLine("From: " + displayName + " <" + address + ">");
}

void CMailMessage::SetSubject(const std::string& text)
{
    AddLine("Subject: " + text);
}

void CMailMessage::AttachFile(const std::string& path, const std::string& displayName)
{
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return;
    const std::string encoded = Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    Part part;
    part.Name = displayName.empty() ? FileNameOf(path) : displayName;
    for (size_t at = 0; at < encoded.size(); at += kBase64LineLength)
        part.Lines.push_back(encoded.substr(at, kBase64LineLength) + "\r\n");
    Parts.push_back(std::move(part));
}

void CMailMessage::ComposeMime()
{
    const bool multipart = Parts.size() >= 2;
    if (multipart) {
        AddLine(std::string("Content-Type: multipart/mixed; boundary=\"") + kBoundary + "\"");
        AddLine("");
    }
    for (const Part& part : Parts) {
        if (multipart) AddLine(std::string("--") + kBoundary);
        AddLine("Content-Type: application/x-msdownload; name=\"" + part.Name + "\"");
        AddLine("Content-Transfer-Encoding: base64");
        AddLine("Content-Disposition: attachment; filename=\"" + part.Name + "\"");
        AddLine("");
        Lines.insert(Lines.end(), part.Lines.begin(), part.Lines.end());
        Lines.push_back("\r\n\r\n");
    }
    if (multipart) AddLine(std::string("--") + kBoundary + "--");
    bComposed = true;
}

const std::vector<std::string>& CMailMessage::ComposeOnce()
{
    if (!bComposed) ComposeMime();
    return Lines;
}

std::string CMailMessage::NextLine()
{
    ComposeOnce();
    if (nNextLine >= Lines.size()) return std::string();
    nLineOffset = 0;
    return Lines[nNextLine++];
}

bool CMailMessage::HasMoreLines()
{
    ComposeOnce();
    return nNextLine < Lines.size();
}

size_t CMailMessage::ReadCallback(char* buffer, size_t size, size_t count, void* data)
{
    CMailMessage* message = static_cast<CMailMessage*>(data);
    if (size == 0 || count == 0) return 0;
    message->ComposeOnce();
    if (message->nNextLine >= message->Lines.size()) return 0;
    const size_t room = size * count;
    const std::string& line = message->Lines[message->nNextLine];
    const size_t n = std::min(room, line.size() - message->nLineOffset);
    std::memcpy(buffer, line.data() + message->nLineOffset, n);
    message->nLineOffset += n;
    if (message->nLineOffset == line.size()) {
        ++message->nNextLine;
        message->nLineOffset = 0;
    }
    return n;
}

CURLcode CMailMessage::Send(const MailSettings& settings)
{
    const bool implicitTls = settings.Server.compare(0, 8, "smtps://") == 0;
    if (!implicitTls && settings.Server.compare(0, 7, "smtp://") != 0) return CURLE_UNSUPPORTED_PROTOCOL;
    // The peer is checked against the system's roots by libcurl itself: Windows' TLS layer checks a server
    // on its own, but not every implementation of it does (Wine's does not), and the log and the dump must
    // never reach an unchecked peer. No roots, no mail.
    const std::string roots = SystemRootCertificatesPem();
    if (roots.empty()) return CURLE_SSL_CACERT_BADFILE;
    if (!pCurl) pCurl = curl_easy_init();
    if (!pCurl) return CURLE_FAILED_INIT;
    curl_slist* recipients = curl_slist_append(nullptr, strEnvelopeAddress.c_str());
    curl_easy_setopt(pCurl, CURLOPT_URL, settings.Server.c_str());
    curl_easy_setopt(pCurl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Never send the log and the dump in the clear, and only to the real server.
    curl_easy_setopt(pCurl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(pCurl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(pCurl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_blob trusted = {const_cast<char*>(roots.data()), roots.size(), CURL_BLOB_COPY};
    curl_easy_setopt(pCurl, CURLOPT_CAINFO_BLOB, &trusted);
    // A revoked certificate stops the mail; a revocation list that cannot be reached (a firewall, an
    // authority's outage) does not: a crash report is sent once, and losing it protects nobody. Revocation
    // is checked once, by our own check before the envelope: libcurl reads it from each simple chain, where
    // Wine leaves it out, and Wine 8 keeps every result of a first check as "not revoked" for the next.
    curl_easy_setopt(pCurl, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NO_REVOKE));
    curl_easy_setopt(pCurl, CURLOPT_PREREQFUNCTION, &RefuseRevokedServer);
    curl_easy_setopt(pCurl, CURLOPT_PREREQDATA, pCurl);
    curl_easy_setopt(pCurl, CURLOPT_MAIL_FROM, strEnvelopeAddress.c_str());
    curl_easy_setopt(pCurl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(pCurl, CURLOPT_READFUNCTION, &CMailMessage::ReadCallback);
    curl_easy_setopt(pCurl, CURLOPT_READDATA, this);
    curl_easy_setopt(pCurl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(pCurl, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(pCurl, CURLOPT_TIMEOUT, 300L);
    const CURLcode result = curl_easy_perform(pCurl);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(pCurl);
    pCurl = nullptr;
    return result;
}
