// Makes the screenshots of the user guides: each window on sample data, in a typical state,
// saved as docs/<program>.png. The set-up script runs it on a virtual display.

#include "gear_calc/form1.h"
#include "gear_inventory/form1.h"
#include "pack_register/form1.h"
#include "platform/store/connection.h"
#include "platform/store/database.h"
#include "platform/text/translations.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

void seed(const QString &drive, const QStringList &statements)
{
    platform::Connection connection = platform::openSuiteDatabase(drive);
    for (const QString &sql : statements)
        connection.execute(sql);
}

// Chooses an item of a combo box as a pick from its list would.
void pick(QWidget &window, const char *combo, int row)
{
    // The box is looked up by object name; setCurrentIndex alone only changes the shown item, so
    // activated is emitted too, as a pick from the list would, to run whatever the window has
    // connected to a user's choice.
    auto *box = window.findChild<QComboBox *>(QLatin1String(combo));
    box->setCurrentIndex(row);
    emit box->activated(row);
}

void click(QWidget &window, const char *button)
{
    // QAbstractButton::click emits the same signals as a mouse click, so the window's handler for
    // that button runs before this returns.
    window.findChild<QPushButton *>(QLatin1String(button))->click();
}

bool save(QWidget &window, const QString &file)
{
    // The window is shown, then QTest::qWait lets 300 ms of events run, so layout and painting are
    // done before the grab; the result is false when the PNG cannot be written.
    window.show();
    QTest::qWait(300);
    return window.grab().save(file, "PNG");
}

// The window with its list's context menu open over the list, as a right click shows it.
bool saveWithMenu(QWidget &window, const QString &file)
{
    window.show();
    QTest::qWait(300);
    auto *list = window.findChild<QListWidget *>(QStringLiteral("List1"));
    // The menu is filled with the actions attached to the list.
    QMenu menu;
    menu.addActions(list->actions());
    // The point 120,60 inside the list, in window coordinates; the menu pops up at the matching
    // place on screen.
    const QPoint at = list->mapTo(&window, QPoint(120, 60));
    menu.popup(window.mapToGlobal(at));
    QTest::qWait(300);
    // The menu is a window of its own and is not part of the window's grab, so its own picture is
    // painted onto the window's image at the same point.
    QImage image = window.grab().toImage();
    QPainter painter(&image);
    painter.drawPixmap(at, menu.grab());
    painter.end();
    // The painter is ended before the menu closes, and the image is saved afterwards.
    menu.close();
    return image.save(file, "PNG");
}

