#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Refuses, with a Failure naming target, a file that would write over the database at
// databasePath or a file that belongs to it: the database itself, its -wal, -shm and -journal
// files, its presence mark and the copies that restores keep beside it, whatever the spelling
// of the path (case, "..", links).
void refuseDatabaseFileAsTarget(const QString &target, const QString &databasePath);

// Refuses, with a Failure naming target, a target of an export or a backup that is there and
// is not a regular file: a folder, a device, a pipe. Such a path is never replaced by a file.
void refuseUnlessFileTarget(const QString &target);

// Whether path is the database file at databasePath, whatever the spelling of either.
bool isSameFile(const QString &path, const QString &databasePath);

// Moves a finished file over its destination in one step: a reader sees the old file or the
// new one, never a part. A link standing at `to` is replaced, not written through. A failure
// names shownName (`to` when empty) and says why in the user's words.
void replaceFile(const QString &from, const QString &to, const QString &shownName = {});

// Takes a new, empty file beside target under a name that no other file or process has
// (created exclusively), for a file to be written whole and then moved over target with
// replaceFile, or removed. A failure names target and says why in the user's words.
QString reservePartFile(const QString &target);

// Gives file the permissions of model, where model is there: a file that takes another's
// place, or copies it, is readable by whoever could read that one (a reserved part file is
// the owner's alone).
void takeModeOf(const QString &file, const QString &model);

// Why file could not be written, in the user's words: its folder is missing, it is a folder,
// the folder refuses writing, the disk is full; else a plain write error.
QString whyNotWritten(const QString &file);

// The path as the user reads it: absolute, with the system's separators.
QString shownPath(const QString &path);

} // namespace platform
