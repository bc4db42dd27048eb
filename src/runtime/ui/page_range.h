#pragma once

#include <QList>
#include <QPair>
#include <QString>

// A page range as users type it: page numbers and from-to pairs separated by commas, with
// blanks allowed anywhere ("1,3, 5-12"). Pages count from 1.
class PageRange
{
public:
    // Parses any text without failing hard: an invalid text gives an invalid range, and
    // *errorPosition (1-based, when given) names the first character that does not fit — past
    // the last character when the text ends too early.
    static PageRange parse(const QString &text, int *errorPosition = nullptr);

    bool isValid() const { return m_valid; }
    bool contains(int page) const;
    // The pages of the range that exist in a document of pageCount pages, in ascending order.
    QList<int> pages(int pageCount) const;

private:
    bool m_valid = false;
    QList<QPair<int, int>> m_spans;
};
