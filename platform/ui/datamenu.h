#pragma once

#include "platform/exchange/export.h"

#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QListWidget;
class QWidget;

namespace platform {

// Gives the list a context menu (right click) with "Esporta in CSV…" (objectName
// "ExportCsv") and "Copia di sicurezza…" ("Backup") of the records' table and of the database
// under driveFolder; each asks for a file, does its work and writes the result, or the
// failure, into the status label.
void addDataMenu(QListWidget *list, QLabel *status, const QString &driveFolder,
                 const RecordTable &records);

// Asks where to save a file; an empty answer means that the user cancelled. The question is
// the system's file dialog unless a test has put an answer in its place.
QString askFileToSave(QWidget *parent, const QString &caption, const QString &suggestedName,
                      const QString &filter);

// Answers askFileToSave() in place of the dialog while it lives (a modal dialog would block a
// test).
class SaveFileAnswer
{
public:
    explicit SaveFileAnswer(std::function<QString(const QString &caption)> answer);
    ~SaveFileAnswer();
    SaveFileAnswer(const SaveFileAnswer &) = delete;
    SaveFileAnswer &operator=(const SaveFileAnswer &) = delete;

private:
    std::function<QString(const QString &)> m_previous;
};

// Asks for a whole number, showing current: a small dialog unless a test has put an answer in
// its place. The box shows what is typed; OK with a text for which refusal gives a reason keeps
// the dialog open with the text and the reason. Gives the text accepted (empty text for an
// empty answer), or nullopt when the user cancelled.
std::optional<QString> askWholeNumber(QWidget *parent, const QString &caption,
                                      const QString &label, const QString &current,
                                      const std::function<QString(const QString &)> &refusal);

// Answers askWholeNumber() in place of the dialog while it lives.
class WholeNumberAnswer
{
public:
    explicit WholeNumberAnswer(std::function<std::optional<QString>(const QString &label)> answer);
    ~WholeNumberAnswer();
    WholeNumberAnswer(const WholeNumberAnswer &) = delete;
    WholeNumberAnswer &operator=(const WholeNumberAnswer &) = delete;

private:
    std::function<std::optional<QString>(const QString &)> m_previous;
};

} // namespace platform
