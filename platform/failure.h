#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>

namespace platform {

// A failure that stops the operation in progress. Its description is what the window shows;
// runOperation() catches it, so it never crosses the event loop. A failure caused by the
// text of one field names that field, which then gets the focus.
class Failure : public std::exception
{
public:
    explicit Failure(QString description, QWidget *field = nullptr)
        : m_description(std::move(description)), m_utf8(m_description.toUtf8()), m_field(field)
    {}

    const QString &description() const { return m_description; }
    QWidget *field() const { return m_field; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_description;
    QByteArray m_utf8;
    QPointer<QWidget> m_field;
};

} // namespace platform
