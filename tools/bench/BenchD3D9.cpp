// The benchmark's counting Direct3D 9 layer, built as a d3d9.dll that
// scripts/bench puts beside the program it measures (Wine is told to prefer
// it). It loads the system's d3d9.dll, hands out counting devices, measures
// the frames the program marks with the frame event, and writes its figures
// to the file named by VELMORA_BENCH_REPORT (default "bench-report.txt") each
// time a device is freed and, as a last resort, when the process ends; with
// VELMORA_BENCH_REPORT_SECONDS also every that many seconds, for the runs
// that are stopped from outside (the soak); VELMORA_BENCH_SETTLING_FRAMES
// holds the working-set trend back until that many frames have been drawn;
// VELMORA_BENCH_PLANTED_LEAK_KB makes every marked frame leave that many KB
// allocated, written and never freed in the program's heap (the check that
// the soak's leak rule turns red); VELMORA_BENCH_RECORD names a file that
// receives the device calls of the first "glow occluders" pass past the
// warm-up (PassCapture.h; the glow twin replays it), a summary of it beside it
// (the name and ".txt").
#include <windows.h>

#include <cpuid.h>
#include <d3d9.h>
#include <psapi.h>
#include <x86intrin.h>

#include "CountingDirect3D.h"
#include "FrameRecorder.h"
#include "LayerCost.h"
#include "PassCapture.h"
#include "PlatformCallTimers.h"

#include "Bench/FrameEvent.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" {
HRESULT WINAPI Direct3DShaderValidatorCreate9();
void WINAPI DebugSetMute();
}

namespace {

// A long run at 25 frames a second for over two hours; about 6 MB, taken
// whole at load so the record never grows the working set it measures.
const size_t kFrameCapacity = 200000;
// One second of the testing clock: the first uploads and compilations.
const size_t kWarmUpFrames = 25;

HMODULE RealD3D9()
{
    static HMODULE module = [] {
        wchar_t path[MAX_PATH] = {};
        const UINT length = GetSystemDirectoryW(path, MAX_PATH);
        if (length == 0 || length >= MAX_PATH - 10) return HMODULE(nullptr);
        return LoadLibraryW((std::wstring(path) + L"\\d3d9.dll").c_str());
    }();
    return module;
}

template <class Function> Function Real(const char* name)
{
    HMODULE module = RealD3D9();
    return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

long long PerformanceCounter()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

long long PerformanceFrequency()
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart;
}

// One of the layer's settings from the environment; empty when unset or too long.
std::string Setting(const char* name)
{
    char value[32] = {};
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof(value));
    return length > 0 && length < sizeof(value) ? std::string(value) : std::string();
}

// The calls' clock is the processor's time-stamp counter where it runs at one
// rate whatever the core's speed: under Wine a read of it takes about 25 ns
// where QueryPerformanceCounter, a system call there, takes about 130, and the
// layer reads its clock twice for each of some 5,000 calls a frame.
bool InvariantTimeStampCounter()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(0x80000000u, &eax, &ebx, &ecx, &edx) || eax < 0x80000007u) return false;
    __get_cpuid(0x80000007u, &eax, &ebx, &ecx, &edx);
    return (edx & (1u << 8)) != 0;
}

// VELMORA_BENCH_CLOCK=counter keeps the performance counter, to check that the
// own figure, the layer's cost left out, does not depend on the clock.
bool PerformanceCounterAsked()
{
    return lstrcmpiA(Setting("VELMORA_BENCH_CLOCK").c_str(), "counter") == 0;
}

const bool g_useTimeStampCounter = InvariantTimeStampCounter() && !PerformanceCounterAsked();

long long Ticks()
{
    return g_useTimeStampCounter ? static_cast<long long>(__rdtsc()) : PerformanceCounter();
}

// The performance counter and the time-stamp counter read together: a
// performance counter read between two time-stamp reads close enough that the
// thread was not interrupted between them, and their middle.
struct CounterPair {
    long long counter;
    long long ticks;
};

