#pragma once

#include <QDate>
#include <QLineEdit>

#include <optional>

namespace platform {

// A date as a user types it, day first: "12/05/2026", "12.5.26", "12-5-2026", "12 5 26", or
// "12/5" for this year; also "2026-05-12". Two-digit years are of this century. Gives nothing
// for a text that is not a date of the calendar.
std::optional<QDate> readDate(const QString &text, QDate today = QDate::currentDate());

// A field for a date: typed freely (a click into it selects the date, so that typing
// replaces it) or picked from a calendar behind its button; shown as "12/05/2026".
class DateField : public QLineEdit
{
    Q_OBJECT

public:
    explicit DateField(QWidget *parent = nullptr);

    void setDate(QDate date);
    // The date typed, or a Failure naming the field (caption) and focusing it.
    QDate date(const QString &caption);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void showCalendar();

    bool m_clickedIn = false;
};

} // namespace platform
