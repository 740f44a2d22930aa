// The font files' sharing: every user of a file draws with one read and one page.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DrawingUtils/DebugInfo.h"
#include "FontImageBuilder.h"
#include "Graphics/FontFiles.h"
#include "Graphics/PackedFont.h"
#include "TextDevice.h"

namespace {

// Reads per file name in capitals; "NEWFONT.FNT" is there, "DAMAGED.FNT" is there and refused, "PAGELESS.FNT" has
// glyphs and a page D3DX refuses, no other is there.
std::map<std::string, int> g_Reads;

FontFileRead CountingReader(PackedFont& font, const char* name, std::vector<unsigned char>& page)
{
    std::string key = name;
    for (char& c : key) c = char(std::toupper(static_cast<unsigned char>(c)));
    ++g_Reads[key];
    if (key == "DAMAGED.FNT") return FontFileRead::Refused;
    if (key != "NEWFONT.FNT" && key != "PAGELESS.FNT") return FontFileRead::Missing;
    FontImageBuilder image;
    image.glyphs = {{'A', 0, 0, 0, 0, 4, 4, 5}};
    if (key == "PAGELESS.FNT") image.page.assign(64, 0x5A);
    const std::vector<uint8_t> bytes = image.Build();
    return font.ReadImage(bytes.data(), unsigned(bytes.size()), name, page) ? FontFileRead::Read
                                                                             : FontFileRead::Refused;
}

class FontFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(TextDevice::Get(), nullptr);
        g_Reads.clear();
        SetFontFileReader(&CountingReader);
    }
    void TearDown() override { SetFontFileReader(nullptr); }
};

} // namespace

TEST_F(FontFiles, EachFileIsReadOnceAndItsUsersDrawWithOneFont)
{
    CDebugInfo overlay; // "SmallFont.fnt", then "NewFont.fnt"
    const std::shared_ptr<PackedFont> labels = SharedFontFile("NewFont.fnt");
    const std::shared_ptr<PackedFont> frame = SharedFontFile("newfont.fnt");
    EXPECT_EQ(nullptr, SharedFontFile("SmallFont.fnt"));

    EXPECT_EQ(1, g_Reads["NEWFONT.FNT"]);
    ASSERT_NE(nullptr, labels);
    EXPECT_EQ(labels, frame);
    EXPECT_EQ(labels.get(), &overlay.GetFont());
    EXPECT_NE(nullptr, labels->GetTexture());
    // A missing file is asked again: it may be put there later.
    EXPECT_EQ(2, g_Reads["SMALLFONT.FNT"]);
    // A damaged one said why on its one read.
    EXPECT_EQ(nullptr, SharedFontFile("Damaged.fnt"));
    EXPECT_EQ(nullptr, SharedFontFile("damaged.FNT"));
    EXPECT_EQ(1, g_Reads["DAMAGED.FNT"]);
}

TEST_F(FontFiles, AFontWhosePageIsRefusedIsReadOnceAndItsGlyphsServeEveryUser)
{
    std::vector<std::shared_ptr<PackedFont>> users;
    for (const char* name : {"Pageless.fnt", "PAGELESS.fnt", "pageless.fnt"}) users.push_back(SharedFontFile(name));
    users.clear(); // and asked again once nobody holds it
    users.push_back(SharedFontFile("Pageless.fnt"));
    EXPECT_EQ(1, g_Reads["PAGELESS.FNT"]);
    ASSERT_NE(nullptr, users[0]);
    EXPECT_TRUE(users[0]->HasGlyphs());
    EXPECT_EQ(nullptr, users[0]->GetTexture());
}

// A font lives as long as its users: one nobody holds, or whose page went with its device, is read anew, so that
// no page outlives the device it was made on.
TEST_F(FontFiles, AFontNobodyHoldsOrWithoutItsPageIsReadAgain)
{
    struct Case {
        const char* between;
        void (*act)(std::shared_ptr<PackedFont>& held);
        int reads;
    };
    const Case cases[] = {
            {"still held", [](std::shared_ptr<PackedFont>&) {}, 1},
            {"page released", [](std::shared_ptr<PackedFont>& held) { held->ReleaseTexture(); }, 2},
            {"let go", [](std::shared_ptr<PackedFont>& held) { held.reset(); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.between);
        g_Reads.clear();
        std::shared_ptr<PackedFont> held = SharedFontFile("NewFont.fnt");
        ASSERT_NE(nullptr, held);
        c.act(held);
        const std::shared_ptr<PackedFont> again = SharedFontFile("NewFont.fnt");
        EXPECT_EQ(c.reads, g_Reads["NEWFONT.FNT"]);
        ASSERT_NE(nullptr, again);
        EXPECT_NE(nullptr, again->GetTexture());
    }
}
