#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace gear_calc {

// A key text and the ratio text that picking it writes, exactly as written here.
struct RatioEntry
{
    const char *key;
    const char *ratio;
};

// Chassis models and their internal ratio (DTR), in the order the model box offers them.
extern const RatioEntry chassisTable[17];

// Racing classes and the final drive ratio their rules require. "RCeRoma Mini" is offered
// too, since the class rules pair it with 5,77.
extern const RatioEntry classTable[8];

// The keys of a table, in its order.
template<std::size_t N>
QStringList keysOf(const RatioEntry (&table)[N])
{
    QStringList keys;
    for (const RatioEntry &entry : table)
        keys << QString::fromUtf8(entry.key);
    return keys;
}

// The ratio of the key that equals text exactly (case and spaces included).
template<std::size_t N>
std::optional<QString> ratioFor(const RatioEntry (&table)[N], const QString &text)
{
    for (const RatioEntry &entry : table) {
        if (text == QString::fromUtf8(entry.key))
            return QString::fromUtf8(entry.ratio);
    }
    return std::nullopt;
}

} // namespace gear_calc
