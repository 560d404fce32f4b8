/*
 * Builds the records list's context menu of save actions and the two questions the windows ask: a
 * file to save and a whole number. Each question first looks in its own static slot
 * (saveFileAnswer(), wholeNumberAnswer()) and shows a dialog only when the slot is empty.
 * SaveFileAnswer and WholeNumberAnswer fill a slot on construction and put back the previous
 * content on destruction, so answers set inside one another unwind in reverse order. addDataMenu
 * wires two actions through addSaveAction, which asks for the file and hands the result of saving
 * to the status label.
 */
#include "platform/ui/datamenu.h"

#include "platform/ui/operation.h"

#include <QAction>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace platform {

namespace {

// A function-local static, made on first use and shared by every call; an empty function means
// that no answer has been set and the dialog is shown.
std::function<QString(const QString &)> &saveFileAnswer()
{
    static std::function<QString(const QString &)> answer;
    return answer;
}

// The same kind of slot for askWholeNumber(); its answer may be nullopt, which reads as a cancel.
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
    // The list owns the action, so it lasts as long as the list; the ellipsis marks that the
    // action asks a question first.
    auto *action = new QAction(text + u'…', list);
    action->setObjectName(QLatin1String(name));
    // Copies every parameter ([=]) because they are references that end with this call, while the
    // lambda runs later on each trigger.
    QObject::connect(action, &QAction::triggered, list, [=] {
        runOperation(status, [&] {
            const QString file = askFileToSave(list->window(), text, suggestedName(), filter);
            // An empty name is a cancel: nothing is saved and the status label is left as it was.
            if (file.isEmpty())
                return;
            // The text that save returns is the message shown to the user.
            showStatus(status, save(file));
        });
    });
    list->addAction(action);
}

// The question of a whole number. The box shows whatever is typed, so that a user sees what
// was refused; OK checks the text and, if it is refused, keeps the dialog open with the text
// and the reason beneath it.
class WholeNumberDialog : public QDialog
{
public:
    // m_box and m_reason already exist here: members are initialised in declaration order before
    // the body, after m_refusal.
    WholeNumberDialog(QWidget *parent, const QString &label, const QString &current,
                      std::function<QString(const QString &)> refusal)
        : QDialog(parent), m_refusal(std::move(refusal))
    {
        auto *layout = new QVBoxLayout(this);
        auto *question = new QLabel(label, this);
        m_box->setText(current);
        // The label's mnemonic, if any, moves the focus into the box.
        question->setBuddy(m_box);
        // The name lets the reason label be found with findChild().
        m_reason->setObjectName(QStringLiteral("Motivo"));
        QPalette palette = m_reason->palette();
        palette.setColor(QPalette::WindowText, Qt::red);
        m_reason->setPalette(palette);
        // The reason stays hidden until a text is refused.
        m_reason->hide();
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                             this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(question);
        layout->addWidget(m_box);
        layout->addWidget(m_reason);
        layout->addWidget(buttons);
    }

    QString text() const { return m_box->text(); }

    void accept() override
    {
        // An empty reason accepts the text; any other text, such as a message for "12a", keeps the
        // dialog open.
        const QString reason = m_refusal(m_box->text());
        if (reason.isEmpty())
            return QDialog::accept();
        m_reason->setText(reason);
        m_reason->show();
        // The dialog grows to the reason's line instead of squeezing the question.
        adjustSize();
        // The focus returns to the box with the refused text selected, so typing replaces it.
        m_box->setFocus();
        m_box->selectAll();
    }

private:
    std::function<QString(const QString &)> m_refusal;
    // Parented to the dialog, which deletes these widgets with itself.
    QLineEdit *m_box = new QLineEdit(this);
    QLabel *m_reason = new QLabel(this);
};

} // namespace

QString askFileToSave(QWidget *parent, const QString &caption, const QString &suggestedName,
                      const QString &filter)
{
    // The set answer gets only the caption; the parent, the suggested name and the filter are not
    // passed on.
    if (const auto &answer = saveFileAnswer())
        return answer(caption);
    // The suggested name is placed in the home folder, so the dialog opens there with that name
    // filled in.
    return QFileDialog::getSaveFileName(parent, caption,
                                        QDir::home().filePath(suggestedName), filter);
}

// std::exchange installs answer and keeps the one it replaced, which the destructor puts back.
SaveFileAnswer::SaveFileAnswer(std::function<QString(const QString &)> answer)
    : m_previous(std::exchange(saveFileAnswer(), std::move(answer)))
{}

SaveFileAnswer::~SaveFileAnswer()
{
    saveFileAnswer() = std::move(m_previous);
}

std::optional<QString> askWholeNumber(QWidget *parent, const QString &caption,
                                      const QString &label, const QString &current,
                                      const std::function<QString(const QString &)> &refusal)
{
    // A set answer bypasses refusal, so its text is returned unchecked.
    if (const auto &answer = wholeNumberAnswer())
        return answer(label);
    WholeNumberDialog dialog(parent, label, current, refusal);
    dialog.setWindowTitle(caption);
    // Cancel or closing the window gives nullopt; Accepted is reached only after refusal gave an
    // empty reason.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.text();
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
    // With this policy, the actions added to the list below form its right-click menu.
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Both lambdas copy records, so the menu keeps its own table after this call returns.
    addSaveAction(list, status, QStringLiteral("Esporta in CSV"), "ExportCsv",
                  [records] { return records.csvFileName; }, QStringLiteral("CSV (*.csv)"),
                  [=](const QString &file) { return exportRecords(driveFolder, records, file); });
    addSaveAction(list, status, QStringLiteral("Copia di sicurezza"), "Backup",
                  []() -> QString {
                      // The name is built each time the action runs, so it carries the day of the
                      // backup in yyyy-MM-dd form.
                      return QStringLiteral("DB-copia-")
                             + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
                             + QStringLiteral(".sqlite");
                  },
                  QStringLiteral("Database SQLite (*.sqlite)"),
                  [=](const QString &file) { return saveBackup(driveFolder, file); });
}

} // namespace platform