CounterPair ReadCounterPair()
{
    CounterPair pair {};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const long long before = static_cast<long long>(__rdtsc());
        pair.counter = PerformanceCounter();
        const long long after = static_cast<long long>(__rdtsc());
        pair.ticks = before + (after - before) / 2;
        if (after - before < 20000) break; // a few microseconds at any clock rate of today
    }
    return pair;
}

// The counter's rate, against the performance counter over 20 ms, once.
long long TicksPerSecond()
{
    static const long long rate = [] {
        const long long frequency = PerformanceFrequency();
        if (!g_useTimeStampCounter) return frequency;
        const CounterPair start = ReadCounterPair();
        CounterPair end = start;
        while (end.counter - start.counter < frequency / 50) end = ReadCounterPair();
        return static_cast<long long>(
                double(end.ticks - start.ticks) * double(frequency) / double(end.counter - start.counter));
    }();
    return rate;
}

long long UnixNanoseconds(const FILETIME& time);

long long UnixNanoseconds()
{
    typedef void(WINAPI * PreciseTime)(FILETIME*);
    static const PreciseTime precise = reinterpret_cast<PreciseTime>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetSystemTimePreciseAsFileTime")));
    FILETIME now;
    if (precise)
        precise(&now);
    else
        GetSystemTimeAsFileTime(&now);
    return UnixNanoseconds(now);
}

long long UnixNanoseconds(const FILETIME& time)
{
    const long long hundreds = (static_cast<long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    const long long kUnixEpoch = 116444736000000000LL; // 1970-01-01 in 100 ns units since 1601
    return (hundreds - kUnixEpoch) * 100;
}

// When the system made the process: the wait before it is the loader's.
long long ProcessCreatedUnixNanoseconds()
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    return UnixNanoseconds(created);
}

unsigned long long WorkingSetBytes()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters))) return 0;
    return counters.WorkingSetSize;
}

// Never freed: devices may be released while the process ends.
FrameRecorder* g_pRecorder = nullptr;

FrameRecorder& Recorder()
{
    if (!g_pRecorder) {
        const BenchClock clock {&Ticks, TicksPerSecond(), &UnixNanoseconds, &WorkingSetBytes};
        g_pRecorder = new FrameRecorder(clock, kFrameCapacity, VELMORA_BENCH_FRAME_EVENT, kWarmUpFrames);
        g_pRecorder->SetLayerCost(MeasureLayerCost(clock));
    }
    return *g_pRecorder;
}

// The committed memory of the process's Windows views by kind (a walk of the
// address space): private (heaps, VirtualAlloc), image (modules) and mapped
// files. Beside the working set it tells growth on the Windows side (ours,
// Wine's Direct3D) from growth on the Linux side (Mesa, llvmpipe), which no
// Windows view holds.
std::string CommittedMemoryLines()
{
    unsigned long long privateBytes = 0, imageBytes = 0, mappedBytes = 0;
    MEMORY_BASIC_INFORMATION region;
    const char* address = nullptr;
    while (VirtualQuery(address, &region, sizeof(region)) == sizeof(region)) {
        if (region.State == MEM_COMMIT) {
            if (region.Type == MEM_PRIVATE) privateBytes += region.RegionSize;
            if (region.Type == MEM_IMAGE) imageBytes += region.RegionSize;
            if (region.Type == MEM_MAPPED) mappedBytes += region.RegionSize;
        }
        const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        if (next <= address) break;
        address = next;
    }
    return "committed_private_kb " + std::to_string(privateBytes / 1024) + "\ncommitted_image_kb "
            + std::to_string(imageBytes / 1024) + "\ncommitted_mapped_kb " + std::to_string(mappedBytes / 1024) + "\n";
}

