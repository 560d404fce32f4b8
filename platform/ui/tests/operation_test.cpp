#include "platform/store/connection.h"
#include "platform/ui/operation.h"

#include <QLabel>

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
