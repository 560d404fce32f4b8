#include "platform/store/serverlogin.h"

#include "platform/store/files.h"
#include "platform/text/failure.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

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
    // A whole connection string in the host field says itself where it goes: the other fields
    // only add what it leaves out (a URI takes nothing after it), so that a port filled in by
    // default never sends it to another server.
    ServerLogin named;
    QString own;
    if (!host.trimmed().isEmpty()) {
        if (isConnectionString(host)) {
            withoutPassword(host.trimmed(), &own, &named);
            parts << host.trimmed();
        } else {
            parts << QStringLiteral("host=") + quoted(host.trimmed());
        }
    }
    const bool uri = host.contains(QLatin1String("://"));
    if (uri) {
        // A URI takes its password in its query.
        if (!password.isEmpty() && own.isEmpty()) {
            parts.last() += (host.contains(u'?') ? u'&' : u'?') + QStringLiteral("password=")
                            + QString::fromUtf8(QUrl::toPercentEncoding(password));
        }
        return parts.join(u' ');
    }
    const std::pair<const char *, QString> fields[] = {
        {"port", named.port.isEmpty() ? port : QString()},
        {"dbname", named.database.isEmpty() ? database : QString()},
        {"user", named.user.isEmpty() ? user : QString()}};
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

QString withoutPassword(const QString &connectionString, QString *password, ServerLogin *login)
{
    QString rest = connectionString;
    static const QRegularExpression uri(
        QStringLiteral("^(\\s*postgres(?:ql)?://)(?:([^:@/?]*)(?::([^@/?]*))?@)?([^/?]*)"
                       "(?:/([^?]*))?(?:\\?(.*))?$"));
    if (const QRegularExpressionMatch match = uri.match(connectionString); match.hasMatch()) {
        const auto decoded = [](const QString &part) {
            return QUrl::fromPercentEncoding(part.toUtf8());
        };
        QStringList query;
        for (const QString &pair : match.captured(6).split(u'&', Qt::SkipEmptyParts)) {
            if (pair.startsWith(QLatin1String("password=")))
                *password = decoded(pair.mid(9));
            else
                query << pair;
        }
        if (match.capturedLength(3) > 0)
            *password = decoded(match.captured(3));
        const QString hostPart = match.captured(4);
        *login = ServerLogin{decoded(hostPart.section(u':', 0, 0)),
                             hostPart.contains(u':') ? hostPart.section(u':', 1) : QString(),
                             decoded(match.captured(5)), decoded(match.captured(2))};
        rest = match.captured(1)
               + (match.captured(2).isEmpty() ? QString() : match.captured(2) + u'@') + hostPart
               + (match.capturedStart(5) >= 0 ? u'/' + match.captured(5) : QString())
               + (query.isEmpty() ? QString() : u'?' + query.join(u'&'));
        return rest;
    }
    // keyword = value, the value bare or between single quotes, a backslash escaping the next
    // character, as libpq reads them.
    static const QRegularExpression word(QStringLiteral(
        "\\s*(\\w+)\\s*=\\s*('(?:[^'\\\\]|\\\\.)*'|(?:[^\\s'\\\\]|\\\\.)*)\\s*"));
    QString kept;
    qsizetype at = 0;
    *login = ServerLogin{};
    while (at < connectionString.size()) {
        const QRegularExpressionMatch match =
            word.match(connectionString, at, QRegularExpression::NormalMatch,
                       QRegularExpression::AnchorAtOffsetMatchOption);
        if (!match.hasMatch())
            return connectionString; // not one that libpq reads: it will say so itself
        QString value = match.captured(2);
        if (value.startsWith(u'\''))
            value = value.mid(1, value.size() - 2);
        value.replace(QRegularExpression(QStringLiteral("\\\\(.)")), QStringLiteral("\\1"));
        const QString keyword = match.captured(1);
        if (keyword == QLatin1String("password"))
            *password = value;
        else
            kept += match.captured(0).trimmed() + u' ';
        if (keyword == QLatin1String("host"))
            login->host = value;
        else if (keyword == QLatin1String("port"))
            login->port = value;
        else if (keyword == QLatin1String("dbname"))
            login->database = value;
        else if (keyword == QLatin1String("user"))
            login->user = value;
        at = match.capturedEnd();
    }
    return kept.trimmed();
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

bool hasKeptPassword(const ServerLogin &login)
{
    QFile file(passwordFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString wanted[] = {login.host, login.port, login.database, login.user};
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(u'#'))
            continue;
        // The fields as libpq splits them: at a colon that no backslash escapes.
        QStringList fields{QString()};
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (line.at(i) == u'\\' && i + 1 < line.size())
                fields.last() += line.at(++i);
            else if (line.at(i) == u':')
                fields << QString();
            else
                fields.last() += line.at(i);
        }
        if (fields.size() < 5)
            continue;
        bool matches = true;
        for (int i = 0; i < 4; ++i) {
            matches = matches
                      && (fields.at(i) == QLatin1String("*") || wanted[i].isEmpty()
                          || fields.at(i) == wanted[i]);
        }
        if (matches)
            return true;
    }
    return false;
}

void keepPassword(const ServerLogin &login, const QString &password)
{
    const QString path = passwordFilePath();
    const QString key = QStringList{passwordField(login.host), passwordField(login.port),
                                    passwordField(login.database), passwordField(login.user)}
                            .join(u':')
                        + u':';
    // libpq takes the first line that matches: the new one comes first, so that an earlier
    // line for any server or user ("*:*:*:gino:…") never wins over it.
    QStringList lines{key + escapedField(password)};
    {
        // Closed before the new file takes its place: Windows replaces no file that is open.
        QFile old(path);
        if (old.open(QIODevice::ReadOnly)) {
            for (const QString &line : QString::fromUtf8(old.readAll()).split(u'\n')) {
                if (!line.isEmpty() && !line.startsWith(key))
                    lines << line;
            }
        }
    }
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
