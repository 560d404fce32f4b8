#include "platform/ui/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace platform {

QTranslator *installQtTranslation(QCoreApplication &app)
{
    QStringList folders{QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
#ifdef TKX_QT_TRANSLATIONS_BUILD_PATH
    // A program of the build tree, or a test, before anything is installed.
    folders << QStringLiteral(TKX_QT_TRANSLATIONS_BUILD_PATH);
#endif
    for (const QString &folder : folders) {
        // Owned by the application, which keeps it for the program's lifetime.
        auto *translator = new QTranslator(&app);
        if (translator->load(QStringLiteral("qtbase_it"), folder)
            && QCoreApplication::installTranslator(translator)) {
            return translator;
        }
        delete translator;
    }
    return nullptr;
}

} // namespace platform
