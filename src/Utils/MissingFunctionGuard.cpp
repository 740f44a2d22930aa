// The missing-function guard: a vectored handler resumes the thread at the
// point the guard saved when a guarded call raises the stub exception.
#include "Utils/MissingFunctionGuard.h"

namespace {

struct GuardFrame {
    CONTEXT resumeAt;
    volatile bool raised;
};

thread_local GuardFrame* t_pGuard = nullptr;

LONG CALLBACK ResumeAfterMissingFunction(EXCEPTION_POINTERS* info)
{
    GuardFrame* guard = t_pGuard;
    if (!guard || info->ExceptionRecord->ExceptionCode != MissingFunctionException) return EXCEPTION_CONTINUE_SEARCH;
    t_pGuard = nullptr;
    guard->raised = true;
    *info->ContextRecord = guard->resumeAt;
    return EXCEPTION_CONTINUE_EXECUTION;
}

void InstallHandlerOnce()
{
    // First in the list, so no other handler sees the stub's exception as a crash.
    static const PVOID handler = AddVectoredExceptionHandler(1, ResumeAfterMissingFunction);
    (void)handler;
}

} // namespace

// Not inlined: the saved context must belong to this frame, which stays alive
// for the whole guarded call.
__attribute__((noinline)) bool CallUnlessMissing(const std::function<void()>& call)
{
    InstallHandlerOnce();
    GuardFrame guard;
    guard.raised = false;
    GuardFrame* outer = t_pGuard;
    RtlCaptureContext(&guard.resumeAt);
    // Execution comes back here a second time, with raised set, when the call met a stub.
    if (!guard.raised) {
        t_pGuard = &guard;
        call();
    }
    t_pGuard = outer;
    return !guard.raised;
}
