#pragma once

struct sqlite3;

namespace platform {

class Connection;

// Marks, while it lives, that a program has the database open where the file system cannot
// show it otherwise. On a network folder the database keeps the rollback journal, whose idle
// connections leave no trace: there the mark holds a shared lock on a small file beside the
// database (DB.sqlite-in-uso), which a restore then cannot lock alone. On other folders it
// does nothing, since the write-ahead log shows every open connection.
class PresenceMark
{
public:
    PresenceMark() = default;
    ~PresenceMark();
    PresenceMark(const PresenceMark &) = delete;
    PresenceMark &operator=(const PresenceMark &) = delete;

    // Marks the database of the open connection, once. A mark that cannot be made is no
    // failure: it only helps a restore.
    void set(const Connection &connection);
    // Lets the mark go.
    void clear();

private:
    sqlite3 *m_db = nullptr;
};

} // namespace platform
