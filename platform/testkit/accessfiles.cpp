/*
 * Joins file names to folders given as build-time macros, returns the build-time scale, and reads
 * a test file's bytes.
 */
#include "platform/testkit/accessfiles.h"

#include <QFile>

#include <gtest/gtest.h>

namespace platform::testkit {

QString accessTestFile(const QString &name)
{
    return QStringLiteral(TKX_ACCESS_TEST_FILES "/") + name;
}

QString hostileAccessFile(const QString &name)
{
    return QStringLiteral(TKX_HOSTILE_ACCESS_FILES "/") + name;
}

int hostileAccessScale()
{
    return TKX_HOSTILE_ACCESS_SCALE;
}

QByteArray accessTestBytes(const QString &name)
{
    QFile file(accessTestFile(name));
    // The failure is recorded without stopping the test; readAll() on the unopened file then
    // yields empty bytes.
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "no Access test file " << name.toStdString();
    return file.readAll();
}

} // namespace platform::testkit
