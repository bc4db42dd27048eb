#pragma once

#include <QString>
#include <QStringList>

// LIKE conditions that behave the same on every database: each states its escape character,
// since without one PostgreSQL takes the backslash as escape and SQLite has none, so the same
// text would find different rows. The pattern always reaches the database as a bound value.
namespace like_pattern {

// The escape character every condition states.
inline constexpr char16_t escape = u'!';

enum class Wildcards {
    Kept,    // the text's % and _ keep their LIKE meaning
    Literal, // they match themselves
};

// The pattern that finds the text anywhere inside a value. The escape character in the text
// always matches itself.
QString contains(const QString &text, Wildcards wildcards);

// "<expression> LIKE <value> ESCAPE '!'", one per expression, joined by OR.
QString anyLike(const QStringList &expressions, const QString &value);

} // namespace like_pattern
