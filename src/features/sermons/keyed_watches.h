#pragma once
// A list screen's watches on a family: one per filter combination visited while the screen
// lives, so coming back to one shows its cached list at once. They go with the screen.
#include "data/providers/async_provider.h"

#include <functional>
#include <utility>
#include <vector>

template <typename K, typename T>
class KeyedWatches {
public:
    // The entry of `key`, watched from now on; `onChange` runs for changes of that entry.
    AsyncProvider<T>& watch(Family<K, T>& family, const K& key, std::function<void()> onChange)
    {
        AsyncProvider<T>& entry = family(key);
        for (const auto& [k, _] : m_watches) {
            if (k == key)
                return entry;
        }
        m_watches.emplace_back(key, entry.watch([onChange = std::move(onChange)](const AsyncValue<T>&) { onChange(); }));
        entry.read();
        return entry;
    }

    void clear() { m_watches.clear(); }

private:
    std::vector<std::pair<K, Subscription>> m_watches;
};
