// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLEHOST_CONCURRENTTABLE_P_H
#define PANTRELLEHOST_CONCURRENTTABLE_P_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace PantrelleHost {
namespace Internal {

// A hash set that only grows, read without a lock: every Java call looks its class and member up
// here, so a hit must cost no more than hashing the key. Entries carry their hash and live as long
// as the table; writers serialise on a mutex and publish with release stores.
template <typename Entry>
class ConcurrentTable
{
public:
    ConcurrentTable() : m_slots(newSlots(64)) { m_allSlots.emplace_back(m_slots.load()); }

    template <typename Matches>
    Entry *find(std::size_t hash, Matches matches) const
    {
        const Slots *slots = m_slots.load(std::memory_order_acquire);
        for (std::size_t i = hash & slots->mask;; i = (i + 1) & slots->mask) {
            Entry *entry = slots->entries[i].load(std::memory_order_acquire);
            if (!entry)
                return nullptr;
            if (entry->hash == hash && matches(*entry))
                return entry;
        }
    }

    // Adds the entry unless a matching one got in first; returns the entry that is in the table.
    template <typename Matches>
    Entry *insert(std::unique_ptr<Entry> entry, Matches matches)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (Entry *existing = find(entry->hash, matches))
            return existing;
        Slots *slots = m_slots.load(std::memory_order_relaxed);
        if (2 * (m_count + 1) > slots->mask + 1) {
            slots = grow(*slots);
        }
        Entry *added = entry.release();
        m_entries.emplace_back(added);
        place(*slots, added);
        ++m_count;
        return added;
    }

private:
    struct Slots
    {
        std::size_t mask;
        std::unique_ptr<std::atomic<Entry *>[]> entries;
    };

    static Slots *newSlots(std::size_t capacity)
    {
        auto *slots = new Slots{capacity - 1, std::make_unique<std::atomic<Entry *>[]>(capacity)};
        for (std::size_t i = 0; i < capacity; ++i)
            slots->entries[i].store(nullptr, std::memory_order_relaxed);
        return slots;
    }

    static void place(Slots &slots, Entry *entry)
    {
        std::size_t i = entry->hash & slots.mask;
        while (slots.entries[i].load(std::memory_order_relaxed))
            i = (i + 1) & slots.mask;
        slots.entries[i].store(entry, std::memory_order_release);
    }

    // Readers may still walk the old slots, so they stay allocated.
    Slots *grow(const Slots &old)
    {
        Slots *bigger = newSlots(2 * (old.mask + 1));
        for (std::size_t i = 0; i <= old.mask; ++i) {
            if (Entry *entry = old.entries[i].load(std::memory_order_relaxed))
                place(*bigger, entry);
        }
        m_allSlots.emplace_back(bigger);
        m_slots.store(bigger, std::memory_order_release);
        return bigger;
    }

    std::atomic<Slots *> m_slots;
    std::mutex m_mutex;
    std::size_t m_count = 0;
    std::vector<std::unique_ptr<Slots>> m_allSlots;
    std::vector<std::unique_ptr<Entry>> m_entries;
};

// A string hashed eight bytes at a time; the lookups hash class, member and signature names on
// every call.
struct HashedText
{
    explicit HashedText(const char *text, std::size_t seed = 0x9e3779b97f4a7c15ull)
        : text(text), length(std::strlen(text)), hash(seed)
    {
        std::size_t i = 0;
        for (; i + 8 <= length; i += 8)
            hash = mix(hash, load(text + i, 8));
        hash = mix(hash, load(text + i, length - i) ^ (std::uint64_t(length) << 56));
    }

    bool equals(const std::string &other) const
    {
        return other.size() == length && std::memcmp(other.data(), text, length) == 0;
    }

    static std::uint64_t mix(std::uint64_t hash, std::uint64_t value)
    {
        hash = (hash ^ value) * 0xff51afd7ed558ccdull;
        return hash ^ (hash >> 32);
    }

    const char *text;
    std::size_t length;
    std::uint64_t hash;

private:
    static std::uint64_t load(const char *bytes, std::size_t count)
    {
        std::uint64_t value = 0;
        std::memcpy(&value, bytes, count);
        return value;
    }
};

}
}

#endif
