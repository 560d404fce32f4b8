#include "platform/store/serverlogin.h"

#include "platform/store/files.h"
#include "platform/text/failure.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace platform {

namespace {

// A value between single quotes, as libpq reads it.
QString quoted(const QString &value)
{
    QString escaped = value;
    escaped.replace(u'\\', QLatin1String("\\\\")).replace(u'\'', QLatin1String("\\'"));
    return u'\'' + escaped + u'\'';
}

// A field of the password file, its ":" and "\" escaped.
QString escapedField(const QString &value)
{
    QString escaped = value;
    return escaped.replace(u'\\', QLatin1String("\\\\")).replace(u':', QLatin1String("\\:"));
}

// One of the fields that name the server: "*" matches any.
QString passwordField(const QString &value)
{
    return value.isEmpty() ? QStringLiteral("*") : escapedField(value);
}

bool isConnectionString(const QString &text)
{
    return text.contains(u'=') || text.contains(QLatin1String("://"));
}

} // namespace

QString ServerLogin::connectionString(const QString &password) const
{
    QStringList parts;
    if (!host.trimmed().isEmpty()) {
        parts << (isConnectionString(host) ? host.trimmed()
                                           : QStringLiteral("host=") + quoted(host.trimmed()));
    }
    const std::pair<const char *, QString> fields[] = {
        {"port", port}, {"dbname", database}, {"user", user}};
    for (const auto &[keyword, value] : fields) {
        if (!value.trimmed().isEmpty())
            parts << QLatin1String(keyword) + u'=' + quoted(value.trimmed());
    }
    if (!password.isEmpty())
        parts << QStringLiteral("password=") + quoted(password);
    return parts.join(u' ');
}

ServerLogin ServerLogin::fromConnectionString(const QString &connectionString)
{
    static const QRegularExpression field(
        QStringLiteral("^\\s*(host|port|dbname|user)='((?:[^'\\\\]|\\\\.)*)'"));
    ServerLogin login;
    QString rest = connectionString;
    while (!rest.trimmed().isEmpty()) {
        const QRegularExpressionMatch match = field.match(rest);
        if (!match.hasMatch())
            return ServerLogin{connectionString.trimmed(), {}, {}, {}};
        QString value = match.captured(2);
        value.replace(QRegularExpression(QStringLiteral("\\\\(.)")), QStringLiteral("\\1"));
        const QString keyword = match.captured(1);
        (keyword == QLatin1String("host")     ? login.host
         : keyword == QLatin1String("port")   ? login.port
         : keyword == QLatin1String("dbname") ? login.database
                                              : login.user) = value;
        rest = rest.mid(match.capturedLength());
    }
    return login;
}

QString passwordFilePath()
{
    const QString set = qEnvironmentVariable("PGPASSFILE");
    if (!set.isEmpty())
        return set;
#ifdef Q_OS_WIN
    return qEnvironmentVariable("APPDATA") + QStringLiteral("/postgresql/pgpass.conf");
#else
    return QDir::homePath() + QStringLiteral("/.pgpass");
#endif
}

void keepPassword(const ServerLogin &login, const QString &password)
{
    const QString path = passwordFilePath();
    const QString key = QStringList{passwordField(login.host), passwordField(login.port),
                                    passwordField(login.database), passwordField(login.user)}
                            .join(u':')
                        + u':';
    QStringList lines;
    QFile old(path);
    if (old.open(QIODevice::ReadOnly)) {
        for (const QString &line : QString::fromUtf8(old.readAll()).split(u'\n')) {
            if (!line.isEmpty() && !line.startsWith(key))
                lines << line;
        }
    }
    lines << key + escapedField(password);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw Failure(whyNotWritten(path) + QStringLiteral(": ") + shownPath(path));
    QSaveFile out(path);
    // libpq ignores a file that others may read (on Windows the folder keeps it private).
    if (!out.open(QIODevice::WriteOnly)
        || !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        throw Failure(whyNotWritten(path) + QStringLiteral(": ") + shownPath(path));
    }
    const QByteArray bytes = (lines.join(u'\n') + u'\n').toUtf8();
    if (out.write(bytes) != bytes.size() || !out.commit())
        throw Failure(whyNotWritten(path) + QStringLiteral(": ") + shownPath(path));
}

} // namespace platform
