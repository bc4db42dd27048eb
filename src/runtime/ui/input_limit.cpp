#include "runtime/ui/input_limit.h"

#include "runtime/io/gbk.h"

#include <QLineEdit>

GbkLimitValidator::GbkLimitValidator(int maxBytes, QObject *parent)
    : QValidator(parent)
    , m_limit(maxBytes)
{
}

QValidator::State GbkLimitValidator::validate(QString &input, int &pos) const
{
    for (qsizetype i = input.indexOf(QChar(0)); i >= 0; i = input.indexOf(QChar(0), i)) {
        m_cut = true;
        input.remove(i, 1);
        if (i < pos)
            --pos;
    }
    if (m_limit <= 0 || gbk::byteLength(input) <= m_limit)
        return Acceptable;
    m_cut = true;
    // The text just put in stands before the cursor: take back from there until it fits.
    while (pos > 0 && gbk::byteLength(input) > m_limit) {
        const int n = pos > 1 && input.at(pos - 1).isLowSurrogate() && input.at(pos - 2).isHighSurrogate() ? 2 : 1;
        input.remove(pos - n, n);
        pos -= n;
    }
    if (gbk::byteLength(input) > m_limit) {
        input = gbk::truncateToBytes(input, m_limit);
        pos = qMin(pos, int(input.size()));
    }
    return Acceptable;
}

namespace input_limit {

void setGbkLimit(QLineEdit *edit, int maxBytes)
{
    auto *old = qobject_cast<const GbkLimitValidator *>(edit->validator());
    auto *validator = new GbkLimitValidator(maxBytes, edit);
    edit->setValidator(validator);
    if (old)
        delete old;
    // A line edit puts a text its validator changed as if set by the program, which clears the
    // modified flag: a box whose typed text was cut would then ignore Enter.
    QObject::connect(edit, &QLineEdit::textChanged, validator, [edit, validator] {
        if (validator->takeCut() && edit->validator() == validator)
            edit->setModified(true);
    });
}

} // namespace input_limit
