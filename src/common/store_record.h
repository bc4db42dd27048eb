#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;
class Transaction;
namespace dw {
class DataStore;
}

// What a window tells the user when another desk changed or removed the record it shows.
inline const QString orderChangedText = QStringLiteral("此单据已被其他用户修改,已重新读取,请核对后再操作");
inline const QString orderRemovedText = QStringLiteral("此单据已被其他用户删除");
inline const QString customerChangedText = QStringLiteral("此客户资料已被其他用户修改,已重新读取,请核对后再操作");
inline const QString customerRemovedText = QStringLiteral("此客户资料已被其他用户删除");
inline const QString userChangedText = QStringLiteral("此用户资料已被其他用户修改,已重新读取,请核对后再操作");
inline const QString userRemovedText = QStringLiteral("此用户资料已被其他用户删除");

// How a save of one record (an order, a customer, a user) ended.
enum class StoreResult {
    Stored,   // committed: what the window shows is in the database
    Conflict, // another desk changed or removed the record since it was read; nothing written
    Failed,   // any other failure, reported by the database-error report; nothing written
};

// A new record whose number is a proposal until it is stored: when another desk stored that
// number first, the save takes the next free one and writes the record under it.
struct ProposedNumber
{
    QString number;
    // Whether the number is stored already (asked after the failed attempt has rolled back).
    std::function<bool(const QString &number)> taken;
    // The next number to try after a taken one; empty when there is none.
    std::function<QString(const QString &taken)> next;
    // Puts a number into the record's rows.
    std::function<void(const QString &number)> renumber;
};

// Writes the changes of the stores in one transaction, in the order given, committing whatever
// the automatic-commit setting; once one write fails the others are not tried. A conflict
// (the engine's key-and-modified WHERE met a changed or missing row) shows no database report:
// the caller tells the user. With a proposed number, a collision with a number stored
// meanwhile is retried under the next free number; number then holds the number stored.
StoreResult storeRecord(Transaction &transaction, const QList<dw::DataStore *> &stores,
                        ProposedNumber *proposed = nullptr);

// After a conflict the window has read the record again (rowsRead rows): tells the user that
// another desk changed it or, when nothing was read, deleted it. False when it is gone, and
// the window then closes.
bool tellRecordChanged(int rowsRead, const QString &changedText, const QString &removedText);

// An order editor after a conflict: showStored reads the order as stored into `header`, then
// the user is told that another desk changed it or removed it, and the editor closes when it
// is gone.
void showChangedOrder(QWidget *editor, const dw::DataStore *header, const std::function<void()> &showStored);

// A desk writes the number it was shown on the goods: when a new order was stored under
// another number than the one shown (another desk took that one), the user is told before
// the editor closes.
void tellStoredNumber(const QString &shown, const QString &stored);
