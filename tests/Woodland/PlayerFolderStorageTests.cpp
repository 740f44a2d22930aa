// The player's folder in the main storage: only the files an installation places there, each said in the log the
// first time it is taken.
#include "Woodland/PlayerFolderMount.h"

#include "LogCapture.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(PlayerFolderStorage, AFileBesideThePlayerIsSaidOnceAndNothingElseOfTheFolderIsOffered)
{
    TestSupport::ScratchFolder folder("player-folder-storage");
    ASSERT_TRUE(folder.Write("units.SSS", "units"));
    ASSERT_TRUE(folder.Write("Leaves.txt", "[Leaves]"));
    ASSERT_TRUE(folder.Write("stray.xml", "<Effect/>"));
    CPlayerFolderStorage storage;
    storage.SetRoot(folder.Path().c_str());
    TestSupport::LogCapture log;
    for (const char* name : {"UNITS.sss", "units.SSS", "stray.xml", "Leaves.txt", "Environment.dds"}) {
        SCOPED_TRACE(name);
        Storage::IStorageFile* file = storage.OpenFile(name);
        const bool offered = std::string(name) != "stray.xml" && std::string(name) != "Environment.dds";
        EXPECT_EQ(offered, file != nullptr);
        if (file) storage.CloseFile(file);
    }
    const std::vector<std::string> said = {
            "UNITS.sss read from beside the player", "Leaves.txt read from beside the player"};
    EXPECT_EQ(said, log.Lines());
}
