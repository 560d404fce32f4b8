#pragma once

#include <QString>

#include <functional>

namespace platform {

// The text with every single quote doubled, ready to stand between the quotes of a statement.
QString doubledQuotes(const QString &text);

// Sees the text of every statement sent to the database while it lives (for tests).
class StatementObserver
{
public:
    explicit StatementObserver(std::function<void(const QString &)> onStatement);
    ~StatementObserver();
    StatementObserver(const StatementObserver &) = delete;
    StatementObserver &operator=(const StatementObserver &) = delete;

private:
    std::function<void(const QString &)> m_previous;
};

} // namespace platform
