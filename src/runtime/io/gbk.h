#pragma once

#include <QByteArray>
#include <QString>

// Text in code page 936 (GBK), the form in which field widths are counted and the last-login
// file is written: an ASCII character takes one byte, a Chinese character two.
namespace gbk {

QByteArray encode(const QString &text);
QString decode(const QByteArray &bytes);
qsizetype byteLength(const QString &text);
// The longest leading part of text whose GBK form fits in maxBytes (never splits a character).
QString truncateToBytes(const QString &text, qsizetype maxBytes);

} // namespace gbk
