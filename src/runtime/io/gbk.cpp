#include "runtime/io/gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace gbk {

QByteArray encode(const QString &text)
{
    QStringEncoder encoder("GBK");
    QByteArray out = encoder.encode(text);
    return out;
}

QString decode(const QByteArray &bytes)
{
    QStringDecoder decoder("GBK");
    QString out = decoder.decode(bytes);
    return out;
}

qsizetype byteLength(const QString &text)
{
    // Counting without a converter keeps this cheap on every keystroke: ASCII is one byte,
    // everything GBK holds is two. Characters outside GBK are written as '?' (one byte).
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x80) {
            ++n;
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            // A four-byte GB18030 sequence in the encoder; GBK itself has none of these.
            n += 4;
            ++i;
        } else {
            n += 2;
        }
    }
    return n;
}

QString truncateToBytes(const QString &text, qsizetype maxBytes)
{
    qsizetype n = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        qsizetype width = 2;
        qsizetype chars = 1;
        if (c.unicode() < 0x80) {
            width = 1;
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            width = 4;
            chars = 2;
        }
        if (n + width > maxBytes)
            break;
        n += width;
        i += chars;
    }
    return text.left(i);
}

} // namespace gbk
