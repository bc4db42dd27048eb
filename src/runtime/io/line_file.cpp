#include "runtime/io/line_file.h"

#include "runtime/io/gbk.h"

#include <QFile>
#include <QSaveFile>

namespace line_file {

QString readFirstLine(const QString &path, int maxBytes, bool *ok)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return {};
    }
    // Room for the line end after the longest line taken, so that a line of exactly maxBytes
    // is not mistaken for a longer one.
    QByteArray line = file.read(qint64(maxBytes) + 2);
    const qsizetype end = line.indexOf('\n');
    if (end >= 0)
        line.truncate(end);
    if (line.endsWith('\r'))
        line.chop(1);
    if (ok)
        *ok = true;
    return gbk::truncateToBytes(gbk::decode(line), maxBytes);
}

bool writeReplacing(const QString &path, const QString &text)
{
    QSaveFile file(path);
    const bool existed = QFile::exists(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!existed)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(gbk::encode(text));
    return file.commit();
}

} // namespace line_file
