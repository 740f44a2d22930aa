// The keys and mouse buttons down as a screensaver run begins: the Enter of the Run box or of a focused button, the
// second press of Explorer's double click. Their release comes a moment after the start and the system counts it as
// input, yet it is no input of the user's to the run. The module notes them as it begins and hands them on to the
// player it starts, which may begin after they were released.
#pragma once

#include <bitset>
#include <functional>
#include <string>

class CHeldInput {
public:
    // Whether a key (a virtual-key code; the mouse buttons are codes too) is down now.
    using KeyReader = std::function<bool(unsigned key)>;

    // What the system's asynchronous key state shows down now.
    static CHeldInput Now();
    // The reading of Now: the system's asynchronous key state.
    static bool IsKeyDown(unsigned key);

    // Hands these on to the programs this process starts from now on.
    void HandOn() const;
    // What the program that started this one handed on, taken out of the environment: no program this one starts
    // inherits it.
    static CHeldInput TakeHandedOn();

    // The codes as two hex digits each, apart by blanks ("0D 01"); FromText skips what is no such code.
    std::string Text() const;
    static CHeldInput FromText(const std::string& text);

    void Add(unsigned key);
    void Add(const CHeldInput& other) { m_Keys |= other.m_Keys; }
    bool Has(unsigned key) const { return key < m_Keys.size() && m_Keys.test(key); }
    bool IsEmpty() const { return m_Keys.none(); }
    // Whether any of these is down, as the reader says.
    bool AnyDown(const KeyReader& isDown) const;

private:
    std::bitset<256> m_Keys;
};
