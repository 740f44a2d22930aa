// The platform floor of the benchmark: a bare Direct3D 9 program that covers
// the screen like the player, then clears, draws one quad and presents, the
// given number of times (default 500), marking each frame's work with the
// player's frame event so the counting layer measures both alike.
//   BenchFloor.exe [frames]
#include "BenchScreen.h"

#include "Bench/FrameEvent.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    const long frames = BenchFrameCount(commandLine);
    BenchScreen screen;
    const int opened = OpenBenchScreen(instance, "Velmora bench floor", screen);
    if (opened != 0) {
        CloseBenchScreen(screen);
        return opened;
    }
    int exitCode = 0;
    for (long frame = 0; frame < frames && PumpBenchMessages(); ++frame) {
        D3DPERF_BeginEvent(0, VELMORA_BENCH_FRAME_EVENT);
        DrawFloorWork(screen);
        D3DPERF_EndEvent();
        if (FAILED(screen.device->Present(nullptr, nullptr, nullptr, nullptr))) exitCode = 5;
    }
    CloseBenchScreen(screen);
    return exitCode;
}
