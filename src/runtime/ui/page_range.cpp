/*
 * Turns typed page ranges into inclusive from-to spans and answers which pages they cover. parse()
 * drives a Scanner left to right, one number or pair per turn of its loop, and stops at the first
 * misfit with an empty, invalid range. contains() tests the spans, and pages() builds its list on
 * contains().
 */
#include "runtime/ui/page_range.h"

#include <algorithm>

namespace {

constexpr int MaxPage = 999999;

class Scanner
{
public:
    explicit Scanner(const QString &text)
        : m_text(text)
    {
    }
    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char(' '))
            ++m_pos;
    }
    bool atEnd() const { return m_pos >= m_text.size(); }
    // The null character returned at the end matches no digit, hyphen or comma, so callers may
    // peek without checking atEnd().
    QChar peek() const { return atEnd() ? QChar() : m_text.at(m_pos); }
    void next() { ++m_pos; }
    int position() const { return int(m_pos) + 1; }
    // A page number of ASCII digits; 0 when there is none or it is out of range.
    int number()
    {
        qint64 value = 0;
        qsizetype start = m_pos;
        while (!atEnd() && peek() >= QLatin1Char('0') && peek() <= QLatin1Char('9')) {
            // Capping at MaxPage + 1 keeps long input from overflowing while its digits are still
            // consumed: 12345678 stays at 1000000 and yields 0.
            value = qMin<qint64>(value * 10 + (peek().unicode() - '0'), qint64(MaxPage) + 1);
            next();
        }
        if (m_pos == start || value < 1 || value > MaxPage)
            return 0;
        return int(value);
    }

private:
    // A reference, not a copy: the text must outlive the scanner.
    const QString &m_text;
    qsizetype m_pos = 0;
};

} // namespace

PageRange PageRange::parse(const QString &text, int *errorPosition)
{
    PageRange range;
    Scanner s(text);
    auto fail = [&](int position) {
        if (errorPosition)
            *errorPosition = position;
        return PageRange();
    };
    for (;;) {
        s.skipBlanks();
        int at = s.position();
        const int from = s.number();
        if (from == 0)
            return fail(at);
        int to = from;
        s.skipBlanks();
        if (s.peek() == QLatin1Char('-')) {
            s.next();
            s.skipBlanks();
            // Taken before number() moves on, so a bad end is reported at its first digit: "5-3"
            // gives position 3.
            at = s.position();
            to = s.number();
            if (to == 0 || to < from)
                return fail(at);
            s.skipBlanks();
        }
        range.m_spans.append({ from, to });
        if (s.atEnd())
            break;
        if (s.peek() != QLatin1Char(','))
            return fail(s.position());
        // A comma demands another number: "1," fails at position 3, just past the end.
        s.next();
    }
    range.m_valid = true;
    if (errorPosition)
        *errorPosition = 0;
    return range;
}

bool PageRange::contains(int page) const
{
    return std::any_of(m_spans.begin(), m_spans.end(),
                       [page](const QPair<int, int> &span) { return page >= span.first && page <= span.second; });
}

QList<int> PageRange::pages(int pageCount) const
{
    QList<int> out;
    // Walking the pages rather than the spans sorts the result and drops duplicates: "5,1-3,2"
    // with 10 pages gives 1, 2, 3, 5.
    for (int page = 1; page <= pageCount; ++page) {
        if (contains(page))
            out.append(page);
    }
    return out;
}
