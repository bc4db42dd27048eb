#pragma once

#include <QValidator>

#include <utility>

class QLineEdit;

// The input check of an edit field: a limit counted in bytes of GBK text (an ASCII character
// takes one byte, a Chinese character two), as the edit fields and the character columns count
// their widths, and no NUL character, which the database would take as the end of the text.
// Input that would pass the limit is refused: a typed character is not taken, pasted text is
// cut where it stops fitting. A NUL is never taken; the rest of the text is kept as typed.
class GbkLimitValidator : public QValidator
{
    Q_OBJECT
public:
    explicit GbkLimitValidator(int maxBytes, QObject *parent = nullptr);

    int limit() const { return m_limit; }
    State validate(QString &input, int &pos) const override;
    // Whether validate() cut the input since last asked; asking clears it.
    bool takeCut() { return std::exchange(m_cut, false); }

private:
    int m_limit;
    mutable bool m_cut = false;
};

namespace input_limit {

// Gives the field a GBK byte limit; 0 removes the limit. The field refuses NUL either way.
// Typed text that the check cuts still counts as the user's change (isModified), as text that
// passes does.
void setGbkLimit(QLineEdit *edit, int maxBytes);

} // namespace input_limit
