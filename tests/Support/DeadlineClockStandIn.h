// The start's deadline on a clock the test holds. Each turn of the loading screen while a job runs moves it on by
// 4 s, but only once the job is where the test holds it up (held() says so): a worker the machine is slow to start,
// or a read that is merely slow, is then never given up before it got there, however loaded the machine. With no
// held, the clock stands still and every job runs in time.
#pragma once

#include <functional>

namespace TestSupport {

class DeadlineClockStandIn {
public:
    static constexpr double kSecondsATurn = 4.0;
    // A job that never gets where it is held would hang the test: after this many turns (some tens of real seconds)
    // the clock moves anyway, and the test fails on what it sees instead.
    static constexpr int kTurnsBeforeMovingAnyway = 3000;

    // Sets the deadline's clock and waiter; both are taken back when the stand-in goes.
    explicit DeadlineClockStandIn(std::function<bool()> held = nullptr);
    ~DeadlineClockStandIn();
    DeadlineClockStandIn(const DeadlineClockStandIn&) = delete;
    DeadlineClockStandIn& operator=(const DeadlineClockStandIn&) = delete;

    // The clock back at 1000 s with no turns counted; the deadline's Begin then counts from there.
    void Reset();

    // Where the job is held, asked at each turn.
    std::function<bool()> held;
    // Seconds the deadline's clock reads.
    double now = 1000.0;
    // The turns that moved the clock.
    int turns = 0;

private:
    int m_nWaitedTurns = 0;
};

} // namespace TestSupport
