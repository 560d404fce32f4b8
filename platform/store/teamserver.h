#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace platform {

// The team's database server as the windows and tasks see it before they use it: a try of
// a server, its place in the user's words, and the move of a team's file onto it. Every other
// use goes through Connection (openSuiteDatabase()).

// What a try of the server that connectionString names finds, writing nothing and leaving no
// connection open: where it is, and how many gears and packs the suite's tables hold there
// (nullopt for a table that is not there yet: the first real open makes it).
struct ServerProbe
{
    QString place;
    std::optional<qint64> gears;
    std::optional<qint64> packs;
};
ServerProbe probeServer(const QString &connectionString);

// Where a connection string points, as the user knows it ("database su server:porta"),
// read from the string alone; the string itself where libpq cannot read it.
QString serverPlace(const QString &connectionString);

// What moveFileToServer() brought: the rows of each of the suite's tables in the order of
// suiteTables(), the pictures that this computer's folder gave besides those in the file, and
// the server's place.
struct ServerMove
{
    QList<qint64> rows;
    qint64 folderPictures = 0;
    QString place;
};

// Moves every row of the suite's tables from the local database file under driveFolder
// (whatever this computer is set to use) onto the empty database of the server, IDs kept,
// with the packs' pictures of this computer's folder, in one transaction that no other
// program writes meanwhile. A server that holds records already is refused, and a failure
// leaves it as it was ("nulla è stato trasferito"). A commit whose answer is lost is asked
// for again: the result is the server's truth.
ServerMove moveFileToServer(const QString &driveFolder, const QString &connectionString);

} // namespace platform
