#include "platform/ui/fontfit.h"
#include "platform/ui/keyfilters.h"
#include "platform/ui/pickcombobox.h"
#include "platform/ui/recordlists.h"
#include "platform/ui/rowdelegate.h"
#include "platform/ui/datamenu.h"
#include "platform/ui/datefield.h"
#include "platform/ui/fields.h"
#include "platform/text/translations.h"
#include "platform/text/failure.h"
#include "platform/testkit/windowdriver.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QTranslator>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace platform;

namespace {

struct KeyCase {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString text; // what the key types when the filter lets it through
};

// Types the key into the widget after "12" and gives back the edit text.
QString typeAfter12(QWidget *target, QLineEdit *edit, const KeyCase &key)
{
    edit->setText("12");
    edit->setCursorPosition(2);
    QTest::keyClick(target, key.key, key.modifiers);
    return edit->text();
}

} // namespace

TEST(KeyFilters, TypedCharactersAreDroppedByCode)
{
    // The digit filter lets digits, Backspace and Ctrl+X through; the pick-list filter only
    // Backspace and Ctrl+X. Keys that type nothing are never filtered.
    struct Case {
        KeyCase key;
        QString digitField;
        QString pickList;
    };
    const Case cases[] = {
        {{Qt::Key_5, {}, "5"}, "125", "12"},
        {{Qt::Key_A, {}, "a"}, "12", "12"},
        {{Qt::Key_A, Qt::ShiftModifier, "A"}, "12", "12"},
        {{Qt::Key_Period, {}, "."}, "12", "12"},
        {{Qt::Key_Comma, {}, ","}, "12", "12"},
        {{Qt::Key_Minus, {}, "-"}, "12", "12"},
        {{Qt::Key_Space, {}, " "}, "12", "12"},
        {{Qt::Key_Backspace, {}, ""}, "1", "1"},
        {{Qt::Key_Left, {}, ""}, "12", "12"},
    };
    QWidget window;
    QLineEdit digits(&window);
    installKeyFilter(&digits, isDigitKey);
    PickComboBox pickList(&window);
    installKeyFilter(&pickList, isPickListKey);
    for (const Case &c : cases) {
        const std::unique_ptr<char[]> keyName(QTest::toString(c.key.key));
        SCOPED_TRACE(keyName.get());
        EXPECT_EQ(typeAfter12(&digits, &digits, c.key), c.digitField);
        // Keys reach an editable combo box on the box itself or on its edit field.
        EXPECT_EQ(typeAfter12(&pickList, pickList.lineEdit(), c.key), c.pickList);
        EXPECT_EQ(typeAfter12(pickList.lineEdit(), pickList.lineEdit(), c.key), c.pickList);
    }
}

TEST(KeyFilters, DeleteWorksWhereBackspaceDoes)
{
    // Under X11 the Delete key's event carries the DEL character (127).
    QWidget window;
    QLineEdit digits(&window);
    installKeyFilter(&digits, isDigitKey);
    PickComboBox pickList(&window);
    installKeyFilter(&pickList, isPickListKey);
    for (QWidget *target : {static_cast<QWidget *>(&digits), static_cast<QWidget *>(&pickList),
                            static_cast<QWidget *>(pickList.lineEdit())}) {
        QLineEdit *edit = target == &digits ? &digits : pickList.lineEdit();
        edit->setText("12");
        edit->setCursorPosition(0);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(QChar(127)));
        QApplication::sendEvent(target, &press);
        EXPECT_EQ(edit->text(), "2") << target->metaObject()->className();
    }
}

