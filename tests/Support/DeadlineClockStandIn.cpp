/*
 * Puts the shared start deadline on the test's clock while the object lives. Both callbacks
 * capture `this`, so the destructor must detach them.
 */
#include "DeadlineClockStandIn.h"

#include "Utils/StartDeadline.h"

namespace TestSupport {

DeadlineClockStandIn::DeadlineClockStandIn(std::function<bool()> heldUp) : held(std::move(heldUp))
{
    CStartDeadline& deadline = CStartDeadline::Instance();
    deadline.SetClock([this] { return now; });
    deadline.SetWaiter([this] {
        // A held-up turn skips the count. Otherwise turns 1 to 3000 leave the clock alone and turn
        // 3001 moves it from 1000 to 1004.
        if ((held && held()) || ++m_nWaitedTurns > kTurnsBeforeMovingAnyway) {
            now += kSecondsATurn;
            ++turns;
        }
    });
}

DeadlineClockStandIn::~DeadlineClockStandIn()
{
    CStartDeadline& deadline = CStartDeadline::Instance();
    deadline.SetWaiter(nullptr);
    deadline.SetClock(nullptr);
}

void DeadlineClockStandIn::Reset()
{
    now = 1000.0;
    turns = 0;
    m_nWaitedTurns = 0;
}

} // namespace TestSupport
