// The secure transports end to end: the crash mail (SMTP through libcurl, over
// implicit TLS and over STARTTLS) and the statistics (HTTPS through WinINet)
// against a TLS peer on the loopback whose certificate is trusted, revoked by
// its authority, names another host, or comes from an authority nobody trusts.
// The peer (tls/tls-peer.py, started by tls/run-with-tls-peer) relays what gets
// through to this program's own plain server, and serves the authority's
// revocation list that both clients check during the handshake.
#include "D3DApplication/Crash/CrashReport.h"
#include "D3DApplication/Crash/MailMessage.h"
#include "D3DApplication/Statistics/HttpClient.h"

#include "HitCollector.h"
#include "LogCapture.h"
#include "LoopbackServer.h"
#include "RequiredDevices.h"
#include "ScratchFolder.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <wincrypt.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

namespace {

// The peer's ports by name (see tls/tls-peer.py).
std::map<std::string, unsigned short> ReadPeerPorts()
{
    std::map<std::string, unsigned short> ports;
    const char* text = std::getenv("VELMORA_TLS_PEER");
    std::istringstream words(text ? text : "");
    for (std::string word; words >> word;) {
        const size_t equals = word.find('=');
        if (equals != std::string::npos)
            ports[word.substr(0, equals)] = static_cast<unsigned short>(std::atoi(word.c_str() + equals + 1));
    }
    return ports;
}

std::vector<BYTE> ReadAuthority()
{
    std::vector<BYTE> der;
    const char* path = std::getenv("VELMORA_TLS_AUTHORITY");
    const std::string pem = path ? TestSupport::ReadWholeFile(std::string(path)) : std::string();
    if (pem.empty()) return der;
    DWORD size = 0;
    if (!CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr)) return der;
    der.resize(size);
    if (!CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr))
        der.clear();
    return der;
}

// The user's trusted roots of the test prefix, with the test authority added for the suite's run only.
class TrustedTestAuthority {
public:
    bool Add()
    {
        const std::vector<BYTE> der = ReadAuthority();
        if (der.empty()) return false;
        HCERTSTORE root = CertOpenStore(CERT_STORE_PROV_SYSTEM_A, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, "ROOT");
        if (!root) return false;
        const bool added = CertAddEncodedCertificateToStore(root, X509_ASN_ENCODING, der.data(),
                                   static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING, &m_pAdded)
                != FALSE;
        // Written through to the registry now: the added context keeps the store open, and other threads
        // (WinINet's, the chain engine's) read the roots from there.
        const bool committed = added && CertControlStore(root, 0, CERT_STORE_CTRL_COMMIT, nullptr) != FALSE;
        CertCloseStore(root, 0);
        return committed;
    }
    void Remove()
    {
        if (m_pAdded) CertDeleteCertificateFromStore(m_pAdded); // frees the context too
        m_pAdded = nullptr;
    }

private:
    PCCERT_CONTEXT m_pAdded = nullptr;
};

const char* const kPeerPortNames[] = {
        "trusted", "revoked", "nolist", "wrongname", "untrusted", "starttls", "starttlsrevoked", "crl", "backend"};

class TlsPeer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_Ports = ReadPeerPorts();
        s_bReady = true;
        for (const char* name : kPeerPortNames) s_bReady = s_bReady && s_Ports[name] != 0;
        s_bReady = s_bReady && s_Authority.Add();
    }
    static void TearDownTestSuite() { s_Authority.Remove(); }
    void SetUp() override
    {
        if (!s_bReady)
            SKIP_OR_FAIL_WITHOUT_DEVICE() << "no TLS peer (run through tests/CrashAndStatistics/tls/run-with-tls-peer)";
    }
    static unsigned short Port(const char* name) { return s_Ports[name]; }

    static std::map<std::string, unsigned short> s_Ports;
    static bool s_bReady;
    static TrustedTestAuthority s_Authority;
};

std::map<std::string, unsigned short> TlsPeer::s_Ports;
bool TlsPeer::s_bReady = false;
TrustedTestAuthority TlsPeer::s_Authority;

// An SMTP server that records the commands it gets and the message text after DATA.
struct SmtpRecord {
    std::mutex lock;
    std::vector<std::string> commands;
    std::string message;
};

