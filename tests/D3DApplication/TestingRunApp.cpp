/*
 * Runs a framework application to its end, with the log in "testing-run.log", and turns the
 * outcome into a process exit code. Before it clears a frame, the application looks for the next
 * numbered screenshot in the current directory; the frames at which files were first seen, and the
 * clock at frame 25, are kept in members until the clean-up writes them out. The fake platform is
 * attached before Create, so that creation already works with it. After the run the device is
 * released before the Direct3D object, and the window goes last.
 */
#include "TestingRunApp.h"

#include "D3DApplication/d3dapp/D3DApp.h"
#include "FakeFrameworkPlatform.h"
#include "Utils/Log.h"
#include "Utils/Timer.h"
#include "D3DApplicationTestAccess.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

class CTestingRunApp : public CD3DApplication {
public:
    explicit CTestingRunApp(const std::string& commandLine) : CD3DApplication(commandLine) { }

    std::string GetProductName() override { return "Velmora"; }

    HRESULT Render() override
    {
        ++m_frames;
        // The number of files already seen, plus one, is the number awaited next. The look comes
        // before this frame's drawing, so a file written after frame 25 is recorded as 26.
        for (size_t shot = m_firstFrameAfterShot.size() + 1; shot <= 9; ++shot) {
            char name[32];
            std::snprintf(name, sizeof(name), "Velmora%02u.jpg", static_cast<unsigned>(shot));
            if (GetFileAttributesA(name) == INVALID_FILE_ATTRIBUTES) break;
            m_firstFrameAfterShot.push_back(m_frames);
        }
        if (m_frames == 25) m_timeAtFrame25 = m_pGlobalTimer->GetTime();
        m_pd3dDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(40, 160, 90), 1.0f, 0);
        return S_OK;
    }

    HRESULT FinalCleanup() override
    {
        FILE* file = std::fopen("frames.txt", "w");
        if (!file) return E_FAIL;
        std::fprintf(file, "frames %u\n", m_frames);
        for (unsigned frame : m_firstFrameAfterShot) std::fprintf(file, "after-shot %u\n", frame);
        std::fprintf(file, "time-at-25 %.3f\n", m_timeAtFrame25);
        std::fclose(file);
        return S_OK;
    }

private:
    unsigned m_frames = 0;
    std::vector<unsigned> m_firstFrameAfterShot;
    // Stays at -1 when the run has fewer than 25 frames.
    double m_timeAtFrame25 = -1.0;
};

} // namespace

int RunTestingRunApp(const char* commandLine)
{
    OpenMainLogFile("testing-run.log");
    FakeFrameworkPlatform platform;
    CTestingRunApp app(commandLine);
    CD3DApplicationTestAccess::SetPlatform(app, &platform);
    CD3DApplicationTestAccess::SetPowerPlatform(app, &platform);
    int result = 0;
    try {
        const HRESULT hr = app.Create(GetModuleHandleA(nullptr));
        if (FAILED(hr)) return 2;
        result = app.Run();
    } catch (const ProcessEnded& ended) {
        // An end of the process asked for during Create or Run arrives here as an exception; its
        // code is returned and the releases below are skipped.
        return static_cast<int>(ended.exitCode);
    }
    // What the program entry does after the run.
    if (CD3DApplicationTestAccess::Device(app)) {
        LogPrintf(&MainLog, "Release m_pd3dDevice\n");
        CD3DApplicationTestAccess::Device(app)->Release();
        CD3DApplicationTestAccess::Device(app) = nullptr;
    }
    if (CD3DApplicationTestAccess::D3D(app)) {
        LogPrintf(&MainLog, "Release m_pD3D\n");
        CD3DApplicationTestAccess::D3D(app)->Release();
        CD3DApplicationTestAccess::D3D(app) = nullptr;
    }
    if (CD3DApplicationTestAccess::Window(app)) DestroyWindow(CD3DApplicationTestAccess::Window(app));
    return result;
}
