// Usage statistics: the hits' exact payloads, their percent-encoding, the
// client's identity in the registry, and delivery to a server.
#include "D3DApplication/Statistics/GoogleAnalytics.h"
#include "Utils/ProductIdentity.h"
#include "Utils/SystemUtils.h"

#include "HitCollector.h"
#include "SavedRegistryValue.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

AnalyticsSettings TestAnalyticsSettings()
{
    // Only the host and the property are set; the property is the "tid=UA-1-2" in the payloads
    // below.
    AnalyticsSettings settings;
    settings.Host = "127.0.0.1";
    settings.PropertyId = "UA-1-2";
    return settings;
}

// A client whose transport would go to a closed local port: nothing leaves.
std::unique_ptr<CHttpClient> DeadTransport()
{
    // Tests that only build payloads need this too, because an analytics object can still send the
    // end of its session when it is destroyed.
    std::unique_ptr<CHttpClient> transport(new CHttpClient(std::string()));
    transport->SetHost("127.0.0.1");
    transport->SetPort(9);
    return transport;
}

} // namespace

TEST(Statistics, TheFirstHitCarriesTheSessionStartAndDimensionsOnce)
{
    GoogleAnalytics analytics("CID-1", TestAnalyticsSettings(), DeadTransport());
    analytics.SetAppName("Velmora_3D_Screensaver");
    analytics.SetAppVersion("7");
    analytics.SetScreenResolution("1280x1024");
    analytics.SetUserLanguage("en");
    // The number becomes part of the field's name, as in "cd1=6.1". Number 2 is never set, so the
    // payload goes from cd1 to cd3.
    analytics.SetCustomDimension(1, "6.1");
    analytics.SetCustomDimension(3, "False");
    analytics.SetCustomDimension(4, "1");
    analytics.SetSessionControl(true);
    // Building a payload changes the object: the dimensions and "sc=start" go into the first one
    // and are then used up. The order of the two checks therefore matters.
    EXPECT_EQ("v=1&tid=UA-1-2&ds=app&cid=CID-1&t=screenview&cd=Screensaver%2FVelmora_3D_Screensaver"
              "&sr=1280x1024&ul=en&av=7&an=Velmora_3D_Screensaver&cd1=6.1&cd3=False&cd4=1&sc=start",
            analytics.ScreenviewPayload("Screensaver/Velmora_3D_Screensaver"));
    // Resolution, language, version and name are repeated with each of the two hits, while cd1,
    // cd3, cd4 and sc are gone.
    EXPECT_EQ("v=1&tid=UA-1-2&ds=app&cid=CID-1&t=event&ec=general&ea=supportSession&sr=1280x1024&ul=en&av=7"
              "&an=Velmora_3D_Screensaver",
            analytics.EventPayload("supportSession"));
}

TEST(Statistics, ValuesArePercentEncodedAndEmptyFieldsLeftOut)
{
    GoogleAnalytics analytics("A&B", TestAnalyticsSettings(), DeadTransport());
    // No name has been set yet, so it goes out as "undefined"; after the empty name set below, the
    // field is missing altogether.
    EXPECT_EQ("v=1&tid=UA-1-2&ds=app&cid=A%26B&t=timing&utc=general&utv=load%20time&utt=250&an=undefined",
            analytics.TimingPayload("load time", 250));
    analytics.SetAppName("");
    analytics.SetCustomMetric(2, -5);
    // Holds characters that would break up the payload if sent as they are. The two UTF-8 bytes at
    // the end are encoded one by one as %C3%A9, and a space becomes %20, not a plus sign.
    analytics.SetCustomDimension(9, "x=y&z #\xC3\xA9");
    EXPECT_EQ("v=1&tid=UA-1-2&ds=app&cid=A%26B&t=event&ec=general&ea=a%2Bb&cm2=-5&cd9=x%3Dy%26z%20%23%C3%A9",
            analytics.EventPayload("a+b"));
}

