// The secure transports end to end: the crash mail (SMTP over TLS through
// libcurl) and the statistics (HTTPS through WinINet) against a TLS peer on the
// loopback whose certificate is trusted, names another host, or comes from an
// authority nobody trusts. The peer (tls/tls-peer.py, started by
// tls/run-with-tls-peer) relays what gets through to this program's own plain
// server; without it (a run by hand) these tests are skipped.
#include "D3DApplication/Crash/CrashReport.h"
#include "D3DApplication/Crash/MailMessage.h"
#include "D3DApplication/Statistics/HttpClient.h"

#include "LoopbackServer.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <wincrypt.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

struct PeerPorts {
    unsigned short trusted = 0, wrongName = 0, untrusted = 0, backend = 0;
};

bool ReadPeerPorts(PeerPorts& ports)
{
    const char* text = std::getenv("VELMORA_TLS_PEER");
    if (!text) return false;
    unsigned trusted = 0, wrongName = 0, untrusted = 0, backend = 0;
    if (std::sscanf(text, "trusted=%u wrongname=%u untrusted=%u backend=%u", &trusted, &wrongName, &untrusted,
                &backend)
            != 4)
        return false;
    ports = {static_cast<unsigned short>(trusted), static_cast<unsigned short>(wrongName),
            static_cast<unsigned short>(untrusted), static_cast<unsigned short>(backend)};
    return true;
}

std::vector<BYTE> ReadAuthority()
{
    std::vector<BYTE> der;
    const char* path = std::getenv("VELMORA_TLS_AUTHORITY");
    std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file) return der;
    std::string pem;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof(chunk), file)) > 0;) pem.append(chunk, n);
    std::fclose(file);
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
        CertCloseStore(root, 0);
        return added;
    }
    void Remove()
    {
        if (m_pAdded) CertDeleteCertificateFromStore(m_pAdded); // frees the context too
        m_pAdded = nullptr;
    }

private:
    PCCERT_CONTEXT m_pAdded = nullptr;
};

class TlsPeer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_bReady = ReadPeerPorts(s_Ports) && s_Authority.Add();
    }
    static void TearDownTestSuite() { s_Authority.Remove(); }
    void SetUp() override
    {
        if (!s_bReady) GTEST_SKIP() << "no TLS peer (run through tests/CrashAndStatistics/tls/run-with-tls-peer)";
    }

    static PeerPorts s_Ports;
    static bool s_bReady;
    static TrustedTestAuthority s_Authority;
};

PeerPorts TlsPeer::s_Ports;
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

bool SendReportThrough(unsigned short port, SmtpRecord& record, unsigned short backend)
{
    LoopbackServer server(SmtpConversation(record), 1, backend);
    MailSettings settings = MailSettings::Defaults();
    settings.Mailbox = "reports@example.test";
    settings.SenderDomain = "example.test";
    settings.Server = "smtps://localhost:" + std::to_string(port);
    TestSupport::ScratchFolder folder("tls-mail");
    folder.Write("player.log", "the log of the crashed run");
    CMailMessage message;
    ComposeCrashReportMail(message, settings, {folder.File("player.log")});
    return message.Send(settings);
}

bool Contains(const std::vector<std::string>& lines, const char* start)
{
    for (const std::string& line : lines)
        if (line.compare(0, std::strlen(start), start) == 0) return true;
    return false;
}

// Posts one statistics hit over HTTPS to the port; returns the request heads the plain server got.
std::vector<std::string> PostHitThrough(unsigned short port, unsigned short backend)
{
    std::mutex lock;
    std::vector<std::string> heads;
    {
        LoopbackServer server(
                [&](LoopbackConnection& c) {
                    std::string line, head;
                    if (!c.ReadLine(line)) return;
                    head = line;
                    size_t length = 0;
                    while (c.ReadLine(line) && !line.empty()) {
                        if (_strnicmp(line.c_str(), "Content-Length:", 15) == 0) length = std::stoul(line.substr(15));
                    }
                    std::string body;
                    c.ReadBytes(length, body);
                    {
                        std::lock_guard<std::mutex> guard(lock);
                        heads.push_back(head + "\n" + body);
                    }
                    c.Send("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                },
                1, backend);
        CHttpClient client{std::string()};
        client.SetSecure(true);
        client.SetHost("localhost");
        client.SetPort(port);
        client.Post("v=1&t=event&ea=tls");
        client.WaitForPendingRequests(20000);
    }
    return heads;
}

} // namespace

TEST_F(TlsPeer, TheMailGoesToATrustedPeer)
{
    SmtpRecord record;
    EXPECT_TRUE(SendReportThrough(s_Ports.trusted, record, s_Ports.backend));
    EXPECT_TRUE(Contains(record.commands, "MAIL FROM:<reports@example.test>"));
    EXPECT_NE(std::string::npos, record.message.find("Subject: Crash report data\r\n"));
}

TEST_F(TlsPeer, TheMailIsRefusedByAnUntrustedOrMisnamedPeer)
{
    const struct {
        const char* name;
        unsigned short port;
    } cases[] = {{"untrusted authority", s_Ports.untrusted}, {"other host's name", s_Ports.wrongName}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SmtpRecord record;
        EXPECT_FALSE(SendReportThrough(c.port, record, s_Ports.backend));
        EXPECT_FALSE(Contains(record.commands, "MAIL")) << "the envelope went out";
        EXPECT_FALSE(Contains(record.commands, "DATA")) << "the report went out";
        EXPECT_TRUE(record.message.empty());
    }
}

TEST_F(TlsPeer, AStatisticsHitReachesATrustedPeerOnly)
{
    const std::vector<std::string> trusted = PostHitThrough(s_Ports.trusted, s_Ports.backend);
    ASSERT_EQ(1u, trusted.size());
    EXPECT_EQ(0u, trusted[0].find("POST /collect HTTP/1.1"));
    EXPECT_NE(std::string::npos, trusted[0].find("v=1&t=event&ea=tls"));

    for (unsigned short port : {s_Ports.untrusted, s_Ports.wrongName}) {
        SCOPED_TRACE(port == s_Ports.untrusted ? "untrusted authority" : "other host's name");
        EXPECT_TRUE(PostHitThrough(port, s_Ports.backend).empty()) << "the hit went out";
    }
}
