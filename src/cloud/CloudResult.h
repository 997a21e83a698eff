#pragma once

#include "CloudError.h"

#include <optional>
#include <utility>

// What an operation of the server client gives back: its value, or the error that stopped it.
template <typename T> class CloudResult
{
public:
    CloudResult() = default; // neither yet; only for waiting helpers that fill it in later
    CloudResult(T value) : m_value(std::move(value)) {}
    CloudResult(CloudError error) : m_error(std::move(error)) {}

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }

    const T &value() const { return *m_value; }
    T &value() { return *m_value; }
    T take() { return std::move(*m_value); }
    const T *operator->() const { return &*m_value; }
    const T &operator*() const { return *m_value; }

    const CloudError &error() const { return *m_error; }

private:
    std::optional<T> m_value;
    std::optional<CloudError> m_error;
};

template <> class CloudResult<void>
{
public:
    CloudResult() = default;
    CloudResult(CloudError error) : m_error(std::move(error)), m_done(false) {}
    static CloudResult done() { return CloudResult(true); }

    bool ok() const { return m_done; }
    explicit operator bool() const { return ok(); }
    const CloudError &error() const { return *m_error; }

private:
    explicit CloudResult(bool done) : m_done(done) {}
    std::optional<CloudError> m_error;
    bool m_done = false;
};
