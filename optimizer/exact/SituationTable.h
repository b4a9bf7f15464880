// Situations the depth-first search has searched to the end, and what their leaves are at
// least.
//
// A situation is what everything below a node depends on: the remaining parts, the open
// scraps the search branches on in their order, with their sizes, the significant scraps and
// the panes used. Two nodes in the same situation have the same tree below them, leaf for
// leaf with the same panes and significant scraps (their placements differ in pane numbers
// and positions only). So a bound found below one is a bound below the other: every leaf has
// at least `panes` panes, and those with exactly `panes` at least `significant` significant
// scraps. When the search's rules say that no such leaf can count, the second node need not
// be searched. The bound is a fact about the tree, not about when it was searched, so the
// order of the two nodes, the threads and the plans kept meanwhile do not matter; the rules
// are asked each time with what they know then.
//
// An intermediate stage keeps one plan and most of its leaves change nothing: they are worse
// than that plan, or as good and ranked after it or with it. Whether a leaf replaces the kept
// plan depends only on its panes, significant scraps and scrap areas, and on the kept plan's.
// So when a subtree in some situation replaced nothing while the plan kept had certain scrap
// areas, a subtree in the same situation, met while the kept plan has the same panes,
// significant scraps and scrap areas, replaces nothing either: its leaves come in the same
// order with the same areas, and each is ranked against the same areas. Such an entry notes
// what was kept (as a hash of it) and that nothing below replaced it.
//
// What the table holds are facts about trees, true whoever found them: the threads of a stage
// share one table, each bucket behind a lock of its own.
//
// A situation is known by two independent 64-bit hashes of it. The table holds a bounded
// number of them; one that is overwritten only costs searching that subtree again.
#pragma once

#include "optimizer/Search.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <optional>

namespace lumisect {

// The tables of situations of one calculation take at most this much together.
inline constexpr std::size_t kSituationBytes = std::size_t{16} << 20;

// What the sink keeps, where it knows it while searching: a hash of its panes, significant
// scraps and scrap areas, and a count that grows whenever the plan kept is replaced.
struct KeptView {
    std::uint64_t fingerprint = 0;
    std::uint64_t changes = 0;
};

// A lower bound on the leaves below a node (see the file comment).
struct LeafBound {
    static constexpr int kNone = 0xFFFF; // no leaf and no cut-off yet
    int panes = kNone;
    int significant = kNone;

    // Leaves with `p` panes and at least `s` significant scraps lie below.
    void Note(int p, int s) {
        if (p < panes) {
            panes = p;
            significant = s;
        } else if (p == panes && s < significant) {
            significant = s;
        }
    }
    void Note(const LeafBound& other) { Note(other.panes, other.significant); }
};

class SituationTable {
public:
    struct Key {
        std::uint64_t first = 0;
        std::uint64_t second = 0;
    };

    // 2^log2Buckets buckets of two entries each; with `shared`, for several threads at once.
    explicit SituationTable(unsigned log2Buckets = 15, bool shared = false)
        : m_nEntries(std::size_t{2} << log2Buckets), m_nMask((std::size_t{1} << log2Buckets) - 1) {
        // Zeroed memory is a table of empty entries, and the system hands it out untouched:
        // a small job pays only for the pages it writes.
        m_entries.reset(static_cast<Entry*>(std::calloc(m_nEntries, sizeof(Entry))));
        if (!m_entries) {
            throw std::bad_alloc();
        }
        if (shared) {
            m_locks = std::make_unique<std::atomic<bool>[]>(m_nMask + 1);
        }
    }

    // The table is for the search's start with this key: emptied when it was for another.
    void Start(const Key& key) {
        const std::lock_guard start(m_startMutex);
        if (m_bStarted && (key.first != m_start.first || key.second != m_start.second)) {
            std::fill(m_entries.get(), m_entries.get() + m_nEntries, Entry{});
        }
        m_start = key;
        m_bStarted = true;
    }

    // What is known of a situation searched to the end.
    struct Known {
        LeafBound bound;
        // Nothing below replaced the plan kept: an entry of the situation together with the
        // areas set aside and the kept plan.
        bool replacedNothing = false;
    };

