// A music player with one track that is never opened, handed to the
// application for a test: its mute and pause are flags the back end would follow.
#pragma once

#include "ScratchFolder.h"
#include "ScreensaverAppTestAccess.h"
#include "Sound/MusicPlayer.h"
#include "Sound/MusicTrack.h"

#include <gtest/gtest.h>

class CUnplayedMusic {
public:
    CUnplayedMusic(CScreensaverApp& app, const char* folderName) : m_App(app), m_Folder(folderName)
    {
        EXPECT_TRUE(m_Folder.Write("forest.ogg", "never played"));
        const std::string trackPath = m_Folder.File("forest.ogg");
        CMusicPlayer*& player = CScreensaverAppTestAccess::MusicPlayer(m_App);
        player = new CMusicPlayer;
        EXPECT_TRUE(player->AddTrack(trackPath.c_str(), 0, CMusicPlayer::KindForPath(trackPath), 0, 100));
    }
    ~CUnplayedMusic()
    {
        CMusicPlayer*& player = CScreensaverAppTestAccess::MusicPlayer(m_App);
        delete player;
        player = nullptr;
    }
    CUnplayedMusic(const CUnplayedMusic&) = delete;
    CUnplayedMusic& operator=(const CUnplayedMusic&) = delete;

    CMusicPlayer* Player() const { return CScreensaverAppTestAccess::MusicPlayer(m_App); }
    const CMusicTrack* Track() const { return Player()->GetTrack(0); }

private:
    CScreensaverApp& m_App;
    TestSupport::ScratchFolder m_Folder;
};
