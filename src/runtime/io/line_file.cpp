#include "runtime/io/line_file.h"

#include "runtime/io/gbk.h"

#include <QFile>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace line_file {

QString readFirstLine(const QString &path, int maxBytes, bool *ok)
{
    // Only a regular file is read, and opening never waits: a FIFO or a device under the name
    // would otherwise hold the caller until somebody writes to it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    const bool regular = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    QFile file;
    if (!regular || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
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
