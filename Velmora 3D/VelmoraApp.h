// CVelmoraApp: the player's application object, the woodland scene on the
// screensaver shell. Until the scene model lands it names the product, chooses
// the machine's settings defaults, "loads" an empty scene in a few progress
// steps and draws an evening sky over the forest floor.
#pragma once

#include "D3DApplication/ScreensaverAppInclude/ScreensaverApp.h"
#include "SoundScheduler.h"

class CVelmoraApp : public CScreensaverApp {
public:
    explicit CVelmoraApp(const std::string& commandLine);

    HRESULT FrameMove() override;
    HRESULT LoadScene() override;
    void SetDefaultSettings() override;
    void ReleaseSceneExtras() override;
    void RenderScene() override;
    void InitSounds() override;
    void UpdateSounds() override;
    // Re-reads the "Sounds." tuning values into the ambient sound, the bird sounds and their schedulers.
    void ApplySoundSettings();
    void OnValueChanged(const std::string& name, float& value) override;

    // The progress steps the empty scene reports while it loads.
    static constexpr unsigned kLoadingSteps = 8;

private:
    void InitBirdCalls();

    SoundObject* m_pAmbientSound = nullptr;
    SoundScheduler m_WoodpeckerScheduler;
    SoundScheduler m_CuckooScheduler;
    bool m_bUsePlaylist = false;
    bool m_bMusicStarted = false;
    bool m_bSoundsFadedIn = false;
};
