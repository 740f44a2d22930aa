/*
 * One in-process COM object answers for the graph and its control, event, position and audio
 * interfaces, so code under test gets all of them through QueryInterface with no DirectShow
 * filters involved. A test thread queues completion results with Complete, the thread inside
 * WaitForCompletion takes them one per call, and WaitUntilConsumed tells the test when the last
 * one has been acted on. That exchange goes through one mutex and one condition variable. The call
 * counters are atomics outside that lock, so a test can poll them while another thread drives the
 * graph. Most methods outside this path answer E_NOTIMPL.
 */
#pragma once

// A filter graph that plays nothing: the DirectShow back end's worker meets scripted
// WaitForCompletion results (the end of a file, an abort, a wrong state), and the
// graph records what the back end asked of it.

#include <dshow.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

// The object lives and dies with its C++ owner, not with its reference count, so it must outlive
// each interface pointer handed out and each thread still calling it.
class FakeFilterGraph final : public IGraphBuilder,
                              public IMediaControl,
                              public IMediaEvent,
                              public IMediaPosition,
                              public IBasicAudio {
public:
    // The next WaitForCompletion result; until one is queued a wait times out with E_ABORT.
    void Complete(HRESULT hr, long code)
    {
        // WaitForCompletion tests the queue under the same lock, so a result cannot slip in
        // between its check and its sleep and go unnoticed.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Results.emplace_back(hr, code);
        // The worker and the test can both sleep on this one condition variable, so waking a
        // single thread might wake the wrong one and leave the other to time out.
        m_Changed.notify_all();
    }
    // Waits until the worker took every queued result and came back for the next (so it has acted on
    // the last one); false after the time-out.
    bool WaitUntilConsumed(DWORD timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // An empty queue alone only shows that the result was taken. If wait 1 takes it, both
        // counts are 1 and this stays false while the worker reacts; its next call makes m_nWaits
        // 2, and 2 > 1 ends the wait. With nothing ever queued, the first wait is enough (1 > 0).
        return m_Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                [&] { return m_Results.empty() && m_nWaits > m_nWaitsAtLastResult; });
    }
    // Counts the owner's own reference too, so 1 means every interface has been given back.
    ULONG References() const { return m_nReferences; }

    // Run and Stop count before they wait on a hold, so a test can see that a call has arrived
    // while it is still blocked.
    std::atomic<int> renders {0}, runs {0}, stops {0}, rewinds {0};
    // Set, a Stop waits until it is signalled: a graph whose streaming thread sits in a read that does not return.
    HANDLE holdStops = nullptr;
    // Set, a Run and a Pause wait the same way (a parser's pull thread held in a read answers no state change).
    HANDLE holdRunsAndPauses = nullptr;
    std::atomic<int> pauses {0};
    // The last value put, in DirectShow's hundredths of a decibel: 0 is full loudness, -10000
    // silence. It is stored without a range check.
    std::atomic<long> volume {0};

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        // Each base has its own vtable pointer, so the cast must name the exact interface asked
        // for. IUnknown goes through IGraphBuilder every time because COM identity needs the same
        // pointer for each such query.
        if (riid == IID_IUnknown || riid == IID_IGraphBuilder || riid == IID_IFilterGraph)
            *ppv = static_cast<IGraphBuilder*>(this);
        else if (riid == IID_IMediaControl)
            *ppv = static_cast<IMediaControl*>(this);
        else if (riid == IID_IMediaEvent)
            *ppv = static_cast<IMediaEvent*>(this);
        else if (riid == IID_IMediaPosition)
            *ppv = static_cast<IMediaPosition*>(this);
        else if (riid == IID_IBasicAudio)
            *ppv = static_cast<IBasicAudio*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_nReferences; }
    // Reaching zero deletes nothing, so a graph held as a plain member or local is not freed
    // twice.
    ULONG STDMETHODCALLTYPE Release() override { return --m_nReferences; }

    // IDispatch (shared by the four automation interfaces)
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    // IFilterGraph / IGraphBuilder
    HRESULT STDMETHODCALLTYPE AddFilter(IBaseFilter*, LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RemoveFilter(IBaseFilter*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFilters(IEnumFilters**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FindFilterByName(LPCWSTR, IBaseFilter**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ConnectDirect(IPin*, IPin*, const AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reconnect(IPin*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Disconnect(IPin*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetDefaultSyncSource() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Connect(IPin*, IPin*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Render(IPin*) override { return E_NOTIMPL; }
    // Succeeds for any name without touching the disk, so tests can open paths that do not exist.
    HRESULT STDMETHODCALLTYPE RenderFile(LPCWSTR, LPCWSTR) override { return ++renders, S_OK; }
    HRESULT STDMETHODCALLTYPE AddSourceFilter(LPCWSTR, LPCWSTR, IBaseFilter**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetLogFile(DWORD_PTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Abort() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ShouldOperationContinue() override { return E_NOTIMPL; }

    // IMediaControl
    HRESULT STDMETHODCALLTYPE Run() override
    {
        ++runs;
        if (holdRunsAndPauses) WaitForSingleObject(holdRunsAndPauses, INFINITE);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Pause() override
    {
        ++pauses;
        if (holdRunsAndPauses) WaitForSingleObject(holdRunsAndPauses, INFINITE);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Stop() override
    {
        ++stops;
        if (holdStops) WaitForSingleObject(holdStops, INFINITE);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetState(LONG, OAFilterState*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RenderFile(BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AddSourceFilter(BSTR, IDispatch**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_FilterCollection(IDispatch**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_RegFilterCollection(IDispatch**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE StopWhenReady() override { return E_NOTIMPL; }

    // IMediaEvent
    HRESULT STDMETHODCALLTYPE GetEventHandle(OAEVENT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetEvent(long*, LONG_PTR*, LONG_PTR*, long) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE WaitForCompletion(long msTimeout, long* pEvCode) override
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        ++m_nWaits;
        // Tells WaitUntilConsumed that the worker is back; timed-out waits count as well.
        m_Changed.notify_all();
        // The lock is released while this sleeps, which lets Complete queue a result in the
        // meantime.
        m_Changed.wait_for(lock, std::chrono::milliseconds(msTimeout), [&] { return !m_Results.empty(); });
        if (m_Results.empty()) {
            *pEvCode = 0;
            return E_ABORT;
        }
        const std::pair<HRESULT, long> result = m_Results.front();
        m_Results.pop_front();
        // No notification is needed here, because WaitUntilConsumed cannot become true before the
        // next wait raises m_nWaits.
        m_nWaitsAtLastResult = m_nWaits;
        *pEvCode = result.second;
        return result.first;
    }
    HRESULT STDMETHODCALLTYPE CancelDefaultHandling(long) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RestoreDefaultHandling(long) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FreeEventParams(long, LONG_PTR, LONG_PTR) override { return S_OK; }

    // IMediaPosition
    HRESULT STDMETHODCALLTYPE get_Duration(REFTIME* pLength) override { return *pLength = 4.0, S_OK; }
    HRESULT STDMETHODCALLTYPE put_CurrentPosition(REFTIME time) override
    {
        // Only a seek to the very start counts; other seeks succeed without a trace.
        if (time == 0.0) ++rewinds;
        return S_OK;
    }
    // Fixed, whatever was run or sought, so a test that reads 1.5 from the player knows the value
    // came from the graph.
    HRESULT STDMETHODCALLTYPE get_CurrentPosition(REFTIME* pTime) override { return *pTime = 1.5, S_OK; }
    HRESULT STDMETHODCALLTYPE get_StopTime(REFTIME*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_StopTime(REFTIME) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_PrerollTime(REFTIME*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_PrerollTime(REFTIME) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Rate(double) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Rate(double*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CanSeekForward(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CanSeekBackward(LONG*) override { return E_NOTIMPL; }

    // IBasicAudio
    HRESULT STDMETHODCALLTYPE put_Volume(long value) override { return volume = value, S_OK; }
    HRESULT STDMETHODCALLTYPE get_Volume(long* pValue) override { return *pValue = volume, S_OK; }
    HRESULT STDMETHODCALLTYPE put_Balance(long) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Balance(long*) override { return E_NOTIMPL; }

private:
    // Starts at 1 for the owner, as COM objects do on creation.
    std::atomic<ULONG> m_nReferences {1};
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    // First in, first out: results queued together are handed out over successive waits.
    std::deque<std::pair<HRESULT, long>> m_Results;
    unsigned m_nWaits = 0;
    unsigned m_nWaitsAtLastResult = 0;
};