    // What is stored for the situation, if anything.
    std::optional<Known> Find(const Key& key) const {
        const std::size_t index = key.first & m_nMask;
        const BucketLock lock(*this, index);
        const Entry* bucket = &m_entries[index * 2];
        for (int i = 0; i < 2; ++i) {
            if (bucket[i].work != 0 && bucket[i].key.first == key.first &&
                bucket[i].key.second == key.second) {
                return bucket[i].known;
            }
        }
        return std::nullopt;
    }

    // Keeps what is known of a situation whose search took `work` nodes; of the two in its
    // bucket, the one that took less work makes room.
    void Store(const Key& key, const Known& known, std::uint64_t work) {
        const std::size_t index = key.first & m_nMask;
        const BucketLock lock(*this, index);
        Entry* bucket = &m_entries[index * 2];
        const auto clipped = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(std::max<std::uint64_t>(work, 1), UINT32_MAX));
        Entry* slot = bucket[0].work <= bucket[1].work ? &bucket[0] : &bucket[1];
        for (int i = 0; i < 2; ++i) {
            if (bucket[i].key.first == key.first && bucket[i].key.second == key.second) {
                slot = &bucket[i];
            }
        }
        slot->key = key;
        slot->known = known;
        slot->work = clipped;
    }

    // The log2 of the most buckets that fit into `bytes`, within 2^10 to 2^18.
    static unsigned BucketsFor(std::size_t bytes) {
        unsigned log2 = 10;
        while (log2 < 18 && (std::size_t{2} << (log2 + 1)) * sizeof(Entry) <= bytes) {
            ++log2;
        }
        return log2;
    }

private:
    struct Entry {
        Key key;
        Known known;
        std::uint32_t work = 0; // 0: empty
    };
    // Holds a bucket's lock, when the table is shared.
    class BucketLock {
    public:
        BucketLock(const SituationTable& table, std::size_t index)
            : m_pLock(table.m_locks ? &table.m_locks[index] : nullptr) {
            if (m_pLock != nullptr) {
                while (m_pLock->exchange(true, std::memory_order_acquire)) {
                    while (m_pLock->load(std::memory_order_relaxed)) {
                    }
                }
            }
        }
        ~BucketLock() {
            if (m_pLock != nullptr) {
                m_pLock->store(false, std::memory_order_release);
            }
        }
        BucketLock(const BucketLock&) = delete;
        BucketLock& operator=(const BucketLock&) = delete;

    private:
        std::atomic<bool>* m_pLock;
    };

    struct Free {
        void operator()(Entry* entries) const { std::free(entries); }
    };
    std::size_t m_nEntries;
    std::unique_ptr<Entry[], Free> m_entries;
    std::size_t m_nMask;
    std::unique_ptr<std::atomic<bool>[]> m_locks; // one for each bucket, when shared
    std::mutex m_startMutex;
    Key m_start;
    bool m_bStarted = false;
};

// Two hashes of a sequence of 64-bit words, independent enough that a situation mistaken for
// another is far less likely than a fault of the machine.
class SituationHasher {
public:
    void Add(std::uint64_t word) {
        m_first = Mix(m_first ^ word, 0x9E3779B97F4A7C15ull);
        m_second = Mix(m_second + word * 0xD6E8FEB86659FD93ull, 0xC2B2AE3D27D4EB4Full);
    }
    SituationTable::Key Result() const {
        return {Finish(m_first), Finish(m_second ^ 0x5851F42D4C957F2Dull)};
    }

private:
    static std::uint64_t Mix(std::uint64_t value, std::uint64_t factor) {
        value *= factor;
        return value ^ (value >> 29);
    }
    static std::uint64_t Finish(std::uint64_t value) {
        value ^= value >> 33;
        value *= 0xFF51AFD7ED558CCDull;
        value ^= value >> 33;
        value *= 0xC4CEB9FE1A85EC53ull;
        return value ^ (value >> 33);
    }
    std::uint64_t m_first = 0x243F6A8885A308D3ull;
    std::uint64_t m_second = 0x13198A2E03707344ull;
};

} // namespace lumisect
