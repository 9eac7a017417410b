#pragma once

#include <QString>

#include <cassert>
#include <optional>
#include <utility>

// The outcome of an operation that can fail: a value, or the reason for the
// user in the program's language. std::expected would do this, but it needs
// C++23 and we build with C++20 (g++ 12), so this small type stands in.
//
//     Result<QString> read = read_cause_file(path);
//     if (!read.ok()) show(read.error());
//
// A failure is made with failure(reason) and converts to a Result of any
// type, so a function can pass on another's failure unchanged.

class Failure {
  public:
    explicit Failure(QString reason) : m_reason(std::move(reason)) {}
    const QString& reason() const& { return m_reason; }
    QString&& reason() && { return std::move(m_reason); }

  private:
    QString m_reason;
};

inline Failure failure(QString reason) {
    return Failure(std::move(reason));
}

template <typename T> class [[nodiscard]] Result {
  public:
    Result(Failure failure) : m_error(std::move(failure).reason()) {}
    static Result success(T value) { return Result(std::move(value)); }

    bool ok() const { return m_value.has_value(); }
    // Only on success.
    const T& value() const& {
        assert(ok());
        return *m_value;
    }
    T& value() & {
        assert(ok());
        return *m_value;
    }
    T&& value() && {
        assert(ok());
        return std::move(*m_value);
    }
    // Empty on success.
    const QString& error() const { return m_error; }

  private:
    explicit Result(T value) : m_value(std::move(value)) {}

    std::optional<T> m_value;
    QString m_error;
};

// A success carries nothing.
template <> class [[nodiscard]] Result<void> {
  public:
    Result(Failure failure) : m_ok(false), m_error(std::move(failure).reason()) {}
    static Result success() { return Result(); }

    bool ok() const { return m_ok; }
    const QString& error() const { return m_error; }

  private:
    Result() = default;

    bool m_ok = true;
    QString m_error;
};

using Status = Result<void>;

template <typename T> Result<T> success(T value) {
    return Result<T>::success(std::move(value));
}
inline Status success() {
    return Status::success();
}