void writeGraph(const QString &file)
{
    // A 939 by 364 picture: a grey grid, one red curve and a caption, saved as JPEG at the path
    // the caller gives.
    QImage image(939, 364, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(210, 210, 210), 1));
    // Vertical lines every 60 pixels from x 40 to 880, horizontal lines every 40 from y 10 to 330.
    for (int x = 40; x < 930; x += 60)
        painter.drawLine(x, 10, x, 330);
    for (int y = 10; y < 340; y += 40)
        painter.drawLine(40, y, 920, y);
    QPainterPath curve(QPointF(40, 40));
    curve.cubicTo(QPointF(200, 90), QPointF(700, 110), QPointF(900, 320));
    painter.setPen(QPen(QColor(200, 30, 30), 3));
    painter.drawPath(curve);
    painter.setPen(Qt::black);
    painter.drawText(50, 355, QStringLiteral("Orion Carbon Pro 5000 90C - scarica a 30 A"));
    painter.end();
    image.save(file, "JPEG");
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Installed before any window is built, so the windows are created with the translation in
    // place when one of the folders holds it.
    platform::installQtTranslation(app);
    // Exit 2 for a wrong call, 1 when any picture could not be written, 0 otherwise.
    if (argc != 2) {
        std::fprintf(stderr, "usage: tkx-docshots DOCS-FOLDER\n");
        return 2;
    }
    const QString docs = QString::fromLocal8Bit(argv[1]);
    // The windows work on a temporary folder, removed when drive goes out of scope.
    QTemporaryDir drive;
    // Each save is and-ed in, so one failure still lets the other pictures be taken but makes the
    // exit 1.
    bool ok = true;

    seed(drive.path(),
         {"INSERT INTO Gears (D, M, T, QTY) VALUES ('22', '0.4', 'C', '3'), ('9', '0.4', 'P', '2'),"
          " ('32', '0.6', 'P', '1'), ('87', '48', 'C', '1'), ('90', '48', 'C', '2'),"
          " ('19', '48', 'P', '12'), ('21', '48', 'P', '3'), ('23', '48', 'P', '2'),"
          " ('110', '64', 'C', '1'), ('35', '64', 'P', '2')"});
    {
        // Each form lives in its own block, so it is destroyed before the next seeding.
        gear_inventory::Form1 rodavo(drive.path());
        pick(rodavo, "Combo1", 5);
        ok &= save(rodavo, docs + "/rodavo.png");
    }

    seed(drive.path(),
         {"INSERT INTO Lipo (M, A, C, GR, H, D, Data, mH, NS, TS, P, F) VALUES "
          "('Orion Carbon Pro', '5000', '90C', '312', 'HC', '139x47x25', '03/2024', '4', '12', "
          "'8''30', '1', 'orion1'), "
          "('LRP Vtec', '4600', '60C', '298', 'ST', '135x48x25', '-', '5', '40', '-', '2', '-'), "
          "('Gens Ace', '4200', '50C', '280', 'HC', '139x47x25', '11/2023', '6', '25', '7''50', "
          "'3', '-')"});
    QDir(drive.path()).mkpath(QStringLiteral("TKX/img"));
    // The file name matches the last value of the first row seeded into Lipo.
    writeGraph(drive.path() + "/TKX/img/orion1.jpeg");
    {
        pack_register::Form1 celvane(drive.path());
        pick(celvane, "Combo1", 2);
        click(celvane, "Command6");
        ok &= save(celvane, docs + "/celvane.png");
    }

    // The history of a pack over two seasons of racing, wearing as packs do.
    {
        QStringList entries;
        QDate day(2024, 3, 2);
        for (int race = 0; race < 48; ++race) {
            // worn runs from 0 at the first race to 1 at the 48th; capacity falls with its square
            // and resistance rises with it, plus small wobbles repeating every 3 and 4 races. Race
            // 47: 5000 - 520 - 30*2 = 4420, and 2.6 + 1.05 + 0.05*3 = 3.80.
            const double worn = race / 47.0;
            const int capacity = int(5000 - 520 * worn * worn - 30 * (race % 3));
            const double resistance = 2.6 + 1.05 * worn * worn + 0.05 * (race % 4);
            // The fourth value is half the resistance with a decimal comma; the last is 8'' and 30
            // - race/4 padded to two digits, so race 47 gives 8''19. A doubled quote is SQL's
            // escaped quote.
            entries << QStringLiteral("(1, '%1', 'Scarica', %2, %3, '%4', '%5', NULL)")
                           .arg(day.toString(Qt::ISODate))
                           .arg(capacity)
                           .arg(resistance, 0, 'f', 2)
                           .arg(QString::number(resistance / 2, 'f', 2).replace(u'.', u','))
                           .arg(QStringLiteral("8''%1").arg(30 - race / 4, 2, 10, QChar(u'0')));
            // Races 0, 5, 10 up to 45 also get a charge entry dated the day before, 20 below that
            // race's capacity: ten entries.
            if (race % 5 == 0) {
                entries << QStringLiteral("(1, '%1', 'Carica', %2, NULL, NULL, NULL, "
                                          "'bilanciata 1C')")
                               .arg(day.addDays(-1).toString(Qt::ISODate))
                               .arg(capacity - 20);
            }
            // Races are a week apart, except a gap of 120 days after race 23; the storage entry is
            // added at that point in the list.
            day = day.addDays(race == 23 ? 120 : 7);
            if (race == 23) {
                entries << QStringLiteral("(1, '2024-11-15', 'Storage', NULL, NULL, NULL, "
                                          "NULL, '3,85 V per cella per l''inverno')");
            }
        }
        // All entries go in as one INSERT statement.
        seed(drive.path(), {"INSERT INTO LipoLog (Lipo, Data, Tipo, mAh, mOhm, Celle, Tempo, "
                            "Note) VALUES "
                            + entries.join(QStringLiteral(", "))});
        pack_register::Form1 celvane(drive.path());
        pick(celvane, "Combo1", 2);
        click(celvane, "Command7");
        auto *history = celvane.findChild<QWidget *>(QStringLiteral("Storico"));
        // A missing window counts as a failure, and the && keeps a null pointer from being saved.
        ok &= history && save(*history, docs + "/celvane-storico.png");
    }

    {
        // This one is built without a folder, and the four buttons are clicked in this order
        // before the picture.
        gear_calc::Form1 trimbel;
        for (const char *button : {"Command1", "Command2", "Command3", "Command4"})
            click(trimbel, button);
        ok &= save(trimbel, docs + "/trimbel.png");
    }

    // Rodavo right after importing the old Access database, and its list's menu.
    QTemporaryDir oldDrive;
    QDir(oldDrive.path()).mkpath(QStringLiteral("TKX"));
    // A fresh folder holding only TKX/DB.mdb, so the form built next opens it as its first start.
    QFile::copy(QStringLiteral(TKX_ACCESS_TEST_FILES "/team.mdb"),
                oldDrive.path() + QStringLiteral("/TKX/DB.mdb"));
    {
        gear_inventory::Form1 rodavo(oldDrive.path());
        ok &= save(rodavo, docs + "/rodavo-importazione.png");
        // The same window, now with the list's menu drawn over it.
        ok &= saveWithMenu(rodavo, docs + "/rodavo-menu.png");
    }

    // The same stock with minimums: two gears below theirs, one above; and what to buy.
    seed(oldDrive.path(), {"UPDATE Gears SET Min = 3 WHERE ID = 2",
                           "UPDATE Gears SET Min = 1 WHERE ID = 13",
                           "UPDATE Gears SET Min = 2 WHERE ID = 7"});
    {
        // Built again after the updates, so the new minimums are read from the start.
        gear_inventory::Form1 rodavo(oldDrive.path());
        ok &= save(rodavo, docs + "/rodavo-scorta-minima.png");
        rodavo.findChild<QAction *>(QStringLiteral("DaOrdinare"))->trigger();
        // The action and the window it opens share one object name.
        auto *toOrder = rodavo.findChild<QWidget *>(QStringLiteral("DaOrdinare"));
        ok &= toOrder && save(*toOrder, docs + "/rodavo-da-ordinare.png");

        // "Database della squadra…" and "Trasferisci sul server…" as a team fills them in.
        for (const char *shot : {"DatabaseSquadra", "TrasferisciServer"}) {
            auto *action = rodavo.findChild<QAction *>(QLatin1String(shot));
            if (!action) // a build without the server's library
                continue;
            // The dialog is found by the action's object name; its fields are filled only when it
            // was found.
            action->trigger();
            auto *team = rodavo.findChild<QDialog *>(QLatin1String(shot));
            if (team) {
                const std::pair<const char *, const char *> fields[] = {
                    {"Server", "pit-laptop.local"}, {"Database", "tkx"}, {"Utente", "luca"},
                    {"Password", "segreta"}};
                for (const auto &[name, text] : fields) {
                    team->findChild<QLineEdit *>(QLatin1String(name))
                        ->setText(QLatin1String(text));
                }
            }
            const QString file = QLatin1String(shot) == QLatin1String("DatabaseSquadra")
                                     ? QStringLiteral("/rodavo-database-squadra.png")
                                     : QStringLiteral("/rodavo-trasferisci-server.png");
            // A dialog that did not open counts as a failure.
            ok &= team && save(*team, docs + file);
            // Closed before the next action opens its own dialog.
            if (team)
                team->close();
        }
    }

    // A third folder, so these gears do not mix with the ones seeded before.
    QTemporaryDir stockDrive;
    seed(stockDrive.path(),
         {"INSERT INTO Gears (D, M, T, QTY) VALUES (37, '48', 'P', 1), (38, '48', 'P', 2),"
          " (40, '48', 'P', 1), (43, '48', 'P', 1), (46, '48', 'P', 1), (88, '48', 'C', 1),"
          " (90, '48', 'C', 2), (95, '48', 'C', 1), (102, '48', 'C', 1), (109, '48', 'C', 1),"
          " (38, '64', 'P', 1), (46, '64', 'P', 1), (90, '64', 'C', 1), (109, '64', 'C', 1),"
          " (44, '64', 'P', 0), (104, '64', 'C', 1)"});
    {
        gear_calc::Form1 trimbel(stockDrive.path());
        // Check1 is set before Command1 is clicked.
        trimbel.findChild<QCheckBox *>(QStringLiteral("Check1"))->setChecked(true);
        click(trimbel, "Command1");
        // Each row shows whole, the module at its end.
        ok &= save(trimbel, docs + "/trimbel-magazzino.png");
    }

    // argv[1] is printed as given, not converted.
    if (!ok)
        std::fprintf(stderr, "cannot write the screenshots into %s\n", argv[1]);
    return ok ? 0 : 1;
}
