#pragma once

#include <QString>

namespace platform {

// Text as stored in the database: UTF-8, as the programs write it; anything else is taken as
// Windows-1252, what the team's old Windows programs wrote, so that it shows and saves as the
// same characters instead of replacement marks.
QString storedText(const char *data, int size);

// Bytes in Windows-1252, the code page of the team's old Windows programs and files.
QString windows1252Text(const char *data, qsizetype size);

} // namespace platform
