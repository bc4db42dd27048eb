#pragma once

#include <QValidator>

#include <utility>

class QLineEdit;

// An input limit counted in bytes of GBK text (an ASCII character takes one byte, a Chinese
// character two), as the edit fields and the character columns count their widths. Input that
// would pass the limit is refused: a typed character is not taken, pasted text is cut where it
// stops fitting.
class GbkLimitValidator : public QValidator
{
    Q_OBJECT
public:
    explicit GbkLimitValidator(int maxBytes, QObject *parent = nullptr);

    int limit() const { return m_limit; }
    State validate(QString &input, int &pos) const override;
    // Whether the last validate() cut the input; asking clears it.
    bool takeCut() { return std::exchange(m_cut, false); }

private:
    int m_limit;
    mutable bool m_cut = false;
};

// Gives the field a GBK byte limit; 0 removes it. Typed text that the limit cuts still counts
// as the user's change (isModified), as text that fits does.
void setGbkInputLimit(QLineEdit *edit, int maxBytes);
