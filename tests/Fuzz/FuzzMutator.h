#pragma once

// Makes a new input from a corpus entry with a few stacked mutations.

#include "FuzzTarget.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Fuzz {

class Mutator {
public:
    Mutator(std::uint64_t seed, const Target& target);

    // `other` is another corpus entry, for splices.
    std::string Mutate(const std::string& input, const std::string& other);

    std::uint64_t Next();
    std::size_t Below(std::size_t limit) { return limit ? static_cast<std::size_t>(Next() % limit) : 0; }

private:
    void MutateOnce(std::string& data, const std::string& other);
    void BinaryMutation(std::string& data, const std::string& other);
    void TextMutation(std::string& data);
    void PutNumber(std::string& data, std::uint32_t value, int bytes);
    std::string Token();
    std::size_t ChunkLength(std::size_t limit);

    std::uint64_t m_state;
    const Target& m_target;
};

} // namespace Fuzz
