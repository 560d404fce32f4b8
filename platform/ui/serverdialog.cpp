/*
 * Lets the user choose where the suite keeps its data, on a PostgreSQL server or in the local
 * file, copy the local file to a server, and follow a choice that another program makes.
 * ServerDialog fills its fields from the current or the previous setting. A successful try keeps
 * its connection string in m_tried, and useServer() saves only what was tried: the password goes
 * to the password file and the string without it becomes the setting. ChoiceWatch watches the
 * setting file, its folder and the drive folder, and compares the choice it reads with the one it
 * last followed. addServerMenu() opens the dialog from the list's actions and calls changed once
 * the dialog is accepted.
 */
#include "platform/ui/serverdialog.h"

#include "platform/exchange/servertransfer.h"
#include "platform/store/database.h"
#include "platform/store/recordset.h"
#include "platform/store/teamserver.h"
#include "platform/store/serverlogin.h"
#include "platform/store/waiting.h"
#include "platform/ui/fields.h"
#include "platform/ui/operation.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace platform {

namespace {

// Adds a captioned line edit to the form, parented to the form's widget, under an object name by
// which it can be found.
QLineEdit *field(QFormLayout *form, const QString &caption, const char *name,
                 const QString &text)
{
    auto *edit = new QLineEdit(text, form->parentWidget());
    edit->setObjectName(QLatin1String(name));
    form->addRow(caption, edit);
    return edit;
}

// Auto-default is off, so a button does not become the dialog's default button just because it
// takes focus.
QPushButton *button(QLayout *row, const QString &text, const char *name)
{
    auto *pushButton = new QPushButton(text);
    pushButton->setObjectName(QLatin1String(name));
    pushButton->setAutoDefault(false);
    row->addWidget(pushButton);
    return pushButton;
}

} // namespace

// Only a chosen server adds the database's name; an empty setting means the local file, and the
// title stays as it is. Example: title T with a server becomes T, " — database " and the shown
// name.
QString titleWithDatabase(const QString &title, const QString &driveFolder)
{
    try {
        if (suiteServer(driveFolder).isEmpty())
            return title;
        return title + QStringLiteral(" — database ") + suiteDatabaseShownName(driveFolder);
    } catch (const Failure &) {
        // The window's start says why; the title only says that no database is in use.
        return title + QStringLiteral(" — impostazione del database da correggere");
    }
}

// The choice read at construction is the followed one, so only a later difference calls changed.
ChoiceWatch::ChoiceWatch(const QString &driveFolder, std::function<void()> changed,
                         QObject *parent)
    : QObject(parent), m_driveFolder(driveFolder), m_changed(std::move(changed)),
      m_watcher(new QFileSystemWatcher(this)), m_followed(choice())
{
    // The setting is replaced whole (a new file moved over the old), which its folder sees;
    // a folder that is not there yet is seen from the drive's.
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &ChoiceWatch::look);
    // A setting file written over in place is seen here too.
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &ChoiceWatch::look);
    // Only paths that exist now are watched; look() adds the others once they appear.
    watchPaths();
}

// Called after this program changes the choice itself, so that look() does not report that change.
void ChoiceWatch::followed()
{
    m_followed = choice();
}

// A setting that cannot be read gives its failure's description behind a leading \x01. A switch
// from one failure to another, or from a failure to a readable setting, then counts as a change,
// while the same failure read again does not.
QString ChoiceWatch::choice() const
{
    try {
        return suiteServer(m_driveFolder);
    } catch (const Failure &failure) {
        return QStringLiteral("\x01") + failure.description();
    }
}

// QFileSystemWatcher cannot watch a path that does not exist, and a path it already watches is
// skipped, so none is added twice; all three paths are tried on each call.
void ChoiceWatch::watchPaths()
{
    const QString setting = suiteServerSettingPath(m_driveFolder);
    const QString folder = QFileInfo(setting).absolutePath();
    for (const QString &path : {setting, folder, m_driveFolder}) {
        if (QFileInfo::exists(path) && !m_watcher->files().contains(path)
            && !m_watcher->directories().contains(path)) {
            m_watcher->addPath(path);
        }
    }
}

