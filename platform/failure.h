#pragma once

#include <QString>

#include <exception>

namespace platform {

// A failure that stops the operation in progress. Its description is what the window shows;
// runOperation() catches it, so it never crosses the event loop.
class Failure : public std::exception
{
public:
    explicit Failure(QString description)
        : m_description(std::move(description)), m_utf8(m_description.toUtf8())
    {}

    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_description;
    QByteArray m_utf8;
};

} // namespace platform
