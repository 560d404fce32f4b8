#pragma once

// The Access test files: the small ones kept in the tree, the hostile ones that the build
// writes.

#include <QByteArray>
#include <QString>

namespace platform::testkit {

// The path of an Access test file of the suite: team.mdb (the team's tables), other-shapes.mdb
// (other names and cases, a text D, no QTY, an extra column), gears-only.mdb, unrelated.mdb
// (none of the suite's tables), large.mdb (10,000 gears and 2,000 packs).
QString accessTestFile(const QString &name);
// The bytes of an Access test file.
QByteArray accessTestBytes(const QString &name);
// The path of a hostile Access file that the build writes: shared-map.mdb (3,000 tables on
// the usage map of one table of 1,000 pages, 17 MB) or many-rows.mdb (a Gears of 120 columns
// and 510,000 rows with no value, 8 MB), each count divided by hostileAccessScale().
QString hostileAccessFile(const QString &name);
// What the counts of the hostile files are divided by: 10 under the sanitizers, else 1.
int hostileAccessScale();

} // namespace platform::testkit