// Runs on any change seen in the watched paths. It calls changed only when the choice read differs
// from the followed one.
void ChoiceWatch::look()
{
    // Not in the middle of an operation that waits for the server: the window follows the
    // new choice once that operation has ended.
    if (operationInProgress()) {
        // Looks again after a waiting slice until the operation ends; each change seen meanwhile
        // schedules its own look.
        QTimer::singleShot(waitingSliceMs, this, &ChoiceWatch::look);
        return;
    }
    // Paths are watched again first: a file replaced by a move is no longer watched, and a folder
    // just made would otherwise go unseen.
    watchPaths();
    if (choice() == m_followed)
        return;
    // followed() runs after the callback, so the choice followed is the one on disk once the
    // callback has run.
    m_changed();
    followed();
}

QString choiceChangedElsewhere(const QString &driveFolder)
{
    return QStringLiteral("Un altro programma ha cambiato il database di questo computer: ora "
                          "si usa ")
           + suiteDatabaseShownName(driveFolder);
}

// One dialog serves two purposes: Transfer shows a single "Trasferisci" button, and Choose shows
// buttons for the server and for the local file. The title and object name follow the purpose.
ServerDialog::ServerDialog(const QString &driveFolder, Purpose purpose, QWidget *parent)
    : QDialog(parent), m_driveFolder(driveFolder)
{
    const bool transfer = purpose == Purpose::Transfer;
    setObjectName(transfer ? QStringLiteral("TrasferisciServer")
                           : QStringLiteral("DatabaseSquadra"));
    setWindowTitle(transfer ? QStringLiteral("Trasferisci sul server")
                            : QStringLiteral("Database della squadra"));
    // A setting that cannot be read is chosen again here: the fields start empty. On the
    // local file, the server used before is offered again.
    ServerLogin login;
    try {
        QString server = suiteServer(driveFolder);
        // An empty setting means the local file, so the server used before fills the fields
        // instead.
        if (server.isEmpty())
            server = previousSuiteServer(driveFolder);
        login = ServerLogin::fromConnectionString(server);
    } catch (const Failure &) {
    }
    auto *layout = new QVBoxLayout(this);
    const QString file = pathBreakableAtFolders(suiteDatabasePath(driveFolder));
    auto *intro = new QLabel(
        transfer ? QStringLiteral("Copia ingranaggi, scorte minime, pacchi e storico del file di "
                                  "questo computer:\n%1\nsul database del server, che deve "
                                  "essere vuoto; poi Rodavo, Celvane e Trimbel usano il server.\n"
                                  "Il file resta com'è.")
                       .arg(file)
                 : QStringLiteral("Senza server i dati restano nel file di questo computer:\n%1")
                       .arg(file),
        this);
    layout->addWidget(intro);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    m_host = field(form, QStringLiteral("Server:"), "Server", login.host);
    // Port 5432, PostgreSQL's default, when the setting names none.
    m_port = field(form, QStringLiteral("Porta:"), "Porta",
                   login.port.isEmpty() ? QStringLiteral("5432") : login.port);
    m_database = field(form, QStringLiteral("Database:"), "Database", login.database);
    m_user = field(form, QStringLiteral("Utente:"), "Utente", login.user);
    // The password field always starts empty; a saved password is only hinted at in its
    // placeholder.
    m_password = field(form, QStringLiteral("Password:"), "Password", QString());
    m_password->setEchoMode(QLineEdit::Password);
    showPasswordHint();
    // A kept password is looked up under these four fields, so the hint follows every change to
    // them.
    for (QLineEdit *field : {m_host, m_port, m_database, m_user})
        connect(field, &QLineEdit::textChanged, this, &ServerDialog::showPasswordHint);
    auto *where = new QLabel(QStringLiteral("La password va nel file delle password di "
                                            "PostgreSQL, non nelle impostazioni:\n")
                                 + pathBreakableAtFolders(passwordFilePath()),
                             this);
    where->setObjectName(QStringLiteral("FilePassword"));
    where->setWordWrap(true);
    layout->addWidget(where);
    // A non-empty TKX_DATABASE counts for more than the choice made here, so the dialog says so.
    if (!qEnvironmentVariableIsEmpty("TKX_DATABASE")) {
        layout->addWidget(new QLabel(QStringLiteral("TKX_DATABASE è impostata e vale più di "
                                                    "questa scelta."),
                                     this));
    }
    m_outcome = new QLabel(this);
    m_outcome->setObjectName(QStringLiteral("Esito"));
    m_outcome->setWordWrap(true);
    // Selectable so that an error's text can be copied.
    m_outcome->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_outcome);
    addButtons(layout, purpose);
}

