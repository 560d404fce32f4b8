/*
 * Overloads gtest's PrintTo so failed expectations show a QString in double quotes (as UTF-8), a
 * string list as its quoted items in braces, and a list of rows as those braces back to back.
 */
#pragma once

// Readable Qt values in the messages of failed expectations.

#include <QList>
#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &texts, std::ostream *out)
{
    *out << '{';
    for (const QString &text : texts) {
        PrintTo(text, out);
        *out << ' ';
    }
    *out << '}';
}
inline void PrintTo(const QList<QStringList> &rows, std::ostream *out)
{
    for (const QStringList &row : rows)
        PrintTo(row, out);
}