LoopbackServer::Conversation SmtpConversation(SmtpRecord& record)
{
    return [&record](LoopbackConnection& c) {
        c.Send("220 test ESMTP\r\n");
        std::string line;
        while (c.ReadLine(line)) {
            {
                std::lock_guard<std::mutex> guard(record.lock);
                record.commands.push_back(line);
            }
            if (line.compare(0, 4, "EHLO") == 0) {
                c.Send("250-test\r\n250 SIZE 1000000\r\n");
            } else if (line.compare(0, 4, "DATA") == 0) {
                c.Send("354 go on\r\n");
                std::string text;
                while (c.ReadLine(line) && line != ".") text += line + "\r\n";
                std::lock_guard<std::mutex> guard(record.lock);
                record.message = text;
                c.Send("250 queued\r\n");
            } else if (line.compare(0, 4, "QUIT") == 0) {
                c.Send("221 bye\r\n");
                return;
            } else {
                c.Send("250 ok\r\n");
            }
        }
    };
}

// A crash's two files: the log and a small binary dump.
const char kLogText[] = "the log of the crashed run\r\nsecond line\r\n";
const std::string kDumpBytes("MDMP\x93\xa7\x00\x00\xff\x01\x02\x03", 12);

MailSettings PeerMailSettings(const std::string& server)
{
    MailSettings settings = MailSettings::Defaults();
    settings.Mailbox = "reports@example.test";
    settings.SenderDomain = "example.test";
    settings.Server = server;
    return settings;
}

// Sends the crash report of the two files to the server through the peer; the backend records what arrives.
CURLcode SendReportThrough(
        const std::string& server, SmtpRecord& record, unsigned short backend, std::string* sentText = nullptr)
{
    LoopbackServer smtp(SmtpConversation(record), 1, backend);
    const MailSettings settings = PeerMailSettings(server);
    TestSupport::ScratchFolder folder("tls-mail");
    folder.Write("player.log", kLogText);
    folder.Write("minidump.dmp", kDumpBytes);
    CMailMessage message;
    ComposeCrashReportMail(message, settings, {folder.File("player.log"), folder.File("minidump.dmp")});
    if (sentText) {
        sentText->clear();
        for (const std::string& line : message.GetLines()) *sentText += line;
    }
    return message.Send(settings);
}

bool Contains(const std::vector<std::string>& lines, const char* start)
{
    for (const std::string& line : lines)
        if (line.compare(0, std::strlen(start), start) == 0) return true;
    return false;
}

// The bytes of the attachment of that name in a received message, decoded from its base64 lines.
std::string Attachment(const std::string& message, const std::string& name)
{
    const std::string head = "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n";
    const size_t start = message.find(head);
    if (start == std::string::npos) return "(no attachment " + name + ")";
    const size_t from = start + head.size();
    const std::string text = message.substr(from, message.find("\r\n\r\n", from) - from);
    DWORD size = 0;
    if (!CryptStringToBinaryA(text.c_str(), 0, CRYPT_STRING_BASE64, nullptr, &size, nullptr, nullptr))
        return "(not base64)";
    std::string bytes(size, '\0');
    CryptStringToBinaryA(
            text.c_str(), 0, CRYPT_STRING_BASE64, reinterpret_cast<BYTE*>(&bytes[0]), &size, nullptr, nullptr);
    bytes.resize(size);
    return bytes;
}

// Posts one statistics hit over HTTPS to the peer's port; the hits the backend got.
std::vector<CHitCollector::Hit> PostHitThrough(unsigned short port, unsigned short backend, const std::string& payload)
{
    CHitCollector collector(1, backend);
    {
        CHttpClient client {std::string()};
        client.SetSecure(true);
        client.SetHost("localhost");
        client.SetPort(port);
        client.Post(payload);
        client.WaitForPendingRequests(20000);
    }
    return collector.Hits();
}

} // namespace

