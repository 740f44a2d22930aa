// The crash-report mail: base64, the exact MIME text, the read callback, and
// delivery that never falls back to plain text.
#include "D3DApplication/Crash/Base64.h"
#include "D3DApplication/Crash/CrashReport.h"
#include "D3DApplication/Crash/MailMessage.h"

#include "LoopbackServer.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

std::string Join(const std::vector<std::string>& lines)
{
    // Adds no separator, so the CRLFs in the expected texts have to come from the message's lines
    // themselves.
    std::string text;
    for (const std::string& line : lines) text += line;
    return text;
}

MailSettings TestMailSettings()
{
    // Only the fields the expected texts depend on are fixed here. The server keeps its default
    // until a test that sends sets its own.
    MailSettings settings = MailSettings::Defaults();
    settings.Mailbox = "reports@example.test";
    settings.SenderName = "Velmora Crash Reporter";
    settings.SenderDomain = "example.test";
    return settings;
}

} // namespace

TEST(Base64, EncodesTheStandardVectors)
{
    // The inputs run through all three remainders of a division by 3: "f" leaves one byte and
    // needs "==", "fo" leaves two and needs "=", "foo" needs no padding.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
            {"foobar", "Zm9vYmFy"}, {"\xff\xfe\x00", "//4A"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        // The last input ends in a zero byte, which the plain string constructor would take for
        // the end, so its length of 3 is given. FF FE 00 splits into the six-bit values 63, 63, 56
        // and 0, which are "//4A".
        const std::string in = c.in[0] == '\xff' ? std::string("\xff\xfe\x00", 3) : std::string(c.in);
        EXPECT_EQ(c.out, Base64Encode(reinterpret_cast<const unsigned char*>(in.data()), in.size()));
    }
}

TEST(CrashReportMail, TwoFilesMakeAMultipartMailWithTheLogAsText)
{
    TestSupport::ScratchFolder folder("mail");
    folder.Write("Velmora 3D Screensaver.log", std::string(100, 'a'));
    folder.Write("minidump.dmp", "MDMP");
    CMailMessage message;
    ComposeCrashReportMail(
            message, TestMailSettings(), {folder.File("Velmora 3D Screensaver.log"), folder.File("minidump.dmp")});
    const std::string boundary = "==5f0c2a9e81d34b7c96e04a1d2b8f73c5==";
    // The temporary string lives until the end of this full expression, so its data stays valid
    // while it is encoded.
    std::string log = Base64Encode(reinterpret_cast<const unsigned char*>(std::string(100, 'a').data()), 100);
    // 100 bytes make 34 groups of three, the last one padded, and 34 * 4 = 136 characters. The
    // split below relies on this length: one line of 72 characters and one of 64.
    ASSERT_EQ(136u, log.size());
    // Spells out the whole mail byte for byte. The spaces of the sender's name become underscores
    // in the address, the .log file is attached under a .txt name, and the closing boundary has
    // two more dashes at its end. "MDMP" has 4 bytes, hence the 8 characters "TURNUA==".
    const std::string expected = "To: <reports@example.test>\r\n"
                                 "From: Velmora Crash Reporter <Velmora_Crash_Reporter@example.test>\r\n"
                                 "Subject: Crash report data\r\n"
                                 "Content-Type: multipart/mixed; boundary=\""
            + boundary + "\"\r\n\r\n--" + boundary + "\r\n"
            + "Content-Type: application/x-msdownload; name=\"Velmora 3D Screensaver.txt\"\r\n"
              "Content-Transfer-Encoding: base64\r\n"
              "Content-Disposition: attachment; filename=\"Velmora 3D Screensaver.txt\"\r\n\r\n"
            + log.substr(0, 72) + "\r\n" + log.substr(72) + "\r\n\r\n\r\n--" + boundary + "\r\n"
            + "Content-Type: application/x-msdownload; name=\"minidump.dmp\"\r\n"
              "Content-Transfer-Encoding: base64\r\n"
              "Content-Disposition: attachment; filename=\"minidump.dmp\"\r\n\r\n"
              "TURNUA==\r\n\r\n\r\n--"
            + boundary + "--\r\n";
    // Comparing the complete text also pins the order of the headers and the blank lines between
    // head, body and boundary.
    EXPECT_EQ(expected, Join(message.GetLines()));
}

