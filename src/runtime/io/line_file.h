#pragma once

#include <QString>

// A small text file that holds one line in GBK.
namespace line_file {

// The text up to the first line end (LF, or CR LF) or the end of the file, but no more than
// maxBytes bytes of it (cut at a whole character): no more of the file is read than that line
// can take. Empty when the file is missing, unreadable or not a regular file (a FIFO, a
// folder), which is never waited on; *ok (when given) tells the two apart.
QString readFirstLine(const QString &path, int maxBytes, bool *ok = nullptr);

// Replaces the file as a whole with text, without a line end. The new content is written to a
// temporary file beside it and renamed over the old one, so a reader sees the old file or the
// new one, never half of it. A new file is readable by its owner only; a replaced one keeps
// its permissions. Returns false when it could not be written.
bool writeReplacing(const QString &path, const QString &text);

} // namespace line_file
