#include "gear_inventory/form1.h"
#include "platform/testkit/tempdrive.h"
#include "platform/testkit/windowdriver.h"
#include "platform/ui/fields.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QProcess>

#include <gtest/gtest.h>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using platform::testkit::TempDrive;

namespace {

// Rodavo's window on a table of three gears, with the means to damage its database file.
class DamagedDatabase : public ::testing::Test, public platform::testkit::WindowDriver
{
protected:
    void SetUp() override
    {
        SKIP_ON_SERVER();
        drive.exec("INSERT INTO Gears (D, M, T, QTY) VALUES ('22', '48', 'P', '1'), "
                   "('30', '48', 'P', '2'), ('87', '48', 'C', '1')");
        window.emplace(drive.path());
    }

    const QWidget *drivenWindow() const override { return &*window; }

    int listed() const { return window->findChild<QListWidget *>("List1")->count(); }
    void saveAGear()
    {
        const std::pair<const char *, const char *> values[] = {
            {"Text1", "19"}, {"Combo3", "48"}, {"Combo2", "P"}, {"Text4", "3"}};
        for (const auto &[name, value] : values)
            platform::setFieldText(window->findChild<QWidget *>(name), value);
        click("Command2");
    }
#ifdef Q_OS_WIN
    // Another program holds the file open and lets others read it but not write it, as a
    // backup or synchronising tool does. (Wine, run as root, does not enforce the file's
    // read-only attribute; sharing it enforces as Windows does.)
    bool makeReadOnly(bool readOnly)
    {
        if (!readOnly) {
            CloseHandle(m_holder);
            m_holder = INVALID_HANDLE_VALUE;
            return true;
        }
        m_holder = CreateFileW(reinterpret_cast<const wchar_t *>(
                                   QDir::toNativeSeparators(drive.databasePath()).utf16()),
                               GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        return m_holder != INVALID_HANDLE_VALUE;
    }
    void TearDown() override
    {
        if (m_holder != INVALID_HANDLE_VALUE)
            makeReadOnly(false);
    }
    HANDLE m_holder = INVALID_HANDLE_VALUE;
#else
    // Sets the file's immutable flag, which even root cannot write past; false where the
    // file system does not allow it.
    bool makeReadOnly(bool readOnly)
    {
        return QProcess::execute("chattr", {readOnly ? "+i" : "-i", drive.databasePath()}) == 0;
    }
#endif

    TempDrive drive;
    std::optional<gear_inventory::Form1> window;
};

} // namespace

TEST_F(DamagedDatabase, AFileThatIsNoDatabaseIsReportedAndLeftAsItIs)
{
    const QString saved = drive.databasePath() + ".saved";
    ASSERT_TRUE(QFile::copy(drive.databasePath(), saved));
    QFile file(drive.databasePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(4096, '#'));
    file.close();

    for (const char *button : {"Command1", "Command6", "Command2"}) {
        saveAGear();
        click(button);
        EXPECT_EQ(status(), "Errore: il file non è un database: " + drive.nativeDatabasePath())
            << button;
    }
    // Nothing was written over the file; with the good file back, everything is there.
    QFile damaged(drive.databasePath());
    ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
    EXPECT_EQ(damaged.readAll(), QByteArray(4096, '#'));
    damaged.close();
#ifdef Q_OS_WIN
    // Windows keeps a file that a program has open from being deleted: the good contents go
    // back into it.
    QFile good(saved);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write(good.readAll());
    damaged.close();
#else
    ASSERT_TRUE(QFile::remove(drive.databasePath()));
    ASSERT_TRUE(QFile::copy(saved, drive.databasePath()));
#endif
    click("Command1");
    EXPECT_EQ(status(), "Lista Completa ");
    EXPECT_EQ(listed(), 3);
}

TEST_F(DamagedDatabase, AReadOnlyFileIsReadButNotWritten)
{
    // The program starts on the file as it finds it. (A running program keeps the file's
    // handles open, as SQLite does while a connection holds locks, and may still write its
    // log.)
    window.reset();
    if (!makeReadOnly(true))
        GTEST_SKIP() << "the file system does not allow an immutable file here";
    window.emplace(drive.path());
    click("Command1");
    const QString afterLoading = status();
    const int listedAfterLoading = listed();
    saveAGear();
    const QString afterSaving = status();
    makeReadOnly(false);

    EXPECT_EQ(afterLoading, "Lista Completa ");
    EXPECT_EQ(listedAfterLoading, 3);
    EXPECT_EQ(afterSaving,
              "Errore: database in sola lettura: " + drive.nativeDatabasePath());
    EXPECT_EQ(drive.rows("SELECT COUNT(*) FROM Gears"), (QList<QStringList>{{"3"}}));
    saveAGear();
    EXPECT_EQ(status(), "Inserimento effettuato con successo");
}

TEST_F(DamagedDatabase, AFolderThatCannotBeWrittenStillListsTheGears)
{
    const QString folder = drive.path() + "/TKX";
    // Closed by every program, the file has no log beside it: with the folder read-only, no
    // log can be made for a write.
    window.reset();
    drive.rows("SELECT 1");
    ASSERT_FALSE(QFile::exists(drive.databasePath() + "-wal"));
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows keeps a folder from being written only by its access rights, "
                    "which Wine does not enforce";
#endif
    if (QProcess::execute("chattr", {"+i", folder}) != 0)
        GTEST_SKIP() << "the file system does not allow an immutable folder here";
    window.emplace(drive.path());
    const QString afterStart = status();
    const int listedAtStart = listed();
    saveAGear();
    const QString afterSaving = status();
    QProcess::execute("chattr", {"-i", folder});

    EXPECT_EQ(afterStart, "Lista Completa");
    EXPECT_EQ(listedAtStart, 3);
    EXPECT_EQ(afterSaving, "Errore: database in sola lettura: " + drive.nativeDatabasePath());
    saveAGear();
    EXPECT_EQ(status(), "Inserimento effettuato con successo");
}

TEST_F(DamagedDatabase, ADeletedFileIsStartedAnewEmpty)
{
#ifdef Q_OS_WIN
    // Windows keeps a file that a program has open: the window goes on with its gears.
    EXPECT_FALSE(QFile::remove(drive.databasePath()));
    click("Command1");
    EXPECT_EQ(listed(), 3);
    return;
#endif
    ASSERT_TRUE(QFile::remove(drive.databasePath()));
    click("Command1");
    EXPECT_EQ(status(), "Lista Completa ");
    EXPECT_EQ(listed(), 0);
    saveAGear();
    EXPECT_EQ(status(), "Inserimento effettuato con successo");
    EXPECT_EQ(drive.rows("SELECT D FROM Gears"), (QList<QStringList>{{"19"}}));
}
