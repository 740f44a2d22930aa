// Usage statistics: the hits' exact payloads, their percent-encoding, the
// client's identity in the registry, and delivery to a server.
#include "D3DApplication/Statistics/GoogleAnalytics.h"
#include "Utils/SystemUtils.h"

#include "LoopbackServer.h"

#include <gtest/gtest.h>

#include <mutex>
#include <regex>
#include <vector>

namespace {

const char kMakerKey[] = "Software\\Quorlin";

AnalyticsSettings TestAnalyticsSettings()
{
    AnalyticsSettings settings;
    settings.Host = "127.0.0.1";
    settings.PropertyId = "UA-1-2";
    return settings;
}

// A client whose transport would go to a closed local port: nothing leaves.
std::unique_ptr<CHttpClient> DeadTransport()
{
    std::unique_ptr<CHttpClient> transport(new CHttpClient(std::string()));
    transport->SetHost("127.0.0.1");
    transport->SetPort(9);
    return transport;
}

// Saves a maker-wide value and puts it back afterwards.
class SavedValue {
public:
    explicit SavedValue(const char* name) : m_name(name)
    {
        m_had = SUCCEEDED(ReadRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, name, m_text, true));
    }
    ~SavedValue()
    {
        DeleteRegistryValue(HKEY_LOCAL_MACHINE, kMakerKey, m_name, true);
        if (m_had) WriteRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, m_name, m_text, true);
    }

private:
    const char* m_name;
    bool m_had = false;
    std::string m_text;
};

} // namespace

TEST(Statistics, TheFirstHitCarriesTheSessionStartAndDimensionsOnce)
{
    GoogleAnalytics analytics("CID-1", TestAnalyticsSettings(), DeadTransport());
    analytics.SetAppName("Velmora_3D_Screensaver");
    analytics.SetAppVersion("7");
    analytics.SetScreenResolution("1280x1024");
    analytics.SetUserLanguage("en");
    analytics.SetCustomDimension(1, "6.1");
    analytics.SetCustomDimension(3, "False");
    analytics.SetCustomDimension(4, "1");
    analytics.SetSessionControl(true);
    EXPECT_EQ("v=1&tid=UA-1-2&ds=app&cid=CID-1&t=screenview&cd=Screensaver%2FVelmora_3D_Screensaver"
              "&sr=1280x1024&ul=en&av=7&an=Velmora_3D_Screensaver&cd1=6.1&cd3=False&cd4=1&sc=start",
            analytics.ScreenviewPayload("Screensaver/Velmora_3D_Screensaver"));
    EXPECT_EQ("v=1&tid=UA-1-2&ds=app&cid=CID-1&t=event&ec=general&ea=supportSession&sr=1280x1024&ul=en&av=7"
              "&an=Velmora_3D_Screensaver",
            analytics.EventPayload("supportSession"));
}

TEST(Statistics, ValuesArePercentEncodedAndEmptyFieldsLeftOut)
{
    GoogleAnalytics analytics("A&B", TestAnalyticsSettings(), DeadTransport());
    EXPECT_EQ("v=1&tid=UA-1-2&ds=app&cid=A%26B&t=timing&utc=general&utv=load%20time&utt=250&an=undefined",
            analytics.TimingPayload("load time", 250));
    analytics.SetAppName("");
    analytics.SetCustomMetric(2, -5);
    analytics.SetCustomDimension(9, "x=y&z #\xC3\xA9");
    EXPECT_EQ("v=1&tid=UA-1-2&ds=app&cid=A%26B&t=event&ec=general&ea=a%2Bb&cm2=-5&cd9=x%3Dy%26z%20%23%C3%A9",
            analytics.EventPayload("a+b"));
}

TEST(Statistics, HitsArePostedToCollectAndTheLastOneLeavesBeforeTheClientGoes)
{
    std::mutex lock;
    std::vector<std::string> bodies, heads;
    LoopbackServer server(
            [&](LoopbackConnection& c) {
                {
                    std::string line, head;
                    size_t length = 0;
                    if (!c.ReadLine(line)) return;
                    head = line;
                    while (c.ReadLine(line) && !line.empty()) {
                        if (_strnicmp(line.c_str(), "Content-Length:", 15) == 0) length = std::stoul(line.substr(15));
                        head += "\n" + line;
                    }
                    std::string body;
                    if (!c.ReadBytes(length, body)) return;
                    {
                        std::lock_guard<std::mutex> guard(lock);
                        heads.push_back(head);
                        bodies.push_back(body);
                    }
                    c.Send("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                }
            },
            2);
    {
        std::unique_ptr<CHttpClient> transport(new CHttpClient(std::string()));
        transport->SetHost("127.0.0.1");
        transport->SetPort(server.Port());
        GoogleAnalytics analytics("CID-2", TestAnalyticsSettings(), std::move(transport));
        analytics.SetSessionControl(true);
        analytics.SendScreenview("Screensaver/X");
        ASSERT_TRUE(analytics.Transport().WaitForPendingRequests(10000));
    } // the destructor sends the end of the session and waits for it
    std::lock_guard<std::mutex> guard(lock);
    ASSERT_EQ(2u, bodies.size());
    EXPECT_EQ(0u, heads[0].find("POST /collect HTTP/1.1"));
    EXPECT_NE(std::string::npos, heads[0].find("Content-Type: text/plain; charset=UTF-8"));
    EXPECT_NE(std::string::npos, heads[0].find("Referer: Application"));
    EXPECT_EQ("v=1&tid=UA-1-2&ds=app&cid=CID-2&t=screenview&cd=Screensaver%2FX&an=undefined&sc=start", bodies[0]);
    EXPECT_EQ("v=1&tid=UA-1-2&ds=app&cid=CID-2&t=event&ec=general&ea=end&an=undefined&sc=end", bodies[1]);
}

TEST(Statistics, AClientIdIsMadeOnceAndKept)
{
    SavedValue saved("ClientGuid");
    DeleteRegistryValue(HKEY_LOCAL_MACHINE, kMakerKey, "ClientGuid", true);
    const std::string first = GetClientGuid();
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")))
            << first;
    EXPECT_EQ(first, GetClientGuid());
    EXPECT_NE(first, NewGuidString());
}

TEST(Statistics, OnlyATextValueSwitchesThemOff)
{
    SavedValue saved("DisableAnalytics");
    DeleteRegistryValue(HKEY_LOCAL_MACHINE, kMakerKey, "DisableAnalytics", true);
    EXPECT_FALSE(IsAnalyticsDisabled());
    WriteRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, "DisableAnalytics", "0", true);
    EXPECT_TRUE(IsAnalyticsDisabled());
    DeleteRegistryValue(HKEY_LOCAL_MACHINE, kMakerKey, "DisableAnalytics", true);
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS,
            RegCreateKeyExA(HKEY_LOCAL_MACHINE, kMakerKey, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr,
                    &key, nullptr));
    const DWORD one = 1;
    RegSetValueExA(key, "DisableAnalytics", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof(one));
    RegCloseKey(key);
    EXPECT_FALSE(IsAnalyticsDisabled());
}

TEST(Statistics, TheOsVersionComesFromTheRegistry)
{
    EXPECT_TRUE(std::regex_match(GetOsVersion(), std::regex("\\d+\\.\\d+"))) << GetOsVersion();
}
