#pragma once

#include <QString>

namespace platform {

// Text as stored in the database: UTF-8, as the programs write it; anything else is taken as
// Windows-1252, what the team's old Windows programs wrote, so that it shows and saves as the
// same characters instead of replacement marks.
QString storedText(const char *data, int size);

} // namespace platform