void ServerDialog::addButtons(QVBoxLayout *layout, Purpose purpose)
{
    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    connect(button(buttons, QStringLiteral("Prova la connessione"), "Prova"),
            &QPushButton::clicked, this, &ServerDialog::tryConnection);
    if (purpose == Purpose::Transfer) {
        connect(button(buttons, QStringLiteral("Trasferisci"), "Trasferisci"),
                &QPushButton::clicked, this, &ServerDialog::transfer);
    } else {
        connect(button(buttons, QStringLiteral("Usa il server"), "UsaServer"),
                &QPushButton::clicked, this, &ServerDialog::useServer);
        connect(button(buttons, QStringLiteral("Usa il file locale"), "UsaFile"),
                &QPushButton::clicked, this, &ServerDialog::useLocalFile);
    }
    // Cancelling saves nothing: only the other buttons write the setting or the password.
    connect(button(buttons, QStringLiteral("Annulla"), "Annulla"), &QPushButton::clicked, this,
            &QDialog::reject);
}

// Returns whether the server answered. On success m_tried holds the connection string with its
// password, which useServer() compares with the fields so that it can skip a second try.
bool ServerDialog::tryConnection()
{
    const ServerLogin login{m_host->text(), m_port->text(), m_database->text(), m_user->text()};
    // The password only for the try: "Usa il server" keeps it in libpq's file.
    const QString connection = login.connectionString(m_password->text());
    m_outcome->setText(QStringLiteral("Connessione in corso…"));
    // repaint() draws the waiting text at once, before the probe runs within this same call.
    m_outcome->repaint();
    try {
        // A try only looks: it makes no table and leaves no connection open behind it.
        const ServerProbe probe = probeServer(connection);
        // A count the probe could not give shows as 0. Example: 12 gears and no pack count give
        // "con 12 ingranaggi e 0 pacchi".
        const auto count = [](const std::optional<qint64> &n) {
            return n ? QString::number(*n) : QStringLiteral("0");
        };
        m_outcome->setText(QStringLiteral("Connessione riuscita: database %1, con %2 ingranaggi "
                                          "e %3 pacchi")
                               .arg(probe.place, count(probe.gears), count(probe.packs)));
        m_tried = connection;
        return true;
    } catch (const Failure &failure) {
        m_outcome->setText(QStringLiteral("Connessione non riuscita: ") + failure.description());
        // A failed try clears m_tried, so useServer() tries again even when the fields have not
        // changed.
        m_tried.clear();
        return false;
    }
}

void ServerDialog::showPasswordHint()
{
    const ServerLogin typed{m_host->text(), m_port->text(), m_database->text(), m_user->text()};
    // The placeholder says a password is already saved for what is typed, after passwordKey()
    // takes the fields that a whole connection string in the server field names.
    m_password->setPlaceholderText(hasKeptPassword(passwordKey(typed))
                                       ? QStringLiteral("quella già salvata")
                                       : QString());
}

// The server field may hold a whole connection string. withoutPassword() splits off its password
// and the fields it names, and those fields win over the dialog's; any field the string leaves
// empty comes from login. When given, withoutIt receives the string without its password and typed
// receives the password.
ServerLogin ServerDialog::passwordKey(const ServerLogin &login, QString *withoutIt,
                                      QString *typed)
{
    ServerLogin named;
    QString password;
    const QString rest = withoutPassword(login.host, &password, &named);
    if (withoutIt)
        *withoutIt = rest;
    if (typed)
        *typed = password;
    return {named.host.isEmpty() ? login.host : named.host,
            named.port.isEmpty() ? login.port : named.port,
            named.database.isEmpty() ? login.database : named.database,
            named.user.isEmpty() ? login.user : named.user};
}