TEST(Statistics, HitsArePostedToCollectAndTheLastOneLeavesBeforeTheClientGoes)
{
    CHitCollector server(2);
    {
        GoogleAnalytics analytics("CID-2", TestAnalyticsSettings(), server.Transport());
        analytics.SetSessionControl(true);
        analytics.SendScreenview("Screensaver/X");
        // Waiting here keeps the order fixed: the screen view has arrived before the destructor
        // sends the closing hit, so hits[0] and hits[1] cannot change places.
        ASSERT_TRUE(analytics.Transport().WaitForPendingRequests(10000));
    } // the destructor sends the end of the session and waits for it
    const std::vector<CHitCollector::Hit> hits = server.WaitFor(2);
    ASSERT_EQ(2u, hits.size());
    // A position of 0 means that the head starts with this request line.
    EXPECT_EQ(0u, hits[0].head.find("POST /collect HTTP/1.1"));
    EXPECT_NE(std::string::npos, hits[0].head.find("Content-Type: text/plain; charset=UTF-8"));
    EXPECT_NE(std::string::npos, hits[0].head.find("Referer: Application"));
    EXPECT_EQ("v=1&tid=UA-1-2&ds=app&cid=CID-2&t=screenview&cd=Screensaver%2FX&an=undefined&sc=start", hits[0].body);
    EXPECT_EQ("v=1&tid=UA-1-2&ds=app&cid=CID-2&t=event&ec=general&ea=end&an=undefined&sc=end", hits[1].body);
}

TEST(Statistics, AClientIdIsMadeOnceAndKept)
{
    TestSupport::SavedRegistryValue saved(HKEY_LOCAL_MACHINE, kMakerKey, "ClientGuid");
    // Without this an id already kept on the machine would be returned, and the making of a new
    // one would go untested.
    DeleteRegistryValue(HKEY_LOCAL_MACHINE, kMakerKey, "ClientGuid", true);
    const std::string first = GetClientGuid();
    // regex_match has to cover the whole string, so braces around the id or lower-case digits
    // fail.
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")))
            << first;
    EXPECT_EQ(first, GetClientGuid());
    // Shows that the equal ids above come from the kept value and not from a generator that
    // repeats itself.
    EXPECT_NE(first, NewGuidString());
}

TEST(Statistics, OnlyATextValueSwitchesThemOff)
{
    TestSupport::SavedRegistryValue saved(HKEY_LOCAL_MACHINE, kMakerKey, "DisableAnalytics");
    DeleteRegistryValue(HKEY_LOCAL_MACHINE, kMakerKey, "DisableAnalytics", true);
    EXPECT_FALSE(IsAnalyticsDisabled());
    // The text "0" switches the statistics off as well: what counts is that a text value is there,
    // not what it says.
    WriteRegistryString(HKEY_LOCAL_MACHINE, kMakerKey, "DisableAnalytics", "0", true);
    EXPECT_TRUE(IsAnalyticsDisabled());
    DeleteRegistryValue(HKEY_LOCAL_MACHINE, kMakerKey, "DisableAnalytics", true);
    HKEY key;
    // A failure has to end the test here, as key would not be set for the calls below. The flag
    // selects the registry's 64-bit view even for a 32-bit process.
    ASSERT_EQ(ERROR_SUCCESS,
            RegCreateKeyExA(HKEY_LOCAL_MACHINE, kMakerKey, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr,
                    &key, nullptr));
    const DWORD one = 1;
    // Written with the plain API because the value must be a REG_DWORD; a number of 1 must leave
    // the statistics on.
    RegSetValueExA(key, "DisableAnalytics", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof(one));
    RegCloseKey(key);
    EXPECT_FALSE(IsAnalyticsDisabled());
}

TEST(Statistics, TheOsVersionComesFromTheRegistry)
{
    // Exactly two numbers with one dot, such as "6.1"; a third part for the build would not match.
    EXPECT_TRUE(std::regex_match(GetOsVersion(), std::regex("\\d+\\.\\d+"))) << GetOsVersion();
}
