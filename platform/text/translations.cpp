#include "platform/text/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace platform {

namespace {

// Qt's lines that its Italian translation leaves in English: the help options' own.
class MissingQtTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *,
                      int) const override
    {
        if (qstrcmp(context, "QCommandLineParser") != 0)
            return {};
        if (qstrcmp(sourceText, "Displays help on commandline options.") == 0)
            return QStringLiteral("Mostra l'aiuto sulle opzioni della riga di comando.");
        if (qstrcmp(sourceText, "Displays help including Qt specific options.") == 0)
            return QStringLiteral("Mostra l'aiuto con le opzioni proprie di Qt.");
        return {};
    }
};

} // namespace

QTranslator *installQtTranslation(QCoreApplication &app)
{
    // Qt's widgets write dates, calendars, sizes and numbers by the default locale, which is
    // the system's: on a system in another language the calendar would say "December".
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    // Installed first, asked last: Qt's own file answers whatever it knows.
    QCoreApplication::installTranslator(new MissingQtTexts(&app));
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
