// The result of an operation a caller must handle: success, or failure with the text to show.
#pragma once

#include <QString>

class OpResult
{
public:
    static OpResult success() { return OpResult(true, {}); }
    static OpResult failure(const QString &error) { return OpResult(false, error); }

    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    const QString &error() const { return m_error; }

private:
    OpResult(bool ok, QString error) : m_ok(ok), m_error(std::move(error)) {}
    bool m_ok;
    QString m_error;
};
