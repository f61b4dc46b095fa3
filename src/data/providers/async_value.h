#pragma once
// What an asynchronous provider holds: loading, a value, or the failure of its last
// computation. A reload keeps the last value beside `loading`, so a list keeps its rows
// until the new answer lands.
#include "core/network/api_exception.h"

#include <QString>

#include <exception>
#include <optional>
#include <utility>

template <typename T>
class AsyncValue {
public:
    // Loading, with nothing to show yet.
    AsyncValue() = default;

    static AsyncValue loading(std::optional<T> previous = std::nullopt)
    {
        AsyncValue v;
        v.m_value = std::move(previous);
        return v;
    }
    static AsyncValue data(T value)
    {
        AsyncValue v;
        v.m_loading = false;
        v.m_value.emplace(std::move(value));
        return v;
    }
    // A failure replaces the value: the screen shows the error, not stale rows.
    static AsyncValue failure(std::exception_ptr error)
    {
        AsyncValue v;
        v.m_loading = false;
        v.m_error = std::move(error);
        return v;
    }

    bool isLoading() const { return m_loading; }
    bool hasValue() const { return m_value.has_value(); }
    bool hasError() const { return m_error != nullptr; }
    // Loading again while the last value is still shown.
    bool isRefreshing() const { return m_loading && m_value.has_value(); }

    // Only when hasValue().
    const T& value() const { return *m_value; }
    const std::optional<T>& valueOrNone() const { return m_value; }
    std::exception_ptr error() const { return m_error; }
    // The text a screen shows for the failure; empty without one.
    QString errorText() const { return m_error ? describeError(m_error) : QString(); }

private:
    bool m_loading = true;
    std::optional<T> m_value;
    std::exception_ptr m_error;
};
