#include "platform/ui/datefield.h"

#include "platform/text/failure.h"

#include <QAction>
#include <QCalendarWidget>
#include <QMenu>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>
#include <QWidgetAction>

#include <utility>

namespace platform {

namespace {

const QString shownFormat = QStringLiteral("dd/MM/yyyy");

// The arrow of the style's drop-down boxes, so that the calendar's button reads as the one of
// the box beside it.
QIcon dropDownArrow(const QWidget *field)
{
    const int side = field->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, field);
    const qreal ratio = field->devicePixelRatioF();
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QStyleOption option;
    option.initFrom(field);
    option.rect = QRect(0, 0, side, side);
    field->style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter, field);
    return QIcon(pixmap);
}

} // namespace

std::optional<QDate> readDate(const QString &text, QDate today)
{
    static const QRegularExpression separators(QStringLiteral("[/.\\-\\s]+"));
    const QStringList parts = text.trimmed().split(separators, Qt::SkipEmptyParts);
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    QList<int> numbers;
    for (const QString &part : parts) {
        bool ok = false;
        const int number = part.toInt(&ok);
        // Digits only: a sign or a space inside a part is no date.
        if (!ok || part.size() > 4 || !part.front().isDigit())
            return std::nullopt;
        numbers << number;
    }
    int day = numbers.at(0);
    int month = numbers.at(1);
    int year = today.year();
    if (parts.size() == 3) {
        if (parts.at(0).size() == 4) { // year first, as ISO writes it
            year = numbers.at(0);
            day = numbers.at(2);
        } else if (parts.at(2).size() <= 2) {
            year = 2000 + numbers.at(2);
        } else if (parts.at(2).size() == 4) {
            year = numbers.at(2);
        } else {
            return std::nullopt;
        }
    }
    const QDate date(year, month, day);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

DateField::DateField(QWidget *parent) : QLineEdit(parent)
{
    setPlaceholderText(QStringLiteral("gg/mm/aaaa"));
    QAction *calendar = addAction(dropDownArrow(this), QLineEdit::TrailingPosition);
    calendar->setObjectName(QStringLiteral("Calendario"));
    calendar->setToolTip(QStringLiteral("Scegli dal calendario"));
    connect(calendar, &QAction::triggered, this, &DateField::showCalendar);
    // A date typed in any accepted form is shown as the others are once the field is left.
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (const std::optional<QDate> typed = readDate(text()))
            setDate(*typed);
    });
}

void DateField::setDate(QDate date)
{
    setText(date.toString(shownFormat));
}

QDate DateField::date(const QString &caption)
{
    if (const std::optional<QDate> typed = readDate(text()))
        return *typed;
    throw Failure(caption + QStringLiteral(": \"") + text().trimmed()
                      + QStringLiteral("\" non è una data (esempio: 12/05/2026)"),
                  this);
}

void DateField::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Qt gives the focus before it hands on the click that gave it.
    m_clickedIn = event->reason() == Qt::MouseFocusReason;
}

void DateField::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    // The click that enters the field selects the whole date, so that what is typed next
    // replaces it; a further click places the cursor as usual.
    if (std::exchange(m_clickedIn, false) && event->button() == Qt::LeftButton)
        selectAll();
}

void DateField::showCalendar()
{
    QMenu popup(this);
    auto *calendar = new QCalendarWidget(&popup);
    calendar->setObjectName(QStringLiteral("Calendario"));
    calendar->setSelectedDate(readDate(text()).value_or(QDate::currentDate()));
    auto *item = new QWidgetAction(&popup);
    item->setDefaultWidget(calendar);
    popup.addAction(item);
    connect(calendar, &QCalendarWidget::clicked, &popup, [&](QDate picked) {
        setDate(picked);
        popup.close();
    });
    connect(calendar, &QCalendarWidget::activated, &popup, [&](QDate picked) {
        setDate(picked);
        popup.close();
    });
    popup.exec(mapToGlobal(rect().bottomLeft()));
}

} // namespace platform