// The resources the program created, in frames or outside them: after loading
// nothing new should appear.
std::string CreationLines()
{
    const DeviceCall kinds[] = {DeviceCall::CreateTexture, DeviceCall::CreateVolumeTexture,
            DeviceCall::CreateCubeTexture, DeviceCall::CreateVertexBuffer, DeviceCall::CreateIndexBuffer,
            DeviceCall::CreateRenderTarget, DeviceCall::CreateDepthStencilSurface,
            DeviceCall::CreateOffscreenPlainSurface, DeviceCall::CreateStateBlock, DeviceCall::CreateVertexShader,
            DeviceCall::CreatePixelShader, DeviceCall::CreateVertexDeclaration, DeviceCall::CreateQuery};
    std::string text;
    for (DeviceCall kind : kinds)
        text += std::string("created ") + DeviceCallName(kind) + " "
                + std::to_string(Recorder().CallsAtAnyDepth(kind)) + "\n";
    return text;
}

// The recorded pass: its name, and the event depth it opened at while it is recorded (0: not yet, -1: done).
const wchar_t kRecordedPass[] = L"glow occluders";
PassCapture g_capture;
int g_eventDepth = 0;
int g_recordedPassDepth = 0;

bool RecordingAsked()
{
    return !Setting("VELMORA_BENCH_RECORD").empty();
}

void WriteFileText(const std::string& path, const std::string& text)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

void BeginRecordedPass(const WCHAR* name)
{
    ++g_eventDepth;
    static const bool asked = RecordingAsked();
    if (!asked || g_recordedPassDepth != 0 || !name || lstrcmpW(name, kRecordedPass) != 0
            || Recorder().FrameCount() < kWarmUpFrames)
        return;
    g_recordedPassDepth = g_eventDepth;
    g_capture.Arm();
}

void EndRecordedPass()
{
    if (g_recordedPassDepth > 0 && g_eventDepth == g_recordedPassDepth) {
        g_recordedPassDepth = -1;
        const RecorderAside aside(Recorder());
        const std::string path = Setting("VELMORA_BENCH_RECORD");
        const std::string frame = "recorded_frame " + std::to_string(Recorder().FrameCount()) + "\n";
        // A pass without calls left the capture armed, never opened: an empty recording.
        g_capture.End();
        WritePassRecording(g_capture.Recording(), std::wstring(path.begin(), path.end()));
        WriteFileText(path + ".txt", frame + g_capture.Summary());
    }
    if (g_eventDepth > 0) --g_eventDepth;
}

// The planted leak's blocks, chained so that nothing can tell them unused.
void* g_plantedLeak = nullptr;

void PlantLeakAfterFrame()
{
    static const size_t bytes
            = size_t(std::strtoull(Setting("VELMORA_BENCH_PLANTED_LEAK_KB").c_str(), nullptr, 10)) * 1024;
    if (bytes < sizeof(void*)) return;
    void* block = HeapAlloc(GetProcessHeap(), 0, bytes);
    if (!block) return;
    std::memset(block, 0xA5, bytes);
    *static_cast<void**>(block) = g_plantedLeak;
    g_plantedLeak = block;
}

size_t g_framesReported = 0;
bool g_reported = false;

void WriteReport()
{
    wchar_t path[MAX_PATH] = L"bench-report.txt";
    const DWORD length = GetEnvironmentVariableW(L"VELMORA_BENCH_REPORT", path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) lstrcpyW(path, L"bench-report.txt");
    static const size_t settlingFrames
            = size_t(std::strtoull(Setting("VELMORA_BENCH_SETTLING_FRAMES").c_str(), nullptr, 10));
    const std::string text = Recorder().Report(kWarmUpFrames, settlingFrames) + "process_created_unix_ns "
            + std::to_string(ProcessCreatedUnixNanoseconds()) + "\n" + CommittedMemoryLines() + CreationLines();
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    g_framesReported = Recorder().FrameCount();
    g_reported = true;
}

