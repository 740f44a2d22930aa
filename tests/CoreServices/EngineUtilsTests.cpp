// The shared engine helpers: text files as lines through the main storage,
// angle wrapping, the plain material block and Lua global access.
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "ScratchFolder.h"

#include "Utils/EngineUtils.h"
#include "Utils/Storage/DiskStorage.h"
#include "Utils/Storage/MainStorage.h"

#include <lua.hpp>

#include <string>
#include <vector>

namespace {

using TestSupport::LogCapture;
using TestSupport::ScratchFolder;

// A scratch folder mounted in front of the main storage for one test.
class StringsFileTest : public ::testing::Test {
protected:
    StringsFileTest() : folder("strings-file")
    {
        // The root is set before the storage is mounted, so lookups through the main storage find
        // the scratch folder from the start.
        disk.SetRoot(folder.Path().c_str());
        Storage::GetMainStorage()->AddStorage(&disk, true);
    }
    // The main storage was given the address of a member, so it has to let go of it here, before
    // disk and folder are destroyed.
    ~StringsFileTest() override { Storage::GetMainStorage()->RemoveStorage(&disk); }

    ScratchFolder folder;
    Storage::CDiskStorage disk;
};

// A run of breaks separates once, so the blank line in "a\r\n\r\nb" vanishes, while a break at the
// very start or end still leaves an empty string on its outer side.
TEST_F(StringsFileTest, LineBreakRunsSeparateLines)
{
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
            {"a\r\n\r\nb", {"a", "b"}},
            {"a\n", {"a", ""}},
            {"\nx\ry", {"", "x", "y"}},
            {"one line", {"one line"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(folder.Write("list.txt", c.text));
        // The old entry shows that a successful read replaces the list instead of adding to it.
        std::vector<std::string> lines = {"old"};
        ReadStringsFile("list.txt", lines);
        EXPECT_EQ(lines, c.lines) << c.text;
    }
}

TEST_F(StringsFileTest, AMissingOrEmptyFileIsLoggedAndKeepsTheList)
{
    ASSERT_TRUE(folder.Write("empty.txt", ""));
    // One byte above the limit is the smallest size to be refused; the 5 MB in the expected
    // message is that size rounded up.
    ASSERT_TRUE(folder.Write("large.txt", std::string(kMaxStringsFileBytes + 1, '\n')));
    const struct {
        const char* name;
        const char* logged;
    } cases[] = {
            // An empty file opened fine: it is no failure to open.
            {"empty.txt", "Strings file \"empty.txt\" is empty."},
            // Refused unread, so a sparse file of gigabytes costs nothing.
            {"large.txt", "Strings file \"large.txt\" refused: its 5 MB are more than 4 MB"},
            {"missing.txt", "Error: Failed to open strings file name \"missing.txt\"."},
    };
    for (const auto& c : cases) {
        LogCapture log;
        std::vector<std::string> lines = {"kept"};
        ReadStringsFile(c.name, lines);
        EXPECT_EQ(lines, std::vector<std::string> {"kept"});
        EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        // Both sides must agree: the missing file has to log a failure to open, and the other two
        // must not.
        EXPECT_EQ(std::string(c.name) != "missing.txt", !log.Contains("Failed to open")) << log.Text();
    }
}

TEST(WrapAngle, BringsAnglesIntoOneTurn)
{
    const float kPi = 3.14159265f;
    EXPECT_NEAR(WrapAngle(-kPi / 2), 3 * kPi / 2, 1e-5f);
    EXPECT_NEAR(WrapAngle(7.0f), 0.7168147f, 1e-5f);
    EXPECT_NEAR(WrapAngle(1.0f), 1.0f, 1e-6f);
    // Three turns would leave about -1.15, so the fourth is needed to reach 5.13; adding a single
    // turn would not pass.
    EXPECT_NEAR(WrapAngle(-20.0f), -20.0f + 4 * 6.2831855f, 1e-4f);
}

TEST(InitMaterial, SetsDiffuseAndAmbientOnly)
{
    D3DMATERIAL9 material;
    // Filling every byte with 0x7F makes each float huge, so the zeros expected below for
    // Specular, Emissive and Power must have been written by InitMaterial.
    memset(&material, 0x7F, sizeof(material));
    InitMaterial(material, 0.1f, 0.2f, 0.3f, 0.4f);
    for (const D3DCOLORVALUE& c : {material.Diffuse, material.Ambient}) {
        EXPECT_FLOAT_EQ(c.r, 0.1f);
        EXPECT_FLOAT_EQ(c.g, 0.2f);
        EXPECT_FLOAT_EQ(c.b, 0.3f);
        EXPECT_FLOAT_EQ(c.a, 0.4f);
    }
    for (const D3DCOLORVALUE& c : {material.Specular, material.Emissive})
        EXPECT_TRUE(c.r == 0 && c.g == 0 && c.b == 0 && c.a == 0);
    EXPECT_EQ(material.Power, 0.0f);
}

TEST(LuaGlobals, SetThenGetTheSameValue)
{
    lua_State* L = luaL_newstate();
    lua_pushnumber(L, 42);
    LuaSetGlobal(L, "answer");
    EXPECT_EQ(lua_gettop(L), 0) << "the value is popped";
    LuaGetGlobal(L, "answer");
    // LuaGetGlobal pushes what it finds, so the value is on top of the stack; a global that was
    // not set arrives as nil.
    EXPECT_EQ(lua_tonumber(L, -1), 42);
    LuaGetGlobal(L, "nothing");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_close(L);
}

} // namespace
