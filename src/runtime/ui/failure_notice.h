#pragma once

#include "runtime/sql/transaction.h"

// The message for a failed statement whose cause the user can act on: the connection to the
// database was lost (the action was not done; the next one reconnects), or another desk holds
// the row and the wait for it ran out. It is shown once per failed action, whichever report
// of the failure comes first; the others stay silent so that the user is not told twice.
namespace failure_notice {

// Shows the message for the cause unless it has been shown for this failure already; true
// when there is such a cause (told now or before), false for other failures.
bool tell(Transaction &transaction, Transaction::Cause cause);
// The same for the transaction's last result.
bool tell(Transaction &transaction);

} // namespace failure_notice
