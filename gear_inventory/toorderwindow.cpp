/*
 * The "Da ordinare" window shows the list of gears to buy as read-only, unwrapped text and can
 * copy it or save it as a CSV file. reload reads the list into m_gears, and copyText and saveCsv
 * reuse that list without reading the database again, so they give only what the last reload
 * found. The Copy and Save buttons are enabled only when that list is not empty.
 */
#include "gear_inventory/toorderwindow.h"

#include "platform/exchange/export.h"
#include "platform/store/files.h"
#include "platform/ui/fields.h"
#include "platform/ui/datamenu.h"
#include "platform/ui/operation.h"
#include "platform/ui/serverdialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using platform::placed;
using platform::showStatus;

namespace gear_inventory {

ToOrderWindow::ToOrderWindow(const QString &driveFolder, QWidget *parent)
    : QWidget(parent, Qt::Window), m_driveFolder(driveFolder)
{
    setObjectName(QStringLiteral("DaOrdinare"));
    // The title names the database under driveFolder, and the text area's accessible name reuses
    // it below.
    setWindowTitle(platform::titleWithDatabase(QStringLiteral("Da ordinare"), driveFolder));
    setFixedSize(520, 300);
    m_text = placed(new QPlainTextEdit(this), "Testo", 8, 8, 504, 214);
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setAccessibleName(windowTitle());
    m_copy = placed(new QPushButton(QStringLiteral("Copia"), this), "Copia", 8, 230, 120, 28);
    m_save = placed(new QPushButton(QStringLiteral("Salva CSV…"), this), "SalvaCsv",
                    136, 230, 120, 28);
    auto *close = placed(new QPushButton(QStringLiteral("Chiudi"), this), "Chiudi",
                         392, 230, 120, 28);
    m_status = placed(new QLabel(this), "Stato", 8, 266, 504, 26);
    connect(m_copy, &QPushButton::clicked, this, &ToOrderWindow::copyText);
    connect(m_save, &QPushButton::clicked, this, &ToOrderWindow::saveCsv);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

void ToOrderWindow::reload()
{
    showStatus(m_status, QString());
    // Any Failure from reading goes up to the caller, after the status has already been cleared.
    m_gears = readGearsToOrder(m_driveFolder);
    m_text->setPlainText(toOrderText(m_gears));
    // With no gear to order, both buttons are greyed out, so an empty list is never copied or
    // saved.
    for (QPushButton *button : {m_copy, m_save})
        button->setEnabled(!m_gears.isEmpty());
}

void ToOrderWindow::copyText()
{
    // The text is rebuilt from m_gears, the same list the text area shows, rather than read back
    // from the widget.
    QGuiApplication::clipboard()->setText(toOrderText(m_gears));
    showStatus(m_status, QStringLiteral("Elenco copiato negli appunti"));
}

void ToOrderWindow::saveCsv()
{
    platform::runOperation(m_status, [this] {
        const QString file = platform::askFileToSave(this, QStringLiteral("Salva CSV"),
                                                     QStringLiteral("da-ordinare.csv"),
                                                     QStringLiteral("CSV (*.csv)"));
        // An empty file name writes nothing and leaves the status as it was.
        if (file.isEmpty())
            return;
        platform::saveCsvFile(m_driveFolder, toOrderRecords(m_gears), file);
        // The count decides the wording: 1 gives "1 ingranaggio", 3 gives "3 ingranaggi".
        showStatus(m_status, QStringLiteral("Salvato l'elenco di %1 in %2")
                                 .arg(m_gears.size() == 1
                                          ? QStringLiteral("1 ingranaggio")
                                          : QStringLiteral("%1 ingranaggi").arg(m_gears.size()),
                                      platform::shownPath(file)));
    });
}

} // namespace gear_inventory
