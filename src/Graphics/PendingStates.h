#pragma once

#include <windows.h>

#include <cstring>

// The cells of one family of device states (render, texture-stage or sampler
// states) whose wanted value may differ from the device's: the render-state
// cache gives the device only what still differs when a draw needs it, so a
// state set and given back between two draws never reaches the device.
template <unsigned Cells> class CPendingStates {
public:
    CPendingStates() { std::memset(m_pending, 0, sizeof(m_pending)); }

    void Mark(unsigned cell)
    {
        if (m_pending[cell]) return;
        m_pending[cell] = true;
        m_cells[m_count++] = cell;
    }

    unsigned Count() const { return m_count; }
    unsigned Cell(unsigned index) const { return m_cells[index]; }

    void Clear()
    {
        for (unsigned i = 0; i < m_count; ++i) m_pending[m_cells[i]] = false;
        m_count = 0;
    }

private:
    bool m_pending[Cells];
    unsigned m_cells[Cells];
    unsigned m_count = 0;
};
