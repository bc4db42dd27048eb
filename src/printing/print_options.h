#pragma once

#include <QString>

#include <functional>
#include <optional>

// The print options result of w_print_setup, as the preview windows read and apply it.
struct PrintOptions
{
    int mode = 1;       // 1 all pages, 2 the typed range, 3 the page of the current row
    QString range;      // "0" for all pages, the typed text for mode 2, empty for mode 3
    int copies = 1;
};

// Reads an OK answer "mode&range&copies": the mode before the first "&", the range up to the
// next "&", the copies after it. Nothing for a text without two "&" or with a mode other than
// 1, 2 or 3. Copies that are no number or below 1 count as one copy.
std::optional<PrintOptions> parsePrintOptions(const QString &answer);

// Opens w_print_setup, waits until it closes and reads its answer from `message`. Nothing for a
// cancel, for a close through the close box and for an answer that cannot be read: the result
// fields of `message` are cleared before the dialog opens, so an answer left from an earlier
// dialog is never taken for this one's.
std::optional<PrintOptions> wf_run_print_setup();

// For tests: runs in place of the dialog and answers through `message` as the dialog does.
// An empty function restores the dialog.
void setPrintSetupRunner(std::function<void()> runner);
