#include "platform/ui/datamenu.h"

#include "platform/ui/controls.h"
#include "platform/ui/operation.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>

namespace platform {

namespace {

std::function<QString(const QString &)> &saveFileAnswer()
{
    static std::function<QString(const QString &)> answer;
    return answer;
}

std::function<std::optional<QString>(const QString &)> &wholeNumberAnswer()
{
    static std::function<std::optional<QString>(const QString &)> answer;
    return answer;
}

// A menu action that asks for a file to save and hands it to save, whose message (or failure)
// goes into the status label.
void addSaveAction(QListWidget *list, QLabel *status, const QString &text, const char *name,
                   const std::function<QString()> &suggestedName, const QString &filter,
                   const std::function<QString(const QString &)> &save)
{
    auto *action = new QAction(text + u'…', list);
    action->setObjectName(QLatin1String(name));
    QObject::connect(action, &QAction::triggered, list, [=] {
        runOperation(status, [&] {
            const QString file = askFileToSave(list->window(), text, suggestedName(), filter);
            if (file.isEmpty())
                return;
            showStatus(status, save(file));
        });
    });
    list->addAction(action);
}

} // namespace

QString askFileToSave(QWidget *parent, const QString &caption, const QString &suggestedName,
                      const QString &filter)
{
    if (const auto &answer = saveFileAnswer())
        return answer(caption);
    return QFileDialog::getSaveFileName(parent, caption,
                                        QDir::home().filePath(suggestedName), filter);
}

SaveFileAnswer::SaveFileAnswer(std::function<QString(const QString &)> answer)
    : m_previous(std::exchange(saveFileAnswer(), std::move(answer)))
{}

SaveFileAnswer::~SaveFileAnswer()
{
    saveFileAnswer() = std::move(m_previous);
}

std::optional<QString> askWholeNumber(QWidget *parent, const QString &caption,
                                      const QString &label, const QString &current)
{
    if (const auto &answer = wholeNumberAnswer())
        return answer(label);
    QInputDialog dialog(parent);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(label);
    dialog.setTextValue(current);
    // Digits are the only characters typed; control keys (Return, Escape, Ctrl+V) still work
    // the dialog, and what a paste brings is checked by the caller.
    if (auto *box = dialog.findChild<QLineEdit *>())
        installKeyFilter(box, [](int code) { return code < 0x20 || isDigitKey(code); });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

WholeNumberAnswer::WholeNumberAnswer(
    std::function<std::optional<QString>(const QString &)> answer)
    : m_previous(std::exchange(wholeNumberAnswer(), std::move(answer)))
{}

WholeNumberAnswer::~WholeNumberAnswer()
{
    wholeNumberAnswer() = std::move(m_previous);
}

void addDataMenu(QListWidget *list, QLabel *status, const QString &driveFolder,
                 const RecordTable &records)
{
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
    addSaveAction(list, status, QStringLiteral("Esporta in CSV"), "ExportCsv",
                  [records] { return records.csvFileName; }, QStringLiteral("CSV (*.csv)"),
                  [=](const QString &file) { return exportRecords(driveFolder, records, file); });
    addSaveAction(list, status, QStringLiteral("Copia di sicurezza"), "Backup",
                  []() -> QString {
                      return QStringLiteral("DB-copia-")
                             + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
                             + QStringLiteral(".sqlite");
                  },
                  QStringLiteral("Database SQLite (*.sqlite)"),
                  [=](const QString &file) { return saveBackup(driveFolder, file); });
}

} // namespace platform
