// Name patterns from outside compiled for the library's polynomial (non-backtracking) matcher.
#include "Utils/NamePattern.h"

#include <algorithm>
#include <cctype>
#include <new>

namespace {

// The polynomial matcher unrolls counted repetitions into states: "a{2}{2}{2}…" doubles them per count and
// "(a{999}){999}" makes a million. Object names are at most 256 characters; the product of a pattern's counts stays
// as small. Past a few hundred copies compiling and matching grow faster than the states: "(.?){4095}x" took seconds
// to compile under the heap checks and a tenth of a second for each name it was matched against.
const unsigned long long kMostUnrolledStates = 256;
// A character class costs the compiler about as many heap blocks as this many unrolled states.
const size_t kClassStates = 512;

struct PatternTerms {
    // Saturates at one past the cap: a count is refused before it multiplies, and the product never wraps.
    unsigned long long copies = 1;
    size_t classes = 0;
};

bool IsClassEscape(char c)
{
    return c == 'd' || c == 'D' || c == 'w' || c == 'W' || c == 's' || c == 'S';
}

PatternTerms ScanPattern(const std::string& pattern)
{
    const unsigned long long refused = kMostUnrolledStates + 1;
    PatternTerms terms;
    bool inBrackets = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\\') {
            // "[\d\w]" is one class.
            if (!inBrackets && i + 1 < pattern.size() && IsClassEscape(pattern[i + 1])) ++terms.classes;
            ++i;
        } else if (inBrackets) {
            inBrackets = c != ']';
        } else if (c == '[') {
            inBrackets = true;
            ++terms.classes;
        } else if (c == '{' && terms.copies <= kMostUnrolledStates) {
            size_t end = i + 1;
            unsigned long long largest = 0;
            while (end < pattern.size() && pattern[end] != '}') {
                if (std::isdigit(static_cast<unsigned char>(pattern[end]))) {
                    // Digit by digit, held at the cap: strtoull saturated at 2^64 - 1 and the product then wrapped.
                    unsigned long long count = 0;
                    for (; end < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[end])); ++end)
                        count = std::min(refused, count * 10 + unsigned(pattern[end] - '0'));
                    largest = std::max(largest, count);
                } else {
                    ++end;
                }
            }
            // "{n,}" unrolls n copies and a loop.
            terms.copies = largest >= kMostUnrolledStates ? refused : std::min(refused, terms.copies * (largest + 1));
            i = end;
        }
    }
    return terms;
}

// Blocks for the matcher's bookkeeping during one match: carved from a buffer of its own and from chunks freed at
// its end, and a freed block kept for the next request of its size (the matcher copies one small vector for every
// state it reaches at every character).
class MatchPool {
public:
    MatchPool() : m_pOuter(s_pCurrent) { s_pCurrent = this; }
    ~MatchPool()
    {
        s_pCurrent = m_pOuter;
        while (m_pChunks) {
            Chunk* next = m_pChunks->next;
            ::operator delete(m_pChunks);
            m_pChunks = next;
        }
    }
    MatchPool(const MatchPool&) = delete;
    MatchPool& operator=(const MatchPool&) = delete;

    static MatchPool& Current() { return *s_pCurrent; }

    void* Allocate(size_t bytes)
    {
        const size_t grains = Grains(bytes);
        if (grains > kLargestGrains) return ::operator new(bytes);
        if (FreeBlock* block = m_FreeBlocks[grains]) {
            m_FreeBlocks[grains] = block->next;
            return block;
        }
        const size_t size = grains * kGrain;
        if (m_nLeft < size) {
            Chunk* chunk = static_cast<Chunk*>(::operator new(kChunkBytes));
            chunk->next = m_pChunks;
            m_pChunks = chunk;
            m_pNext = reinterpret_cast<char*>(chunk) + kGrain;
            m_nLeft = kChunkBytes - kGrain;
        }
        void* block = m_pNext;
        m_pNext += size;
        m_nLeft -= size;
        return block;
    }

    void Free(void* block, size_t bytes)
    {
        const size_t grains = Grains(bytes);
        if (grains > kLargestGrains) {
            ::operator delete(block);
            return;
        }
        m_FreeBlocks[grains] = new (block) FreeBlock {m_FreeBlocks[grains]};
    }

private:
    static constexpr size_t kGrain = 16;
    static constexpr size_t kLargestGrains = 32;
    static constexpr size_t kChunkBytes = 16 * 1024;
    struct FreeBlock {
        FreeBlock* next;
    };
    struct Chunk {
        Chunk* next;
    };

    static size_t Grains(size_t bytes) { return (bytes + kGrain - 1) / kGrain; }

    static thread_local MatchPool* s_pCurrent;
    MatchPool* const m_pOuter;
    alignas(16) char m_Buffer[1024];
    char* m_pNext = m_Buffer;
    size_t m_nLeft = sizeof(m_Buffer);
    Chunk* m_pChunks = nullptr;
    FreeBlock* m_FreeBlocks[kLargestGrains + 1] = {};
};

thread_local MatchPool* MatchPool::s_pCurrent = nullptr;

template <class T>
struct MatchPoolAllocator {
    using value_type = T;
    MatchPoolAllocator() = default;
    template <class U>
    MatchPoolAllocator(const MatchPoolAllocator<U>&) { }
    T* allocate(size_t count) { return static_cast<T*>(MatchPool::Current().Allocate(count * sizeof(T))); }
    void deallocate(T* block, size_t count) { MatchPool::Current().Free(block, count * sizeof(T)); }
};

template <class T, class U>
bool operator==(const MatchPoolAllocator<T>&, const MatchPoolAllocator<U>&) { return true; }
template <class T, class U>
bool operator!=(const MatchPoolAllocator<T>&, const MatchPoolAllocator<U>&) { return false; }

} // namespace

NamePatternCost MeasureNamePattern(const std::string& pattern)
{
    const PatternTerms terms = ScanPattern(pattern);
    NamePatternCost cost;
    // A pattern past the count cap is refused before it is compiled: that costs its length only.
    cost.states = pattern.size() * size_t(terms.copies > kMostUnrolledStates ? 1 : terms.copies);
    cost.compileStates = cost.states + terms.classes * kClassStates;
    return cost;
}

std::regex CompileNamePattern(const std::string& pattern)
{
    if (pattern.size() > kMaxNamePatternLength || ScanPattern(pattern).copies > kMostUnrolledStates)
        throw std::regex_error(std::regex_constants::error_complexity);
    // No caller reads a group: without them the matcher's vector per state holds the whole match only.
    return std::regex(pattern, std::regex::ECMAScript | std::regex::nosubs | std::regex_constants::__polynomial);
}

bool MatchesNamePattern(const std::string& name, const std::regex& pattern)
{
    MatchPool pool;
    std::match_results<std::string::const_iterator, MatchPoolAllocator<std::sub_match<std::string::const_iterator>>>
            results;
    return std::regex_match(name, results, pattern);
}