// The editing keys work in a field that takes only digits: select all (then typing replaces
// the text), cut, undo; a paste goes in only when the field would take each of its
// characters typed. Other control keys type nothing.
TEST(KeyFilters, EditingKeysWorkAndAPasteTakesOnlyWhatTheFieldTakes)
{
    QLineEdit digits;
    installKeyFilter(&digits, isDigitKey);
    digits.setText("2");
    digits.setCursorPosition(1);
    QTest::keyClick(&digits, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&digits, Qt::Key_7);
    EXPECT_EQ(digits.text(), "7");
    QTest::keyClick(&digits, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(digits.text(), "2");

    digits.setText("1234");
    digits.selectAll();
    QTest::keyClick(&digits, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(digits.text(), "");
    EXPECT_EQ(QApplication::clipboard()->text(), "1234");
    QApplication::clipboard()->setText("9a");
    QTest::keyClick(&digits, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(digits.text(), "");
    QApplication::clipboard()->setText("99");
    QTest::keyClick(&digits, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(digits.text(), "99");
    QTest::keyClick(&digits, Qt::Key_B, Qt::ControlModifier); // code 2: typed nowhere
    EXPECT_EQ(digits.text(), "99");

    // A pick list takes no typing, so no paste either.
    PickComboBox pickList;
    installKeyFilter(&pickList, isPickListKey);
    pickList.setText("12");
    QTest::keyClick(pickList.lineEdit(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(pickList.text(), "12");
}

TEST(PickComboBox, AddingItemsKeepsTheText)
{
    PickComboBox combo;
    combo.appendItems({"7   -   a", "8   -   b"});
    EXPECT_EQ(combo.text(), "");
    EXPECT_EQ(combo.count(), 2);
    combo.setText("typed");
    combo.appendItem("9   -   c");
    EXPECT_EQ(combo.text(), "typed");
}

TEST(PickComboBox, SortedListInsertsEachItemAtItsPlace)
{
    const QStringList added = {"RomaShock F1", "XRS 13,5", "RCeRoma Truck", "b", "B",
                               "RomaShock 17,5 ", "a"};
    PickComboBox one;
    one.setSorted(true);
    for (const QString &item : added)
        one.appendItem(item);
    PickComboBox batch;
    batch.setSorted(true);
    batch.appendItems(added.mid(0, 3));
    batch.appendItems(added.mid(3));
    const QStringList expected = {"a", "b", "B", "RCeRoma Truck", "RomaShock 17,5 ",
                                  "RomaShock F1", "XRS 13,5"};
    for (PickComboBox *combo : {&one, &batch}) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        EXPECT_EQ(items, expected);
        EXPECT_EQ(combo->text(), "");
    }
}

TEST(PickComboBox, OnlyAChoiceFromTheListOrAnArrowKeyIsAPick)
{
    QWidget window;
    PickComboBox combo(&window);
    QLineEdit other(&window);
    combo.appendItems({"4,5", "5,5", "2,5"});
    window.show();
    QSignalSpy picks(&combo, &PickComboBox::picked);

    // Text written by code that equals an item, then the focus passing through the box.
    combo.setText("5,5");
    combo.setFocus();
    other.setFocus();
    EXPECT_EQ(picks.count(), 0);

    // Return neither picks nor adds the typed text to the list.
    combo.setFocus();
    combo.setText("2,5");
    QTest::keyClick(&combo, Qt::Key_Return);
    QTest::keyClick(combo.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(picks.count(), 0);
    combo.setText("9,9");
    QTest::keyClick(&combo, Qt::Key_Return);
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.text(), "9,9");

    // The mouse wheel changes nothing.
    const int before = combo.currentIndex();
    QWheelEvent wheel(QPointF(5, 5), combo.mapToGlobal(QPointF(5, 5)), {}, {0, -120},
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&combo, &wheel);
    EXPECT_EQ(combo.currentIndex(), before);
    EXPECT_EQ(picks.count(), 0);

    testkit::pickItem(&combo, 1);
    EXPECT_EQ(picks.count(), 1);
    EXPECT_EQ(combo.text(), "5,5");

    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(picks.count(), 2);
    EXPECT_EQ(combo.text(), "2,5");

    // Choosing the current item again after its text was edited gives the item's text back.
    combo.lineEdit()->backspace();
    testkit::pickItem(&combo, combo.currentIndex());
    EXPECT_EQ(picks.count(), 3);
    EXPECT_EQ(combo.text(), "2,5");
}

TEST(PickComboBox, APickSelectsTheWholeTextFromItsStart)
{
    // After a pick by the list or by an arrow key one Backspace erases the text, and a long
    // item shows its beginning.
    QWidget window;
    PickComboBox combo(&window);
    combo.setGeometry(0, 0, 80, 24);
    installKeyFilter(&combo, isPickListKey);
    combo.appendItems({"7   -      Denti  22\t     Modulo  0.4", "8   -      Denti  90\t"});
    window.show();
    QApplication::setActiveWindow(&window);
    combo.setFocus();
    for (const bool byArrow : {false, true}) {
        SCOPED_TRACE(byArrow ? "arrow key" : "list");
        if (byArrow)
            QTest::keyClick(&combo, Qt::Key_Up);
        else
            testkit::pickItem(&combo, 1);
        const QString picked = combo.itemText(byArrow ? 0 : 1);
        EXPECT_EQ(combo.text(), picked);
        EXPECT_EQ(combo.lineEdit()->selectedText(), picked);
        EXPECT_EQ(combo.lineEdit()->cursorPosition(), 0);
        QTest::keyClick(&combo, Qt::Key_Backspace);
        EXPECT_EQ(combo.text(), "");
    }
}

TEST(PickComboBox, TheDropDownListShowsEveryItemWhole)
{
    QWidget window;
    PickComboBox combo(&window);
    combo.setGeometry(0, 0, 120, 24);
    const QString longItem = "12   -      Denti  21\t         Modulo    0.6\t      Tipo    P"
                             "\t    QTY   5";
    combo.appendItems({"1", longItem, "2"});
    window.show();
    combo.showPopup();
    QAbstractItemView *view = combo.view();
    EXPECT_EQ(view->textElideMode(), Qt::ElideNone);
    const int itemWidth = view->sizeHintForIndex(view->model()->index(1, 0)).width();
    EXPECT_GE(view->viewport()->width(), itemWidth);
    combo.hidePopup();
}

// The question of a whole number shows what is typed: OK with a refused text keeps the dialog
// open with the text and the reason; a text that passes is the answer.
TEST(Questions, TheWholeNumberDialogKeepsARefusedTextWithItsReason)
{
    QWidget window;
    const auto refusal = [](const QString &text) {
        return text.toInt() > 0 ? QString() : QStringLiteral("un numero intero, per favore");
    };
    QTimer::singleShot(0, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto *box = dialog->findChild<QLineEdit *>();
        auto *reason = dialog->findChild<QLabel *>("Motivo");
        EXPECT_EQ(box->text(), "4");
        EXPECT_FALSE(reason->isVisible());
        box->selectAll();
        QTest::keyClicks(box, "2,5");
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(box->text(), "2,5");
        EXPECT_TRUE(reason->isVisible());
        EXPECT_EQ(reason->text(), "un numero intero, per favore");
        QTest::keyClicks(box, "25");
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_EQ(askWholeNumber(&window, "Scorta minima", "Pignone", "4", refusal), "25");
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_EQ(askWholeNumber(&window, "Scorta minima", "Pignone", "", refusal), std::nullopt);
}

TEST(ListItems, RecordIdIsReadBackFromTheStartOfAnItem)
{
    struct Case {
        QString item;
        QString cut;
        qint64 id; // -1: refused
    };
    const Case cases[] = {
        {"7   -      Denti  22\t", "  ", 7},
        {"7   -      Denti  22\t", " ", 7},
        {"40000    -    Denti   \t22", " ", 40000},
        {"123", " ", 123},
        {"12  ", "  ", 12},
        {"", " ", -1},
        {"   -      Denti", " ", -1},
        {"7a   -", " ", -1},
        {"1.5   -", " ", -1},
        {"99999999999999999999   -", " ", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item.toStdString());
        if (c.id < 0)
            EXPECT_THROW(recordIdFromItem(c.item, c.cut), Failure);
        else
            EXPECT_EQ(recordIdFromItem(c.item, c.cut), c.id);
    }
}

// With the programs' translation in, Qt's own buttons and file dialog speak Italian.
TEST(QtTranslation, StandardButtonsAndTheFileDialogSpeakItalian)
{
    QTranslator *translator = installQtTranslation(*QCoreApplication::instance());
    ASSERT_NE(translator, nullptr);
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), "Annulla");
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList texts;
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        texts << label->text();
    for (const QAbstractButton *button : dialog.findChildren<QAbstractButton *>())
        texts << button->text();
    EXPECT_TRUE(texts.contains("Cerca in:")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("&Salva")) << texts.join('|').toStdString();
    // Whatever the system's language: the calendar's month and days, a file's size.
    QCalendarWidget calendar;
    EXPECT_EQ(calendar.locale().monthName(12, QLocale::LongFormat), "dicembre");
    EXPECT_EQ(calendar.locale().dayName(1, QLocale::ShortFormat), "lun");
    EXPECT_EQ(QLocale().formattedDataSize(57), "57 byte");
    QCoreApplication::removeTranslator(translator);
    delete translator;
}

TEST(DateFields, ADateIsReadAsPeopleWriteIt)
{
    const QDate today(2026, 12, 13);
    const std::pair<const char *, QDate> cases[] = {
        {"12/05/2026", QDate(2026, 5, 12)}, {"12.5.26", QDate(2026, 5, 12)},
        {" 3-4-2025 ", QDate(2025, 4, 3)},  {"12 5 26", QDate(2026, 5, 12)},
        {"12/5", QDate(2026, 5, 12)},       {"2026-05-12", QDate(2026, 5, 12)},
        {"29/02/2028", QDate(2028, 2, 29)}, {"31/02/2026", QDate()},
        {"12/13/2026", QDate()},            {"0/5/2026", QDate()},
        {"12/05/202", QDate()},             {"+1/5/2026", QDate()},
        {"12/05/2026/1", QDate()},          {"12", QDate()},
        {"", QDate()},                      {"dodici/5/2026", QDate()},
    };
    for (const auto &[text, date] : cases)
        EXPECT_EQ(readDate(text, today).value_or(QDate()), date) << text;
}

// A long path in a narrow word-wrapped text breaks after a separator, never inside a folder's
// name (at a space or a hyphen), and reads as the path without its invisible marks.
TEST(PathText, BreaksOnlyAfterASeparator)
{
    const QString path = QStringLiteral("/home/unutentedalnomelungo/.config/postgresql/un file "
                                        "con spazi/una-cartella-col-trattino/pgpass.conf");
    const QString shown = platform::pathBreakableAtFolders(path);
    EXPECT_EQ(QString(shown).remove(QChar(0x200B)).remove(QChar(0x2060)).replace(QChar(0x00A0),
                                                                                  u' '),
              QDir::toNativeSeparators(path));

    QTextLayout layout(shown, QApplication::font());
    QTextOption wrapping;
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrapping);
    // Room for the widest folder's name with its separator, whatever the system's font.
    int width = 0;
    for (const QString &folder : QDir::toNativeSeparators(path).split(QDir::separator())) {
        width = std::max(width, QFontMetrics(QApplication::font())
                                    .horizontalAdvance(folder + QDir::separator()));
    }
    width += 20;
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << shown.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    ASSERT_GT(lines.size(), 2);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_TRUE(QString(lines.at(i)).remove(QChar(0x200B)).endsWith(QDir::separator()))
            << lines.join(u'|').toStdString();
    }
}
