#include "common/store_record.h"

#include "runtime/dw/datastore.h"
#include "runtime/sql/scoped_transaction.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/message_box.h"

#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// Desks that open new records at the same moment collide on one number each time they meet;
// the bound only stops a database that refuses every number for another reason.
constexpr int maxNumberAttempts = 100;

} // namespace

StoreResult storeRecord(Transaction &transaction, const QList<dw::DataStore *> &stores,
                        ProposedNumber *proposed)
{
    for (int attempt = 1;; ++attempt) {
        ScopedTransaction scope(transaction);
        scope.holdReport();
        int failedCode = 0;
        for (dw::DataStore *store : stores) {
            if (store->update() != 1 && failedCode == 0)
                failedCode = store->lastDbError().code;
        }
        if (scope.commit())
            return StoreResult::Stored;
        if (failedCode == dw::DbError::RowChanged) {
            scope.dropReport();
            return StoreResult::Conflict;
        }
        // A number is taken only where the write met it; a lost connection or a held lock says
        // nothing about it.
        if (proposed && scope.cause() == Transaction::Cause::None && attempt < maxNumberAttempts
            && proposed->taken(proposed->number)) {
            const QString next = proposed->next(proposed->number);
            if (!next.isEmpty()) {
                scope.dropReport();
                proposed->number = next;
                proposed->renumber(next);
                continue;
            }
        }
        scope.showReport();
        return StoreResult::Failed;
    }
}

bool tellRecordChanged(int rowsRead, const QString &changedText, const QString &removedText)
{
    const bool gone = rowsRead <= 0;
    message_box::show(u"提示"_s, gone ? removedText : changedText);
    return !gone;
}

void showChangedOrder(QWidget *editor, const dw::DataStore *header, const std::function<void()> &showStored)
{
    showStored();
    if (!tellRecordChanged(header->rowCount(), orderChangedText, orderRemovedText))
        editor->close();
}

void tellStoredNumber(const QString &shown, const QString &stored)
{
    if (stored != shown)
        message_box::show(u"提示"_s, u"单据编号%1已被其他用户使用,此单据已保存为编号%2"_s.arg(shown, stored));
}
