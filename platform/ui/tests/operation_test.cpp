#include "platform/store/connection.h"
#include "platform/ui/operation.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace platform;

TEST(Operation, AFailureStopsTheStepsAndIsShownInRed)
{
    QLabel status;
    QStringList done;
    runOperation(&status, [&] {
        done << "first";
        throw DatabaseError("database is locked");
        done << "second";
    });
    EXPECT_EQ(done, QStringList{"first"});
    EXPECT_EQ(status.text(), "Errore: database is locked");
    EXPECT_EQ(status.palette().color(QPalette::WindowText), QColor(Qt::red));

    runOperation(&status, [&] { showStatus(&status, "Lista Completa"); });
    EXPECT_EQ(status.text(), "Lista Completa");
    EXPECT_NE(status.palette().color(QPalette::WindowText), QColor(Qt::red));
}

TEST(Operation, AnyExceptionIsReportedToTheWindow)
{
    QString reported;
    runOperation([&](const QString &d) { reported = d; },
                 [] { throw std::runtime_error("out of range"); });
    EXPECT_EQ(reported, "out of range");
}

// A refused field gets the focus with its text selected, and the next click into it (which
// keeps the focus where it is) selects it again: what is typed next replaces the refused text
// instead of running on after it.
TEST(Operation, ARefusedFieldsTextIsReplacedByWhatIsTypedNext)
{
    QWidget window;
    QLabel status(&window);
    QLineEdit date(&window);
    date.setGeometry(0, 0, 200, 24);
    window.show();
    QApplication::setActiveWindow(&window);
    date.setText("31/02/2026");
    refuseInput(&status, &date, "Data non valida");
    EXPECT_EQ(date.selectedText(), "31/02/2026");
    QTest::mouseClick(&date, Qt::LeftButton, {}, QPoint(date.width() - 4, date.height() / 2));
    QTest::keyClicks(&date, "14/12/2026");
    EXPECT_EQ(date.text(), "14/12/2026");

    // Only the first click: a second one places the cursor as usual.
    QTest::mouseClick(&date, Qt::LeftButton, {}, QPoint(date.width() - 4, date.height() / 2));
    QTest::keyClicks(&date, "7");
    EXPECT_EQ(date.text(), "14/12/20267");
}

// A message wider than its status line is cut on screen; one click on the line shows it whole
// at once, the part that matters at its end included.
TEST(Operation, AClickOnACutStatusShowsTheWholeMessage)
{
    QWidget window;
    QLabel status(&window);
    status.setGeometry(0, 0, 120, 20);
    window.show();
    const QString message = "Il record scelto non esiste più: è stato eliminato. Le modifiche "
                            "non sono state salvate";
    showStatus(&status, message);
    EXPECT_EQ(status.text(), message);
    QTest::mouseClick(&status, Qt::LeftButton);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), message);
    QToolTip::hideText();

    // A message that fits needs no click.
    showStatus(&status, "Salvato");
    EXPECT_TRUE(status.toolTip().isEmpty());
}
