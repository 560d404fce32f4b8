#pragma once

#include <QString>

#include <functional>

class QLabel;
class QWidget;

namespace platform {

// Runs the steps of one window operation. A failure (a Failure or any other exception) stops
// them where it happened; what they did before stays done, the field that the failure names
// gets the focus, onFailure receives the failure's description, and control goes back to the
// window's event loop as usual.
void runOperation(const std::function<void(const QString &)> &onFailure,
                  const std::function<void()> &steps);

// The same for windows that report in a status label: a failure is written there as
// "Errore: " and its description, in red.
void runOperation(QLabel *status, const std::function<void()> &steps);

// Whether a window operation runs now. While one waits for the team's server the windows
// keep painting, and what would start another database operation by itself (a timer, a
// notice) waits for its end.
bool operationInProgress();
// What the status of an operation says while it has waited waitedMs for the server.
QString workingMessage(int waitedMs);

// Writes a message of the program into the status label, in the label's usual colour. A
// message wider than the label shows whole as its tooltip.
void showStatus(QLabel *status, const QString &text);

// A refused input: writes the message into the status label and moves the focus to the field,
// its text selected (also at the next click into it), so that what is typed next replaces it.
void refuseInput(QLabel *status, QWidget *field, const QString &message);

// Writes "Errore: " and the description into the status label, in red.
void showFailure(QLabel *status, const QString &description);

} // namespace platform