ServerLogin ServerDialog::login() const
{
    const ServerLogin login{m_host->text(), m_port->text(), m_database->text(), m_user->text()};
    // Spaces alone count as blank; otherwise the fields are returned as typed, untrimmed.
    if (login.host.trimmed().isEmpty() && login.database.trimmed().isEmpty())
        throw Failure(QStringLiteral("indicare almeno il server o il database"));
    return login;
}

void ServerDialog::keepChoice()
{
    ServerLogin login = this->login();
    // A password typed inside a whole connection string goes, as the field's would, to the
    // password file only, under the server and user that the string names; the setting
    // keeps the string without it.
    QString typed;
    QString withoutIt;
    const ServerLogin key = passwordKey(login, &withoutIt, &typed);
    // The password field wins over a password typed in the string. When both are empty, nothing is
    // written to the password file.
    const QString password = m_password->text().isEmpty() ? typed : m_password->text();
    if (!password.isEmpty())
        keepPassword(key, password);
    // The setting keeps the server field without its password, and the connection string is built
    // with no password.
    login.host = withoutIt;
    chooseSuiteServer(m_driveFolder, login.connectionString());
}

void ServerDialog::useServer()
{
    // Only what has been tried is kept: fields changed since the last try are tried first.
    const ServerLogin typed{m_host->text(), m_port->text(), m_database->text(), m_user->text()};
    // Example: the fields were tried, then the user changed. The string now differs from m_tried,
    // so a new try runs, and if it fails its message stays behind "Scelta non salvata: ".
    if (typed.connectionString(m_password->text()) != m_tried && !tryConnection()) {
        m_outcome->setText(QStringLiteral("Scelta non salvata: ") + m_outcome->text());
        return;
    }
    try {
        keepChoice();
        // The dialog is accepted only after the choice is saved; a saving failure leaves it open
        // and shows the reason.
        accept();
    } catch (const Failure &failure) {
        m_outcome->setText(QStringLiteral("Scelta non salvata: ") + failure.description());
    }
}

void ServerDialog::transfer()
{
    m_outcome->setText(QStringLiteral("Trasferimento in corso…"));
    m_outcome->repaint();
    try {
        // A transfer needs no earlier try: login() checks the fields, and the connection carries
        // the typed password.
        const QString connection = login().connectionString(m_password->text());
        // The transfer's summary is kept: addServerMenu() shows it in the status line after
        // acceptance, and it begins the message when saving the choice fails.
        m_transferred = transferToServer(m_driveFolder, connection);
    } catch (const Failure &failure) {
        m_outcome->setText(QStringLiteral("Trasferimento non riuscito: ")
                           + failure.description());
        return;
    }
    // The records are on the server: from now on the programs work there.
    try {
        keepChoice();
        accept();
    } catch (const Failure &failure) {
        m_outcome->setText(m_transferred + QStringLiteral("; scelta del server non salvata: ")
                           + failure.description());
    }
}

void ServerDialog::useLocalFile()
{
    try {
        // An empty setting means the local file; the password file is left as it is.
        chooseSuiteServer(m_driveFolder, QString());
        accept();
    } catch (const Failure &failure) {
        m_outcome->setText(QStringLiteral("Scelta non salvata: ") + failure.description());
    }
}

// Each action opens a new window-modal dialog that deletes itself once closed. Only acceptance
// calls changed, and then the status line shows the transfer's summary when there is one.
void addServerMenu(QListWidget *list, QLabel *status, const QString &driveFolder,
                   const std::function<void()> &changed)
{
    const auto addDialog = [=](const QString &text, ServerDialog::Purpose purpose) {
        auto *action = new QAction(text, list);
        QObject::connect(action, &QAction::triggered, list, [=] {
            auto *dialog = new ServerDialog(driveFolder, purpose, list->window());
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            QObject::connect(dialog, &QDialog::accepted, list, [=] {
                changed();
                if (!dialog->transferred().isEmpty())
                    showStatus(status, dialog->transferred());
            });
            dialog->open();
        });
        list->addAction(action);
        return action;
    };
    addDialog(QStringLiteral("Database della squadra…"), ServerDialog::Purpose::Choose)
        ->setObjectName(QStringLiteral("DatabaseSquadra"));
    addDialog(QStringLiteral("Trasferisci sul server…"), ServerDialog::Purpose::Transfer)
        ->setObjectName(QStringLiteral("TrasferisciServer"));
}

} // namespace platform
