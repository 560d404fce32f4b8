#include "platform/testkit/windowdriver.h"

#include "platform/ui/recordlists.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTest>

namespace platform::testkit {

void pickItem(QComboBox *combo, int row)
{
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    const QModelIndex index = view->model()->index(row, combo->modelColumn());
    view->scrollTo(index);
    const QRect rect = view->visualRect(index);
    // Two quick clicks at one spot make a double click, which the list does not take as a
    // choice: successive picks click near either end of the item in turn.
    static bool leftEnd = false;
    leftEnd = !leftEnd;
    const QPoint spot(leftEnd ? rect.left() + 3 : rect.right() - 3, rect.center().y());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, spot);
    // The list may take a click that comes quicker than a double click after it opened as
    // the end of the click that opened it, and stay open; the user then chooses the item
    // under the mouse with Return.
    if (view->isVisible()) {
        view->setCurrentIndex(index);
        QTest::keyClick(view, Qt::Key_Return);
    }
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

QString emptyListNote(const QListWidget *list)
{
    const auto *note = list->viewport()->findChild<QLabel *>(QStringLiteral("EmptyListNote"));
    return note && note->isVisibleTo(list) ? note->text() : QString();
}

void expectCaptions(const QWidget &window,
                    const std::initializer_list<std::pair<const char *, const char *>> &pairs)
{
    for (const auto &[labelName, controlName] : pairs) {
        const QLabel *label = findControl<QLabel>(window, labelName);
        QWidget *control = findControl<QWidget>(window, controlName);
        if (!label || !control)
            continue;
        EXPECT_EQ(control->accessibleName(), label->text()) << controlName;
        EXPECT_EQ(label->buddy(), control) << labelName;
    }
}

QString WindowDriver::status() const
{
    return get<QLabel>("Label1")->text();
}

void WindowDriver::click(const char *button) const
{
    get<QAbstractButton>(button)->click();
}

} // namespace platform::testkit
