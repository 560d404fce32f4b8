/*
 * Implements the test helpers. TempDrive reaches its database through a new Connection, opened on
 * the drive folder with accessConnectionString for each call. RecordedStatements keeps every text
 * its StatementObserver reports. The widget helpers drive and read combo boxes, list boxes and
 * label captions through QTest and the widgets' own accessors.
 */
#include "platform/tests/testing.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTest>

namespace platform::testkit {

TempDrive::TempDrive() = default;

QString TempDrive::databasePath() const
{
    // The path comes from the same connection string and drive folder that exec() and rows() open,
    // so it names the database those calls work on.
    return databaseFilePath(accessConnectionString, path());
}

void TempDrive::exec(const QString &sql) const
{
    // Each call opens a connection of its own that lives only for this call, so nothing stays open
    // between a test's steps.
    Connection connection;
    connection.open(accessConnectionString, path());
    connection.execute(sql);
}

QList<QStringList> TempDrive::rows(const QString &sql) const
{
    Connection connection;
    connection.open(accessConnectionString, path());
    Recordset recordset;
    recordset.open(sql, connection);
    QList<QStringList> result;
    for (; !recordset.eof(); recordset.moveNext()) {
        QStringList row;
        // Columns are read by index until columnName gives a null string, which ends the row; only
        // null ends it, not an empty name.
        for (int i = 0;; ++i) {
            const QString name = recordset.columnName(i);
            if (name.isNull())
                break;
            // A field with no value reads "<null>", so it stays apart from an empty text: a row
            // (7, NULL, "") gives {"7", "<null>", ""}.
            row << (recordset.isNull(name) ? QStringLiteral("<null>") : recordset.text(name));
        }
        result << row;
    }
    return result;
}

RecordedStatements::RecordedStatements()
    : m_observer(std::make_unique<StatementObserver>(
          [this](const QString &sql) { m_texts << sql; }))
{}

void pickItem(QComboBox *combo, int row)
{
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    const QModelIndex index = view->model()->index(row, combo->modelColumn());
    view->scrollTo(index);
    const QRect rect = view->visualRect(index);
    // The item is scrolled into view before its rectangle is taken, so a row below the visible
    // part of the list is reached too.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}

QStringList itemsOf(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

QStringList itemsOf(const QListWidget *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

void expectCaptions(const QWidget &window,
                    const std::initializer_list<std::pair<const char *, const char *>> &pairs)
{
    for (const auto &[labelName, controlName] : pairs) {
        const QLabel *label = findControl<QLabel>(window, labelName);
        QWidget *control = findControl<QWidget>(window, controlName);
        // findControl has already failed the test for a missing control; the pair is skipped so
        // that no null pointer is used.
        if (!label || !control)
            continue;
        EXPECT_EQ(control->accessibleName(), label->text()) << controlName;
        EXPECT_EQ(label->buddy(), control) << labelName;
    }
}

} // namespace platform::testkit
