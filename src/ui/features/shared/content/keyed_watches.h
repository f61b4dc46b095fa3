#pragma once
// What the sermon and document lists share.
//
// A list screen's watches on a family: one per filter combination visited while the screen
// lives, so coming back to one shows its cached list at once. They go with the screen.
#include "core/utils/guarded_task.h"
#include "data/providers/async_provider.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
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

// The search box of the sermon and document lists: the trimmed text applies when submitted,
// and an emptied box drops the search at once; other typing waits for the submit.
class AppliedSearch {
public:
    // True when the applied text changed.
    bool submit(const QString& text)
    {
        const QString applied = text.trimmed();
        if (applied == m_text)
            return false;
        m_text = applied;
        return true;
    }
    bool edited(const QString& text)
    {
        if (!text.isEmpty() || m_text.isEmpty())
            return false;
        m_text.clear();
        return true;
    }
    const QString& text() const { return m_text; }
    // For a provider key: none when nothing is applied.
    std::optional<QString> key() const { return m_text.isEmpty() ? std::nullopt : std::optional<QString>(m_text); }

private:
    QString m_text;
};

// Pull to refresh: reads the list again now; `busy` is set until the new answer is in.
template <typename T>
void refreshList(QObject* owner, AsyncProvider<T>* list, bool& busy, std::function<void()> changed)
{
    if (!list || busy)
        return;
    busy = true;
    changed();
    runGuarded(
        owner, [list] { return list->refresh(); }, [](const T&) {}, [](const QString&) {},
        [&busy, changed] {
            busy = false;
            changed();
        });
}
