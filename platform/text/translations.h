#pragma once

class QCoreApplication;
class QTranslator;

namespace platform {

// Puts Qt's own Italian texts into the program, so that the standard buttons and dialogs (OK,
// "Annulla", the file dialog) speak the windows' language whatever the system's, and makes
// Italian the default locale, so that the dates, calendars and sizes of Qt's widgets do too. The
// translation is looked for beside the program (translations/, as the Windows installer puts
// it), then where Qt keeps its own. Gives the translator, owned by app, or nullptr when none
// was found: a program without it still runs, in Qt's English.
QTranslator *installQtTranslation(QCoreApplication &app);

} // namespace platform
