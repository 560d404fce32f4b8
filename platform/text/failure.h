#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>

namespace platform {

// A failure that stops the operation in progress. Its description is what the window shows;
// runOperation() catches it, so it never crosses the event loop. A failure caused by the
// text of one field names that field (a widget), which then gets the focus. The field is held
// as a QObject so that the layers without widgets can raise failures too.
class Failure : public std::exception
{
public:
    explicit Failure(QString description, QObject *field = nullptr)
        : m_description(std::move(description)), m_utf8(m_description.toUtf8()), m_field(field)
    {}

    const QString &description() const { return m_description; }
    QObject *field() const { return m_field; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_description;
    QByteArray m_utf8;
    QPointer<QObject> m_field;
};

} // namespace platform
