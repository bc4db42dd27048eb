#include "runtime/io/line_file.h"

#include "runtime/io/gbk.h"

#include <QFile>
#include <QSaveFile>

namespace LineFile {

QString readFirstLine(const QString &path, bool *ok)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return {};
    }
    QByteArray line = file.readLine();
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    if (ok)
        *ok = true;
    return Gbk::decode(line);
}

bool writeReplacing(const QString &path, const QString &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(Gbk::encode(text));
    return file.commit();
}

} // namespace LineFile
