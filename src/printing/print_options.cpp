/*
 * Runs the print setup dialog, or a runner set in its place, and turns the text left in the
 * message object into a PrintOptions value.
 */
#include "printing/print_options.h"

#include "runtime/ui/message.h"
#include "runtime/ui/window.h"

#include "printing/w_print_setup.h"

using namespace Qt::StringLiterals;

namespace {
std::function<void()> &runner()
{
    static std::function<void()> r;
    return r;
}
} // namespace

void setPrintSetupRunner(std::function<void()> r)
{
    runner() = std::move(r);
}

std::optional<PrintOptions> parsePrintOptions(const QString &answer)
{
    // The answer reads mode&range&copies: "2&1-3&5" gives mode 2, range "1-3" and 5 copies. A bad
    // mode refuses the whole answer, while bad copies only fall back to 1.
    const qsizetype first = answer.indexOf(u'&');
    if (first < 0)
        return std::nullopt;
    const qsizetype second = answer.indexOf(u'&', first + 1);
    if (second < 0)
        return std::nullopt;
    bool ok = false;
    PrintOptions o;
    o.mode = answer.left(first).toInt(&ok);
    if (!ok || o.mode < 1 || o.mode > 3)
        return std::nullopt;
    o.range = answer.mid(first + 1, second - first - 1);
    o.copies = answer.mid(second + 1).toInt(&ok);
    if (!ok || o.copies < 1)
        o.copies = 1;
    return o;
}

std::optional<PrintOptions> wf_run_print_setup()
{
    // Cleared first, so that an old answer is not read again; an empty text parses to nothing.
    message.text_arg.clear();
    message.number_arg = 0;
    if (runner()) {
        runner()();
    } else {
        WindowManager::instance().open<w_print_setup>();
    }
    if (message.number_arg == -1)
        return std::nullopt;
    return parsePrintOptions(message.text_arg);
}
