#pragma once

#include <QLockFile>
#include <QString>
#include <QStringList>

#include <memory>

namespace platform {

// Refuses, with a Failure naming target, a file that would write over the database at
// databasePath or a file that belongs to it: the database itself, its -wal, -shm and -journal
// files, its presence mark and the copies that restores keep beside it, whatever the spelling
// of the path (case, "..", links).
void refuseDatabaseFileAsTarget(const QString &target, const QString &databasePath);

// Refuses, with a Failure naming target, a target of an export or a backup that is there and
// is not a regular file: a folder, a device, a pipe. Such a path is never replaced by a file.
void refuseUnlessFileTarget(const QString &target);

// Why path is not a file to read, in the user's words (missing, a folder, a pipe, a device or
// a broken link); nothing for a regular file.
QString whyNotAFile(const QString &path);

// Whether path is the database file at databasePath, whatever the spelling of either.
bool isSameFile(const QString &path, const QString &databasePath);

// Moves a finished file over its destination in one step: a reader sees the old file or the
// new one, never a part. A link standing at `to` is replaced, not written through. A failure
// names shownName (`to` when empty) and says why in the user's words.
void replaceFile(const QString &from, const QString &to, const QString &shownName = {});

// A file written whole under a name of its own beside its target (target.XXXXXX.part, made
// new and empty, so that no other program writes it) and then moved over the target in one
// step. While the part exists its program holds a lock beside it (the part's name and
// ".lock"): a part whose lock no running program holds was left by a run that was killed, and
// the next part of the same target removes it, with the files that SQLite keeps beside it.
// A part that is not moved goes when the PartFile does. A failure names target and says why
// in the user's words.
class PartFile
{
public:
    explicit PartFile(const QString &target);
    ~PartFile();
    PartFile(const PartFile &) = delete;
    PartFile &operator=(const PartFile &) = delete;

    const QString &name() const { return m_name; }
    // Moves the finished part over `to` (replaceFile()).
    void moveOver(const QString &to, const QString &shownName = {});

private:
    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    bool m_moved = false;
};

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