TEST(CrashReportMail, AMissingFileLeavesOnePartWithoutMultipartHeader)
{
    TestSupport::ScratchFolder folder("mail");
    folder.Write("player.log", "log");
    CMailMessage message;
    // The second file was never written. It has to drop out silently, and the one attachment left
    // then needs no multipart wrapping.
    ComposeCrashReportMail(message, TestMailSettings(), {folder.File("player.log"), folder.File("missing.dmp")});
    const std::string text = Join(message.GetLines());
    EXPECT_EQ(std::string::npos, text.find("multipart"));
    // The attachment's own Content-Type must follow the subject directly, as part of the mail's
    // head.
    EXPECT_NE(std::string::npos,
            text.find("Subject: Crash report data\r\nContent-Type: application/x-msdownload; "
                      "name=\"player.txt\"\r\n"));
    EXPECT_EQ(std::string::npos, text.find("missing"));
}

TEST(CrashReportMail, TheReadCallbackHandsOverLinesLargerThanItsBuffer)
{
    TestSupport::ScratchFolder folder("mail");
    folder.Write("a.dmp", std::string(300, 'x'));
    // Two equal messages are composed because reading through the callback moves on within a
    // message; the expected text comes from the one that is not read that way.
    CMailMessage whole, pieces;
    ComposeCrashReportMail(whole, TestMailSettings(), {folder.File("a.dmp")});
    ComposeCrashReportMail(pieces, TestMailSettings(), {folder.File("a.dmp")});
    std::string read;
    // Five bytes are far less than an encoded line of 72 characters, so the callback has to
    // remember its place within a line between calls.
    char buffer[5];
    // A return of 0 means the end of the data, as libcurl expects of a read callback, and ends the
    // loop.
    for (size_t n; (n = CMailMessage::ReadCallback(buffer, 1, sizeof(buffer), &pieces)) > 0;) read.append(buffer, n);
    EXPECT_EQ(Join(whole.GetLines()), read);
    // An element size of 0 leaves no room for even one byte, so the callback must report 0.
    EXPECT_EQ(0u, CMailMessage::ReadCallback(buffer, 0, 5, &pieces));
}

// A server that offers no TLS: the report must not go out in the clear.
TEST(CrashReportMail, IsNeverSentWithoutTls)
{
    std::atomic<bool> sawMail {false};
    // Filled by the server's thread without a lock, so the test may look at it only after
    // server.Join().
    std::vector<std::string> commands;
    LoopbackServer server([&](LoopbackConnection& c) {
        c.Send("220 test ESMTP\r\n");
        std::string line;
        while (c.ReadLine(line)) {
            commands.push_back(line);
            // The reply names SIZE but not STARTTLS, so the client learns that it cannot encrypt.
            // A STARTTLS sent all the same would get the 502 below.
            if (line.compare(0, 4, "EHLO") == 0)
                c.Send("250-test\r\n250 SIZE 100000\r\n");
            else if (line.compare(0, 4, "QUIT") == 0) {
                c.Send("221 bye\r\n");
                break;
            } else if (line.compare(0, 4, "MAIL") == 0 || line.compare(0, 4, "DATA") == 0) {
                // MAIL and DATA are answered with success, so that a client willing to go on in
                // the clear is not stopped by the server but recorded.
                sawMail = true;
                c.Send("250 ok\r\n");
            } else
                c.Send("502 no\r\n");
        }
    });
    MailSettings settings = TestMailSettings();
    // The server runs already, because the port the system picked is known only after its
    // constructor.
    settings.Server = "smtp://127.0.0.1:" + std::to_string(server.Port());
    TestSupport::ScratchFolder folder("mail");
    folder.Write("player.log", "secret log");
    CMailMessage message;
    ComposeCrashReportMail(message, settings, {folder.File("player.log")});
    const CURLcode result = message.Send(settings);
    // This code tells the refusal for lack of TLS from a failed connection or a rejected command.
    EXPECT_EQ(CURLE_USE_SSL_FAILED, result) << curl_easy_strerror(result);
    server.Join();
    EXPECT_FALSE(sawMail);
    ASSERT_FALSE(commands.empty());
    // An EHLO as first command proves that the client did talk to the server, so the missing mail
    // is not due to a connection that never came about.
    EXPECT_EQ(0u, commands[0].find("EHLO"));
}

TEST(CrashReportMail, RefusesServersOfOtherSchemes)
{
    MailSettings settings = TestMailSettings();
    // Covers two foreign schemes, an address with no scheme and an empty setting; each must give
    // the same error.
    for (const char* server : {"http://127.0.0.1:1/", "file:///c:/x", "127.0.0.1:25", ""}) {
        SCOPED_TRACE(server);
        settings.Server = server;
        CMailMessage message;
        // A recipient is set so that the refusal cannot come from the lack of one.
        message.SetRecipient(settings.Mailbox);
        EXPECT_EQ(CURLE_UNSUPPORTED_PROTOCOL, message.Send(settings));
    }
}
