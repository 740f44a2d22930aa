/*
 * Checks how PackedFont turns an image into its glyph table, and what it refuses. Most tests build
 * a small image, sometimes damage it, parse it and compare glyphs, kerning and the captured log.
 * Others go through the file and resource loaders, and the last two hold the shipped fonts against
 * their code pages and the translated texts. The file test changes the current folder of the whole
 * process and has to put it back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "FontImageBuilder.h"
#include "Graphics/PackedFont.h"
#include "LogCapture.h"
#include "ScratchFolder.h"
#include "Utils/ProgramFolder.h"

namespace {

// The common starting image on the builder's 64 x 64 page: A has a cell of 8 x 10 at (16, 32), B
// one of 4 x 4 at the origin, and B after A is pulled 2 closer.
FontImageBuilder TwoGlyphImage()
{
    FontImageBuilder b;
    b.glyphs = {{'A', 1, 2, 16, 32, 8, 10, 9}, {'B', 0, 0, 0, 0, 4, 4, 5}};
    b.pairs = {{'A', 'B', -2}};
    return b;
}

bool Parse(PackedFont& font, const std::vector<uint8_t>& image)
{
    return font.ParseImage(image.data(), unsigned(image.size()));
}

int PresentCount(const PackedFont& font)
{
    int n = 0;
    for (const auto& g : font.GetGlyphs()) n += g.present ? 1 : 0;
    return n;
}

} // namespace

TEST(PackedFont, ParsesGlyphRecordsIntoPageFractions)
{
    PackedFont font;
    ASSERT_TRUE(Parse(font, TwoGlyphImage().Build()));
    // The table has one entry for each byte value, so a code without a record is still found, with
    // present unset.
    ASSERT_EQ(font.GetGlyphs().size(), 256u);
    EXPECT_EQ(font.GetLineHeight(), 20);
    EXPECT_EQ(PresentCount(font), 2);

    const PackedFont::Glyph& a = font.GetGlyph('A');
    EXPECT_FLOAT_EQ(a.width, 8);
    EXPECT_FLOAT_EQ(a.height, 10);
    EXPECT_FLOAT_EQ(a.xOffset, 1);
    EXPECT_FLOAT_EQ(a.yOffset, 2);
    EXPECT_FLOAT_EQ(a.advance, 9);
    EXPECT_FLOAT_EQ(a.uSize, 8.0f / 64);
    EXPECT_FLOAT_EQ(a.vSize, 10.0f / 64);
    ASSERT_EQ(a.corners.size(), 4u);
    // The corners run clockwise from the top left: u is 16 / 64 = 0.25 and (16 + 8) / 64 = 0.375,
    // v is 32 / 64 = 0.5 and (32 + 10) / 64.
    const float expected[4][2] = {{0.25f, 0.5f}, {0.375f, 0.5f}, {0.375f, 42.0f / 64}, {0.25f, 42.0f / 64}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(a.corners[k].u, expected[k][0]) << k;
        EXPECT_FLOAT_EQ(a.corners[k].v, expected[k][1]) << k;
    }
    EXPECT_EQ(a.GetKerning('B'), -2);
    EXPECT_EQ(a.GetKerning('A'), 0);
    EXPECT_FALSE(font.GetGlyph('C').present);
}

TEST(PackedFont, LaterKerningPairAndLaterGlyphRecordWin)
{
    FontImageBuilder b = TwoGlyphImage();
    // Appended entries come later in the image, so they must replace the first ones: the kerning
    // becomes 3, not the sum 1, and the corners stay four instead of growing to eight.
    b.pairs.push_back({'A', 'B', 3});
    b.glyphs.push_back({'A', 0, 0, 32, 0, 6, 6, 7});
    PackedFont font;
    ASSERT_TRUE(Parse(font, b.Build()));
    const PackedFont::Glyph& a = font.GetGlyph('A');
    EXPECT_EQ(a.GetKerning('B'), 3);
    EXPECT_FLOAT_EQ(a.advance, 7);
    ASSERT_EQ(a.corners.size(), 4u);
    // The later cell starts at x = 32, and 32 / 64 is 0.5; the first record would give 0.25.
    EXPECT_FLOAT_EQ(a.corners[0].u, 0.5f);
}

TEST(PackedFont, Utf16CodesLandOnTheirAnsiByteAndUnmappableOnesAreDropped)
{
    FontImageBuilder b;
    b.codeKind = '1';
    b.glyphs = {{0x00C4, 0, 0, 0, 0, 4, 4, 5}, {0x0416, 0, 0, 0, 0, 4, 4, 6}, {'A', 0, 0, 0, 0, 4, 4, 7}};
    // The second pair names a character that may have no byte, so the pair has to go along with
    // the glyph.
    b.pairs = {{'A', 0x00C4, -1}, {'A', 0x0416, -4}};
    PackedFont font;
    ASSERT_TRUE(Parse(font, b.Build()));

    // What the system code page makes of U+00C4 (0xC4 in windows-1252).
    const wchar_t unit = 0x00C4;
    char ansi = 0;
    BOOL usedDefault = FALSE;
    // Without best-fit mapping, a character the code page lacks sets usedDefault instead of
    // turning into a lookalike, and the expectations for its byte are then skipped.
    ASSERT_EQ(WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &unit, 1, &ansi, 1, nullptr, &usedDefault), 1);
    if (!usedDefault) {
        EXPECT_TRUE(font.GetGlyph(static_cast<unsigned char>(ansi)).present);
        EXPECT_FLOAT_EQ(font.GetGlyph(static_cast<unsigned char>(ansi)).advance, 5);
        EXPECT_EQ(font.GetGlyph('A').GetKerning(static_cast<unsigned char>(ansi)), -1);
    }
    // U+0416 has no byte in a Western code page: it must not take over '?'.
    if (GetACP() == 1252) {
        // Three records less the dropped one.
        EXPECT_EQ(PresentCount(font), 2);
        EXPECT_FALSE(font.GetGlyph('?').present);
        EXPECT_EQ(font.GetGlyph('A').kerning.size(), 1u);
    }
}

TEST(PackedFont, RefusesBrokenImagesWithALogLineAndKeepsWhatItHad)
{
    const std::vector<uint8_t> good = TwoGlyphImage().Build();
    // Byte offsets in the header that Build writes; the kerning count follows the glyph count 4
    // bytes on.
    const size_t counts = 24, pageSizeField = 20;

    struct Case {
        const char* name;
        std::vector<uint8_t> image;
        const char* logged; // regular expression the log line must match
    };
    std::vector<Case> cases;
    // One byte short of a whole header.
    cases.push_back({"31 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 31), "shorter than the 32-byte"});
    std::vector<uint8_t> magic = good;
    magic[3] = '1';
    cases.push_back({"wrong magic", magic, "does not start with \"fnt0\""});
    cases.push_back({"truncated page", std::vector<uint8_t>(good.begin(), good.end() - 1), "but it holds"});
    // 32 x 0x08000000 wraps to 0 in 32 bits: the image would look complete.
    std::vector<uint8_t> wrappingGlyphs = good;
    // 32 x 0x08000002 wraps to 64, exactly the room the two real records take, so a size check in
    // 32 bits would find nothing amiss.
    FontImageBuilder::SetUInt32(wrappingGlyphs, counts, 0x08000002u);
    cases.push_back({"glyph count wrapping 32 bits", wrappingGlyphs, "announces 134217730 glyphs"});
    std::vector<uint8_t> wrappingPairs = good;
    // 8 x 0x20000001 wraps to 8, the size of the one real pair.
    FontImageBuilder::SetUInt32(wrappingPairs, counts + 4, 0x20000001u);
    cases.push_back({"kerning count wrapping 32 bits", wrappingPairs, "536870913 kerning pairs"});
    std::vector<uint8_t> wrappingPage = good;
    // Added to the 104 bytes of header and tables, 0xFFFFFFF0 wraps to 88, less than the 186 bytes
    // the image really has.
    FontImageBuilder::SetUInt32(wrappingPage, pageSizeField, 0xFFFFFFF0u);
    cases.push_back({"page size wrapping 32 bits", wrappingPage, "4294967280-byte page"});
    FontImageBuilder noPage = TwoGlyphImage();
    noPage.pageWidth = 0;
    cases.push_back({"page without width", noPage.Build(), "page is 0 x 64 pixels"});

    for (const Case& c : cases) {
        PackedFont font;
        // The font starts out filled, so a refusal that had already cleared or overwritten
        // something would show in the glyph count or the kerning below.
        ASSERT_TRUE(Parse(font, good));
        TestSupport::LogCapture log;
        EXPECT_FALSE(font.ParseImage(c.image.data(), unsigned(c.image.size()), "test.fnt")) << c.name;
        // The dot does not match a line break, so the name and the reason must stand on the same
        // log line.
        EXPECT_TRUE(std::regex_search(
                log.Text(), std::regex("PackedFont: font test\\.fnt refused: .*" + std::string(c.logged))))
                << c.name << ": " << log.Text();
        EXPECT_EQ(PresentCount(font), 2) << c.name;
        EXPECT_EQ(font.GetGlyph('A').GetKerning('B'), -2) << c.name;
    }

    PackedFont font;
    // A null pointer is refused even though the length claims 100 bytes.
    EXPECT_FALSE(font.ParseImage(nullptr, 100));
    EXPECT_FALSE(font.HasGlyphs());
}

TEST(PackedFont, MissingFileOrResourceIsQuietlyFalse)
{
    PackedFont font;
    TestSupport::LogCapture log;
    EXPECT_FALSE(font.LoadFromFile("no such font.fnt"));
    EXPECT_FALSE(font.LoadFromResource("NOSUCHFONT.FNT"));
    EXPECT_FALSE(font.HasGlyphs());
    EXPECT_EQ(log.Text(), "");
}

// Font files are read from beside the program whatever the current folder, and one past the size cap is refused by its
// length before a byte is read (a sparse file of gigabytes took that much memory).
TEST(PackedFont, FontFilesComeFromBesideTheProgramWithACappedSize)
{
    const std::vector<uint8_t> image = TwoGlyphImage().Build();
    const std::string bytes(image.begin(), image.end());
    TestSupport::ScratchFolder current("font-current-folder");
    // The bytes are a valid font, so only the folder can be why this name yields no glyphs.
    ASSERT_TRUE(current.Write("current-only.fnt", bytes));
    const std::string beside = ProgramFolder() + "beside-program.fnt";
    const std::string huge = ProgramFolder() + "over-the-cap.fnt";
    std::ofstream(beside, std::ios::binary) << bytes;
    {
        std::ofstream file(huge, std::ios::binary);
        // One byte written at the cap makes the file one byte longer than allowed, the smallest
        // length to be refused; the message rounds it up to 17 MB. The inner block closes the file
        // before the font opens it.
        file.seekp(std::streamoff(PackedFont::kMaxFileBytes));
        file.put('\0');
    }
    char previous[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryA(current.Path().c_str()));

    struct Case {
        const char* name;
        bool glyphs;
        // The exact log text: empty demands silence, null leaves the log unchecked.
        const char* logged;
    };
    const Case cases[] = {
            {"current-only.fnt", false, ""},
            {"beside-program.fnt", true, nullptr},
            {"over-the-cap.fnt", false, "PackedFont: font over-the-cap.fnt refused: its 17 MB are more than 16 MB\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PackedFont font;
        TestSupport::LogCapture log;
        font.LoadFromFile(c.name);
        EXPECT_EQ(c.glyphs, font.HasGlyphs());
        if (c.logged) {
            EXPECT_EQ(c.logged, log.Messages());
        }
    }
    // The current folder is shared by the whole process, and other tests write files such as
    // TextSample.png by relative name.
    SetCurrentDirectoryA(previous);
    std::remove(beside.c_str());
    std::remove(huge.c_str());
}

// The committed fonts: every printable character of their code page, the
// metrics the layout relies on and kerning from the face.
TEST(PackedFont, ShippedFontsCoverTheirCodePages)
{
    struct Case {
        const char* resource;
        UINT codePage;
    };
    for (const Case& c : {Case {"NEWFONT.FNT", 1252}, Case {"RUSFONT.FNT", 1251}}) {
        const std::vector<uint8_t> image = ReadRcData(c.resource);
        ASSERT_FALSE(image.empty()) << c.resource;
        PackedFont font;
        ASSERT_TRUE(font.ParseImage(image.data(), unsigned(image.size()), c.resource)) << c.resource;
        EXPECT_EQ(font.GetLineHeight(), 43);
        for (int byte = 0; byte < 256; ++byte) {
            const char ansi = char(byte);
            wchar_t unit = 0;
            // A byte counts as printable if its code page maps it to something other than a
            // control character. In 1252, 0x80 maps to U+20AC and counts, while 0x81 maps to
            // U+0081 and does not.
            const bool printable = byte >= 0x20 && byte != 0x7F
                    && MultiByteToWideChar(c.codePage, MB_ERR_INVALID_CHARS, &ansi, 1, &unit, 1) == 1
                    && !(unit >= 0x80 && unit < 0xA0);
            EXPECT_EQ(font.GetGlyph(uint8_t(byte)).present, printable) << c.resource << " byte " << byte;
        }
        const PackedFont::Glyph& space = font.GetGlyph(' ');
        // A space moves the pen but has no picture.
        EXPECT_GT(space.advance, 5);
        EXPECT_EQ(space.width, 0);
        EXPECT_LT(font.GetGlyph('A').GetKerning('V'), 0) << c.resource;
        EXPECT_LT(font.GetGlyph('T').GetKerning('o'), 0) << c.resource;
        // Every cell lies on the page.
        for (const auto& g : font.GetGlyphs()) {
            // A glyph without corners has no cell to check; for the others, corners 0 and 2 are
            // opposite and bound the whole cell.
            if (!g.present || g.corners.empty()) continue;
            EXPECT_GE(g.corners[0].u, 0.0f);
            EXPECT_LE(g.corners[2].u, 1.0f);
            EXPECT_LE(g.corners[2].v, 1.0f);
        }
    }
}

// Every translated text must be drawable with the font its language uses.
TEST(PackedFont, ShippedFontsHoldEveryCharacterOfTheTranslations)
{
    const std::vector<uint8_t> xml = ReadRcData(MAKEINTRESOURCEA(111));
    ASSERT_FALSE(xml.empty());
    const std::string text(xml.begin(), xml.end());
    PackedFont western, russian;
    const std::vector<uint8_t> newFont = ReadRcData("NEWFONT.FNT"), rusFont = ReadRcData("RUSFONT.FNT");
    ASSERT_TRUE(western.ParseImage(newFont.data(), unsigned(newFont.size())));
    ASSERT_TRUE(russian.ParseImage(rusFont.data(), unsigned(rusFont.size())));

    // Takes the language and the raw text up to the next quote. XML entities are not decoded, so
    // their own characters are what gets checked.
    const std::regex entry("<String Lang=\"(\\w+)\" Text=\"([^\"]*)\"");
    int checked = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), entry); it != std::sregex_iterator(); ++it) {
        const std::string lang = (*it)[1], utf8 = (*it)[2];
        const bool ru = lang == "ru";
        std::wstring wide(utf8.size() + 1, L'\0');
        // UTF-16 never needs more units than UTF-8 has bytes. The extra unit keeps the buffer size
        // from being 0, which would ask for the needed length instead of converting; an empty text
        // ends up empty.
        wide.resize(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), &wide[0], int(wide.size())));
        std::string ansi(wide.size() * 2 + 1, '\0');
        BOOL usedDefault = FALSE;
        ansi.resize(WideCharToMultiByte(
                ru ? 1251 : 1252, 0, wide.data(), int(wide.size()), &ansi[0], int(ansi.size()), nullptr, &usedDefault));
        for (char ch : ansi) {
            // Line breaks need no glyph.
            if (ch == '\n' || ch == '\r') continue;
            EXPECT_TRUE((ru ? russian : western).GetGlyph(uint8_t(ch)).present)
                    << lang << " text \"" << utf8 << "\" byte " << int(uint8_t(ch));
        }
        ++checked;
    }
    // Guards against a pattern that matches nothing, with which the loop would pass without
    // checking a single text.
    EXPECT_GT(checked, 100);
}
