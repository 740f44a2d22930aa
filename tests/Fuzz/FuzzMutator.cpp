// Mutations for binary formats (bit flips, boundary values in size and count
// fields, truncation, splices) and for text formats (separators, long lines,
// deep nesting, odd numbers, cut UTF-8 sequences).

#include "FuzzMutator.h"

#include <algorithm>
#include <cctype>

namespace Fuzz {

namespace {

const std::uint32_t kBoundaries32[] = {0, 1, 2, 0x7F, 0x80, 0xFF, 0x100, 0x7FFF, 0x8000, 0xFFFF, 0x10000, 0x7FFFFFFF,
        0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu, 0xFFFFFFF0u, 0x40000000u};
const char* const kNumbers[] = {"0", "-0", "1e39", "-1e39", "1e-45", "1e308", "1e-400", "nan", "-nan", "inf", "-inf",
        "1.#INF", "4294967295", "4294967296", "2147483647", "-2147483648", "-2147483649", "99999999999999999999999",
        "0x7fffffff", "0.000000000000000000001", "1e", ".", "-", "+.e5", "3.4028236e38"};
const char kSeparators[] = " \t\r\n.;,:<>{}()[]=#%/\\\"'&-+_*!?";
const std::string kBadUtf8[] = {"\xC3", "\xE2\x82", "\xF0\x9F\x98", "\xC0\x80", "\xFF", "\xFE\xFF", "\xED\xA0\x80",
        "\xF8\x88\x80\x80\x80", std::string(1, '\0')};

} // namespace

Mutator::Mutator(std::uint64_t seed, const Target& target) : m_state(seed | 1), m_target(target) { }

std::uint64_t Mutator::Next()
{
    // xorshift64*: fast, and a run is repeated by its seed.
    m_state ^= m_state >> 12;
    m_state ^= m_state << 25;
    m_state ^= m_state >> 27;
    return m_state * 0x2545F4914F6CDD1DULL;
}

std::string Mutator::Mutate(const std::string& input, const std::string& other)
{
    std::string data = input;
    const std::size_t count = std::size_t(1) << Below(4);
    for (std::size_t i = 0; i < count; ++i) MutateOnce(data, other);
    if (data.size() > m_target.maxSize) data.resize(m_target.maxSize);
    return data;
}

std::size_t Mutator::ChunkLength(std::size_t limit)
{
    if (limit == 0) return 0;
    // Mostly short chunks, sometimes long ones.
    const std::size_t cap = Below(8) == 0 ? limit : std::min<std::size_t>(limit, 32);
    return 1 + Below(cap);
}

std::string Mutator::Token()
{
    if (!m_target.tokens.empty() && Below(4) != 0) return m_target.tokens[Below(m_target.tokens.size())];
    return std::string(1, kSeparators[Below(sizeof(kSeparators) - 1)]);
}

void Mutator::PutNumber(std::string& data, std::uint32_t value, int bytes)
{
    if (data.size() < static_cast<std::size_t>(bytes)) return;
    const std::size_t at = Below(data.size() - bytes + 1);
    for (int i = 0; i < bytes; ++i) data[at + i] = static_cast<char>(value >> (8 * i));
}

void Mutator::MutateOnce(std::string& data, const std::string& other)
{
    if (m_target.format == Format::Text && Below(3) != 0)
        TextMutation(data);
    else
        BinaryMutation(data, other);
}

void Mutator::BinaryMutation(std::string& data, const std::string& other)
{
    switch (Below(11)) {
    case 0: // bit flip
        if (!data.empty()) data[Below(data.size())] ^= static_cast<char>(1u << Below(8));
        break;
    case 1: // boundary byte
        if (!data.empty()) data[Below(data.size())] = static_cast<char>(kBoundaries32[Below(7)]);
        break;
    case 2: PutNumber(data, kBoundaries32[Below(sizeof(kBoundaries32) / sizeof(kBoundaries32[0]))], 2); break;
    case 3: { // a size or count field: a boundary, or near the input's own length
        const std::uint32_t size = static_cast<std::uint32_t>(data.size());
        // Not "near": windows.h defines it away, and a unity batch may have included windows.h first.
        const std::uint32_t nearSize[] = {size, size + 1, size - 1, size / 2, size * 2};
        PutNumber(data,
                Below(2) ? kBoundaries32[Below(sizeof(kBoundaries32) / sizeof(kBoundaries32[0]))] : nearSize[Below(5)],
                4);
        break;
    }
    case 4: // small arithmetic on a byte
        if (!data.empty()) data[Below(data.size())] += static_cast<char>(static_cast<int>(Below(35)) - 17);
        break;
    case 5: // truncation
        if (!data.empty()) data.resize(Below(data.size()));
        break;
    case 6: { // delete a chunk
        if (data.empty()) break;
        const std::size_t at = Below(data.size());
        data.erase(at, ChunkLength(data.size() - at));
        break;
    }
    case 7: { // copy a chunk elsewhere
        if (data.empty()) break;
        const std::size_t from = Below(data.size());
        const std::string chunk = data.substr(from, ChunkLength(data.size() - from));
        data.insert(Below(data.size() + 1), chunk);
        break;
    }
    case 8: { // splice with another entry
        if (other.empty()) break;
        const std::size_t keep = Below(data.size() + 1);
        const std::size_t from = Below(other.size());
        data = data.substr(0, keep) + other.substr(from);
        break;
    }
    case 9: { // random bytes
        if (data.empty()) break;
        const std::size_t at = Below(data.size());
        const std::size_t length = ChunkLength(data.size() - at);
        for (std::size_t i = 0; i < length; ++i) data[at + i] = static_cast<char>(Next());
        break;
    }
    default: data.insert(Below(data.size() + 1), Token()); break;
    }
}

void Mutator::TextMutation(std::string& data)
{
    switch (Below(8)) {
    case 0: { // a separator or a word of the format
        data.insert(Below(data.size() + 1), Token());
        break;
    }
    case 1: { // a long line: one chunk or character many times
        std::string unit = data.empty() || Below(2) ? std::string(1, kSeparators[Below(sizeof(kSeparators) - 1)])
                                                    : data.substr(Below(data.size()), 1 + Below(8));
        const std::size_t times = 64 + Below(Below(2) ? 4096 : 70000);
        std::string run;
        for (std::size_t i = 0; i < times && run.size() < m_target.maxSize; ++i) run += unit;
        data.insert(Below(data.size() + 1), run);
        break;
    }
    case 2: { // deep nesting: a word of the format repeated
        const std::string unit = Token();
        const std::size_t times = 16 + Below(Below(2) ? 512 : 40000);
        std::string run;
        for (std::size_t i = 0; i < times && run.size() < m_target.maxSize; ++i) run += unit;
        data.insert(Below(data.size() + 1), run);
        break;
    }
    case 3: { // a number replaced by an odd one
        const std::string number = kNumbers[Below(sizeof(kNumbers) / sizeof(kNumbers[0]))];
        std::size_t at = data.empty() ? 0 : data.find_first_of("0123456789", Below(data.size()));
        if (at == std::string::npos) at = Below(data.size() + 1);
        std::size_t end = at;
        while (end < data.size() && (std::isdigit(static_cast<unsigned char>(data[end])) || data[end] == '.')) ++end;
        data.replace(at, end - at, number);
        break;
    }
    case 4: { // a line copied, dropped or moved
        if (data.empty()) break;
        std::size_t start = data.rfind('\n', Below(data.size()));
        start = start == std::string::npos ? 0 : start + 1;
        std::size_t end = data.find('\n', start);
        end = end == std::string::npos ? data.size() : end + 1;
        const std::string line = data.substr(start, end - start);
        if (Below(2)) data.erase(start, end - start);
        data.insert(Below(data.size() + 1), line);
        break;
    }
    case 5: { // cut or broken UTF-8, at the end half of the time
        const std::string bytes = kBadUtf8[Below(sizeof(kBadUtf8) / sizeof(kBadUtf8[0]))];
        if (Below(2))
            data += bytes;
        else
            data.insert(Below(data.size() + 1), bytes);
        break;
    }
    case 6: // cut the text anywhere
        if (!data.empty()) data.resize(Below(data.size()));
        break;
    default: { // line ends of the other kind
        const std::size_t at = data.find('\n', Below(data.size() + 1));
        if (at != std::string::npos) data.replace(at, 1, Below(2) ? "\r\n" : "\r");
        break;
    }
    }
}

} // namespace Fuzz
