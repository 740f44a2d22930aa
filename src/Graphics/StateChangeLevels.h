#pragma once

#include <windows.h>

#include <cstring>

// Nested change levels of one family of device states (render, texture-stage
// or sampler states). Each level remembers, once per state, the value the state
// had before its first change at that level, so a pop can give the device back
// exactly what the level changed, in first-change order.
template <unsigned Cells> class CStateChangeLevels {
public:
    static const unsigned LevelCount = 11; // the base level and 10 nested ones

    struct Record {
        unsigned cell;
        DWORD previous;
    };

    CStateChangeLevels() { Open(0); }

    // Records the value a cell had before its first change at the level.
    void Note(unsigned level, unsigned cell, DWORD previous)
    {
        Level& l = m_levels[level];
        if (l.changed[cell]) return;
        l.changed[cell] = true;
        l.records[l.count].cell = cell;
        l.records[l.count].previous = previous;
        ++l.count;
    }

    void Open(unsigned level)
    {
        Level& l = m_levels[level];
        std::memset(l.changed, 0, sizeof(l.changed));
        l.count = 0;
    }

    unsigned RecordCount(unsigned level) const { return m_levels[level].count; }
    const Record& GetRecord(unsigned level, unsigned index) const { return m_levels[level].records[index]; }

private:
    struct Level {
        bool changed[Cells];
        Record records[Cells + 1];
        unsigned count;
    };
    Level m_levels[LevelCount];
};
