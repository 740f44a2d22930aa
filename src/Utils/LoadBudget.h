// What one input file may make while it loads, in memory and in records: every record a loader keeps is charged here
// by its kind, and the first charge past either budget ends the file's loading with one log line that names the file
// and the kind that ran over. A new record kind is charged through the same call, never by a cap of its own.
#pragma once

#include <cstdint>
#include <string>

class CLoadBudget {
public:
    // A scene file's defaults, far above ours (the woodland's few thousand records take some tens of megabytes): a
    // hostile file stops at about a gigabyte of what it makes, and within a count its loading time allows.
    static constexpr uint64_t DefaultBytes = uint64_t(1) << 30;
    static constexpr uint64_t DefaultRecords = 200000;

    explicit CLoadBudget(const std::string& source, uint64_t bytes = DefaultBytes, uint64_t records = DefaultRecords);

    // Takes the bytes and records of one kept record off the budget; false, with nothing taken, when they are more
    // than is left. The first refusal logs; from there every charge is refused, so a file stops at one place.
    bool Charge(const char* kind, uint64_t bytes, uint64_t records = 1);
    bool IsSpent() const { return m_bSpent; }
    uint64_t GetBytesLeft() const { return m_nBytesLeft; }
    uint64_t GetRecordsLeft() const { return m_nRecordsLeft; }

private:
    std::string m_Source;
    uint64_t m_nBytes;
    uint64_t m_nRecords;
    uint64_t m_nBytesLeft;
    uint64_t m_nRecordsLeft;
    bool m_bSpent = false;
};
