#pragma once

// Driving a real window as a user does: finding its controls by their design names,
// picking items, reading lists and captions.

#include "platform/testkit/printers.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

class QComboBox;
class QListWidget;

namespace platform::testkit {

// Picks an item as a user does: opens the drop-down list and clicks the item.
void pickItem(QComboBox *combo, int row);

// The item texts of a combo box or a list box, in their order.
QStringList itemsOf(const QComboBox *combo);
QStringList itemsOf(const QListWidget *list);
// What an empty record list says in its own area (setEmptyListNote); empty while it says
// nothing, or while it holds rows.
QString emptyListNote(const QListWidget *list);

// The window's control with that design name; the test fails if there is none.
template<typename Control>
Control *findControl(const QWidget &window, const char *designName)
{
    auto *found = window.findChild<Control *>(QLatin1String(designName));
    EXPECT_NE(found, nullptr) << designName;
    return found;
}

// A test's hands on one window: its controls by their design names, the text of its status
// line (Label1), a click on a button. A fixture that holds a window derives from it and says
// which window it holds now (drivenWindow()).
class WindowDriver
{
public:
    virtual ~WindowDriver() = default;

    // The window's control with that design name; the test fails if there is none.
    template<typename Control>
    Control *get(const char *designName) const
    {
        return findControl<Control>(*drivenWindow(), designName);
    }
    QString status() const;
    void click(const char *button) const;

protected:
    virtual const QWidget *drivenWindow() const = 0;
};

// Checks that each control is announced by the caption of its label.
void expectCaptions(const QWidget &window,
                    const std::initializer_list<std::pair<const char *, const char *>> &pairs);

} // namespace platform::testkit
