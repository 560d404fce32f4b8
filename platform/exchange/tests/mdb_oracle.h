#pragma once

#include "platform/exchange/accessfile.h"

namespace platform {

// Reads an Access file with libmdb (mdbtools), as the suite did before it had a reader of its
// own: the oracle that the tests and the benchmark compare the reader with. Values come as
// texts; libmdb does not tell an empty text from no value, and it gets some files wrong (rows
// flagged 8000, overflow rows, passwords): the test files' "expect" holds where they differ.
AccessContents readWithLibmdb(const QString &path,
                              const std::function<bool(const QString &table)> &wanted);

} // namespace platform
