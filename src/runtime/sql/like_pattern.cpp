/*
 * Builds the search pattern and the SQL conditions that use it; both rely on the same escape
 * character.
 */
#include "runtime/sql/like_pattern.h"

using namespace Qt::StringLiterals;

namespace like_pattern {

QString contains(const QString &text, Wildcards wildcards)
{
    QString pattern;
    pattern.reserve(text.size() + 2);
    pattern += u'%';
    for (const QChar c : text) {
        // For "5%!", Literal gives "%5!%!!%" and Kept gives "%5%!!%".
        if (c == escape || (wildcards == Wildcards::Literal && (c == u'%' || c == u'_')))
            pattern += escape;
        pattern += c;
    }
    pattern += u'%';
    return pattern;
}

QString anyLike(const QStringList &expressions, const QString &value)
{
    QStringList tests;
    tests.reserve(expressions.size());
    // The value goes into the SQL as it stands, so pass a placeholder. The OR list has no
    // parentheses: add them before combining it with AND.
    for (const QString &expression : expressions)
        tests << expression + u" LIKE "_s + value + u" ESCAPE '"_s + QChar(escape) + u'\'';
    return tests.join(u" OR "_s);
}

} // namespace like_pattern
