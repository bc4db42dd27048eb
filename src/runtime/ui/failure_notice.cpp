/*
 * Maps the cause of a failed statement to a message and tells the caller whether it was such a
 * cause. takeNotice() decides only whether the message appears; the return value is true either
 * way.
 */
#include "runtime/ui/failure_notice.h"

#include "runtime/ui/message_box.h"

using namespace Qt::StringLiterals;

namespace failure_notice {

bool tell(Transaction &transaction, Transaction::Cause cause)
{
    switch (cause) {
    case Transaction::Cause::None:
        return false;
    case Transaction::Cause::ConnectionLost:
        if (transaction.takeNotice())
            message_box::show(u"警告"_s, Transaction::connectionLostText, MessageIcon::Exclamation);
        return true;
    case Transaction::Cause::LockTimeout:
        if (transaction.takeNotice())
            message_box::show(u"提示"_s, Transaction::lockTimeoutText, MessageIcon::Exclamation);
        return true;
    }
    return false;
}

bool tell(Transaction &transaction)
{
    // A cause counts only while the last result is a failure; otherwise None yields false.
    return tell(transaction, transaction.sqlCode() == Transaction::Failure ? transaction.sqlCause()
                                                                           : Transaction::Cause::None);
}

} // namespace failure_notice
