#pragma once

#include <QString>
#include <QStringView>

namespace blanks {

// The text without the blanks (U+0020 only) at both ends; tabs and full-width spaces stay.
// Typed entries and compared values are trimmed this way throughout.
inline QStringView trim(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    return text.sliced(begin, end - begin);
}

// A copy: a view kept past the statement must come from the QStringView form.
inline QString trim(const QString &text)
{
    return trim(QStringView(text)).toString();
}

// The text without the blanks (U+0020 only) at its end, as a key column compares it: "C1 " and
// "C1" are the same code.
inline QString trimTrailing(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ')
        --end;
    return text.left(end);
}

} // namespace blanks