// The report rewritten every VELMORA_BENCH_REPORT_SECONDS, checked as events end.
void WriteReportWhenDue()
{
    static const long long interval
            = std::atoll(Setting("VELMORA_BENCH_REPORT_SECONDS").c_str()) * TicksPerSecond();
    static long long next = 0;
    if (interval <= 0) return;
    const long long now = Ticks();
    if (next == 0) next = now + interval;
    if (now < next) return;
    next = now + interval;
    WriteReport();
}

} // namespace

extern "C" {

IDirect3D9* WINAPI Direct3DCreate9(UINT sdkVersion)
{
    auto create = Real<IDirect3D9*(WINAPI*)(UINT)>("Direct3DCreate9");
    IDirect3D9* d3d = create ? create(sdkVersion) : nullptr;
    // The program's D3DX calls are the platform's time too (once; the table keeps them).
    TimeD3DXCalls(GetModuleHandleW(nullptr), Recorder());
    CountAllocations(GetModuleHandleW(nullptr), Recorder());
    return d3d ? new CountingDirect3D(d3d, Recorder(), &WriteReport, &g_capture) : nullptr;
}

// Not counted: the programs we measure use the plain Direct3D 9 object.
HRESULT WINAPI Direct3DCreate9Ex(UINT sdkVersion, IDirect3D9Ex** d3d)
{
    auto create = Real<HRESULT(WINAPI*)(UINT, IDirect3D9Ex**)>("Direct3DCreate9Ex");
    return create ? create(sdkVersion, d3d) : D3DERR_NOTAVAILABLE;
}

int WINAPI D3DPERF_BeginEvent(D3DCOLOR colour, const WCHAR* name)
{
    Recorder().BeginEvent(name, colour);
    BeginRecordedPass(name);
    // Looked up once: the player marks some twenty events a frame.
    static const auto real = Real<int(WINAPI*)(D3DCOLOR, const WCHAR*)>("D3DPERF_BeginEvent");
    return real ? real(colour, name) : 0;
}

int WINAPI D3DPERF_EndEvent()
{
    const size_t framesBefore = Recorder().FrameCount();
    EndRecordedPass();
    Recorder().EndEvent();
    if (Recorder().FrameCount() != framesBefore) PlantLeakAfterFrame();
    WriteReportWhenDue();
    static const auto real = Real<int(WINAPI*)()>("D3DPERF_EndEvent");
    return real ? real() : 0;
}

DWORD WINAPI D3DPERF_GetStatus()
{
    auto real = Real<DWORD(WINAPI*)()>("D3DPERF_GetStatus");
    return real ? real() : 0;
}

WINBOOL WINAPI D3DPERF_QueryRepeatFrame()
{
    auto real = Real<WINBOOL(WINAPI*)()>("D3DPERF_QueryRepeatFrame");
    return real ? real() : FALSE;
}

void WINAPI D3DPERF_SetMarker(D3DCOLOR colour, const WCHAR* name)
{
    if (auto real = Real<void(WINAPI*)(D3DCOLOR, const WCHAR*)>("D3DPERF_SetMarker")) real(colour, name);
}

void WINAPI D3DPERF_SetOptions(DWORD options)
{
    if (auto real = Real<void(WINAPI*)(DWORD)>("D3DPERF_SetOptions")) real(options);
}

void WINAPI D3DPERF_SetRegion(D3DCOLOR colour, const WCHAR* name)
{
    if (auto real = Real<void(WINAPI*)(D3DCOLOR, const WCHAR*)>("D3DPERF_SetRegion")) real(colour, name);
}

HRESULT WINAPI Direct3DShaderValidatorCreate9()
{
    auto real = Real<HRESULT(WINAPI*)()>("Direct3DShaderValidatorCreate9");
    return real ? real() : E_NOTIMPL;
}

void WINAPI DebugSetMute()
{
    if (auto real = Real<void(WINAPI*)()>("DebugSetMute")) real();
}

} // extern "C"

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    // A program that ends without freeing its device still leaves its figures.
    if (reason == DLL_PROCESS_DETACH && g_pRecorder && (!g_reported || g_pRecorder->FrameCount() != g_framesReported))
        WriteReport();
    return TRUE;
}