// The shipped default server speaks STARTTLS on a plain port; smtps:// speaks TLS from the first byte. A revocation
// list that cannot be reached does not stop the report (a revoked certificate does, below), but the log says the
// certificate went unchecked.
TEST_F(TlsPeer, TheCrashMailReachesATrustedPeerWhole)
{
    const struct {
        const char* name;
        std::string server;
        bool unchecked;
    } cases[] = {{"implicit TLS", "smtps://localhost:" + std::to_string(Port("trusted")), false},
            {"STARTTLS", "smtp://localhost:" + std::to_string(Port("starttls")), false},
            {"revocation list out of reach", "smtps://localhost:" + std::to_string(Port("nolist")), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SmtpRecord record;
        std::string sent;
        const TestSupport::LogCapture log;
        ASSERT_EQ(CURLE_OK, SendReportThrough(c.server, record, Port("backend"), &sent));
        EXPECT_TRUE(Contains(record.commands, "MAIL FROM:<reports@example.test>"));
        EXPECT_TRUE(Contains(record.commands, "RCPT TO:<reports@example.test>"));
        EXPECT_EQ(0u,
                record.message.find("To: <reports@example.test>\r\n"
                                    "From: Velmora Crash Reporter <Velmora_Crash_Reporter@example.test>\r\n"
                                    "Subject: Crash report data\r\n"))
                << record.message;
        EXPECT_EQ(kLogText, Attachment(record.message, "player.txt"));
        EXPECT_EQ(kDumpBytes, Attachment(record.message, "minidump.dmp"));
        EXPECT_EQ(sent, record.message) << "every byte of the message arrives";
        EXPECT_EQ(c.unchecked ? 1u : 0u, log.Count("was not checked for revocation")) << log.Messages();
    }
}

// Each refusal for its own reason: the certificate's verification, or its revocation (over implicit TLS and over
// STARTTLS, the shipped default), found by our own check before the envelope.
TEST_F(TlsPeer, TheCrashMailIsRefusedByAPeerItCannotTrust)
{
    const struct {
        const char* name;
        std::string server;
        CURLcode why;
    } cases[] = {{"untrusted authority", "smtps://localhost:" + std::to_string(Port("untrusted")),
                         CURLE_PEER_FAILED_VERIFICATION},
            {"other host's name", "smtps://localhost:" + std::to_string(Port("wrongname")),
                    CURLE_PEER_FAILED_VERIFICATION},
            {"revoked certificate", "smtps://localhost:" + std::to_string(Port("revoked")), CURLE_ABORTED_BY_CALLBACK},
            {"revoked certificate after STARTTLS", "smtp://localhost:" + std::to_string(Port("starttlsrevoked")),
                    CURLE_ABORTED_BY_CALLBACK}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SmtpRecord record;
        const TestSupport::LogCapture log;
        const CURLcode result = SendReportThrough(c.server, record, Port("backend"));
        EXPECT_EQ(c.why, result) << curl_easy_strerror(result);
        EXPECT_EQ(c.why == CURLE_ABORTED_BY_CALLBACK,
                log.Contains("Error: the mail server's certificate was revoked by its authority"))
                << log.Messages();
        EXPECT_FALSE(Contains(record.commands, "MAIL")) << "the envelope went out";
        EXPECT_FALSE(Contains(record.commands, "DATA")) << "the report went out";
        EXPECT_TRUE(record.message.empty());
    }
}

TEST_F(TlsPeer, AStatisticsHitReachesATrustedPeerByteForByte)
{
    const std::string payload = "v=1&tid=UA-1-2&ds=app&cid=CID-TLS&t=event&ec=general&ea=tls&cd9=x%3Dy%26z%20%23%C3%A9";
    const std::vector<CHitCollector::Hit> hits = PostHitThrough(Port("trusted"), Port("backend"), payload);
    ASSERT_EQ(1u, hits.size());
    EXPECT_EQ(0u, hits[0].head.find("POST /collect HTTP/1.1\n")) << hits[0].head;
    EXPECT_NE(std::string::npos, hits[0].head.find("\nContent-Type: text/plain; charset=UTF-8")) << hits[0].head;
    EXPECT_NE(std::string::npos, hits[0].head.find("\nReferer: Application")) << hits[0].head;
    EXPECT_NE(std::string::npos, hits[0].head.find("\nHost: localhost:" + std::to_string(Port("trusted"))))
            << hits[0].head;
    EXPECT_EQ(payload, hits[0].body);
}

// A host behind TLS that redirects the hit to plain http gets it, and the plain server it names gets nothing: no
// redirect is followed, so no hit ever leaves in the clear.
TEST_F(TlsPeer, AStatisticsHitIsNeverRedirectedToPlainHttp)
{
    CHitCollector plain(1);
    int asked = 0;
    {
        LoopbackServer redirecting(
                [&](LoopbackConnection& connection) {
                    ++asked;
                    AnswerWithRedirect(connection, "302 Found",
                            "http://localhost:" + std::to_string(plain.Port()) + "/collect");
                },
                1, Port("backend"));
        CHttpClient client {std::string()};
        client.SetSecure(true);
        client.SetHost("localhost");
        client.SetPort(Port("trusted"));
        client.Post("v=1&t=event&ea=redirect");
        EXPECT_TRUE(client.WaitForPendingRequests(20000));
    }
    EXPECT_EQ(1, asked) << "the hit did not reach the host behind TLS";
    EXPECT_TRUE(plain.Hits().empty()) << "the hit went on in the clear";
}

// A revoked certificate is not among them: Wine's WinINet never asks for revocation (Windows' does, by its Internet
// settings' "CertificateRevocation").
TEST_F(TlsPeer, AStatisticsHitNeverReachesAPeerItCannotTrust)
{
    for (const char* port : {"untrusted", "wrongname"}) {
        SCOPED_TRACE(port);
        EXPECT_TRUE(PostHitThrough(Port(port), Port("backend"), "v=1&t=event&ea=tls").empty()) << "the hit went out";
    }
}
